#ifndef TOVRA_BINARY_SA_SEARCH_H_
#define TOVRA_BINARY_SA_SEARCH_H_

// Places one suffix among sorted splitter suffixes by bisection, resuming
// each comparison after the prefix the query shares with both bounds.

#include <algorithm>
#include <cstdint>

#include "assert_helpers.h"
#include "elist.h"
#include "diff_sample.h"

// Number of splitters whose suffix is smaller than suffix q; 0xffffffff
// when q is itself a splitter. With a difference-cover sample, a comparison
// reads characters only up to the pair's tie-break offset and then decides
// by the sample's ranks, so long repeats cost at most v characters a step;
// the prefix lengths kept are then lower bounds, which the resume needs.
template <typename TStr, typename TDc>
uint32_t binarySASearch(const TStr& text, uint32_t q, const EList<uint32_t>& list,
                        const TDc* dc) {
	uint32_t m = (uint32_t)list.size();
	uint32_t tlen = (uint32_t)text.length();
	uint32_t l = 0, r = m + 1, lcpL = 0, lcpR = 0;
	while (true) {
		assert_gt(r, l);
		uint32_t mid = l + (r - l) / 2;
		if (mid == l) return mid;
		uint32_t s = list[mid - 1];
		if (s == q) return 0xffffffffu;
		uint32_t h = std::min(lcpL, lcpR);
		uint32_t c = dc != nullptr ? dc->tieBreakOff(q, s) : 0xffffffffu;
		while (h < c && s + h < tlen && q + h < tlen && text[s + h] == text[q + h]) h++;
		bool splitterFirst;
		if (h >= c && s + c < tlen && q + c < tlen) {
			// Both agree on their first c characters, c < v: the ranks decide.
			splitterFirst = dc->breakTie(s + c, q + c) < 0;
		} else {
			splitterFirst = q + h == tlen || (s + h < tlen && text[s + h] < text[q + h]);
		}
		if (splitterFirst) {
			l = mid;
			lcpL = std::max(lcpL, h);
		} else {
			r = mid;
			lcpR = std::max(lcpR, h);
		}
	}
}

template <typename TStr>
uint32_t binarySASearch(const TStr& text, uint32_t q, const EList<uint32_t>& list) {
	return binarySASearch(text, q, list, (const DifferenceCoverSample<TStr>*)nullptr);
}

#endif  // TOVRA_BINARY_SA_SEARCH_H_
