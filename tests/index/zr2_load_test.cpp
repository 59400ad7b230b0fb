// Loading the index files: read, mapped and byte-swapped files give the same
// index; header-only reads; raised sample rates; names, flags and locating an
// index; joined-text offsets to reference coordinates; restore checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "index_locate.h"
#include "index_test_util.h"

namespace {

// Compares two loaded indexes array by array. An ASSERT leaves just this helper, so a caller goes
// on to its next comparison after a mismatch.
template <typename index_t>
void expectSameIndex(const Ebwt<index_t>& a, const Ebwt<index_t>& b) {
	const EbwtParams<index_t>& p = a.eh();
	// The lengths passed to memcmp below all come from a, so the text length and, further down,
	// the number of references are checked before the arrays that depend on them.
	ASSERT_EQ(p._len, b.eh()._len);
	ASSERT_EQ(a._zOff, b._zOff);
	ASSERT_EQ(a.nPat(), b.nPat());
	ASSERT_EQ(0, memcmp(a.ebwt(), b.ebwt(), p._ebwtTotLen));
	ASSERT_EQ(0, memcmp(a.fchr(), b.fchr(), 5 * sizeof(index_t)));
	ASSERT_EQ(0, memcmp(a.ftab(), b.ftab(), p._ftabLen * sizeof(index_t)));
	ASSERT_EQ(0, memcmp(a.eftab(), b.eftab(), p._eftabLen * sizeof(index_t)));
	ASSERT_EQ(0, memcmp(a.offs(), b.offs(), p._offsLen * sizeof(index_t)));
	ASSERT_EQ(0, memcmp(a.plen(), b.plen(), a.nPat() * sizeof(index_t)));
	// A fragment takes three words here: its joined start, its reference number and its offset in
	// that reference.
	ASSERT_EQ(0, memcmp(a.rstarts(), b.rstarts(), 3 * a.fragCount() * sizeof(index_t)));
}

// The shapes matter: chrA splits into two fragments, gap has no base and so gets no number, and
// chrB starts with Ns. chrB's second N run, 65000 to 65299, crosses the end of its first window at
// 65280; its second window starts at 64256, so both windows see part of the run.
std::vector<naive::Ref> someRefs(std::mt19937& rng) {
	std::string a = randomSeq(rng, 700), b = randomSeq(rng, 70000);
	for (int i = 100; i < 130; i++) a[i] = 'N';
	for (int i = 0; i < 20; i++) b[i] = 'N';
	for (int i = 65000; i < 65300; i++) b[i] = 'N';
	return {{"chrA", a}, {"gap", "NNNNN"}, {"chrB", b}, {"tiny", "ACGTTGCA"}};
}

TEST_F(IndexDirTest, ReadMappedAndSwappedAgree) {
	std::mt19937 rng(3);
	const auto refs = someRefs(rng);
	naive::Options opt;
	naive::writeIndex(base("host"), refs, opt);
	opt.otherByteOrder = true;
	naive::writeIndex(base("swapped"), refs, opt);
	auto read = loadHier(base("host"));
	auto mapped = loadHier(base("host"), true);
	auto swapped = loadHier(base("swapped"));
	for (auto* other : {mapped.get(), swapped.get()}) {
		// The index read by descriptor in host order is the reference for the other two; the
		// global part is compared first, then each window.
		expectSameIndex(*read, *other);
		ASSERT_EQ(read->_localEbwts.size(), other->_localEbwts.size());
		for (size_t t = 0; t < read->_localEbwts.size(); t++) {
			ASSERT_EQ(read->_localEbwts[t].size(), other->_localEbwts[t].size());
			for (size_t k = 0; k < read->_localEbwts[t].size(); k++) {
				expectSameIndex(*read->_localEbwts[t][k], *other->_localEbwts[t][k]);
			}
		}
		// Four sequences went in, but the one of Ns alone has no number, so tiny moves up to 2.
		ASSERT_EQ(other->refnames().size(), 3u);
		EXPECT_EQ(other->refnames()[2], "tiny");
	}
	// Pointer equality shows that the lengths are used in place, not copied. They start at byte
	// 32, after seven header words (28 bytes) and the word with the number of references.
	EXPECT_EQ(mapped->_plen.get(), (const uint32_t*)(mapped->mmFile1_ + 32));
	// The other byte order cannot be mapped.
	testing::internal::CaptureStderr();
	EXPECT_THROW(loadHier(base("swapped"), true), int);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("opposite endianness"), std::string::npos);
}

