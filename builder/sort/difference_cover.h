#ifndef TOVRA_DIFFERENCE_COVER_H_
#define TOVRA_DIFFERENCE_COVER_H_

// Difference covers: a set D of residues mod v such that every residue
// 0..v-1 is (y - x) mod v for some x, y in D. Periods up to 64 come from a
// fixed table; larger ones from the Colbourn-Ling (Wichmann ruler) covers,
// computed once per process.

#include <cstdint>

#include "elist.h"

// The 16 Colbourn-Ling rows: period, member count, up to 128 members.
extern uint32_t clDCs[16][130];
extern bool clDCs_calced;

// Fills clDCs; in sanity mode checks every row is a cover of its period.
void calcColbournAndLingDCs(bool verbose, bool sanity);

// Cover of period v (v >= 3), ascending, first element 0. A period above the
// largest Colbourn-Ling period is refused with a message and throw 1.
EList<uint32_t> getDiffCover(uint32_t v, bool verbose, bool sanity);

// Entry d is a member x with (x + d) mod v also a member; entry 0 is 0.
EList<uint32_t> getDeltaMap(uint32_t v, const EList<uint32_t>& cover);

// Exponent of a power of two.
uint32_t myLog2(uint32_t v);

// True when every residue 1..v-1 is a difference of two members.
bool dcRepOk(uint32_t v, const EList<uint32_t>& cover);

#endif  // TOVRA_DIFFERENCE_COVER_H_
