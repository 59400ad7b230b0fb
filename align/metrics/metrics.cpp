/*
 * Collects the workers' counters and prints them as tab-separated lines. Counts enter the interval
 * copy through merge, and reportInterval prints either that copy or the cumulative one and moves
 * the interval into the cumulative copy. The spliced-search counters have a single running copy,
 * and memory peaks are read from gMemTally when a line is built. Each object's lock guards its
 * counters, while one lock shared by all objects guards the writing. The header names and the
 * values are listed separately and must be kept in the same order by hand.
 */
#include "metrics.h"

#include <cstdio>
#include <string>

#include "mem_tally.h"

namespace {

// Gives time() the parameterless signature that the Clock type requires.
time_t wallClock() { return time(0); }

// Whole metrics lines from all PerfMetrics objects (the run's and the
// per-read ones of the workers) share outputs; this keeps them whole.
tthread::fast_mutex gOutputLock;

// The order must match the value list in LineWriter::add for SSEMetrics, which supplies one value
// for each of these 15 suffixes.
const char* const kSseSuffixes[] = {"Dps",    "DpSat",  "DpFail", "DpSucc",  "Col",
                                    "Cell",   "Inner",  "Fixup",  "GathSol", "Bt",
                                    "BtFail", "BtSucc", "BtCell", "CoreRej", "NRej"};

// The column names, each followed by a tab, then a line end.
std::string headerText() {
	// These 55 names, the 4 x 15 kernel names and the 19 names of kTail make up the 134 columns. A
	// name added or moved here needs the same change in the sequence of w.add calls in
	// reportInterval.
	static const char* const kLead[] = {
	    "Time", "Read", "Base", "SameRead", "SameReadBase", "UnfilteredRead", "UnfilteredBase",
	    "Paired", "Unpaired", "AlConUni", "AlConRep", "AlConFail", "AlDis", "AlConFailUni",
	    "AlConFailRep", "AlConFailFail", "AlConRepUni", "AlConRepRep", "AlConRepFail",
	    "AlUnpUni", "AlUnpRep", "AlUnpFail", "SeedSearch", "IntraSCacheHit", "InterSCacheHit",
	    "OutOfMemory", "AlBWOp", "AlBWBranch", "ResBWOp", "ResBWBranch", "ResResolve",
	    "ResReport", "RedundantSHit", "BestMinEdit0", "BestMinEdit1", "BestMinEdit2",
	    "ExactAttempts", "ExactSucc", "ExactRanges", "ExactRows", "ExactOOMs", "1mmAttempts",
	    "1mmSucc", "1mmRanges", "1mmRows", "1mmOOMs", "UngappedSucc", "UngappedFail",
	    "UngappedNoDec", "DPExLt10Gaps", "DPExLt5Gaps", "DPExLt3Gaps", "DPMateLt10Gaps",
	    "DPMateLt5Gaps", "DPMateLt3Gaps"};
	static const char* const kSsePrefixes[] = {"DP16Ex", "DP8Ex", "DP16Mate", "DP8Mate"};
	static const char* const kTail[] = {
	    "DPBtFiltStart", "DPBtFiltScore", "DpBtFiltDom", "MemPeak", "UncatMemPeak",
	    "EbwtMemPeak", "CacheMemPeak", "ResolveMemPeak", "AlignMemPeak", "DPMemPeak",
	    "MiscMemPeak", "DebugMemPeak", "LocalSearch", "AnchorSearch", "LocalIndexSearch",
	    "LocalExtSearch", "LocalSearchRecur", "GlobalGenomeCoords", "LocalGenomeCoords"};
	std::string h;
	for (const char* n : kLead) (h += n) += '\t';
	for (const char* p : kSsePrefixes) {
		// Joins prefix and suffix, so the first kernel column is "DP16ExDps" and all 15 columns of
		// one prefix stand together.
		for (const char* s : kSseSuffixes) ((h += p) += s) += '\t';
	}
	for (const char* n : kTail) (h += n) += '\t';
	h += '\n';
	return h;
}

// Appends the values of one line, each followed by a tab except the last.
class LineWriter {
public:
	// Keeps a reference to the caller's string, which must outlive the writer. Text already in the
	// string gets no separator, so a leading name column has to bring its own tab.
	explicit LineWriter(std::string& s) : s_(s), first_(true) {}

	void add(uint64_t v) {
		// The longest 64-bit value takes 20 characters, whether unsigned or with a minus sign,
		// plus the terminator.
		char buf[24];
		itoa10<uint64_t>(v, buf);
		next(buf);
	}

	void addSigned(int64_t v) {
		char buf[24];
		itoa10<int64_t>(v, buf);
		next(buf);
	}

	void add(const SSEMetrics& m) {
		const uint64_t vs[] = {m.dps,    m.dpSat,  m.dpFail,  m.dpSucc,  m.cols,
		                       m.cells,  m.inner,  m.fixup,   m.gathSol, m.bt,
		                       m.btFail, m.btSucc, m.btCells, m.coreRej, m.nRej};
		for (uint64_t v : vs) add(v);
	}

private:
	void next(const char* t) {
		if (!first_) s_ += '\t';
		first_ = false;
		s_ += t;
	}

