#ifndef TOVRA_SSE_U8_PROFILE_H_
#define TOVRA_SSE_U8_PROFILE_H_

// Striped query profiles for the 8-bit vector kernels: sixteen unsigned
// byte lanes per vector. For symbol s (A C G T N) and segment j, vector
// 2*(s*seglen + j) holds the scores of read positions j, j+seglen, ... and
// the vector after it the gap barrier (255 in barred positions, 0 elsewhere).
//
// Local profiles hold score + bias (bias lifts the most negative score to 0);
// end-to-end profiles hold penalties (minus the score).

#include <cstddef>
#include <cstdint>

#include "scoring.h"
#include "sse_matrix.h"
#include "sw_setup.h"

namespace sse_u8 {

// Read position p lies within the gap barrier of a read of len positions.
inline bool barredRow(size_t p, size_t len, const Scoring& sc) {
	size_t gbar = static_cast<size_t>(static_cast<int64_t>(sc.gapBarrier));
	return p < gbar || len - p - 1 < gbar;
}

}  // namespace sse_u8

// Builds the local profile of the whole read rd into d, unless built is
// already set; sets built.
void buildQueryProfileLocalSseU8(SSEData& d, bool& built, const SwSetup::DnaStr& rd,
                                 const SwSetup::QualStr& qu, const Scoring& sc);

// Builds the end-to-end profile of the first len positions of rd into d,
// unless built is already set; sets built.
void buildQueryProfileEnd2EndSseU8(SSEData& d, bool& built, const SwSetup::DnaStr& rd,
                                   const SwSetup::QualStr& qu, size_t len, const Scoring& sc);

#endif  // TOVRA_SSE_U8_PROFILE_H_
