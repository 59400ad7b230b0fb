// Mate search: the opposite mate of an unpaired alignment is looked for in
// the local index of the alignment's window and the window before it. The
// longest exact stretch with few places becomes anchor hits, which are
// extended and closed by the recursive search like the main search's.
#include <limits>

#include "assert_helpers.h"
#include "spliced_aligner.h"

namespace {

// Windows searched: the alignment's own and the one before it.
const uint32_t MATE_WINDOWS = 2;
// A stretch's places are taken only when it has this many rows or fewer.
const uint64_t MAX_MATE_ROWS = 5;

}  // namespace

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::mateStrand(index_t rdi, bool fw) const {
	// The anchoring mate's strand tells the fragment's strand: when it is
	// the strand its mate number expects, the other mate is on its own
	// expected strand, else on the opposite one.
	const bool anchorExpected = rdi == 0 ? _mate1fw : _mate2fw;
	const bool otherExpected = rdi == 0 ? _mate2fw : _mate1fw;
	return fw == anchorExpected ? otherExpected : !otherExpected;
}

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::alignMate(
    const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
    const BitPairReference& ref, SwAligner& swa, SpliceSiteDB& ssdb, index_t rdi, bool fw,
    WalkMetrics& wlm, PerReadMetrics& prm, SwMetrics& swm, HIMetrics& him, RandomSource& rnd,
    AlnSinkWrap& sink, index_t tidx, index_t toff) {
	assert_lt(rdi, 2u);
	const index_t ordi = 1 - rdi;
	assert(_rds[ordi] != nullptr);
	const Read& ord = *_rds[ordi];
	const bool ofw = mateStrand(rdi, fw);
	const index_t L = (index_t)ord.length();
	const index_t minK_local = (index_t)_minK_local;
	const index_t ALL = std::numeric_limits<index_t>::max();

	_genomeHits.clear();
	if (_coords.size() == 0) {
		_coords.expand();
		_localHits.expand();
		_sites.expand();
	}
	EList<Coord>& coords = _coords[0];

	index_t M = 0;  // longest stretch kept so far, over both windows
	const TLocalEbwt* lebwt = ebwtFw.getLocalEbwt(tidx, toff);
	for (uint32_t w = 0; w < MATE_WINDOWS && lebwt != nullptr && !lebwt->empty(); w++) {
		if (w > 0) {
			lebwt = ebwtFw.prevLocalEbwt(lebwt);
			if (lebwt == nullptr || lebwt->empty()) break;
		}
		// Consecutive stretches from the read's right end leftwards.
		index_t e = L - 1;
		while (L >= minK_local && e >= minK_local - 1) {
			index_t h = 0;
			local_index_t top = 0, bot = 0;
			bool uniqueStop = false;
			const uint64_t r = localEbwtSearch(*lebwt, ord, ofw, e, h, top, bot, uniqueStop,
			                                   (local_index_t)minK_local);
			if (r >= 1 && r <= MAX_MATE_ROWS && h > M) {
				coords.clear();
				bool straddled = false;
				getGenomeCoords(*lebwt, ref, rnd, top, bot, ofw, e - h + 1, h, coords, wlm, prm,
				                him, true, straddled);
				_genomeHits.clear();
				for (size_t i = 0; i < coords.size(); i++) {
					_genomeHits.expand();
					_genomeHits.back().init(coords[i].orient() != 0, e - h + 1, h, 0, 0,
					                        (index_t)coords[i].ref(), (index_t)coords[i].off(),
					                        _sharedVars, nullptr, 0, 0.0);
				}
				M = h;
			}
			if (h >= e + 1) break;  // the stretch reached the read's start
			e -= h;
		}
	}
	if (M < minK_local) return false;

	// The opposite mate's closing gets a budget of its own, as a strand of
	// the main search does; the one left by the last anchoring belongs to
	// another strand and may be spent.
	setLocalIndexBudget(sc, ordi, _genomeHits.size(), him);

	for (size_t i = 0; i < _genomeHits.size(); i++) {
		him.anchoratts++;
		TGenomeHit& anchor = _genomeHits[i];
		index_t leftext = ALL, rightext = ALL;
		anchor.extend(ord, ref, ssdb, prm, sc, _minsc[ordi], rnd, minK_local, leftext, rightext,
		              0);
		hybridSearch_recur(sc, ebwtFw, ebwtBw, ref, swa, ssdb, ordi, anchor, anchor.rdoff(),
		                   anchor.len(), wlm, prm, swm, him, rnd, sink, 0);
	}
	return true;
}

template bool SplicedAligner<uint32_t, uint16_t>::mateStrand(uint32_t, bool) const;
template bool SplicedAligner<uint32_t, uint16_t>::alignMate(
    const Scoring&, const THierEbwt&, const THierEbwt*, const BitPairReference&, SwAligner&,
    SpliceSiteDB&, uint32_t, bool, WalkMetrics&, PerReadMetrics&, SwMetrics&, HIMetrics&,
    RandomSource&, AlnSinkWrap&, uint32_t, uint32_t);
