/*
 * Checks the sample of suffixes that the sorter uses to break ties, from the choice of positions
 * to the ranks given to them. Positions are sampled by their remainder modulo the period v, and
 * the position just past the text counts too when its remainder is in the cover. buildSPrime can
 * be called on its own to see the sample's layout, while breakTie and tieBreakOff are used after
 * build.
 */
#include "diff_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "s2b_dna_string.h"
#include "suffix_oracle.h"

namespace {

std::vector<uint32_t> vec(const EList<uint32_t>& l) {
	return std::vector<uint32_t>(l.ptr(), l.ptr() + l.size());
}

TEST(DifferenceCoverSample, ClassesAndSampleOrder) {
	struct Case {
		size_t len;
		std::vector<uint32_t> doffs, order;
	};
	// With v = 4 the cover is 0, 1, 2. Length 10 samples 0 4 8, then 1 5 9, then 2 6 10, and doffs
	// holds where each group starts plus the total: 0, 3, 6, 9. Length 9 loses position 10, so the
	// total drops to 8.
	const std::vector<Case> cases = {
	    {10, {0, 3, 6, 9}, {0, 4, 8, 1, 5, 9, 2, 6, 10}},
	    {9, {0, 3, 6, 8}, {0, 4, 8, 1, 5, 9, 2, 6}},
	    {0, {0, 1, 1, 1}, {0}},
	    {2, {0, 1, 2, 3}, {0, 1, 2}},
	};
	for (const auto& c : cases) {
		SString<char> t;
		oracle::toBytes(oracle::randomText(c.len, 1), t);
		DifferenceCoverSample<SString<char>> dc(t, 4, false, false);
		EList<uint32_t> sp;
		dc.buildSPrime(sp, 1);
		EXPECT_EQ(c.doffs, vec(dc.doffs())) << c.len;
		std::vector<uint32_t> got = vec(sp);
		// The list ends in one extra 0xffffffff, which is no sample position and is removed before
		// the comparison.
		EXPECT_EQ(0xffffffffu, got.back());
		got.pop_back();
		EXPECT_EQ(c.order, got) << c.len;
	}
}

// After build, ranks order the sample suffixes exactly as direct comparison
// does, for both text forms and for repetitive texts (checked in sanity mode).
template <typename TStr>
void checkRanks(const std::vector<uint8_t>& t, uint32_t v, bool sanity) {
	TStr s;
	if constexpr (std::is_same<TStr, S2bDnaString>::value) oracle::toS2b(t, s);
	else oracle::toBytes(t, s);
	DifferenceCoverSample<TStr> dc(s, v, false, sanity);
	dc.build();
	ASSERT_TRUE(dc.built());
	std::vector<uint32_t> samples;
	// The bound is inclusive so that the empty suffix is counted when covered; isaPrime has an
	// entry for it as well.
	for (uint32_t p = 0; p <= t.size(); p++) {
		if (dc.isCovered(p)) samples.push_back(p);
	}
	ASSERT_EQ(samples.size(), dc.isaPrime().size());
	std::sort(samples.begin(), samples.end(),
	          [&](uint32_t a, uint32_t b) { return oracle::sufLess(t, a, b); });
	// Neighbours are enough, since ranks that rise at every step order all pairs. Writing r + 1 on
	// the left avoids the wrap of size() - 1 on an empty list.
	for (size_t r = 0; r + 1 < samples.size(); r++) {
		uint32_t a = samples[r], b = samples[r + 1];
		// The empty suffix has no position inside the text, so it is left out of the tie-break
		// calls.
		if (a < t.size() && b < t.size()) {
			ASSERT_EQ(-1, dc.breakTie(a, b));
			ASSERT_EQ(1, dc.breakTie(b, a));
		}
	}
}

TEST(DifferenceCoverSample, RanksMatchDirectComparison) {
	struct Case {
		std::vector<uint8_t> text;
		uint32_t v;
	};
	std::vector<Case> cases = {
	    {oracle::randomText(1000, 2), 4},       {oracle::randomText(3000, 3), 64},
	    {oracle::allOneLetter(2000), 32},       {oracle::periodic(2500, {0, 1}), 16},
	    {oracle::tandemRepeat(3000, 171, 4), 128}, {oracle::randomText(5, 5), 1024},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.v);
		checkRanks<SString<char>>(c.text, c.v, true);
		checkRanks<S2bDnaString>(c.text, c.v, false);
	}
}

TEST(DifferenceCoverSample, TieBreakOffsets) {
	// v = 8, cover 0 1 2 4; all-A text so every pair of characters agrees.
	SString<char> t;
	oracle::toBytes(oracle::allOneLetter(20), t);
	DifferenceCoverSample<SString<char>> dc(t, 8, false, true);
	dc.build();
	// 9 and 18 leave remainders 1 and 2. Shifting both by 7 gives 16 and 25, with remainders 0 and
	// 1, which are both in the cover.
	EXPECT_EQ(7u, dc.tieBreakOff(9, 18));
	EXPECT_EQ(0u, dc.tieBreakOff(8, 12));
	EXPECT_EQ(7u, dc.tieBreakOff(17, 18));  // reaches past the end; callers check
	SString<char> u;
	oracle::toBytes(oracle::fromLetters("ACGTACGT"), u);
	DifferenceCoverSample<SString<char>> dc2(u, 4, false, false);
	dc2.build();
	// Positions 0 and 1 hold A and C, so the characters already decide the pair and no shift is
	// returned.
	EXPECT_EQ(0xffffffffu, dc2.tieBreakOff(0, 1));
	// Every offset is a valid shift to sample positions.
	for (uint32_t i = 0; i < 20; i++) {
		for (uint32_t j = 0; j < 20; j++) {
			if (i == j) continue;
			uint32_t s = dc.tieBreakOff(i, j);
			ASSERT_LT(s, 8u);
			ASSERT_TRUE(dc.isCovered(i + s) && dc.isCovered(j + s));
		}
	}
}

TEST(DifferenceCoverSample, ProbeAndQuietBuild) {
	SString<char> t;
	oracle::toBytes(oracle::randomText(100, 6), t);
	EXPECT_EQ(0u, DifferenceCoverSample<SString<char>>::simulateAllocs(t, 1024));
	// Four bytes for each of the 100 / 4 = 25 periods times 3 cover members, 300 in all. With v =
	// 1024 above, 100 / 1024 is 0 and so is the estimate.
	EXPECT_EQ(4u * (100 / 4) * 3, DifferenceCoverSample<SString<char>>::simulateAllocs(t, 4));
	std::ostringstream log;
	DifferenceCoverSample<SString<char>> quiet(t, 4, false, false, log);
	quiet.build();
	// Both samples write to the same log, so this must be checked before the verbose one builds.
	EXPECT_EQ("", log.str());
	DifferenceCoverSample<SString<char>> loud(t, 4, true, false, log);
	loud.build();
	EXPECT_EQ(0u, log.str().find("Building DifferenceCoverSample\n  Building sPrime\n"));
}

}  // namespace
