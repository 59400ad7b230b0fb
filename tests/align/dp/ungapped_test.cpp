#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ref_write.h"
#include "support/random_seq.h"
#include "reference/ref_fixture.h"
#include "aligner_sw.h"

namespace {

Scoring endToEnd(double nCeilCoeff = 0.15) {
	SimpleFunc scoreMin, nCeil;
	scoreMin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.6);
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, nCeilCoeff);
	return Scoring(0, COST_MODEL_QUALITY, 6, 2, scoreMin, nCeil, COST_MODEL_CONSTANT, 1, false,
	               5, 5, 3, 3, 4, 0, 3);
}

Scoring local(double nCeilCoeff = 0.15) {
	SimpleFunc scoreMin, nCeil;
	scoreMin.init(SIMPLE_FUNC_LOG, 20.0, 8.0);
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, nCeilCoeff);
	return Scoring(2, COST_MODEL_QUALITY, 6, 2, scoreMin, nCeil, COST_MODEL_CONSTANT, 1, false,
	               5, 5, 3, 3, 4, 0, 3);
}

typedef std::tuple<uint32_t, char, char> Ed;  // position, reference, read

class Ungapped : public ScratchDir {
protected:
	// Packs the FASTA text and loads it; seqs_ keeps each sequence's codes.
	void loadRef(const std::vector<std::string>& seqs) {
		std::string fa;
		for (size_t i = 0; i < seqs.size(); i++) fa += ">r" + std::to_string(i) + "\n" + seqs[i] + "\n";
		FastaInputs in({fa});
		EList<RefRecord> szs;
		szsFromFasta(in.list(), path("idx"), false, RefReadInParams(false, 0, false, false), szs, false);
		ref_.reset(new BitPairReference(path("idx")));
		ASSERT_TRUE(ref_->loaded());
		seqs_.clear();
		for (const std::string& s : seqs) {
			std::vector<int> c;
			for (char ch : s) c.push_back(std::string("ACGT").find(ch) == std::string::npos
			                                  ? 4 : (int)std::string("ACGT").find(ch));
			seqs_.push_back(c);
		}
	}

	void setUp(const std::string& bases, const std::string& quals) {
		rd_.reset();
		rd_.patFw.installChars(bases.c_str(), bases.size());
		rd_.qual.install(quals.c_str());
		rd_.finalize();
		sres_.reset();
	}

	int align(size_t refi, int64_t off, bool fw, const Scoring& sc, bool ohang, int64_t minsc) {
		return sw_.ungappedAlign(fw ? rd_.patFw : rd_.patRc, fw ? rd_.qual : rd_.qualRev, Coord(refi, off, fw),
		                         *ref_, seqs_[refi].size(), sc, ohang, minsc, sres_);
	}

	std::vector<Ed> edits() const {
		std::vector<Ed> v;
		for (size_t i = 0; i < res_.ned().size(); i++) {
			const Edit& e = res_.ned()[i];
			EXPECT_TRUE(e.isMismatch());
			v.emplace_back(e.pos, (char)e.chr, (char)e.qchr);
		}
		std::sort(v.begin(), v.end());
		return v;
	}

	std::unique_ptr<BitPairReference> ref_;
	std::vector<std::vector<int> > seqs_;
	Read rd_;
	// The aligner with its reference window in view.
	struct Aligner : SwAligner {
		using SwSetup::rf_;
	} sw_;
	SwResult sres_;
	AlnRes& res_ = sres_.alres;
};

// What an alignment at one diagonal should be, scored position by position.
struct Expected {
	int ret = 0;
	int64_t score = 0;
	size_t rowi = 0, rowf = 0;
	int ns = 0;
	size_t refns = 0;
	std::vector<Ed> eds;  // positions already relative to the 5' end
};

// Facing reference codes, 4 off either end.
std::vector<int> facing(const std::vector<int>& seq, int64_t off, size_t len) {
	std::vector<int> f(len);
	for (size_t i = 0; i < len; i++) {
		int64_t p = off + (int64_t)i;
		f[i] = (p < 0 || p >= (int64_t)seq.size()) ? 4 : seq[p];
	}
	return f;
}

