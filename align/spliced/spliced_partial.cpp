// Exact partial search in the global index: which strand to search next, and
// one backward search from the right end of the uncovered part of a strand.
#include "spliced_aligner.h"

#include <limits>

#include "assert_helpers.h"
#include "backward_step.h"
#include "limit.h"

// Covers a read strand piece by piece with exact matches, working from its right end to its left.
// pickNextReadToSearch chooses the mate and strand, skipping those that are barred or done.
// partialSearch then appends exactly one partial hit to that strand's ReadBWTHit and moves _cur
// past the bases it consumed. The two share only this state, so calling them in turn goes on until
// every permitted strand is done.
template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::pickNextReadToSearch(index_t& rdi, bool& fw) {
	rdi = 0;
	fw = true;
	int64_t best = MIN_I64;
	bool found = false;
	const index_t mates = _paired ? 2 : 1;
	for (index_t m = 0; m < mates; m++) {
		for (int s = 0; s < 2; s++) {
			if (s == 0 ? _nofw[m] : _norc[m]) continue;
			const ReadBWTHit<index_t>& h = _hits[m][s];
			if (h.done()) continue;
			// Unsearched strands go first.
			const int64_t score = h.cur() == 0 ? MAX_I64 : h.searchScore((uint32_t)_minK);
			// The strict comparison leaves ties with the earlier candidate: mate 1 before mate 2,
			// forward before reverse complement.
			if (score > best) {
				rdi = m;
				fw = s == 0;
				best = score;
				found = true;
			}
		}
	}
	return found;
}

template <typename index_t, typename local_index_t>
index_t SplicedAligner<index_t, local_index_t>::partialSearch(const Ebwt<index_t>& ebwt,
                                                              const Read& read, bool fw,
                                                              ReadBWTHit<index_t>& hit,
                                                              bool& repeatStop,
                                                              bool& anchorStop) {
	const index_t ALL = std::numeric_limits<index_t>::max();
	// Both flags work in two directions: on entry they permit a kind of early stop, on return they
	// tell which one happened.
	bool wantRepeat = repeatStop, wantAnchor = anchorStop;
	repeatStop = anchorStop = false;
	const uint32_t L = hit._len;
	assert_lt(hit._cur, L);
	assert(!hit._done);
	hit._numPartialSearch++;
	const uint32_t offset = hit._cur;
	uint32_t dep = offset;
	const ReadDna& seq = fw ? read.patFw : read.patRc;
	assert_eq((size_t)L, seq.length());
	const uint32_t k = (uint32_t)ebwt.eh()._ftabChars;
	auto emptyHit = [&](uint32_t len) {
		hit._partialHits.expand();
		hit._partialHits.back().init(ALL, ALL, fw, offset, len, BWT_HIT_ORDINARY);
	};
	// Too short for the k-mer table: the rest of the strand is one empty hit.
	if (L - dep < k) {
		hit._cur = L;
		emptyHit(L - offset);
		hit.done(true);
		return 0;
	}
	for (uint32_t i = 0; i < k; i++) {
		// Codes above 3 are not bases and cannot be looked up in the k-mer table. With k = 10 and
		// such a code at i = 3, the empty hit covers 4 bases and the next search starts just left
		// of it.
		if ((int)seq[L - dep - 1 - i] > 3) {
			hit._cur = dep + i + 1;
			emptyHit(i + 1);
			if (hit._cur >= L) hit.done(true);
			return 0;
		}
	}
	index_t top = 0, bot = 0;
	ebwt.ftabLoHi(seq, (index_t)(L - dep - k), false, top, bot);
	dep += k;
	if (bot <= top) {
		hit._cur = dep;
		emptyHit(k);
		if (hit._cur >= L) hit.done(true);
		return 0;
	}
	SideLocus<index_t> tloc, bloc;
	locateRange(ebwt, top, bot, tloc, bloc);
	uint32_t sameWidth = 0, similarWidth = 0;
	const uint32_t minLenForPseudogene = (uint32_t)_minK + 6;
	while (dep < L) {
		index_t t, u;
		extendLeft(ebwt, top, tloc, bloc, (int)seq[L - dep - 1], t, u);
		// Leaving before top, bot and dep change keeps the last non-empty range; the base that
		// failed is not consumed and starts the next search.
		if (u <= t) break;
		const index_t w = u - t, oldw = bot - top;
		if (wantRepeat) {
			// Stops before the narrowing base is taken, so the hit keeps the wider range: after
			// five steps at 5 rows, a step to 4 rows ends here with all 5, provided the match is
			// long enough.
			if (w < oldw && oldw <= 5 && dep - offset >= minLenForPseudogene && similarWidth >= 5) {
				hit._numUniqueSearch++;
				repeatStop = true;
				break;
			}
			// A step from 20 rows to 18 counts as similar, one to 15 resets the count, and 17 or
			// 16 leave it as it is.
			if (w == 1) {
				wantRepeat = false;
			} else if ((uint64_t)w + 2 >= oldw) {
				similarWidth++;
			} else if ((uint64_t)w + 4 < oldw) {
				similarWidth = 0;
			}
		}
		if (wantAnchor) {
			// Five steps in a row at an unchanged width above one row end the hope of a unique
			// anchor; a change of width restarts the count.
			if (w != 1 && w == oldw) {
				if (++sameWidth >= 5) wantAnchor = false;
			} else {
				sameWidth = 0;
			}
			if (dep - offset >= _minK + 8 && w >= 4) wantAnchor = false;
		}
		top = t;
		bot = u;
		dep++;
		if (wantAnchor && dep - offset >= _minK + 12 && bot - top == 1) {
			hit._numUniqueSearch++;
			anchorStop = true;
			break;
		}
		locateRange(ebwt, top, bot, tloc, bloc);
	}
	const uint32_t type = anchorStop ? BWT_HIT_UNIQUE : repeatStop ? BWT_HIT_REPEAT : BWT_HIT_ORDINARY;
	hit._partialHits.expand();
	hit._partialHits.back().init(top, bot, fw, offset, dep - offset, type);
	hit._cur = dep;
	if (hit._cur >= L) {
		// The early stops have already raised this counter, so only an ordinary hit adds to it
		// here.
		if (type == BWT_HIT_ORDINARY) hit._numUniqueSearch++;
		hit.done(true);
	}
	return bot - top;
}

template bool SplicedAligner<uint32_t, uint16_t>::pickNextReadToSearch(uint32_t&, bool&);
template uint32_t SplicedAligner<uint32_t, uint16_t>::partialSearch(const Ebwt<uint32_t>&,
                                                                    const Read&, bool,
                                                                    ReadBWTHit<uint32_t>&, bool&,
                                                                    bool&);
