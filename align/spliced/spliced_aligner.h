#ifndef TOVRA_SPLICED_ALIGNER_H_
#define TOVRA_SPLICED_ALIGNER_H_

// SplicedAligner: a worker's engine for one read or mate pair against the
// hierarchical index. Exact partial searches in the global index give
// anchors on the genome; the read ends around each anchor are closed through
// known splice sites, the local indexes and the global index; full-length
// hits go to the worker's collector, pairs are formed and missing mates
// searched. One object per worker, reused for every read: all scratch lives
// here and keeps its capacity.
//
// The alignments it reports take their edit lists from the aligner's pool
// (_raw_edits), and the collector's copies borrow from the same pool: the
// aligner must outlive the worker's AlnSinkWrap (build it first).
//
// index_t is the global index word (32 bits), local_index_t the local one
// (16 bits). Members are defined in one source per stage:
//   spliced_read_setup.cpp   construction, initRead/initReads
//   spliced_partial.cpp      pickNextReadToSearch, partialSearch
//   spliced_anchors.cpp      getAnchorHits, getGenomeCoords (both widths)
//   spliced_local_search.cpp localEbwtSearch
//   spliced_global_search.cpp globalEbwtSearch, isSearched, addSearched
//   spliced_report.cpp       redundant, reportHit
//   the closing, pairing, mate search and search loop in their own sources.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "aligner_result.h"
#include "aln_sink_wrap.h"
#include "coord.h"
#include "depth_lists.h"
#include "ds.h"
#include "genome_hit.h"
#include "group_walk.h"
#include "hi_metrics.h"
#include "hier_idx.h"
#include "metric_sets.h"
#include "per_read_metrics.h"
#include "random_source.h"
#include "read.h"
#include "read_bwt_hit.h"
#include "reference.h"
#include "scoring.h"
#include "splice_site.h"
#include "sstring.h"
#include "walk_metrics.h"

class SwAligner;

template <typename index_t = uint32_t, typename local_index_t = uint16_t>
class SplicedAligner {
public:
	typedef int64_t TAlScore;
	typedef HierEbwt<index_t, local_index_t> THierEbwt;
	typedef LocalEbwt<local_index_t, index_t> TLocalEbwt;
	typedef GenomeHit<index_t> TGenomeHit;

	// _minK from the global text length; _minK_local is 8.
	SplicedAligner(const Ebwt<index_t>& ebwt, bool no_spliced_alignment);

	SplicedAligner(const SplicedAligner&) = delete;
	SplicedAligner& operator=(const SplicedAligner&) = delete;

	// ---- Read set-up ----
	// A pair; both reads must be set.
	void initReads(const Read* const rds[2], const bool nofw[2], const bool norc[2],
	               const TAlScore minsc[2], const TAlScore maxpen[2]);
	// A single read, searched as mate 1; with rightendonly its alignments are
	// reported in the second-mate slot (a pair whose mate 1 failed the
	// worker's filters).
	void initRead(const Read* rd, bool nofw, bool norc, TAlScore minsc, TAlScore maxpen,
	              bool rightendonly);

	// Slot of the collector that mate rdi reports into: 0 (mate 1) or 1
	// (mate 2). The single read of _rightendonly reports as mate 2, and every
	// step that reads the collector back for it (redundancy, the score bar,
	// the success test, the give-up rules) must use this slot.
	index_t sinkMate(index_t rdi) const {
		assert_lt(rdi, (index_t)2);
		return (rdi == 0 && !_rightendonly) ? 0 : 1;
	}
	// Best unpaired score reported so far for mate rdi, from its own slot.
	TAlScore bestUnp(const AlnSinkWrap& sink, index_t rdi) const {
		return sinkMate(rdi) == 0 ? sink.bestUnp1() : sink.bestUnp2();
	}
	// Unpaired alignments reported so far for mate rdi, from its own slot.
	const EList<AlnRes>& unpList(const AlnSinkWrap& sink, index_t rdi) const {
		const EList<AlnRes>* rs = nullptr;
		if (sinkMate(rdi) == 0) {
			sink.getUnp1(rs);
		} else {
			sink.getUnp2(rs);
		}
		return *rs;
	}

