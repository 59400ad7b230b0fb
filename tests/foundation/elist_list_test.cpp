// Lists of lists and of sets: growth that moves inner containers, reuse that
// keeps their storage, categories and the tally; list slices.
#include "elist_list.h"
#include "elist_slice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>

namespace {

// Category totals are compared with what they were when the checker was made.
class TallyDelta {
public:
	explicit TallyDelta(int cat) : cat_(cat), base_(gMemTally.total(cat)) {}
	uint64_t now() const { return gMemTally.total(cat_) - base_; }

private:
	int cat_;
	uint64_t base_;
};

TEST(ELListTest, FirstExpandAllocatesOuterBlockOnly) {
	TallyDelta tally(6);
	{
		ELList<int> l(6);
		EXPECT_EQ(0u, l.size());
		l.resize(0);
		EXPECT_EQ(0u, tally.now());
		l.expand();
		EXPECT_EQ(1u, l.size());
		EXPECT_EQ(128u, tally.now());  // 128 inner lists, none with a block
		EXPECT_TRUE(l[0].null());
		l[0].push_back(7);
		EXPECT_EQ(128u + 128u, tally.now());
	}
	EXPECT_EQ(0u, tally.now());
}

// The category peak is process-wide and never falls: each run of this test
// counts in a category that no earlier run used, so the peak it reads is its
// own (categories from 200 up are not used elsewhere).
int freshCategory() {
	static int next = 200;
	const int cat = next;
	next = next == MemoryTally::kCategories - 1 ? 200 : next + 1;
	return cat;
}

TEST(ELListTest, GrowthMovesInnerListsWithoutCopying) {
	const int cat = freshCategory();
	TallyDelta tally(cat);
	{
		ELList<int> l(cat);
		const int* blocks[128];
		for (int i = 0; i < 128; i++) {
			l.expand();
			l[i].push_back(i);
			l[i].push_back(-i);
			blocks[i] = l[i].ptr();
		}
		EXPECT_EQ(128u + 128u * 128u, tally.now());
		const uint64_t peakBefore = gMemTally.peak(cat);
		l.expand();  // 129th: outer capacity 257
		EXPECT_EQ(129u, l.size());
		EXPECT_EQ(257u + 128u * 128u, tally.now());
		// Both outer blocks were counted while the inner lists moved.
		EXPECT_GE(gMemTally.peak(cat), peakBefore + 257u);
		for (int i = 0; i < 128; i++) {
			ASSERT_EQ(blocks[i], l[i].ptr()) << i;
			ASSERT_EQ(2u, l[i].size());
			EXPECT_EQ(i, l[i][0]);
			EXPECT_EQ(-i, l[i][1]);
			EXPECT_EQ(cat, l[i].cat());
		}
		EXPECT_TRUE(l[128].null());
		EXPECT_EQ(cat, l[128].cat());
		l.resize(1000);  // from 257: 515, doubled to 1030
		EXPECT_EQ(1030u + 128u * 128u, tally.now());
		EXPECT_EQ(blocks[5], l[5].ptr());
		EXPECT_EQ(cat, l[999].cat());
	}
	EXPECT_EQ(0u, tally.now());
}

TEST(ELListTest, ReuseKeepsInnerStorageUnlessOuterBlockGrows) {
	TallyDelta tally(0);
	{
		ELList<uint32_t> l;
		l.resize(10);
		for (size_t i = 3; i < 10; i++) {
			for (uint32_t v = 0; v <= i; v++) l[i].push_back(v * 10);
		}
		const uint32_t* kept = l[9].ptr();
		l.resize(3);
		EXPECT_EQ(3u, l.size());
		l.resize(10);
		EXPECT_EQ(kept, l[9].ptr());
		for (size_t i = 3; i < 10; i++) {
			ASSERT_EQ(i + 1, l[i].size());
			EXPECT_EQ(i * 10, l[i].back());
		}
		l.resize(3);
		l.resize(300);  // above the capacity: 3..299 come back fresh
		EXPECT_EQ(300u, l.size());
		for (size_t i = 3; i < 300; i++) {
			ASSERT_TRUE(l[i].null()) << i;
			ASSERT_EQ(0u, l[i].size());
		}
		// 514 inner lists; lists 3..9 gave their blocks back.
		EXPECT_EQ(514u, tally.now());
		EXPECT_EQ(0, l[299].cat());
	}
	EXPECT_EQ(0u, tally.now());
}

TEST(ELListTest, ResizeWithoutBlockAboveFirstCapacity) {
	TallyDelta tally(9);
	{
		ELList<char, 128, 4> l(9);
		l.resize(5);  // 4 inner lists first, then 9
		EXPECT_EQ(5u, l.size());
		EXPECT_EQ(9u, tally.now());
		EXPECT_EQ(9, l.front().cat());
		EXPECT_EQ(128u, l.front().capacity());
	}
	EXPECT_EQ(0u, tally.now());
}

TEST(ELSetTest, GrowthMovesSetsAndKeepsCategory) {
	TallyDelta tally(6);
	{
		ELSet<size_t> s(6);
		s.resize(128);
		for (size_t i = 0; i < 128; i++) {
			s[i].insert(i);
			s[i].insert(1000 - i);
		}
		const size_t* block = s[77].ptr();
		EXPECT_EQ(128u + 128u * 3u, tally.now());  // sets of capacity 3
		s.resize(129);
		EXPECT_EQ(257u + 128u * 3u, tally.now());
		EXPECT_EQ(block, s[77].ptr());
		EXPECT_TRUE(s[77].contains(77));
		EXPECT_TRUE(s[77].contains(923));
		EXPECT_FALSE(s[77].contains(76));
		EXPECT_EQ(6, s[128].cat());
		EXPECT_EQ(nullptr, s[128].ptr());
		s.resize(2);
		s.resize(129);
		EXPECT_TRUE(s[100].contains(100));  // lowered size clears nothing
	}
	EXPECT_EQ(0u, tally.now());
}

TEST(EListSliceTest, WindowReadsAndWritesItsList) {
	EList<uint32_t, 16> list;
	for (uint32_t i = 0; i < 10; i++) list.push_back(i * 3);
	EListSlice<uint32_t, 16> none;
	EXPECT_FALSE(none.valid());
	EXPECT_EQ(0u, none.size());
	EListSlice<uint32_t, 16> empty(list, 4, 0);
	EXPECT_FALSE(empty.valid());

	EListSlice<uint32_t, 16> s(list, 2, 3);
	ASSERT_TRUE(s.valid());
	EXPECT_EQ(3u, s.size());
	EXPECT_EQ(6u, s[0]);
	EXPECT_EQ(12u, s.get(2));
	s[1] = 99;
	EXPECT_EQ(99u, list[3]);
	const EListSlice<uint32_t, 16>& cs = s;
	EXPECT_EQ(99u, cs[1]);

	// The slice follows the list into its new block.
	const uint32_t* old = list.ptr();
	for (uint32_t i = 10; i < 40; i++) list.push_back(i);
	ASSERT_NE(old, list.ptr());
	list[4] = 123;
	EXPECT_EQ(123u, s[2]);
}

#ifndef NDEBUG
// Checks print on standard output; route it to standard error for matching.
template <typename F>
void withCoutOnCerr(F fn) {
	std::cout.rdbuf(std::cerr.rdbuf());
	fn();
}

TEST(ELListDeathTest, AccessOutsideTheSizeStops) {
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH(withCoutOnCerr([] { ELList<int> l; l.front(); }), "assert_gt");
	EXPECT_DEATH(withCoutOnCerr([] { ELList<int> l; l.resize(2); l[2]; }), "assert_lt: expected \\(2\\) < \\(2\\)");
	EXPECT_DEATH(withCoutOnCerr([] { ELSet<size_t> s; s.resize(1); s[1]; }), "assert_lt");
}

// A list of ten elements; slices over it are made by each case.
struct TenElements {
	TenElements() { list.resize(10); }
	EList<uint16_t, 16> list;
};

TEST(EListSliceDeathTest, AccessOutsideTheWindowOrListStops) {
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH(withCoutOnCerr([] { EListSlice<uint16_t, 16> s; s.get(0); }), "valid\\(\\)");
	EXPECT_DEATH(withCoutOnCerr([] {
		TenElements t;
		EListSlice<uint16_t, 16>(t.list, 2, 0)[0];
	}), "valid\\(\\)");
	EXPECT_DEATH(withCoutOnCerr([] {
		TenElements t;
		EListSlice<uint16_t, 16>(t.list, 2, 3)[3];
	}), "assert_lt: expected \\(3\\) < \\(3\\)");
	EXPECT_DEATH(withCoutOnCerr([] {
		TenElements t;
		EListSlice<uint16_t, 16> s(t.list, 2, 3);
		t.list.resize(4);
		s[2];
	}), "assert_lt: expected \\(4\\) < \\(4\\)");
}
#endif  // NDEBUG

}  // namespace
