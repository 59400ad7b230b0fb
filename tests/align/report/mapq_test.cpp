#include <gtest/gtest.h>

#include <memory>

#include "mapq.h"

namespace {

// Minimum score -0.6 x length: -60 for 100 bases.
struct Fixture {
	explicit Fixture(int bonus) : sc(makeScoring(bonus)) { minsc.init(SIMPLE_FUNC_LINEAR, 0.0, -0.6); }

	static Scoring makeScoring(int bonus) {
		SimpleFunc smin, nceil;
		smin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.6);
		nceil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
		return Scoring(bonus, COST_MODEL_QUALITY, 6, 2, smin, nceil,
		               COST_MODEL_CONSTANT, 1, false, 5, 5, 3, 3, 4, 0, 3);
	}

	int64_t run(int version, const AlnSetSumm& s, bool canMax = false,
	            size_t rdlen = 100, size_t ordlen = 0) const {
		std::unique_ptr<Mapq> m(new_mapq(version, minsc, sc));
		AlnFlags fl(7, canMax, false, false, true, true, true, true, false, true, false);
		char buf[16] = {0};
		return m->mapq(s, fl, true, rdlen, ordlen, buf);
	}

	SimpleFunc minsc;
	Scoring sc;
};

AlnScore S(int64_t v) { return AlnScore(v, 0, 0, 0); }
AlnScore NONE() { return AlnScore(); }

// Unpaired summary of mate 1.
AlnSetSumm unp(AlnScore best, AlnScore sec, bool exhausted) {
	AlnSetSumm s;
	s.init(best, sec, NONE(), NONE(), NONE(), NONE(), sec.valid() ? 1 : 0, 0,
	       false, exhausted, false, -1, -1);
	return s;
}

}  // namespace

TEST(Mapq, UniqueUnexhaustedReadGets255FromEveryModel) {
	Fixture f(0);
	for (int v : {1, 2, 3}) {
		EXPECT_EQ(255, f.run(v, unp(S(-5), NONE(), false))) << v;
		EXPECT_NE(255, f.run(v, unp(S(-5), NONE(), true))) << v;
		EXPECT_NE(255, f.run(v, unp(S(-5), NONE(), false), true)) << v;  // canMax
	}
}

TEST(Mapq, Version2EndToEndLadders) {
	Fixture f(0);
	struct Case {
		int64_t best, sec;  // sec 1 means none
		int64_t expect;
	};
	const Case cases[] = {
		// No second best, exhausted: bestOver against range 60.
		{0, 1, 42}, {-11, 1, 42},
		{-12, 1, 40},  // 48 is below 60 x 0.8f
		{-18, 1, 40}, {-23, 1, 24},
		{-24, 1, 23}, {-30, 1, 23}, {-35, 1, 8}, {-36, 1, 3},
		{-37, 1, 3}, {-41, 1, 3}, {-42, 1, 0},  // 18 < 60 x 0.3f
		{-60, 1, 0},
		// With a second best.
		{-6, -30, 18},   // bestDiff 24 misses 0.4f of 60: 0.3 band, bestOver 54
		{0, -60, 39},    // top band, bestOver equal to the range
		{-1, -60, 33},   // top band, bestOver below the range
		{0, -30, 35},    // 0.5 band, perfect
		{-5, -35, 25},   // 0.5 band, bestOver 55 >= 0.84
		{-15, -45, 16},  // 0.5 band, bestOver 45 >= 0.68
		{-25, -55, 5},   // 0.5 band
		{-7, -13, 6},    // bestDiff 6 misses 0.1f of 60: below the bands
		{-7, -14, 12},   // 0.1 band, bestOver 53 >= 0.88
		{-19, -26, 7},   // 0.1 band, bestOver 41 >= 0.67
		{-20, -27, 0},   // 0.1 band, bestOver 40 misses 0.67f
		{-10, -15, 6},   // below the bands, bestDiff 5, bestOver 50 >= 0.67
		{-30, -35, 2},
		{-10, -10, 1},   // equal best and second best
		{-30, -30, 0},
	};
	for (const Case& c : cases) {
		AlnScore sec = c.sec == 1 ? NONE() : S(c.sec);
		EXPECT_EQ(c.expect, f.run(2, unp(S(c.best), sec, true)))
		    << "best " << c.best << " sec " << c.sec;
	}
}

