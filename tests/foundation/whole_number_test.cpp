#include <gtest/gtest.h>

#include <sstream>

#include "whole_number.h"

namespace {

// Every text against the types of the programs' options: what it parses
// to, or why it is refused.
TEST(WholeNumber, TextsAgainstEachType) {
	struct Case {
		const char* text;
		WholeNumber i32, u32, u64;
		int64_t value;  // when accepted
	};
	const WholeNumber OK = WholeNumber::OK, NW = WholeNumber::NOT_WHOLE,
	                  LO = WholeNumber::TOO_SMALL, HI = WholeNumber::TOO_LARGE;
	const Case cases[] = {
	    {"0", OK, OK, OK, 0},
	    {"12", OK, OK, OK, 12},
	    {"+7", OK, OK, OK, 7},
	    {"-0", OK, OK, OK, 0},
	    {"-1", OK, LO, LO, -1},
	    {"2147483647", OK, OK, OK, 2147483647},
	    {"2147483648", HI, OK, OK, 2147483648LL},
	    {"-2147483648", OK, LO, LO, -2147483648LL},
	    {"-2147483649", LO, LO, LO, 0},
	    {"4294967295", HI, OK, OK, 4294967295LL},
	    {"4294967296", HI, HI, OK, 4294967296LL},
	    {"99999999999", HI, HI, OK, 99999999999LL},
	    {"18446744073709551616", HI, HI, HI, 0},
	    {"-99999999999999999999999", LO, LO, LO, 0},
	    {"", NW, NW, NW, 0},
	    {"-", NW, NW, NW, 0},
	    {"12abc", NW, NW, NW, 0},
	    {"abc", NW, NW, NW, 0},
	    {" 5", NW, NW, NW, 0},
	    {"5 ", NW, NW, NW, 0},
	    {"1.5", NW, NW, NW, 0},
	    {"0x10", NW, NW, NW, 0},
	    {"--3", NW, NW, NW, 0},
	    {"1e3", NW, NW, NW, 0},
	};
	for (const Case& c : cases) {
		int32_t i = -99;
		uint32_t u = 99;
		uint64_t w = 99;
		EXPECT_EQ(c.i32, parseWhole<int32_t>(c.text, i)) << c.text;
		EXPECT_EQ(c.u32, parseWhole<uint32_t>(c.text, u)) << c.text;
		EXPECT_EQ(c.u64, parseWhole<uint64_t>(c.text, w)) << c.text;
		// Untouched when refused.
		EXPECT_EQ(c.i32 == OK ? c.value : -99, i) << c.text;
		EXPECT_EQ(c.u32 == OK ? (uint32_t)c.value : 99u, u) << c.text;
		EXPECT_EQ(c.u64 == OK ? (uint64_t)c.value : 99u, w) << c.text;
	}
	uint64_t big = 0;
	EXPECT_EQ(OK, parseWhole<uint64_t>("18446744073709551615", big));
	EXPECT_EQ(UINT64_MAX, big);
	int64_t least = 0;
	EXPECT_EQ(OK, parseWhole<int64_t>("-9223372036854775808", least));
	EXPECT_EQ(INT64_MIN, least);
	EXPECT_EQ(LO, parseWhole<int64_t>("-9223372036854775809", least));
	int32_t none = 0;
	EXPECT_EQ(NW, parseWhole<int32_t>(nullptr, none));
}

// The option form: the rule's message for values below the minimum or
// above a bound of the option; what is wrong with the text first when it is
// no whole number of the type at all.
TEST(WholeNumber, OptionMessages) {
	struct Case {
		const char* text;
		bool ok;
		const char* err;
	};
	const Case cases[] = {
	    {"5", true, ""},
	    {"0", false, "m must be at least 1\n"},
	    {"-1", false, "m must be at least 1\n"},
	    {"12abc", false, "Error: '12abc' is not a whole number\nm must be at least 1\n"},
	    {"", false, "Error: '' is not a whole number\nm must be at least 1\n"},
	    {"99999999999", false,
	     "Error: 99999999999 is too large; the largest value is 4294967295\nm must be at least 1\n"},
	};
	for (const Case& c : cases) {
		std::ostringstream err;
		uint32_t v = 0;
		EXPECT_EQ(c.ok, parseOptionNumber<uint32_t>(c.text, 1, UINT32_MAX, "m must be at least 1", err, v))
		    << c.text;
		EXPECT_EQ(c.err, err.str()) << c.text;
		EXPECT_EQ(c.ok ? 5u : 0u, v) << c.text;
	}
	// Above an upper bound of the option itself: only the rule.
	std::ostringstream err;
	int v = 0;
	EXPECT_FALSE(parseOptionNumber<int>("6", -5, 5, "between -5 and 5", err, v));
	EXPECT_EQ("between -5 and 5\n", err.str());
}

}  // namespace
