// Anchors: the best partial hits of a completed strand resolved to places on
// the genome and gathered into genome hits; and the resolution of a range of
// rows of the global or of a local index into reference coordinates.
#include "spliced_aligner.h"

#include <limits>

#include "assert_helpers.h"

namespace {

// Places within this distance of an anchor's projected read end only raise
// the anchor's hit count.
const uint32_t ANCHOR_MERGE_DIST = 500000;

// Whether partial hit a is a better anchor source than b: a higher type,
// then fewer rows, then a longer hit.
template <typename index_t>
bool betterPartialHit(const BWTHit<index_t>& a, const BWTHit<index_t>& b) {
	// Ties fall through to the next key, and full equality gives false, so the caller's scan keeps
	// the partial hit with the lowest index.
	if (a._hit_type != b._hit_type) return a._hit_type > b._hit_type;
	if (a.size() != b.size()) return a.size() < b.size();
	return a._len > b._len;
}

}  // namespace

// Each round picks the best partial hit not yet resolved, turns its rows into coordinates, and
// either adds them as new anchors or counts them as support for an anchor of an earlier round. The
// strand must hold at least one partial hit.
template <typename index_t, typename local_index_t>
index_t SplicedAligner<index_t, local_index_t>::getAnchorHits(
    const Ebwt<index_t>& ebwt, const BitPairReference& ref, RandomSource& rnd, index_t rdi, bool fw,
    EList<TGenomeHit>& genomeHits, index_t maxAnchors, SharedTempVars<index_t>& sharedVars,
    WalkMetrics& wlm, PerReadMetrics& prm, HIMetrics& him) {
	assert_lt(rdi, (index_t)2);
	assert(_rds[rdi] != nullptr);
	ReadBWTHit<index_t>& h = _hits[rdi][fw ? 0 : 1];
	assert_gt(h.offsetSize(), (size_t)0);
	const uint32_t L = (uint32_t)_rds[rdi]->length();
	// A strand that ended in a unique-anchor stop admits only one-row
	// ordinary hits.
	const index_t rowLimit = h._cur < L ? 1 : 5;
	genomeHits.clear();
	const size_t rounds = h.offsetSize();
	for (size_t round = 0; round < rounds; round++) {
		size_t best = rounds;
		for (size_t i = 0; i < h.offsetSize(); i++) {
			const BWTHit<index_t>& ph = h.getPartialHit(i);
			// Hits that already carry coordinates are passed over, which is what moves the rounds
			// on to the next best one. With a _minK of 10, the shortest match accepted is 13
			// bases.
			if (ph.empty() || ph.hasGenomeCoords() || ph._len <= _minK + 2) continue;
			if (ph._hit_type == BWT_HIT_ORDINARY && ph.size() > rowLimit) continue;
			if (best == rounds || betterPartialHit(ph, h.getPartialHit(best))) best = i;
		}
		if (best == rounds) break;
		BWTHit<index_t>& ph = h.getPartialHit(best);
		// _bwoff counts from the right end of the strand's sequence, so it is turned into an
		// offset from the left: with L 100, _bwoff 20 and _len 30, the match covers [50, 80) and
		// rdoff is 50.
		const index_t rdoff = L - ph._bwoff - ph._len;
		bool straddled = false;
		// The result is ignored on purpose of the contract: coordinates resolved before an early
		// end stay in the list and still serve as anchors.
		getGenomeCoords(ebwt, ref, rnd, ph._top, ph._bot, fw, rdoff, ph._len, ph._genomeCoords, wlm,
		                prm, him, false, straddled);
		const bool ordinary = ph._hit_type == BWT_HIT_ORDINARY;
		if (ph.hasGenomeCoords()) {
			EList<Coord>& coords = ph._genomeCoords;
			const size_t e = genomeHits.size();
			// When not all places fit, a random order keeps the cut at maxAnchors from favouring
			// the first rows of the range.
			if (e + coords.size() > (size_t)maxAnchors) coords.shufflePortion(0, coords.size(), rnd);
			for (size_t c = 0; c < coords.size(); c++) {
				const Coord& coord = coords[c];
				// Projecting to the read's end makes pieces of one read comparable: with L 100,
				// offset 1000 at rdoff 0 gives 1100, and offset 6050 at rdoff 50 gives 6100. They
				// lie 5000 apart, so the second only supports the first.
				const uint32_t end = (uint32_t)(coord.off() + L - rdoff);
				bool merged = false;
				// Only anchors from earlier partial hits take part.
				for (size_t j = 0; j < e; j++) {
					TGenomeHit& a = genomeHits[j];
					if ((int64_t)a.ref() != coord.ref() || a.fw() != coord.fw()) continue;
					const uint32_t aend = (uint32_t)(a.refoff() + L - a.rdoff());
					// The values are unsigned, so the smaller is subtracted from the larger to
					// avoid wrapping.
					const uint32_t dist = aend > end ? aend - end : end - aend;
					if (dist <= ANCHOR_MERGE_DIST) {
						a.hitcount()++;
						merged = true;
						break;
					}
				}
				if (!merged) {
					genomeHits.expand();
					// One straddle flag covers the whole row range, so once it is set every new
					// anchor of this partial hit starts with length 1 instead of the matched
					// length.
					genomeHits.back().init(coord.orient() != 0, rdoff, straddled ? 1 : ph._len, 0, 0,
					                       (index_t)coord.ref(), (index_t)coord.off(), sharedVars,
					                       nullptr, 0, 0.0);
				}
				if (ordinary && genomeHits.size() >= (size_t)maxAnchors) break;
			}
		}
		if (ordinary && genomeHits.size() >= (size_t)maxAnchors) break;
	}
	return (index_t)genomeHits.size();
}

