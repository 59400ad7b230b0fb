#ifndef TOVRA_SSTR_SUF_H_
#define TOVRA_SSTR_SUF_H_

// Direct character-by-character comparisons of text suffixes. They are the
// ground truth against which the fast suffix sorts check themselves in sanity
// mode. The end flag says how a stretch that is a proper prefix of the other
// ranks: first when set, last when clear (the builder always passes false, so
// the end of the text ranks above every base).

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "assert_helpers.h"

namespace suf_detail {

// Compares a[0, l1) with b[0, l2) through two character readers.
template <typename R1, typename R2>
inline bool stretchLt(const R1& c1, size_t l1, const R2& c2, size_t l2, bool endLt) {
	size_t n = std::min(l1, l2);
	for (size_t i = 0; i < n; i++) {
		int a = c1(i), b = c2(i);
		if (a != b) return a < b;
	}
	if (l1 == l2) return false;
	return l1 < l2 ? endLt : !endLt;
}

}  // namespace suf_detail

// Stretch s1[lo1, hi1) against s2[lo2, hi2).
template <typename T>
inline bool sstr_suf_lt(const T& s1, size_t lo1, size_t hi1, const T& s2, size_t lo2, size_t hi2,
                        bool endLt) {
	assert_leq(lo1, hi1);
	assert_leq(lo2, hi2);
	return suf_detail::stretchLt([&](size_t i) { return (int)s1[lo1 + i]; }, hi1 - lo1,
	                             [&](size_t i) { return (int)s2[lo2 + i]; }, hi2 - lo2, endLt);
}

// Suffix s1[suf1..] against s2[suf2..].
template <typename T>
inline bool sstr_suf_lt(const T& s1, size_t suf1, const T& s2, size_t suf2, bool endLt) {
	assert_leq(suf1, (size_t)s1.length());
	assert_leq(suf2, (size_t)s2.length());
	return sstr_suf_lt(s1, suf1, s1.length(), s2, suf2, s2.length(), endLt);
}

template <typename T>
inline bool sstr_suf_gt(const T& s1, size_t suf1, const T& s2, size_t suf2, bool endLt) {
	assert_leq(suf1, (size_t)s1.length());
	assert_leq(suf2, (size_t)s2.length());
	// Greater is "less" with the operands swapped; the end rule swaps with them.
	return sstr_suf_lt(s2, suf2, s2.length(), s1, suf1, s1.length(), endLt);
}

// As sstr_suf_lt, looking only at the first upto characters of each suffix.
template <typename T>
inline bool sstr_suf_upto_lt(const T& s1, size_t suf1, const T& s2, size_t suf2, size_t upto,
                             bool endLt) {
	assert_leq(suf1, (size_t)s1.length());
	assert_leq(suf2, (size_t)s2.length());
	size_t l1 = std::min((size_t)s1.length() - suf1, upto);
	size_t l2 = std::min((size_t)s2.length() - suf2, upto);
	return sstr_suf_lt(s1, suf1, suf1 + l1, s2, suf2, suf2 + l2, endLt);
}

// Mixed form: a suffix of the one-byte text against one read from a raw
// buffer of hlen bytes (the difference-cover sort's view of the same text).
template <typename T>
inline bool sstr_suf_lt(const T& s1, size_t suf1, const unsigned char* s2, size_t hlen,
                        size_t suf2, bool endLt) {
	assert_leq(suf1, (size_t)s1.length());
	assert_leq(suf2, hlen);
	return suf_detail::stretchLt([&](size_t i) { return (int)s1[suf1 + i]; },
	                             (size_t)s1.length() - suf1,
	                             [&](size_t i) { return (int)s2[suf2 + i]; }, hlen - suf2, endLt);
}

// True when the two suffixes agree on their first upto characters: both reach
// upto with equal characters, or both end before it at the same length.
template <typename T>
inline bool sstr_suf_upto_eq(const T& s1, size_t p1, const T& s2, size_t p2, size_t upto,
                             bool /*unused*/) {
	assert_leq(p1, (size_t)s1.length());
	assert_leq(p2, (size_t)s2.length());
	size_t a = std::min((size_t)s1.length() - p1, upto);
	size_t c = std::min((size_t)s2.length() - p2, upto);
	if (a != c) return false;
	for (size_t i = 0; i < a; i++) {
		if (s1[p1 + i] != s2[p2 + i]) return false;
	}
	return true;
}

template <typename T>
inline bool sstr_suf_upto_neq(const T& s1, size_t p1, const T& s2, size_t p2, size_t upto,
                              bool flag) {
	return !sstr_suf_upto_eq(s1, p1, s2, p2, upto, flag);
}

#endif  // TOVRA_SSTR_SUF_H_
