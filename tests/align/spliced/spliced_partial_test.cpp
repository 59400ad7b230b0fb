// The exact partial search against brute-force counts over the genome: its
// stops (repeat, unique anchor, mismatch, N, absent k-mer, short remainder)
// on designed repeats, random reads searched to their end, and the strand
// priority.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "align/spliced/index_oracle_fixture.h"
#include "limit.h"

namespace {

// A 20,000-base genome (so _minK is 8) with designed repeats, indexed with
// 8-mer tables: a 24-base segment three times and a 12-base segment three
// times, a 13-base segment twice, each copy after a different base.
class PartialSearchTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		std::mt19937 rng(2024);
		std::string g = randomSeq(rng, 20000);
		auto place = [&](const std::string& seg, std::vector<size_t> at) {
			const char before[] = "ACGT";
			for (size_t i = 0; i < at.size(); i++) {
				g.replace(at[i], seg.size(), seg);
				g[at[i] - 1] = before[i];
			}
		};
		s24_ = new std::string(randomSeq(rng, 24));
		s13_ = new std::string(randomSeq(rng, 13));
		s12_ = new std::string(randomSeq(rng, 12));
		place(*s24_, {2000, 6000, 10000});
		place(*s13_, {3000, 7000});
		place(*s12_, {4000, 8000, 12000});
		genome_ = new IndexedGenome({{"g", g}}, 8, false);
	}
	static void TearDownTestSuite() {
		delete genome_;
		delete s24_;
		delete s13_;
		delete s12_;
	}

	static const std::string& g() { return genome_->seq(0); }
	static size_t count(const std::string& pat) { return occurrences(g(), pat).size(); }

	static IndexedGenome* genome_;
	// A fresh aligner per test: every test leaves the memory tally as it found it.
	std::unique_ptr<Aligner> al_{new Aligner(genome_->global(), false)};
	static std::string *s24_, *s13_, *s12_;
};
IndexedGenome* PartialSearchTest::genome_ = nullptr;
std::string* PartialSearchTest::s24_ = nullptr;
std::string* PartialSearchTest::s13_ = nullptr;
std::string* PartialSearchTest::s12_ = nullptr;

TEST_F(PartialSearchTest, DesignedGenomeHasTheIntendedRepeats) {
	EXPECT_EQ(8u, al_->minK());
	EXPECT_EQ(3u, count(*s24_));
	EXPECT_EQ(2u, count(s13_->substr(5)));  // the 13-mer's last 8 bases: its two copies only
	EXPECT_EQ(3u, count(*s12_));
}