	// ---- Per-read search loop (closing-side sources) ----
	// The whole search of the prepared read or pair; returns 2. ebwtBw, the
	// mirror index, may be null: it is passed down and never used.
	int go(const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
	       const BitPairReference& ref, SwAligner& swa, SpliceSiteDB& ssdb, WalkMetrics& wlm,
	       PerReadMetrics& prm, SwMetrics& swm, HIMetrics& him, RandomSource& rnd,
	       AlnSinkWrap& sink);

	// Partial searches until one strand is complete; false when none is left.
	bool nextBWT(const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
	             const BitPairReference& ref, index_t& rdi, bool& fw, WalkMetrics& wlm,
	             PerReadMetrics& prm, HIMetrics& him, RandomSource& rnd, AlnSinkWrap& sink);

	// Anchors of a completed strand, then the hybrid search on them.
	bool align(const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
	           const BitPairReference& ref, SwAligner& swa, SpliceSiteDB& ssdb, index_t rdi,
	           bool fw, WalkMetrics& wlm, PerReadMetrics& prm, SwMetrics& swm, HIMetrics& him,
	           RandomSource& rnd, AlnSinkWrap& sink);

	// Extends every anchor of _genomeHits and closes the read around each,
	// best supported first.
	void hybridSearch(const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
	                  const BitPairReference& ref, SwAligner& swa, SpliceSiteDB& ssdb,
	                  index_t rdi, bool fw, WalkMetrics& wlm, PerReadMetrics& prm,
	                  SwMetrics& swm, HIMetrics& him, RandomSource& rnd, AlnSinkWrap& sink);

	// Closes one end of the window [hitoff, hitoff + hitlen) of hit and
	// recurses on every grown hit that reaches the bar.
	void hybridSearch_recur(const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
	                        const BitPairReference& ref, SwAligner& swa, SpliceSiteDB& ssdb,
	                        index_t rdi, const TGenomeHit& hit, index_t hitoff, index_t hitlen,
	                        WalkMetrics& wlm, PerReadMetrics& prm, SwMetrics& swm,
	                        HIMetrics& him, RandomSource& rnd, AlnSinkWrap& sink, index_t dep);

	// ---- Pairing and mate search (closing-side sources) ----
	// Reports the concordant combinations of the two mates' unpaired
	// alignments not yet reported; always true.
	bool pairReads(const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
	               const BitPairReference& ref, WalkMetrics& wlm, PerReadMetrics& prm,
	               HIMetrics& him, RandomSource& rnd, AlnSinkWrap& sink);

	// Searches the opposite mate of an alignment of mate rdi (strand fw,
	// reference tidx, leftmost offset toff) in its window and the one before.
	bool alignMate(const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
	               const BitPairReference& ref, SwAligner& swa, SpliceSiteDB& ssdb, index_t rdi,
	               bool fw, WalkMetrics& wlm, PerReadMetrics& prm, SwMetrics& swm,
	               HIMetrics& him, RandomSource& rnd, AlnSinkWrap& sink, index_t tidx,
	               index_t toff);

	// Orientation of the mates when mate 1 is upstream (--fr: true, false;
	// --rf: false, true; --ff: true, true); --fr until set.
	void setMateOrientation(bool mate1fw, bool mate2fw) {
		_mate1fw = mate1fw;
		_mate2fw = mate2fw;
	}
	// Strand on which the opposite mate of an alignment of mate rdi on
	// strand fw is searched.
	bool mateStrand(index_t rdi, bool fw) const;

