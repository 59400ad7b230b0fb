#ifndef TOVRA_DC_GUIDED_SORT_H_
#define TOVRA_DC_GUIDED_SORT_H_

// Suffix sort of one block guided by a difference-cover sample. The kernels
// hand ranges to each other: a multikey step for ranges above 4,194,304
// entries; a radix bucket pass through one static bucket array below that,
// which past the first levels gives way to three-way partitions on keys of
// up to 29 characters (long repeats then cost one step per key, not per
// character); a selection sort for 2..6 entries, comparing a word at a time;
// and, once the suffixes of a range share more than v characters, a
// comparison quicksort in which the sample decides each comparison in
// constant time. Nesting goes on explicit stacks.
//
// host1 is the text (whose sample dc is); host is the view characters are
// read through: the packed text itself, or the byte text's raw buffer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "diff_sample.h"
#include "multikey_qsort.h"
#include "s2b_dna_string.h"
#include "sort_check.h"
#include "sstr_suf.h"

// Largest range a bucket pass takes, and the row length of the bucket array.
static const size_t BUCKET_SORT_CUTOFF = 4 * 1024 * 1024;
// Largest range the selection sort takes.
static const size_t SELECTION_SORT_CUTOFF = 6;

// Four rows of BUCKET_SORT_CUTOFF positions (codes 1..4), shared by every
// pass: a pass gathers its rows back before any nested pass runs.
extern uint32_t bkts[4][BUCKET_SORT_CUTOFF];

template <typename THost>
inline int char_at_suf_u8(const THost& host, size_t hlen, const uint32_t* s, size_t si,
                          size_t off, uint8_t hi) {
	size_t p = (size_t)s[si] + off;
	return p < hlen ? (int)get_uint8(host, p) : (int)hi;
}

namespace dcsort_detail {

// Word-wise reads of either text form. Fast paths assume a little-endian
// host; elsewhere the character-by-character forms below serve.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const bool kWordReads = true;
#else
const bool kWordReads = false;
#endif

inline uint64_t load8(const unsigned char* p) {
	uint64_t x;
	memcpy(&x, p, 8);
	return x;
}

// 32 characters from position pos (pos + 32 <= text length), first
// character in the low two bits.
inline uint64_t window32(const S2bDnaString& host, size_t pos) {
	const uint32_t* w = host.buf() + (pos >> 4);
	unsigned sh = (unsigned)(pos & 15) << 1;
	uint64_t lo = (uint64_t)w[0] | ((uint64_t)w[1] << 32);
	if (sh == 0) return lo;
	return (lo >> sh) | ((uint64_t)w[2] << (64 - sh));
}

// Eight one-byte codes (each 0..3) packed into 16 bits, first code on top.
inline uint64_t pack8(const unsigned char* p) {
	uint64_t x = __builtin_bswap64(load8(p));
	x = (x | (x >> 6)) & 0x000F000F000F000FULL;
	x = (x | (x >> 12)) & 0x000000FF000000FFULL;
	return (x | (x >> 24)) & 0xFFFFULL;
}

// 32 characters from pos (pos + 32 <= text length), first on top.
inline uint64_t top32(const unsigned char* host, size_t pos) {
	const unsigned char* p = host + pos;
	return (pack8(p) << 48) | (pack8(p + 8) << 32) | (pack8(p + 16) << 16) | pack8(p + 24);
}

inline uint64_t top32(const S2bDnaString& host, size_t pos) {
	uint64_t x = __builtin_bswap64(window32(host, pos));
	x = ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((x & 0x0F0F0F0F0F0F0F0FULL) << 4);
	return ((x >> 2) & 0x3333333333333333ULL) | ((x & 0x3333333333333333ULL) << 2);
}

// Number of leading characters, fewer than lim, on which positions a and b
// agree; lim must not reach past the end of the text from either.
inline size_t matchWords(const unsigned char* host, size_t a, size_t b, size_t lim) {
	size_t k = 0;
	if (!kWordReads) return 0;
	for (; k + 8 <= lim; k += 8) {
		uint64_t x = load8(host + a + k) ^ load8(host + b + k);
		if (x != 0) return k + ((size_t)__builtin_ctzll(x) >> 3);
	}
	return k;
}

inline size_t matchWords(const S2bDnaString& host, size_t a, size_t b, size_t lim) {
	size_t k = 0;
	if (!kWordReads) return 0;
	for (; k + 32 <= lim; k += 32) {
		uint64_t x = window32(host, a + k) ^ window32(host, b + k);
		if (x != 0) return k + ((size_t)__builtin_ctzll(x) >> 1);
	}
	return k;
}

// Length of the common prefix of the suffixes at a and b (both <= hlen),
// counting at most maxLen characters; the end of either stops it.
template <typename T2>
inline size_t matchLen(const T2& host, size_t hlen, size_t a, size_t b, size_t maxLen) {
	size_t lim = std::min(maxLen, hlen - std::max(a, b));
	size_t k = matchWords(host, a, b, lim);
	while (k < lim && get_uint8(host, a + k) == get_uint8(host, b + k)) k++;
	return k;
}

// Characters a word key holds at most: 29 two-bit codes on top, and in the
// low six bits how many of them lie past the end of the text.
const size_t kKeyChars = 29;

// Key of the k (1..29) characters from pos: codes from bit 63 down, and for a
// suffix that ends within them, the missing codes read as 3 and the low bits
// count them. Unsigned order of keys is the suffix order of the k characters
// (ended above every base), and equal keys share all k real characters.
template <typename T2>
inline uint64_t wordKey(const T2& host, size_t hlen, size_t pos, size_t k, uint64_t mask) {
	if (kWordReads && pos + 32 <= hlen) return top32(host, pos) & mask;
	size_t r = pos < hlen ? std::min(k, hlen - pos) : 0;
	uint64_t key = 0;
	for (size_t i = 0; i < k; i++) {
		uint64_t c = i < r ? (uint64_t)(get_uint8(host, pos + i) & 3) : 3;
		key |= c << (62 - 2 * i);
	}
	return key | (uint64_t)(k - r);
}

// Plain comparison used by the sanity checks, for either text form.
inline bool plainLt(const S2bDnaString& host1, const S2bDnaString& host, size_t hlen, size_t a,
                    size_t b) {
	(void)hlen;
	return sstr_suf_lt(host1, a, host, b, false);
}

template <typename T1>
inline bool plainLt(const T1& host1, const unsigned char* host, size_t hlen, size_t a, size_t b) {
	return sstr_suf_lt(host1, a, host, hlen, b, false);
}

using mkey_detail::Range;

const size_t kStackCap = 512;

inline void push(Range* st, size_t& top, const Range& r) {
	assert_lt(top, kStackCap);
	st[top++] = r;
}

inline void pushBySize(Range* st, size_t& top, Range* parts, int np) {
	mkey_detail::pushBySize(st, top, kStackCap, parts, np);
}

}  // namespace dcsort_detail

