#ifndef TOVRA_JOINED_TO_TEXT_H_
#define TOVRA_JOINED_TO_TEXT_H_

// Joined-text offsets to reference coordinates through the fragment table.
// Member definition of Ebwt.

// An offset the fragments cannot place (at or past len, or an index without
// fragments) is rejected like a straddling hit: tidx all ones.
template <typename index_t>
inline void Ebwt<index_t>::joinedToTextOff(index_t qlen, index_t off, index_t& tidx,
                                           index_t& textoff, index_t& tlen, bool rejectStraddle,
                                           bool& straddled) const {
	const index_t* rs = rstarts();
	const uint32_t nfrag = _fragCount;
	if (off >= _eh._len || nfrag == 0 || rs == nullptr) {
		tidx = ALL_ONES;
		return;
	}
	uint32_t lo = 0, hi = nfrag;
	uint32_t mid = 0;
	uint64_t lower = 0, upper = 0;
	// The fragments' first offsets start at 0 and increase (checked at load),
	// so the search narrows every round and ends with the holder of off.
	while (lo < hi) {
		mid = lo + ((hi - lo) >> 1);
		lower = rs[3 * (uint64_t)mid];
		upper = mid + 1 == nfrag ? (uint64_t)_eh._len : (uint64_t)rs[3 * (uint64_t)mid + 3];
		if (off < lower) {
			hi = mid;
		} else if (off < upper) {
			break;
		} else {
			lo = mid + 1;
		}
	}
	if (lo >= hi) {
		tidx = ALL_ONES;
		return;
	}
	if ((uint64_t)off + qlen > upper) {
		straddled = true;
		if (rejectStraddle) {
			tidx = ALL_ONES;
			return;
		}
	}
	tidx = rs[3 * (uint64_t)mid + 1];
	const uint64_t fragLen = upper - lower;
	const uint64_t rel = off - lower;
	const uint64_t fragOff = rs[3 * (uint64_t)mid + 2];
	textoff = (index_t)(fw() ? fragOff + rel : fragOff + fragLen - rel - qlen);
	tlen = plen()[tidx];
}

#endif
