/*
 * Updates category and overall amounts under one lock, so concurrent reports lose nothing and
 * peaks match the totals.
 */
#include "mem_tally.h"

MemoryTally gMemTally;

MemoryTally::MemoryTally() : total_(0), peak_(0) {
	for (int i = 0; i < kCategories; i++) {
		catTotals_[i] = 0;
		catPeaks_[i] = 0;
	}
}

void MemoryTally::add(int cat, unsigned long long amt) {
	ThreadSafe guard(&mutex_, true);
	catTotals_[cat] += amt;
	total_ += amt;
	if (catTotals_[cat] > catPeaks_[cat]) catPeaks_[cat] = catTotals_[cat];
	if (total_ > peak_) peak_ = total_;
}

void MemoryTally::del(int cat, unsigned long long amt) {
	ThreadSafe guard(&mutex_, true);
	// Amounts are unsigned: releasing 5 from 3 would wrap to a huge total.
	assert_geq(catTotals_[cat], amt);
	assert_geq(total_, amt);
	catTotals_[cat] -= amt;
	total_ -= amt;
}
