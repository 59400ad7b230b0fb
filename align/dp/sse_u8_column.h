#ifndef TOVRA_SSE_U8_COLUMN_H_
#define TOVRA_SSE_U8_COLUMN_H_

// One striped column of an 8-bit full-matrix fill, shared by the local and
// the end-to-end kernels. All arithmetic is unsigned saturating bytes, so
// the local floor at 0 and the end-to-end minus infinity at 0 come free.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "metric_sets.h"
#include "scoring.h"
#include "sse_matrix.h"
#include "sse_u8.h"

struct SseU8Consts {
	__m128i rdOpen;  // read gap open, all lanes
	__m128i rdExt;   // read gap extend
	__m128i rfOpen;  // reference gap open
	__m128i rfExt;   // reference gap extend
	__m128i bias;    // local profile bias
	__m128i top0;    // 255 in lane 0: score 0 above row 0 (end-to-end)
};

namespace sse_u8 {

// Gap penalties (each 1..255, extend <= open) and bias broadcast to lanes.
SseU8Consts fillConsts(const Scoring& sc, int bias);

// Sizes d.mat_ for nrow rows and ncol columns and sets column 0's E and
// TMP (the H column left of column 0) to 0 in every lane. Returns seglen.
size_t startMatrix(size_t nrow, size_t ncol, SSEData& d);

// Adds a finished fill's column, cell, segment and fix-up counts.
void countColumns(SSEMetrics& met, size_t ncol, size_t seglen, uint64_t fixupSteps);

}  // namespace sse_u8

// Fills column cur (E already there, written by the previous column) from
// the H column hLoad to its left, writing F and H of cur and E of next.
// prof points at the profile row of the column's reference symbol: score of
// segment j at 2j, barrier at 2j+1. Returns the lane-wise maximum of the
// column's H (local only; zero for end-to-end).
template <bool Local>
inline __m128i fillColumnU8(const __m128i* hLoad, __m128i* cur, __m128i* next,
                            const __m128i* prof, size_t seglen, const SseU8Consts& k,
                            uint64_t& fixupSteps) {
	const size_t rs = 4;  // vectors per cell group: E, F, H, TMP
	const __m128i zero = _mm_setzero_si128();
	__m128i vf = zero;
	__m128i vh = _mm_slli_si128(hLoad[rs * (seglen - 1)], 1);
	if (!Local) vh = _mm_or_si128(vh, k.top0);
	__m128i vcolBest = zero;
	for (size_t j = 0; j < seglen; j++) {
		__m128i* g = cur + rs * j;
		__m128i ve = g[SSE_MAT_E];
		__m128i bar = prof[2 * j + 1];
		vf = _mm_subs_epu8(vf, bar);
		g[SSE_MAT_F] = vf;
		if (Local) {
			vh = _mm_subs_epu8(_mm_adds_epu8(vh, prof[2 * j]), k.bias);
		} else {
			vh = _mm_subs_epu8(vh, prof[2 * j]);
		}
		vh = _mm_max_epu8(vh, ve);
		vh = _mm_max_epu8(vh, vf);
		if (Local) vcolBest = _mm_max_epu8(vcolBest, vh);
		g[SSE_MAT_H] = vh;
		__m128i vhSave = vh;
		vh = _mm_subs_epu8(_mm_subs_epu8(vh, k.rdOpen), bar);
		ve = _mm_max_epu8(_mm_subs_epu8(ve, k.rdExt), vh);
		next[rs * j + SSE_MAT_E] = ve;
		vh = hLoad[rs * j];
		vhSave = _mm_subs_epu8(vhSave, k.rfOpen);
		vf = _mm_max_epu8(_mm_subs_epu8(vf, k.rfExt), vhSave);
	}

	// Vertical gaps crossing from the last segment into the next lane.
	size_t j = 0;
	vf = _mm_subs_epu8(_mm_slli_si128(vf, 1), prof[1]);
	vf = _mm_max_epu8(cur[SSE_MAT_F], vf);
	while (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(vf, cur[rs * j + SSE_MAT_F]), zero)) !=
	       0xffff) {
		__m128i* g = cur + rs * j;
		g[SSE_MAT_F] = vf;
		__m128i vh2 = _mm_max_epu8(g[SSE_MAT_H], vf);
		g[SSE_MAT_H] = vh2;
		if (Local) vcolBest = _mm_max_epu8(vcolBest, vh2);
		__m128i* ne = next + rs * j + SSE_MAT_E;
		*ne = _mm_max_epu8(*ne, _mm_subs_epu8(_mm_subs_epu8(vh2, k.rdOpen), prof[2 * j + 1]));
		if (++j == seglen) {
			j = 0;
			vf = _mm_slli_si128(vf, 1);
		}
		vf = _mm_max_epu8(cur[rs * j + SSE_MAT_F],
		                  _mm_subs_epu8(_mm_subs_epu8(vf, k.rfExt), prof[2 * j + 1]));
		fixupSteps++;
	}
	return vcolBest;
}

#endif  // TOVRA_SSE_U8_COLUMN_H_
