#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "limit.h"
#include "scoring.h"

namespace {

struct Settings {
	int bonusMatch = 0;
	int mmType = COST_MODEL_QUALITY;
	int mmMax = 6, mmMin = 2;
	int nType = COST_MODEL_CONSTANT, n = 1;
	bool nCat = false;
	int rdgConst = 5, rfgConst = 5, rdgLin = 3, rfgLin = 3;
	int canSplice = 0, noncanSplice = 3;
	double nCeilCoeff = 0.15;
};

Scoring make(const Settings& s) {
	SimpleFunc scoreMin, nCeil, intron;
	scoreMin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.2);
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, s.nCeilCoeff);
	intron.init(SIMPLE_FUNC_LOG, -8.0, 1.0);
	return Scoring(s.bonusMatch, s.mmType, s.mmMax, s.mmMin, scoreMin, nCeil,
	               s.nType, s.n, s.nCat, s.rdgConst, s.rfgConst, s.rdgLin,
	               s.rfgLin, 4, s.canSplice, s.noncanSplice, &intron);
}

SDnaStringExpandable<1024, 2> dna(const char* s) {
	SDnaStringExpandable<1024, 2> d;
	d.installChars(s);
	return d;
}

}  // namespace

TEST(Scoring, MismatchTablePerCostModel) {
	struct Case {
		int type, mx, mn, q, expect;
	};
	const Case cases[] = {
		{COST_MODEL_QUALITY, 6, 2, 0, 2},   {COST_MODEL_QUALITY, 6, 2, 9, 2},
		{COST_MODEL_QUALITY, 6, 2, 10, 3},  {COST_MODEL_QUALITY, 6, 2, 19, 3},
		{COST_MODEL_QUALITY, 6, 2, 20, 4},  {COST_MODEL_QUALITY, 6, 2, 30, 5},
		{COST_MODEL_QUALITY, 6, 2, 39, 5},  {COST_MODEL_QUALITY, 6, 2, 40, 6},
		{COST_MODEL_QUALITY, 6, 2, 255, 6},
		{COST_MODEL_ROUNDED, 6, 2, 4, 0},   {COST_MODEL_ROUNDED, 6, 2, 5, 10},
		{COST_MODEL_ROUNDED, 6, 2, 24, 20}, {COST_MODEL_ROUNDED, 6, 2, 40, 30},
		{COST_MODEL_ROUNDED, 6, 2, 255, 30},
		{COST_MODEL_CONSTANT, 4, 4, 0, 4},  {COST_MODEL_CONSTANT, 4, 4, 255, 4},
	};
	for (const Case& c : cases) {
		Settings s;
		s.mmType = c.type;
		s.mmMax = c.mx;
		s.mmMin = c.mn;
		Scoring sc = make(s);
		EXPECT_EQ(c.expect, sc.mm(0, 2, c.q)) << "model " << c.type << " q " << c.q;
		EXPECT_EQ(-c.expect, sc.score(0, 2, c.q));
		EXPECT_EQ(c.type != COST_MODEL_CONSTANT, sc.qualitiesMatter());
	}
}

TEST(Scoring, MatchNAndMaskRules) {
	Scoring e2e = make(Settings());
	EXPECT_TRUE(e2e.monotone);
	EXPECT_EQ(0, e2e.perfectScore(150));
	EXPECT_EQ(0, e2e.score(2, 4, 30));        // G against G
	EXPECT_EQ(0, e2e.score(2, 4 | 1, 30));    // G against a G/A mask
	int ns = 0;
	EXPECT_EQ(-1, e2e.score(4, 1, 30, ns));   // read N
	EXPECT_EQ(-1, e2e.score(0, 16, 30, ns));  // reference N
	EXPECT_EQ(0, e2e.score(0, 1, 30, ns));
	EXPECT_EQ(2, ns);
	EXPECT_EQ(1, e2e.mm(4, 1, 0));
	EXPECT_EQ(1, e2e.n(300));

	Settings loc;
	loc.bonusMatch = 2;
	Scoring local = make(loc);
	EXPECT_FALSE(local.monotone);
	EXPECT_EQ(2, local.score(1, 2, 40));
	EXPECT_EQ(200, local.perfectScore(100));
	EXPECT_FALSE(local.scoreFilter(201, 100));
	EXPECT_TRUE(local.scoreFilter(200, 100));
	EXPECT_EQ(local.match(255), local.match(300));
	EXPECT_EQ(2, local.match());
}

