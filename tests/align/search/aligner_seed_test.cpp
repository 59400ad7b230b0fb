/*
 * Checks how seeds are laid out over a read and how their mismatch, edit, gap and penalty budgets
 * are spent. A seed is a template of length, type and zone constraints. Instantiating it against a
 * read yields the order in which positions are visited, the zone of each step, and constraint
 * copies already charged for the Ns met, or false if an N does not fit. The tests go from single
 * constraints to layouts, to the ready-made seed families, and then to Ns and refused input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "aligner_seed.h"
#include "limit.h"

namespace {

// End-to-end scheme with an N penalty of 1 at every quality.
Scoring scheme(int nPen = 1) {
	SimpleFunc scoreMin, nCeil;
	scoreMin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.6);
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
	return Scoring(0, COST_MODEL_QUALITY, 6, 2, scoreMin, nCeil, COST_MODEL_CONSTANT, nPen,
	               false, 5, 5, 3, 3, 4, 0, 3);
}

Read makeRead(const char* bases) {
	Read r;
	r.patFw.installChars(bases, strlen(bases));
	r.qual.install(std::string(strlen(bases), 'I').c_str());
	return r;
}

struct Limits {
	int edits, mms, ins, dels, penalty;
};

void expectLimits(const Limits& e, const Constraint& c, const char* what) {
	EXPECT_EQ(e.edits, c.edits) << what;
	EXPECT_EQ(e.mms, c.mms) << what;
	EXPECT_EQ(e.ins, c.ins) << what;
	EXPECT_EQ(e.dels, c.dels) << what;
	EXPECT_EQ(e.penalty, c.penalty) << what;
}

// Stands for "no limit". It is an ordinary number that charging still lowers, which is why some
// expected values below are U - 1 or U - 3.
const int U = MAX_I32;

}  // namespace

TEST(Constraint, FactoriesSetOnlyTheirLimits) {
	// mmBased leaves edits at 0 and editBased leaves mismatches at 0, so each allows changes from
	// one budget only. Neither limits the penalty, while exact sets that to 0 as well.
	SimpleFunc f;
	f.init(SIMPLE_FUNC_LINEAR, 1.0, 0.5);
	struct Case {
		const char* name;
		Constraint c;
		Limits e;
	} cases[] = {
	    {"default", Constraint(), {U, U, U, U, U}},
	    {"exact", Constraint::exact(), {0, 0, 0, 0, 0}},
	    {"penaltyBased", Constraint::penaltyBased(30), {U, U, U, U, 30}},
	    {"penaltyFuncBased", Constraint::penaltyFuncBased(f), {U, U, U, U, U}},
	    {"mmBased", Constraint::mmBased(2), {0, 2, 0, 0, U}},
	    {"editBased", Constraint::editBased(3), {3, 0, 0, 0, U}},
	};
	for (const Case& k : cases) {
		expectLimits(k.e, k.c, k.name);
		EXPECT_FALSE(k.c.instantiated) << k.name;
		EXPECT_EQ(U, k.c.mmsCeil) << k.name;
	}
	// The penalty comes from the function only on instantiation, once.
	Constraint c = Constraint::penaltyFuncBased(f);
	// The function gives 1 + 0.5 * 20 = 11. Length 100 would give 51, so the second call shows
	// that an instantiated constraint keeps its first penalty.
	c.instantiate(20);
	EXPECT_EQ(11, c.penalty);
	EXPECT_TRUE(c.instantiated);
	c.instantiate(100);
	EXPECT_EQ(11, c.penalty);
	Constraint copy = c;
	EXPECT_TRUE(copy.penFunc.initialized());
	copy.init();
	expectLimits({U, U, U, U, U}, copy, "after init");
	EXPECT_FALSE(copy.penFunc.initialized());
}

TEST(Constraint, ChargingNs) {
	Scoring sc = scheme(3);
	// One N is charged to mismatches first, else to edits, and always costs
	// the N penalty; the penalty limits too, mismatches left or not.
	struct Case {
		// Each budget admits one N and refuses the second. With penaltyBased(5) the first leaves 5
		// - 3 = 2, which is below the cost of 3, although mismatches are still unlimited.
		const char* name;
		Constraint c;
		Limits after;
	} cases[] = {
	    {"mmBased", Constraint::mmBased(1), {0, 0, 0, 0, U - 3}},
	    {"editBased", Constraint::editBased(1), {0, 0, 0, 0, U - 3}},
	    {"penaltyBased", Constraint::penaltyBased(5), {U, U - 1, U, U, 2}},
	};
	for (Case& k : cases) {
		k.c.instantiate(10);
		ASSERT_TRUE(k.c.canN('I', sc)) << k.name;
		k.c.chargeN('I', sc);
		expectLimits(k.after, k.c, k.name);
		EXPECT_FALSE(k.c.canN('I', sc)) << k.name;
	}
}

TEST(Seed, LayoutsPerType) {
	typedef std::pair<int, int> Z;
	struct Case {
		// Steps are 1-based positions, negative when the seed is matched right to left. Type 4
		// starts inside the seed, runs to its right end and then goes back over the left part: 3
		// to 8, then -2, -1. In the zone pairs a negative number marks the last step of zone 1 or
		// 2. Odd lengths give the larger half to zone 0, as 3 and 2 for type 2 with length 5.
		int type, seedLen, readLen;
		std::vector<int> steps;
		std::vector<Z> zones;
		int leadingExact;
	} cases[] = {
	    {1, 3, 10, {-3, -2, -1}, {{0, 0}, {0, 0}, {0, 0}}, 3},
	    {2, 8, 10, {1, 2, 3, 4, 5, 6, 7, 8},
	     {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {-1, -1}}, 4},
	    {2, 5, 10, {1, 2, 3, 4, 5}, {{0, 0}, {0, 0}, {0, 0}, {1, 1}, {-1, -1}}, 3},
	    // A seed longer than the read is cut, its zones following the cut.
	    {2, 10, 6, {1, 2, 3, 4, 5, 6}, {{0, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {-1, -1}}, 3},
	    {3, 8, 10, {-8, -7, -6, -5, -4, -3, -2, -1},
	     {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {-1, -1}}, 4},
	    {4, 8, 10, {3, 4, 5, 6, 7, 8, -2, -1},
	     {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}, {-1, -1}, {2, 2}, {-2, -2}}, 4},
	    {4, 5, 10, {3, 4, 5, -2, -1}, {{0, 0}, {0, 0}, {-1, -1}, {2, 2}, {-2, -2}}, 2},
	    {4, 1, 10, {-1}, {{-2, -2}}, 0},
	};
	Scoring sc = scheme();
	Constraint oall;
	for (const Case& k : cases) {
		Read rd = makeRead(std::string(k.readLen, 'A').c_str());
		Seed s;
		s.init(k.seedLen, k.type, &oall);
		InstantiatedSeed is;
		std::string what = "type " + std::to_string(k.type) + " len " + std::to_string(k.seedLen);
		ASSERT_TRUE(s.instantiate(rd, rd.patFw, rd.qual, sc, 7, 9, false, is)) << what;
		// Stops here on a mismatch, since the loop below indexes both lists by the same j.
		ASSERT_EQ(k.steps.size(), is.steps.size()) << what;
		for (size_t j = 0; j < k.steps.size(); j++) {
			EXPECT_EQ(k.steps[j], is.steps[j]) << what << " step " << j;
			EXPECT_EQ(k.zones[j], is.stepZones[j]) << what << " step " << j;
		}
		// In each row this equals the number of steps in zone 0 before another zone begins, so it
		// is 0 for the one-position type 4 seed, which has only a zone 2 step.
		EXPECT_EQ(k.leadingExact, is.leadingExact) << what;
		EXPECT_EQ(7, is.tag1);
		EXPECT_EQ(9, is.tag2);
		EXPECT_FALSE(is.fw);
		EXPECT_EQ(k.type, is.seedCopy.type);
		EXPECT_TRUE(is.cons[0].instantiated && is.cons[2].instantiated && is.overall.instantiated);
	}
}

TEST(Seed, Families) {
	struct Z {
		int mms, mmsCeil;
	};
	struct Case {
		Seed& (*make)(int, EList<Seed>&, Constraint&);
		std::vector<int> types;
		std::vector<std::vector<Z> > zones;
	} cases[] = {
	    {Seed::zeroMmSeeds, {1}, {{{0, U}, {0, U}, {0, U}}}},
	    {Seed::oneMmSeeds, {2, 3}, {{{0, U}, {1, U}, {0, U}}, {{0, U}, {1, 0}, {0, U}}}},
	    {Seed::twoMmSeeds,
	     {2, 3, 4},
	     {{{0, U}, {2, U}, {0, U}}, {{0, U}, {2, 1}, {0, U}}, {{0, U}, {1, 0}, {1, 0}}}},
	};
	for (const Case& k : cases) {
		EList<Seed> list;
		list.expand();  // seeds already there stay
		list.back().init(99, 1, nullptr);
		// Starts out as tight and already instantiated, so the checks after the call show that the
		// factory resets the caller's constraint to no limits.
		Constraint oall = Constraint::exact();
		oall.instantiate(5);
		Seed& last = k.make(16, list, oall);
		expectLimits({U, U, U, U, U}, oall, "overall");
		EXPECT_FALSE(oall.instantiated);
		ASSERT_EQ(k.types.size() + 1, list.size());
		EXPECT_EQ(&list.back(), &last);
		EXPECT_EQ(99, list[0].len);
		for (size_t i = 0; i < k.types.size(); i++) {
			const Seed& s = list[i + 1];
			EXPECT_EQ(16, s.len);
			EXPECT_EQ(k.types[i], s.type);
			// Seeds point to the caller's overall constraint instead of holding a copy, so it has
			// to outlive them.
			EXPECT_EQ(&oall, s.overall);
			for (int z = 0; z < 3; z++) {
				EXPECT_EQ(k.zones[i][z].mms, s.zones[z].mms) << i << " zone " << z;
				EXPECT_EQ(k.zones[i][z].mmsCeil, s.zones[z].mmsCeil) << i << " zone " << z;
				EXPECT_EQ(0, s.zones[z].ins);
				EXPECT_EQ(0, s.zones[z].edits);
			}
		}
	}
}

TEST(Seed, NsAreChargedToTheirZone) {
	Scoring sc = scheme();
	EList<Seed> list;
	Constraint oall;
	Seed::oneMmSeeds(8, list, oall);
	// These references point into the list, which must not grow while they are in use.
	const Seed& l2r = list[0];  // zone 0: positions 0-3, zone 1: 4-7
	const Seed& r2l = list[1];  // zone by first number: positions 7-4 zone 0, 3-0 zone 1
	struct Case {
		const Seed* seed;
		const char* bases;
		bool ok;
		int zone1MmsLeft;
	} cases[] = {
	    {&l2r, "ACGTACGT", true, 1}, {&l2r, "NCGTACGT", false, 0},
	    {&l2r, "ACGTANGT", true, 0}, {&l2r, "ACGTANGN", false, 0},
	    {&r2l, "ACGTACGN", false, 0}, {&r2l, "ACGNACGT", true, 0},
	};
	for (const Case& k : cases) {
		Read rd = makeRead(k.bases);
		InstantiatedSeed is;
		EXPECT_EQ(k.ok, k.seed->instantiate(rd, rd.patFw, rd.qual, sc, 0, 0, true, is)) << k.bases;
		if (k.ok) {
			// The budget left is compared only for accepted reads; the 0 in the refused rows is a
			// filler. In ACGTANGT the N at position 5 uses up the single mismatch of zone 1, and a
			// second N at position 7 would be refused.
			EXPECT_EQ(k.zone1MmsLeft, is.cons[1].mms) << k.bases;
			EXPECT_EQ(1, l2r.zones[1].mms);  // the seed itself is untouched
		}
	}

	// A zone whose penalty budget is below the N penalty refuses the N even
	// with mismatches left.
	Seed tight;
	tight.init(4, SEED_TYPE_EXACT, &oall);
	tight.zones[0] = Constraint::penaltyBased(0);
	Read rd = makeRead("ACNT");
	InstantiatedSeed is;
	EXPECT_FALSE(tight.instantiate(rd, rd.patFw, rd.qual, sc, 0, 0, true, is));
	tight.zones[0] = Constraint::penaltyBased(1);
	EXPECT_TRUE(tight.instantiate(rd, rd.patFw, rd.qual, sc, 0, 0, true, is));
	// The budget of 1 is spent exactly by the single N, so a penalty may come down to 0 but not
	// below.
	EXPECT_EQ(0, is.cons[0].penalty);
}

TEST(Seed, BadTypeAndEmptyRead) {
	Scoring sc = scheme();
	Constraint oall;
	Seed s;
	s.init(4, 5, &oall);
	Read rd = makeRead("ACGT");
	InstantiatedSeed is;
	// Capturing starts before the throwing call, so the message printed ahead of the exception is
	// caught and stays out of the test output.
	testing::internal::CaptureStderr();
	EXPECT_THROW(s.instantiate(rd, rd.patFw, rd.qual, sc, 0, 0, true, is), int);
	EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
	// A valid type again, so the refusal below can come only from the empty read, and it is a
	// plain false, not an exception.
	s.init(4, 2, &oall);
	Read empty;
	EXPECT_FALSE(s.instantiate(empty, empty.patFw, empty.qual, sc, 0, 0, true, is));
}
