// Index stages of read-end closing: the read stretch next to the window is
// matched exactly in the local index of the hit's window and one neighbour,
// then in the global index; each place of a short enough match becomes a
// candidate that is extended, joined to the hit and handed back to the
// recursion.
#include <algorithm>
#include <limits>

#include "assert_helpers.h"
#include "spliced_aligner.h"

namespace {

// Matches with more rows than this give no candidates.
const uint64_t MAX_CANDIDATE_ROWS = 5;
// Shortest local-index match used, and the lowest start of the left search.
const uint32_t MIN_LOCAL_MATCH = 7;
// Local indexes tried per end: the hit's window, then one neighbour.
const uint32_t MAX_LOCAL_INDEXES = 2;
// Fewest read bases beside a new canonical / non-canonical splice.
const uint32_t INDEX_ANCHOR = 7;
const uint32_t INDEX_ANCHOR_NONCAN = 14;
const uint32_t MAX_JOIN_DISTANCE = 500000;

}  // namespace

// Tests one genome place: it becomes a hit of len bases at rdoff, is grown, joined to hit and
// measured against closingBar. compatible tells two refusals apart: false when the place cannot
// pair with hit, true when the join or its score failed. joined may already be overwritten when
// the result is false, so callers use it only on true.
template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::tryCandidate(const ClosingCall& c,
                                                          const TGenomeHit& hit,
                                                          const Coord& coord, index_t rdoff,
                                                          index_t len, bool uniqueStop, bool left,
                                                          TGenomeHit& joined, bool& compatible) {
	const Read& rd = *_rds[c.rdi];
	const index_t ALL = std::numeric_limits<index_t>::max();
	TGenomeHit tempHit;
	tempHit.init(coord.orient() != 0, rdoff, len, 0, 0, (index_t)coord.ref(), (index_t)coord.off(),
	             _sharedVars, nullptr, 0, 0.0);
	compatible = left ? tempHit.compatibleWith(hit, _no_spliced_alignment, MAX_JOIN_DISTANCE)
	                  : hit.compatibleWith(tempHit, _no_spliced_alignment, MAX_JOIN_DISTANCE);
	if (!compatible) return false;
	// A left match that stopped at a unique row may reach further left; a
	// right match is always grown rightwards, where it was not searched.
	if (left ? uniqueStop : true) {
		// ALL leaves growth unbounded on the side away from the hit, while 0 forbids it on the
		// side facing the hit.
		index_t leftext = left ? ALL : 0, rightext = left ? 0 : ALL;
		tempHit.extend(rd, c.ref, c.ssdb, c.prm, c.sc, _minsc[c.rdi], c.rnd, (index_t)_minK_local,
		               leftext, rightext, 0);
	}
	// combineWith is called on the piece that lies first in the read and takes the later one as
	// its argument, so the copy is made from the candidate on the left side and from the hit on
	// the right.
	if (left) {
		joined = tempHit;
		if (!joined.combineWith(hit, rd, c.ref, c.ssdb, c.sc, _minsc[c.rdi], c.rnd,
		                        (index_t)_minK_local, INDEX_ANCHOR, INDEX_ANCHOR_NONCAN, true,
		                        false)) {
			return false;
		}
	} else {
		joined = hit;
		if (!joined.combineWith(tempHit, rd, c.ref, c.ssdb, c.sc, _minsc[c.rdi], c.rnd,
		                        (index_t)_minK_local, INDEX_ANCHOR, INDEX_ANCHOR_NONCAN, true,
		                        false)) {
			return false;
		}
	}
	return joined.score() >= closingBar(c);
}

// Hands a join back to the recursion with the bases trimmed at the opposite end counted as
// covered. On the left, rdoff 20, len 70 and trim3 10 give offset 20 and length 80; on the right,
// rdoff 5, trim5 5 and len 70 give offset 0 and length 75. The depth must grow, because the caller
// is still walking its own _coords[dep] or _localHits[dep].
template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::recurJoined(const ClosingCall& c,
                                                         const TGenomeHit& joined, bool left,
                                                         index_t dep) {
	if (left) {
		recur(c, joined, joined.rdoff(), joined.len() + joined.trim3(), dep + 1);
	} else {
		recur(c, joined, joined.rdoff() - joined.trim5(), joined.len() + joined.trim5(), dep + 1);
	}
}