TEST(Scoring, AliasesShareTheFields) {
	Scoring sc = make(Settings());
	EXPECT_EQ(6, sc.mmpMax);
	EXPECT_EQ(4, sc.gbar);
	sc.gapBarrier = 9;
	EXPECT_EQ(9, sc.gbar);
	Scoring copy(sc);
	copy.penMmcMax = 11;
	EXPECT_EQ(11, copy.mmpMax);
	EXPECT_EQ(6, sc.mmpMax);  // the copy's alias is its own
	EXPECT_EQ(9, copy.gbar);
}

TEST(Scoring, MaxGapsAgainstMinimumScore) {
	Settings s;
	s.rdgConst = 5;
	s.rdgLin = 3;  // open 8, extend 3
	s.rfgConst = 5;
	s.rfgLin = 3;
	Scoring sc = make(s);
	EXPECT_EQ(8, sc.readGapOpen());
	EXPECT_EQ(3, sc.readGapExtend());
	// 0, -8, -11, -14, -17, -20: four positions fit above -18.
	EXPECT_EQ(4, sc.maxReadGaps(-18, 100));
	EXPECT_EQ(4, sc.maxRefGaps(-18, 100));
	EXPECT_EQ(0, sc.maxReadGaps(-7, 100));
	EXPECT_EQ(1, sc.maxReadGaps(-8, 100));

	Settings l = s;
	l.bonusMatch = 2;
	Scoring local = make(l);
	// Perfect 20; read gaps: 20, 12, 9, 6 -> 2 fit above 8. Reference gaps
	// also lose the bonus: 20, 10, 5 -> 1 fits.
	EXPECT_EQ(2, local.maxReadGaps(8, 10));
	EXPECT_EQ(1, local.maxRefGaps(8, 10));
}

// The gap counts against a walk one gap position at a time, over small
// settings; and at the ends of the ranges, where such a walk would take
// billions of steps, against the closed form of the same walk.
TEST(Scoring, MaxGapsMatchAStepByStepWalk) {
	auto walk = [](int64_t perfect, int64_t minsc, int64_t open, int64_t extend) {
		int64_t sc = perfect, steps = 0;
		for (bool first = true; sc >= minsc; first = false, steps++) sc -= first ? open : extend;
		return steps - 1;
	};
	for (int bonus : {0, 1, 3}) {
		for (int rdc : {1, 4}) {
			for (int rdl : {1, 2, 5}) {
				Settings s;
				s.bonusMatch = bonus;
				s.rdgConst = rdc;
				s.rdgLin = rdl;
				s.rfgConst = rdl;
				s.rfgLin = rdc;
				Scoring sc = make(s);
				for (size_t len : {size_t(0), size_t(1), size_t(7)}) {
					const int64_t perfect = (int64_t)len * bonus;
					for (int64_t minsc = perfect + 2; minsc >= perfect - 40; minsc--) {
						EXPECT_EQ(walk(perfect, minsc, rdc + rdl, rdl), sc.maxReadGaps(minsc, len))
						    << bonus << " " << rdc << " " << rdl << " " << len << " " << minsc;
						EXPECT_EQ(walk(perfect, minsc, rdl + rdc + bonus, rdc + bonus),
						          sc.maxRefGaps(minsc, len))
						    << bonus << " " << rdc << " " << rdl << " " << len << " " << minsc;
					}
				}
			}
		}
	}
	Settings big;
	big.bonusMatch = kMaxMatchBonus;
	big.rdgConst = 1;
	big.rdgLin = 1;
	Scoring sc = make(big);
	// Perfect 3,276,800 over 100 bases: one read gap position per point.
	EXPECT_EQ(3276799, sc.maxReadGaps(0, 100));
	EXPECT_EQ(std::numeric_limits<int>::max(), sc.maxReadGaps(-((int64_t)1 << 40), 100));
	// Each reference gap position also loses the bonus: 3276800 / (32768 + 3).
	EXPECT_EQ(99, sc.maxRefGaps(0, 100));
	EXPECT_EQ(std::numeric_limits<int>::max(), make(Settings()).maxReadGaps(MIN_I64, 100));
	EXPECT_EQ(-1, sc.maxReadGaps(MAX_I64, 100));
}