TEST_F(IndexDirTest, HeaderOnlyEvictAndReload) {
	std::mt19937 rng(5);
	naive::writeIndex(base(), someRefs(rng), naive::Options());
	// Construction alone reads enough for the number and lengths of the references, but no
	// fragment table or windows until loadIntoMemory.
	HierEbwt<> h(base(), IndexLoadParams());
	EXPECT_FALSE(h.isInMemory());
	ASSERT_EQ(h.nPat(), 3u);
	// Lengths count the Ns too, so chrB keeps its full 70000.
	EXPECT_EQ(h.plen()[1], 70000u);
	EXPECT_EQ(h.rstarts(), nullptr);
	// Seeking by 0 from the current place reports the position without moving it: the header read
	// must leave the descriptor at the start for the load that follows.
	EXPECT_EQ(lseek(h._in1, 0, SEEK_CUR), 0);
	h.loadIntoMemory(0, -1, true, true, true, true, false);
	ASSERT_TRUE(h.isInMemory());
	SString<char> first;
	h.restore(first);
	const size_t windows = h._localEbwts[1].size();
	// Eviction drops the windows but keeps the header's facts, such as the number of references,
	// so that the same object can be loaded again.
	h.evictFromMemory();
	EXPECT_FALSE(h.isInMemory());
	EXPECT_EQ(h.nPat(), 3u);
	EXPECT_TRUE(h._localEbwts.empty());
	h.loadIntoMemory(0, -1, true, true, true, true, false);
	// Loading what is already loaded must add nothing; the window and name counts below would grow
	// if it appended.
	h.loadIntoMemory(0, -1, true, true, true, true, false);
	SString<char> again;
	h.restore(again);
	EXPECT_EQ(std::string(first.buf(), first.length()), std::string(again.buf(), again.length()));
	EXPECT_EQ(h._localEbwts[1].size(), windows);
	EXPECT_EQ(h.refnames().size(), 3u);
	// A mirror requirement reads the global header only, and no local file.
	IndexLoadParams lp;
	lp.requireEntireRev = 1;
	lp.fw = false;
	lp.deferRead = true;
	HierEbwt<> m(base(), lp);
	m.readIntoMemory(0, 0, true, true, true, false, nullptr, false, true, false);
	EXPECT_TRUE(m.isInMemory());
}

TEST_F(IndexDirTest, RaisedSampleRateKeepsEveryFourthSample) {
	std::mt19937 rng(9);
	naive::Options opt;
	opt.offRate = 2;
	opt.locals = false;
	const naive::Written w = naive::writeIndex(base(), {{"r", randomSeq(rng, 3000)}}, opt);
	for (int32_t req : {1, 4, 24}) {
		auto e = loadGlobal(base(), true, false, req);
		// A request below the file's own rate has no effect, since samples that were not written
		// cannot be had: 1 still gives 2.
		const int32_t rate = std::max(req, 2);
		EXPECT_EQ(e->eh()._offRate, rate);
		EXPECT_EQ(e->eh()._fileOffRate, 2);
		// Rounded up because row 0 stays sampled. The 3001 rows give 751 samples at rate 2; 188 of
		// them are left at rate 4 and one at rate 24.
		const uint32_t kept = (w.global.offs.size() + (1u << (rate - 2)) - 1) >> (rate - 2);
		EXPECT_EQ(e->eh()._offsLen, kept);
		for (uint32_t i = 0; i < kept; i++) ASSERT_EQ(e->offs()[i], w.global.offs[(size_t)i << (rate - 2)]);
		// Rows that lost their sample must still resolve by walking left, checked against the
		// writer's full suffix array. At rate 24 row 0 alone has a sample, so nearly every answer
		// comes from the walk.
		for (uint32_t r = 0; r <= 3000; r += 7) ASSERT_EQ(e->getOffset(r), w.global.sa[r]);
	}
	testing::internal::CaptureStderr();
	// A mapped file holds its samples at the file's rate, so mapping together with a raised rate
	// is refused.
	EXPECT_THROW(loadGlobal(base(), true, true, 4), int);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("offrate is overridden"), std::string::npos);
}

