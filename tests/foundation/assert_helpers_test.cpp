// The failure messages of the checks, captured from a child process, and the
// numeric limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "assert_helpers.h"
#include "limit.h"

#ifndef NDEBUG
using AssertDeathTest = ::testing::Test;

// Each failing check runs in a child process, whose stderr is matched against the pattern.
// Swapping the buffer of std::cout there leaves the parent's output alone.
TEST(AssertDeathTest, MessagesNameValuesAndPlace) {
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The message goes to standard output; route it to stderr for matching.
	auto run = [](auto&& fn) {
		std::cout.rdbuf(std::cerr.rdbuf());
		fn();
	};
	EXPECT_DEATH(run([] { assert_eq(10, 11); }),
	             "assert_eq: expected \\(10, 0xa\\) got \\(11, 0xb\\)\n.*assert_helpers_test.cpp:[0-9]+");
	// The hexadecimal form of -1 shows the 32-bit two's complement pattern, without a sign.
	EXPECT_DEATH(run([] { assert_neq(-1, -1); }),
	             "assert_neq: expected not \\(-1, 0xffffffff\\) got \\(-1, 0xffffffff\\)");
	// Characters print as themselves even in the hexadecimal position, which gives 0xx for 'x'.
	EXPECT_DEATH(run([] { unsigned char a = 'x', b = 'y'; assert_eq(a, b); }),
	             "assert_eq: expected \\(x, 0xx\\) got \\(y, 0xy\\)");
	EXPECT_DEATH(run([] { assert_lt(3, 2); }), "assert_lt: expected \\(3\\) < \\(2\\)");
	EXPECT_DEATH(run([] { assert_leq(3, 2); }), "assert_leq: expected \\(3\\) <= \\(2\\)");
	EXPECT_DEATH(run([] { assert_gt(2, 3); }), "assert_gt: expected \\(2\\) > \\(3\\)");
	EXPECT_DEATH(run([] { assert_geq(2, 3); }), "assert_geq: expected \\(2\\) >= \\(3\\)");
	EXPECT_DEATH(run([] { assert_range(0, 4, 5); }), "assert_range: \\(5\\) not in  \\[0, 4\\]");
	EXPECT_DEATH(run([] { assert_in('c', "ab"); }), "assert_in: \\(c\\) not in  \\(ab\\)");
	// The terminating zero of the string does not count as one of its characters, so '\0' is not
	// found in "".
	EXPECT_DEATH(run([] { assert_in('\0', ""); }), "assert_in: ");
}

// Both ends of a range belong to it, and a NaN passes because it compares neither below nor above
// a bound. The anchored pattern makes the test fail if a check prints anything besides the final
// word.
TEST(AssertDeathTest, PassingChecksDoNothing) {
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	// In a child, with the checks' output routed to stderr: passing checks
	// neither stop the process nor print anything.
	EXPECT_EXIT(
	    {
		    std::cout.rdbuf(std::cerr.rdbuf());
		    assert_range(0, 4, 4);
		    assert_range(0, 4, 0);
		    assert_range(0.0f, 1.0f, std::nanf(""));
		    assert_in('b', "abc");
		    assert_eq(1u, 1u);
		    assert_neq(1, 2);
		    assert_lt(1, 2);
		    assert_leq(2, 2);
		    assert_gt(2, 1);
		    assert_geq(2, 2);
		    std::cerr << "checked";
		    std::exit(0);
	    },
	    ::testing::ExitedWithCode(0), "^checked$");
}
#endif

TEST(LimitTest, ExtremesOfEachType) {
	EXPECT_EQ(MAX_U8, 0xffu);
	EXPECT_EQ(MAX_U16, 0xffffu);
	EXPECT_EQ(MAX_U32, 0xffffffffu);
	EXPECT_EQ(MAX_U64, 0xffffffffffffffffull);
	// Holds only where size_t has 64 bits.
	EXPECT_EQ(MAX_SIZE_T, MAX_U64);
	EXPECT_EQ(MIN_I, MIN_I32);
	EXPECT_EQ(MAX_I, MAX_I32);
	EXPECT_EQ(MIN_I8, -128);
	EXPECT_EQ(MAX_I16, 32767);
	// Taken from numeric_limits because the smallest 64-bit value cannot be written as a plain
	// negated literal: its positive counterpart does not fit the type.
	EXPECT_EQ(MIN_I64, std::numeric_limits<int64_t>::min());
	EXPECT_EQ(MAX_I64, 0x7fffffffffffffffll);
	EXPECT_EQ(MIN_U8 + MIN_U16 + MIN_U32 + MIN_U64 + MIN_SIZE_T, 0u);
}
