#ifndef TOVRA_SSE_I16_H_
#define TOVRA_SSE_I16_H_

// The full-matrix 16-bit vector DP kernels: local and end-to-end fills of
// one read strand against one reference window, eight signed 16-bit lanes
// per vector in the striped layout, and the collectors of the cells where a
// backtrace may start. The aligner gathers its problem members into an
// SseI16Job and calls these; everything they touch belongs to the job.
//
// Lane encodings: local, score - 0x8000 (0x8000 is score 0, 0x7fff marks
// saturation); end-to-end, score + 0x7fff (0x7fff is score 0, 0x8000 is
// minus infinity).

#include <cstddef>
#include <cstdint>

#include "ds.h"
#include "metric_sets.h"
#include "scoring.h"
#include "sse_matrix.h"
#include "sw_candidates.h"
#include "sw_setup.h"

// One problem for the 16-bit kernels with the data and counters they work
// in. The profile maps DP row r to read position r, so rdi must be 0.
struct SseI16Job : SseProblem {
	SSEData* d;                   // the strand's 16-bit data
	bool* profBuilt;              // the strand's 16-bit profile is current
	SSEMetrics* met;              // counters of this kind of problem
	size_t ncolFilled;            // local fill: columns filled
	size_t lastGoodCol;           // local fill: last column reaching minsc
};

// Fills the local matrix of the job; returns the best score (flag 0), the
// best score below minsc or MIN_I64 when nothing scored (flag -1), or
// MIN_I64 after saturation (flag -2). debug leaves the counters alone.
int64_t alignNucleotidesLocalSseI16(SseI16Job& job, int& flag, bool debug);

// Fills the end-to-end matrix; the result is the best score of the last
// read row, with the flags of the local fill.
int64_t alignNucleotidesEnd2EndSseI16(SseI16Job& job, int& flag, bool debug);

// Candidate cells of a successful local fill: cells reaching minsc that end
// a run of matches along their diagonal. Clears both lists first; true when
// btncand is not empty, in which case the matrix's masks are initialised.
bool gatherCellsNucleotidesLocalSseI16(SseI16Job& job, int64_t best,
                                       EList<DpBtCandidate>& btncand,
                                       EList<DpBtCandidate>& triedCand);

// Candidate cells of a successful end-to-end fill: every last-row cell
// reaching minsc.
bool gatherCellsNucleotidesEnd2EndSseI16(SseI16Job& job, int64_t best,
                                         EList<DpBtCandidate>& btncand,
                                         EList<DpBtCandidate>& triedCand);

// Re-derive cell (row, col) of a filled matrix from its neighbours under
// the local or end-to-end recurrences; q is the Phred quality of the row.
bool cellOkLocalI16(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                    const Scoring& sc);
bool cellOkEnd2EndI16(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                      const Scoring& sc);

#endif  // TOVRA_SSE_I16_H_