// Reference coordinates of every joined offset, forward and mirror, and hits
// that run past the end of their fragment.
TEST_F(IndexDirTest, JoinedOffsetsToReferenceCoordinates) {
	std::mt19937 rng(13);
	const auto refs = someRefs(rng);
	naive::Options opt;
	opt.locals = false;
	const naive::Written w = naive::writeIndex(base("fw"), refs, opt);
	opt.entireReverse = true;
	// The mirror's own result is dropped: the forward fragments kept in w give the expected
	// coordinates for both indexes.
	naive::writeIndex(base("rev"), refs, opt);
	auto fw = loadGlobal(base("fw"));
	auto rev = loadGlobal(base("rev"), false);
	const uint32_t len = (uint32_t)w.joined.size();
	// Forward coordinate of each joined position, and its fragment's end.
	std::vector<uint32_t> tidxOf(len), offOf(len), fragEnd(len);
	// Spreads the fragments over one entry per joined position. The end is exclusive, and Ns have
	// no entry because they are not in the joined text.
	for (const naive::Fragment& f : w.frags) {
		for (uint32_t i = 0; i < f.len; i++) {
			tidxOf[f.joined + i] = f.tidx;
			offOf[f.joined + i] = f.off + i;
			fragEnd[f.joined + i] = f.joined + f.len;
		}
	}
	const uint32_t NONE = 0xffffffffu;
	for (uint32_t j = 0; j < len; j++) {
		for (uint32_t hit : {1u, 5u, 40u}) {
			uint32_t tidx = NONE, off = NONE, tl = NONE;
			bool crossed = false;
			fw->joinedToTextOff(hit, j, tidx, off, tl, true, crossed);
			// A hit may touch the end of its fragment but not pass it. chrA's first fragment ends
			// at 100: five bases from 95 fit, five from 98 do not.
			const bool wantCross = j + hit > fragEnd[j];
			ASSERT_EQ(crossed, wantCross);
			if (wantCross) {
				ASSERT_EQ(tidx, NONE);
				ASSERT_EQ(off, NONE);
			} else {
				ASSERT_EQ(tidx, tidxOf[j]);
				ASSERT_EQ(off, offOf[j]);
				ASSERT_EQ(tl, (uint32_t)w.kept[tidx].seq.size());
			}
			// The mirror's offset rj covers forward positions len-rj-hit .. len-rj-1.
			if (hit > len - j) continue;
			// Hits past the end of the text were skipped just above, so this unsigned subtraction
			// cannot wrap. With len 10, j 2 and hit 5, rj is 3, and mirror positions 3 to 7 are
			// forward positions 6 down to 2.
			const uint32_t rj = len - j - hit;
			crossed = false;
			tidx = NONE;
			rev->joinedToTextOff(hit, rj, tidx, off, tl, true, crossed);
			// Reversal does not change which hits cross, and the offset reported is that of the
			// hit's leftmost forward base, so both indexes must give the same answer.
			const bool revCross = fragEnd[j] < j + hit;
			ASSERT_EQ(crossed, revCross) << rj;
			if (!revCross) {
				ASSERT_EQ(tidx, tidxOf[j]);
				ASSERT_EQ(off, offOf[j]);
			}
		}
	}
	// Offsets the text does not hold are rejected, never searched for ever.
	for (uint32_t j : {len, len + 1, NONE - 1}) {
		// tidx starts at 0, a valid number, so finding NONE afterwards shows that the call set it.
		uint32_t tidx = 0, off = 0, tl = 0;
		bool crossed = true;
		fw->joinedToTextOff(1, j, tidx, off, tl, false, crossed);
		EXPECT_EQ(tidx, NONE);
		EXPECT_TRUE(crossed);
	}
}

TEST_F(IndexDirTest, CheckOrigsSkipsNsAndCatchesDifferences) {
	naive::Options opt;
	opt.ftabChars = 2;
	opt.locals = false;
	naive::writeIndex(base(), {{"a", "ACGTNNNAC"}, {"b", "GG"}}, opt);
	auto e = loadGlobal(base());
	auto list = [](std::initializer_list<const char*> seqs) {
		EList<SString<char> > l;
		for (const char* s : seqs) l.push_back(SString<char>(std::string(s)));
		return l;
	};
	// The joined text is ACGTACGG. Ns in the given sequences are skipped, so they need not match
	// the index's gaps.
	EXPECT_NO_THROW(e->checkOrigs(list({"ACGTNNNAC", "GG"}), false, false));
	// Sequences that end before the text does are accepted: ACGT matches its first four bases.
	EXPECT_NO_THROW(e->checkOrigs(list({"NNNN", "ACGT"}), false, false));
	testing::internal::CaptureStderr();
	// Seven bases agree, then T meets the text's last G.
	EXPECT_THROW(e->checkOrigs(list({"ACGTAC", "GT"}), false, false), int);
	// Nine bases against a text of eight: running past the end counts as a difference too, here in
	// sequence 0.
	EXPECT_THROW(e->checkOrigs(list({"ACGTACGGA"}), false, false), int);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("reference sequence 0"), std::string::npos);
}

