#ifndef TOVRA_ZBOX_H_
#define TOVRA_ZBOX_H_

// Z array of a splitter: z[d] is the length of the longest common prefix of
// the suffixes at off + d and off, for 1 <= d < z.size(); entries with
// off + d >= len stay 0. Computed in time linear in the array's length.

#include <cstddef>
#include <cstdint>

#include "assert_helpers.h"
#include "elist.h"
#include "sort_check.h"

// Common-prefix length of suffixes a and b (each at most the text length).
template <typename TStr>
uint32_t suffixLcp(const TStr& t, uint32_t a, uint32_t b) {
	size_t len = t.length();
	uint32_t n = 0;
	while ((size_t)a + n < len && (size_t)b + n < len && t[(size_t)a + n] == t[(size_t)b + n]) n++;
	return n;
}

// Common-prefix length of the suffixes at off + d and off: from the array
// when d is inside it, else by direct comparison.
template <typename TStr>
uint32_t lookupSuffixZ(const TStr& t, uint32_t d, uint32_t off, const EList<uint32_t>& z) {
	if (d < z.size()) return z[d];
	assert_leq((size_t)off + d, t.length());
	return suffixLcp(t, off + d, off);
}

template <typename TStr>
void calcZ(const TStr& t, uint32_t off, EList<uint32_t>& z, bool verbose, bool sanityCheck) {
	(void)verbose;
	size_t len = t.length();
	assert_geq(z.size(), 1u);
	assert_eq(0u, z[0]);
	size_t lCur = 0, rCur = 0;
	for (size_t i = 1; i < z.size() && off + i < len; i++) {
		if (i > rCur) {
			size_t n = 0;
			while (off + i + n < len && t[off + i + n] == t[off + n]) n++;
			z[i] = (uint32_t)n;
			if (n > 0) {
				lCur = i;
				rCur = i + n - 1;
			}
		} else {
			size_t beta = rCur - i + 1;
			size_t ip = i - lCur;
			if (z[ip] < beta) {
				z[i] = z[ip];
			} else {
				size_t q = 0;
				while (off + rCur + 1 + q < len && t[off + rCur + 1 + q] == t[off + beta + q]) q++;
				z[i] = (uint32_t)(beta + q);
				rCur = rCur + q;
				lCur = i;
			}
		}
	}
	if (sanityCheck) {
		SORT_CHECK(z[0] == 0);
		for (size_t d = 1; d < z.size(); d++) {
			uint32_t want = off + d < len ? suffixLcp(t, (uint32_t)(off + d), off) : 0;
			SORT_CHECK(z[d] == want);
		}
	}
}

#endif  // TOVRA_ZBOX_H_
