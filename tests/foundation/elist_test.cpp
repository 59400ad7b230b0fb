/*
 * Checks EList's storage, growth, copying and editing, and that gMemTally counts each block in
 * elements under the list's category. Tracked records object lifetimes inside a block, while
 * fillIota, iota and contents build and read simple sequences. Tables of cases pin exact
 * capacities, and a random test runs the same operations on an EList and a std::vector and
 * compares them after each step. The tally is shared by the whole process, so tests read a total
 * first and compare later totals against it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ds.h"

namespace {

// An element that records its constructions, assignments and destructions.
struct Tracked {
	static int constructed;
	static int assigned;
	static std::vector<int> destroyed;  // ids, in order of destruction
	// Not cleared by reset(), so ids stay unique over the whole run.
	static int nextId;

	Tracked() : id(nextId++), value(0) { constructed++; }
	Tracked(const Tracked& o) : id(nextId++), value(o.value) { constructed++; }
	// Assignment copies the value but keeps the id, so an id names the slot rather than what is
	// stored in it.
	Tracked& operator=(const Tracked& o) {
		value = o.value;
		assigned++;
		return *this;
	}
	~Tracked() { destroyed.push_back(id); }

	static void reset() {
		constructed = assigned = 0;
		destroyed.clear();
	}

	int id;
	int value;
};
int Tracked::constructed = 0;
int Tracked::assigned = 0;
std::vector<int> Tracked::destroyed;
int Tracked::nextId = 0;

template <typename T, int S>
std::vector<T> contents(const EList<T, S>& l) {
	std::vector<T> v;
	for (size_t i = 0; i < l.size(); i++) v.push_back(l[i]);
	return v;
}

template <int S>
void fillIota(EList<int, S>& l, int n, int base = 0) {
	for (int i = 0; i < n; i++) l.push_back(base + i);
}

std::vector<int> iota(int n, int base = 0) {
	std::vector<int> v;
	for (int i = 0; i < n; i++) v.push_back(base + i);
	return v;
}

TEST(EListStorage, ConstructionTouchesNothing) {
	uint64_t before = gMemTally.total();
	{
		EList<int> a;
		EList<int, 16> b;
		EList<int> c(6);
		EList<int> d(37, 3);
		// Capacity reports the size the first block will have, although nothing is allocated yet
		// and the tally stays put.
		EXPECT_EQ(128u, a.capacity());
		EXPECT_EQ(16u, b.capacity());
		EXPECT_EQ(128u, c.capacity());
		EXPECT_EQ(6, c.cat());
		EXPECT_EQ(37u, d.capacity());
		EXPECT_EQ(3, d.cat());
		for (const EList<int>* l : {&a, &c, &d}) {
			EXPECT_TRUE(l->null());
			EXPECT_EQ(nullptr, l->ptr());
			EXPECT_EQ(0u, l->size());
			EXPECT_TRUE(l->empty());
		}
		EXPECT_EQ(before, gMemTally.total());
		a.free();
		EXPECT_EQ(128u, a.capacity());  // free without a block changes nothing
	}
	EXPECT_EQ(before, gMemTally.total());
}

TEST(EListStorage, FirstBlockTalliedInElementsUnderCategory) {
	uint64_t before6 = gMemTally.total(6);
	{
		EList<uint64_t> l(6);
		l.push_back(1);
		EXPECT_FALSE(l.null());
		EXPECT_EQ(128u, l.capacity());
		EXPECT_EQ(before6 + 128, gMemTally.total(6));
	}
	EXPECT_EQ(before6, gMemTally.total(6));

	// A first block of 0 elements reports 0, then growth takes over.
	uint64_t before7 = gMemTally.total(7);
	EList<int> z(0, 7);
	z.push_back(5);
	EXPECT_EQ(1u, z.capacity());
	EXPECT_EQ(before7 + 1, gMemTally.total(7));
	z.free();
	EXPECT_TRUE(z.null());
	EXPECT_EQ(0u, z.capacity());
	EXPECT_EQ(0u, z.size());
	EXPECT_EQ(before7, gMemTally.total(7));
}

TEST(EListStorage, BlockObjectsLiveFromAllocationToRelease) {
	Tracked::reset();
	{
		EList<Tracked> l(4, 0);
		Tracked v;
		v.value = 9;
		l.push_back(v);
		EXPECT_EQ(1 + 4, Tracked::constructed);  // v and the whole block
		int firstId = l[0].id;
		l.push_back(v);
		l.clear();
		l.push_back(v);  // reuses slot 0 by assignment
		l.pop_back();
		EXPECT_EQ(5, Tracked::constructed);
		// Each of the three appends so far assigned into a slot already constructed; clear and
		// pop_back only changed the size and destroyed nothing.
		EXPECT_EQ(3, Tracked::assigned);
		EXPECT_TRUE(Tracked::destroyed.empty());
		l.push_back(v);
		EXPECT_EQ(firstId, l[0].id);
		// From here only the release of the block is recorded; v is still alive when the order is
		// checked.
		Tracked::destroyed.clear();
		l.free();
		// All four slots, in use or not, last first.
		std::vector<int> order = {firstId + 3, firstId + 2, firstId + 1, firstId};
		EXPECT_EQ(order, Tracked::destroyed);
	}
	// Pairs start as zeros.
	EList<std::pair<uint32_t, uint32_t>> p;
	p.resize(128);
	for (size_t i = 0; i < p.size(); i++) EXPECT_EQ(std::make_pair(0u, 0u), p[i]);
}

// Capacities seen while appending one element at a time.
TEST(EListGrowth, AppendCapacities) {
	auto check = [](auto& l, size_t n, const std::vector<size_t>& caps) {
		// Read before the list under test has a block, so the total must exceed it by exactly the
		// current capacity after each append.
		uint64_t before = gMemTally.total(42);
		std::vector<size_t> seen = {l.capacity()};
		for (size_t i = 0; i < n; i++) {
			l.push_back(static_cast<int>(i));
			if (l.capacity() != seen.back()) seen.push_back(l.capacity());
			ASSERT_EQ(before + l.capacity(), gMemTally.total(42));
		}
		EXPECT_EQ(caps, seen);
		for (size_t i = 0; i < n; i++) ASSERT_EQ(static_cast<int>(i), l[i]);
	};
	{
		EList<int> l(42);
		// A full list grows to 2 * capacity + 1: 128, 257, 515, 1031, 2063.
		check(l, 2000, {128, 257, 515, 1031, 2063});
	}
	{
		EList<int, 16> l(42);
		check(l, 200, {16, 33, 67, 135, 271});
	}
	{
		EList<int> l(0, 42);
		check(l, 10, {0, 1, 3, 7, 15});
	}
	{
		EList<int> empty;
		EList<int> copy(empty);
		// A copy of an empty list starts at capacity 0, not at 128, and then grows 0, 1, 3.
		EXPECT_EQ(0u, copy.capacity());
		copy.push_back(1);
		copy.push_back(2);
		EXPECT_EQ(3u, copy.capacity());
	}
	{
		EList<int> src(42), dst(42);
		fillIota(src, 3);
		dst.xfer(src);
		// After xfer the source has capacity 0 and can be filled again; the 128 elements now held
		// by dst are already part of the total that check reads first.
		check(src, 4, {0, 1, 3, 7});
	}
}

TEST(EListGrowth, ExpandOnFullList) {
	EList<int> l;
	fillIota(l, 128);
	EXPECT_EQ(128u, l.capacity());
	l.expand();
	EXPECT_EQ(257u, l.capacity());
	EXPECT_EQ(129u, l.size());
	std::vector<int> got = contents(l);
	// The value of the added element is not checked; only the 128 old ones must survive.
	got.pop_back();
	EXPECT_EQ(iota(128), got);
	l.back() = 777;
	EXPECT_EQ(777, l[128]);
}

TEST(EListGrowth, ResizeAndEnsure) {
	struct Case {
		const char* name;
		// Capacity and fill before the operation; null, cap and size are what is expected after
		// it.
		size_t initCap;
		int prefill;
		std::function<void(EList<int>&)> op;
		bool null;
		size_t cap, size;
	};
	// When more room is needed the capacity becomes 2 * capacity + 1, then doubles until it
	// suffices: 128, 257, 514, 1028 for 1000 elements. The Exact calls grow to the requested
	// number itself. ensure() counts room beyond the current size, so with 5 elements in 16 slots
	// ensure(11) fits, while ensure(12) needs 17 and gives 33.
	const Case cases[] = {
	    {"resize 1000 from 128", 128, 0, [](EList<int>& l) { l.resize(1000); }, false, 1028, 1000},
	    {"resize within capacity", 128, 3, [](EList<int>& l) { l.resize(128); }, false, 128, 128},
	    {"resize 5 from 0", 0, 0, [](EList<int>& l) { l.resize(5); }, false, 8, 5},
	    {"resize 0 without block", 128, 0, [](EList<int>& l) { l.resize(0); }, true, 128, 0},
	    {"resize 1 first block", 37, 0, [](EList<int>& l) { l.resize(1); }, false, 37, 1},
	    {"ensure 0 without block", 128, 0, [](EList<int>& l) { l.ensure(0); }, false, 128, 0},
	    {"ensure fits", 16, 5, [](EList<int>& l) { l.ensure(11); }, false, 16, 5},
	    {"ensure grows", 16, 5, [](EList<int>& l) { l.ensure(12); }, false, 33, 5},
	    {"ensure far", 16, 5, [](EList<int>& l) { l.ensure(100); }, false, 132, 5},
	    {"expandCopy within", 16, 5, [](EList<int>& l) { l.expandCopy(16); }, false, 16, 5},
	    {"expandNoCopy grows, drops", 16, 5, [](EList<int>& l) { l.expandNoCopy(17); }, false, 33, 0},
	    {"expandNoCopy within keeps", 16, 5, [](EList<int>& l) { l.expandNoCopy(10); }, false, 16, 5},
	    {"resizeNoCopy grows", 16, 0, [](EList<int>& l) { l.resizeNoCopy(40); }, false, 66, 40},
	    {"reserveExact without block", 128, 0, [](EList<int>& l) { l.reserveExact(1000); }, false, 1000, 0},
	    {"reserveExact with block", 128, 4, [](EList<int>& l) { l.reserveExact(1000); }, false, 1000, 4},
	    {"reserveExact below", 128, 4, [](EList<int>& l) { l.reserveExact(10); }, false, 128, 4},
	    {"resizeExact without block", 128, 0, [](EList<int>& l) { l.resizeExact(1000); }, false, 1000, 1000},
	    {"resizeExact grows", 128, 4, [](EList<int>& l) { l.resizeExact(500); }, false, 500, 500},
	    {"resizeExact after reserve", 128, 0,
	     [](EList<int>& l) {
		     l.reserveExact(1000);
		     l.resizeExact(1000);
	     },
	     false, 1000, 1000},
	};
	for (const Case& c : cases) {
		uint64_t before = gMemTally.total(43);
		{
			EList<int> l(c.initCap, 43);
			fillIota(l, c.prefill, 100);
			c.op(l);
			EXPECT_EQ(c.null, l.null()) << c.name;
			EXPECT_EQ(c.cap, l.capacity()) << c.name;
			EXPECT_EQ(c.size, l.size()) << c.name;
			// A list without a block still reports a capacity, but it must add nothing to the
			// tally.
			EXPECT_EQ(before + (l.null() ? 0 : l.capacity()), gMemTally.total(43)) << c.name;
			// Growth that keeps contents keeps the prefilled values.
			size_t kept = std::min<size_t>(l.size(), c.prefill);
			for (size_t i = 0; i < kept; i++) EXPECT_EQ(100 + static_cast<int>(i), l[i]) << c.name;
		}
		EXPECT_EQ(before, gMemTally.total(43)) << c.name;
	}
}

TEST(EListGrowth, ShrinkingKeepsValuesAndCapacity) {
	EList<int> l;
	fillIota(l, 10);
	l.resize(3);
	EXPECT_EQ(128u, l.capacity());
	EXPECT_EQ(iota(3), contents(l));
	// Raising the size within the same block brings back the seven old values, because shrinking
	// did not clear them.
	l.resize(10);
	EXPECT_EQ(iota(10), contents(l));

	// resizeNoCopy within capacity leaves old values; past it, new defaults.
	EList<std::string> s;
	for (int i = 0; i < 10; i++) s.push_back(std::string(40, 'a' + i));
	s.resizeNoCopy(2);
	s.resizeNoCopy(10);
	EXPECT_EQ(std::string(40, 'j'), s[9]);
	// 200 exceeds the 128 slots, so a new block of 257 default strings replaces the old one and
	// even the first elements are not carried over.
	s.resizeNoCopy(200);
	EXPECT_EQ(257u, s.capacity());
	for (size_t i = 0; i < s.size(); i++) EXPECT_TRUE(s[i].empty()) << i;
}

TEST(EListAssign, CapacitiesAndContents) {
	struct Case {
		const char* name;
		size_t dstCap;
		int dstFill;
		int srcSize;
		bool null;
		size_t cap;
	};
	const Case cases[] = {
	    {"empty into no block", 128, 0, 0, true, 128},
	    {"129 into fresh 128", 128, 0, 129, false, 257},
	    {"5 into 300", 300, 0, 5, false, 300},
	    {"30 over 3 of 10", 10, 3, 30, false, 42},
	    {"empty over 5", 10, 5, 0, false, 10},
	};
	for (const Case& c : cases) {
		// Both lists are in category 0, since assignment between categories is stopped by an
		// assertion. An existing block is kept when it is large enough; 30 elements over a block
		// of 10 grow it 10, 21, 42.
		EList<int> dst(c.dstCap, 0), src;
		fillIota(dst, c.dstFill, 500);
		fillIota(src, c.srcSize);
		dst = src;
		EXPECT_EQ(c.null, dst.null()) << c.name;
		EXPECT_EQ(c.cap, dst.capacity()) << c.name;
		EXPECT_EQ(iota(c.srcSize), contents(dst)) << c.name;
		EXPECT_EQ(iota(c.srcSize), contents(src)) << c.name;
	}
	EList<int> self;
	fillIota(self, 7);
	EList<int>& alias = self;
	self = alias;
	EXPECT_EQ(iota(7), contents(self));
}

TEST(EListAssign, CopyConstruction) {
	struct Case {
		int n;
		bool null;
		size_t cap;
	};
	// A copy gets the smallest power of two greater than the element count, so 7 gives 8 but 8
	// gives 16. An empty source gives no block and capacity 0.
	const Case cases[] = {{0, true, 0}, {4, false, 8}, {7, false, 8}, {8, false, 16}, {129, false, 256}};
	for (const Case& c : cases) {
		EList<int> src;
		fillIota(src, c.n);
		EList<int> copy(src);
		EXPECT_EQ(c.null, copy.null()) << c.n;
		EXPECT_EQ(c.cap, copy.capacity()) << c.n;
		EXPECT_EQ(0, copy.cat());
		EXPECT_EQ(iota(c.n), contents(copy)) << c.n;
	}
	// Inner lists are copied, not shared.
	EList<EList<int>> outer;
	outer.expand();
	fillIota(outer.back(), 5);
	EList<EList<int>> copy(outer);
	copy[0][0] = 99;
	EXPECT_EQ(0, outer[0][0]);
}

TEST(EListAssign, XferMovesTheBlock) {
	EList<int> src(9), dst(9);
	fillIota(src, 10);
	fillIota(dst, 200);
	const int* block = src.ptr();
	uint64_t before = gMemTally.total(9);
	dst.xfer(src);
	EXPECT_EQ(block, dst.ptr());
	EXPECT_EQ(128u, dst.capacity());
	EXPECT_EQ(iota(10), contents(dst));
	EXPECT_TRUE(src.null());
	EXPECT_EQ(0u, src.capacity());
	EXPECT_EQ(0u, src.size());
	EXPECT_EQ(9, src.cat());
	// dst's old block of 257 elements, grown for 200 values, is released; the block of 128 only
	// changes hands and stays counted.
	EXPECT_EQ(before - 257, gMemTally.total(9));

	// Moving a list into itself keeps it whole.
	dst.xfer(dst);
	EXPECT_EQ(block, dst.ptr());
	EXPECT_EQ(iota(10), contents(dst));
}

TEST(EListOps, InsertAndErase) {
	EList<int> l;
	l.insert(5, 0);  // first block on insert
	l.insert(7, l.size());
	l.insert(1, 0);
	l.insert(6, 2);
	EXPECT_EQ((std::vector<int>{1, 5, 6, 7}), contents(l));
	l.erase(100, 0);  // n == 0: not even the position is checked
	EXPECT_EQ(4u, l.size());
	l.erase(1);
	EXPECT_EQ((std::vector<int>{1, 6, 7}), contents(l));
	EXPECT_EQ(1, l.front());
	EXPECT_EQ(7, l.back());
	l.erase(0, 2);
	EXPECT_EQ((std::vector<int>{7}), contents(l));
	fillIota(l, 4);
	l.erase(0, l.size());
	EXPECT_TRUE(l.empty());
}

TEST(EListOps, OwnElementAsArgument) {
	// Growth releases the block and insert shifts over the source slot.
	EList<std::string, 4> l;
	for (int i = 0; i < 4; i++) l.push_back(std::string(30, 'a' + i));
	l.push_back(l[0]);
	EXPECT_EQ(std::string(30, 'a'), l[4]);
	// a b c d a becomes b a b c d a: the argument must be read before the shift changes its slot.
	l.insert(l[1], 0);
	EXPECT_EQ(std::string(30, 'b'), l[0]);
	EXPECT_EQ(std::string(30, 'b'), l[2]);
	l.insert(l.back(), 1);
	EXPECT_EQ(std::string(30, 'a'), l[1]);
	EXPECT_EQ(7u, l.size());
}

TEST(EListOps, FillReverseCompare) {
	EList<int> l;
	fillIota(l, 5);
	l.fill(2, 2, 9);
	EXPECT_EQ(iota(5), contents(l));
	l.fill(1, 3, 9);
	EXPECT_EQ((std::vector<int>{0, 9, 9, 3, 4}), contents(l));
	l.fill(8);
	EXPECT_EQ(std::vector<int>(5, 8), contents(l));

	EList<uint16_t> z;
	for (int i = 0; i < 6; i++) z.push_back(0xffff);
	z.resize(4);
	z.fillZero();
	z.resize(6);
	// Only the 4 elements within the size were zeroed; the two behind it still hold 0xffff when
	// the size is raised.
	EXPECT_EQ((std::vector<uint16_t>{0, 0, 0, 0, 0xffff, 0xffff}), contents(z));
	EList<uint16_t> none;
	none.fillZero();

	for (int n : {0, 1, 2, 5, 6}) {
		EList<int> r;
		fillIota(r, n);
		r.reverse();
		std::vector<int> want = iota(n);
		std::reverse(want.begin(), want.end());
		EXPECT_EQ(want, contents(r)) << n;
	}

	EList<int> small(5, 0), big(1000, 0), prefix;
	fillIota(small, 5);
	fillIota(big, 5);
	fillIota(prefix, 4);
	// Equality looks at size and elements, never at capacity.
	EXPECT_TRUE(small == big);
	EXPECT_FALSE(small == prefix);
	EXPECT_FALSE(prefix == small);
	big[4] = 0;
	EXPECT_FALSE(small == big);
	EXPECT_TRUE(EList<int>() == EList<int>(0, 0));
}

TEST(EListOps, SortPortion) {
	EList<int> l;
	for (int v : {5, 3, 9, 1, 7, 2}) l.push_back(v);
	l.sortPortion(2, 1);
	l.sortPortion(6, 0);
	EXPECT_EQ((std::vector<int>{5, 3, 9, 1, 7, 2}), contents(l));
	// Arguments are start and count, so 3, 9, 1, 7 are sorted and the outer 5 and 2 stay.
	l.sortPortion(1, 4);
	EXPECT_EQ((std::vector<int>{5, 1, 3, 7, 9, 2}), contents(l));
	l.sort();
	EXPECT_EQ((std::vector<int>{1, 2, 3, 5, 7, 9}), contents(l));
	EList<int> empty;
	empty.sort();
}

TEST(EListOps, ShufflePortion) {
	RandomSource rnd, ref;
	EList<int> l;
	fillIota(l, 5);
	rnd.init(0);
	l.shufflePortion(0, 5, rnd);
	EXPECT_EQ((std::vector<int>{4, 1, 0, 3, 2}), contents(l));
	ref.init(0);
	for (int i = 0; i < 4; i++) ref.nextU32();
	// Equal next values show that both sources stand at the same point. Five elements take four
	// draws, since the last one has no other place to go.
	EXPECT_EQ(ref.nextU32(), rnd.nextU32());  // exactly four draws were taken

	rnd.init(3);
	ref.init(3);
	l.shufflePortion(2, 1, rnd);
	// Portions of one or no elements must draw nothing; a stray draw would shift all later random
	// results.
	l.shufflePortion(5, 0, rnd);
	EXPECT_EQ((std::vector<int>{4, 1, 0, 3, 2}), contents(l));
	EXPECT_EQ(ref.nextU32(), rnd.nextU32());

	// A portion inside the list leaves the outside alone and permutes the inside.
	EList<int> big;
	fillIota(big, 50);
	rnd.init(77);
	big.shufflePortion(10, 30, rnd);
	std::vector<int> got = contents(big);
	for (int i = 0; i < 10; i++) EXPECT_EQ(i, got[i]);
	for (int i = 40; i < 50; i++) EXPECT_EQ(i, got[i]);
	std::sort(got.begin() + 10, got.begin() + 40);
	// Sorting just the portion gives 0 to 49 again only if the shuffle neither lost nor repeated a
	// value.
	EXPECT_EQ(iota(50), got);
}

// Random operations on an EList and a std::vector must keep them equal, and
// the list's category must hold exactly its capacity in the tally.
template <typename T, int S>
void differential(uint32_t seed, std::function<T(int)> make) {
	const int kCat = 44;
	std::mt19937 gen(seed);
	// Gives an index below n, or 0 when n is 0, which avoids a modulo by zero.
	auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(gen() % n); };
	uint64_t base = gMemTally.total(kCat);
	EList<T, S> l(kCat);
	std::vector<T> v;
	RandomSource rnd;
	size_t lastCap = l.capacity();
	for (int step = 0; step < 3000; step++) {
		int op = gen() % 14;
		T x = make(gen() % 1000);
		switch (op) {
		case 0:
		case 1:
		case 2:
			l.push_back(x);
			v.push_back(x);
			break;
		case 3:
			if (!v.empty()) {
				l.pop_back();
				v.pop_back();
			}
			break;
		case 4: {
			size_t i = pick(v.size() + 1);
			l.insert(x, i);
			v.insert(v.begin() + i, x);
			break;
		}
		case 5:
			if (!v.empty()) {
				size_t i = pick(v.size());
				size_t n = pick(v.size() - i + 1);
				l.erase(i, n);
				v.erase(v.begin() + i, v.begin() + i + n);
			}
			break;
		case 6:
			if (!v.empty()) {
				size_t i = pick(v.size());
				l.erase(i);
				v.erase(v.begin() + i);
			}
			break;
		case 7: {
			// Up to twice the size plus 2, so the step may shrink, grow or start from an empty
			// list.
			size_t n = pick(v.size() * 2 + 3);
			size_t old = v.size();
			l.resize(n);
			v.resize(n);
			for (size_t i = old; i < n; i++) {
				// EList may show old values in slots it takes back while std::vector gives fresh
				// ones, so both are overwritten before comparing.
				l[i] = make(static_cast<int>(i));
				v[i] = make(static_cast<int>(i));
			}
			break;
		}
		case 8: {
			size_t b = pick(v.size() + 1), e = b + pick(v.size() - b + 1);
			l.fill(b, e, x);
			std::fill(v.begin() + b, v.begin() + e, x);
			break;
		}
		case 9:
			l.reverse();
			std::reverse(v.begin(), v.end());
			break;
		case 10: {
			size_t b = pick(v.size() + 1), n = pick(v.size() - b + 1);
			l.sortPortion(b, n);
			std::sort(v.begin() + b, v.begin() + b + n);
			break;
		}
		case 11: {
			// The same forward Fisher-Yates, drawn from an identically seeded source.
			size_t b = pick(v.size() + 1), n = pick(v.size() - b + 1);
			uint32_t s = gen();
			rnd.init(s);
			l.shufflePortion(b, n, rnd);
			RandomSource r2;
			r2.init(s);
			// With n = 0 and b = 0 the bound b + n - 1 would wrap around, hence the n > 1 test.
			// For b = 2 and n = 3 the draws are taken modulo 3 at 2 and modulo 2 at 3.
			for (size_t i = b; n > 1 && i < b + n - 1; i++) {
				size_t r = r2.nextU32() % (b + n - i);
				std::swap(v[i], v[i + r]);
			}
			break;
		}
		case 12: {
			// The temporary shares the category, as assignment requires, and its scope ends before
			// the tally is checked, so its block is no longer counted.
			EList<T, S> tmp(kCat);
			tmp = l;
			l.clear();
			EXPECT_TRUE(l.empty());
			l = tmp;
			ASSERT_TRUE(tmp == l);
			break;
		}
		case 13: {
			EList<T, S> tmp(kCat);
			tmp.xfer(l);
			ASSERT_TRUE(l.null());
			l.xfer(tmp);
			break;
		}
		}
		ASSERT_EQ(v.size(), l.size()) << "step " << step << " op " << op;
		for (size_t i = 0; i < v.size(); i++) ASSERT_EQ(v[i], l[i]) << "step " << step << " op " << op;
		ASSERT_GE(l.capacity(), l.size());
		// None of the operations above may give storage back; free() is not among them.
		ASSERT_GE(l.capacity(), lastCap) << "capacity fell, op " << op;
		lastCap = l.capacity();
		ASSERT_EQ(base + (l.null() ? 0 : l.capacity()), gMemTally.total(kCat));
	}
}

TEST(EListDifferential, AgainstStdVector) {
	for (uint32_t seed : {1u, 2u, 3u}) {
		differential<int, 128>(seed, [](int i) { return i; });
		// Four initial slots make growth start early, and strings of up to 39 characters own
		// memory, so a wrong copy or a lost element shows in the values.
		differential<std::string, 4>(seed, [](int i) { return std::string(i % 40, 'a' + i % 26); });
	}
}

#ifndef NDEBUG
// Compiled only when NDEBUG is not defined, since the stops come from assertions. EXPECT_DEATH
// runs each case in a child process, so the stop does not end the test program. The empty pattern
// accepts any message, which leaves the case name to tell them apart.
TEST(EListDeathTest, PreconditionsStopAtAssertions) {
	struct Case {
		const char* name;
		std::function<void()> run;
	};
	const Case cases[] = {
	    {"pop_back empty", [] { EList<int> l; l.pop_back(); }},
	    {"back empty", [] { EList<int> l; (void)l.back(); }},
	    {"front empty", [] { EList<int> l; (void)l.front(); }},
	    {"index at size", [] { EList<int> l; l.push_back(1); (void)l[1]; }},
	    {"insert past end", [] { EList<int> l; l.push_back(1); l.insert(2, 2); }},
	    {"erase past end", [] { EList<int> l; l.push_back(1); l.erase(0, 2); }},
	    {"fill reversed range", [] { EList<int> l; fillIota(l, 4); l.fill(3, 2, 0); }},
	    {"fill past end", [] { EList<int> l; fillIota(l, 4); l.fill(0, 5, 0); }},
	    {"sortPortion past end", [] { EList<int> l; fillIota(l, 4); l.sortPortion(0, 5); }},
	    {"setCat with block", [] { EList<int> l; l.push_back(1); l.setCat(3); }},
	    {"setCat zero", [] { EList<int> l; l.setCat(0); }},
	    {"negative category", [] { EList<int> l(-1); }},
	    {"assign across categories", [] { EList<int> a(1), b(2); a = b; }},
	    {"xfer across categories", [] { EList<int> a(1), b(2); a.xfer(b); }},
	    {"copy of category 3", [] { EList<int> a(3); EList<int> b(a); }},
	};
	for (const Case& c : cases) EXPECT_DEATH(c.run(), "") << c.name;
}
#endif

}  // namespace
