// The exact searches of a read end, in a local window's index and in the
// global index, against brute-force matching over the window's text and the
// joined genome; local rows resolved to genome offsets; the searched-hit
// memory.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "align/spliced/index_oracle_fixture.h"

namespace {

// What the backward search of the stretch ending at rdoff must find in text:
// the longest match under the stop rules, by direct comparison of bases.
struct Expected {
	// Bases consumed from rdoff leftwards, also counted when nothing matched, so a failed search
	// still reports how far it got.
	uint32_t hitlen = 0;
	// Number of places the match occurs at, which must equal bot - top of the index search; zero
	// on a failed search.
	size_t rows = 0;
	// True only when the search ended because a single place was left, not when the match merely
	// happened to have one row.
	bool uniqueStop = false;
	std::vector<size_t> starts;  // where the match occurs in text
};

// Mirrors the index search without an index: the k-mer ending at rdoff gives the candidate starts,
// then each round adds one read base to the left and keeps the candidates whose preceding text
// base agrees. The returned starts belong to the longest length reached.
Expected bruteForce(const std::string& text, const std::string& seq, uint32_t rdoff, uint32_t k,
                    bool wantUnique, uint32_t minUniqueLen, uint32_t maxHitLen) {
	Expected x;
	// The stretch from position 0 to rdoff is too short for a k-mer lookup, so all of it is
	// consumed without rows: rdoff 4 with k 6 gives length 5.
	if (rdoff + 1 < k) {
		x.hitlen = rdoff + 1;
		return x;
	}
	// The scan runs from the right, and the length includes the N it meets: an N two bases before
	// rdoff gives 3.
	for (uint32_t i = 0; i < k; i++) {
		if (seq[rdoff - i] == 'N') {
			x.hitlen = i + 1;
			return x;
		}
	}
	std::vector<size_t> cand = occurrences(text, seq.substr(rdoff - k + 1, k));
	if (cand.empty()) {
		x.hitlen = k;
		return x;
	}
	uint32_t l = k;
	while (l < rdoff + 1) {
		const char c = seq[rdoff - l];
		std::vector<size_t> next;
		for (size_t p : cand) {
			// A candidate at the start of the text has no base before it and drops out. An N in
			// the read ends the match even where the text also has an N.
			if (p > 0 && text[p - 1] == c && c != 'N') next.push_back(p - 1);
		}
		// Leaving before the swap keeps the candidates of the last length that matched.
		if (next.empty()) break;
		cand.swap(next);
		l++;
		// Uniqueness is tested only after a base was added, so a k-mer that is already unique does
		// not stop the search at length k.
		if (wantUnique && cand.size() == 1 && l >= minUniqueLen) {
			x.uniqueStop = true;
			break;
		}
		// Tested after the extension too, so a bound equal to k still yields k + 1 bases. When
		// both stops apply at one length, the unique stop has already been taken.
		if (l >= maxHitLen) break;
	}
	x.hitlen = l;
	x.rows = cand.size();
	x.starts = cand;
	return x;
}

// Two references of four and two windows, and one whose second window
// holds only Ns; global 10-mer and local 6-mer tables. _minK is 10.
class EndSearchTest : public testing::Test {
protected:
	// Rows and offsets inside a window are 16-bit, hence the uint16_t top and bot in these tests,
	// while places in the genome stay 32-bit.
	typedef LocalEbwt<uint16_t, uint32_t> TLocal;

	static void SetUpTestSuite() {
		std::mt19937 rng(4242);
		std::string r0 = randomSeq(rng, 200000);
		// A repeat inside window 1 of reference 0, for multi-row matches.
		const std::string rep = randomSeq(rng, 40);
		// All three copies lie in the window that starts at 64,256, so one local search can return
		// several rows.
		for (size_t at : {70000, 90000, 110000}) r0.replace(at, 40, rep);
		genome_ = new IndexedGenome({{"r0", r0},
		                             {"r1", randomSeq(rng, 70000)},
		                             {"nn", randomSeq(rng, 100) + std::string(80000, 'N')}},
		                            10, true, 6, 3);
	}
	static void TearDownTestSuite() { delete genome_; }