	// Mismatches at the largest penalty that an alignment of mate rdi scoring
	// score can hold, counted from the perfect score (never negative).
	uint32_t mismatchBound(const Scoring& sc, int64_t score, index_t rdi) const;
	// Sets _max_localindexatts for closing nAnchors anchors of mate rdi: the
	// mismatches its minimum score allows per anchor, at least 10, beyond
	// the searches made so far.
	void setLocalIndexBudget(const Scoring& sc, index_t rdi, size_t nAnchors,
	                         const HIMetrics& him);

	// ---- Exact partial search in the global index ----
	// The mate and strand to search next; false when no strand is left.
	bool pickNextReadToSearch(index_t& rdi, bool& fw);

	// One backward search on strand state hit; returns the rows of the
	// partial hit it records (0 for an empty one). repeatStop and anchorStop:
	// in, the stop is wanted; out, the search ended with it.
	index_t partialSearch(const Ebwt<index_t>& ebwt, const Read& read, bool fw,
	                      ReadBWTHit<index_t>& hit, bool& repeatStop, bool& anchorStop);

	// ---- Anchors and genome coordinates ----
	// Refills genomeHits with the anchors of mate rdi's completed strand fw;
	// ordinary partial hits add anchors only while fewer than maxAnchors
	// exist. Returns the number of anchors.
	index_t getAnchorHits(const Ebwt<index_t>& ebwt, const BitPairReference& ref,
	                      RandomSource& rnd, index_t rdi, bool fw,
	                      EList<TGenomeHit>& genomeHits, index_t maxAnchors,
	                      SharedTempVars<index_t>& sharedVars, WalkMetrics& wlm,
	                      PerReadMetrics& prm, HIMetrics& him);

	// Resolves the rows [top, bot) of the global index, for a stretch of
	// rdlen bases at read offset rdoff on strand fw, into coords. False when a
	// rejected straddle, a place before its reference's start or a row the
	// index cannot resolve (a damaged index) ends it early; what was resolved
	// before stays, except after an unresolvable row, which empties the list.
	bool getGenomeCoords(const Ebwt<index_t>& ebwt, const BitPairReference& ref,
	                     RandomSource& rnd, index_t top, index_t bot, bool fw, index_t rdoff,
	                     index_t rdlen, EList<Coord>& coords, WalkMetrics& wlm,
	                     PerReadMetrics& prm, HIMetrics& him, bool rejectStraddle,
	                     bool& straddled);
	// The same over a local index, on the local scratch; the coordinates come
	// back as genome coordinates (the window's reference and start added).
	bool getGenomeCoords(const TLocalEbwt& ebwt, const BitPairReference& ref,
	                     RandomSource& rnd, local_index_t top, local_index_t bot, bool fw,
	                     index_t rdoff, index_t rdlen, EList<Coord>& coords, WalkMetrics& wlm,
	                     PerReadMetrics& prm, HIMetrics& him, bool rejectStraddle,
	                     bool& straddled);

	// ---- Exact searches of a read end ----
	// Longest exact match, in one local index, of the stretch of the read on
	// strand fw that ends at rdoff; returns its rows (0 for the early cases).
	uint64_t localEbwtSearch(const TLocalEbwt& ebwtFw, const Read& read, bool fw, index_t rdoff,
	                         index_t& hitlen, local_index_t& top, local_index_t& bot,
	                         bool& uniqueStop, local_index_t minUniqueLen,
	                         local_index_t maxHitLen = (local_index_t)-1);
	// The same in the global index; the unique stop needs _minK bases.
	uint64_t globalEbwtSearch(const Ebwt<index_t>& ebwtFw, const Read& read, bool fw,
	                          index_t rdoff, index_t& hitlen, index_t& top, index_t& bot,
	                          bool& uniqueStop);

	// Hits whose end closing has begun, per mate.
	bool isSearched(const TGenomeHit& hit, index_t rdi) const;
	void addSearched(const TGenomeHit& hit, index_t rdi);

