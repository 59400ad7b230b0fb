#ifndef TOVRA_METRIC_SETS_H_
#define TOVRA_METRIC_SETS_H_

// Counter sets of the aligner's stages. Every worker owns one set of each
// kind and adds to it without locks; it merges the set into a shared one
// (under the shared set's lock, or an enclosing lock) and resets its own.
// Counters are unsigned 64-bit and wrap around. A set is reset only by its
// owner, never while a merge into it runs. Counters that no stage of this
// aligner fills stay 0; they keep the metrics report's columns fixed.

#include <cstdint>

#include <cstddef>

#include "mem_tally.h"
#include "threads.h"

// Adds (with getLock, under dst's lock) or zeroes the counters that a table
// of member pointers names; each set keeps one such table of all its
// counters, so that merge and reset can never miss one.
template <typename T, size_t N>
void addCounters(T& dst, const T& src, uint64_t T::* const (&counters)[N], bool getLock) {
	ThreadSafe ts(&dst.mutex_m, getLock);
	for (uint64_t T::*c : counters) dst.*c += src.*c;
}

template <typename T, size_t N>
void zeroCounters(T& dst, uint64_t T::* const (&counters)[N]) {
	for (uint64_t T::*c : counters) dst.*c = 0;
}

// The worker's per-read loop.
class OuterLoopMetrics {
public:
	OuterLoopMetrics() { reset(); }

	void reset();

	// Adds every counter of o; with getLock, holds this set's lock meanwhile.
	void merge(const OuterLoopMetrics& o, bool getLock = false);

	uint64_t reads;            // records taken; a pair counts once
	uint64_t bases;            // bases of those records, both mates
	uint64_t sameRead;         // not filled
	uint64_t sameReadBases;    // not filled
	uint64_t filteredReads;    // mates failing the read filters
	uint64_t filteredBases;    // their lengths
	uint64_t unfilteredReads;  // mates passing the read filters
	uint64_t unfilteredBases;  // their lengths
	tthread::fast_mutex mutex_m;
};

// Seed-search counters; none is filled by this aligner.
class SeedSearchMetrics {
public:
	SeedSearchMetrics() { reset(); }

	void reset();
	void merge(const SeedSearchMetrics& o, bool getLock = false);

	uint64_t seedSearch;
	uint64_t intraCacheHits;
	uint64_t interCacheHits;
	uint64_t outOfMemory;
	uint64_t bwOps;
	uint64_t bwBranches;
	uint64_t bestMinEdit0;
	uint64_t bestMinEdit1;
	uint64_t bestMinEdit2;
	tthread::fast_mutex mutex_m;
};

// Seed-extension or mate-finding counters; none is filled by this aligner.
class SwMetrics {
public:
	SwMetrics() { reset(); }

	void reset();
	void merge(const SwMetrics& o, bool getLock = false);

	uint64_t dpLt10Gaps;
	uint64_t dpLt5Gaps;
	uint64_t dpLt3Gaps;
	uint64_t redundantSeedHits;
	uint64_t ungappedSucc;
	uint64_t ungappedFail;
	uint64_t ungappedNoDec;
	uint64_t exactAttempts;
	uint64_t exactRanges;
	uint64_t exactRows;
	uint64_t exactSucc;
	uint64_t exactOoms;
	uint64_t oneMmAttempts;
	uint64_t oneMmRanges;
	uint64_t oneMmRows;
	uint64_t oneMmSucc;
	uint64_t oneMmOoms;
	tthread::fast_mutex mutex_m;
};

// Outcome of each finished read or pair. Within the limit: fewer alignments
// than the reporting limit; over it (repetitive): the limit was reached.
// The reporting keeps conUni = conUni1 + conUni2, conFailUni = conFailUni1 +
// conFailUni2 and unpUni = unpUni1 + unpUni2.
class ReportingMetrics {
public:
	static const int kCounters = 22;

	ReportingMetrics() { reset(); }

