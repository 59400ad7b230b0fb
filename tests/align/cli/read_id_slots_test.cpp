// The read-distance rule: the guarantee (a read is aligned only after every
// read at least D below it was finished) checked against a ledger of
// finished ids, and liveness where the rule as first written stalled:
// skipped and dropped reads, a late or early-exiting worker, the stop flag.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "read_id_slots.h"
#include "mem_tally.h"
#include "threads.h"

TEST(ReadIdSlots, MayAlignLooksOnlyAtOtherHeldIds) {
	// Read r may use the sites of reads up to r - D: none of them may still
	// be held by another worker, r - D itself included.
	ReadIdSlots s;
	s.init(3, 10);
	EXPECT_TRUE(s.mayAlign(0, 1000));  // all idle
	s.hold(1, 5);
	EXPECT_TRUE(s.mayAlign(0, 14));   // 5 is above 14 - 10
	EXPECT_FALSE(s.mayAlign(0, 15));  // 15 uses the sites of 5
	EXPECT_FALSE(s.mayAlign(0, 16));
	EXPECT_TRUE(s.mayAlign(1, 16));   // a worker never waits on itself
	s.release(1);
	EXPECT_TRUE(s.mayAlign(0, 16));
	s.hold(2, 0);
	EXPECT_TRUE(s.mayAlign(0, 9));    // ids below D use no learned site
	EXPECT_FALSE(s.mayAlign(0, 10));  // 10 uses the sites of 0
	EXPECT_FALSE(s.mayAlign(0, 11));
	ReadIdSlots none;
	none.init(2, 0);
	none.hold(1, 0);
	EXPECT_TRUE(none.mayAlign(0, 5));  // D 0: no rule, no waiting
}

TEST(ReadIdSlots, StopEndsTheWait) {
	ReadIdSlots s;
	s.init(2, 1);
	s.hold(1, 0);
	std::atomic<bool> returned(false), result(true);
	struct Arg {
		ReadIdSlots* s;
		std::atomic<bool>* returned;
		std::atomic<bool>* result;
	} arg{&s, &returned, &result};
	tthread::thread t(
	    [](void* p) {
		    Arg* a = (Arg*)p;
		    a->result->store(a->s->waitFor(0, 100));
		    a->returned->store(true);
	    },
	    &arg);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(returned.load());
	s.stop();
	t.join();
	EXPECT_TRUE(returned.load());
	EXPECT_FALSE(result.load());
}

namespace {

// Workers taking ids from a shared counter the way the aligner's workers
// take reads: under the take lock, publishing the id in the same critical
// section; reads with id % skipMod == 0 are finished at once without
// waiting; worker 0 leaves after exitAfter reads.
struct SlotRun {
	ReadIdSlots slots;
	uint64_t next = 0;
	uint64_t total = 0;
	uint64_t skipMod = 0;
	uint64_t exitAfter = ~(uint64_t)0;
	std::unique_ptr<std::atomic<bool>[]> finished;
	std::atomic<uint64_t> violations{0};
	std::atomic<uint64_t> aligned{0};
};

struct WorkerArg {
	SlotRun* run;
	size_t self;
};

void worker(void* p) {
	WorkerArg* w = (WorkerArg*)p;
	SlotRun& r = *w->run;
	const uint64_t d = r.slots.distance();
	for (uint64_t taken = 0;; taken++) {
		if (w->self == 0 && taken == r.exitAfter) break;
		uint64_t id;
		{
			ThreadSafe g(&r.slots.takeLock(), true);
			if (r.next == r.total) break;
			id = r.next++;
			r.slots.hold(w->self, id);
		}
		const bool skip = r.skipMod != 0 && id % r.skipMod != 0;
		if (!skip) {
			ASSERT_TRUE(r.slots.waitFor(w->self, id));
			// Every id at least d below must be finished by now.
			for (uint64_t j = 0; j + d <= id; j++) {
				if (!r.finished[j].load(std::memory_order_acquire)) r.violations++;
			}
			r.aligned++;
		}
		r.finished[id].store(true, std::memory_order_release);
		r.slots.release(w->self);
	}
	r.slots.release(w->self);
}

void runWorkers(SlotRun& r, size_t n, uint64_t d) {
	r.slots.init(n, d);
	r.finished.reset(new std::atomic<bool>[r.total]);
	for (uint64_t i = 0; i < r.total; i++) r.finished[i].store(false);
	std::vector<WorkerArg> args(n);
	std::vector<std::unique_ptr<tthread::thread> > ts;
	for (size_t i = 0; i < n; i++) {
		args[i] = WorkerArg{&r, i};
		ts.emplace_back(new tthread::thread(worker, &args[i]));
	}
	for (auto& t : ts) t->join();
}

}  // namespace

TEST(ReadIdSlots, GuaranteeHoldsAndEveryRunEnds) {
	struct Case {
		const char* what;
		size_t threads;
		uint64_t dist, total, skipMod, exitAfter;
	} cases[] = {
	    {"four workers, small distance", 4, 3, 3000, 0, ~(uint64_t)0},
	    {"long runs of dropped reads", 4, 8, 4000, 500, ~(uint64_t)0},
	    {"one worker leaves early", 3, 5, 3000, 0, 7},
	    {"one worker leaves at once", 3, 5, 2000, 0, 0},
	    {"more workers than reads", 8, 2, 5, 0, ~(uint64_t)0},
	};
	for (const Case& c : cases) {
		SlotRun r;
		r.total = c.total;
		r.skipMod = c.skipMod;
		r.exitAfter = c.exitAfter;
		runWorkers(r, c.threads, c.dist);
		EXPECT_EQ(0u, r.violations.load()) << c.what;
		const uint64_t expectAligned = c.skipMod == 0 ? c.total : (c.total + c.skipMod - 1) / c.skipMod;
		EXPECT_EQ(expectAligned, r.aligned.load()) << c.what;
		for (uint64_t i = 0; i < r.total; i++) ASSERT_TRUE(r.finished[i].load()) << c.what;
	}
}
