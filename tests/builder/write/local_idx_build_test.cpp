/*
 * Builds the index of one window with buildLocalIndex and compares both output streams byte for
 * byte with the matching parts of the files that naive::writeIndex produces. windowOf cuts a
 * random sequence into gap and stretch records plus base codes; buildOne loads these into a text
 * of the wanted type and returns the two streams as strings. expectFtabMatches then checks the
 * k-mer table by its meaning, against row ranges counted from the plain writer's suffix array. Two
 * further tests cover a window without bases and a stream that fails.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "index/naive_index_writer.h"
#include "local_idx_build.h"
#include "s2b_dna_string.h"
#include "sstring.h"

namespace {

std::string readAll(const std::string& path) {
	std::ifstream f(path.c_str(), std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

// The window's records and bases, as the hierarchical construction hands
// them over for a sequence that fits one window.
void windowOf(const std::string& seq, EList<RefRecord>& recs, std::vector<int>& bases) {
	// A gap is held until the next stretch closes it into a record, and gap positions add nothing
	// to the bases. "NNACN" gives the records (2, 2, first) and (1, 0) and the bases 0, 1.
	uint32_t gap = 0;
	size_t i = 0;
	bool first = true;
	while (i < seq.size()) {
		if (naive::code(seq[i]) == 4) {
			gap++;
			i++;
			continue;
		}
		uint32_t len = 0;
		while (i < seq.size() && naive::code(seq[i]) != 4) bases.push_back(naive::code(seq[i++])), len++;
		recs.push_back(RefRecord(gap, len, first));
		first = false;
		gap = 0;
	}
	// A trailing gap becomes a record of length 0. An empty sequence still yields one record, (0,
	// 0, first), because no first record has been pushed yet.
	if (gap > 0 || first) recs.push_back(RefRecord(gap, 0, first));
}

template <typename TStr>
void buildOne(const std::string& seq, int offRate, int ftabChars, std::string& rec5,
              std::string& samples6) {
	EList<RefRecord> recs;
	std::vector<int> bases;
	windowOf(seq, recs, bases);
	TStr text;
	text.resize(bases.size());
	for (size_t i = 0; i < bases.size(); i++) text.set(bases[i], i);
	std::ostringstream o5, o6;
	RefReadInParams rp(false, 0, false, false);
	LocalEbwt16 le;
	IndexBuildParams bp;
	bp.offRate = offRate;
	bp.ftabChars = ftabChars;
	buildLocalIndex(le, text, 0, 0, recs, rp, o5, o6, bp);
	rec5 = o5.str();
	samples6 = o6.str();
	EXPECT_FALSE(le.isInMemory());
}

std::string randomSeq(std::mt19937& rng, size_t n, double nRate) {
	std::string s;
	const char* acgt = "ACGT";
	for (size_t i = 0; i < n; i++) {
		// A rate of 0 gives no N at all, since the drawn number is never below 0.
		s.push_back(std::uniform_real_distribution<double>(0, 1)(rng) < nRate ? 'N' : acgt[rng() % 4]);
	}
	return s;
}

uint16_t word16(const std::string& b, size_t at) {
	uint16_t w;
	memcpy(&w, b.data() + at, 2);
	return w;
}

// Checks the k-mer table of a record against the suffix array: the rows of
// k-mer x are [ftabHi(x), ftabLo(x + 1)).
void expectFtabMatches(const std::string& rec, size_t ftabAt, int k, const naive::Image& im) {
	const uint32_t len = (uint32_t)im.text.size();
	// One entry for each of the 4^k k-mers plus a closing one: k = 6 gives 4097 entries, with 12
	// eftab words directly behind them.
	const uint32_t ftabLen = (1u << (2 * k)) + 1, eftabLen = 2 * k;
	std::vector<uint16_t> ftab(ftabLen), eftab(eftabLen);
	for (uint32_t i = 0; i < ftabLen; i++) ftab[i] = word16(rec, ftabAt + 2 * i);
	for (uint32_t i = 0; i < eftabLen; i++) eftab[i] = word16(rec, ftabAt + 2 * ftabLen + 2 * i);
	auto hi = [&](uint32_t i) {
		return Ebwt<uint16_t>::ftabHi(ftab.data(), eftab.data(), (uint16_t)len, (uint16_t)ftabLen,
		                              (uint16_t)eftabLen, (uint16_t)i);
	};
	auto lo = [&](uint32_t i) {
		return Ebwt<uint16_t>::ftabLo(ftab.data(), eftab.data(), (uint16_t)len, (uint16_t)ftabLen,
		                              (uint16_t)eftabLen, (uint16_t)i);
	};
	std::vector<uint32_t> count(ftabLen, 0), firstRow(ftabLen, 0);
	for (uint32_t row = 0; row <= len; row++) {
		uint32_t s = im.sa[row];
		// The suffix array has len + 1 rows, the empty suffix included. Suffixes shorter than k
		// spell no whole k-mer, so they count towards no range.
		if (len - s < (uint32_t)k) continue;
		uint32_t m = 0;
		// The first base takes the highest bits, so k-mer numbers rise in the sort order of the
		// rows: codes 0, 1, 2 give 6.
		for (int j = 0; j < k; j++) m = (m << 2) | im.text[s + j];
		if (count[m]++ == 0) firstRow[m] = row;
	}
	// Stops before the closing entry because x + 1 must still be a valid index. For an absent
	// k-mer only the empty range is checked, as its firstRow was never set.
	for (uint32_t x = 0; x + 1 < ftabLen; x++) {
		ASSERT_EQ(count[x], (uint32_t)(lo(x + 1) - hi(x))) << "k-mer " << x;
		if (count[x] > 0) {
			ASSERT_EQ(firstRow[x], hi(x)) << "k-mer " << x;
		}
	}
	EXPECT_EQ(len + 1, hi(ftabLen - 1));
}

// Each window's record and samples equal the plain writer's, and the
// k-mer ranges match the suffix array; for both text types, around side
// and sample boundaries, with gaps and with texts shorter than k.
TEST(LocalIndexBuild, RecordAndSamplesMatchPlainWriter) {
	std::mt19937 rng(7);
	struct Case { size_t n; double nRate; int offRate, ftabChars; };
	const Case cases[] = {{1, 0, 3, 6},      {5, 0, 3, 6},       {223, 0, 3, 6}, {224, 0, 3, 6},
	                      {447, 0.05, 3, 6}, {1000, 0.02, 3, 7}, {4000, 0.01, 0, 1},
	                      {64256, 0.001, 3, 6}};
	const std::string base = std::string(TOVRA_BIN_DIR) + "/local_idx_build_test";
	for (const Case& c : cases) {
		SCOPED_TRACE(c.n);
		std::string seq = randomSeq(rng, c.n, c.nRate);
		// Guarantees at least one base. A window of gaps alone gets a much shorter record without
		// the k-mer table that is read below.
		if (naive::code(seq[0]) == 4) seq[0] = 'C';
		naive::Options opt;
		opt.localOffRate = c.offRate;
		opt.localFtabChars = c.ftabChars;
		naive::Written w = naive::writeIndex(base, {{"r", seq}}, opt);
		std::string f5 = readAll(base + ".5.zr2"), f6 = readAll(base + ".6.zr2");
		// The 29 is the 28 bytes skipped in front plus one byte left off at the end, since substr
		// takes a length and not an end position.
		std::string exp5 = f5.substr(28, f5.size() - 29), exp6 = f6.substr(4);
		const naive::Image& im = w.windows.at(0);
		uint32_t nFrag = word16(exp5, 16);
		uint32_t len = (uint32_t)im.text.size();
		EbwtParams<uint16_t> eh((uint16_t)len, 6, c.offRate, c.ftabChars, false, false);
		// The fragment count sits at byte 16, so the fragments start at 18 and take three 16-bit
		// words each. With 3 fragments they end at byte 36, where the ebwtTotLen() bytes begin.
		size_t ftabAt = 18 + 6 * nFrag + eh.ebwtTotLen() + 2 + 10;
		for (int packedText = 0; packedText < 2; packedText++) {
			std::string r5, s6;
			if (packedText) {
				buildOne<S2bDnaString>(seq, c.offRate, c.ftabChars, r5, s6);
			} else {
				buildOne<SString<char> >(seq, c.offRate, c.ftabChars, r5, s6);
			}
			// Equal sizes are asserted first, so a short record ends the test before the k-mer
			// table is read out of it.
			ASSERT_EQ(exp5.size(), r5.size());
			EXPECT_TRUE(exp5 == r5);
			expectFtabMatches(r5, ftabAt, c.ftabChars, im);
			EXPECT_TRUE(exp6 == s6);
		}
	}
	for (const char* ext : {".1.zr2", ".2.zr2", ".5.zr2", ".6.zr2"}) remove((base + ext).c_str());
}

TEST(LocalIndexBuild, WindowWithoutBasesWritesOnlyItsPlace) {
	EList<RefRecord> recs;
	recs.push_back(RefRecord(500, 0, true));
	SString<char> text;
	std::ostringstream o5, o6;
	RefReadInParams rp(false, 0, false, false);
	LocalEbwt16 le;
	IndexBuildParams bp;
	bp.offRate = 3;
	bp.ftabChars = 6;
	buildLocalIndex(le, text, 3, 64256, recs, rp, o5, o6, bp);
	std::string r = o5.str();
	// Three 32-bit words: the two numbers passed in, then a length of 0 even though the record
	// holds a gap of 500.
	ASSERT_EQ(12u, r.size());
	uint32_t w[3];
	memcpy(w, r.data(), 12);
	EXPECT_EQ(3u, w[0]);
	EXPECT_EQ(64256u, w[1]);
	EXPECT_EQ(0u, w[2]);
	EXPECT_TRUE(o6.str().empty());
}

TEST(LocalIndexBuild, FailedStreamIsReported) {
	EList<RefRecord> recs;
	recs.push_back(RefRecord(0, 4, true));
	SString<char> text;
	text.resize(4);
	for (int i = 0; i < 4; i++) text.set(i, i);
	// A full disk: writes fail once the stream flushes.
	std::ostringstream o5;
	std::ofstream o6("/dev/full", std::ios::binary);
	// Opening has to succeed, so that the exception expected below comes from writing and not from
	// a missing device.
	ASSERT_TRUE(o6.good());
	RefReadInParams rp(false, 0, false, false);
	LocalEbwt16 le;
	testing::internal::CaptureStderr();
	IndexBuildParams bp;
	bp.offRate = 3;
	bp.ftabChars = 6;
	EXPECT_THROW(buildLocalIndex(le, text, 0, 0, recs, rp, o5, o6, bp), int);
	EXPECT_NE(std::string::npos,
	          testing::internal::GetCapturedStderr().find(
	              "An error occurred writing the index to disk.  Please check if the disk is full."));
}

}  // namespace
