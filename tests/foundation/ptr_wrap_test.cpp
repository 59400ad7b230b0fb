// Owning and borrowing holders with their tally units, the index-handing
// factory and the free list of reusable objects.
#include "efactory.h"
#include "elist.h"
#include "linked_elist.h"
#include "ptr_wrap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Counts destructions, so that a test sees whether a holder deleted it.
struct Probe {
	// One counter serves all Probe objects, so a test zeroes it before counting.
	static int destroyed;
	// Makes the object 40 bytes, so a tally in bytes cannot be mistaken for a count of one object.
	uint64_t pad[5];
	~Probe() { destroyed++; }
};
int Probe::destroyed = 0;

TEST(AutoArrayTest, ZeroFilledAndTalliedInElements) {
	// The tally is shared by the whole process, so the checks compare differences from this
	// starting value.
	const uint64_t base = gMemTally.total(0);
	{
		AutoArray<int> ints(5, 0);
		// Five ints add 5, not 20: this holder counts elements whatever their size.
		EXPECT_EQ(base + 5, gMemTally.total(0));
		for (size_t i = 0; i < 5; i++) EXPECT_EQ(0, ints[i]);
		ints[4] = 9;
		EXPECT_EQ(9, ints[4]);
		AutoArray<void*> ptrs(3, 0);
		EXPECT_EQ(base + 8, gMemTally.total(0));
		for (size_t i = 0; i < 3; i++) EXPECT_EQ(nullptr, ptrs[i]);
	}
	EXPECT_EQ(base, gMemTally.total(0));
}

TEST(APtrWrapTest, OwnedArraysTalliedInBytesBorrowedOnesUntouched) {
	const uint64_t base = gMemTally.total(1);
	APtrWrap<uint32_t> w(1);
	EXPECT_EQ(nullptr, w.get());
	w.init(new uint32_t[100], 100, true);
	// 100 elements of 4 bytes each add 400.
	EXPECT_EQ(base + 400, gMemTally.total(1));
	w.free();  // deletes: a leak here fails the sanitizer run
	EXPECT_EQ(nullptr, w.get());
	EXPECT_EQ(base, gMemTally.total(1));

	uint32_t* borrowed = new uint32_t[100];
	borrowed[99] = 7;
	w.init(borrowed, 100, false);
	EXPECT_EQ(base, gMemTally.total(1));
	EXPECT_EQ(borrowed, w.get());
	w.free();
	EXPECT_EQ(nullptr, w.get());
	EXPECT_EQ(7u, borrowed[99]);  // still ours: not deleted
	delete[] borrowed;

	// Owned again after reset; destruction releases it.
	{
		APtrWrap<uint16_t> v(1);
		v.init(new uint16_t[10], 10, true);
		EXPECT_EQ(base + 20, gMemTally.total(1));
	}
	EXPECT_EQ(base, gMemTally.total(1));
}

TEST(PtrWrapTest, OwnedObjectDeletedAndTallied) {
	const uint64_t base = gMemTally.total(4);
	Probe::destroyed = 0;
	{
		PtrWrap<Probe> w(4);
		EXPECT_EQ(nullptr, w.get());
		w.init(new Probe, true);
		// An owned single object is tallied at its own size.
		EXPECT_EQ(base + sizeof(Probe), gMemTally.total(4));
		w.reset();
		EXPECT_EQ(1, Probe::destroyed);
		EXPECT_EQ(nullptr, w.get());
		EXPECT_EQ(base, gMemTally.total(4));

		// Declared after w, so it is destroyed before w; the reset below makes w let go of it
		// first.
		Probe borrowed;
		w.init(&borrowed, false);
		EXPECT_EQ(&borrowed, w.get());
		EXPECT_EQ(base, gMemTally.total(4));
		w.reset();
		EXPECT_EQ(1, Probe::destroyed);

		w.init(new Probe, true);  // released by the destructor
	}
	// One deletion by reset, one end of scope for the local and one deletion by w's destructor
	// make 3.
	EXPECT_EQ(3, Probe::destroyed);  // the owned one and the local
	EXPECT_EQ(base, gMemTally.total(4));
}

