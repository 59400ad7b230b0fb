/*
 * Checks overall and per-category memory counts with their peaks, and the scoped lock guard
 * ThreadSafe. Scripted steps run on a fresh tally and are compared with expected figures, then two
 * threads update one tally at once to show that no change is lost. The guard tests learn whether a
 * mutex is held by calling try_lock on it or by starting a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "mem_tally.h"

namespace {

struct Step {
	bool add;
	int cat;
	unsigned long long amt;
};

// Holds the overall figures plus those of one category, so a case touching two categories repeats
// the overall pair.
struct Expect {
	uint64_t peak, total;
	int cat;
	uint64_t catPeak, catTotal;
};

TEST(MemoryTally, PeaksAndTotals) {
	struct Case {
		std::vector<Step> steps;
		std::vector<Expect> expects;
	};
	// In the second case the overall total runs 50, 120, 70, 80, so its peak is 120, while
	// category 2 peaks at 80 on the last step.
	const Case cases[] = {
	    {{{true, 3, 100}, {false, 3, 100}}, {{100, 0, 3, 100, 0}}},
	    // The overall peak comes from an earlier moment than either category's.
	    {{{true, 1, 50}, {true, 2, 70}, {false, 1, 50}, {true, 2, 10}},
	     {{120, 80, 1, 50, 0}, {120, 80, 2, 80, 80}}},
	    {{{true, 4, 0}}, {{0, 0, 4, 0, 0}}},
	    {{{true, 0, 7}, {true, 255, 9}, {false, 0, 7}}, {{16, 9, 0, 7, 0}, {16, 9, 255, 9, 9}}},
	};
	for (size_t ci = 0; ci < sizeof(cases) / sizeof(cases[0]); ci++) {
		MemoryTally t;
		for (const Step& s : cases[ci].steps) {
			if (s.add) {
				t.add(s.cat, s.amt);
			} else {
				t.del(s.cat, s.amt);
			}
		}
		for (const Expect& e : cases[ci].expects) {
			EXPECT_EQ(e.peak, t.peak()) << "case " << ci;
			EXPECT_EQ(e.total, t.total()) << "case " << ci;
			EXPECT_EQ(e.catPeak, t.peak(e.cat)) << "case " << ci << " cat " << e.cat;
			EXPECT_EQ(e.catTotal, t.total(e.cat)) << "case " << ci << " cat " << e.cat;
		}
	}
}

struct StressArg {
	MemoryTally* tally;
	int cat;
};

// Each thread holds at most 1 at a time, so two threads can never push a peak above 2.
void addDelMillion(void* p) {
	StressArg* a = static_cast<StressArg*>(p);
	for (int i = 0; i < 1000000; i++) {
		a->tally->add(a->cat, 1);
		a->tally->del(a->cat, 1);
	}
}

TEST(MemoryTally, TwoThreadsBalance) {
	MemoryTally t;
	StressArg arg{&t, 5};
	{
		tthread::thread a(addDelMillion, &arg);
		tthread::thread b(addDelMillion, &arg);
		a.join();
		b.join();
	}
	EXPECT_EQ(0u, t.total());
	EXPECT_EQ(0u, t.total(5));
	EXPECT_GE(t.peak(), 1u);
	EXPECT_LE(t.peak(), 2u);
	EXPECT_GE(t.peak(5), 1u);
	EXPECT_LE(t.peak(5), 2u);
}

// A guard told not to lock holds nothing: it may get a null lock, and a real
// lock stays free while it lives and after it is gone.
TEST(ThreadSafe, GuardToldNotToLockHoldsNothing) {
	{ ThreadSafe onNull(nullptr, false); }
	tthread::fast_mutex m;
	{
		ThreadSafe guard(&m, false);
		ASSERT_TRUE(m.try_lock());
		// Without this unlock the try_lock after the scope would fail because of the test's own
		// hold.
		m.unlock();
	}
	EXPECT_TRUE(m.try_lock());
	m.unlock();
}

TEST(ThreadSafe, SecondGuardWaitsForFirst) {
	tthread::fast_mutex m;
	std::atomic<bool> entered(false);
	// Declared outside the scope because joining while the first guard lives would deadlock.
	std::thread other;
	{
		ThreadSafe first(&m, true);
		other = std::thread([&] {
			ThreadSafe second(&m, true);
			entered = true;
		});
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		EXPECT_FALSE(entered.load());
	}
	other.join();
	EXPECT_TRUE(entered.load());
	// Released by the second guard too.
	EXPECT_TRUE(m.try_lock());
	m.unlock();
}

#ifndef NDEBUG
// Category 1 holds 10 but the overall total is 110, so releasing 11 breaks only the category's own
// limit.
TEST(MemoryTallyDeathTest, ReleaseMoreThanHeld) {
	EXPECT_DEATH(
	    {
		    MemoryTally t;
		    t.add(1, 10);
		    t.add(2, 100);
		    t.del(1, 11);
	    },
	    "");
}
#endif

}  // namespace