// True when suffix s1 sorts before suffix s2; the two must agree on their
// first tieBreakOff(s1, s2) characters. Reads no character.
template <typename T1, typename T2>
bool sufDcLtU8(const T1& host1, const T2& host, size_t hlen, size_t s1, size_t s2,
               const DifferenceCoverSample<T1>& dc, bool sanityCheck) {
	uint32_t d = dc.tieBreakOff((uint32_t)s1, (uint32_t)s2);
	assert_lt(d, dc.v());
	assert_lt(d, hlen - s1);
	assert_lt(d, hlen - s2);
	bool ret = dc.breakTie((uint32_t)(s1 + d), (uint32_t)(s2 + d)) < 0;
	if (sanityCheck) {
		for (uint32_t k = 0; k < d; k++) {
			SORT_CHECK(get_uint8(host, s1 + k) == get_uint8(host, s2 + k));
		}
		SORT_CHECK(ret == dcsort_detail::plainLt(host1, host, hlen, s1, s2));
	}
	return ret;
}

// Sorts [begin, end) by sample ranks alone; any two of its suffixes must
// agree on their first tie-break-offset characters.
template <typename T1, typename T2>
void qsortSufDcU8(const T1& host1, const T2& host, size_t hlen, uint32_t* s, size_t slen,
                  const DifferenceCoverSample<T1>& dc, size_t begin, size_t end,
                  bool sanityCheck) {
	using dcsort_detail::Range;
	Range st[dcsort_detail::kStackCap];
	size_t top = 0;
	if (end - begin < 2) return;
	dcsort_detail::push(st, top, Range{begin, end, 0});
	bool first = true;
	while (top > 0) {
		Range r = st[--top];
		size_t n = r.end - r.begin;
		size_t p = r.begin + (size_t)rand() % n;
		swap(s, slen, p, r.end - 1);
		size_t cur = 0;
		for (size_t i = r.begin; i + 1 < r.end; i++) {
			bool lt = sufDcLtU8(host1, host, hlen, s[i], s[r.end - 1], dc, false);
			if (sanityCheck && first) {
				SORT_CHECK(lt == dcsort_detail::plainLt(host1, host, hlen, s[i], s[r.end - 1]));
			}
			if (lt) {
				swap(s, slen, i, r.begin + cur);
				cur++;
			}
		}
		first = false;
		swap(s, slen, r.end - 1, r.begin + cur);
		Range parts[2] = {Range{r.begin, r.begin + cur, 0}, Range{r.begin + cur + 1, r.end, 0}};
		dcsort_detail::pushBySize(st, top, parts, 2);
	}
}