// Brute force: every stretch of the diagonal is summed; a monotone scheme
// takes the whole read. Ties between distinct best stretches are left to
// the caller (ret stays 1 here with the first one).
Expected oracle(const std::vector<int>& rd, const std::string& qu, const std::vector<int>& f,
                const Scoring& sc, int64_t minsc, bool fw) {
	Expected e;
	const size_t len = rd.size();
	const int nceil = sc.nCeil.f<int>((double)len);
	std::vector<int64_t> s(len);
	for (size_t i = 0; i < len; i++) {
		int q = (unsigned char)qu[i] - 33;
		bool n = rd[i] > 3 || f[i] > 3;
		e.ns += n;
		s[i] = n ? -sc.n(q) : (rd[i] == f[i] ? sc.match(q) : -sc.mm(rd[i], 1 << f[i], q));
	}
	if (e.ns > nceil) return e;
	if (sc.monotone) {
		int64_t tot = 0;
		for (int64_t v : s) tot += v;
		if (tot < minsc) return e;
		e.score = tot;
		e.rowf = len - 1;
	} else {
		// Among equal best sums the stretch ending last, and of those the
		// one starting last.
		int64_t best = MIN_I64;
		for (size_t a = 0; a < len; a++) {
			int64_t sum = 0;
			for (size_t b = a; b < len; b++) {
				sum += s[b];
				if (sum > best || (sum == best && (b > e.rowf || (b == e.rowf && a > e.rowi)))) {
					best = sum;
					e.rowi = a;
					e.rowf = b;
				}
			}
		}
		if (best < minsc) return e;
		e.score = best;
	}
	e.ret = 1;
	for (size_t i = e.rowi; i <= e.rowf; i++) {
		if (f[i] == 4) e.refns++;
		if (f[i] == 4 || f[i] != rd[i]) {
			uint32_t p = fw ? (uint32_t)(i - e.rowi) : (uint32_t)(e.rowf - i);
			e.eds.emplace_back(p, "ACGTN"[f[i]], "ACGTN"[rd[i]]);
		}
	}
	std::sort(e.eds.begin(), e.eds.end());
	return e;
}

using test_support::randomBases;

}  // namespace

TEST_F(Ungapped, HandMadeCases) {
	// r0: 40 bases with an N run at 20-22.
	const std::string r0 = "ACGTTGCAAGCTTAGGCATC" "NNN" "GATTACAGGCTAGCATGCA";
	loadRef({r0});
	Scoring e2e = endToEnd(0.2);  // ceiling 2 for 10 bases, 3 for 16

	// Exact match inside the reference: score 0, no edits, no trimming.
	setUp("AAGCTTAGGC", "IIIIIIIIII");
	ASSERT_EQ(1, align(0, 7, true, e2e, false, -30));
	EXPECT_EQ(0, res_.score().score());
	EXPECT_TRUE(edits().empty());
	EXPECT_EQ(7, res_.refoff());
	EXPECT_EQ(0u, res_.trimmed5p(true) + res_.trimmed3p(true));

	// Three positions hanging off the left end.
	setUp("TTTACGTTGCAAGCTT", "IIIIIIIIIIIIIIII");
	EXPECT_EQ(0, align(0, -3, true, e2e, false, -30));
	ASSERT_EQ(1, align(0, -3, true, e2e, true, -30));
	EXPECT_EQ(-3, res_.score().score());
	EXPECT_EQ(3, res_.score().ns());
	EXPECT_EQ(3u, res_.refNs());
	EXPECT_EQ((std::vector<Ed>{Ed(0, 'N', 'T'), Ed(1, 'N', 'T'), Ed(2, 'N', 'T')}), edits());
	EXPECT_EQ(-3, res_.refoff());

	// Two off each end with a ceiling of 3: refused before any fetch, and
	// the result is left as it was.
	loadRef({"ACGTACGTACGTACGTACG"});
	setUp("GGACGTACGTACGTACGTACGTT", std::string(23, 'I'));
	sw_.rf_ = nullptr;
	EXPECT_EQ(0, align(0, -2, true, endToEnd(0.14), true, -100));
	EXPECT_EQ(nullptr, sw_.rf_);
	// A read wholly off the reference has nothing to align to.
	setUp("ACGT", "IIII");
	EXPECT_EQ(0, align(0, 30, true, endToEnd(2.0), true, -100));
	EXPECT_EQ(0, align(0, -4, true, endToEnd(2.0), true, -100));
}

