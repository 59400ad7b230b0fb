#ifndef TOVRA_METRICS_H_
#define TOVRA_METRICS_H_

// The run's metrics: the counter sets of all workers, kept as an interval
// copy (into which workers merge) and a cumulative copy (into which the
// interval copy moves after each report), written as tab-separated lines
// of 134 values to a metrics file, standard error or both.

#include <cstdint>
#include <ctime>

#include "filebuf.h"
#include "hi_metrics.h"
#include "metric_sets.h"
#include "sstring.h"
#include "threads.h"
#include "walk_metrics.h"

class PerfMetrics {
public:
	// Source of the whole seconds printed in the "Time" column.
	typedef time_t (*Clock)();

	PerfMetrics();

	// Zeroes every counter, both copies and the spliced-search set; takes no
	// lock and leaves headerDue as it is.
	void reset();

	// Merges each non-null set into the interval copy and adds the three
	// backtrace-filter counts to theirs; with getLock, under lock.
	void merge(const OuterLoopMetrics* ol, const SeedSearchMetrics* sd, const WalkMetrics* wl,
	           const SwMetrics* swSeed, const SwMetrics* swMate, const ReportingMetrics* rm,
	           const SSEMetrics* dpSse8Ex, const SSEMetrics* dpSse8Ma,
	           const SSEMetrics* dpSse16Ex, const SSEMetrics* dpSse16Ma, uint64_t nbtfiltst,
	           uint64_t nbtfiltsc, uint64_t nbtfiltdo, const HIMetrics* hi, bool getLock);

	// Moves the interval copy into the cumulative one and zeroes it. Takes no
	// lock of its own.
	void mergeIncrementals();

	// Writes one line (after the header line, the first time) to out when
	// non-null and to standard error when toStderr. total: the line shows
	// the cumulative copy, else the interval copy, which then moves into the
	// cumulative one. sync: hold lock for the whole call. name: a leading
	// read-name column.
	void reportInterval(OutFileBuf* out, bool toStderr, bool total, bool sync,
	                    const SStringExpandable<char>* name);

	// Replaces the source of the "Time" column (time(0) by default).
	void setClock(Clock c) { clock_ = c; }

	OuterLoopMetrics outerLoop;
	SeedSearchMetrics seedSearch;
	WalkMetrics walk;
	SwMetrics swSeed;
	SwMetrics swMate;
	ReportingMetrics reporting;
	SSEMetrics sseU8Extend;
	SSEMetrics sseU8Mate;
	SSEMetrics sseI16Extend;
	SSEMetrics sseI16Mate;
	uint64_t btFiltStart;  // candidates skipped: start cell already reported
	uint64_t btFiltScore;  // candidates skipped: score below the minimum
	uint64_t btFiltDom;    // candidates skipped: dominated by a better one

	OuterLoopMetrics outerLoopIncr;
	SeedSearchMetrics seedSearchIncr;
	WalkMetrics walkIncr;
	SwMetrics swSeedIncr;
	SwMetrics swMateIncr;
	ReportingMetrics reportingIncr;
	SSEMetrics sseU8ExtendIncr;
	SSEMetrics sseU8MateIncr;
	SSEMetrics sseI16ExtendIncr;
	SSEMetrics sseI16MateIncr;
	uint64_t btFiltStartIncr;
	uint64_t btFiltScoreIncr;
	uint64_t btFiltDomIncr;

	HIMetrics splicedSearch;  // one copy, shown as it stands in every line
	tthread::fast_mutex lock;
	bool headerDue;  // until this object has written its header line

private:
	void resetIntervals();

	Clock clock_;
};

// The run-wide metrics object.
extern PerfMetrics metrics;

#endif  // TOVRA_METRICS_H_