template <typename T1, typename T2>
void selectionSortSufDcU8(const T1& host1, const T2& host, size_t hlen, uint32_t* s, size_t slen,
                          const DifferenceCoverSample<T1>& dc, uint8_t hi, size_t begin, size_t end,
                          size_t depth, bool sanityCheck) {
	assert_eq(4, hi);
	size_t m = end - begin;
	assert_geq(m, 2u);
	assert_leq(m, SELECTION_SORT_CUTOFF);
	size_t L = dc.v();
	if (m == 2) {
		uint64_t d = dc.tieBreakOff(s[begin], s[begin + 1]);
		if (d != 0xffffffffu && (s[begin] + d >= hlen || s[begin + 1] + d >= hlen)) d = 0xffffffffu;
		if (d != 0xffffffffu) {
			if (d < depth) {
				// Both agree beyond their tie-break offset: the ranks decide.
				qsortSufDcU8(host1, host, hlen, s, slen, dc, begin, end, sanityCheck);
				return;
			}
			L = (size_t)d - depth + 1;
		}
	}
	for (size_t i = begin; i + 1 < end; i++) {
		size_t targ = i;
		for (size_t j = i + 1; j < end; j++) {
			bool jLess = false;
			// First difference among the L + 1 characters from depth, found
			// a word at a time.
			size_t k = dcsort_detail::matchLen(host, hlen, depth + s[j], depth + s[targ], L + 1);
			if (k <= L) {
				int jc = char_at_suf_u8(host, hlen, s, j, depth + k, hi);
				int tc = char_at_suf_u8(host, hlen, s, targ, depth + k, hi);
				assert(jc != tc);
				jLess = jc < tc;
			} else if (depth + s[j] + L + 1 == hlen) {
				jLess = false;
			} else if (depth + s[targ] + L + 1 == hlen) {
				jLess = true;
			} else {
				jLess = sufDcLtU8(host1, host, hlen, s[j], s[targ], dc, sanityCheck);
			}
			if (sanityCheck) {
				SORT_CHECK(jLess == dcsort_detail::plainLt(host1, host, hlen, s[j], s[targ]));
			}
			if (jLess) targ = j;
		}
		if (targ != i) swap(s, slen, i, targ);
		if (sanityCheck) {
			for (size_t j = i + 1; j < end; j++) {
				SORT_CHECK(dcsort_detail::plainLt(host1, host, hlen, s[i], s[j]));
			}
		}
	}
	if (sanityCheck) sanityCheckOrderedSufs(host1, hlen, s, slen, 0xffffffffu, begin, end);
}

namespace dcsort_detail {

// Finishes a range of at most one entry, one whose suffixes share more than
// v characters (quicksort on ranks) or one of 2..6 entries (selection sort);
// false when the range needs partitioning.
template <typename T1, typename T2>
bool finishedSmallOrDeep(const T1& host1, const T2& host, size_t hlen, uint32_t* s, size_t slen,
                         const DifferenceCoverSample<T1>& dc, uint8_t hi, size_t begin, size_t end,
                         size_t depth, bool sanityCheck) {
	size_t n = end - begin;
	if (n <= 1) return true;
	if (depth > dc.v()) {
		qsortSufDcU8(host1, host, hlen, s, slen, dc, begin, end, sanityCheck);
		return true;
	}
	if (n > SELECTION_SORT_CUTOFF) return false;
	selectionSortSufDcU8(host1, host, hlen, s, slen, dc, hi, begin, end, depth, sanityCheck);
	if (sanityCheck) sanityCheckOrderedSufs(host1, hlen, s, slen, 0xffffffffu, begin, end);
	return true;
}

// Depth from which a bucket pass hands a range to the word-key sort: below
// it ranges still split well on one character; beyond it a range that
// survives is mostly a long repeat, whose suffixes agree for many levels.
const size_t kWordSortDepth = 12;

struct KeyedRange {
	size_t begin, end, depth;
	bool keyed;  // keys of the range are current for its depth
};

}  // namespace dcsort_detail

