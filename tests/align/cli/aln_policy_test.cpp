/*
 * Feeds policy strings to SeedAlignmentPolicy::parseString and checks the settings it writes and
 * the exact text it prints on refusal. The Policy fixture owns the outputs and turns a thrown
 * integer into a status, 0 meaning success. A parse first puts start values, chosen by three
 * flags, into most outputs, then applies the KEY=value settings from left to right. failStreak,
 * rounds and intronLen get no start value, so they carry over from the caller or from an earlier
 * parse on the same Policy.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "aln_policy.h"
#include "opts_test_util.h"
#include "scoring.h"

namespace {

// Every output of the policy parser, with sentinels in place so that a
// setting the parser must not touch shows when it is touched.
struct Policy {
	int bonusMatchType = -7, bonusMatch = -7, penMmcType = -7, penMmcMax = -7, penMmcMin = -7;
	int penNType = -7, penN = -7, rdgConst = -7, rfgConst = -7, rdgLinear = -7, rfgLinear = -7;
	SimpleFunc scoreMin, nCeil, msIval, intronLen;
	// Starts true because a parse is expected to make it false; a false start would hide a missing
	// write.
	bool nCatPair = true;
	int mms = -7, seedLen = -7;
	uint64_t failStreak = 777, rounds = 888;
	std::string err;

	// The parser writes intronLen only when INTRONLEN is given, so it needs a known value here to
	// be compared afterwards.
	Policy() { intronLen.init(SIMPLE_FUNC_LOG, -8.0, 1.0); }

	// 0 when the parse succeeds, else the thrown integer.
	int parse(const std::string& s, bool local = false, bool hp = false, bool iq = false) {
		StreamCapture cap(std::cerr);
		int status = 0;
		try {
			// The many int outputs are matched by position alone; swapping two of them would still
			// compile and mix up the settings.
			SeedAlignmentPolicy::parseString(s, local, hp, iq, bonusMatchType, bonusMatch, penMmcType, penMmcMax,
			                                 penMmcMin, penNType, penN, rdgConst, rfgConst, rdgLinear, rfgLinear,
			                                 scoreMin, nCeil, nCatPair, mms, seedLen, msIval, failStreak, rounds,
			                                 intronLen);
		} catch (int n) {
			status = n;
		}
		err = cap.str();
		return status;
	}
};

// Compares doubles exactly, without tolerance, so an expected value must be the very double the
// parser stores.
void expectFunc(const SimpleFunc& f, int type, double c, double k, double mn, double mx) {
	EXPECT_EQ(type, f.getType());
	EXPECT_EQ(c, f.getConst());
	EXPECT_EQ(k, f.getCoeff());
	EXPECT_EQ(mn, f.getMin());
	EXPECT_EQ(mx, f.getMax());
}

}  // namespace

TEST(AlnPolicy, EmptyStringGivesStartValuesAndKeepsTheLastThree) {
	Policy p;
	ASSERT_EQ(0, p.parse(""));
	EXPECT_EQ(COST_MODEL_CONSTANT, p.bonusMatchType);
	EXPECT_EQ(0, p.bonusMatch);
	EXPECT_EQ(COST_MODEL_QUALITY, p.penMmcType);
	EXPECT_EQ(6, p.penMmcMax);
	EXPECT_EQ(2, p.penMmcMin);
	EXPECT_EQ(COST_MODEL_CONSTANT, p.penNType);
	EXPECT_EQ(1, p.penN);
	EXPECT_EQ(5, p.rdgConst);
	EXPECT_EQ(5, p.rfgConst);
	EXPECT_EQ(3, p.rdgLinear);
	EXPECT_EQ(3, p.rfgLinear);
	expectFunc(p.scoreMin, SIMPLE_FUNC_CONST, -18.0, 0.0, -DBL_MAX, DBL_MAX);
	// The start coefficient is the float 0.15 widened to double, hence 0.15000000596046448; a 0.15
	// read from policy text is the plain double instead, as the NCEIL case further down shows.
	expectFunc(p.nCeil, SIMPLE_FUNC_LINEAR, 0.0, 0.15000000596046448, 0.0, DBL_MAX);
	expectFunc(p.msIval, SIMPLE_FUNC_SQRT, 0.0, 1.149999976158142, 1.0, DBL_MAX);
	EXPECT_FALSE(p.nCatPair);
	EXPECT_EQ(0, p.mms);
	EXPECT_EQ(22, p.seedLen);
	// Still the sentinels: without DPS and ROUNDS the caller's numbers pass through. They differ
	// from each other so that a swap would show.
	EXPECT_EQ(777u, p.failStreak);
	EXPECT_EQ(888u, p.rounds);
	expectFunc(p.intronLen, SIMPLE_FUNC_LOG, -8.0, 1.0, -DBL_MAX, DBL_MAX);
	EXPECT_EQ("", p.err);
}

TEST(AlnPolicy, StartValuesFollowTheThreeFlags) {
	Policy p;
	// All three flags are on at once, so this pins their combined effect: the match bonus goes
	// from 0 to 2 and both gap costs from 5 and 3 to 3 and 1.
	ASSERT_EQ(0, p.parse("", true, true, true));
	EXPECT_EQ(2, p.bonusMatch);
	EXPECT_EQ(COST_MODEL_CONSTANT, p.penMmcType);
	EXPECT_EQ(3, p.rdgConst);
	EXPECT_EQ(3, p.rfgConst);
	EXPECT_EQ(1, p.rdgLinear);
	EXPECT_EQ(1, p.rfgLinear);
	expectFunc(p.scoreMin, SIMPLE_FUNC_LOG, 0.0, 10.0, -DBL_MAX, DBL_MAX);
	// A second parse starts again from the start values.
	ASSERT_EQ(0, p.parse("MA=5;RDG=9,9"));
	EXPECT_EQ(5, p.bonusMatch);
	EXPECT_EQ(9, p.rdgConst);
	ASSERT_EQ(0, p.parse(""));
	EXPECT_EQ(0, p.bonusMatch);
	EXPECT_EQ(5, p.rdgConst);
}

TEST(AlnPolicy, KeysSetTheirSettings) {
	// A row also lists settings its key should leave alone, so a key that disturbs a neighbour
	// fails too. The bare 3 under nType has to equal COST_MODEL_CONSTANT, the start value of
	// penNType.
	struct Case {
		const char* policy;
		bool hp;
		int mmType, mmMax, mmMin, nType, n, rdgC, rdgL, mms, len;
	};
	// Later settings win, and a key can reset what it does not mention: MMP=C3;MMP=Q ends at 6 and
	// 2, and SEED=1 after SEEDLEN=20 puts the length back to 22. MMP=C without a number uses 6 for
	// both ends. RDG=8 leaves the linear cost at its start value, 3 or, with hp, 1; the third
	// number of RDG=8,2,9 is ignored.
	const Case cases[] = {
	    {"MMP=C4", false, COST_MODEL_CONSTANT, 4, 4, 3, 1, 5, 3, 0, 22},
	    {"MMP=C", false, COST_MODEL_CONSTANT, 6, 6, 3, 1, 5, 3, 0, 22},
	    {"MMP=Q,5,5", false, COST_MODEL_QUALITY, 5, 5, 3, 1, 5, 3, 0, 22},
	    {"MMP=C3;MMP=Q", false, COST_MODEL_QUALITY, 6, 2, 3, 1, 5, 3, 0, 22},
	    {"MMP=R", false, COST_MODEL_ROUNDED, 6, 2, 3, 1, 5, 3, 0, 22},
	    {"NP=Q", false, COST_MODEL_QUALITY, 6, 2, COST_MODEL_QUALITY, 1, 5, 3, 0, 22},
	    {"NP=C3", false, COST_MODEL_QUALITY, 6, 2, COST_MODEL_CONSTANT, 3, 5, 3, 0, 22},
	    {"NP=R", false, COST_MODEL_QUALITY, 6, 2, COST_MODEL_ROUNDED, 1, 5, 3, 0, 22},
	    {"RDG=8", false, COST_MODEL_QUALITY, 6, 2, 3, 1, 8, 3, 0, 22},
	    {"RDG=8", true, COST_MODEL_QUALITY, 6, 2, 3, 1, 8, 1, 0, 22},
	    {"RDG=8,2,9", false, COST_MODEL_QUALITY, 6, 2, 3, 1, 8, 2, 0, 22},
	    {"SEEDLEN=20;SEED=1", false, COST_MODEL_QUALITY, 6, 2, 3, 1, 5, 3, 1, 22},
	    {"SEED=1;SEEDLEN=20", false, COST_MODEL_QUALITY, 6, 2, 3, 1, 5, 3, 1, 20},
	    {"SEED=0,22;", false, COST_MODEL_QUALITY, 6, 2, 3, 1, 5, 3, 0, 22},
	    {"SEED=1,15;SEED=0,18", false, COST_MODEL_QUALITY, 6, 2, 3, 1, 5, 3, 0, 18},
	};
	for (const Case& c : cases) {
		Policy p;
		ASSERT_EQ(0, p.parse(c.policy, false, c.hp)) << c.policy << ": " << p.err;
		EXPECT_EQ(c.mmType, p.penMmcType) << c.policy;
		EXPECT_EQ(c.mmMax, p.penMmcMax) << c.policy;
		EXPECT_EQ(c.mmMin, p.penMmcMin) << c.policy;
		EXPECT_EQ(c.nType, p.penNType) << c.policy;
		EXPECT_EQ(c.n, p.penN) << c.policy;
		EXPECT_EQ(c.rdgC, p.rdgConst) << c.policy;
		EXPECT_EQ(c.rdgL, p.rdgLinear) << c.policy;
		EXPECT_EQ(c.mms, p.mms) << c.policy;
		EXPECT_EQ(c.len, p.seedLen) << c.policy;
	}
}

// Numbers are the whole token or the run ends: no blanks, no trailing
// text, nothing beyond the setting's type.
TEST(AlnPolicy, NumbersAreWholeTokensThatFit) {
	Policy p;
	struct Case {
		const char* policy;
		const char* err;
	};
	// Text that is not a number and a number out of range get different messages. The limit quoted
	// is that of the setting's type: 99999999999 exceeds the int maximum 2147483647, while -1 is
	// below 0, the smallest value for the unsigned DPS.
	const Case bad[] = {
	    {"MA= 3", "Error: alignment policy value ' 3' is not a whole number\n"},
	    {"MA=3x", "Error: alignment policy value '3x' is not a whole number\n"},
	    {"MA=x", "Error: alignment policy value 'x' is not a whole number\n"},
	    {"MA=99999999999", "Error: alignment policy value 99999999999 is too large; the largest value is 2147483647\n"},
	    {"DPS=-1", "Error: alignment policy value -1 is too small; the smallest value is 0\n"},
	    {"MIN=L,-0.6x", "Error: alignment policy value '-0.6x' is not a number\n"},
	    {"RDG=5,2.5", "Error: alignment policy value '2.5' is not a whole number\n"},
	};
	for (const Case& c : bad) {
		EXPECT_EQ(1, p.parse(c.policy)) << c.policy;
		EXPECT_EQ(c.err, p.err) << c.policy;
	}
	ASSERT_EQ(0, p.parse("MA=2="));  // a trailing '=' adds no piece
	EXPECT_EQ(2, p.bonusMatch);
	ASSERT_EQ(0, p.parse("RFG=7;RDG=4,1"));
	EXPECT_EQ(7, p.rfgConst);
	EXPECT_EQ(3, p.rfgLinear);
	EXPECT_EQ(4, p.rdgConst);
	EXPECT_EQ(1, p.rdgLinear);
	ASSERT_EQ(0, p.parse("DPS=12;ROUNDS=4"));
	EXPECT_EQ(12u, p.failStreak);
	EXPECT_EQ(4u, p.rounds);
	ASSERT_EQ(0, p.parse("DPS=0"));
	EXPECT_EQ(0u, p.failStreak);
}

TEST(AlnPolicy, FunctionValuesSetOnlyTheFieldsGiven) {
	Policy p;
	// With local on, the start value is log, 0, 10. The string replaces type and constant, and the
	// coefficient 10 stays.
	ASSERT_EQ(0, p.parse("MIN=L,-0.6", true));
	expectFunc(p.scoreMin, SIMPLE_FUNC_LINEAR, -0.6, 10.0, -DBL_MAX, DBL_MAX);
	ASSERT_EQ(0, p.parse("MIN=G"));
	expectFunc(p.scoreMin, SIMPLE_FUNC_LOG, -18.0, 0.0, -DBL_MAX, DBL_MAX);
	// The fields are type, constant, coefficient, minimum and maximum; the sixth, 99, is ignored.
	ASSERT_EQ(0, p.parse("NCEIL=L,0,0.15,1,5,99"));
	expectFunc(p.nCeil, SIMPLE_FUNC_LINEAR, 0.0, 0.15, 1.0, 5.0);
	ASSERT_EQ(0, p.parse("IVAL=Linear,1,0.5"));
	expectFunc(p.msIval, SIMPLE_FUNC_LINEAR, 1.0, 0.5, 1.0, DBL_MAX);
	ASSERT_EQ(0, p.parse("INTRONLEN=L,0,0.001"));
	expectFunc(p.intronLen, SIMPLE_FUNC_LINEAR, 0.0, 0.001, -DBL_MAX, DBL_MAX);
	// intronLen was left linear by the parse before and is not reset, so the string has to give
	// the type, constant and coefficient to get back to the log function.
	ASSERT_EQ(0, p.parse("INTRONLEN=G,-8,1"));
	expectFunc(p.intronLen, SIMPLE_FUNC_LOG, -8.0, 1.0, -DBL_MAX, DBL_MAX);
}

TEST(AlnPolicy, EveryErrorFormHasItsMessage) {
	struct Case {
		const char* policy;
		// A std::string, because some rows join their text at run time; a const char* would point
		// into a temporary that is already gone.
		std::string err;
	};
	const std::string bad = "Error: Bad function type '";
	const std::string badTail = "'.  Should be C (constant), L (linear), S (square root) or G (natural log).\n";
	// Some messages give the setting's position, counted from 1 with empty settings included: in
	// SEED=0,22;;DPS=5 the empty one is setting 2. Others quote its key. MMP=Q,1 fails because the
	// minimum it leaves out keeps the start value 2.
	const Case cases[] = {
	    {"SEED=0,22;;DPS=5",
	     "Error parsing alignment policy setting 2; must be bisected by = sign\nPolicy: SEED=0,22;;DPS=5\n"},
	    {";MA=1", "Error parsing alignment policy setting 1; must be bisected by = sign\nPolicy: ;MA=1\n"},
	    {"MA=", "Error parsing alignment policy setting 1; must be bisected by = sign\nPolicy: MA=\n"},
	    {"MA", "Error parsing alignment policy setting 1; must be bisected by = sign\nPolicy: MA\n"},
	    {"MA=1;MA=2=3", "Error parsing alignment policy setting 2; must be bisected by = sign\nPolicy: MA=1;MA=2=3\n"},
	    {"SEED=1,,2", "Error parsing alignment policy setting 1; token 2 on RHS had length=0\nPolicy: SEED=1,,2\n"},
	    {"RDG=,5", "Error parsing alignment policy setting 1; token 1 on RHS had length=0\nPolicy: RDG=,5\n"},
	    {"MA=2,3", "Error parsing alignment policy setting 1; RHS must have 1 token\nPolicy: MA=2,3\n"},
	    {"NP=C1,2", "Error parsing alignment policy setting 'NP'; RHS must have 1 token\nPolicy: 'NP=C1,2'\n"},
	    {"MMP=Q,6,2,1",
	     "Error parsing alignment policy setting 'MMP'; RHS must have at most 3 tokens\nPolicy: 'MMP=Q,6,2,1'\n"},
	    {"MMP=X", "Error parsing alignment policy setting 'MMP'; RHS must start with C, Q or R\nPolicy: 'MMP=X'\n"},
	    {"NP=5", "Error parsing alignment policy setting 'NP'; RHS must start with C, Q or R\nPolicy: 'NP=5'\n"},
	    {"SEED=0,22,5",
	     "Error parsing alignment policy setting 'SEED'; RHS must have 1 or 2 tokens, had 3.  Policy: 'SEED=0,22,5'\n"},
	    {"DPS=3,4", "Error parsing alignment policy setting 'DPS'; RHS must have 1 token, had 2.  Policy: 'DPS=3,4'\n"},
	    {"SEEDLEN=1,2",
	     "Error parsing alignment policy setting 'SEEDLEN'; RHS must have 1 token, had 2.  Policy: 'SEEDLEN=1,2'\n"},
	    {"ROUNDS=1,2",
	     "Error parsing alignment policy setting 'ROUNDS'; RHS must have 1 token, had 2.  Policy: 'ROUNDS=1,2'\n"},
	    {"=5", "Unexpected alignment policy setting ''\nPolicy: '=5'\n"},
	    {"ma=2", "Unexpected alignment policy setting 'ma'\nPolicy: 'ma=2'\n"},
	    {"SEED =1", "Unexpected alignment policy setting 'SEED '\nPolicy: 'SEED =1'\n"},
	    {"MMP=Q,2,6", "Error: Maximum mismatch penalty (2) is less than minimum penalty (6)\n"},
	    {"MMP=Q,1", "Error: Maximum mismatch penalty (1) is less than minimum penalty (2)\n"},
	    {"SEED=2", "Error: -N was set to 2, but cannot be set greater than 1\n"},
	    {"SEED=-1", "Error: -N was set to a number less than 0 (-1)\n"},
	    {"IVAL=Q,1", bad + "Q" + badTail},
	    {"MIN=x", bad + "x" + badTail},
	    // Penalties the scoring cannot take.
	    {"MMP=C0", "Error: Maximum mismatch penalty (0) must be at least 1\n"},
	    {"MMP=C-2", "Error: Maximum mismatch penalty (-2) must be at least 1\n"},
	    {"MMP=Cx", "Error: alignment policy value 'x' is not a whole number\n"},
	    {"MMP=Q,0,0", "Error: Maximum mismatch penalty (0) must be at least 1\n"},
	    {"MMP=Q,4,-1", "Error: Minimum mismatch penalty (-1) must not be negative\n"},
	    {"NP=C-1", "Error: N penalty (-1) must not be negative\n"},
	};
	for (const Case& c : cases) {
		Policy p;
		EXPECT_EQ(1, p.parse(c.policy)) << c.policy;
		EXPECT_EQ(c.err, p.err) << c.policy;
	}
}

TEST(AlnPolicy, SettingsBeforeAFailureKeepTheirValues) {
	Policy p;
	// Settings are written as they are read and not rolled back: MA=4 is stored before SEED=3 is
	// refused for exceeding 1. After a refusal the outputs can hold part of the policy.
	EXPECT_EQ(1, p.parse("MA=4;SEED=3"));
	EXPECT_EQ(4, p.bonusMatch);
}