// Values at the top of the int range: sums held at the limit, a quality
// model entry never past its upper value, a bonus that score() converts.
TEST(Scoring, ExtremeValuesStayWithinTheIntRange) {
	const int top = std::numeric_limits<int>::max();
	Settings s;
	s.mmMax = top;
	s.mmMin = 1;
	s.canSplice = top;
	s.noncanSplice = top;
	Scoring sc = make(s);
	EXPECT_EQ(1, sc.mm(0, 2, 0));
	EXPECT_EQ(top, sc.mm(0, 2, 40));  // rounds up to 2^31 in single precision
	EXPECT_EQ(top, sc.canSpl(1000000, 100, 0.0f));
	EXPECT_EQ(top, sc.noncanSpl(1000000, 100, 0.0f));
	Settings bonus;
	bonus.bonusMatch = kMaxMatchBonus;
	Scoring local = make(bonus);
	EXPECT_EQ(kMaxMatchBonus, local.score(1, 2, 40));
	EXPECT_EQ(kMaxMatchBonus, local.match());
	// The perfect score of the longest read fits SAM's 32-bit scores.
	EXPECT_LE((int64_t)kMaxMatchBonus * (int64_t)kMaxAlignableReadLen, (int64_t)top);
	// The first gap position costs open plus extension: up to the int limit.
	Settings gaps;
	gaps.rdgConst = top - 3;
	gaps.rfgLin = top - 5;
	EXPECT_EQ(top, make(gaps).readGapOpen());
	EXPECT_EQ(top, make(gaps).refGapOpen());
}

TEST(Scoring, SplicePenalties) {
	Settings s;
	s.canSplice = 2;
	s.noncanSplice = 12;
	Scoring sc = make(s);
	EXPECT_EQ(2, sc.canSpl(0, 100, 0.0f));
	EXPECT_EQ(10000, sc.noncanSpl(0, 13, 0.0f));
	EXPECT_EQ(12, sc.noncanSpl(0, 14, 0.0f));
	// Short anchor: ruled out when the probability is below -19.
	EXPECT_EQ(10000, sc.canSpl(500, 5, -19.5f));
	EXPECT_EQ(2, sc.canSpl(500, 5, -19.0f));
	struct Case {
		int intron, extra;
	};
	// ln(8103) < 9, ln(8104) > 9: the penalty is -8 + ln(L) truncated, floored at 0.
	const Case cases[] = {{1, 0}, {100, 0}, {2980, 0}, {2981, 0}, {8103, 0},
	                      {8104, 1}, {60000, 3}, {1000000, 5}};
	for (const Case& c : cases) {
		EXPECT_EQ(2 + c.extra, sc.canSpl(c.intron, 100, 0.0f)) << c.intron;
		EXPECT_EQ(12 + c.extra, sc.noncanSpl(c.intron, 20, 0.0f)) << c.intron;
	}
}

TEST(Scoring, NFilterCeilingPerLength) {
	Scoring sc = make(Settings());  // ceiling 0.15 x length
	struct Case {
		const char* read;
		bool pass;
	};
	const Case cases[] = {
		{"ACGTACGTACGTACGTACGT", true},  // 20 bases, ceiling 3
		{"NNNACGTACGTACGTACGTA", true},
		{"NNNNACGTACGTACGTACGT", false},
		{"", true},
	};
	for (const Case& c : cases) {
		size_t ns = 0;
		EXPECT_EQ(c.pass, sc.nFilter(dna(c.read), ns)) << c.read;
	}
	// Counting stops at the first N over the ceiling, and adds to ns.
	size_t ns = 10;
	EXPECT_FALSE(sc.nFilter(dna("NNNNNNNNNNNNNNNNNNNN"), ns));
	EXPECT_EQ(11u, ns);
}