	std::string& s_;
	bool first_;
};

}  // namespace

// The run-wide metrics object.
PerfMetrics metrics;

// Only the constructor sets headerDue, so a later reset() does not cause a second header line.
PerfMetrics::PerfMetrics() : headerDue(true), clock_(wallClock) { reset(); }

void PerfMetrics::reset() {
	outerLoop.reset();
	seedSearch.reset();
	walk.reset();
	swSeed.reset();
	swMate.reset();
	reporting.reset();
	sseU8Extend.reset();
	sseU8Mate.reset();
	sseI16Extend.reset();
	sseI16Mate.reset();
	btFiltStart = btFiltScore = btFiltDom = 0;
	resetIntervals();
	splicedSearch.reset();
}

void PerfMetrics::resetIntervals() {
	outerLoopIncr.reset();
	seedSearchIncr.reset();
	walkIncr.reset();
	swSeedIncr.reset();
	swMateIncr.reset();
	reportingIncr.reset();
	sseU8ExtendIncr.reset();
	sseU8MateIncr.reset();
	sseI16ExtendIncr.reset();
	sseI16MateIncr.reset();
	btFiltStartIncr = btFiltScoreIncr = btFiltDomIncr = 0;
}

// The sets passed in are left unchanged, so a worker must reset its own afterwards or the same
// counts would be added again by its next merge. Note the parameter order: the 8-bit kernel sets
// come before the 16-bit ones, the reverse of the printed columns.
void PerfMetrics::merge(const OuterLoopMetrics* ol, const SeedSearchMetrics* sd,
                        const WalkMetrics* wl, const SwMetrics* swSeedM,
                        const SwMetrics* swMateM, const ReportingMetrics* rm,
                        const SSEMetrics* dpSse8Ex, const SSEMetrics* dpSse8Ma,
                        const SSEMetrics* dpSse16Ex, const SSEMetrics* dpSse16Ma,
                        uint64_t nbtfiltst, uint64_t nbtfiltsc, uint64_t nbtfiltdo,
                        const HIMetrics* hi, bool getLock) {
	// This one lock covers all the sets below, which is why their own merges are called without
	// locking. A report made with sync therefore sees a locked merge either whole or not at all.
	ThreadSafe ts(&lock, getLock);
	if (ol != nullptr) outerLoopIncr.merge(*ol, false);
	if (sd != nullptr) seedSearchIncr.merge(*sd, false);
	if (wl != nullptr) walkIncr.merge(*wl, false);
	if (swSeedM != nullptr) swSeedIncr.merge(*swSeedM, false);
	if (swMateM != nullptr) swMateIncr.merge(*swMateM, false);
	if (rm != nullptr) reportingIncr.merge(*rm, false);
	if (dpSse8Ex != nullptr) sseU8ExtendIncr.merge(*dpSse8Ex, false);
	if (dpSse8Ma != nullptr) sseU8MateIncr.merge(*dpSse8Ma, false);
	if (dpSse16Ex != nullptr) sseI16ExtendIncr.merge(*dpSse16Ex, false);
	if (dpSse16Ma != nullptr) sseI16MateIncr.merge(*dpSse16Ma, false);
	btFiltStartIncr += nbtfiltst;
	btFiltScoreIncr += nbtfiltsc;
	btFiltDomIncr += nbtfiltdo;
	// This set has no interval copy, so interval lines also show its totals since the last
	// reset().
	if (hi != nullptr) splicedSearch.merge(*hi, false);
}

// With 100 reads in the cumulative copy and 5 in the interval copy, this leaves 105 and 0. The
// final zeroing keeps the 5 from being counted again next time. The caller needs the lock if
// workers may be merging.
void PerfMetrics::mergeIncrementals() {
	outerLoop.merge(outerLoopIncr, false);
	seedSearch.merge(seedSearchIncr, false);
	walk.merge(walkIncr, false);
	swSeed.merge(swSeedIncr, false);
	swMate.merge(swMateIncr, false);
	reporting.merge(reportingIncr, false);
	sseU8Extend.merge(sseU8ExtendIncr, false);
	sseU8Mate.merge(sseU8MateIncr, false);
	sseI16Extend.merge(sseI16ExtendIncr, false);
	sseI16Mate.merge(sseI16MateIncr, false);
	btFiltStart += btFiltStartIncr;
	btFiltScore += btFiltScoreIncr;
	btFiltDom += btFiltDomIncr;
	resetIntervals();
}