TEST_F(Ungapped, EndToEndStopsAtMinimumScore) {
	loadRef({"ACGTTGCAAGCTTAGGCATCGATTACAGGCTAGCATGCA"});
	Scoring sc = endToEnd();
	// Two mismatches at quality 40 cost 6 each.
	setUp("ACGATGCAAGCTTTGGCATC", std::string(20, 'I'));
	ASSERT_EQ(1, align(0, 0, true, sc, false, -12));
	EXPECT_EQ(-12, res_.score().score());
	EXPECT_EQ((std::vector<Ed>{Ed(3, 'T', 'A'), Ed(13, 'A', 'T')}), edits());
	EXPECT_EQ(0, align(0, 0, true, sc, false, -11));
	EXPECT_TRUE(res_.empty());
}

TEST_F(Ungapped, LocalTiesAndTrimming) {
	// A 20-base left half, 10 poor bases, a right half on the same diagonal.
	std::mt19937 rng(5);
	const std::string left = randomBases(rng, 20), mid = randomBases(rng, 10),
	                  right = randomBases(rng, 20);
	loadRef({left + mid + right + randomBases(rng, 10)});
	std::string badMid;
	for (char c : mid) badMid += c == 'A' ? 'C' : 'A';
	Scoring sc = local();
	const std::string q(50, 'I');

	setUp(left + badMid + right, q);
	EXPECT_EQ(-1, align(0, 0, true, sc, false, 30));
	EXPECT_TRUE(res_.empty());

	// A weaker right half: the left half wins, the rest is soft-trimmed.
	std::string weakRight = right;
	weakRight[10] = weakRight[10] == 'A' ? 'C' : 'A';
	setUp(left + badMid + weakRight, q);
	ASSERT_EQ(1, align(0, 0, true, sc, false, 30));
	EXPECT_EQ(40, res_.score().score());
	EXPECT_EQ(0u, res_.trimmed5p(true));
	EXPECT_EQ(30u, res_.trimmed3p(true));
	EXPECT_EQ(0, res_.refoff());
	// The same on the reverse strand: the trims swap ends.
	Read fwRead = rd_;
	rd_.patFw = fwRead.patRc;
	rd_.qual = fwRead.qualRev;
	rd_.finalize();
	ASSERT_EQ(1, align(0, 0, false, sc, false, 30));
	EXPECT_EQ(30u, res_.trimmed5p(true));
	EXPECT_EQ(0u, res_.trimmed3p(true));

	// Ns outside the chosen stretch still count against the ceiling.
	std::string withNs = left + badMid + weakRight;
	for (size_t i = 40; i < 48; i++) withNs[i] = 'N';
	setUp(withNs, q);
	EXPECT_EQ(0, align(0, 0, true, sc, false, 30));
	EXPECT_EQ(1, align(0, 0, true, local(0.2), false, 30));
}

