/*
 * Calls the number parsers directly, without a command line. parseInt and parseInt64 hold a value
 * to the caller's bounds, parse<T> to the range of its type, and parsePair reads two such fields.
 * A refusal prints to standard error and throws an int, so the tests capture std::cerr.
 */
#include <gtest/gtest.h>

#include "opt_parse.h"
#include "opts_test_util.h"

TEST(OptParse, ParseIntTakesWholeNumbersAndChecksBothBounds) {
	StreamCapture cap(std::cerr);
	EXPECT_EQ(-3, parseInt(-5, 5, "m", "-3"));
	EXPECT_EQ(5, parseInt(-5, 5, "m", "5"));
	// The form without an upper bound still has to take the largest int.
	EXPECT_EQ(2147483647, parseInt(1, "m", "2147483647"));
	// 6 only breaks the bound 5, while 3000000000 does not fit an int at all and must not wrap
	// into range.
	for (const char* bad : {"6", "4x", "  -3", "abc", "", "3000000000", "-99999999999", "1.0"}) {
		EXPECT_THROW(parseInt(-5, 5, "m", bad), int) << bad;
	}
	EXPECT_THROW(parseInt(1, "m", nullptr), int);
}

TEST(OptParse, RefusalPrintsMessageThenUsage) {
	// Clears a wrapper name left by an earlier test, which would change the usage or drop the
	// warning expected below.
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
	EXPECT_EQ(INT64_MAX, parseInt64(1, "m", "9223372036854775807"));
	for (const char* bad : {"99999999999999999999999", "0", "-5000000000", "5e9", "12abc"}) {
		EXPECT_THROW(parseInt64(1, "m", bad), int) << bad;
	}
}

// Unchecked beyond the type's range, but the whole text must be the number;
// a refused value says what is wrong with it, then the usage.
TEST(OptParse, ParseTakesWholeValuesOfItsType) {
	EXPECT_EQ(12, parse<int>("12"));
	EXPECT_EQ(-4, parse<int>("-4"));
	EXPECT_EQ(18446744073709551615ull, parse<uint64_t>("18446744073709551615"));
	EXPECT_FLOAT_EQ(0.5f, parse<float>("0.5"));
	EXPECT_DOUBLE_EQ(-0.25, parse<double>("-0.25"));
	EXPECT_DOUBLE_EQ(2000.0, parse<double>("2e3"));
	resetOptions();
	struct Case {
		const char* text;
		const char* err;  // the first line on stderr
	};
	const Case ints[] = {
	    {"12abc", "Error: '12abc' is not a whole number\n"},
	    {"abc", "Error: 'abc' is not a whole number\n"},
	    {" 7", "Error: ' 7' is not a whole number\n"},
	    {"-1", "Error: -1 is too small; the smallest value is 0\n"},
	    {"18446744073709551616", "Error: 18446744073709551616 is too large; the largest value is 18446744073709551615\n"},
	};
	for (const Case& c : ints) {
		StreamCapture cap(std::cerr);
		EXPECT_THROW(parse<uint64_t>(c.text), int) << c.text;
		EXPECT_EQ(c.err + usageGolden() + directRunWarning(), cap.str()) << c.text;
	}
	// 1e999 overflows a double, and nan and inf are refused though the standard conversions accept
	// them.
	for (const char* bad : {"0.5x", "", " 1", "nan", "inf", "1e999"}) {
		StreamCapture cap(std::cerr);
		EXPECT_THROW(parse<double>(bad), int) << bad;
		EXPECT_EQ(0u, cap.str().find("Error: '" + std::string(bad) + "' is not a number\n")) << bad;
	}
}

TEST(OptParse, ParsePairReadsTwoFields) {
	struct Case {
		const char* text;
		uint32_t a, b;
	};
	// A missing or empty second field reads as 0, and fields after the second are dropped: 100,,50
	// gives 100 and 0.
	const Case cases[] = {
	    {"100,50", 100, 50}, {"100,,50", 100, 0}, {"100,50,7", 100, 50}, {"100", 100, 0}, {"100,", 100, 0}, {"", 0, 0},
	};
	for (const Case& c : cases) {
		std::pair<uint32_t, uint32_t> p = parsePair<uint32_t>(c.text, ',');
		EXPECT_EQ(c.a, p.first) << c.text;
		EXPECT_EQ(c.b, p.second) << c.text;
	}
	StreamCapture cap(std::cerr);
	// 4294967296 is one more than a uint32_t holds.
	for (const char* bad : {"100,5x", "-1,5", "100,4294967296"}) {
		EXPECT_THROW(parsePair<uint32_t>(bad, ','), int) << bad;
	}
}
