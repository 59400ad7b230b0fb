/*
 * Reads suffix orders out of the blockwise sorter and compares them with arrays from the oracle,
 * for byte strings and packed DNA strings alike. The matrix tests go through checkMatrix, which
 * computes the expected array once per text and calls drain for every mix of bucket bound, period
 * and seed. The later tests look at the sorter's parts: the iterator's state, the choice to
 * sample, the length limit, the Z values, the splitter comparison and the search among sorted
 * suffixes. In the expected order a suffix comes before its own proper prefixes, so the empty
 * suffix is last.
 */
#include "blockwise_sa.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "suffix_oracle.h"

namespace {

template <typename TStr>
void load(const std::vector<uint8_t>& t, TStr& s) {
	// The branch must be chosen at compile time: each oracle helper takes one string type, and a
	// plain if would have to compile both calls for both types.
	if constexpr (std::is_same<TStr, S2bDnaString>::value) oracle::toS2b(t, s);
	else oracle::toBytes(t, s);
}

// Returns the whole stream of one sorter, t.size() + 1 offsets with the empty suffix included.
// Checks here are EXPECT and not ASSERT, because a fatal assertion can't be used in a function
// that returns a value.
template <typename TStr>
std::vector<uint32_t> drain(const std::vector<uint8_t>& t, uint32_t b, uint32_t v, uint32_t seed,
                            bool sanity) {
	TStr s;
	load(t, s);
	KarkkainenBlockwiseSA<TStr> sa(s, b, v, seed, sanity, false, false);
	EXPECT_TRUE(sa.suffixItrIsReset());
	EXPECT_EQ(t.size() + 1, sa.size());
	std::vector<uint32_t> out;
	for (size_t i = 0; i < sa.size(); i++) out.push_back(sa.nextSuffix());
	// The loop has taken exactly size() suffixes, so one more call must throw rather than wrap
	// round or repeat the last one.
	EXPECT_THROW(sa.nextSuffix(), std::out_of_range);
	return out;
}

template <typename TStr>
void checkMatrix(const std::vector<uint8_t>& t, const std::vector<uint32_t>& bounds,
                 const std::vector<uint32_t>& periods, const std::vector<uint32_t>& seeds,
                 bool sanity) {
	std::vector<uint32_t> want = oracle::suffixArray(t);
	for (uint32_t b : bounds) {
		for (uint32_t v : periods) {
			for (uint32_t seed : seeds) {
				SCOPED_TRACE("b " + std::to_string(b) + " v " + std::to_string(v) + " seed " +
				             std::to_string(seed));
				// A mismatch leaves checkMatrix at once and skips its remaining combinations, but
				// the calling test goes on with its next call.
				ASSERT_EQ(want, drain<TStr>(t, b, v, seed, sanity));
			}
		}
	}
}

// For 20000 characters this gives 20001, 5000, 2000 and 4096. The first bound has room for every
// suffix including the empty one, so the text is sorted as a single block; the others need
// splitters.
std::vector<uint32_t> boundsFor(size_t len) {
	return {(uint32_t)len + 1, (uint32_t)len / 4, (uint32_t)len / 10, 4096};
}

// The stream equals the oracle over bucket bounds x periods x seeds.
TEST(KarkkainenBlockwiseSA, RandomTextMatrix) {
	auto t = oracle::randomText(20000, 11);
	checkMatrix<SString<char>>(t, boundsFor(t.size()), {4, 64, 1024, 4096}, {0, 1}, false);
	checkMatrix<S2bDnaString>(t, boundsFor(t.size()), {4, 64, 1024, 4096}, {0, 1}, false);
}

TEST(KarkkainenBlockwiseSA, LargeRandomText) {
#ifdef NDEBUG
	const size_t n = 1000000;
#else
	const size_t n = 150000;
#endif
	auto t = oracle::randomText(n, 12);
	// With the release size the two bounds are 250000 and 100000, and with the debug size 37500
	// and 15000, so both builds split the text into several blocks.
	checkMatrix<SString<char>>(t, {(uint32_t)n / 4}, {1024}, {3}, false);
	checkMatrix<S2bDnaString>(t, {(uint32_t)n / 10}, {1024}, {4}, false);
}

struct Adversarial {
	const char* name;
	std::vector<uint8_t> text;
};

// Texts whose suffixes share very long prefixes, where character comparison alone decides late.
// The lengths follow scale: 2500 gives a duplicated-segment text of 2500 * 5 / 2 = 6250 with a
// segment of 2500.
std::vector<Adversarial> adversarial(size_t scale) {
	return {
	    {"one letter", oracle::allOneLetter(scale)},
	    {"(AC)^n", oracle::periodic(scale, {0, 1})},
	    {"duplicated segment", oracle::duplicatedSegment(scale * 5 / 2, scale, 21)},
	    {"tandem repeat 171", oracle::tandemRepeat(scale * 2, 171, 22)},
	};
}

TEST(KarkkainenBlockwiseSA, AdversarialTexts) {
#ifdef NDEBUG
	const size_t scale = 100000;
#else
	const size_t scale = 30000;
#endif
	for (const auto& a : adversarial(scale)) {
		SCOPED_TRACE(a.name);
		uint32_t len = (uint32_t)a.text.size();
		checkMatrix<SString<char>>(a.text, {len / 4}, {1024}, {1}, false);
		checkMatrix<S2bDnaString>(a.text, {len / 10}, {64}, {2}, false);
	}
	// A 50 kb segment duplicated in a random text, whole and in blocks.
	auto dup = oracle::duplicatedSegment(120000, 50000, 23);
	checkMatrix<S2bDnaString>(dup, {120001, 30000}, {1024}, {5}, false);
}

TEST(KarkkainenBlockwiseSA, AdversarialTextsInSanityMode) {
	for (const auto& a : adversarial(2500)) {
		SCOPED_TRACE(a.name);
		uint32_t len = (uint32_t)a.text.size();
		checkMatrix<SString<char>>(a.text, {len + 1, len / 4}, {16, 1024}, {1}, true);
		checkMatrix<S2bDnaString>(a.text, {len / 10}, {64}, {2}, true);
	}
}

// Period 0 (no difference cover) still sorts correctly, with splitters too.
TEST(KarkkainenBlockwiseSA, NoDifferenceCover) {
	for (const auto& t : {oracle::randomText(6000, 31), oracle::tandemRepeat(3000, 171, 32),
	                      oracle::randomText(1, 33), std::vector<uint8_t>()}) {
		// The one-letter and empty texts make len / 4 and len / 10 zero, so this loop also covers
		// a requested bound of 0.
		uint32_t len = (uint32_t)t.size();
		checkMatrix<SString<char>>(t, {len + 1, len / 4, 700}, {0}, {1}, false);
		checkMatrix<S2bDnaString>(t, {len / 10}, {0}, {2}, true);
	}
	SString<char> s;
	oracle::toBytes(oracle::randomText(100, 1), s);
	KarkkainenBlockwiseSA<SString<char>> sa(s, 101, 0);
	EXPECT_EQ(nullptr, sa.dc());
}

TEST(KarkkainenBlockwiseSA, IterationAndBounds) {
	SString<char> s;
	oracle::toBytes(oracle::fromLetters("ACA"), s);
	KarkkainenBlockwiseSA<SString<char>> sa(s, 0, 4);
	// The requested bound of 0 is raised to 2.
	EXPECT_EQ(2u, sa.bucketSz());
	EXPECT_TRUE(sa.isReset());
	// The suffixes of ACA come out as ACA (0), A (2), CA (1) and the empty one (3): ACA precedes A
	// because the longer suffix sorts before its prefix.
	EXPECT_EQ(0u, sa.nextSuffix());
	EXPECT_FALSE(sa.suffixItrIsReset());
	EXPECT_EQ(2u, sa.nextSuffix());
	EXPECT_EQ(1u, sa.nextSuffix());
	EXPECT_EQ(3u, sa.nextSuffix());
	// Asking twice shows that the end is a lasting state: the first throw must not move or reset
	// the iterator.
	for (int i = 0; i < 2; i++) {
		try {
			sa.nextSuffix();
			FAIL();
		} catch (const std::out_of_range& e) {
			EXPECT_STREQ("No more suffixes", e.what());
		}
	}
	// An empty text yields only the empty suffix.
	SString<char> e;
	std::ostringstream log;
	KarkkainenBlockwiseSA<SString<char>> es(e, 1, 4, 0, false, false, true, log);
	EXPECT_EQ(0u, es.nextSuffix());
	EXPECT_NE(std::string::npos, log.str().find("Getting block 1 of 1\n"
	                                             "  No samples; assembling all-inclusive block\n"
	                                             "Returning block of 1\n"));
}

TEST(KarkkainenBlockwiseSA, VerboseSamplingChoice) {
	SString<char> s;
	oracle::toBytes(oracle::fromLetters("ACGTA"), s);
	std::ostringstream quiet, skip, build;
	{ KarkkainenBlockwiseSA<SString<char>> a(s, 6, 4, 0, false, false, false, quiet); }
	EXPECT_EQ("", quiet.str());
	{ KarkkainenBlockwiseSA<SString<char>> a(s, 6, 4, 0, false, false, true, skip); }
	// A text of 5 has 6 suffixes with the empty one, so a bound of 6 takes them all and no
	// splitters are needed. With a bound of 5, below, one block is too small and samples are
	// built.
	EXPECT_NE(std::string::npos,
	          skip.str().find("Skipping building samples since text length 5 is less than bucket "
	                          "size: 6\n"));
	{ KarkkainenBlockwiseSA<SString<char>> a(s, 5, 4, 0, false, false, true, build); }
	EXPECT_NE(std::string::npos, build.str().find("Building samples\n"));
	EXPECT_NE(std::string::npos, build.str().find("Avg bucket size: "));
}

// Offsets are 32 bits wide and need headroom above the text. For v = 4096 the largest accepted
// length is 0xffffffff - 4096; a margin of 15 is refused even for v = 4, so a short period doesn't
// shrink the headroom to its own size.
TEST(KarkkainenBlockwiseSA, TextLengthLimit) {
	struct Case {
		uint64_t len;
		uint32_t v;
		bool fits;
	};
	const std::vector<Case> cases = {
	    {0xffffffffull - 4096, 4096, true}, {0xffffffffull - 4095, 4096, false},
	    {0xffffffffull - 16, 0, true},      {0xffffffffull - 15, 4, false},
	    {0x100000000ull, 1024, false},      {1000, 1024, true},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.fits, KarkkainenBlockwiseSA<S2bDnaString>::textFits(c.len, c.v)) << c.len;
	}
	EXPECT_EQ(11u, KarkkainenBlockwiseSA<SString<char>>::simulateAllocs(SString<char>(), 11));
}