TEST_F(IndexDirTest, NamesFlagsAndLocating) {
	naive::Options opt;
	opt.ftabChars = 2;
	opt.locals = false;
	naive::writeIndex(base("fw"), {{"chr1", "ACGT"}, {"chr2", "GGA"}}, opt);
	opt.entireReverse = true;
	// The mirror is also written byte-reversed, so the name and flag readers below have to find
	// out the byte order for themselves.
	opt.otherByteOrder = true;
	naive::writeIndex(base("rev"), {{"chr1", "ACGT"}, {"chr2", "GGA"}}, opt);
	for (const char* b : {"fw", "rev"}) {
		EList<std::string> names;
		readEbwtRefnames(base(b), names);
		ASSERT_EQ(names.size(), 2u);
		EXPECT_EQ(names[0], "chr1");
		EXPECT_EQ(names[1], "chr2");
		EXPECT_FALSE(readEbwtColor(base(b)));
	}
	// The flags word comes back signed, as the writer stored it: -1 for a forward index, -5 for a
	// mirror.
	EXPECT_EQ(Ebwt<uint32_t>::readFlags(base("fw")), -1);
	EXPECT_EQ(Ebwt<uint32_t>::readFlags(base("rev")), -5);
	EXPECT_FALSE(readEntireReverse(base("fw")));
	EXPECT_TRUE(readEntireReverse(base("rev")));
	EXPECT_THROW(readIndexFlags(base("missing")), EbwtFileOpenException);
	// The stream form is left at the start of the file.
	std::ifstream in((base("fw") + ".1.zr2").c_str(), std::ios::binary);
	EList<std::string> names;
	readEbwtRefnames(in, names);
	// The file's first word is 1, so reading it here shows that the stream was rewound.
	EXPECT_EQ(readU32(in, false), 1u);
	// Names sections as bytes: trailing newline optional, a file cut short.
	// Whole only as the builder writes it: each name and a line feed, then
	// the zero byte as the file's last.
	struct Case {
		std::string bytes;
		std::vector<std::string> want;
		bool whole;
	} cases[] = {{std::string("chr1\nchr2\n\0", 11), {"chr1", "chr2"}, true},
	             {std::string("chr1\nchr2\0", 10), {"chr1", "chr2"}, false},
	             {std::string("\nx\n\0", 4), {"", "x"}, true},
	             {std::string("\0", 1), {}, false},
	             {"chr1\nch", {"chr1", "ch"}, false},
	             {std::string("chr1\nchr2\n", 10), {"chr1", "chr2"}, false},
	             {std::string("chr1\nch\0r2\n\0", 12), {"chr1", "ch"}, false}};
	std::string image;
	{
		std::ifstream f((base("fw") + ".1.zr2").c_str(), std::ios::binary);
		image.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
	}
	// The names section is the tail of the file: ten bytes of names and line feeds, then the zero
	// byte. Cutting there lets each case put its own section behind a valid image.
	const size_t namesAt = image.size() - std::string("chr1\nchr2\n").size() - 1;
	for (const Case& c : cases) {
		std::istringstream s(image.substr(0, namesAt) + c.bytes);
		EList<std::string> got, got2;
		readEbwtRefnames(s, got);
		ASSERT_EQ(got.size(), c.want.size()) << c.bytes;
		for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], c.want[i]);
		// Starts as the opposite of the wanted answer, so a flag left untouched fails the check.
		bool whole = !c.whole;
		// Reads the same stream again, which works only if the first call rewound it, even after
		// meeting the end of the file.
		readEbwtRefnames(s, got2, whole);
		EXPECT_EQ(c.whole, whole) << c.bytes;
		EXPECT_EQ(got.size(), got2.size());
	}
	// Locating: as given, then under ZORLEN2_INDEXES.
	testing::internal::CaptureStdout();
	// Without the verbose argument nothing is printed, so the captured text below belongs to the
	// second lookup alone.
	EXPECT_EQ(adjustEbwtBase("prog", base("fw"), false), base("fw"));
	setenv("ZORLEN2_INDEXES", dir_.c_str(), 1);
	EXPECT_EQ(adjustEbwtBase("prog", "fw", true), dir_ + "/fw");
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out, "Trying fw\n  didn't work\nTrying " + dir_ + "/fw\n  worked\n");
	// The environment belongs to the whole process: left set, it would reach the next lookup and
	// later tests.
	unsetenv("ZORLEN2_INDEXES");
	testing::internal::CaptureStderr();
	EXPECT_THROW(adjustEbwtBase("prog", "nowhere", false), int);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "Could not locate a Zorlen index corresponding to basename \"nowhere\"\n");
}

}  // namespace
