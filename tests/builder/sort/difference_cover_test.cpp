/*
 * Checks the difference covers behind the tie-breaking sample: sets of residues in which every
 * distance modulo v occurs between two members. Known sets pin exact results, and a sweep over all
 * periods from 3 to 5953 tests the defining property. The delta map built from a cover names, for
 * each distance, a member that starts such a pair.
 */
#include "difference_cover.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> vec(const EList<uint32_t>& l) {
	return std::vector<uint32_t>(l.ptr(), l.ptr() + l.size());
}

TEST(DiffCover, KnownCovers) {
	struct Case {
		uint32_t v;
		std::vector<uint32_t> want;
	};
	const std::vector<Case> cases = {
	    {3, {0, 1}},
	    {8, {0, 1, 2, 4}},
	    {64, {0, 1, 2, 5, 14, 16, 34, 42, 59}},
	    {65, {0, 1, 3, 6, 13, 20, 27, 31, 35, 36}},
	};
	for (const auto& c : cases) EXPECT_EQ(c.want, vec(getDiffCover(c.v, false, true))) << c.v;
	// Folded members: 76, 82, 88, 89, 90 become 2, 8, 14, 15, 16 for v = 74.
	EXPECT_EQ(14u, getDiffCover(74, false, true).size());
	EXPECT_EQ(15u, getDiffCover(90, false, true).size());
	EXPECT_EQ(40u, getDiffCover(1024, false, false).size());
	EXPECT_EQ(82u, getDiffCover(4096, false, false).size());
	EXPECT_EQ(94u, getDiffCover(5953, false, false).size());
}

// Every period the builder may use, and every period the tables reach, gets
// a strictly ascending difference cover starting at 0.
TEST(DiffCover, ValidForEveryPeriod) {
	for (uint32_t v = 3; v <= 5953; v++) {
		EList<uint32_t> ds = getDiffCover(v, false, false);
		ASSERT_EQ(0u, ds[0]) << v;
		for (size_t i = 1; i < ds.size(); i++) ASSERT_LT(ds[i - 1], ds[i]) << v;
		ASSERT_LT(ds[ds.size() - 1], v);
		ASSERT_TRUE(dcRepOk(v, ds)) << v;
		// The delta map is checked for powers of two from 4 up.
		if (v >= 4 && (v & (v - 1)) == 0) {
			EList<uint32_t> dm = getDeltaMap(v, ds);
			ASSERT_EQ(v, dm.size());
			for (uint32_t d = 0; d < v; d++) {
				// Both x and x + d, taken modulo v, must be members, or a shift based on this
				// entry would miss the sample.
				uint32_t x = dm[d];
				bool inX = false, inXd = false;
				for (size_t i = 0; i < ds.size(); i++) {
					inX |= ds[i] == x;
					inXd |= ds[i] == (x + d) % v;
				}
				ASSERT_TRUE(inX && inXd) << v << " " << d;
			}
		}
	}
	calcColbournAndLingDCs(false, true);  // each row checks itself in sanity mode
	EXPECT_TRUE(clDCs_calced);
	EXPECT_EQ(1093u, clDCs[6][0]);
}

TEST(DiffCover, PeriodWithoutCoverIsRefused) {
	// 5953 is the largest period with a cover; beyond it an int is thrown, even for a power of
	// two.
	EXPECT_THROW(getDiffCover(5954, false, false), int);
	EXPECT_THROW(getDiffCover(8192, false, false), int);
}

TEST(DiffCover, DeltaMapLog2AndCheck) {
	EList<uint32_t> c;
	for (uint32_t x : {0, 1, 2, 4}) c.push_back(x);
	// Distance 5 maps to 4, because (4 + 5) % 8 = 1 and both 4 and 1 are members.
	EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1, 0, 4, 2, 1}), vec(getDeltaMap(8, c)));
	EXPECT_TRUE(dcRepOk(8, c));
	EList<uint32_t> c2;
	for (uint32_t x : {0, 1, 2}) c2.push_back(x);
	// Without 4 the distances 3, 4 and 5 can't be formed modulo 8.
	EXPECT_FALSE(dcRepOk(8, c2));
	EXPECT_EQ(0u, myLog2(1));
	EXPECT_EQ(10u, myLog2(1024));
}

}  // namespace
