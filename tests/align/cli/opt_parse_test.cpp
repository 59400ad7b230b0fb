#include <gtest/gtest.h>

#include "opt_parse.h"
#include "opts_test_util.h"

TEST(OptParse, ParseIntTakesLeadingNumberAndChecksBothBounds) {
	StreamCapture cap(std::cerr);
	EXPECT_EQ(4, parseInt(1, "m", "4x"));
	EXPECT_EQ(-3, parseInt(-5, 5, "m", "  -3"));
	EXPECT_EQ(5, parseInt(-5, 5, "m", "5"));
	EXPECT_EQ(0, parseInt(0, "m", "abc"));
	EXPECT_THROW(parseInt(-5, 5, "m", "6"), int);
	EXPECT_THROW(parseInt(1, "m", "3000000000"), int);
	EXPECT_THROW(parseInt(1, "m", "x"), int);
}

TEST(OptParse, RefusalPrintsMessageThenUsage) {
	resetOptions();
	StreamCapture cap(std::cerr);
	StreamCapture out(std::cout);
	try {
		parseInt(1, "too small", "0");
		FAIL() << "no throw";
	} catch (int n) {
		EXPECT_EQ(1, n);
	}
	EXPECT_EQ("too small\n" + usageGolden() + directRunWarning(), cap.str());
	EXPECT_EQ("", out.str());
}

TEST(OptParse, ParseInt64HoldsValuesBeyond32Bits) {
	StreamCapture cap(std::cerr);
	EXPECT_EQ(5000000000LL, parseInt64(1, "m", "5000000000"));
	EXPECT_EQ(INT64_MAX, parseInt64(1, "m", "99999999999999999999999"));
	EXPECT_THROW(parseInt64(1, "m", "0"), int);
	EXPECT_THROW(parseInt64(1, "m", "-5000000000"), int);
}

TEST(OptParse, ParseConvertsWithoutChecks) {
	EXPECT_EQ(12, parse<int>("12abc"));
	EXPECT_EQ(0, parse<int>("abc"));
	EXPECT_EQ(7u, parse<uint32_t>(" 7"));
	EXPECT_EQ(18446744073709551615ull, parse<uint64_t>("-1"));
	EXPECT_FLOAT_EQ(0.5f, parse<float>("0.5"));
	EXPECT_DOUBLE_EQ(-0.25, parse<double>("-0.25x"));
}

TEST(OptParse, ParsePairReadsTwoFields) {
	struct Case {
		const char* text;
		uint32_t a, b;
	};
	const Case cases[] = {
	    {"100,50", 100, 50}, {"100,,50", 100, 0}, {"100,50,7", 100, 50}, {"100", 100, 0}, {"100,", 100, 0}, {"", 0, 0},
	};
	for (const Case& c : cases) {
		std::pair<uint32_t, uint32_t> p = parsePair<uint32_t>(c.text, ',');
		EXPECT_EQ(c.a, p.first) << c.text;
		EXPECT_EQ(c.b, p.second) << c.text;
	}
}