	static std::string windowText(const TLocal& w) {
		// Near the end of a reference substr cuts the text short, as the last window is shorter
		// than the full size.
		return genome_->seq(w._tidx).substr(w._windowStart, local_index_size);
	}

	static IndexedGenome* genome_;
	std::unique_ptr<Aligner> al_{new Aligner(genome_->global(), false)};
	SearchCounters ctr_;
};
IndexedGenome* EndSearchTest::genome_ = nullptr;

// A read from reference tidx at off (mutated a little, maybe reversed).
std::string sampleRead(std::mt19937& rng, const std::string& ref, size_t off, size_t len) {
	std::string s = ref.substr(off, len);
	const int muts = rng() % 3;
	// A draw may repeat the base already there, so a read has at most two changes, some of them N.
	for (int m = 0; m < muts; m++) s[rng() % len] = "ACGTN"[rng() % 5];
	return s;
}

// Each trial compares length, row count and stop reason with the brute force, then resolves the
// rows and compares the set of genome offsets.
TEST_F(EndSearchTest, LocalSearchAgreesWithBruteForceAndGivesGenomeOffsets) {
	std::mt19937 rng(11);
	const HierEbwt<>& h = genome_->hier();
	int multiRow = 0, unique = 0, edges = 0;
	for (int trial = 0; trial < 400; trial++) {
		const uint32_t tidx = rng() % 2;
		const std::string& ref = genome_->seq(tidx);
		const size_t len = 20 + rng() % 60;
		size_t off;
		if (trial % 4 == 0) {
			// Across the end of a window (and into the next one's start).
			const size_t edge = (1 + rng() % (tidx == 0 ? 3 : 1)) * local_index_step + 1024;
			off = edge - rng() % len;
			edges++;
		} else if (trial % 4 == 1 && tidx == 0) {
			off = 70000 - 5 + rng() % 10;
		} else {
			off = rng() % (ref.size() - len);
		}
		if (off + len > ref.size()) off = ref.size() - len;
		const std::string s = sampleRead(rng, ref, off, len);
		const bool fw = rng() & 1;
		Read rd;
		makeRead(rd, fw ? s : revcomp(s));
		const TLocal* w = h.getLocalEbwt(tidx, (uint32_t)off);
		ASSERT_NE(nullptr, w);
		const uint32_t rdoff = rng() % len;
		const bool wantUnique = rng() & 1;
		// A third of the trials bound the match at 6 to 25 bases; 65535 is longer than these reads
		// and so sets no bound.
		const uint16_t maxLen = rng() % 3 == 0 ? (uint16_t)(6 + rng() % 20) : (uint16_t)65535;
		const Expected x = bruteForce(windowText(*w), s, rdoff, 6, wantUnique, 8, maxLen);
		uint32_t hitlen = 0;
		uint16_t top = 1, bot = 1;
		bool uniq = wantUnique;
		// Either way the searched strand spells s: the read itself when fw,
		// else the reverse complement of the reversed read.
		const uint64_t rows =
		    al_->localEbwtSearch(*w, rd, fw, rdoff, hitlen, top, bot, uniq, 8, maxLen);
		SCOPED_TRACE(testing::Message() << "trial " << trial << " rdoff " << rdoff << " " << s);
		ASSERT_EQ(x.hitlen, hitlen);
		ASSERT_EQ(x.rows, rows);
		ASSERT_EQ(x.uniqueStop, uniq);
		if (rows == 0) continue;
		ASSERT_EQ(rows, (uint64_t)(bot - top));
		// The 7 allows for a bound of 6, the k-mer length, where one base is still added before
		// the bound is tested.
		ASSERT_LE(hitlen, std::max<uint32_t>(maxLen, 7));
		multiRow += rows > 1;
		unique += uniq;
		EList<Coord> coords;
		bool straddled = false;
		// Leftmost read position of the match: rdoff 20 with 6 matched bases starts at 15.
		const uint32_t rdStart = rdoff + 1 - hitlen;
		const bool ok = al_->getGenomeCoords(*w, genome_->ref(), ctr_.rnd, top, bot, fw, rdStart,
		                                     hitlen, coords, ctr_.wlm, ctr_.prm, ctr_.him, true,
		                                     straddled);
		std::set<size_t> want;
		// Brute-force starts count from the window's first base, resolved coordinates from the
		// reference's.
		for (size_t p : x.starts) want.insert(w->_windowStart + p);
		if (!ok) {
			// Resolution may fail only if some place would put the read's first base before offset
			// 0, such as a match at offset 3 that starts at read position 5. The set is ordered,
			// so its first element decides.
			ASSERT_LT(*want.begin(), rdStart);  // a place before the reference start
			continue;
		}
		std::set<size_t> got;
		for (size_t i = 0; i < coords.size(); i++) {
			ASSERT_EQ((int64_t)tidx, coords[i].ref());
			ASSERT_EQ(fw, coords[i].fw());
			got.insert((size_t)coords[i].off());
			ASSERT_EQ(s.substr(rdStart, hitlen), ref.substr((size_t)coords[i].off(), hitlen));
		}
		ASSERT_EQ(want, got);
	}
	// These floors make sure the random trials really reached the repeated, unique and window-edge
	// cases; otherwise the comparisons could pass without testing them.
	EXPECT_GT(multiRow, 10);
	EXPECT_GT(unique, 10);
	EXPECT_GT(edges, 50);
	EXPECT_GT(ctr_.him.localgenomecoords, 0u);
	// Places found through a local index must be counted as local ones only.
	EXPECT_EQ(0u, ctr_.him.globalgenomecoords);
}

TEST_F(EndSearchTest, GlobalSearchAgreesWithBruteForce) {
	std::mt19937 rng(12);
	std::string joined;
	// The joined text is searched instead of the sampled reference because a global match may lie
	// in another reference.
	for (uint8_t c : genome_->written().joined) joined += "ACGT"[c];
	int unique = 0, multi = 0;
	for (int trial = 0; trial < 300; trial++) {
		const uint32_t tidx = rng() % 2;
		const std::string& ref = genome_->seq(tidx);
		const size_t len = 15 + rng() % 60;
		// Reads over the designed repeat in reference 0 match several times.
		const size_t off = trial % 5 == 0 && tidx == 0 ? 70000 - 10 + rng() % 20
		                                               : rng() % (ref.size() - len);
		const std::string s = sampleRead(rng, ref, off, len);
		const bool fw = rng() & 1;
		Read rd;
		makeRead(rd, fw ? s : revcomp(s));
		const uint32_t rdoff = rng() % len;
		const bool wantUnique = rng() & 1;
		// The minimum unique length equals k here, so the earliest unique stop is at 11 bases,
		// after the first extension.
		const Expected x = bruteForce(joined, s, rdoff, 10, wantUnique, 10, 0xffffffffu);
		uint32_t hitlen = 0, top = 1, bot = 1;
		bool uniq = wantUnique;
		const uint64_t rows = al_->globalEbwtSearch(genome_->global(), rd, fw, rdoff, hitlen, top, bot,
		                                            uniq);
		SCOPED_TRACE(testing::Message() << "trial " << trial << " rdoff " << rdoff << " " << s);
		ASSERT_EQ(x.hitlen, hitlen);
		ASSERT_EQ(x.rows, rows);
		ASSERT_EQ(x.uniqueStop, uniq);
		if (rows > 0) {
			ASSERT_EQ(rows, (uint64_t)(bot - top));
		}
		unique += uniq;
		multi += rows > 1;
	}
	EXPECT_GT(unique, 10);
	EXPECT_GT(multi, 3);
}

TEST_F(EndSearchTest, EarlyResultsAndStops) {
	const HierEbwt<>& h = genome_->hier();
	const TLocal& w = *h.getLocalEbwt(0, 0);
	const std::string& r0 = genome_->seq(0);
	struct Case {
		const char* name;
		std::string read;
		uint32_t rdoff;
		bool wantUnique;
		uint16_t maxLen;
		uint32_t hitlen;
		// Whether the search must return no rows; the exact count is not checked in these cases.
		bool rowsZero;
		bool uniqueOut;
	};
	std::string nAt = r0.substr(1000, 30), nBefore = r0.substr(1000, 30), nAfterK = r0.substr(1000, 30);
	nAt[20] = 'N';
	nBefore[18] = 'N';
	// The k-mer ending at 20 covers positions 15 to 20, so an N at 14 leaves it intact and blocks
	// the first extension: length 6, with rows.
	nAfterK[20 - 6] = 'N';
	const std::vector<Case> cases = {
	    {"shorter than k", r0.substr(1000, 30), 4, false, 65535, 5, true, false},
	    {"N at rdoff", nAt, 20, false, 65535, 1, true, false},
	    {"N two bases before rdoff", nBefore, 20, false, 65535, 3, true, false},
	    {"N right after the k-mer", nAfterK, 20, false, 65535, 6, false, false},
	    {"to read position 0", r0.substr(1000, 30), 20, false, 65535, 21, false, false},
	    {"length bound", r0.substr(1000, 30), 29, false, 9, 9, false, false},
	    {"length bound at k still adds a base", r0.substr(1000, 30), 29, false, 6, 7, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Read rd;
		makeRead(rd, c.read);
		uint32_t hitlen = 0;
		uint16_t top = 7, bot = 7;
		bool uniq = c.wantUnique;
		const uint64_t rows =
		    al_->localEbwtSearch(w, rd, true, c.rdoff, hitlen, top, bot, uniq, 8, c.maxLen);
		EXPECT_EQ(c.hitlen, hitlen);
		EXPECT_EQ(c.rowsZero, rows == 0);
		EXPECT_EQ(c.uniqueOut, uniq);
	}
	// A unique stop fires at the first length of at least minUniqueLen with
	// one row: a stretch unique from 7 bases on stops at 8, one unique only
	// from 12 on stops at 12.
	std::string text = windowText(w);
	for (uint32_t want : {8u, 12u}) {
		size_t at = 2000;
		// Shortest suffix, of 6 to 30 bases, of the 30-base read at a that occurs once in the
		// window, or 0 if none does. Window 0 starts at offset 0, so offsets in r0 and in the
		// window text agree.
		auto firstUnique = [&](size_t a) {
			for (uint32_t l = 6; l <= 30; l++) {
				if (occurrences(text, r0.substr(a + 30 - l, l)).size() == 1) return l;
			}
			return 0u;
		};
		while (want == 8 ? firstUnique(at) != 7 : firstUnique(at) != 12) at++;
		Read rd;
		makeRead(rd, r0.substr(at, 30));
		uint32_t hitlen = 0;
		uint16_t top = 0, bot = 0;
		bool uniq = true;
		EXPECT_EQ(1u, al_->localEbwtSearch(w, rd, true, 29, hitlen, top, bot, uniq, 8));
		EXPECT_TRUE(uniq);
		EXPECT_EQ(want, hitlen);
	}
}

TEST_F(EndSearchTest, EmptyWindowAndOverlongReadsMatchNothing) {
	const HierEbwt<>& h = genome_->hier();
	const TLocal* w = h.getLocalEbwt(2, 70000);
	ASSERT_NE(nullptr, w);
	ASSERT_TRUE(w->empty());
	Read rd;
	makeRead(rd, genome_->seq(0).substr(0, 40));
	uint32_t hitlen = 0;
	// Unequal starting values show that the search itself sets top and bot to an empty range.
	uint16_t top = 3, bot = 9;
	bool uniq = true;
	EXPECT_EQ(0u, al_->localEbwtSearch(*w, rd, true, 30, hitlen, top, bot, uniq, 8));
	// The whole stretch counts as consumed, rdoff + 1 bases, so a caller sees no bases left to
	// search.
	EXPECT_EQ(31u, hitlen);
	EXPECT_EQ(top, bot);
	EXPECT_FALSE(uniq);
	Read longRd;
	// Position 69,999 is beyond what a 16-bit offset can hold (65,535), so the search must return
	// no rows while still reporting the full length in 32 bits.
	makeRead(longRd, genome_->seq(0).substr(0, 70000));
	EXPECT_EQ(0u, al_->localEbwtSearch(*h.getLocalEbwt(0, 0), longRd, true, 69999, hitlen, top, bot,
	                                   uniq, 8));
	EXPECT_EQ(70000u, hitlen);
}

TEST_F(EndSearchTest, LocalRowsComeBackAsGenomeOffsets) {
	const HierEbwt<>& h = genome_->hier();
	// The offsets are 128,612 and 69,256, in windows starting at 128,512 and 64,256. Neither
	// window starts at 0, so a resolution that forgot to add the window start would fail here.
	for (const auto& c : std::vector<std::pair<uint32_t, uint32_t> >{{0, 2 * 64256 + 100}, {1, 64256 + 5000}}) {
		const TLocal* w = h.getLocalEbwt(c.first, c.second);
		ASSERT_NE(nullptr, w);
		EXPECT_EQ(c.second / local_index_step * local_index_step, w->_windowStart);
		Read rd;
		makeRead(rd, genome_->seq(c.first).substr(c.second, 30));
		uint32_t hitlen = 0;
		uint16_t top = 0, bot = 0;
		bool uniq = false;
		// Without the unique stop the match runs through all 30 bases, so the resolved place is
		// that of the read's first base.
		ASSERT_EQ(1u, al_->localEbwtSearch(*w, rd, true, 29, hitlen, top, bot, uniq, 8));
		ASSERT_EQ(30u, hitlen);
		EList<Coord> coords;
		bool straddled = false;
		ASSERT_TRUE(al_->getGenomeCoords(*w, genome_->ref(), ctr_.rnd, top, bot, true, 0, 30, coords,
		                                 ctr_.wlm, ctr_.prm, ctr_.him, true, straddled));
		ASSERT_EQ(1u, coords.size());
		EXPECT_EQ(Coord(c.first, c.second, true), coords[0]);
	}
}

TEST_F(EndSearchTest, SearchedHitsAreRememberedPerMate) {
	SharedTempVars<uint32_t>& sv = al_->_sharedVars;
	EditList one, other;
	one.push_back(Edit(3, 'A', 'C', EDIT_TYPE_MM, true));
	other.push_back(Edit(4, 'A', 'C', EDIT_TYPE_MM, true));
	GenomeHit<uint32_t> a, b, c;
	a.init(true, 0, 30, 0, 0, 0, 500, sv, &one, -6, 0.0);
	b.init(true, 0, 30, 0, 0, 0, 500, sv, &one, -12, 3.0);  // a with another score
	c.init(true, 0, 30, 0, 0, 0, 500, sv, &other, -6, 0.0);  // a with another edit
	Read rd;
	makeRead(rd, genome_->seq(0).substr(500, 30));
	al_->initRead(&rd, false, false, -30, 30, false);
	EXPECT_FALSE(al_->isSearched(a, 0));
	al_->addSearched(a, 0);
	EXPECT_TRUE(al_->isSearched(a, 0));
	// The score plays no part in the comparison: b has the same place and edits as a and therefore
	// counts as searched.
	EXPECT_TRUE(al_->isSearched(b, 0));
	EXPECT_FALSE(al_->isSearched(c, 0));
	// Each mate has its own memory, so a hit stored for mate 0 is still new for mate 1.
	EXPECT_FALSE(al_->isSearched(a, 1));
	al_->addSearched(c, 0);
	EXPECT_TRUE(al_->isSearched(c, 0));
	// Starting a read empties the memory; hits left from the previous read would otherwise
	// suppress searches of the new one.
	al_->initRead(&rd, false, false, -30, 30, false);
	EXPECT_FALSE(al_->isSearched(a, 0));
}

}  // namespace
