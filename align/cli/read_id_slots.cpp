#include "read_id_slots.h"

#include <sched.h>

void ReadIdSlots::init(size_t n, uint64_t dist) {
	slots_.reset(new std::atomic<uint64_t>[n]);
	for (size_t i = 0; i < n; i++) slots_[i].store(kIdle, std::memory_order_relaxed);
	n_ = n;
	dist_ = dist;
	stop_.store(false, std::memory_order_release);
}

bool ReadIdSlots::mayAlign(size_t self, uint64_t rdid) const {
	// Reads below D use no learned site, so they need not wait.
	if (dist_ == 0 || rdid < dist_) return true;
	// The newest read whose sites rdid may use; it must be finished.
	const uint64_t newestUsed = rdid - dist_;
	for (size_t i = 0; i < n_; i++) {
		if (i != self && held(i) <= newestUsed) return false;
	}
	return true;
}

bool ReadIdSlots::waitFor(size_t self, uint64_t rdid) const {
	while (!mayAlign(self, rdid)) {
		if (stopped()) return false;
		sched_yield();
	}
	return !stopped();
}
