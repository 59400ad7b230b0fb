// Construction of the spliced aligner and the preparation of a read or pair.
#include "spliced_aligner.h"

#include "assert_helpers.h"

// Sets up the aligner once per index and resets its per-read state before each read or pair. The
// constructor derives _minK from the text length: 1000 bases give 5, as 4^5 = 1024 is the first
// power of 4 above 1000. initReads or initRead must run before any search, pairing or report,
// since these rely on the read pointers, strand flags, score limits and hit lists set there.
template <typename index_t, typename local_index_t>
SplicedAligner<index_t, local_index_t>::SplicedAligner(const Ebwt<index_t>& ebwt,
                                                       bool no_spliced_alignment)
    : _paired(false),
      _rightendonly(false),
      _offs(16, 0),
      _gwstate(GW_CAT),
      _gwstate_local(GW_CAT),
      _minK(0),
      _minK_local(8),
      _max_localindexatts(0),
      _siteRefundLeft(0),
      _no_spliced_alignment(no_spliced_alignment) {
	_rds[0] = _rds[1] = nullptr;
	for (int m = 0; m < 2; m++) {
		// With both strands of both mates barred, pickNextReadToSearch finds nothing until a read
		// is set.
		_nofw[m] = _norc[m] = true;
		_minsc[m] = _maxpen[m] = 0xffffffffu;
	}
	// Base-4 digits of the global text length.
	for (uint64_t len = ebwt.eh().len(); len > 0; len >>= 2) _minK++;
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::initReads(const Read* const rds[2],
                                                       const bool nofw[2], const bool norc[2],
                                                       const TAlScore minsc[2],
                                                       const TAlScore maxpen[2]) {
	assert(rds[0] != nullptr);
	assert(rds[1] != nullptr);
	_paired = true;
	_rightendonly = false;
	for (int m = 0; m < 2; m++) {
		// Only the pointer is kept, so the caller's reads must stay alive while they are being
		// aligned.
		_rds[m] = rds[m];
		_nofw[m] = nofw[m];
		_norc[m] = norc[m];
		_minsc[m] = minsc[m];
		_maxpen[m] = maxpen[m];
		// Index 0 is the forward strand and 1 the reverse complement; partialSearch asserts that
		// this length equals that of the sequence it searches.
		_hits[m][0].init(true, (uint32_t)rds[m]->length());
		_hits[m][1].init(false, (uint32_t)rds[m]->length());
		_hits_searched[m].clear();
	}
	_genomeHits.clear();
	// These pairs are positions in the collector's lists of unpaired alignments; left over from an
	// earlier pair, they would make pairReads skip new combinations.
	_concords.clear();
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::initRead(const Read* rd, bool nofw, bool norc,
                                                      TAlScore minsc, TAlScore maxpen,
                                                      bool rightendonly) {
	assert(rd != nullptr);
	_rds[0] = rd;
	_rds[1] = nullptr;
	_paired = false;
	_rightendonly = rightendonly;
	_nofw[0] = nofw;
	_norc[0] = norc;
	_minsc[0] = minsc;
	_maxpen[0] = maxpen;
	// Nothing consults mate 2 while _paired is false.
	_nofw[1] = _norc[1] = true;
	_minsc[1] = _maxpen[1] = 0xffffffffu;
	_hits[0][0].init(true, (uint32_t)rd->length());
	_hits[0][1].init(false, (uint32_t)rd->length());
	_genomeHits.clear();
	_concords.clear();
	// Mate 2's list is left alone; initReads clears both before a pair is aligned.
	_hits_searched[0].clear();
}

template SplicedAligner<uint32_t, uint16_t>::SplicedAligner(const Ebwt<uint32_t>&, bool);
template void SplicedAligner<uint32_t, uint16_t>::initReads(const Read* const[2], const bool[2],
                                                            const bool[2], const int64_t[2],
                                                            const int64_t[2]);
template void SplicedAligner<uint32_t, uint16_t>::initRead(const Read*, bool, bool, int64_t,
                                                           int64_t, bool);
