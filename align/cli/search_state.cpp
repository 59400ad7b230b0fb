/*
 * Defines the objects that a search's worker threads share, the read-id slot table and the keeper
 * of the first worker error. Recording an error also stops thread_rids, and rethrow() raises the
 * kept error later.
 */
#include "search_state.h"

#include "mem_tally.h"

PairedPatternSource* multiseed_patsrc = nullptr;
AlnSink* multiseed_msink = nullptr;
AlignIndex* multiseed_ebwtFw = nullptr;
AlignIndex* multiseed_ebwtBw = nullptr;
const Scoring* multiseed_sc = nullptr;
OutFileBuf* multiseed_metricsOfb = nullptr;
const BitPairReference* multiseed_refs = nullptr;
void* multiseed_ca = nullptr;
SpliceSiteDB* ssdb = nullptr;
ReadIdSlots thread_rids;
WorkerError workerError;

void WorkerError::clear() {
	ThreadSafe g(&lock_, true);
	first_ = nullptr;
}

void WorkerError::record(std::exception_ptr e) {
	{
		ThreadSafe g(&lock_, true);
		if (!first_) first_ = e;
	}
	thread_rids.stop();
}

bool WorkerError::set() const {
	ThreadSafe g(&lock_, true);
	return (bool)first_;
}

void WorkerError::rethrow() const {
	std::exception_ptr e;
	{
		// Copied out under the lock, so that the throw happens with the lock released.
		ThreadSafe g(&lock_, true);
		e = first_;
	}
	if (e) std::rethrow_exception(e);
}

PatternSourcePerThreadFactory* createPatsrcFactory(PairedPatternSource& patsrc, int tid) {
	(void)tid;
	return new WrappedPatternSourcePerThreadFactory(patsrc);
}
