#ifndef TOVRA_MULTIKEY_QSORT_H_
#define TOVRA_MULTIKEY_QSORT_H_

// Multikey (three-way radix) quicksort of text offsets by the suffixes that
// start at them, optionally permuting a second array in lockstep, and the
// sanity checks that the suffix sorts run on their input and output.
//
// Order: base codes 0..3 compared as signed ints; the position past the end
// reads as hi (callers pass 4), so a proper prefix sorts after the longer
// suffix and the empty suffix sorts last.
//
// Nested ranges go on an explicit stack, not the call stack: a long exact
// repeat nests as deep as the repeat is long. The smallest pending range is
// taken first, so the stack stays within 2*log2(n) + 3 entries.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assert_helpers.h"
#include "sort_check.h"
#include "sstr_suf.h"

// Exchanges entries a and b of s.
inline void swap(uint32_t* s, size_t slen, size_t a, size_t b) {
	assert_lt(a, slen);
	assert_lt(b, slen);
	(void)slen;
	uint32_t t = s[a];
	s[a] = s[b];
	s[b] = t;
}

// Exchanges the n-entry blocks at i and j, both inside [begin, end).
inline void vecswap(uint32_t* s, size_t slen, size_t i, size_t j, size_t n, size_t begin,
                    size_t end) {
	assert_geq(i, begin);
	assert_geq(j, begin);
	assert_leq(i + n, end);
	assert_leq(j + n, end);
	(void)begin;
	(void)end;
	for (size_t k = n; k-- > 0;) swap(s, slen, i + k, j + k);
}

inline void vecswap2(uint32_t* s, size_t slen, uint32_t* s2, size_t i, size_t j, size_t n,
                     size_t begin, size_t end) {
	// Exchanges in the two arrays are independent, so one array after the other.
	vecswap(s, slen, i, j, n, begin, end);
	vecswap(s2, slen, i, j, n, begin, end);
}

// Sanity check: at least one offset and none twice. Sorting a copy keeps the
// check at n log n, so it stays usable on genome-sized blocks.
inline void sanityCheckInputSufs(const uint32_t* s, size_t slen) {
	SORT_CHECK(slen >= 1);
	std::vector<uint32_t> copy(s, s + slen);
	std::sort(copy.begin(), copy.end());
	SORT_CHECK(std::adjacent_find(copy.begin(), copy.end()) == copy.end());
}

// Sanity check: every suffix s[i] (first <= i < min(bound, slen-1)) is
// strictly below its right neighbour; the empty suffix is never examined as a
// right neighbour. Under a depth limit ties are allowed, so no pair is
// enforced beyond "the right neighbour is not smaller within the limit".
template <typename T>
void sanityCheckOrderedSufs(const T& host, size_t hlen, const uint32_t* s, size_t slen,
                            size_t upto, size_t first = 0, size_t bound = 0xffffffffu) {
	if (slen == 0) return;
	SORT_CHECK(s[0] < hlen);
	size_t lim = std::min(bound, slen - 1);
	for (size_t i = first; i < lim; i++) {
		if (s[i + 1] >= hlen) continue;
		if (upto == 0xffffffffu) {
			SORT_CHECK(sstr_suf_lt(host, s[i], hlen, host, s[i + 1], hlen, false));
		} else {
			SORT_CHECK(!sstr_suf_upto_lt(host, s[i + 1], host, s[i], upto, false));
		}
	}
}

namespace mkey_detail {

// Character of offset off at depth d; hi past the end.
template <typename T>
inline int charAt(const T& host, size_t hlen, uint32_t off, size_t d, int hi) {
	return (size_t)off + d < hlen ? (int)host[(size_t)off + d] : hi;
}

}  // namespace mkey_detail

