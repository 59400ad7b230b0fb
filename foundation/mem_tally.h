#ifndef TOVRA_MEM_TALLY_H_
#define TOVRA_MEM_TALLY_H_

// Process-wide accounting of the memory held by containers, per category and
// overall, and the scoped guard through which the system takes its spin locks.

#include <cstdint>

#include "assert_helpers.h"
#include "threads.h"

// Scoped lock: takes the lock at construction when told to, gives it back at
// destruction. A guard told not to lock holds nothing and may get a null lock.
class ThreadSafe {
public:
	ThreadSafe(tthread::fast_mutex* mutex, bool locked) : held_(locked ? mutex : nullptr) {
		assert(!locked || mutex != nullptr);
		if (held_ != nullptr) held_->lock();
	}

	~ThreadSafe() {
		if (held_ != nullptr) held_->unlock();
	}

	ThreadSafe(const ThreadSafe&) = delete;
	ThreadSafe& operator=(const ThreadSafe&) = delete;

private:
	tthread::fast_mutex* held_;
};

// Totals and peaks of reported amounts for 256 categories and over all of
// them. The unit (elements or bytes) is the reporter's; each reporter
// releases exactly what it reported. Readers take no lock and may see a value
// a moment old.
class MemoryTally {
public:
	static const int kCategories = 256;

	MemoryTally();

	void add(int cat, unsigned long long amt);
	void del(int cat, unsigned long long amt);

	uint64_t peak() const { return peak_; }
	uint64_t peak(int cat) const { return catPeaks_[cat]; }

	// Amounts currently held, overall and per category.
	uint64_t total() const { return total_; }
	uint64_t total(int cat) const { return catTotals_[cat]; }

private:
	tthread::fast_mutex mutex_;
	uint64_t catTotals_[kCategories];
	uint64_t total_;
	uint64_t catPeaks_[kCategories];
	uint64_t peak_;
};

extern MemoryTally gMemTally;

#endif  // TOVRA_MEM_TALLY_H_
