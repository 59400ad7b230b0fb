#include "multiseed_search.h"

#include <iostream>
#include <memory>
#include <vector>

#include "aligner_opts.h"
#include "metrics.h"
#include "ref_agreement.h"
#include "search_worker.h"
#include "splice_site.h"
#include "threads.h"
#include "timer.h"

void multiseedSearch(const Scoring& sc, PairedPatternSource& patsrc, AlnSink& msink,
                     AlignIndex& ebwtFw, AlignIndex* ebwtBw, const BitPairReference& refs,
                     OutFileBuf* metricsOfb) {
	multiseed_patsrc = &patsrc;
	multiseed_msink = &msink;
	multiseed_ebwtFw = &ebwtFw;
	multiseed_ebwtBw = ebwtBw;
	multiseed_sc = &sc;
	multiseed_metricsOfb = metricsOfb;
	multiseed_refs = &refs;
	multiseed_ca = nullptr;
	const int n = nthreads;
	std::vector<int> tids((size_t)n);
	{
		assert(!ebwtFw.isInMemory());
		Timer _t(std::cerr, "Time loading forward index: ", timing != 0);
		ebwtFw.loadIntoMemory(0, -1, true, true, true, !noRefNames, startVerbose);
	}
	// The driver has compared the lengths; the stretches need the fragments.
	checkRefStretches(ebwtFw, refs, adjIdxBase);
	if (multiseedMms > 0 || do1mmUpFront) {
		assert(ebwtBw != nullptr);
		assert(!ebwtBw->isInMemory());
		Timer _t(std::cerr, "Time loading mirror index: ", timing != 0);
		ebwtBw->loadIntoMemory(0, 1, true, true, true, !noRefNames, startVerbose);
	}
	{
		Timer _t(std::cerr, "Multiseed full-index search: ", timing != 0);
		thread_rids.init((size_t)n, (n != 1 && useTempSpliceSite) ? (uint64_t)n * 1000 : 0);
		// Learned junctions serve the search only with temporary splice
		// sites on, and then at the read distance that the wait keeps.
		if (ssdb != nullptr) ssdb->useLearned(useTempSpliceSite, thread_rids.distance());
		workerError.clear();
		std::vector<std::unique_ptr<tthread::thread> > threads;
		threads.reserve((size_t)n);
		for (int i = 0; i < n; i++) {
			tids[(size_t)i] = i + 1;
			try {
				threads.emplace_back(
				    new tthread::thread(multiseedSearchWorker_tovra, (void*)&tids[(size_t)i]));
			} catch (...) {
				// A worker that cannot start would leave the others without
				// its share of the work; stop those already running.
				workerError.record(std::current_exception());
				break;
			}
		}
		for (size_t i = 0; i < threads.size(); i++) threads[i]->join();
	}
	// Published pointers stay valid only while the workers run.
	multiseed_patsrc = nullptr;
	multiseed_msink = nullptr;
	multiseed_ebwtFw = multiseed_ebwtBw = nullptr;
	multiseed_sc = nullptr;
	multiseed_metricsOfb = nullptr;
	multiseed_refs = nullptr;
	workerError.rethrow();
	if (!metricsPerRead && (metricsOfb != nullptr || metricsStderr)) {
		metrics.reportInterval(metricsOfb, metricsStderr, true, false, nullptr);
	}
}