	// ---- Reporting of full-length hits ----
	// True when an alignment at hit's coordinate with the same edits was
	// already reported for mate rdi.
	bool redundant(const AlnSinkWrap& sink, index_t rdi, const TGenomeHit& hit);
	// Turns a hit covering the whole read into an alignment and reports it
	// as unpaired; false when the hit does not qualify, else report's answer.
	bool reportHit(const Scoring& sc, const Ebwt<index_t>& ebwt, const BitPairReference& ref,
	               AlnSinkWrap& sink, index_t rdi, const TGenomeHit& hit);

	// ---- Accessors ----
	size_t minK() const { return _minK; }
	size_t minK_local() const { return _minK_local; }
	bool paired() const { return _paired; }
	bool rightendonly() const { return _rightendonly; }
	ReadBWTHit<index_t>& bwtHit(index_t rdi, bool fw) { return _hits[rdi][fw ? 0 : 1]; }
	const EList<TGenomeHit>& genomeHits() const { return _genomeHits; }

private:
	typedef EListSlice<index_t, 16> TSlice;
	typedef EListSlice<local_index_t, 16> TLocalSlice;

	// Moves the hit's edits into the frame of reported alignments (positions
	// from the read's 5' end, trimmed bases included) in buf.
	void editsFor5pFrame(const TGenomeHit& hit, size_t rdlen, EditList& buf) const;

	// The arguments that every stage of one closing call passes on.
	struct ClosingCall {
		ClosingCall(const Scoring& sc_, const THierEbwt& ebwtFw_, const THierEbwt* ebwtBw_,
		            const BitPairReference& ref_, SwAligner& swa_, SpliceSiteDB& ssdb_,
		            index_t rdi_, WalkMetrics& wlm_, PerReadMetrics& prm_, SwMetrics& swm_,
		            HIMetrics& him_, RandomSource& rnd_, AlnSinkWrap& sink_)
		    : sc(sc_), ebwtFw(ebwtFw_), ebwtBw(ebwtBw_), ref(ref_), swa(swa_), ssdb(ssdb_),
		      rdi(rdi_), wlm(wlm_), prm(prm_), swm(swm_), him(him_), rnd(rnd_), sink(sink_) {}
		const Scoring& sc;
		const THierEbwt& ebwtFw;
		const THierEbwt* ebwtBw;
		const BitPairReference& ref;
		SwAligner& swa;
		SpliceSiteDB& ssdb;
		index_t rdi;
		WalkMetrics& wlm;
		PerReadMetrics& prm;
		SwMetrics& swm;
		HIMetrics& him;
		RandomSource& rnd;
		AlnSinkWrap& sink;
	};

	// Stages of one closing call (read_end_closing.cpp,
	// closing_index_stages.cpp) for the chosen end (left or right).
	// The score a new hit must reach: the minimum score or the mate's best.
	int64_t closingBar(const ClosingCall& c) const;
	void recur(const ClosingCall& c, const TGenomeHit& hit, index_t hitoff, index_t hitlen,
	           index_t dep);
	// Recurses on a joined hit with the window its end calls for.
	void recurJoined(const ClosingCall& c, const TGenomeHit& joined, bool left, index_t dep);
	void knownSiteStage(const ClosingCall& c, const TGenomeHit& hit, index_t hitoff,
	                    index_t hitlen, index_t dep, bool left);
	// Recurses on a hit joined across site with the window [hitoff,
	// hitoff + hitlen); a fruitless branch through a site of a file is not
	// charged to the local-index budget.
	void recurThroughSite(const ClosingCall& c, const SpliceSite& site, const TGenomeHit& joined,
	                      index_t hitoff, index_t hitlen, index_t dep);
	// How the local-index stage ended: the end closed with success (the call
	// ends), the local-index budget spent (the index stages end, the last
	// stage still runs), or neither.
	enum LocalStageEnd { LOCAL_SUCCESS, LOCAL_BUDGET_SPENT, LOCAL_UNCLOSED };
	LocalStageEnd localIndexStage(const ClosingCall& c, const TGenomeHit& hit, index_t hitoff,
	                              index_t hitlen, index_t dep, bool left);
	void globalIndexStage(const ClosingCall& c, const TGenomeHit& hit, index_t hitoff,
	                      index_t hitlen, index_t dep, bool left);
	void lastStage(const ClosingCall& c, const TGenomeHit& hit, index_t hitoff, index_t hitlen,
	               index_t dep, bool left);
	// Builds the candidate of an index match at coord, extends it and joins
	// it with hit into joined; true when the join reaches the bar.
	// compatible tells whether the geometry test passed.
	bool tryCandidate(const ClosingCall& c, const TGenomeHit& hit, const Coord& coord,
	                  index_t rdoff, index_t len, bool uniqueStop, bool left, TGenomeHit& joined,
	                  bool& compatible);

