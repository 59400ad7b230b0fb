#ifndef TOVRA_SSE_I16_H_
#define TOVRA_SSE_I16_H_

// Checks of the full-matrix 16-bit vector kernels (members of SwAligner:
// eight signed 16-bit lanes per vector in the striped layout).
//
// Lane encodings: local, score - 0x8000 (0x8000 is score 0, 0x7fff marks
// saturation); end-to-end, score + 0x7fff (0x7fff is score 0, 0x8000 is
// minus infinity).

#include <cstddef>

#include "scoring.h"
#include "sse_matrix.h"

// Re-derive cell (row, col) of a filled matrix from its neighbours under
// the local or end-to-end recurrences; q is the Phred quality of the row.
bool cellOkLocalI16(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                    const Scoring& sc);
bool cellOkEnd2EndI16(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                      const Scoring& sc);

#endif  // TOVRA_SSE_I16_H_
