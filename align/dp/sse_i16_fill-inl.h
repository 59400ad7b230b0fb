#ifndef TOVRA_SSE_I16_FILL_INL_H_
#define TOVRA_SSE_I16_FILL_INL_H_

// One striped column of a 16-bit fill, shared by the local and end-to-end
// kernels and by the full-matrix and checkpointed fills (Farrar's layout
// with the lazy-F pass). Local lanes floor at score 0 by saturation,
// end-to-end lanes at minus infinity; the two differ only in the lane fed
// into row 0 from above.

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "assert_helpers.h"
#include "scoring.h"
#include "sse_matrix.h"

namespace sse_i16 {

// Largest of the eight signed lanes.
inline int16_t hmax(__m128i v) {
	v = _mm_max_epi16(v, _mm_srli_si128(v, 8));
	v = _mm_max_epi16(v, _mm_srli_si128(v, 4));
	v = _mm_max_epi16(v, _mm_srli_si128(v, 2));
	return (int16_t)_mm_extract_epi16(v, 0);
}

inline int16_t lane(const __m128i* v, size_t k) {
	int16_t w;
	std::memcpy(&w, reinterpret_cast<const char*>(v) + 2 * k, sizeof(w));
	return w;
}

struct Consts {
	__m128i rfgapo, rfgape, rdgapo, rdgape;
	__m128i vmin;   // 0x8000 everywhere
	__m128i vmin0;  // 0x8000 in lane 0
	__m128i vtop0;  // score 0 in lane 0: the row above row 0
};

inline Consts consts(const Scoring& sc, bool local) {
	assert_range(1, 32767, sc.readGapOpen());
	assert_range(1, 32767, sc.refGapOpen());
	assert_range(1, sc.readGapOpen(), sc.readGapExtend());
	assert_range(1, sc.refGapOpen(), sc.refGapExtend());
	Consts k;
	k.rfgapo = _mm_set1_epi16((short)sc.refGapOpen());
	k.rfgape = _mm_set1_epi16((short)sc.refGapExtend());
	k.rdgapo = _mm_set1_epi16((short)sc.readGapOpen());
	k.rdgape = _mm_set1_epi16((short)sc.readGapExtend());
	k.vmin = _mm_set1_epi16((short)0x8000);
	k.vmin0 = _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, (short)0x8000);
	k.vtop0 = local ? k.vmin0 : _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, 0x7fff);
	return k;
}

