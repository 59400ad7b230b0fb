// End-to-end fill of a full 16-bit striped matrix: every read row aligned,
// starting in any column, the result taken from the last read row.

#include "assert_helpers.h"
#include "limit.h"
#include "sse_i16.h"
#include "sse_i16_fill-inl.h"
#include "sse_i16_profile.h"

int64_t alignNucleotidesEnd2EndSseI16(SseI16Job& job, int& flag, bool debug) {
	assert_leq(job.rdf, job.rd->length());
	SSEData& d = *job.d;
	buildQueryProfileEnd2EndSseI16(d, *job.profBuilt, *job.rd, *job.qu, job.dpRows(), *job.sc);
	assert_eq(d.maxMatchBonus_, (size_t)0);

	sse_i16::FillResult fr = sse_i16::fillMatrix<false>(job, debug);
	SSEMetrics& met = *job.met;

	if (!fr.sawBest) return sse_i16::finishFill(met, debug, flag, -1, MIN_I64);
	const int64_t score = (int64_t)fr.bestLane - 0x7fff;
	if (score < job.minsc) return sse_i16::finishFill(met, debug, flag, -1, score);
	if (fr.bestLane == MIN_I16) return sse_i16::finishFill(met, debug, flag, -2, MIN_I64);
	return sse_i16::finishFill(met, debug, flag, 0, score);
}

bool cellOkEnd2EndI16(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                      const Scoring& sc) {
	return sse_i16::cellOk(d, row, col, refMask, readCode, q, sc, 0x7fff, -32768);
}