TEST(Mapq, Version2LocalLadders) {
	Fixture f(2);  // perfect 200, minimum -60, range 260
	struct Case {
		int64_t best, sec;
		int64_t expect;
	};
	const Case cases[] = {
		{200, 1, 44}, {149, 1, 44}, {148, 1, 42}, {122, 1, 42}, {121, 1, 41},
		{70, 1, 36}, {69, 1, 28}, {45, 1, 28}, {44, 1, 24}, {19, 1, 24}, {18, 1, 22},
		{200, 0, 38},   // bestDiff 200 is 0.77 of the range
		{200, 170, 31}, // bestDiff 30: 0.1 band, at the range
		{100, 60, 14},  // bestDiff 40: 0.1 band, bestOver 160 >= 0.5
		{10, -30, 2},   // bestDiff |10| - |-30| = 20: below the bands
		{10, 5, 2},     // below bands, bestOver 70 < 0.5 of 260
		{150, 145, 11},
		{100, 100, 1},
		{-10, -10, 0},
	};
	for (const Case& c : cases) {
		AlnScore sec = c.sec == 1 ? NONE() : S(c.sec);
		EXPECT_EQ(c.expect, f.run(2, unp(S(c.best), sec, true)))
		    << "best " << c.best << " sec " << c.sec;
	}
}

TEST(Mapq, Version2ZeroRangeAndPairs) {
	// A zero range reaches every band at once.
	SimpleFunc zero;
	zero.init(SIMPLE_FUNC_CONST, 0.0, 0.0);
	Fixture e2e(0), loc(2);
	e2e.minsc = zero;
	EXPECT_EQ(39, e2e.run(2, unp(S(0), S(0), true)));
	SimpleFunc twoHundred;
	twoHundred.init(SIMPLE_FUNC_LINEAR, 0.0, 2.0);
	loc.minsc = twoHundred;
	EXPECT_EQ(40, loc.run(2, unp(S(200), S(200), true)));

	// A concordant pair sums both mates' perfect and minimum scores (range
	// 120) and reads the pair scores.
	Fixture f(0);
	AlnSetSumm pr;
	pr.init(S(0), NONE(), S(0), NONE(), S(-30), NONE(), 0, 0, true, true, true, -1, -1);
	EXPECT_EQ(40, f.run(2, pr, false, 100, 100));  // bestOver 90 = 0.75 of 120
	EXPECT_EQ(23, f.run(2, pr, false, 100, 0));    // alone: 30 of 60
}

TEST(Mapq, Version1Sixths) {
	Fixture f(0);
	struct Case {
		int64_t best, sec;
		int64_t expect;
	};
	const Case cases[] = {
		// No second best: t2 = -19.992, t3 = -29.988.
		{0, 1, 37}, {-19, 1, 37}, {-20, 1, 25}, {-29, 1, 25}, {-30, 1, 10},
		// Second best: multiples of 60 x 0.1666 = 9.996.
		{0, -50, 6}, {0, -49, 5}, {0, -40, 5}, {0, -39, 4}, {0, -30, 4},
		{0, -20, 3}, {0, -19, 2}, {0, -10, 2}, {0, -9, 1}, {-10, -10, 1},
	};
	for (const Case& c : cases) {
		AlnScore sec = c.sec == 1 ? NONE() : S(c.sec);
		EXPECT_EQ(c.expect, f.run(1, unp(S(c.best), sec, true)))
		    << "best " << c.best << " sec " << c.sec;
	}
	SimpleFunc zero;
	zero.init(SIMPLE_FUNC_CONST, 0.0, 0.0);
	f.minsc = zero;
	EXPECT_EQ(6, f.run(1, unp(S(0), S(0), true)));  // zero range
	EXPECT_EQ(6, f.run(7, unp(S(0), S(0), true)));  // unknown versions use v1
}

TEST(Mapq, Version3Tables) {
	Fixture f(0);
	struct Case {
		int64_t best, sec;
		int64_t expect;
	};
	const Case cases[] = {
		{0, 1, 44},       // perfect, no second best
		{0, -10, 2},      // perfect with a second best: unp_sec_perf[0]
		{-10, 1, 41},     // bin 2.17 -> 2
		{-60, 1, 0},
		{-3, 1, 42},      // bin 1.0
		{-10, -40, 16},   // diff bin 5.5 -> 5, best bin 2
		{-30, -30, 0},    // diff bin 0, best bin 5
		{-6, -12, 14},    // diff bin 1.5 -> 1, best bin 1.5 -> 1
	};
	for (const Case& c : cases) {
		AlnScore sec = c.sec == 1 ? NONE() : S(c.sec);
		EXPECT_EQ(c.expect, f.run(3, unp(S(c.best), sec, true)))
		    << "best " << c.best << " sec " << c.sec;
	}
	AlnSetSumm pr;
	pr.init(S(-50), S(-50), S(-50), NONE(), S(-100), S(-100), 1, 0, true, false, false, -1, -1);
	EXPECT_EQ(44, f.run(3, pr));
}
