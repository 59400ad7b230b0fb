#ifndef TOVRA_ALN_SINK_WRAP_H_
#define TOVRA_ALN_SINK_WRAP_H_

// The per-worker collector between the spliced aligner and the run-wide
// sink: keeps copies of a read's alignments and the best score per category
// while the search runs, then applies the reporting policy, chooses what to
// write, and hands it to the sink through the output queue.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "aligner_result.h"
#include "aln_sink.h"
#include "ds.h"
#include "mapq.h"
#include "metric_sets.h"
#include "per_read_metrics.h"
#include "random_source.h"
#include "read.h"
#include "reporting.h"
#include "scoring.h"
#include "sstring.h"
#include "stacked_aln.h"

// Seed-search results; this aligner never produces them, so the collector
// always receives none.
class SeedResults;

class AlnSinkWrap {
public:
	AlnSinkWrap(AlnSink& sink, const ReportingParams& rp, Mapq& mapq,
	            size_t workerId);

	AlnSinkWrap(const AlnSinkWrap&) = delete;
	AlnSinkWrap& operator=(const AlnSinkWrap&) = delete;

	// Starts a read; rd2 is null for a single read.
	void nextRead(const Read* rd1, const Read* rd2, uint64_t readId,
	              bool qualitiesMatter);

	// One alignment (one of rs1, rs2) or a concordant pair (both); returns
	// whether the read needs no more alignments.
	bool report(int stage, const AlnRes* rs1, const AlnRes* rs2);

	// Applies the policy and writes the read's records; always closes the
	// read. seedRes1 and seedRes2 must be null.
	void finishRead(const SeedResults* seedRes1, const SeedResults* seedRes2,
	                bool searchExhausted1, bool searchExhausted2, bool passN1,
	                bool passN2, bool passScore1, bool passScore2,
	                bool passLen1, bool passLen2, bool passQc1, bool passQc2,
	                bool sortByScore, RandomSource& rnd, ReportingMetrics& met,
	                const PerReadMetrics& prm, const Scoring& sc,
	                bool skipSeedSummary = false, bool skipAlignments = false);

	// Fills select with up to num indexes tied at the best ranking value (a
	// pair ranks by the sum of both mates'), in random order; returns the top.
	size_t selectByScore(const EList<AlnRes>* rs1, const EList<AlnRes>* rs2,
	                     uint64_t num, EList<size_t>& select,
	                     RandomSource& rnd) const;
	// Fills select with num consecutive indexes from a random start.
	size_t selectAlnsToReport(const EList<AlnRes>& rs, uint64_t num,
	                          EList<size_t>& select, RandomSource& rnd) const;
	// Moves one unpaired alignment per mate into the pair lists.
	bool prepareDiscordants();

	bool inited() const { return init_; }
	bool empty() const { return rs1_.empty() && rs1u_.empty() && rs2u_.empty(); }
	const ReportingState& state() const { return st_; }
	bool readIsPair() const { return rd1_ != nullptr && rd2_ != nullptr; }
	bool maxed() const { return maxed_; }
	int64_t bestPair() const { return bestPair_; }
	int64_t bestUnp1() const { return bestUnp1_; }
	int64_t bestUnp2() const { return bestUnp2_; }
	void getUnp1(const EList<AlnRes>*& rs) const { rs = &rs1u_; }
	void getUnp2(const EList<AlnRes>*& rs) const { rs = &rs2u_; }
	const ReportingParams& reportingParams() const { return rp_; }

private:
	typedef std::pair<int64_t, size_t> Rank;

	void finishUnpaired(bool searchExhausted1, bool searchExhausted2,
	                    const bool (&pass1)[4], const bool (&pass2)[4],
	                    bool sortByScore, RandomSource& rnd,
	                    ReportingMetrics& met, const PerReadMetrics& prm,
	                    const Scoring& sc, uint64_t nunpair1, uint64_t nunpair2,
	                    bool pairMax, bool unpair1Max, bool unpair2Max);
	// Links entry i of rs1_ and rs2_ as mates and gives them their flags.
	void linkPairs(const AlnFlags& flags1, const AlnFlags& flags2);

	AlnSink& sink_;
	ReportingParams rp_;
	size_t workerId_;
	Mapq& mapqModel_;
	bool init_;
	bool maxed1_;
	bool maxed2_;
	bool maxed_;
	int64_t bestPair_;
	int64_t bestUnp1_;
	int64_t bestUnp2_;
	const Read* rd1_;
	const Read* rd2_;
	uint64_t readId_;
	EList<AlnRes> rs1_;
	EList<AlnRes> rs2_;
	EList<AlnRes> rs1u_;
	EList<AlnRes> rs2u_;
	EList<size_t> select1_;
	EList<size_t> select2_;
	ReportingState st_;
	mutable EList<Rank> rankBuf_;
	AlnSink::TextBuf lineBuf_;
	StackedAln stackedAln_;
};

#endif  // TOVRA_ALN_SINK_WRAP_H_
