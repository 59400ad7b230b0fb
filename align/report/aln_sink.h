#ifndef TOVRA_ALN_SINK_H_
#define TOVRA_ALN_SINK_H_

// The run-wide alignment sink shared by all workers: turns each finished
// read's chosen alignments (or unaligned records, or seed-summary lines) into
// records in the worker's line buffer, keeps the run's reporting counters and
// prints the alignment summary at the end of the run.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "aligner_result.h"
#include "aln_flags.h"
#include "aln_set_summ.h"
#include "ds.h"
#include "mapq.h"
#include "metric_sets.h"
#include "outq.h"
#include "per_read_metrics.h"
#include "read.h"
#include "sam.h"
#include "scoring.h"
#include "seed_results.h"
#include "sstring.h"
#include "stacked_aln.h"

class SpliceSiteDB;

// Seed-search summary of one mate; always zero in this aligner, passed
// through to the record writers, which do not print it.
struct SeedAlSumm {
	SeedAlSumm() { reset(); }
	void reset();

	// Takes the totals of sr, and the smallest and largest numbers of ranges
	// and elements over the valid offsets of each strand.
	void init(const SeedResults& sr);

	uint64_t nonzTot, nonzFw, nonzRc;
	uint64_t nrangeTot, nrangeFw, nrangeRc;
	uint64_t neltTot, neltFw, neltRc;
	uint64_t minNrangeFw, minNrangeRc;
	uint64_t maxNrangeFw, maxNrangeRc;
	uint64_t minNeltFw, minNeltRc;
	uint64_t maxNeltFw, maxNeltRc;
};

// The seed-search summary of one mate's results.
SeedAlSumm toSeedAlSumm(const SeedResults& sr);

class AlnSink {
public:
	typedef SStringExpandable<char, 1024, 2> TextBuf;

	AlnSink(OutputQueue& oq, const EList<std::string>& refnames, bool quiet,
	        SpliceSiteDB* ssdb)
	    : oq_(oq), refnames_(refnames), quiet_(quiet), ssdb_(ssdb) {}
	virtual ~AlnSink() {}

	AlnSink(const AlnSink&) = delete;
	AlnSink& operator=(const AlnSink&) = delete;

	// The records of one read, or of mate 1 and (with report2) mate 2.
	virtual void append(TextBuf& o, StackedAln& staln, size_t threadId,
	                    const Read* rd1, const Read* rd2, uint64_t rdid,
	                    const AlnRes* rs1, const AlnRes* rs2,
	                    const AlnSetSumm& summ, const SeedAlSumm& ssm1,
	                    const SeedAlSumm& ssm2, const AlnFlags* flags1,
	                    const AlnFlags* flags2, const PerReadMetrics& prm,
	                    const Mapq& mapq, const Scoring& sc, bool report2) = 0;

	// The first entry of select1 (and of select2) is written as the primary
	// record, every later one as secondary. select2 is given only for the
	// unpaired alignments of both mates of a pair.
	virtual void reportHits(TextBuf& o, StackedAln& staln, size_t threadId,
	                        const Read* rd1, const Read* rd2, uint64_t rdid,
	                        const EList<size_t>& select1,
	                        const EList<size_t>* select2,
	                        const EList<AlnRes>* rs1, const EList<AlnRes>* rs2,
	                        bool maxed, const AlnSetSumm& summ,
	                        const SeedAlSumm& ssm1, const SeedAlSumm& ssm2,
	                        const AlnFlags* flags1, const AlnFlags* flags2,
	                        const PerReadMetrics& prm, const Mapq& mapq,
	                        const Scoring& sc, bool getLock = true);

	virtual void reportUnaligned(TextBuf& o, StackedAln& staln, size_t threadId,
	                             const Read* rd1, const Read* rd2, uint64_t rdid,
	                             const AlnSetSumm& summ, const SeedAlSumm& ssm1,
	                             const SeedAlSumm& ssm2, const AlnFlags* flags1,
	                             const AlnFlags* flags2, const PerReadMetrics& prm,
	                             const Mapq& mapq, const Scoring& sc,
	                             bool report2, bool getLock = true,
	                             const AlnRes* oppAln = nullptr);

	// The seed-summary line of one mate with its seed results: offsets
	// tried, offsets with ranges, ranges and elements, for both strands
	// together, then the forward and the other strand.
	void reportSeedSummary(TextBuf& o, const Read& rd, uint64_t rdid, size_t threadId,
	                       const SeedResults& sr, bool getLock = true);

	// A seed-summary line of twelve zeros for a mate without seed results.
	void reportEmptySeedSummary(TextBuf& o, const Read& rd, uint64_t rdid,
	                            size_t threadId, bool getLock = true);

	// The read's name up to its first blank or tab, then the twelve counts,
	// each after a tab.
	virtual void appendSeedSummary(TextBuf& o, const Read& rd, uint64_t rdid,
	                               size_t seedsTried, size_t nonzero,
	                               size_t ranges, size_t elts,
	                               size_t seedsTriedFw, size_t nonzeroFw,
	                               size_t rangesFw, size_t eltsFw,
	                               size_t seedsTriedRc, size_t nonzeroRc,
	                               size_t rangesRc, size_t eltsRc);

	// Adds a worker's counters to the run's.
	void mergeMetrics(const ReportingMetrics& met, bool getLock = true) {
		met_.merge(met, getLock);
	}

	// The alignment summary on standard error, unless quiet. repThresh is
	// the M value, or the largest size_t when none was given.
	void finish(size_t repThresh, bool discord, bool mixed, bool hadoopOut) const;

	static void printAlSumm(const ReportingMetrics& met, size_t repThresh,
	                        bool discord, bool mixed, bool hadoopOut);
	static void printAlSumm(std::ostream& os, const ReportingMetrics& met,
	                        size_t repThresh, bool discord, bool mixed,
	                        bool hadoopOut);
	// num * 100 / denom with two decimals and "%" (0 when denom is 0); leaves
	// the stream in fixed notation with precision 2.
	static void printPct(std::ostream& os, uint64_t num, uint64_t denom);

	OutputQueue& outq() { return oq_; }
	const ReportingMetrics& metrics() const { return met_; }

protected:
	OutputQueue& oq_;
	const EList<std::string>& refnames_;
	bool quiet_;
	ReportingMetrics met_;
	SpliceSiteDB* ssdb_;
};

// The SAM form of the sink: records are written by the run's SamConfig and
// spliced alignments teach the splice-site database.
class AlnSinkSam : public AlnSink {
public:
	AlnSinkSam(OutputQueue& oq, const SamConfig& samc,
	           const EList<std::string>& refnames, bool quiet,
	           SpliceSiteDB* ssdb)
	    : AlnSink(oq, refnames, quiet, ssdb), samc_(samc) {}

	void append(TextBuf& o, StackedAln& staln, size_t threadId,
	            const Read* rd1, const Read* rd2, uint64_t rdid,
	            const AlnRes* rs1, const AlnRes* rs2, const AlnSetSumm& summ,
	            const SeedAlSumm& ssm1, const SeedAlSumm& ssm2,
	            const AlnFlags* flags1, const AlnFlags* flags2,
	            const PerReadMetrics& prm, const Mapq& mapq, const Scoring& sc,
	            bool report2) override;

private:
	const SamConfig& samc_;
};

#endif  // TOVRA_ALN_SINK_H_