TEST_F(Ungapped, MatchesBruteForceOnRandomReads) {
	std::mt19937 rng(11);
	std::vector<std::string> refs;
	for (int r = 0; r < 3; r++) {
		std::string s = randomBases(rng, 150 + rng() % 200);
		size_t at = 20 + rng() % (s.size() - 40);
		for (size_t i = at; i < at + 1 + rng() % 6; i++) s[i] = 'N';
		refs.push_back(s);
	}
	loadRef(refs);
	const Scoring schemes[] = {endToEnd(), local(), endToEnd(0.5), local(0.5)};
	int found[2] = {0, 0};
	SDnaStringExpandable<1024, 2> rfBuf, rdBuf;
	SStringExpandable<uint32_t, 1024, 2> rawBuf, chkScratch;
	for (int iter = 0; iter < 4000; iter++) {
		const size_t refi = rng() % refs.size();
		const std::vector<int>& seq = seqs_[refi];
		const Scoring& sc = schemes[rng() % 4];
		const size_t len = 5 + rng() % 60;
		const int64_t off = (int64_t)(rng() % (seq.size() - len + 12)) - 6;
		const bool fw = rng() % 2 == 0, ohang = rng() % 3 != 0;
		// The strand's bases: the reference with a few changes, or noise.
		std::vector<int> f = facing(seq, off, len);
		std::vector<int> strand(len);
		bool noise = rng() % 5 == 0;
		std::string qu;
		for (size_t i = 0; i < len; i++) {
			int c = noise ? (int)(rng() % 4) : (f[i] == 4 ? (int)(rng() % 4) : f[i]);
			int roll = rng() % 30;
			if (roll == 0) c = 4;
			else if (roll < 3) c = (c + 1 + rng() % 3) % 4;
			strand[i] = c;
			qu += (char)(33 + rng() % 42);
		}
		// Build the read so that the strand being aligned is `strand`.
		std::string bases, quals;
		for (size_t i = 0; i < len; i++) {
			size_t j = fw ? i : len - 1 - i;
			int c = fw ? strand[j] : (strand[j] == 4 ? 4 : strand[j] ^ 3);
			bases += "ACGTN"[c];
			quals += qu[j];
		}
		setUp(bases, quals);
		const int64_t minsc = sc.monotone ? -(int64_t)(rng() % 60) : 10 + (int64_t)(rng() % 40);
		const int got = align(refi, off, fw, sc, ohang, minsc);

		const bool hangs = off < 0 || off + (int64_t)len > (int64_t)seq.size();
		Expected e;
		if (!hangs || ohang) e = oracle(strand, qu, f, sc, minsc, fw);
		const std::string what = "iter " + std::to_string(iter);
		if (got == -1) {
			// Only local scoring reports ties, and only when two stretches
			// each reach the minimum score.
			ASSERT_FALSE(sc.monotone) << what;
			ASSERT_EQ(1, e.ret) << what;
			EXPECT_TRUE(res_.empty()) << what;
			continue;
		}
		ASSERT_EQ(e.ret, got) << what;
		if (got == 0) continue;
		found[sc.monotone ? 0 : 1]++;
		EXPECT_EQ(e.score, res_.score().score()) << what;
		EXPECT_EQ(e.ns, res_.score().ns()) << what;
		EXPECT_EQ(e.refns, res_.refNs()) << what;
		EXPECT_EQ(e.eds, edits()) << what;
		const size_t trimEnd = len - 1 - e.rowf;
		EXPECT_EQ(fw ? e.rowi : trimEnd, res_.trimmed5p(true)) << what;
		EXPECT_EQ(fw ? trimEnd : e.rowi, res_.trimmed3p(true)) << what;
		EXPECT_EQ(off + (int64_t)e.rowi, res_.refoff()) << what;
		EXPECT_EQ(fw, res_.fw()) << what;
		// Rebuilding the reference from the read and its edits gives the
		// packed reference back, when the alignment stays on it.
		const int64_t st = off + (int64_t)e.rowi, en = off + (int64_t)e.rowf;
		if (st >= 0 && en < (int64_t)seq.size()) {
			EXPECT_TRUE(res_.matchesRef(rd_, *ref_, rfBuf, rdBuf, rawBuf, chkScratch)) << what;
		}
	}
	// The random mix must reach alignments under both schemes.
	EXPECT_GT(found[0], 100);
	EXPECT_GT(found[1], 100);
}
