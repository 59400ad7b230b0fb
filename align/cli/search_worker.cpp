#include "search_worker.h"

#include <sys/time.h>

#include <ctime>
#include <exception>
#include <limits>
#include <memory>

#include "aligner_cache.h"
#include "aligner_opts.h"
#include "aligner_sw.h"
#include "aln_sink.h"
#include "aln_sink_wrap.h"
#include "hi_metrics.h"
#include "mem_tally.h"
#include "ptr_wrap.h"
#include "mapq.h"
#include "metric_sets.h"
#include "metrics.h"
#include "per_read_metrics.h"
#include "random_source.h"
#include "read_filters.h"
#include "reporting.h"
#include "search_state.h"
#include "spliced_aligner.h"
#include "splice_site.h"
#include "sstring.h"
#include "walk_metrics.h"

namespace {

// Counters a worker adds to without locks and merges into a shared set.
struct WorkerCounters {
	OuterLoopMetrics olm;
	SeedSearchMetrics sdm;
	WalkMetrics wlm;
	SwMetrics swmSeed;
	SwMetrics swmMate;
	ReportingMetrics rpm;
	SSEMetrics sseU8Extend;
	SSEMetrics sseU8Mate;
	SSEMetrics sseI16Extend;
	SSEMetrics sseI16Mate;
	uint64_t nbtfiltst = 0;
	uint64_t nbtfiltsc = 0;
	uint64_t nbtfiltdo = 0;
	HIMetrics him;

