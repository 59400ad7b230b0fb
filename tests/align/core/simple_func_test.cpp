/*
 * Checks a small function object that computes a constant, linear, square root or logarithmic
 * term, clamps it and converts it to the caller's result type. The tests cover evaluation, the
 * results for values no integer can hold, parsing from comma-separated text with defaults, and the
 * uninitialised state. A function needs a type before it can be evaluated; otherwise evaluation
 * throws an int.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>

#include "simple_func.h"

TEST(SimpleFunc, EvaluatesEachKindClampedAndTruncated) {
	struct Case {
		int type;
		// The value is c + k * g(x), held between mn and mx, where g is x itself, its square root
		// or its natural log; a constant ignores k and x.
		double mn, mx, c, k, x;
		int expect;
	};
	// Truncation is toward zero: -2.9 gives -2, where flooring would give -3. With crossed bounds
	// of 10 and 3 the minimum wins.
	const Case cases[] = {
		{SIMPLE_FUNC_CONST, -DBL_MAX, DBL_MAX, 7.9, 100.0, 50.0, 7},
		{SIMPLE_FUNC_CONST, 0.0, 5.0, 7.0, 0.0, 1.0, 5},          // clamped high
		{SIMPLE_FUNC_LINEAR, -DBL_MAX, DBL_MAX, 0.0, 0.15, 100.0, 15},
		{SIMPLE_FUNC_LINEAR, -DBL_MAX, DBL_MAX, 0.0, -0.2, 101.0, -20},  // -20.2
		{SIMPLE_FUNC_LINEAR, -DBL_MAX, DBL_MAX, 2.9, 0.0, 3.0, 2},
		{SIMPLE_FUNC_LINEAR, -DBL_MAX, DBL_MAX, -2.9, 0.0, 3.0, -2},
		{SIMPLE_FUNC_SQRT, -DBL_MAX, DBL_MAX, 1.0, 2.0, 16.0, 9},
		{SIMPLE_FUNC_LOG, -DBL_MAX, DBL_MAX, -8.0, 1.0, 1.0, -8},
		{SIMPLE_FUNC_LINEAR, 10.0, 3.0, 0.0, 1.0, 5.0, 10},        // min above max
		{SIMPLE_FUNC_LOG, -DBL_MAX, DBL_MAX, -8.0, 1.0, 0.0, INT_MIN},  // -inf
		{SIMPLE_FUNC_SQRT, -DBL_MAX, DBL_MAX, 0.0, 1.0, -4.0, INT_MAX}, // NaN
		{SIMPLE_FUNC_LINEAR, -DBL_MAX, DBL_MAX, 0.0, 1.0, 1e30, INT_MAX},  // saturates
	};
	for (const Case& c : cases) {
		SimpleFunc f;
		f.init(c.type, c.mn, c.mx, c.c, c.k);
		EXPECT_EQ(c.expect, f.f<int>(c.x)) << "type " << c.type << " x " << c.x;
	}
}

TEST(SimpleFunc, SentinelsConvertToLimitsOfEachResultType) {
	SimpleFunc lg;
	lg.init(SIMPLE_FUNC_LOG, -8.0, 1.0);
	// ln 0 is minus infinity, which becomes the lowest value of the result type: INT64_MIN when
	// signed, 0 when unsigned.
	EXPECT_EQ(INT64_MIN, lg.f<long long>(0.0));
	EXPECT_EQ(0u, lg.f<unsigned long>(0.0));
	SimpleFunc sq;
	sq.init(SIMPLE_FUNC_SQRT, 0.0, 1.0);
	// The square root of -1 is NaN, which goes to the top of the range. The unsigned check relies
	// on a 64-bit unsigned long.
	EXPECT_EQ(INT64_MAX, sq.f<long long>(-1.0));
	EXPECT_EQ(UINT64_MAX, sq.f<unsigned long>(-1.0));
	// A negative value as an unsigned result saturates at 0.
	SimpleFunc neg;
	neg.init(SIMPLE_FUNC_CONST, -5.0, 0.0);
	EXPECT_EQ(0u, neg.f<unsigned long>(3.0));
}

TEST(SimpleFunc, ParseFillsMissingPartsFromDefaults) {
	// Text and default arguments share one order: constant, coefficient, minimum, maximum. Here
	// the text supplies only the constant.
	SimpleFunc f = SimpleFunc::parse("L,1", 0, 1024, 1024, DBL_MAX);
	EXPECT_EQ(SIMPLE_FUNC_LINEAR, f.getType());
	EXPECT_EQ(1.0, f.getConst());
	EXPECT_EQ(1024.0, f.getCoeff());
	EXPECT_EQ(1024.0, f.getMin());
	EXPECT_EQ(DBL_MAX, f.getMax());

	SimpleFunc g = SimpleFunc::parse("G,-8,1,0,5,99", 0, 0, 0, 0);
	EXPECT_EQ(SIMPLE_FUNC_LOG, g.getType());
	// Unclamped, -8 + ln(1e9) is about 12.7.
	EXPECT_EQ(5, g.f<int>(1e9));  // clamped to the fifth token; sixth ignored

	// An empty token between commas reads as 0; a trailing comma adds none.
	SimpleFunc h = SimpleFunc::parse("Linear,,2,", 9, 9, -DBL_MAX, DBL_MAX);
	EXPECT_EQ(0.0, h.getConst());
	EXPECT_EQ(2.0, h.getCoeff());
	EXPECT_EQ(-DBL_MAX, h.getMin());

	// Out-of-range bounds read as the unbounded sentinels, not as 0.
	SimpleFunc u = SimpleFunc::parse("L,0,1,-1e999,1e999", 0, 0, 0, 0);
	EXPECT_EQ(-DBL_MAX, u.getMin());
	EXPECT_EQ(DBL_MAX, u.getMax());
	// Bounds misread as 0 would clamp this to 0 instead of 0 + 1 * 40.
	EXPECT_EQ(40, u.f<int>(40.0));

	SimpleFunc e = SimpleFunc::parse("", 1, 2, 3, 4);
	// Without a type the default numbers are still stored, but evaluation is refused.
	EXPECT_FALSE(e.initialized());
	EXPECT_EQ(1.0, e.getConst());
	EXPECT_EQ(4.0, e.getMax());
	EXPECT_THROW(e.f<int>(10.0), int);
}

TEST(SimpleFunc, BadTypeNameIsRefused) {
	testing::internal::CaptureStderr();
	EXPECT_THROW(SimpleFunc::parse("X,1,2", 0, 0, 0, 0), int);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ("Error: Bad function type 'X'.  Should be C (constant), L (linear), "
	          "S (square root) or G (natural log).\n", err);
	EXPECT_THROW(SimpleFunc::parseType("linear"), int);  // case-sensitive
	EXPECT_EQ(SIMPLE_FUNC_SQRT, SimpleFunc::parseType("Sqrt"));
	EXPECT_EQ(SIMPLE_FUNC_CONST, SimpleFunc::parseType("C"));
}

TEST(SimpleFunc, ResetKeepsNumbers) {
	SimpleFunc f;
	f.init(SIMPLE_FUNC_LINEAR, 1.0, 2.0);
	// Only the type is cleared; setting it again brings back 1 + 2 * 3 = 7.
	f.reset();
	EXPECT_FALSE(f.initialized());
	EXPECT_THROW(f.f<int>(3.0), int);
	f.setType(SIMPLE_FUNC_LINEAR);
	EXPECT_EQ(7, f.f<int>(3.0));
}
