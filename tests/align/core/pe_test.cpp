/*
 * Checks the paired-end policy through three entry points: the class given to two placed mates,
 * the side and strand on which the other mate is expected, and the reference window in which to
 * look for it. Tables carry the classification and direction cases; the window is checked bound by
 * bound. Several policy objects differ from a neighbour in a single setting, so a changed result
 * can be put down to that setting.
 */
#include <gtest/gtest.h>

#include "pe.h"

TEST(PairedEndPolicy, ClassifiesPairs) {
	// FR, maximum 500, minimum 0, containment and overlap allowed.
	PairedEndPolicy strict(PE_POLICY_FR, 500, 0, false, false, false, true, true, true);
	// Differs from strict in the third flag alone, which turns pairs whose mates reach past each
	// other from discordant into dovetailing.
	PairedEndPolicy dove(PE_POLICY_FR, 500, 0, false, false, true, true, true, true);
	struct Case {
		int64_t off1; size_t len1; bool fw1;
		int64_t off2; size_t len2; bool fw2;
		int strictClass, doveClass;
	};
	// Beside a forward mate on 100-149, a reverse mate on 130-149 ends on the same base and is
	// contained, while one on 110-129 ends earlier and counts as dovetailing although it also lies
	// inside.
	const Case cases[] = {
		{100, 50, true, 300, 50, false, PE_CLASS_NORMAL, PE_CLASS_NORMAL},
		{100, 50, true, 120, 50, false, PE_CLASS_OVERLAP, PE_CLASS_OVERLAP},
		{100, 50, true, 130, 20, false, PE_CLASS_CONTAIN, PE_CLASS_CONTAIN},
		{100, 50, true, 110, 20, false, PE_CLASS_DISCORD, PE_CLASS_DOVETAIL},
		{100, 50, true, 80, 50, false, PE_CLASS_DISCORD, PE_CLASS_DOVETAIL},
		{100, 50, true, 500, 50, false, PE_CLASS_NORMAL, PE_CLASS_NORMAL},   // 450
		{100, 50, true, 600, 50, false, PE_CLASS_DISCORD, PE_CLASS_DISCORD}, // 550
		{100, 50, true, 300, 50, true, PE_CLASS_DISCORD, PE_CLASS_DISCORD},
		{300, 50, false, 100, 50, true, PE_CLASS_NORMAL, PE_CLASS_NORMAL},
		{300, 50, true, 100, 50, false, PE_CLASS_DISCORD, PE_CLASS_DISCORD},  // wrong order
		{100, 600, true, 650, 50, false, PE_CLASS_CONTAIN, PE_CLASS_CONTAIN}, // max raised to 600
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.strictClass, strict.peClassifyPair(c.off1, c.len1, c.fw1, c.off2, c.len2, c.fw2))
		    << c.off1 << " " << c.off2;
		EXPECT_EQ(c.doveClass, dove.peClassifyPair(c.off1, c.len1, c.fw1, c.off2, c.len2, c.fw2))
		    << c.off1 << " " << c.off2;
	}
	// With overlap off, 100-149 and 120-169 share 30 bases and the pair is refused, even though
	// dovetailing is on.
	PairedEndPolicy noOlap(PE_POLICY_FR, 500, 0, false, false, true, true, false, true);
	EXPECT_EQ(PE_CLASS_DISCORD, noOlap.peClassifyPair(100, 50, true, 120, 50, false));
	// A same-strand policy with a minimum of 300: the outer spans are 350 - 100 = 250, too short,
	// and 450 - 100 = 350.
	PairedEndPolicy minFrag(PE_POLICY_FF, 500, 300, false, false, false, true, true, true);
	EXPECT_EQ(PE_CLASS_DISCORD, minFrag.peClassifyPair(100, 50, true, 300, 50, true));
	EXPECT_EQ(PE_CLASS_NORMAL, minFrag.peClassifyPair(100, 50, true, 400, 50, true));
}

