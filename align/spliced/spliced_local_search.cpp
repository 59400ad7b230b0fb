// Exact search of a read end in the local index of one genome window.
#include "spliced_aligner.h"

#include "end_search.h"

template <typename index_t, typename local_index_t>
uint64_t SplicedAligner<index_t, local_index_t>::localEbwtSearch(
    const TLocalEbwt& ebwtFw, const Read& read, bool fw, index_t rdoff, index_t& hitlen,
    local_index_t& top, local_index_t& bot, bool& uniqueStop, local_index_t minUniqueLen,
    local_index_t maxHitLen) {
	// A window without text, or a read whose positions do not fit the
	// window's 16-bit words, matches nothing; the whole stretch is consumed
	// so that callers stepping leftwards move on.
	if (ebwtFw.empty() || read.length() > std::numeric_limits<local_index_t>::max()) {
		uniqueStop = false;
		top = bot = 0;
		hitlen = rdoff + 1;
		return 0;
	}
	uint32_t len = 0;
	const uint64_t rows = exactEndSearch<local_index_t>(ebwtFw, fw ? read.patFw : read.patRc, rdoff,
	                                                    len, top, bot, uniqueStop, minUniqueLen,
	                                                    maxHitLen);
	hitlen = len;
	return rows;
}

template uint64_t SplicedAligner<uint32_t, uint16_t>::localEbwtSearch(
    const LocalEbwt<uint16_t, uint32_t>&, const Read&, bool, uint32_t, uint32_t&, uint16_t&,
    uint16_t&, bool&, uint16_t, uint16_t);