// Fills column cur (its E already there, written by the previous column)
// from the H vectors hLoad of the column to its left (hLoad[j * 4] for
// segment j), writing F and H of cur and E of the next column (nextE[j * 4]).
// pvScore is the profile row of the column's reference symbol: scores of
// segment j at 2j, barrier at 2j + 1. Returns the lane-wise maximum of the
// column's H.
template <bool Local>
inline __m128i fillColumn(const __m128i* hLoad, __m128i* cur, __m128i* nextE,
                          const __m128i* pvScore, size_t seglen, const Consts& k,
                          uint64_t& fixupSteps) {
	const size_t rs = 4;
	__m128i vf = k.vmin;
	__m128i vh = _mm_or_si128(_mm_slli_si128(hLoad[(seglen - 1) * rs], 2), k.vtop0);
	__m128i vcolBest = k.vmin;
	for (size_t j = 0; j < seglen; j++) {
		__m128i* g = cur + j * rs;
		const __m128i bar = pvScore[2 * j + 1];
		__m128i ve = g[SSE_MAT_E];
		vf = _mm_adds_epi16(_mm_adds_epi16(vf, bar), bar);
		g[SSE_MAT_F] = vf;
		vh = _mm_adds_epi16(vh, pvScore[2 * j]);
		vh = _mm_max_epi16(_mm_max_epi16(vh, ve), vf);
		vcolBest = _mm_max_epi16(vcolBest, vh);
		g[SSE_MAT_H] = vh;
		__m128i vhSave = vh;
		vh = _mm_adds_epi16(_mm_adds_epi16(_mm_subs_epi16(vh, k.rdgapo), bar), bar);
		nextE[j * rs] = _mm_max_epi16(_mm_subs_epi16(ve, k.rdgape), vh);
		vh = hLoad[j * rs];
		vf = _mm_max_epi16(_mm_subs_epi16(vf, k.rfgape), _mm_subs_epi16(vhSave, k.rfgapo));
	}

	// Vertical gaps that wrap from the last segment into the next lane.
	size_t j = 0;
	vf = _mm_or_si128(_mm_slli_si128(vf, 2), k.vmin0);
	vf = _mm_adds_epi16(_mm_adds_epi16(vf, pvScore[1]), pvScore[1]);
	vf = _mm_max_epi16(cur[SSE_MAT_F], vf);
	while (_mm_movemask_epi8(_mm_cmpgt_epi16(vf, cur[j * rs + SSE_MAT_F])) != 0) {
		__m128i* g = cur + j * rs;
		const __m128i bar = pvScore[2 * j + 1];
		g[SSE_MAT_F] = vf;
		__m128i vh2 = _mm_max_epi16(g[SSE_MAT_H], vf);
		g[SSE_MAT_H] = vh2;
		vcolBest = _mm_max_epi16(vcolBest, vh2);
		vh2 = _mm_adds_epi16(_mm_adds_epi16(_mm_subs_epi16(vh2, k.rdgapo), bar), bar);
		nextE[j * rs] = _mm_max_epi16(nextE[j * rs], vh2);
		if (++j == seglen) {
			j = 0;
			vf = _mm_or_si128(_mm_slli_si128(vf, 2), k.vmin0);
		}
		const __m128i barj = pvScore[2 * j + 1];
		vf = _mm_adds_epi16(_mm_adds_epi16(_mm_subs_epi16(vf, k.rfgape), barj), barj);
		vf = _mm_max_epi16(cur[j * rs + SSE_MAT_F], vf);
		fixupSteps++;
	}
	return vcolBest;
}

// Sets flag to the outcome (0 success, -1 nothing reaches the minimum, -2
// saturated), counts it unless debug, and passes the result through.
inline int64_t finishFill(SSEMetrics& met, bool debug, int& flag, int outcome, int64_t result) {
	flag = outcome;
	if (!debug) {
		if (outcome == 0) met.dpSucc++;
		else if (outcome == -1) met.dpFail++;
		else met.dpSat++;
	}
	return result;
}

// The barrier lane of a DP row in the profile: true when no gap may open in
// or pass through it.
inline bool rowBarred(const SSEData& d, size_t row) {
	const size_t seglen = d.mat_.nseg();
	return lane(d.profbuf_.ptr() + 2 * (row % seglen) + 1, row / seglen) != 0;
}

inline int clampI16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// Re-derives one cell from its neighbours in lane values. top is the lane
// of the row above row 0, left the lane of the column left of column 0.
inline bool cellOk(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                   const Scoring& sc, int top, int left) {
	const SSEMatrix& m = d.mat_;
	const int floor = -32768;
	int e = floor, f = floor;
	const bool barred = rowBarred(d, row);
	if (!barred && col > 0) {
		e = std::max(clampI16(m.eelt(row, col - 1) - sc.readGapExtend()),
		             clampI16(m.helt(row, col - 1) - sc.readGapOpen()));
	}
	if (!barred && row > 0) {
		f = std::max(clampI16(m.felt(row - 1, col) - sc.refGapExtend()),
		             clampI16(m.helt(row - 1, col) - sc.refGapOpen()));
	}
	e = std::max(e, floor);
	f = std::max(f, floor);
	int diag = (row == 0) ? top : (col == 0 ? left : m.helt(row - 1, col - 1));
	int h = clampI16(diag + sc.score(readCode, refMask, q));
	h = std::max(h, std::max(e, f));
	return m.eelt(row, col) == e && m.felt(row, col) == f && m.helt(row, col) == h;
}

}  // namespace sse_i16

#endif  // TOVRA_SSE_I16_FILL_INL_H_
