// Local (Smith-Waterman) fill of a full 16-bit striped matrix.

#include "assert_helpers.h"
#include "limit.h"
#include "sse_i16.h"
#include "sse_i16_fill-inl.h"
#include "sse_i16_profile.h"

int64_t alignNucleotidesLocalSseI16(SseI16Job& job, int& flag, bool debug) {
	assert_eq(job.rdf, job.rd->length());
	SSEData& d = *job.d;
	buildQueryProfileLocalSseI16(d, *job.profBuilt, *job.rd, *job.qu, *job.sc);
	// A read of Ns has no positive profile score; the scheme's bonus is what
	// must be positive.
	assert_gt(job.sc->match(30), (int64_t)0);

	sse_i16::FillResult fr = sse_i16::fillMatrix<true>(job, debug);
	SSEMetrics& met = *job.met;

	if (fr.bestLane == MIN_I16) return sse_i16::finishFill(met, debug, flag, -1, MIN_I64);
	const int64_t score = (int64_t)fr.bestLane + 0x8000;
	if (score < job.minsc) return sse_i16::finishFill(met, debug, flag, -1, score);
	if (fr.bestLane == MAX_I16) return sse_i16::finishFill(met, debug, flag, -2, MIN_I64);
	return sse_i16::finishFill(met, debug, flag, 0, score);
}

bool cellOkLocalI16(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                    const Scoring& sc) {
	return sse_i16::cellOk(d, row, col, refMask, readCode, q, sc, -32768, -32768);
}