// Layout left by the partition loop: =v, <v, >v, =v.
template <typename T>
bool assertPartitionedSuf(const T& host, const uint32_t* s, size_t slen, int hi, int v,
                          size_t begin, size_t end, size_t depth) {
	(void)slen;
	size_t hlen = host.length();
	int state = 0;  // 0 left-equal, 1 less, 2 greater, 3 right-equal
	for (size_t i = begin; i < end; i++) {
		int c = mkey_detail::charAt(host, hlen, s[i], depth, hi);
		switch (state) {
			case 0:
				if (c < v) state = 1;
				else if (c > v) state = 2;
				break;
			case 1:
				if (c > v) state = 2;
				else if (c == v) state = 3;
				break;
			case 2:
				if (c == v) state = 3;
				else if (c < v) return false;
				break;
			default:
				if (c != v) return false;
		}
	}
	return true;
}

// Layout after the equal entries are gathered: <v, =v, >v.
template <typename T>
bool assertPartitionedSuf2(const T& host, const uint32_t* s, size_t slen, int hi, int v,
                           size_t begin, size_t end, size_t depth) {
	(void)slen;
	size_t hlen = host.length();
	int state = 0;  // 0 less, 1 equal, 2 greater
	for (size_t i = begin; i < end; i++) {
		int c = mkey_detail::charAt(host, hlen, s[i], depth, hi);
		switch (state) {
			case 0:
				if (c == v) state = 1;
				else if (c > v) state = 2;
				break;
			case 1:
				if (c > v) state = 2;
				else if (c < v) return false;
				break;
			default:
				if (c <= v) return false;
		}
	}
	return true;
}

namespace mkey_detail {

struct Range {
	size_t begin, end, depth;
};

// Pushes the ranges of two or more entries of parts[] so that the smallest
// ends on top: every range taken next is at most half its parent, which
// bounds the stack by the number of halvings.
inline void pushBySize(Range* stack, size_t& top, size_t cap, Range* parts, int nparts) {
	for (int i = 1; i < nparts; i++) {
		for (int j = i; j > 0 && parts[j].end - parts[j].begin > parts[j - 1].end - parts[j - 1].begin;
		     j--) {
			Range t = parts[j];
			parts[j] = parts[j - 1];
			parts[j - 1] = t;
		}
	}
	for (int i = 0; i < nparts; i++) {
		if (parts[i].end - parts[i].begin < 2) continue;
		assert_lt(top, cap);
		(void)cap;
		stack[top++] = parts[i];
	}
}

// One three-way step on [begin, end) at depth; returns the child ranges.
template <typename T>
int partitionStep(const T& host, size_t hlen, uint32_t* s, size_t slen, uint32_t* s2, int hi,
                  size_t begin, size_t end, size_t depth, size_t upto, Range* parts) {
	size_t n = end - begin;
	auto ch = [&](size_t i) { return charAt(host, hlen, s[i], depth, hi); };
	auto sw = [&](size_t a, size_t b) {
		swap(s, slen, a, b);
		if (s2 != nullptr) swap(s2, slen, a, b);
	};
	// Prefer a C or G among the next four entries as pivot.
	if (n >= 5) {
		for (size_t i = begin + 1; i <= begin + 4; i++) {
			int c = ch(i);
			if (c == 1 || c == 2) {
				sw(begin, i);
				break;
			}
		}
	}
	int v = ch(begin);
	size_t a = begin, b = begin, c = end - 1, d = end - 1;
	while (true) {
		int cb;
		while (b <= c && (cb = ch(b)) <= v) {
			if (cb == v) sw(a++, b);
			b++;
		}
		int cc;
		while (b <= c && (cc = ch(c)) >= v) {
			if (cc == v) sw(c, d--);
			c--;  // c >= begin: the pivot at begin stops the scan above it
		}
		if (b > c) break;
		sw(b++, c--);
	}
	assert(assertPartitionedSuf(host, s, slen, hi, v, begin, end, depth));
	size_t r = std::min(a - begin, b - a);
	if (r > 0) {
		if (s2 != nullptr) vecswap2(s, slen, s2, begin, b - r, r, begin, end);
		else vecswap(s, slen, begin, b - r, r, begin, end);
	}
	r = std::min(d - c, end - d - 1);
	if (r > 0) {
		if (s2 != nullptr) vecswap2(s, slen, s2, b, end - r, r, begin, end);
		else vecswap(s, slen, b, end - r, r, begin, end);
	}
	assert(assertPartitionedSuf2(host, s, slen, hi, v, begin, end, depth));
	int np = 0;
	size_t lessEnd = begin + (b - a);
	size_t eqEnd = lessEnd + (a - begin) + (end - d - 1);
	if (b - a > 0 && depth < upto) parts[np++] = Range{begin, lessEnd, depth};
	if (v != hi && depth + 1 < upto) parts[np++] = Range{lessEnd, eqEnd, depth + 1};
	if (d - c > 0 && v < hi - 1 && depth < upto) parts[np++] = Range{end - (d - c), end, depth};
	return np;
}

template <typename T>
void sortRange(const T& host, size_t hlen, uint32_t* s, size_t slen, uint32_t* s2, int hi,
               size_t begin, size_t end, size_t depth, size_t upto) {
	const size_t kCap = 256;
	Range stack[kCap];
	size_t top = 0;
	if (end - begin < 2) return;
	stack[top++] = Range{begin, end, depth};
	while (top > 0) {
		Range r = stack[--top];
		Range parts[3];
		int np = partitionStep(host, hlen, s, slen, s2, hi, r.begin, r.end, r.depth, upto, parts);
		pushBySize(stack, top, kCap, parts, np);
	}
}

}  // namespace mkey_detail

