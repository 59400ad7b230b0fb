#ifndef TOVRA_READ_ID_SLOTS_H_
#define TOVRA_READ_ID_SLOTS_H_

// The read-distance rule of the workers: a read with id r may use the splice
// sites learned from reads with ids up to r - D, so it is aligned only after
// every read with an id up to r - D has been finished; what a read sees is
// then the same whatever the timing of the threads.
//
// Each worker owns one slot holding the id of the read it holds (taken, not
// yet finished), or kIdle. A slot is set in the same critical section that
// takes the read from the shared source, so a worker that took id r sees
// every smaller id that is still held. A worker waits only on the others'
// slots; the holder of the smallest id never waits, so the run always makes
// progress. The wait also ends when the stop flag is raised.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "threads.h"

class ReadIdSlots {
public:
	static const uint64_t kIdle = ~(uint64_t)0;

	ReadIdSlots() : n_(0), dist_(0), stop_(false) {}

	ReadIdSlots(const ReadIdSlots&) = delete;
	ReadIdSlots& operator=(const ReadIdSlots&) = delete;

	// n slots, all idle; dist is D (0: no waiting). Clears the stop flag.
	// Only while no worker runs.
	void init(size_t n, uint64_t dist);

	size_t size() const { return n_; }
	uint64_t distance() const { return dist_; }

	// Serialises taking a read with publishing it; held around the shared
	// source's next-record call.
	tthread::fast_mutex& takeLock() { return takeLock_; }

	// Worker slot i now holds rdid; call under takeLock().
	void hold(size_t i, uint64_t rdid) { slots_[i].store(rdid, std::memory_order_release); }
	// Worker slot i holds nothing; its last read is finished.
	void release(size_t i) { slots_[i].store(kIdle, std::memory_order_release); }
	uint64_t held(size_t i) const { return slots_[i].load(std::memory_order_acquire); }

	// True when every read at least D below rdid is finished, as far as the
	// other workers' slots tell.
	bool mayAlign(size_t self, uint64_t rdid) const;

	// Yields the processor until mayAlign holds or the stop flag is raised;
	// returns false when stopped.
	bool waitFor(size_t self, uint64_t rdid) const;

	void stop() { stop_.store(true, std::memory_order_release); }
	bool stopped() const { return stop_.load(std::memory_order_acquire); }

private:
	std::unique_ptr<std::atomic<uint64_t>[]> slots_;
	size_t n_;
	uint64_t dist_;
	std::atomic<bool> stop_;
	tthread::fast_mutex takeLock_;
};

#endif  // TOVRA_READ_ID_SLOTS_H_
