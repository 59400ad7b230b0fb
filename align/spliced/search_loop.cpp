// The search of one read or pair: partial searches on the most promising
// strand until one is complete, anchors of that strand closed into
// full-length alignments, pairing after every anchoring step, and the mate
// search when no concordant pair came out.
#include <algorithm>
#include <limits>

#include "assert_helpers.h"
#include "limit.h"
#include "spliced_aligner.h"

namespace {

// Strands whose narrowest partial hit has more rows are not anchored.
const uint32_t MAX_ANCHOR_ROWS = 10;
// Fewest local-index searches a strand's closing may make.
const uint64_t MIN_LOCAL_INDEX_BUDGET = 10;
// Fruitless branches through sites of a file are given back at most this many
// budgets' worth of searches, so a closing makes at most one budget more
// than this many searches however its site branches nest.
const uint64_t SITE_REFUND_BUDGETS = 2;

}  // namespace

template <typename index_t, typename local_index_t>
uint32_t SplicedAligner<index_t, local_index_t>::mismatchBound(const Scoring& sc, int64_t score,
                                                               index_t rdi) const {
	// Mismatches at the largest penalty that an alignment scoring `score`
	// can hold: ceil(-score / mmpMax) when the perfect score is 0 (end to
	// end). Measured from the perfect score, so that a local-mode score
	// above 0 gives a small count instead of wrapping.
	const int64_t mmpMax = sc.mmpMax;
	assert_gt(mmpMax, 0);
	int64_t deficit = sc.perfectScore(_rds[rdi]->length()) - score;
	if (deficit < 0) deficit = 0;
	return (uint32_t)((mmpMax + deficit - 1) / mmpMax);
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::setLocalIndexBudget(const Scoring& sc, index_t rdi,
                                                                 size_t nAnchors,
                                                                 const HIMetrics& him) {
	// Measured from the perfect score, so that a minimum score of 0 or more
	// (local mode) gives the floor of the budget instead of wrapping.
	int64_t margin = sc.perfectScore(_rds[rdi]->length()) - _minsc[rdi];
	if (margin < 0) margin = 0;
	assert_gt(sc.mmpMax, 0);
	const uint64_t perAnchor = (uint64_t)(margin / sc.mmpMax);
	const uint64_t budget = std::max<uint64_t>(MIN_LOCAL_INDEX_BUDGET, perAnchor * nAnchors);
	_max_localindexatts = him.localindexatts + budget;
	_siteRefundLeft = SITE_REFUND_BUDGETS * budget;
}

template <typename index_t, typename local_index_t>
int SplicedAligner<index_t, local_index_t>::go(const Scoring& sc, const THierEbwt& ebwtFw,
                                               const THierEbwt* ebwtBw,
                                               const BitPairReference& ref, SwAligner& swa,
                                               SpliceSiteDB& ssdb, WalkMetrics& wlm,
                                               PerReadMetrics& prm, SwMetrics& swm,
                                               HIMetrics& him, RandomSource& rnd,
                                               AlnSinkWrap& sink) {
	bool progress[2] = {true, _paired};
	while (true) {
		index_t rdi = 0;
		bool fw = true;
		if (!nextBWT(sc, ebwtFw, ebwtBw, ref, rdi, fw, wlm, prm, him, rnd, sink)) break;
		progress[rdi] = align(sc, ebwtFw, ebwtBw, ref, swa, ssdb, rdi, fw, wlm, prm, swm, him, rnd,
		                      sink);
		if (!progress[0] && !progress[1]) break;
		if (_paired) pairReads(sc, ebwtFw, ebwtBw, ref, wlm, prm, him, rnd, sink);
	}
	if (_paired && _concords.empty() &&
	    (sink.bestUnp1() >= _minsc[0] || sink.bestUnp2() >= _minsc[1])) {
		const EList<AlnRes>* rs[2] = {nullptr, nullptr};
		sink.getUnp1(rs[0]);
		sink.getUnp2(rs[1]);
		const size_t n[2] = {rs[0]->size(), rs[1]->size()};
		bool found = false;
		for (index_t m = 0; m < 2; m++) {
			for (size_t i = 0; i < n[m]; i++) {
				// The collector's lists may grow (and move) during the search.
				const Coord c = (*rs[m])[i].refcoord();
				if (alignMate(sc, ebwtFw, ebwtBw, ref, swa, ssdb, m, c.fw(), wlm, prm, swm, him,
				              rnd, sink, (index_t)c.ref(), (index_t)c.off())) {
					found = true;
				}
			}
		}
		if (found) pairReads(sc, ebwtFw, ebwtBw, ref, wlm, prm, him, rnd, sink);
	}
	return 2;
}

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::nextBWT(const Scoring& sc, const THierEbwt& ebwtFw,
                                                     const THierEbwt*, const BitPairReference&,
                                                     index_t& rdi, bool& fw, WalkMetrics&,
                                                     PerReadMetrics&, HIMetrics&, RandomSource&,
                                                     AlnSinkWrap& sink) {
	while (true) {
		if (!pickNextReadToSearch(rdi, fw)) return false;
		ReadBWTHit<index_t>& h = _hits[rdi][fw ? 0 : 1];
		assert(!h.done());
		const uint32_t n = h.numActualPartialSearch();
		const int64_t best = bestUnp(sink, rdi);
		if (best >= _minsc[rdi] && n > mismatchBound(sc, best, rdi) + 1) {
			// More failed searches than the best alignment has mismatches.
			h.done(true);
			if (!_paired) return false;
			const index_t ordi = 1 - rdi;
			if (bestUnp(sink, ordi) >= _minsc[ordi] && !_concords.empty()) return false;
			continue;
		}
		const ReadBWTHit<index_t>& o = _hits[rdi][fw ? 1 : 0];
		if (o.done() && n > o.numActualPartialSearch() + 1) {
			h.done(true);
			return false;
		}
		bool repeatStop = true, anchorStop = true;
		partialSearch(ebwtFw, *_rds[rdi], fw, h, repeatStop, anchorStop);
		if (h.done()) return true;
		// Skip the base at which the search failed.
		if (!repeatStop && h._cur + 1 < h._len) h._cur++;
		if (anchorStop) {
			h.done(true);
			return true;
		}
	}
}

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::align(const Scoring& sc, const THierEbwt& ebwtFw,
                                                   const THierEbwt* ebwtBw,
                                                   const BitPairReference& ref, SwAligner& swa,
                                                   SpliceSiteDB& ssdb, index_t rdi, bool fw,
                                                   WalkMetrics& wlm, PerReadMetrics& prm,
                                                   SwMetrics& swm, HIMetrics& him,
                                                   RandomSource& rnd, AlnSinkWrap& sink) {
	assert_lt(rdi, 2u);
	ReadBWTHit<index_t>& h = _hits[rdi][fw ? 0 : 1];
	size_t narrowest = 0;
	if (h.minWidth(narrowest) > MAX_ANCHOR_ROWS) return false;
	const int64_t best = std::max(bestUnp(sink, rdi), _minsc[rdi]);
	if (h.numActualPartialSearch() > mismatchBound(sc, best, rdi) + 1) return true;
	const index_t k = (index_t)(uint64_t)sink.reportingParams().khits;
	const index_t n = getAnchorHits(ebwtFw, ref, rnd, rdi, fw, _genomeHits, k, _sharedVars, wlm,
	                                prm, him);
	if (n == 0) return false;
	setLocalIndexBudget(sc, rdi, n, him);
	hybridSearch(sc, ebwtFw, ebwtBw, ref, swa, ssdb, rdi, fw, wlm, prm, swm, him, rnd, sink);
	return true;
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::hybridSearch(
    const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
    const BitPairReference& ref, SwAligner& swa, SpliceSiteDB& ssdb, index_t rdi, bool,
    WalkMetrics& wlm, PerReadMetrics& prm, SwMetrics& swm, HIMetrics& him, RandomSource& rnd,
    AlnSinkWrap& sink) {
	assert_lt(rdi, 2u);
	him.localatts++;
	const Read& rd = *_rds[rdi];
	const index_t ALL = std::numeric_limits<index_t>::max();
	for (size_t i = 0; i < _genomeHits.size(); i++) {
		index_t leftext = ALL, rightext = ALL;
		_genomeHits[i].extend(rd, ref, ssdb, prm, sc, _minsc[rdi], rnd, (index_t)_minK_local,
		                      leftext, rightext, 0);
	}
	_genomeHits_done.resize(_genomeHits.size());
	_genomeHits_done.fill(false);
	for (size_t round = 0; round < _genomeHits.size(); round++) {
		// Best supported first: more placements, then longer.
		size_t pick = _genomeHits.size();
		for (size_t i = 0; i < _genomeHits.size(); i++) {
			if (_genomeHits_done[i]) continue;
			if (pick == _genomeHits.size()) {
				pick = i;
				continue;
			}
			const TGenomeHit& a = _genomeHits[i];
			const TGenomeHit& b = _genomeHits[pick];
			if (a.hitcount() > b.hitcount() ||
			    (a.hitcount() == b.hitcount() && a.len() > b.len())) {
				pick = i;
			}
		}
		if (pick == _genomeHits.size()) break;
		him.anchoratts++;
		const TGenomeHit& anchor = _genomeHits[pick];
		hybridSearch_recur(sc, ebwtFw, ebwtBw, ref, swa, ssdb, rdi, anchor, anchor.rdoff(),
		                   anchor.len(), wlm, prm, swm, him, rnd, sink, 0);
		_genomeHits_done[pick] = true;
	}
}

template uint32_t SplicedAligner<uint32_t, uint16_t>::mismatchBound(const Scoring&, int64_t,
                                                                    uint32_t) const;
template void SplicedAligner<uint32_t, uint16_t>::setLocalIndexBudget(const Scoring&, uint32_t,
                                                                      size_t, const HIMetrics&);
template int SplicedAligner<uint32_t, uint16_t>::go(const Scoring&, const THierEbwt&,
                                                    const THierEbwt*, const BitPairReference&,
                                                    SwAligner&, SpliceSiteDB&, WalkMetrics&,
                                                    PerReadMetrics&, SwMetrics&, HIMetrics&,
                                                    RandomSource&, AlnSinkWrap&);
template bool SplicedAligner<uint32_t, uint16_t>::nextBWT(const Scoring&, const THierEbwt&,
                                                          const THierEbwt*,
                                                          const BitPairReference&, uint32_t&,
                                                          bool&, WalkMetrics&, PerReadMetrics&,
                                                          HIMetrics&, RandomSource&,
                                                          AlnSinkWrap&);
template bool SplicedAligner<uint32_t, uint16_t>::align(const Scoring&, const THierEbwt&,
                                                        const THierEbwt*, const BitPairReference&,
                                                        SwAligner&, SpliceSiteDB&, uint32_t, bool,
                                                        WalkMetrics&, PerReadMetrics&, SwMetrics&,
                                                        HIMetrics&, RandomSource&, AlnSinkWrap&);
template void SplicedAligner<uint32_t, uint16_t>::hybridSearch(
    const Scoring&, const THierEbwt&, const THierEbwt*, const BitPairReference&, SwAligner&,
    SpliceSiteDB&, uint32_t, bool, WalkMetrics&, PerReadMetrics&, SwMetrics&, HIMetrics&,
    RandomSource&, AlnSinkWrap&);
