#ifndef TOVRA_SSE_U8_H_
#define TOVRA_SSE_U8_H_

// Helpers and checks of the 8-bit vector DP kernels (members of SwAligner):
// sixteen unsigned byte lanes per vector in the striped layout (row r in
// segment r mod seglen, lane r div seglen).
//
// Lane encodings: local, the score itself (0 is the floor; a lane v with
// v + bias >= 255 may be clipped and counts as saturated); end-to-end,
// 255 + score (0 stands for -255 or lower, minus infinity).
//
// Every fill sets flag to 0 (success), -1 (no cell reaches minsc) or -2
// (saturated, result MIN_I64: redo the problem in 16-bit lanes). debug runs
// the same fill without touching the counters.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "assert_helpers.h"
#include "scoring.h"
#include "sse_matrix.h"
#include "sse_u8_profile.h"

// Debugging checks of one filled cell against its neighbours under the
// local and the end-to-end recurrences; quality is Phred (not +33).
bool cellOkLocalU8(SSEData& d, size_t row, size_t col, int refMask, int readCode, int quality,
                   const Scoring& sc);
bool cellOkEnd2EndU8(SSEData& d, size_t row, size_t col, int refMask, int readCode, int quality,
                     const Scoring& sc);

// Shared helpers of the 8-bit kernels (barredRow comes with the profile).
namespace sse_u8 {

// Largest byte lane of v.
inline int hmax(__m128i v) {
	v = _mm_max_epu8(v, _mm_srli_si128(v, 8));
	v = _mm_max_epu8(v, _mm_srli_si128(v, 4));
	v = _mm_max_epu8(v, _mm_srli_si128(v, 2));
	v = _mm_max_epu8(v, _mm_srli_si128(v, 1));
	return _mm_extract_epi16(v, 0) & 0xff;
}

inline uint8_t lane(const __m128i* v, size_t k) { return reinterpret_cast<const uint8_t*>(v)[k]; }

// Profile row of a window mask: its lowest set base (N only for mask 16).
inline size_t profileRow(uint8_t mask) {
	assert_range(1, 16, static_cast<int>(mask));
	return static_cast<size_t>(__builtin_ctz(mask));
}

}  // namespace sse_u8

#endif  // TOVRA_SSE_U8_H_