// Sorts [begin, end) (at most BUCKET_SORT_CUTOFF entries, agreeing on their
// first depth characters) by three-way partitions on word keys of up to 29
// characters, never reaching past depth v + 1; the equal part moves on by the
// whole key. The keys sit in rows 0 and 1 of bkts (high and low halves),
// indexed from begin, and move in lockstep with s.
template <typename T1, typename T2>
void wordSortSufDcU8(const T1& host1, const T2& host, size_t hlen, uint32_t* s, size_t slen,
                     const DifferenceCoverSample<T1>& dc, uint8_t hi, size_t begin, size_t end,
                     size_t depth, bool sanityCheck) {
	using dcsort_detail::KeyedRange;
	assert_leq(end - begin, BUCKET_SORT_CUTOFF);
	uint32_t* khi = bkts[0];
	uint32_t* klo = bkts[1];
	auto key = [&](size_t i) { return ((uint64_t)khi[i - begin] << 32) | klo[i - begin]; };
	auto sw = [&](size_t a, size_t b) {
		swap(s, slen, a, b);
		std::swap(khi[a - begin], khi[b - begin]);
		std::swap(klo[a - begin], klo[b - begin]);
	};
	KeyedRange st[dcsort_detail::kStackCap];
	size_t top = 0;
	st[top++] = KeyedRange{begin, end, depth, false};
	while (top > 0) {
		KeyedRange r = st[--top];
		size_t n = r.end - r.begin;
		if (dcsort_detail::finishedSmallOrDeep(host1, host, hlen, s, slen, dc, hi, r.begin, r.end,
		                                       r.depth, sanityCheck)) {
			continue;
		}
		size_t k = std::min(dcsort_detail::kKeyChars, dc.v() + 1 - r.depth);
		if (!r.keyed) {
			uint64_t mask = ~0ULL << (64 - 2 * k);
			for (size_t i = r.begin; i < r.end; i++) {
				uint64_t x = dcsort_detail::wordKey(host, hlen, (size_t)s[i] + r.depth, k, mask);
				khi[i - begin] = (uint32_t)(x >> 32);
				klo[i - begin] = (uint32_t)x;
			}
		}
		// Median of three as pivot, then one pass: [begin, lt) below, [lt, gt)
		// equal, [gt, end) above.
		uint64_t a = key(r.begin), b = key(r.begin + n / 2), c = key(r.end - 1);
		uint64_t pv = std::max(std::min(a, b), std::min(std::max(a, b), c));
		size_t lt = r.begin, i = r.begin, gt = r.end;
		while (i < gt) {
			uint64_t x = key(i);
			if (x < pv) sw(lt++, i++);
			else if (x > pv) sw(i, --gt);
			else i++;
		}
		// An ended suffix's key is unique, so only real shared characters
		// move the equal part deeper.
		KeyedRange parts[3] = {KeyedRange{r.begin, lt, r.depth, true},
		                       KeyedRange{lt, gt, r.depth + k, false},
		                       KeyedRange{gt, r.end, r.depth, true}};
		std::sort(parts, parts + 3, [](const KeyedRange& x, const KeyedRange& y) {
			return x.end - x.begin > y.end - y.begin;
		});
		for (const KeyedRange& part : parts) {
			if (part.end - part.begin < 2) continue;
			assert_lt(top, dcsort_detail::kStackCap);
			st[top++] = part;
		}
	}
}

// Radix pass on one character per level, for ranges of at most
// BUCKET_SORT_CUTOFF entries.
template <typename T1, typename T2>
void bucketSortSufDcU8(const T1& host1, const T2& host, size_t hlen, uint32_t* s, size_t slen,
                       const DifferenceCoverSample<T1>& dc, uint8_t hi, size_t begin, size_t end,
                       size_t depth, bool sanityCheck) {
	using dcsort_detail::Range;
	assert_eq(4, hi);
	assert_leq(end - begin, BUCKET_SORT_CUTOFF);
	Range st[dcsort_detail::kStackCap];
	size_t top = 0;
	dcsort_detail::push(st, top, Range{begin, end, depth});
	while (top > 0) {
		Range r = st[--top];
		if (dcsort_detail::finishedSmallOrDeep(host1, host, hlen, s, slen, dc, hi, r.begin, r.end,
		                                       r.depth, sanityCheck)) {
			continue;
		}
		if (r.depth >= dcsort_detail::kWordSortDepth) {
			// Rows are free between levels, so the word sort may borrow them.
			wordSortSufDcU8(host1, host, hlen, s, slen, dc, hi, r.begin, r.end, r.depth, sanityCheck);
			if (sanityCheck) sanityCheckOrderedSufs(host1, hlen, s, slen, 0xffffffffu, r.begin, r.end);
			continue;
		}
		size_t cnts[5] = {0, 0, 0, 0, 0};
		for (size_t i = r.begin; i < r.end; i++) {
			int c = char_at_suf_u8(host, hlen, s, i, r.depth, hi);
			assert_leq(c, 4);
			if (c == 0) s[r.begin + cnts[0]] = s[i];
			else bkts[c - 1][cnts[c]] = s[i];
			cnts[c]++;
		}
		size_t cur = r.begin + cnts[0];
		for (int c = 1; c <= 4; c++) {
			for (size_t i = 0; i < cnts[c]; i++) s[cur + i] = bkts[c - 1][i];
			cur += cnts[c];
		}
		Range parts[4];
		size_t b = r.begin;
		for (int c = 0; c < 4; c++) {
			parts[c] = Range{b, b + cnts[c], r.depth + 1};
			b += cnts[c];
		}
		dcsort_detail::pushBySize(st, top, parts, 4);
	}
}