// Appends one coordinate per row, in row order, and stops at the first row that yields none.
// Callers must pass bot above top, an empty coords and a cleared straddled, since none of these is
// set up here.
template <typename index_t, typename local_index_t>
template <typename T, typename TSl>
bool SplicedAligner<index_t, local_index_t>::resolveRows(
    const Ebwt<T>& ebwt, const BitPairReference& ref, RandomSource& rnd, T top, T bot, bool fw,
    index_t rdoff, index_t rdlen, EList<Coord>& coords, WalkMetrics& wlm, PerReadMetrics& prm,
    bool rejectStraddle, bool& straddled, EList<T, 16>& offs, SARangeWithOffs<TSl>& sas,
    GroupWalk2S<T, TSl, 16>& gws, GroupWalkState<T>& gwstate, const TLocalEbwt* local) {
	const T ALL = std::numeric_limits<T>::max();
	const size_t n = (size_t)(bot - top);
	offs.resize(n);
	offs.fill(ALL);
	// The slice refers to offs, so the list must have its final size and its unresolved marks
	// before the walk starts.
	sas.init(top, rdlen, TSl(offs, 0, n));
	gws.init(ebwt, ref, sas, rnd, wlm);
	for (size_t i = 0; i < n; i++) {
		WalkResult<T> res;
		// A row the walk cannot resolve means a damaged index: drop the range.
		if (!gws.advanceElement((T)i, ebwt, ref, sas, gwstate, res, wlm, prm) ||
		    res.textOffset == ALL) {
			coords.clear();
			return false;
		}
		T tidx = ALL, toff = 0, tlen = 0;
		ebwt.joinedToTextOff(res.origin.length, res.textOffset, tidx, toff, tlen, rejectStraddle,
		                     straddled);
		// tidx keeps its initial mark when the index gives no reference place. Coordinates of
		// earlier rows remain for the caller.
		if (tidx == ALL) return false;
		// Widened before the window start is added, because a 16-bit word could not hold the sum:
		// offset 500 in a window starting at 1000000 becomes 1000500.
		int64_t gtidx = tidx, gtoff = toff;
		if (local != nullptr) {
			gtidx = local->_tidx;
			gtoff += local->_windowStart;
		}
		// The read would start before its reference does.
		if (gtoff < (int64_t)rdoff) return false;
		coords.expand();
		coords.back().init(gtidx, gtoff, fw);
	}
	return true;
}

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::getGenomeCoords(
    const Ebwt<index_t>& ebwt, const BitPairReference& ref, RandomSource& rnd, index_t top,
    index_t bot, bool fw, index_t rdoff, index_t rdlen, EList<Coord>& coords, WalkMetrics& wlm,
    PerReadMetrics& prm, HIMetrics& him, bool rejectStraddle, bool& straddled) {
	straddled = false;
	assert_gt(bot, top);
	coords.clear();
	// Counts the rows requested, even if resolution ends early.
	him.globalgenomecoords += bot - top;
	return resolveRows<index_t, TSlice>(ebwt, ref, rnd, top, bot, fw, rdoff, rdlen, coords, wlm,
	                                    prm, rejectStraddle, straddled, _offs, _sas, _gws,
	                                    _gwstate, nullptr);
}

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::getGenomeCoords(
    const TLocalEbwt& ebwt, const BitPairReference& ref, RandomSource& rnd, local_index_t top,
    local_index_t bot, bool fw, index_t rdoff, index_t rdlen, EList<Coord>& coords,
    WalkMetrics& wlm, PerReadMetrics& prm, HIMetrics& him, bool rejectStraddle,
    bool& straddled) {
	straddled = false;
	assert_gt(bot, top);
	coords.clear();
	him.localgenomecoords += bot - top;
	// The scratch is separate because its element type is the local index word. Passing the index
	// itself as the last argument switches on the translation to genome coordinates.
	return resolveRows<local_index_t, TLocalSlice>(ebwt, ref, rnd, top, bot, fw, rdoff, rdlen,
	                                               coords, wlm, prm, rejectStraddle, straddled,
	                                               _offs_local, _sas_local, _gws_local,
	                                               _gwstate_local, &ebwt);
}

// The templates are defined in this source, so other sources can link only against the widths
// instantiated here. resolveRows needs no line of its own, as both callers instantiate it.
template uint32_t SplicedAligner<uint32_t, uint16_t>::getAnchorHits(
    const Ebwt<uint32_t>&, const BitPairReference&, RandomSource&, uint32_t, bool,
    EList<GenomeHit<uint32_t> >&, uint32_t, SharedTempVars<uint32_t>&, WalkMetrics&,
    PerReadMetrics&, HIMetrics&);
template bool SplicedAligner<uint32_t, uint16_t>::getGenomeCoords(
    const Ebwt<uint32_t>&, const BitPairReference&, RandomSource&, uint32_t, uint32_t, bool,
    uint32_t, uint32_t, EList<Coord>&, WalkMetrics&, PerReadMetrics&, HIMetrics&, bool, bool&);
template bool SplicedAligner<uint32_t, uint16_t>::getGenomeCoords(
    const LocalEbwt<uint16_t, uint32_t>&, const BitPairReference&, RandomSource&, uint16_t,
    uint16_t, bool, uint32_t, uint32_t, EList<Coord>&, WalkMetrics&, PerReadMetrics&, HIMetrics&,
    bool, bool&);
