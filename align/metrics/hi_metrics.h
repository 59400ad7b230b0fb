#ifndef TOVRA_HI_METRICS_H_
#define TOVRA_HI_METRICS_H_

// Counters of the spliced search. A worker adds to its own set without locks
// and merges it into the run's metrics, which print them as their last
// columns.

#include <cstdint>

#include "threads.h"

class HIMetrics {
public:
	HIMetrics() { reset(); }

	void reset();

	// Adds every counter of o (wrapping at 64 bits); with getLock, holds this
	// set's lock for the whole merge.
	void merge(const HIMetrics& o, bool getLock = false);

	uint64_t localatts;           // hybrid searches of a strand
	uint64_t anchoratts;          // anchors handed to the recursive search
	uint64_t localindexatts;      // local-index searches of the recursion
	uint64_t localextatts;        // extension steps of the recursion
	uint64_t localsearchrecur;    // entries into the recursive search
	uint64_t globalgenomecoords;  // global-index rows turned into coordinates
	uint64_t localgenomecoords;   // local-index rows turned into coordinates
	tthread::fast_mutex mutex_m;
};

#endif  // TOVRA_HI_METRICS_H_