	// Sets the counters, in member order, from the kCounters values.
	void init(uint64_t reads, uint64_t paired, uint64_t unpaired, uint64_t conUni,
	          uint64_t conUni1, uint64_t conUni2, uint64_t conRep, uint64_t conFail,
	          uint64_t discord, uint64_t conFailUni, uint64_t conFailUni1,
	          uint64_t conFailUni2, uint64_t conFailRep, uint64_t conFailFail,
	          uint64_t conRepUni, uint64_t conRepRep, uint64_t conRepFail, uint64_t unpUni,
	          uint64_t unpUni1, uint64_t unpUni2, uint64_t unpRep, uint64_t unpFail);

	void reset();

	void merge(const ReportingMetrics& o, bool getLock = false);

	uint64_t reads;        // reads or pairs finished
	uint64_t paired;       // of those, pairs
	uint64_t unpaired;     // of those, unpaired reads
	uint64_t conUni;       // pairs aligned concordantly within the limit
	uint64_t conUni1;      //   with exactly one concordant alignment
	uint64_t conUni2;      //   with more than one
	uint64_t conRep;       // pairs aligned concordantly over the limit
	uint64_t conFail;      // pairs without a concordant alignment
	uint64_t discord;      // pairs reported as discordant
	uint64_t conFailUni;   // mates of unaligned pairs, within the limit
	uint64_t conFailUni1;  //   with exactly one alignment
	uint64_t conFailUni2;  //   with more than one
	uint64_t conFailRep;   // mates of unaligned pairs, over the limit
	uint64_t conFailFail;  // mates of unaligned pairs without an alignment
	uint64_t conRepUni;    // not filled
	uint64_t conRepRep;    // not filled
	uint64_t conRepFail;   // not filled
	uint64_t unpUni;       // unpaired reads within the limit
	uint64_t unpUni1;      //   with exactly one alignment
	uint64_t unpUni2;      //   with more than one
	uint64_t unpRep;       // unpaired reads over the limit
	uint64_t unpFail;      // unpaired reads without an alignment
	tthread::fast_mutex mutex_m;
};

// Runs of the dynamic-programming aligner's vector kernels of one lane width
// and one purpose (seed extension or mate finding).
class SSEMetrics {
public:
	SSEMetrics() { reset(); }

	void reset();
	void merge(const SSEMetrics& o, bool getLock = false);

	uint64_t dps;      // matrix fills started
	uint64_t dpSat;    // fills that saturated the lanes
	uint64_t dpFail;   // fills with no cell reaching the minimum score
	uint64_t dpSucc;   // fills that succeeded
	uint64_t cols;     // reference columns filled
	uint64_t cells;    // columns x segments x lanes
	uint64_t inner;    // columns x segments
	uint64_t fixup;    // iterations of the vertical-gap correction loop
	uint64_t gathSol;  // candidate cells gathered after fills
	uint64_t bt;       // backtraces begun
	uint64_t btFail;   // backtraces left without a branch to try
	uint64_t btSucc;   // backtraces that produced an alignment
	uint64_t btCells;  // cells stepped through while backtracing
	uint64_t coreRej;  // alignments touching no core diagonal
	uint64_t nRej;     // alignments over the N ceiling
	tthread::fast_mutex mutex_m;
};

// Counters of a descent search: never shared, so no lock and no merge.
class DescentMetrics {
public:
	DescentMetrics() { reset(); }

	void reset() {
		bwops = bwops_1 = bwops_bi = recur = root = rootDescs = 0;
		ftabOps = ftabChecks = ftabSucc = nextBranches = heuristic = elts = 0;
	}

	uint64_t bwops;
	uint64_t bwops_1;
	uint64_t bwops_bi;
	uint64_t recur;
	uint64_t root;
	uint64_t rootDescs;
	uint64_t ftabOps;
	uint64_t ftabChecks;
	uint64_t ftabSucc;
	uint64_t nextBranches;
	uint64_t heuristic;
	uint64_t elts;
};

#endif  // TOVRA_METRIC_SETS_H_
