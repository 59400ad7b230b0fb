// Rectangles of the DP framer: seed extension and both mate framers, the
// gap allowance (cap vs floor), trimming at the reference ends and the core
// band of diagonals.

#include <gtest/gtest.h>

#include <algorithm>

#include "dp_framer.h"

namespace {

enum Kind { SEED, MATE_LEFT, MATE_RIGHT };

struct FrameCase {
	const char* name;
	Kind kind;
	bool trimToEnds;
	// Seed: off = refOff. Mates: leftLo, leftHi, rightLo, rightHi.
	int64_t off, leftLo, leftHi, rightLo, rightHi;
	size_t readLen;
	int64_t refLen;
	size_t readGap, refGap;
	int64_t maxOverhang;
	size_t gapLimit;
	// Expected.
	bool ok;
	int64_t maxgap, lpre, rpre, triml, trimr, refl, refr, corel, corer;
};

// The case's name, in ctest's list of tests.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

const FrameCase kCases[] = {
    {"seed_untrimmed", SEED, false, 100, 0, 0, 0, 0, 50, 1000, 3, 5, 10, 15,
     true, 5, 90, 159, 0, 0, 90, 159, 5, 15},
    {"seed_gap_capped", SEED, false, 100, 0, 0, 0, 0, 50, 1000, 3, 5, 10, 4,
     true, 4, 92, 157, 0, 0, 92, 157, 4, 12},
    {"seed_left_overhang", SEED, false, 3, 0, 0, 0, 0, 50, 1000, 3, 5, 2, 15,
     true, 5, -7, 62, 5, 0, -2, 62, 5, 15},
    {"seed_left_trim_to_ends", SEED, true, 3, 0, 0, 0, 0, 50, 1000, 3, 5, 2, 15,
     true, 5, -7, 62, 7, 0, 0, 62, 5, 15},
    // An overhang equal to the read length is cut to one less.
    {"seed_overhang_readlen_left", SEED, false, -60, 0, 0, 0, 0, 50, 1000, 3, 5, 50, 15,
     true, 5, -70, -1, 21, 0, -49, -1, 5, 15},
    {"seed_overhang_readlen_right", SEED, false, 990, 0, 0, 0, 0, 50, 1000, 3, 5, 50, 15,
     true, 5, 980, 1049, 0, 1, 980, 1048, 5, 15},
    {"seed_right_overhang", SEED, false, 960, 0, 0, 0, 0, 50, 1000, 3, 5, 10, 15,
     true, 5, 950, 1019, 0, 10, 950, 1009, 5, 15},
    {"seed_beyond_end", SEED, true, 2000, 0, 0, 0, 0, 50, 1000, 3, 5, 10, 15,
     false, 5, 1990, 2059, 0, 1060, 1990, 999, 5, 15},
    {"seed_beyond_start", SEED, false, -200, 0, 0, 0, 0, 50, 1000, 3, 5, 10, 15,
     false, 5, -210, -141, 200, 0, -10, -141, 5, 15},
    {"seed_no_gaps", SEED, false, 10, 0, 0, 0, 0, 5, 100, 0, 0, 0, 15,
     true, 0, 10, 14, 0, 0, 10, 14, 0, 0},
    // The mate framers take the gap limit as a floor.
    {"mate_left", MATE_LEFT, false, 0, 500, 600, 549, 649, 50, 10000, 3, 5, 10, 2,
     true, 5, 495, 654, 0, 0, 495, 654, 5, 154},
    {"mate_left_gap_floor", MATE_LEFT, false, 0, 500, 600, 549, 649, 50, 10000, 3, 5, 10, 8,
     true, 8, 492, 657, 0, 0, 492, 657, 8, 157},
    {"mate_right", MATE_RIGHT, false, 0, 500, 600, 549, 649, 50, 10000, 3, 5, 10, 2,
     true, 5, 495, 654, 0, 0, 495, 654, 5, 154},
    // The core band follows the untrimmed width.
    {"mate_right_trimmed", MATE_RIGHT, true, 0, 0, 10, 20, 30, 50, 10000, 3, 5, 10, 2,
     true, 5, -5, 64, 5, 0, 0, 64, 5, 64},
    {"mate_left_trimmed_right", MATE_LEFT, true, 0, 9900, 9950, 9960, 10010, 50, 10000, 0, 0, 10, 3,
     true, 3, 9908, 10013, 0, 14, 9908, 9999, 3, 102},
};

class FramerCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramerCases, Rectangle) {
	const FrameCase& c = GetParam();
	DynProgFramer fr(c.trimToEnds);
	DPRect r;
	bool ok = false;
	switch (c.kind) {
	case SEED:
		ok = fr.frameSeedExtensionRect(c.off, c.readLen, c.refLen, c.readGap, c.refGap,
		                               c.maxOverhang, c.gapLimit, r);
		break;
	case MATE_LEFT:
		ok = fr.frameFindMateAnchorLeftRect(c.leftLo, c.leftHi, c.rightLo, c.rightHi, c.readLen,
		                                    c.refLen, c.readGap, c.refGap, c.maxOverhang,
		                                    c.gapLimit, r);
		break;
	case MATE_RIGHT:
		ok = fr.frameFindMateAnchorRightRect(c.leftLo, c.leftHi, c.rightLo, c.rightHi, c.readLen,
		                                     c.refLen, c.readGap, c.refGap, c.maxOverhang,
		                                     c.gapLimit, r);
		break;
	}
	EXPECT_EQ(c.ok, ok);
	EXPECT_EQ(c.maxgap, r.maxgap);
	EXPECT_EQ(c.lpre, r.refl_pretrim);
	EXPECT_EQ(c.rpre, r.refr_pretrim);
	EXPECT_EQ(c.triml, r.triml);
	EXPECT_EQ(c.trimr, r.trimr);
	EXPECT_EQ(c.refl, r.refl);
	EXPECT_EQ(c.refr, r.refr);
	EXPECT_EQ(c.corel, r.corel);
	EXPECT_EQ(c.corer, r.corer);
	EXPECT_EQ(!c.ok, r.entirelyTrimmed());
}

INSTANTIATE_TEST_SUITE_P(Worked, FramerCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FrameCase>& i) {
	                         return std::string(i.param.name);
                         });

// Sliding a seed across both reference ends: the trimmed window is always
// the untrimmed one clipped to [-o, refLen + o - 1], and the framer reports
// success exactly when a column is left.
TEST(Framer, SeedWindowClippedToOverhang) {
	const int64_t refLen = 40;
	const size_t readLen = 8;
	for (int flag = 0; flag < 2; flag++) {
		DynProgFramer fr(flag == 1);
		for (int64_t overhang : {int64_t(0), int64_t(3), int64_t(readLen)}) {
			int64_t o = flag == 1 ? 0 : (overhang == (int64_t)readLen ? overhang - 1 : overhang);
			for (int64_t off = -30; off <= refLen + 30; off++) {
				DPRect r;
				bool ok = fr.frameSeedExtensionRect(off, readLen, refLen, 2, 1, overhang, 10, r);
				int64_t lo = std::max(r.refl_pretrim, -o);
				int64_t hi = std::min(r.refr_pretrim, refLen + o - 1);
				ASSERT_EQ(r.refl_pretrim + r.triml, r.refl);
				ASSERT_EQ(r.refr_pretrim - r.trimr, r.refr);
				ASSERT_EQ(lo <= hi, ok) << "off " << off;
				if (ok) {
					ASSERT_EQ(lo, r.refl) << "off " << off;
					ASSERT_EQ(hi, r.refr) << "off " << off;
				}
			}
		}
	}
}

}  // namespace
