/*
 * Checks a sorted set of distinct values held in one contiguous block: its growth, order, lookups,
 * copies and block transfer. Small fixed cases pin exact capacities and edges, while two larger
 * tests use the standard library as the reference. Memory is followed through the shared
 * gMemTally, so the tests compare its counts with a reading taken earlier rather than with
 * absolute values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "ds.h"

namespace {

// Before the first insertion ptr() is null and size() is 0, which makes an empty range and so an
// empty vector.
std::vector<size_t> elements(const ESet<size_t>& s) {
	return std::vector<size_t>(s.ptr(), s.ptr() + s.size());
}

TEST(ESet, CapacitiesAndTally) {
	uint64_t before = gMemTally.total(8);
	{
		ESet<size_t> s(8);
		EXPECT_EQ(nullptr, s.ptr());
		EXPECT_EQ(before, gMemTally.total(8));
		struct Step {
			size_t count;  // distinct values inserted so far
			size_t cap;
		};
		// Each growth takes the capacity from c to 2c + 1, starting at 0: the 4th value overflows
		// 3 and gives 7, the 8th overflows 7 and gives 15. Values go in descending from 100, so
		// each one lands in front of all the others.
		const Step steps[] = {{1, 1}, {2, 3}, {3, 3}, {4, 7}, {8, 15}, {16, 31}};
		size_t inserted = 0;
		for (const Step& st : steps) {
			while (inserted < st.count) EXPECT_TRUE(s.insert(100 - inserted++));
			EXPECT_EQ(st.cap, s.capacity()) << st.count;
			// The tally counts elements, not bytes: capacity 7 adds 7.
			EXPECT_EQ(before + st.cap, gMemTally.total(8)) << st.count;
		}
	}
	EXPECT_EQ(before, gMemTally.total(8));
}

TEST(ESet, InsertKeepsOrderAndRejectsDuplicates) {
	ESet<size_t> s;
	EXPECT_TRUE(s.insert(5));
	EXPECT_TRUE(s.insert(1));
	EXPECT_TRUE(s.insert(3));
	EXPECT_EQ((std::vector<size_t>{1, 3, 5}), elements(s));
	EXPECT_FALSE(s.insert(3));
	EXPECT_FALSE(s.insert(5));
	EXPECT_EQ((std::vector<size_t>{1, 3, 5}), elements(s));
	EXPECT_EQ(3u, s.capacity());

	// Clearing keeps the capacity of 3, so lookups must go by the size and not by what was stored
	// before.
	s.clear();
	uint64_t held = gMemTally.total();
	for (size_t v : {1, 3, 5}) EXPECT_FALSE(s.contains(v));
	EXPECT_EQ(3u, s.capacity());
	EXPECT_EQ(held, gMemTally.total());
	EXPECT_TRUE(s.insert(3));  // any insertion into an empty set is new
}

TEST(ESet, ContainsEdges) {
	ESet<size_t> s;
	EXPECT_FALSE(s.contains(0));
	s.insert(7);
	EXPECT_TRUE(s.contains(7));
	EXPECT_FALSE(s.contains(6));
	EXPECT_FALSE(s.contains(8));
	for (size_t v = 0; v < 40; v += 2) s.insert(v);
	EXPECT_FALSE(s.contains(1000));
	EXPECT_TRUE(s.contains(38));
	EXPECT_TRUE(s.contains(0));
	EXPECT_FALSE(s.contains(39));
}

// Both searches agree with std::lower_bound for every size around the switch
// from scanning to bisection, and for probes below, between, on and above.
TEST(ESet, LowerBoundsMatchStd) {
	for (size_t n = 0; n <= 40; n++) {
		ESet<size_t> s;
		std::vector<size_t> ref;
		for (size_t i = 0; i < n; i++) {
			s.insert(10 + 3 * i);
			ref.push_back(10 + 3 * i);
		}
		// Probes run to 3n + 14, seven past the largest element. With n = 2 the set is {10, 13},
		// and probe 11 must give index 1.
		for (size_t probe = 0; probe < 10 + 3 * n + 5; probe++) {
			size_t want = std::lower_bound(ref.begin(), ref.end(), probe) - ref.begin();
			ASSERT_EQ(want, s.scanLoBound(probe)) << n << " " << probe;
			ASSERT_EQ(want, s.bsearchLoBound(probe)) << n << " " << probe;
			ASSERT_EQ(std::binary_search(ref.begin(), ref.end(), probe), s.contains(probe));
		}
	}
}

TEST(ESet, AgainstStdSet) {
	for (uint32_t seed : {1u, 2u, 3u, 4u}) {
		std::mt19937 gen(seed);
		ESet<size_t> s(11);
		std::set<size_t> ref;
		// Ranges of 48 to 168 values are small against 4000 steps, so repeated inserts and
		// successful lookups are common.
		size_t range = 8 + seed * 40;
		for (int step = 0; step < 4000; step++) {
			size_t v = gen() % range;
			int op = gen() % 20;
			if (op == 0) {
				s.clear();
				ref.clear();
			} else if (op < 12) {
				ASSERT_EQ(ref.insert(v).second, s.insert(v)) << step;
			} else {
				ASSERT_EQ(ref.count(v) == 1, s.contains(v)) << step;
			}
			ASSERT_EQ(std::vector<size_t>(ref.begin(), ref.end()), elements(s)) << step;
		}
	}
}

TEST(ESet, XferAndCopies) {
	ESet<size_t> src(3), dst(3);
	for (size_t v = 0; v < 10; v++) src.insert(v);
	dst.insert(42);
	const size_t* block = src.ptr();
	uint64_t before = gMemTally.total(3);
	dst.xfer(src);
	EXPECT_EQ(block, dst.ptr());
	EXPECT_EQ(15u, dst.capacity());
	EXPECT_EQ(10u, dst.size());
	EXPECT_TRUE(dst.contains(9));
	EXPECT_FALSE(dst.contains(42));
	EXPECT_EQ(nullptr, src.ptr());
	EXPECT_EQ(0u, src.capacity());
	EXPECT_EQ(0u, src.size());
	EXPECT_EQ(3, src.cat());
	// Both sets were charged to category 3, with 15 and 1 elements. The block of 15 changes owner
	// without changing the count, and only the old block of 1 is released.
	EXPECT_EQ(before - 1, gMemTally.total(3));
	EXPECT_TRUE(src.insert(1));

	// A list of sets copies its sets as it grows; each copy owns its block.
	EList<ESet<size_t>, 2> rows;
	for (size_t r = 0; r < 9; r++) {
		rows.expand();
		for (size_t v = 0; v <= r; v++) rows.back().insert(v * 10);
	}
	ESet<size_t> copy(rows[8]);
	// The rows hold multiples of 10, so a 5 found in one of them would mean that the copy shares
	// its block.
	copy.insert(5);
	for (size_t r = 0; r < 9; r++) {
		ASSERT_EQ(r + 1, rows[r].size());
		ASSERT_TRUE(rows[r].contains(r * 10));
		ASSERT_FALSE(rows[r].contains(5));
	}
	EXPECT_TRUE(copy.contains(5));
	rows[0] = rows[8];
	EXPECT_EQ(elements(rows[8]), elements(rows[0]));
}

#ifndef NDEBUG
TEST(ESetDeathTest, XferAcrossCategories) {
	EXPECT_DEATH(
	    {
		    ESet<size_t> a(1);
		    ESet<size_t> b(2);
		    a.xfer(b);
	    },
	    "");
}
#endif

}  // namespace