TEST(EFactoryTest, HandsOutIndicesAndReusesPoppedSlots) {
	const uint64_t base = gMemTally.total(6);
	{
		EFactory<int> f(6);
		EXPECT_TRUE(f.empty());
		EXPECT_EQ(0u, f.alloc());
		EXPECT_EQ(1u, f.alloc());
		EXPECT_EQ(2u, f.alloc());
		// The tally covers the whole block, not just the three slots in use.
		EXPECT_EQ(base + 128, gMemTally.total(6));
		f[2] = 42;
		// Popping only lowers the count, so the next alloc returns index 2 again with 42 still in
		// it.
		f.pop();
		EXPECT_EQ(2u, f.size());
		EXPECT_EQ(2u, f.alloc());
		EXPECT_EQ(42, f[2]);  // not reset
		f.clear();
		EXPECT_TRUE(f.empty());
		EXPECT_EQ(base + 128, gMemTally.total(6));  // block kept
		// The argument is evaluated before the indexing, so the element is looked up after any
		// growth that alloc causes. After clear the indices restart at 0 and end at 199.
		for (int i = 0; i < 200; i++) f[f.alloc()] = i;
		EXPECT_EQ(199, f[199]);
	}
	EXPECT_EQ(base, gMemTally.total(6));
}

TEST(LinkedEListTest, LendsNodesLastInFirstOutWithPayloadKept) {
	typedef EList<int> Payload;
	const uint64_t base = gMemTally.total(0);
	{
		LinkedEList<Payload> free;
		LinkedEListNode<Payload>* a = free.new_node();
		ASSERT_NE(nullptr, a);
		// A lent node is not linked in the list, so the head stays null.
		EXPECT_EQ(nullptr, free.head);
		a->payload.push_back(5);
		LinkedEListNode<Payload>* b = free.new_node();
		EXPECT_NE(a, b);
		b->payload.push_back(6);
		// a goes back before b, so b lies on top and is lent first.
		free.delete_node(a);
		free.delete_node(b);
		EXPECT_EQ(b, free.new_node());
		EXPECT_EQ(1u, b->payload.size());  // returned as it was
		EXPECT_EQ(6, b->payload[0]);
		EXPECT_EQ(a, free.new_node());
		EXPECT_EQ(5, a->payload[0]);
		free.delete_node(a);
		free.delete_node(b);
		// Each payload list holds a block tallied as 128, and 2 x 128 = 256.
		EXPECT_EQ(base + 256, gMemTally.total(0));
	}
	// Both nodes were in the free list: their payloads' blocks are gone.
	EXPECT_EQ(base, gMemTally.total(0));
}

#ifndef NDEBUG
// Built only without NDEBUG, because assert expands to nothing otherwise.
TEST(HolderDeathTest, MisuseStopsAtItsCheck) {
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	// A held pointer must be let go before the next init, even when it is only borrowed.
	EXPECT_DEATH(
	    {
		    int x = 0;
		    int y = 0;
		    PtrWrap<int> w(0);
		    w.init(&x, false);
		    w.init(&y, false);
	    },
	    "p_ == NULL");
	EXPECT_DEATH(
	    {
		    uint8_t x[4];
		    APtrWrap<uint8_t> w(1);
		    w.init(x, 4, false);
		    w.init(x, 4, false);
	    },
	    "p_ == NULL");
	// Returning a node twice would link it into the free list twice.
	EXPECT_DEATH(
	    {
		    LinkedEList<int> l;
		    LinkedEListNode<int>* n = l.new_node();
		    l.delete_node(n);
		    l.delete_node(n);
	    },
	    "temp != node");
	EXPECT_DEATH(
	    {
		    LinkedEList<int> l;
		    l.delete_node(NULL);
	    },
	    "node != NULL");
}
#endif  // NDEBUG

}  // namespace
