#ifndef TOVRA_END_SEARCH_H_
#define TOVRA_END_SEARCH_H_

// Backward exact search of the read stretch that ends at read position
// rdoff, in one FM index of either word width: the last k bases through the
// k-mer table, then one base to the left at a time until the range would
// empty, an N comes, the read's start is reached, a requested unique stop
// fires (one row and at least minUniqueLen bases) or maxHitLen bases are
// matched (tested only after a base was added). Returns the rows of the
// longest match; 0, with hitlen = rdoff + 1, i + 1 (an N i bases in) or k,
// when the stretch is shorter than k, holds an N among its last k bases, or
// its k-mer is absent.

#include <cstdint>

#include "assert_helpers.h"
#include "backward_step.h"
#include "read.h"
#include "zr2_idx.h"

template <typename T>
uint64_t exactEndSearch(const Ebwt<T>& ebwt, const ReadDna& seq, uint32_t rdoff, uint32_t& hitlen,
                        T& top, T& bot, bool& uniqueStop, uint32_t minUniqueLen,
                        uint32_t maxHitLen) {
	const bool wantUnique = uniqueStop;
	uniqueStop = false;
	top = bot = 0;
	const uint32_t L = (uint32_t)seq.length();
	assert_lt(rdoff, L);
	const uint32_t s = L - rdoff - 1;  // read bases right of the stretch
	uint32_t d = s;
	const uint32_t k = (uint32_t)ebwt.eh()._ftabChars;
	if (rdoff + 1 < k) {
		hitlen = rdoff + 1;
		return 0;
	}
	for (uint32_t i = 0; i < k; i++) {
		if ((int)seq[rdoff - i] > 3) {
			hitlen = i + 1;
			return 0;
		}
	}
	ebwt.ftabLoHi(seq, (T)(rdoff - k + 1), false, top, bot);
	d += k;
	if (bot <= top) {
		hitlen = k;
		return 0;
	}
	SideLocus<T> tloc, bloc;
	locateRange(ebwt, top, bot, tloc, bloc);
	while (d < L) {
		T t, u;
		extendLeft(ebwt, top, tloc, bloc, (int)seq[L - d - 1], t, u);
		if (u <= t) break;
		top = t;
		bot = u;
		locateRange(ebwt, top, bot, tloc, bloc);
		d++;
		if (wantUnique && bot - top == 1 && d - s >= minUniqueLen) {
			uniqueStop = true;
			break;
		}
		if (d - s >= maxHitLen) break;
	}
	hitlen = d - s;
	return (uint64_t)(bot - top);
}

#endif  // TOVRA_END_SEARCH_H_
