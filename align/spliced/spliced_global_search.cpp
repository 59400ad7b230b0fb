// Exact search of a read end in the global index, and the per-mate memory of
// hits whose end closing has begun.
#include "spliced_aligner.h"

#include <limits>

#include "end_search.h"

// Runs one exact end search in the global index and keeps, per mate, a list of hits already
// handled. globalEbwtSearch holds no state of its own: it picks the strand's bases, passes _minK
// as the length threshold and sets the length cap to the largest 32-bit value. A caller asks
// isSearched before addSearched, which requires a hit not yet listed. The lists last for one read
// or pair, until initReads or initRead clears them.
template <typename index_t, typename local_index_t>
uint64_t SplicedAligner<index_t, local_index_t>::globalEbwtSearch(const Ebwt<index_t>& ebwtFw,
                                                                  const Read& read, bool fw,
                                                                  index_t rdoff, index_t& hitlen,
                                                                  index_t& top, index_t& bot,
                                                                  bool& uniqueStop) {
	// The helper writes the length through a uint32_t reference while hitlen is an index_t, so a
	// local of the exact type carries it over.
	uint32_t len = 0;
	const uint64_t rows = exactEndSearch<index_t>(ebwtFw, fw ? read.patFw : read.patRc, rdoff, len,
	                                              top, bot, uniqueStop, (uint32_t)_minK,
	                                              std::numeric_limits<uint32_t>::max());
	hitlen = len;
	return rows;
}

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::isSearched(const TGenomeHit& hit,
                                                        index_t rdi) const {
	assert_lt(rdi, (index_t)2);
	const EList<TGenomeHit>& searched = _hits_searched[rdi];
	// A linear scan using the hit's own operator==; an empty list gives false.
	for (size_t i = 0; i < searched.size(); i++) {
		if (searched[i] == hit) return true;
	}
	return false;
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::addSearched(const TGenomeHit& hit, index_t rdi) {
	assert_lt(rdi, (index_t)2);
	// A second copy would never be found, because isSearched stops at the first match, and would
	// only lengthen later scans.
	assert(!isSearched(hit, rdi));
	_hits_searched[rdi].push_back(hit);
}

template uint64_t SplicedAligner<uint32_t, uint16_t>::globalEbwtSearch(const Ebwt<uint32_t>&,
                                                                       const Read&, bool, uint32_t,
                                                                       uint32_t&, uint32_t&,
                                                                       uint32_t&, bool&);
template bool SplicedAligner<uint32_t, uint16_t>::isSearched(const GenomeHit<uint32_t>&,
                                                             uint32_t) const;
template void SplicedAligner<uint32_t, uint16_t>::addSearched(const GenomeHit<uint32_t>&, uint32_t);