void PerfMetrics::reportInterval(OutFileBuf* out, bool toStderr, bool total, bool sync,
                                 const SStringExpandable<char>* name) {
	ThreadSafe ts(&lock, sync);
	time_t now = clock_();
	// The header and the line are built whole, then handed to each output.
	std::string text;
	// The header is written once per object, and its "Name" column depends on this first call
	// alone. Calls on one object must therefore either all pass a name or all pass none, or the
	// columns shift.
	if (headerDue) {
		if (name != nullptr) text += "Name\t";
		text += headerText();
		headerDue = false;
	}
	// A cumulative line has to include the current interval, so the move comes before the values
	// are read. With 100 counted earlier and 5 new, the line shows 105.
	if (total) mergeIncrementals();
	if (name != nullptr) {
		text.append(name->buf(), name->length());
		text += '\t';
	}
	// These are references into the live sets, not copies, so an interval line must be fully built
	// before mergeIncrementals zeroes what they refer to.
	const OuterLoopMetrics& ol = total ? outerLoop : outerLoopIncr;
	const SeedSearchMetrics& sd = total ? seedSearch : seedSearchIncr;
	const WalkMetrics& wl = total ? walk : walkIncr;
	const SwMetrics& sws = total ? swSeed : swSeedIncr;
	const SwMetrics& swm = total ? swMate : swMateIncr;
	const ReportingMetrics& rp = total ? reporting : reportingIncr;
	LineWriter w(text);
	w.addSigned((int64_t)now);
	for (uint64_t v : {ol.reads, ol.bases, ol.sameRead, ol.sameReadBases, ol.unfilteredReads,
	                   ol.unfilteredBases}) {
		w.add(v);
	}
	for (uint64_t v : {rp.paired, rp.unpaired, rp.conUni, rp.conRep, rp.conFail, rp.discord,
	                   rp.conFailUni, rp.conFailRep, rp.conFailFail, rp.conRepUni, rp.conRepRep,
	                   rp.conRepFail, rp.unpUni, rp.unpRep, rp.unpFail}) {
		w.add(v);
	}
	for (uint64_t v : {sd.seedSearch, sd.intraCacheHits, sd.interCacheHits, sd.outOfMemory,
	                   sd.bwOps, sd.bwBranches}) {
		w.add(v);
	}
	for (uint64_t v : {wl.bwOps, wl.branches, wl.resolves, wl.reports}) w.add(v);
	// The mate set swm supplies only its three gap counters further down; the other columns of
	// this kind come from the seed set.
	w.add(sws.redundantSeedHits);
	for (uint64_t v : {sd.bestMinEdit0, sd.bestMinEdit1, sd.bestMinEdit2}) w.add(v);
	for (uint64_t v : {sws.exactAttempts, sws.exactSucc, sws.exactRanges, sws.exactRows,
	                   sws.exactOoms, sws.oneMmAttempts, sws.oneMmSucc, sws.oneMmRanges,
	                   sws.oneMmRows, sws.oneMmOoms, sws.ungappedSucc, sws.ungappedFail,
	                   sws.ungappedNoDec, sws.dpLt10Gaps, sws.dpLt5Gaps, sws.dpLt3Gaps,
	                   swm.dpLt10Gaps, swm.dpLt5Gaps, swm.dpLt3Gaps}) {
		w.add(v);
	}
	// The order 16-bit extend, 8-bit extend, 16-bit mate, 8-bit mate follows kSsePrefixes.
	w.add(total ? sseI16Extend : sseI16ExtendIncr);
	w.add(total ? sseU8Extend : sseU8ExtendIncr);
	w.add(total ? sseI16Mate : sseI16MateIncr);
	w.add(total ? sseU8Mate : sseU8MateIncr);
	w.add(total ? btFiltStart : btFiltStartIncr);
	w.add(total ? btFiltScore : btFiltScoreIncr);
	w.add(total ? btFiltDom : btFiltDomIncr);
	// The shift divides by 1048576 and rounds down, so 3145727 prints as 2. Peaks are the same in
	// both kinds of line, as they have no interval copy.
	w.add(gMemTally.peak() >> 20);
	// The categories follow the names from "UncatMemPeak" to "DebugMemPeak"; 2, 7 and 8 have no
	// column.
	for (int cat : {0, 1, 3, 4, 5, 6, 9, 10}) w.add(gMemTally.peak(cat) >> 20);
	const HIMetrics& hi = splicedSearch;
	for (uint64_t v : {hi.localatts, hi.anchoratts, hi.localindexatts, hi.localextatts,
	                   hi.localsearchrecur, hi.globalgenomecoords, hi.localgenomecoords}) {
		w.add(v);
	}
	{
		// Taken while this object's lock may be held, so code holding gOutputLock must not go on
		// to take an object's lock. The text is already complete, which keeps the time under this
		// shared lock to the output itself.
		ThreadSafe os(&gOutputLock, true);
		if (out != nullptr) {
			out->writeChars(text.data(), text.size());
			out->write('\n');
		}
		if (toStderr) {
			// The file has received its line end separately, so adding this one any earlier would
			// put an empty line into the file.
			text += '\n';
			fwrite(text.data(), 1, text.size(), stderr);
			fflush(stderr);
		}
	}
	// An interval line has now been built from the interval copy, which may be moved and zeroed
	// only at this point.
	if (!total) mergeIncrementals();
}