TEST_F(PartialSearchTest, StopsOfOneSearch) {
	std::mt19937 rng(5);
	std::string absent;
	do {
		absent = randomSeq(rng, 8);
	} while (count(absent) != 0);
	std::string withN = g().substr(100, 30);
	withN[30 - 1 - 3] = 'N';
	// A read whose last 11 bases occur once, with the base before them changed.
	size_t at = 600;
	while (count(g().substr(at + 19, 11)) != 1) at++;
	std::string mism = g().substr(at, 30);
	mism[30 - 12] = mism[30 - 12] == 'A' ? 'C' : 'A';
	ASSERT_EQ(0u, count(mism.substr(30 - 12)));
	struct Case {
		const char* name;
		std::string read;
		bool fw, wantRepeat, wantAnchor;
		uint32_t len, rows, type, cur;
		bool done;
		uint32_t unique;
		bool repeatOut, anchorOut;
	};
	const std::vector<Case> cases = {
	    {"shorter than k", g().substr(50, 5), true, true, true, 5, 0, 1, 5, true, 0, false, false},
	    {"N in the first k-mer", withN, true, true, true, 4, 0, 1, 4, false, 0, false, false},
	    {"absent first k-mer", g().substr(200, 22) + absent, true, true, true, 8, 0, 1, 8, false, 0,
	     false, false},
	    {"unique anchor after minK + 12", g().substr(500, 30), true, true, true, 20, 1, 3, 20,
	     false, 1, false, true},
	    {"anchor stop not wanted", g().substr(500, 30), true, true, false, 30, 1, 1, 30, true, 1,
	     false, false},
	    {"left end as ordinary", g().substr(500, 18), true, true, true, 18, 1, 1, 18, true, 1, false,
	     false},
	    {"mismatch", mism, true, true, true, 11, 1, 1, 11, false, 0, false, false},
	    {"repeat stop", g().substr(1990, 34), true, true, true, 24, 3, 2, 24, false, 1, true, false},
	    {"repeat stop not wanted", g().substr(1990, 34), true, false, true, 34, 1, 1, 34, true, 1,
	     false, false},
	    {"same width five times cancels the anchor stop", g().substr(2973, 40), true, true, true, 40,
	     1, 1, 40, true, 1, false, false},
	    {"repeat shorter than minK + 6", g().substr(3980, 32), true, true, true, 20, 1, 3, 20, false,
	     1, false, true},
	    {"reverse-complement strand", revcomp(g().substr(700, 30)), false, true, true, 20, 1, 3, 20,
	     false, 1, false, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Read rd;
		makeRead(rd, c.read);
		ReadBWTHit<uint32_t> h;
		h.init(c.fw, (uint32_t)rd.length());
		bool rep = c.wantRepeat, anc = c.wantAnchor;
		const uint32_t rows = al_->partialSearch(genome_->global(), rd, c.fw, h, rep, anc);
		ASSERT_EQ(1u, h.offsetSize());
		const BWTHit<uint32_t>& ph = h.getPartialHit(0);
		EXPECT_EQ(c.len, ph._len);
		EXPECT_EQ(0u, ph._bwoff);
		EXPECT_EQ(c.fw, ph._fw);
		EXPECT_EQ(c.rows, rows);
		EXPECT_EQ(c.rows == 0, ph.empty());
		if (!ph.empty()) {
			EXPECT_EQ(c.rows, ph.size());
		}
		EXPECT_EQ(c.type, ph._hit_type);
		EXPECT_EQ(c.cur, h.cur());
		EXPECT_EQ(c.done, h.done());
		EXPECT_EQ(1u, h._numPartialSearch);
		EXPECT_EQ(c.unique, h._numUniqueSearch);
		EXPECT_EQ(c.repeatOut, rep);
		EXPECT_EQ(c.anchorOut, anc);
		if (!ph.empty()) {
			const std::string seq = letters(c.fw ? rd.patFw : rd.patRc);
			EXPECT_EQ((size_t)c.rows, count(seq.substr(seq.size() - ph._len)));
		}
	}
}

// Random reads searched to their end as the search loop does (one base
// skipped after a failure, none after a repeat stop, finished after a
// unique-anchor stop): every partial hit against brute-force counts.
TEST_F(PartialSearchTest, RandomReadsAgreeWithBruteForce) {
	std::mt19937 rng(77);
	const uint32_t k = 8, minK = 8;
	for (int trial = 0; trial < 300; trial++) {
		const size_t len = 20 + rng() % 80;
		const size_t at = rng() % (g().size() - len);
		std::string s = g().substr(at, len);
		const int muts = rng() % 4;
		for (int m = 0; m < muts; m++) s[rng() % len] = "ACGTN"[rng() % 5];
		const bool fw = rng() & 1;
		Read rd;
		makeRead(rd, fw ? s : revcomp(s));
		const std::string seq = letters(fw ? rd.patFw : rd.patRc);
		ReadBWTHit<uint32_t> h;
		h.init(fw, (uint32_t)len);
		while (!h.done()) {
			bool rep = true, anc = true;
			al_->partialSearch(genome_->global(), rd, fw, h, rep, anc);
			if (h.done()) break;
			if (!rep && h.cur() + 1 < len) h._cur++;
			if (anc) h.done(true);
		}
		uint32_t prevEnd = 0;
		for (size_t i = 0; i < h.offsetSize(); i++) {
			const BWTHit<uint32_t>& ph = h.getPartialHit(i);
			SCOPED_TRACE(testing::Message() << "trial " << trial << " hit " << i << " read " << seq);
			ASSERT_GE(ph._bwoff, prevEnd);
			ASSERT_LE(ph._bwoff - prevEnd, 1u);
			prevEnd = ph._bwoff + ph._len;
			const size_t from = len - ph._bwoff - ph._len;
			const std::string sub = seq.substr(from, ph._len);
			if (ph.empty()) {
				const bool hasN = sub.find('N') != std::string::npos;
				ASSERT_TRUE(ph._len < k || hasN || count(sub) == 0) << sub;
				continue;
			}
			ASSERT_EQ(count(sub), (size_t)ph.size()) << sub;
			if (ph._hit_type == BWT_HIT_ORDINARY && from > 0) {
				ASSERT_EQ(0u, count(seq.substr(from - 1, ph._len + 1)));
			} else if (ph._hit_type == BWT_HIT_UNIQUE) {
				ASSERT_EQ(1u, ph.size());
				ASSERT_GE(ph._len, minK + 12);
			} else if (ph._hit_type == BWT_HIT_REPEAT) {
				ASSERT_LE(ph.size(), 5u);
				ASSERT_GE(ph._len, minK + 6);
				ASSERT_GT(from, 0u);
				ASSERT_LT(count(seq.substr(from - 1, ph._len + 1)), (size_t)ph.size());
			}
		}
		// The base after a failed search (or a unique-anchor stop) is skipped.
		ASSERT_LE(h.cur() - prevEnd, 1u);
	}
}

// Partial hits of the given lengths; the first nFailed searches failed.
ReadBWTHit<uint32_t> searched(const std::vector<uint32_t>& lens, uint32_t nFailed) {
	ReadBWTHit<uint32_t> h;
	h.init(true, 1000);
	uint32_t off = 0;
	for (uint32_t l : lens) {
		h._partialHits.expand();
		h._partialHits.back().init(0, 1, true, off, l, BWT_HIT_ORDINARY);
		off += l + 1;
	}
	h._cur = off;
	h._numUniqueSearch = (uint32_t)lens.size();
	h._numPartialSearch = h._numUniqueSearch + nFailed;
	return h;
}

TEST(SearchPriority, SquaredLengthsLessFailedSearches) {
	EXPECT_EQ(1972, searched({30, 40}, 2).searchScore(16));
	EXPECT_EQ(900 + 1600 - 1, searched({30, 40}, 0).searchScore(16));
	// Every further failed search lowers the priority, for any count: no
	// overflow and no wrap of 4^n past 15 failures.
	int64_t prev = MAX_I64;
	for (uint32_t n = 0; n < 200; n++) {
		const int64_t s = searched({100, 100, 100}, n).searchScore(16);
		ASSERT_LT(s, prev) << n;
		prev = s;
	}
	EXPECT_EQ(30000 - 16 * 256 - (int64_t)4294967296LL, searched({100, 100, 100}, 16).searchScore(16));
}

TEST(SearchPriority, MinWidthPrefersNarrowThenLonger) {
	ReadBWTHit<uint32_t> h;
	h.init(true, 100);
	size_t i = 99;
	EXPECT_EQ(0xffffffffu, h.minWidth(i));
	EXPECT_EQ(99u, i);
	auto add = [&](uint32_t top, uint32_t bot, uint32_t len) {
		h._partialHits.expand();
		h._partialHits.back().init(top, bot, true, 0, len, BWT_HIT_ORDINARY);
	};
	add(0xffffffffu, 0xffffffffu, 9);  // empty
	add(10, 13, 20);
	add(50, 52, 21);
	add(60, 62, 25);
	add(70, 72, 25);
	EXPECT_EQ(2u, h.minWidth(i));
	EXPECT_EQ(3u, i);
}

class PickNextTest : public PartialSearchTest {};

TEST_F(PickNextTest, UnsearchedFirstThenBestPriorityMate1FirstOnTies) {
	Read r1, r2;
	makeRead(r1, g().substr(100, 50));
	makeRead(r2, g().substr(300, 50));
	const Read* rds[2] = {&r1, &r2};
	const bool no[2] = {false, false};
	const int64_t minsc[2] = {-30, -30}, maxpen[2] = {30, 30};
	al_->initReads(rds, no, no, minsc, maxpen);
	uint32_t rdi = 9;
	bool fw = false;
	ASSERT_TRUE(al_->pickNextReadToSearch(rdi, fw));
	EXPECT_EQ(0u, rdi);
	EXPECT_TRUE(fw);
	// Mate 1 forward searched once: the three unsearched strands come first.
	bool rep = true, anc = true;
	al_->partialSearch(genome_->global(), r1, true, al_->bwtHit(0, true), rep, anc);
	ASSERT_TRUE(al_->pickNextReadToSearch(rdi, fw));
	EXPECT_EQ(0u, rdi);
	EXPECT_FALSE(fw);
	al_->bwtHit(0, false).done(true);
	al_->bwtHit(1, true).done(true);
	ASSERT_TRUE(al_->pickNextReadToSearch(rdi, fw));
	EXPECT_EQ(1u, rdi);
	EXPECT_FALSE(fw);
	al_->bwtHit(1, false).done(true);
	// Mate 1 forward is left, with a finite priority.
	ASSERT_TRUE(al_->pickNextReadToSearch(rdi, fw));
	EXPECT_EQ(0u, rdi);
	EXPECT_TRUE(fw);
	al_->bwtHit(0, true).done(true);
	EXPECT_FALSE(al_->pickNextReadToSearch(rdi, fw));
}

TEST_F(PickNextTest, ExcludedStrandsAndTheSecondMateOfASingleRead) {
	Read r1;
	makeRead(r1, g().substr(100, 50));
	al_->initRead(&r1, true, false, -30, 30, false);
	uint32_t rdi = 9;
	bool fw = true;
	ASSERT_TRUE(al_->pickNextReadToSearch(rdi, fw));
	EXPECT_EQ(0u, rdi);
	EXPECT_FALSE(fw);
	al_->bwtHit(0, false).done(true);
	EXPECT_FALSE(al_->pickNextReadToSearch(rdi, fw));
	al_->initRead(&r1, true, true, -30, 30, false);
	EXPECT_FALSE(al_->pickNextReadToSearch(rdi, fw));
}

}  // namespace
