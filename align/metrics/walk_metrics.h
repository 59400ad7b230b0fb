#ifndef TOVRA_WALK_METRICS_H_
#define TOVRA_WALK_METRICS_H_

// Counters of the walk that resolves ranges of index rows to text offsets,
// for the global and the local indexes alike. A worker adds to its own set
// without locks and merges it into a shared set, under that set's lock.

#include <cstdint>

#include "mem_tally.h"
#include "threads.h"

class WalkMetrics {
public:
	WalkMetrics() { reset(); }

	void reset() { bwOps = branches = resolves = reports = 0; }

	// Adds every counter of o (wrapping at 64 bits); with getLock, holds this
	// set's lock for the whole merge.
	void merge(const WalkMetrics& o, bool getLock = false) {
		ThreadSafe ts(&mutex_m, getLock);
		bwOps += o.bwOps;
		branches += o.branches;
		resolves += o.resolves;
		reports += o.reports;
	}

	uint64_t bwOps;     // LF steps of a walked range or row
	uint64_t branches;  // further groups made when a stepped range splits by character
	uint64_t resolves;  // rows whose offset was read from the samples (or the $ row)
	uint64_t reports;   // elements delivered to the caller
	tthread::fast_mutex mutex_m;
};

#endif