TEST(Scoring, MinimumScoreAndNCeilingPerReadLength) {
	Scoring sc = make(Settings());
	struct Case {
		double len;
		long long minsc;
		int nceil;
	};
	const Case cases[] = {{1, 0, 0}, {7, -1, 1}, {20, -4, 3}, {100, -20, 15},
	                      {101, -20, 15}, {150, -30, 22}};
	for (const Case& c : cases) {
		EXPECT_EQ(c.minsc, sc.scoreMin.f<long long>(c.len)) << c.len;
		EXPECT_EQ(c.nceil, sc.nCeil.f<int>(c.len)) << c.len;
	}
}

TEST(Scoring, NFilterPair) {
	std::string mate50(50, 'A');
	std::string many = std::string(16, 'N') + std::string(34, 'A');
	std::string fifteen = std::string(15, 'N') + std::string(35, 'A');
	SDnaStringExpandable<1024, 2> a = dna(mate50.c_str()), bad = dna(many.c_str()),
	                              ok15 = dna(fifteen.c_str());
	Settings cat;
	cat.nCat = true;
	Scoring sc = make(cat);
	size_t n1 = 0, n2 = 0;
	bool p1 = true, p2 = true;
	sc.nFilterPair(&ok15, &ok15, n1, n2, p1, p2);  // ceiling 15 for each count
	EXPECT_TRUE(p1);
	EXPECT_TRUE(p2);
	n1 = n2 = 0;
	sc.nFilterPair(&a, &bad, n1, n2, p1, p2);
	EXPECT_FALSE(p1);
	EXPECT_FALSE(p2);
	// Absent mate 2: mate 1 judged alone, mate 2 stays failed.
	n1 = n2 = 0;
	sc.nFilterPair(&a, nullptr, n1, n2, p1, p2);
	EXPECT_TRUE(p1);
	EXPECT_FALSE(p2);

	Scoring alone = make(Settings());
	n1 = n2 = 0;
	alone.nFilterPair(&ok15, &a, n1, n2, p1, p2);  // ceiling 7 each
	EXPECT_FALSE(p1);
	EXPECT_TRUE(p2);
}

TEST(Scoring, RefusesSchemesThatRewardErrorsOrBreakInvariants) {
	struct Case {
		const char* what;
		Settings s;
	};
	std::vector<Case> cases;
	auto add = [&](const char* what, auto tweak) {
		Settings s;
		tweak(s);
		cases.push_back({what, s});
	};
	add("negative bonus", [](Settings& s) { s.bonusMatch = -1; });
	add("bonus past the 32-bit perfect score", [](Settings& s) { s.bonusMatch = kMaxMatchBonus + 1; });
	add("zero max mismatch", [](Settings& s) { s.mmType = COST_MODEL_CONSTANT; s.mmMax = 0; s.mmMin = 0; });
	add("negative mismatch", [](Settings& s) { s.mmType = COST_MODEL_CONSTANT; s.mmMax = -3; s.mmMin = -3; });
	add("negative min mismatch", [](Settings& s) { s.mmType = COST_MODEL_ROUNDED; s.mmMin = -1; });
	add("negative N", [](Settings& s) { s.n = -1; });
	add("quality N of 0", [](Settings& s) { s.nType = COST_MODEL_QUALITY; s.n = 0; });
	add("quality min 0", [](Settings& s) { s.mmMin = 0; });
	add("zero read gap", [](Settings& s) { s.rdgConst = 0; });
	add("zero ref gap ext", [](Settings& s) { s.rfgLin = 0; });
	add("bad model", [](Settings& s) { s.mmType = 7; });
	add("read gap open past int", [](Settings& s) { s.rdgConst = 2147483645; });
	add("ref gap open past int", [](Settings& s) { s.rfgConst = 2; s.rfgLin = 2147483646; });
	for (const Case& c : cases) {
		testing::internal::CaptureStderr();
		EXPECT_THROW(make(c.s), int) << c.what;
		EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << c.what;
	}
	Settings zeroN;
	zeroN.n = 0;  // an N that costs nothing earns nothing either
	EXPECT_NO_THROW(make(zeroN));
}