	// Reporting counters to the run's sink (behind the alignment summary),
	// everything to target, then all back to zero.
	void mergeInto(PerfMetrics& target, bool getLock) {
		multiseed_msink->mergeMetrics(rpm, true);
		target.merge(&olm, &sdm, &wlm, &swmSeed, &swmMate, &rpm, &sseU8Extend, &sseU8Mate,
		             &sseI16Extend, &sseI16Mate, nbtfiltst, nbtfiltsc, nbtfiltdo, &him, getLock);
		olm.reset();
		sdm.reset();
		wlm.reset();
		swmSeed.reset();
		swmMate.reset();
		rpm.reset();
		sseU8Extend.reset();
		sseU8Mate.reset();
		sseI16Extend.reset();
		sseI16Mate.reset();
		him.reset();
		nbtfiltst = nbtfiltsc = nbtfiltdo = 0;
	}
};

// A read id taken and not aligned still passes through the output queue,
// so that a reordering queue is never left waiting for it.
void passEmpty(uint64_t rdid, size_t tid) {
	if (rdid < skipReads) return;  // the queue starts at skipReads
	OutputQueue& oq = multiseed_msink->outq();
	static const OutputQueue::TextBuf empty;
	oq.beginRead(rdid, tid);
	oq.finishRead(empty, rdid, tid);
}

void workerLoop(int tid) {
	const Scoring& sc = *multiseed_sc;
	const AlignIndex& ebwtFw = *multiseed_ebwtFw;
	const bool multi = nthreads > 1;
	const size_t slot = (size_t)(tid - 1);
	const bool useSlots = thread_rids.distance() > 0;

	std::unique_ptr<PatternSourcePerThreadFactory> psfact(
	    createPatsrcFactory(*multiseed_patsrc, tid));
	std::unique_ptr<PatternSourcePerThread> ps(psfact->create());
	ReportingParams rp(allHits ? std::numeric_limits<int64_t>::max() : (int64_t)khits,
	                   (int64_t)mhits, 0, msample, gReportDiscordant, gReportMixed);
	std::unique_ptr<Mapq> bmapq(new_mapq(mapqv, scoreMin, sc));
	// The collector keeps copies of alignments whose edit lists come from the
	// spliced aligner's pool, so it must go first: it is declared after.
	SplicedAligner<> splicedAligner(ebwtFw, no_spliced_alignment);
	splicedAligner.setMateOrientation(gMate1fw, gMate2fw);
	AlnSinkWrap msinkwrap(*multiseed_msink, rp, *bmapq, (size_t)tid);
	SwAligner sw;
	// The alignment caches: a current one, a local one only with --cache and
	// no shared one, emptied before every read. Nothing queries them, and a
	// cache makes its pool only on first use, so their sizes cost no memory.
	PtrWrap<AlignmentCache<uint32_t> > scCurrent(0), scLocal(0);
	scCurrent.init(new AlignmentCache<uint32_t>((uint64_t)seedCacheCurrentMB * 1024 * 1024, false),
	               true);
	if (!msNoCache) {
		scLocal.init(new AlignmentCache<uint32_t>((uint64_t)seedCacheLocalMB * 1024 * 1024, false),
		             true);
	}
	AlignmentCacheIface<uint32_t> ca(scCurrent.get(), scLocal.get(), nullptr);
	WorkerCounters cnt;
	RandomSource rnd;
	RandomSource rndArb;
	rndArb.init((uint32_t)time(0));
	PerfMetrics metricsPt;
	SStringExpandable<char> nametmp;
	PerReadMetrics prm;
	MateFilters mf;

	const bool intervals = metricsIval > 0 &&
	                       (multiseed_metricsOfb != nullptr || metricsStderr) && !metricsPerRead;
	time_t iTime = time(0);
	int mergei = 0;
	const int mergeival = 16;

	while (!thread_rids.stopped()) {
		// Take a record; with the read-distance rule its id is published
		// in the same critical section.
		bool success = false, done = false, paired = false;
		{
			ThreadSafe g(&thread_rids.takeLock(), useSlots);
			ps->nextReadPair(success, done, paired, outType != 1);
			if (success && useSlots) thread_rids.hold(slot, ps->rdid());
		}
		if (!success && done) break;
		if (!success) continue;
		const uint64_t rdid = ps->rdid();
		Read& rda = ps->bufa();
		Read& rdb = ps->bufb();
		// Non-deterministic mode: seeds from the clock.
		if (arbitraryRandom) {
			rda.seed = rndArb.nextU32();
			rdb.seed = rndArb.nextU32();
		}
		// Sampling.
		bool sample = true;
		if (sampleFrac < 1.0f) {
			const uint32_t r = rda.seed % 32;
			rnd.init(r == 0 ? 2u : ((2u << r) | (2u >> (32 - r))));
			sample = sampleFrac > rnd.nextFloat();
		}
		// Range: reads from qUpto on end the loop, reads below skipReads are skipped.
		if (rdid >= qUpto) {
			passEmpty(rdid, (size_t)tid);
			if (useSlots) thread_rids.release(slot);
			break;
		}
		const bool align = rdid >= skipReads && sample;
		if (align) {
			// The read-distance wait, for reads that are aligned.
			if (useSlots && !thread_rids.waitFor(slot, rdid)) {
				thread_rids.release(slot);
				break;
			}
			// Interval merge and, in worker 1, the interval line: the clock is
			// read only at the merges.
			if (intervals && ++mergei == mergeival) {
				cnt.mergeInto(metrics, multi);
				mergei = 0;
				if (tid == 1) {
					const time_t now = time(0);
					if (now - iTime >= metricsIval) {
						metrics.reportInterval(multiseed_metricsOfb, metricsStderr, false, true, nullptr);
						iTime = now;
					}
				}
			}
			prm.reset();
			if (sam_print_xt) gettimeofday(&prm.startTime, nullptr);
			cnt.olm.reads++;
			cnt.olm.bases += rda.length() + (paired ? rdb.length() : 0);
			ca.nextRead();
			msinkwrap.nextRead(&rda, paired ? &rdb : nullptr, rdid, sc.qualitiesMatter());
			prepareMates(*ps, paired, sc, rnd, mf);
			// Mates passing or failing the filters.
			for (int m = 0; m < (paired ? 2 : 1); m++) {
				if (mf.pass[m]) {
					cnt.olm.unfilteredReads++;
					cnt.olm.unfilteredBases += mf.len[m];
				} else {
					cnt.olm.filteredReads++;
					cnt.olm.filteredBases += mf.len[m];
				}
			}
			// The search, when at least one mate passes.
			if (mf.pass[0] || mf.pass[1]) {
				if (mf.pass[0] && mf.pass[1]) {
					const Read* rds[2] = {&rda, &rdb};
					splicedAligner.initReads(rds, mf.nofw, mf.norc, mf.minsc, mf.maxpen);
				} else {
					const int m = mf.pass[0] ? 0 : 1;
					splicedAligner.initRead(m == 0 ? &rda : &rdb, mf.nofw[m], mf.norc[m],
					                         mf.minsc[m], mf.maxpen[m], m == 1);
				}
				splicedAligner.go(sc, ebwtFw, multiseed_ebwtBw, *multiseed_refs, sw, *ssdb,
				                   cnt.wlm, prm, cnt.swmSeed, cnt.him, rnd, msinkwrap);
				sw.merge(cnt.sseU8Extend, cnt.sseU8Mate, cnt.sseI16Extend, cnt.sseI16Mate,
				          cnt.nbtfiltst, cnt.nbtfiltsc, cnt.nbtfiltdo);
				sw.resetCounters();
			}
			// Choose what to report and write it.
			msinkwrap.finishRead(nullptr, nullptr, false, false, mf.nfilt[0], mf.nfilt[1],
			                      mf.scfilt[0], mf.scfilt[1], mf.lenfilt[0], mf.lenfilt[1],
			                      mf.qcfilt[0], mf.qcfilt[1], sortByScore, rnd, cnt.rpm, prm,
			                      sc, !seedSumm, seedSumm);
		} else {
			passEmpty(rdid, (size_t)tid);
		}
		// The read is finished.
		if (useSlots) thread_rids.release(slot);
		// Per-read metrics mode: one line per record.
		if (metricsPerRead) {
			cnt.mergeInto(metricsPt, multi);
			nametmp.clear();
			nametmp.append(rda.name.buf(), rda.name.length());
			metricsPt.reportInterval(multiseed_metricsOfb, metricsStderr, true, true,
			                         &nametmp);
			metricsPt.reset();
		}
	}
	cnt.mergeInto(metrics, multi);
}

}  // namespace

void multiseedSearchWorker_tovra(void* arg) {
	const int tid = *(int*)arg;
	try {
		workerLoop(tid);
	} catch (...) {
		workerError.record(std::current_exception());
	}
	// A worker that has stopped holds no read, so nobody waits on it.
	if (thread_rids.size() > 0) thread_rids.release((size_t)(tid - 1));
}