TEST(PairedEndPolicy, MateDirections) {
	struct Case {
		int policy; bool is1, fw, left, oppFw;
	};
	const Case cases[] = {
		{PE_POLICY_FR, true, true, false, false}, {PE_POLICY_FR, false, false, true, true},
		{PE_POLICY_RF, true, true, true, false},  {PE_POLICY_FF, true, true, false, true},
		{PE_POLICY_FF, false, true, true, true},  {PE_POLICY_RR, true, true, true, true},
		{PE_POLICY_RR, true, false, false, false},
	};
	for (const Case& c : cases) {
		// Both outputs start at the opposite of the expected value, so a call that leaves one
		// unwritten fails the check.
		bool left = !c.left, oppFw = !c.oppFw;
		pePolicyMateDir(c.policy, c.is1, c.fw, left, oppFw);
		EXPECT_EQ(c.left, left) << c.policy;
		EXPECT_EQ(c.oppFw, oppFw) << c.policy;
	}
	bool l, f;
	testing::internal::CaptureStderr();
	EXPECT_THROW(pePolicyMateDir(9, true, true, l, f), int);
	EXPECT_EQ("Error: No such PE_POLICY: 9\n", testing::internal::GetCapturedStderr());
}

TEST(PairedEndPolicy, OtherMateWindow) {
	PairedEndPolicy p(PE_POLICY_FR, 500, 0, false, false, false, true, true, true);
	bool left, oppFw;
	int64_t lmin, lmax, rmin, rmax;
	// The bounds are inclusive: 1499 - 1000 + 1 is the maximum of 500.
	ASSERT_TRUE(p.otherMate(true, true, 1000, -1, 0, 100, 100, left, lmin, lmax, rmin, rmax, oppFw));
	EXPECT_FALSE(left);
	EXPECT_FALSE(oppFw);
	EXPECT_EQ(1000, lmin);
	EXPECT_EQ(1499, lmax);
	EXPECT_EQ(1000, rmin);
	EXPECT_EQ(1499, rmax);
	// A reverse anchor has its mate to the left; without dovetailing the
	// mate may not reach past the anchor's end.
	ASSERT_TRUE(p.otherMate(false, false, 1000, -1, 0, 100, 100, left, lmin, lmax, rmin, rmax, oppFw));
	EXPECT_TRUE(left);
	EXPECT_TRUE(oppFw);
	// The anchor ends at 1000 + 100 - 1 = 1099, and 500 positions ending there begin at 600.
	EXPECT_EQ(600, lmin);
	EXPECT_EQ(1099, lmax);
	EXPECT_EQ(600, rmin);
	EXPECT_EQ(1099, rmax);

	PairedEndPolicy noOlap(PE_POLICY_FR, 500, 0, false, false, false, true, false, true);
	ASSERT_TRUE(noOlap.otherMate(true, true, 1000, -1, 0, 100, 100, left, lmin, lmax, rmin, rmax, oppFw));
	// Without overlap the mate can begin only after the anchor's 100 bases, at 1000 + 100.
	EXPECT_EQ(1100, lmin);
	EXPECT_EQ(1100, rmin);

	// An anchor of 600 is longer than the maximum of 500. With the last flag off there is no
	// window; with it on the maximum rises to 600, which gives 1000 + 600 - 1 = 1599.
	PairedEndPolicy noExpand(PE_POLICY_FR, 500, 0, false, false, false, true, true, false);
	EXPECT_FALSE(noExpand.otherMate(true, true, 1000, -1, 0, 600, 100, left, lmin, lmax, rmin, rmax, oppFw));
	PairedEndPolicy expand(PE_POLICY_FR, 500, 0, false, false, false, true, true, true);
	ASSERT_TRUE(expand.otherMate(true, true, 1000, -1, 0, 600, 100, left, lmin, lmax, rmin, rmax, oppFw));
	EXPECT_EQ(1599, rmax);
}
