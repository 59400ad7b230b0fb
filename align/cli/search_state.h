#ifndef TOVRA_SEARCH_STATE_H_
#define TOVRA_SEARCH_STATE_H_

// What the search hands the worker threads: the run's shared objects,
// published before the first worker starts and unchanged until the last is
// joined; the read-id slots of the read-distance rule with the stop flag;
// the first error a worker raised; and the two factories every worker calls
// when it starts.

#include <cstdint>
#include <exception>

#include "hier_idx.h"
#include "mapq.h"
#include "pat.h"
#include "read_id_slots.h"
#include "scoring.h"
#include "simple_func.h"
#include "threads.h"

class AlnSink;
class BitPairReference;
class OutFileBuf;
class SpliceSiteDB;

typedef HierEbwt<uint32_t, uint16_t> AlignIndex;

extern PairedPatternSource* multiseed_patsrc;
extern AlnSink* multiseed_msink;
extern AlignIndex* multiseed_ebwtFw;
extern AlignIndex* multiseed_ebwtBw;  // null when the mirror index was not built
extern const Scoring* multiseed_sc;
extern OutFileBuf* multiseed_metricsOfb;  // null without a metrics file
extern const BitPairReference* multiseed_refs;
extern void* multiseed_ca;  // no shared alignment cache: always null

// The run's splice-site database, from its construction to its release.
extern SpliceSiteDB* ssdb;

// Slot table and read distance D (thread_rids_mindist is its value).
extern ReadIdSlots thread_rids;

// The first error raised in a worker, kept until the search rethrows it on
// the main thread. Recording one raises the stop flag of thread_rids.
class WorkerError {
public:
	void clear();
	// Keeps the first error only; call from a catch block.
	void record(std::exception_ptr e);
	bool set() const;
	// Throws the kept error again (nothing when none). Main thread, after
	// every worker was joined.
	void rethrow() const;

private:
	mutable tthread::fast_mutex lock_;
	std::exception_ptr first_;
};

extern WorkerError workerError;

// A new factory of per-thread read sources over the shared source; the
// caller owns it. The id is not used.
PatternSourcePerThreadFactory* createPatsrcFactory(PairedPatternSource& patsrc, int tid);

#endif  // TOVRA_SEARCH_STATE_H_