// Tries the hit's window, then the neighbour on the side being closed. Joins that lose at most
// mmpMax against the hit's score are recursed at once; worse ones wait in held and get their turn
// only when no further window remains and the sink has nothing good enough.
template <typename index_t, typename local_index_t>
typename SplicedAligner<index_t, local_index_t>::LocalStageEnd
SplicedAligner<index_t, local_index_t>::localIndexStage(const ClosingCall& c,
                                                             const TGenomeHit& hit,
                                                             index_t hitoff, index_t hitlen,
                                                             index_t dep, bool left) {
	const Read& rd = *_rds[c.rdi];
	const index_t rdlen = (index_t)rd.length();
	const index_t minK_local = (index_t)_minK_local;
	const int64_t mmpMax = c.sc.mmpMax;
	const TLocalEbwt* lebwt = c.ebwtFw.getLocalEbwt(hit.ref(), hit.refoff());
	bool success = false;
	uint32_t tried = 0;
	const int64_t refScore = hit.score();
	EList<TGenomeHit>& held = _localHits[dep];
	held.clear();
	EList<Coord>& coords = _coords[dep];
	TGenomeHit joined;
	while (!success && tried < MAX_LOCAL_INDEXES) {
		tried++;
		// Checked once per window, while every search inside adds to the count. Returning here
		// leaves the joins in held untried.
		if (c.him.localindexatts >= _max_localindexatts) return LOCAL_BUDGET_SPENT;
		if (tried == 2) {
			lebwt = lebwt == nullptr ? nullptr
			                         : (left ? c.ebwtFw.prevLocalEbwt(lebwt)
			                                 : c.ebwtFw.nextLocalEbwt(lebwt));
			if (lebwt == nullptr || lebwt->empty()) break;
		}
		// The hit's own window always exists for a hit on the genome; an
		// absent or empty one just gives no candidates.
		if (lebwt != nullptr && !lebwt->empty()) {
			bool noExtension = false;
			uint64_t rows = 0;
			index_t extoff = 0, extlen = 0;
			local_index_t top = 0, bot = 0;
			bool uniqueStop = false;
			if (left) {
				// extoff is the last read base of the match, which runs leftwards from it. With
				// hitoff 20 the first try ends at base 18.
				extoff = hitoff > 1 ? hitoff - 2 : hitoff - 1;
				// Ending no lower than base 7 leaves eight bases to match, enough for
				// MIN_LOCAL_MATCH; for a small hitoff this puts the end inside the hit.
				if (extoff < MIN_LOCAL_MATCH) extoff = MIN_LOCAL_MATCH;
				for (; extoff < rdlen; extoff++) {
					uniqueStop = true;
					c.him.localindexatts++;
					rows = localEbwtSearch(*lebwt, rd, hit.fw(), extoff, extlen, top, bot,
					                       uniqueStop, (local_index_t)minK_local);
					// The match starts at or after the hit's first base, so it adds nothing on the
					// left: with hitoff 20, an end at 27 and 8 matched bases start at 20. Later
					// ends are not tried.
					if (extoff + 1 - extlen >= hitoff) {
						noExtension = true;
						break;
					}
					// Zero rows also end the scan; only a match with too many places moves the end
					// one base right.
					if (rows <= MAX_CANDIDATE_ROWS) break;
				}
			} else {
				// The right search also matches leftwards, so it starts beyond the hit and works
				// back. With a hit on bases 0-79, minK_local 8 and a read of 100, extoff is 89.
				extoff = hitoff + hitlen + minK_local;
				if (extoff < rdlen - 1) extoff++;
				if (extoff > rdlen - 1) extoff = rdlen - 1;
				// Just long enough to reach back to the first base after the hit: 89 + 1 - 80 =
				// 10. Near the read end minK_local wins: in a read of 85, extoff is 84 and bound
				// is 8 rather than 5, so the match reaches three bases into the hit.
				index_t bound = std::max<index_t>(extoff + 1 - hitoff - hitlen, minK_local);
				while (bound < extoff + 1 && extoff < rdlen) {
					uniqueStop = false;
					c.him.localindexatts++;
					rows = localEbwtSearch(*lebwt, rd, hit.fw(), extoff, extlen, top, bot,
					                       uniqueStop, (local_index_t)minK_local,
					                       (local_index_t)std::min<index_t>(bound, 0xffff));
					if (rows <= MAX_CANDIDATE_ROWS) break;
					// Too many rows: first slide the end rightwards with the same bound, then, at
					// the last base of the read, lengthen the match backwards instead.
					if (extoff < rdlen - 1) {
						extoff++;
					} else {
						// A match that ended short of bound would not get longer with a larger
						// one.
						if (extlen < bound) break;
						bound++;
					}
				}
			}
			// rows is still 0 when no search was run, so that case gives no candidates either.
			if (rows >= 1 && rows <= MAX_CANDIDATE_ROWS && extlen >= MIN_LOCAL_MATCH &&
			    !noExtension) {
				coords.clear();
				bool straddled = false;
				getGenomeCoords(*lebwt, c.ref, c.rnd, top, bot, hit.fw(), extoff + 1 - extlen,
				                extlen, coords, c.wlm, c.prm, c.him, true, straddled);
				coords.sort();
				const size_t n = coords.size();
				for (size_t k = 0; k < n; k++) {
					// The places are sorted, so going backwards on the left and forwards on the
					// right meets those nearest the hit first, among places on the proper side of
					// it.
					const Coord& coord = coords[left ? n - 1 - k : k];
					bool compatible = false;
					const bool ok = tryCandidate(c, hit, coord, extoff + 1 - extlen, extlen,
					                             uniqueStop, left, joined, compatible);
					// In the neighbour's window the first misfit ends the match.
					if (!compatible && tried == 2) break;
					if (!ok) continue;
					// With refScore 0 and mmpMax 6, a join scoring -6 is recursed now and one
					// scoring -7 is held.
					if (joined.score() >= refScore - mmpMax) {
						recurJoined(c, joined, left, dep);
					} else {
						held.push_back(joined);
					}
				}
			}
		}
		// Judged by the best score in the sink, not by whether a join was made, since a recursion
		// may end without a good result.
		success = bestUnp(c.sink, c.rdi) >= refScore - mmpMax;
		// Looks ahead for a further window, because the loop leaves at once when there is none and
		// held would then never be tried.
		const bool lastPass =
		    tried == MAX_LOCAL_INDEXES || lebwt == nullptr ||
		    (left ? c.ebwtFw.prevLocalEbwt(lebwt) : c.ebwtFw.nextLocalEbwt(lebwt)) == nullptr;
		if (!success && lastPass) {
			for (size_t i = 0; i < held.size(); i++) {
				// The bar is asked for again before each join, as the recursion of an earlier one
				// may have moved it.
				if (held[i].score() >= closingBar(c)) recurJoined(c, held[i], left, dep);
			}
		}
	}
	// success is not measured again after the held joins, so LOCAL_UNCLOSED does not mean that
	// nothing was recursed.
	return success ? LOCAL_SUCCESS : LOCAL_UNCLOSED;
}