// Sorts [begin, end), whose offsets agree on their first depth characters.
template <typename T>
void mkeyQSortSuf(const T& host, size_t hlen, uint32_t* s, size_t slen, int hi, size_t begin,
                  size_t end, size_t depth, size_t upto) {
	mkey_detail::sortRange(host, hlen, s, slen, (uint32_t*)nullptr, hi, begin, end, depth, upto);
}

template <typename T>
void mkeyQSortSuf2(const T& host, size_t hlen, uint32_t* s, size_t slen, uint32_t* s2, int hi,
                   size_t begin, size_t end, size_t depth, size_t upto) {
	assert(s2 != nullptr);
	mkey_detail::sortRange(host, hlen, s, slen, s2, hi, begin, end, depth, upto);
}

// Sorts all of s by the first upto characters of each suffix.
template <typename T>
void mkeyQSortSuf(const T& host, uint32_t* s, size_t slen, int hi, bool verbose, bool sanityCheck,
                  size_t upto = 0xffffffffu) {
	(void)verbose;
	size_t hlen = host.length();
	assert_gt(slen, (size_t)0);
	if (sanityCheck) sanityCheckInputSufs(s, slen);
	mkeyQSortSuf(host, hlen, s, slen, hi, 0, slen, 0, upto);
	if (sanityCheck) sanityCheckOrderedSufs(host, hlen, s, slen, upto);
}

// As mkeyQSortSuf, making every move of s in s2 too; slen may be 0.
template <typename T>
void mkeyQSortSuf2(const T& host, uint32_t* s, size_t slen, uint32_t* s2, int hi, bool verbose,
                   bool sanityCheck, size_t upto = 0xffffffffu) {
	(void)verbose;
	size_t hlen = host.length();
	std::vector<uint32_t> before;
	if (sanityCheck) {
		sanityCheckInputSufs(s, slen);
		before.assign(s, s + slen);
	}
	if (slen > 0) mkeyQSortSuf2(host, hlen, s, slen, s2, hi, 0, slen, 0, upto);
	if (sanityCheck) {
		sanityCheckOrderedSufs(host, hlen, s, slen, upto);
		for (size_t i = 0; i < slen; i++) SORT_CHECK(s2[i] < slen && s[i] == before[s2[i]]);
	}
}

#endif  // TOVRA_MULTIKEY_QSORT_H_
