#ifndef TOVRA_SSE_U8_H_
#define TOVRA_SSE_U8_H_

// 8-bit vector DP kernels over full matrices: sixteen unsigned byte lanes
// per vector in the striped layout (row r in segment r mod seglen, lane
// r div seglen).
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

#include "ds.h"
#include "metric_sets.h"
#include "scoring.h"
#include "sse_matrix.h"
#include "sse_u8_profile.h"
#include "sw_candidates.h"
#include "sw_setup.h"

// Local fill of d.mat_. Builds the local profile first (once per read, by
// profBuilt). ncolFilled gets the columns filled before an early stop,
// lastGoodCol the last column whose maximum reached minsc. Returns the best
// score (0 when nothing scored) or MIN_I64 when saturated.
int64_t alignNucleotidesLocalSseU8(const SseProblem& p, SSEData& d, bool& profBuilt,
                                   SSEMetrics& met, size_t& ncolFilled, size_t& lastGoodCol,
                                   int& flag, bool debug);

// End-to-end fill of d.mat_; builds the end-to-end profile first. Returns
// the best score of the last read row (-255 when the row is at minus
// infinity) or MIN_I64. Meant for minsc >= -254 only.
int64_t alignNucleotidesEnd2EndSseU8(const SseProblem& p, SSEData& d, bool& profBuilt,
                                     SSEMetrics& met, int& flag, bool debug);

// Debugging checks of one filled cell against its neighbours under the
// local and the end-to-end recurrences; quality is Phred (not +33).
bool cellOkLocalU8(SSEData& d, size_t row, size_t col, int refMask, int readCode, int quality,
                   const Scoring& sc);
bool cellOkEnd2EndU8(SSEData& d, size_t row, size_t col, int refMask, int readCode, int quality,
                     const Scoring& sc);

// Candidate start cells of backtraces after a successful local fill: cells
// reaching minsc that hold a match not followed by a match on their
// diagonal. Clears both lists, fills btncand and, when it is not empty,
// prepares the matrix's backtrace masks. Returns !btncand.empty().
bool gatherCellsNucleotidesLocalSseU8(const SseProblem& p, SSEData& d, size_t lastGoodCol,
                                      SSEMetrics& met, EList<DpBtCandidate>& btncand,
                                      EList<DpBtCandidate>& triedCand, int64_t best);

// The same after a successful end-to-end fill: every last-row cell
// reaching minsc.
bool gatherCellsNucleotidesEnd2EndSseU8(const SseProblem& p, SSEData& d, SSEMetrics& met,
                                        EList<DpBtCandidate>& btncand,
                                        EList<DpBtCandidate>& triedCand, int64_t best);

// Shared helpers of the 8-bit kernels.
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

// Read position p lies within the gap barrier of a read of len positions.
inline bool barredRow(size_t p, size_t len, const Scoring& sc) {
	size_t gbar = static_cast<size_t>(static_cast<int64_t>(sc.gapBarrier));
	return p < gbar || len - p - 1 < gbar;
}

}  // namespace sse_u8

#endif  // TOVRA_SSE_U8_H_
