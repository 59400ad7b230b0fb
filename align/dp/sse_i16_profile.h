#ifndef TOVRA_SSE_I16_PROFILE_H_
#define TOVRA_SSE_I16_PROFILE_H_

// Striped 16-bit query profiles. For reference symbol s (A C G T N) and
// segment j, vector 2*(s*seglen + j) holds the scores of the read positions
// j + k*seglen (lane k) against s, and the vector after it the gap barrier
// of those positions (0x8000 within gbar of either read end, else 0).
// Spare lanes past the read hold 0 in both.

#include <cstddef>

#include "scoring.h"
#include "sse_matrix.h"
#include "sw_setup.h"

// Profile row of each 5-bit reference mask (its lowest set bit; -1 for 0),
// and the number of bases a mask admits.
extern const int firsts5[32];
extern const int alts5[32];

// Builds the profile over the whole read strand, unless built is set;
// sets built.
void buildQueryProfileLocalSseI16(SSEData& d, bool& built, const SwSetup::DnaStr& read,
                                  const SwSetup::QualStr& qual, const Scoring& sc);

// Builds the profile over the first len positions (the DP rows), unless
// built is set; sets built.
void buildQueryProfileEnd2EndSseI16(SSEData& d, bool& built, const SwSetup::DnaStr& read,
                                    const SwSetup::QualStr& qual, size_t len,
                                    const Scoring& sc);

#endif  // TOVRA_SSE_I16_PROFILE_H_