// Makes a single search of the whole index, without sliding the end or holding back weak joins:
// each candidate that passes tryCandidate is recursed at once.
template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::globalIndexStage(const ClosingCall& c,
                                                              const TGenomeHit& hit,
                                                              index_t hitoff, index_t hitlen,
                                                              index_t dep, bool left) {
	const Read& rd = *_rds[c.rdi];
	const index_t rdlen = (index_t)rd.length();
	const index_t minK = (index_t)_minK;
	index_t extoff;
	if (left) {
		// A match of minK bases must fit before the hit with one to spare: with minK 22, hitoff 22
		// returns and hitoff 23 searches from base 22.
		if (hitoff <= minK) return;
		extoff = hitoff - 1;
	} else {
		// The end must lie inside the read: a hit on bases 0-59 with minK 22 gives extoff 83, so
		// the read needs at least 84 bases.
		if (hitoff + hitlen + minK + 1 >= rdlen) return;
		extoff = hitoff + hitlen + minK + 1;
	}
	index_t extlen = 0, top = 0, bot = 0;
	bool uniqueStop = true;
	const uint64_t rows = globalEbwtSearch(c.ebwtFw, rd, hit.fw(), extoff, extlen, top, bot,
	                                       uniqueStop);
	// A match shorter than minK is dropped even when its place is unique.
	if (rows < 1 || rows > MAX_CANDIDATE_ROWS || extlen < minK) return;
	EList<Coord>& coords = _coords[dep];
	coords.clear();
	bool straddled = false;
	getGenomeCoords(c.ebwtFw, c.ref, c.rnd, top, bot, hit.fw(), extoff + 1 - extlen, extlen,
	                coords, c.wlm, c.prm, c.him, true, straddled);
	coords.sort();
	TGenomeHit joined;
	const size_t n = coords.size();
	for (size_t k = 0; k < n; k++) {
		const Coord& coord = coords[left ? n - 1 - k : k];
		bool compatible = false;
		if (tryCandidate(c, hit, coord, extoff + 1 - extlen, extlen, uniqueStop, left, joined,
		                 compatible)) {
			recurJoined(c, joined, left, dep);
		}
	}
}

// These members are defined in a source file, so each pair of index widths in use needs its
// instantiations here.
template bool SplicedAligner<uint32_t, uint16_t>::tryCandidate(const ClosingCall&,
                                                               const TGenomeHit&, const Coord&,
                                                               uint32_t, uint32_t, bool, bool,
                                                               TGenomeHit&, bool&);
template void SplicedAligner<uint32_t, uint16_t>::recurJoined(const ClosingCall&,
                                                              const TGenomeHit&, bool, uint32_t);
template SplicedAligner<uint32_t, uint16_t>::LocalStageEnd
SplicedAligner<uint32_t, uint16_t>::localIndexStage(const ClosingCall&, const TGenomeHit&,
                                                    uint32_t, uint32_t, uint32_t, bool);
template void SplicedAligner<uint32_t, uint16_t>::globalIndexStage(const ClosingCall&,
                                                                   const TGenomeHit&, uint32_t,
                                                                   uint32_t, uint32_t, bool);