// Core: multikey steps on ranges above the bucket-pass bound.
template <typename T1, typename T2>
void mkeyQSortSufDcU8(const T1& host1, const T2& host, size_t hlen, uint32_t* s, size_t slen,
                      const DifferenceCoverSample<T1>& dc, int hi, size_t begin, size_t end,
                      size_t depth, bool sanityCheck) {
	using dcsort_detail::Range;
	Range st[dcsort_detail::kStackCap];
	size_t top = 0;
	dcsort_detail::push(st, top, Range{begin, end, depth});
	while (top > 0) {
		Range r = st[--top];
		size_t n = r.end - r.begin;
		if (n <= 1) continue;
		if (r.depth > dc.v()) {
			qsortSufDcU8(host1, host, hlen, s, slen, dc, r.begin, r.end, sanityCheck);
			if (sanityCheck) sanityCheckOrderedSufs(host1, hlen, s, slen, 0xffffffffu, r.begin, r.end);
			continue;
		}
		if (n <= BUCKET_SORT_CUTOFF) {
			bucketSortSufDcU8(host1, host, hlen, s, slen, dc, (uint8_t)hi, r.begin, r.end, r.depth,
			                  sanityCheck);
			if (sanityCheck) sanityCheckOrderedSufs(host1, hlen, s, slen, 0xffffffffu, r.begin, r.end);
			continue;
		}
		auto ch = [&](size_t i) { return char_at_suf_u8(host, hlen, s, i, r.depth, (uint8_t)hi); };
		for (size_t i = r.begin + 1; i <= r.begin + 4; i++) {
			int c = ch(i);
			if (c == 1 || c == 2) {
				swap(s, slen, r.begin, i);
				break;
			}
		}
		int v = ch(r.begin);
		size_t a = r.begin, b = r.begin, c = r.end - 1, d = r.end - 1;
		while (true) {
			int cb;
			while (b <= c && (cb = ch(b)) <= v) {
				if (cb == v) swap(s, slen, a++, b);
				b++;
			}
			int cc;
			while (b <= c && (cc = ch(c)) >= v) {
				if (cc == v) swap(s, slen, c, d--);
				c--;
			}
			if (b > c) break;
			swap(s, slen, b++, c--);
		}
		size_t m = std::min(a - r.begin, b - a);
		if (m > 0) vecswap(s, slen, r.begin, b - m, m, r.begin, r.end);
		m = std::min(d - c, r.end - d - 1);
		if (m > 0) vecswap(s, slen, b, r.end - m, m, r.begin, r.end);
		size_t lessEnd = r.begin + (b - a);
		size_t eqEnd = lessEnd + (a - r.begin) + (r.end - d - 1);
		Range parts[3];
		int np = 0;
		if (b - a > 0) parts[np++] = Range{r.begin, lessEnd, r.depth};
		if (v != hi) parts[np++] = Range{lessEnd, eqEnd, r.depth + 1};
		if (d - c > 0 && v < hi - 1) parts[np++] = Range{r.end - (d - c), r.end, r.depth};
		dcsort_detail::pushBySize(st, top, parts, np);
	}
}

// Entry: sorts all of s[0, slen).
template <typename T1, typename T2>
void mkeyQSortSufDcU8(const T1& host1, const T2& host, size_t hlen, uint32_t* s, size_t slen,
                      const DifferenceCoverSample<T1>& dc, int hi, bool verbose, bool sanityCheck) {
	(void)verbose;
	if (sanityCheck) sanityCheckInputSufs(s, slen);
	mkeyQSortSufDcU8(host1, host, hlen, s, slen, dc, hi, 0, slen, 0, sanityCheck);
	if (sanityCheck) sanityCheckOrderedSufs(host1, hlen, s, slen, 0xffffffffu);
}

#endif  // TOVRA_DC_GUIDED_SORT_H_
