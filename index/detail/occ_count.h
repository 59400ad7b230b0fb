#ifndef TOVRA_OCC_COUNT_H_
#define TOVRA_OCC_COUNT_H_

// Occurrence counting in the character area of a side, 64-bit words at a time
// (first character in the lowest bits), with the population-count instruction
// or in software; and the LF values of a locus. Member definitions of Ebwt.

#include <cstdint>
#include <cstring>

#include "alphabet.h"
#include "processor_support.h"

// Fields of w equal to c.
template <typename Policy>
inline int countInU64(int c, uint64_t w) {
	const uint64_t x = w ^ c_table[c];
	return Policy::pop64((x >> 1) & x & 0x5555555555555555ull);
}

template <typename Policy, typename index_t>
inline void countInU64Ex(uint64_t w, index_t* charCounts) {
	for (int c = 0; c < 4; c++) charCounts[c] = (index_t)(charCounts[c] + countInU64<Policy>(c, w));
}

// Eight character bytes as a word with the first byte lowest, on any host.
inline uint64_t loadSideWord(const uint8_t* p, bool bigEndianHost) {
	uint64_t w;
	memcpy(&w, p, 8);
	return bigEndianHost ? __builtin_bswap64(w) : w;
}

// Instruction path of countUpTo: the words wholly before the locus, then the
// last one with the characters at and after the locus shifted out.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("popcnt")))
#endif
inline uint32_t countUpToPopcnt(const uint8_t* side, int32_t by, int32_t bp, int c, bool bigEndianHost) {
	const int32_t n = by + (bp > 0 ? 1 : 0);
	uint32_t sum = 0;
	for (int32_t i = 0; i < n;) {
		const uint64_t w = loadSideWord(side + i, bigEndianHost);
		if (i + 8 < n) {
			sum += (uint32_t)countInU64<USE_POPCNT_INSTRUCTION>(c, w);
			i += 8;
		} else {
			const int32_t drop = bp > 0 ? 4 - bp : 0;
			const int32_t shift = (i + 8 - n) * 8 + 2 * drop;
			int cnt = countInU64<USE_POPCNT_INSTRUCTION>(c, w << shift);
			if (c == 0) cnt -= shift / 2;  // the zero fields shifted in read as A
			sum += (uint32_t)cnt;
			break;
		}
	}
	return sum;
}

template <typename index_t>
inline index_t Ebwt<index_t>::countUpTo(const SideLocus<index_t>& l, int c) const {
	const uint8_t* side = l.side(ebwt());
	const int32_t by = l._byteInSide, bp = l._pairInByte;
	if (_popcntEnabled) return (index_t)countUpToPopcnt(side, by, bp, c, _toBe);
	uint32_t sum = 0;
	int32_t i = 0;
	for (; i + 7 < by; i += 8) sum += (uint32_t)countInU64<USE_POPCNT_GENERIC>(c, loadSideWord(side + i, _toBe));
	for (; i < by; i++) sum += cCntLUT_4[0][c][side[i]];
	if (bp > 0) sum += cCntLUT_4[bp][c][side[by]];
	return (index_t)sum;
}

template <typename index_t>
inline void Ebwt<index_t>::countUpToEx(const SideLocus<index_t>& l, index_t* charCounts) const {
	const uint8_t* side = l.side(ebwt());
	const int32_t by = l._byteInSide, bp = l._pairInByte;
	int32_t i = 0;
	for (; i + 7 < by; i += 8) {
		const uint64_t w = loadSideWord(side + i, _toBe);
		if (_popcntEnabled) {
			countInU64Ex<USE_POPCNT_INSTRUCTION>(w, charCounts);
		} else {
			countInU64Ex<USE_POPCNT_GENERIC>(w, charCounts);
		}
	}
	for (; i < by; i++) {
		for (int c = 0; c < 4; c++) charCounts[c] = (index_t)(charCounts[c] + cCntLUT_4[0][c][side[i]]);
	}
	if (bp > 0) {
		for (int c = 0; c < 4; c++) charCounts[c] = (index_t)(charCounts[c] + cCntLUT_4[bp][c][side[by]]);
	}
}

// True when the $ row lies in l's side before l's row.
template <typename index_t>
inline bool dollarBefore(const SideLocus<index_t>& l, index_t zByte, int32_t zPair) {
	const uint32_t lo = l._sideOffset, at = (uint32_t)l._sideOffset + (uint32_t)l._byteInSide;
	return lo <= zByte && zByte <= at && (zByte < at || zPair < l._pairInByte);
}

template <typename index_t>
inline index_t Ebwt<index_t>::countZr2Side(const SideLocus<index_t>& l, int c) const {
	assert_range(0, 3, c);
	uint32_t cnt = countUpTo(l, c);
	if (c == 0 && dollarBefore(l, _zByte, _zPair)) cnt--;
	const uint8_t* counts = l.side(ebwt()) + _eh._sideBwtSz;
	index_t stored;
	memcpy(&stored, counts + c * sizeof(index_t), sizeof(index_t));
	return (index_t)(fchr()[c] + cnt + stored);
}

template <typename index_t>
inline void Ebwt<index_t>::countZr2SideEx(const SideLocus<index_t>& l, index_t* charCounts) const {
	assert_eq(0u, (uint32_t)(charCounts[0] | charCounts[1] | charCounts[2] | charCounts[3]));
	countUpToEx(l, charCounts);
	addEarlierSides(l, charCounts);
}

// Turns in-side counts before l into LF values: the $ correction, the
// counts stored for earlier sides, and fchr.
template <typename index_t>
inline void Ebwt<index_t>::addEarlierSides(const SideLocus<index_t>& l, index_t* charCounts) const {
	if (dollarBefore(l, _zByte, _zPair)) charCounts[0]--;
	const uint8_t* counts = l.side(ebwt()) + _eh._sideBwtSz;
	const index_t* fc = fchr();
	for (int c = 0; c < 4; c++) {
		index_t stored;
		memcpy(&stored, counts + c * sizeof(index_t), sizeof(index_t));
		charCounts[c] = (index_t)(charCounts[c] + stored + fc[c]);
	}
}

#endif