#ifdef NDEBUG
// A packed text of 2^32 bases (1 GB, never touched) is refused before any work.
TEST(KarkkainenBlockwiseSA, RefusesTextBeyondOffsets) {
	S2bDnaString s;
	s.resize(0x100000000ull);
	EXPECT_THROW(KarkkainenBlockwiseSA<S2bDnaString>(s, 1000, 1024), int);
}
#endif

// Entry z[d] is the length of the prefix that suffix off + d shares with suffix off.
TEST(CalcZ, MatchesDirectComparison) {
	for (const auto& t : {oracle::periodic(300, {0, 1, 1}), oracle::allOneLetter(100),
	                      oracle::randomText(200, 3)}) {
		SString<char> s;
		oracle::toBytes(t, s);
		for (uint32_t off : {0u, 5u, (uint32_t)t.size() - 20, (uint32_t)t.size() - 1}) {
			EList<uint32_t> z;
			z.resizeExact(64);
			z.fillZero();
			calcZ(s, off, z, false, true);  // sanity mode re-derives every entry
			// Entry 0 would compare the suffix with itself and is skipped. The second condition
			// keeps off + d inside the text: at size - 20 only d = 1 to 19 are checked, and at
			// size - 1 none.
			for (uint32_t d = 1; d < 64 && off + d < t.size(); d++) {
				ASSERT_EQ(suffixLcp(s, off + d, off), z[d]);
			}
		}
	}
}