	// The group walk over one index word, shared by both coordinate forms.
	template <typename T, typename TSl>
	bool resolveRows(const Ebwt<T>& ebwt, const BitPairReference& ref, RandomSource& rnd, T top,
	                 T bot, bool fw, index_t rdoff, index_t rdlen, EList<Coord>& coords,
	                 WalkMetrics& wlm, PerReadMetrics& prm, bool rejectStraddle,
	                 bool& straddled, EList<T, 16>& offs, SARangeWithOffs<TSl>& sas,
	                 GroupWalk2S<T, TSl, 16>& gws, GroupWalkState<T>& gwstate,
	                 const TLocalEbwt* local);

public:
	// Members, in their order. Public so that the stage sources and tests
	// share one view of the per-read state.
	const Read* _rds[2];
	bool _paired;
	bool _rightendonly;
	bool _nofw[2];
	bool _norc[2];
	TAlScore _minsc[2];
	TAlScore _maxpen[2];

	ReadBWTHit<index_t> _hits[2][2];  // [mate][0 forward, 1 reverse complement]

	EList<index_t, 16> _offs;
	SARangeWithOffs<TSlice> _sas;
	GroupWalk2S<index_t, TSlice, 16> _gws;
	GroupWalkState<index_t> _gwstate;

	EList<local_index_t, 16> _offs_local;
	SARangeWithOffs<TLocalSlice> _sas_local;
	GroupWalk2S<local_index_t, TLocalSlice, 16> _gws_local;
	GroupWalkState<local_index_t> _gwstate_local;

	SharedTempVars<index_t> _sharedVars;
	EditPool _raw_edits;

	EList<TGenomeHit> _genomeHits;
	EList<bool> _genomeHits_done;

	// Per recursion depth; a depth's lists never move when depths are added.
	DepthLists<Coord> _coords;
	DepthLists<SpliceSite> _sites;

	EList<std::pair<index_t, index_t> > _concords;

	size_t _minK;
	size_t _minK_local;

	DepthLists<TGenomeHit> _localHits;

	uint64_t _max_localindexatts;
	// What fruitless branches through sites of a file may still be given back
	// of the local-index budget, set with it: a bounded number of budgets, so
	// that nested site branches keep the closing's work bounded.
	uint64_t _siteRefundLeft;

	EList<TGenomeHit> _hits_searched[2];

	bool _no_spliced_alignment;
	// Expected mate orientations (setMateOrientation).
	bool _mate1fw = true;
	bool _mate2fw = false;

	// Scratch of the comparison of every reported alignment with the
	// packed reference (reportHit); no result depends on them.
	EList<bool> raw_matches_;
	SDnaStringExpandable<1024, 2> tmp_rf_;
	SDnaStringExpandable<1024, 2> tmp_rdseq_;
	SStringExpandable<char, 1024, 2> tmp_qseq_;
	SStringExpandable<uint32_t, 1024, 2> tmp_refbuf_;
	SStringExpandable<uint32_t, 1024, 2> tmp_scratch_;

	// Edits of the hit being reported, in the reported frame.
	EditList _reportEdits;
};

#endif  // TOVRA_SPLICED_ALIGNER_H_