// Along a scan, every answer equals direct comparison, through Z values,
// extensions and tie-break steps (checked in sanity mode as well).
TEST(SuffixCmp, ScanMatchesDirectComparison) {
	for (const auto& t : {oracle::allOneLetter(3000), oracle::tandemRepeat(3000, 171, 5),
	                      oracle::periodic(3000, {0, 1}), oracle::randomText(3000, 6)}) {
		SString<char> s;
		oracle::toBytes(t, s);
		KarkkainenBlockwiseSA<SString<char>> sa(s, 3001, 16, 0, true);
		for (uint32_t cmp : {0u, 1500u, 2990u}) {
			EList<uint32_t> z;
			z.resizeExact(16);
			z.fillZero();
			calcZ(s, cmp, z, false, false);
			// These live outside the inner loop because a scan carries its state from one call to
			// the next, for ascending i. A new cmp needs them back at -1 together with a Z list of
			// its own.
			int64_t j = -1, k = -1;
			bool inexact = false;
			// Visits 0, 1, 3, 4, 6, 7 and so on, so the scan state must also survive skipped
			// positions. Position 2990 is among those skipped; 0 and 1500 are reached and excluded
			// below.
			for (uint32_t i = 0; i < t.size(); i += (i % 3 == 0 ? 1 : 2)) {
				if (i == cmp) continue;
				ASSERT_EQ(oracle::sufLess(t, i, cmp), sa.suffixCmp(cmp, i, j, k, inexact, z)) << i;
			}
		}
	}
}

TEST(BinarySASearch, Examples) {
	SString<char> aa, ac;
	oracle::toBytes(oracle::fromLetters("AA"), aa);
	oracle::toBytes(oracle::fromLetters("AC"), ac);
	EList<uint32_t> l0, l01, empty;
	l0.push_back(0);
	l01.push_back(0);
	l01.push_back(1);
	// Suffix 1 of AA is A, which sorts after AA, so its insertion point is 1. In the next check
	// suffix 1 is itself in the list, which is reported as 0xffffffff instead of a position.
	EXPECT_EQ(1u, binarySASearch(aa, 1, l0));
	EXPECT_EQ(0xffffffffu, binarySASearch(ac, 1, l01));
	EXPECT_EQ(0u, binarySASearch(ac, 1, empty));
	EXPECT_TRUE(sstr_suf_upto_eq(aa, 0, aa, 1, 0, false));
	// Zero characters always agree, but two can't be compared here: suffix 1 of AA has just one.
	EXPECT_FALSE(sstr_suf_upto_eq(aa, 0, aa, 1, 2, false));
}

}  // namespace
