// 8-bit end-to-end full-matrix fill and its cell check.

#include <algorithm>

#include "aligner_sw.h"
#include "assert_helpers.h"
#include "limit.h"
#include "sse_u8.h"
#include "sse_u8_column.h"

// Fills the columns left to right and takes the best H lane of the last read row, whichever column
// it is in. The matrix stays in d.mat_ for gatherCellsNucleotidesEnd2EndSseU8.
int64_t SwAligner::alignNucleotidesEnd2EndSseU8(int& flag, bool debug) {
	assert(kernelInputsOk());
	const Scoring& sc = *sc_;
	SSEData& d = sseData(true);
	SSEMetrics& met = sseMet(true);
	if (!debug) met.dps++;
	buildQueryProfileEnd2EndSseU8(fwStrand_);
	assert(!d.profbuf_.empty());
	assert_eq(0u, d.maxMatchBonus_);
	const size_t seglen = sse_u8::startMatrix(dpRows(), rfEnd_ - rfi_, d);
	const size_t ncol = rfEnd_ - rfi_;
	const SseU8Consts k = sse_u8::fillConsts(sc, 0);
	const size_t colstride = d.mat_.colstride();
	__m128i* mat = d.mat_.ptr();
	const __m128i* prof = d.profbuf_.ptr();
	// Column 0 has no left neighbour, so its own TMP vectors, zeroed by startMatrix, stand in as
	// minus infinity; they are spaced like the H vectors.
	const __m128i* hLoad = mat + SSE_MAT_TMP;
	const size_t lastH = 4 * d.lastSeg_ + SSE_MAT_H;
	uint64_t fixupSteps = 0;
	int bestLane = 0;  // minus infinity
	bool sawBest = false;
	for (size_t i = rfi_; i < rfEnd_; i++) {
		__m128i* cur = mat + (i - rfi_) * colstride;
		const __m128i* row = prof + 2 * sse_u8::profileRow(rf_[i]) * seglen;
		fillColumnU8<false>(hLoad, cur, cur + colstride, row, seglen, k, fixupSteps);
		int v = sse_u8::lane(cur + lastH, d.lastLane_);
		sawBest = true;
		if (v > bestLane) bestLane = v;
		hLoad = cur + SSE_MAT_H;
	}
	if (!debug) sse_u8::countColumns(met, ncol, seglen, fixupSteps);
	int64_t score = static_cast<int64_t>(bestLane) - 255;
	// This comes before the saturation test: lane 0 means -255 or lower, which settles failure if
	// minsc_ is -200 but leaves the answer open if it is -300.
	if (!sawBest || score < minsc_) {
		flag = -1;
		if (!debug) met.dpFail++;
		return sawBest ? score : MIN_I64;
	}
	if (bestLane == 0) {
		flag = -2;
		if (!debug) met.dpSat++;
		return MIN_I64;
	}
	flag = 0;
	if (!debug) met.dpSucc++;
	return score;
}

bool cellOkEnd2EndU8(SSEData& d, size_t row, size_t col, int refMask, int readCode, int quality,
                     const Scoring& sc) {
	// Lane arithmetic clamped at 0 (minus infinity) equals the exact
	// recurrences clamped the same way, so every cell can be re-derived.
	const SSEMatrix& m = d.mat_;
	int h = m.helt(row, col), e = m.eelt(row, col), f = m.felt(row, col);
	int wantE = 0, wantF = 0;
	// In barred rows wantE and wantF stay 0, since no gap may touch them.
	if (!sse_u8::barredRow(row, m.nrow(), sc)) {
		if (col > 0) {
			wantE = std::max(m.eelt(row, col - 1) - sc.readGapExtend(),
			                 m.helt(row, col - 1) - sc.readGapOpen());
		}
		if (row > 0) {
			wantF = std::max(m.felt(row - 1, col) - sc.refGapExtend(),
			                 m.helt(row - 1, col) - sc.refGapOpen());
		}
	}
	// Row 0 starts from score 0 (lane 255) in any column, as skipped reference costs nothing;
	// lower rows of column 0 have no diagonal.
	int diag = row == 0 ? 255 : (col == 0 ? 0 : m.helt(row - 1, col - 1));
	// Reduces the mask to its lowest base, as the fill does when it picks a profile row.
	int pen = -sc.score(readCode, 1 << sse_u8::profileRow(static_cast<uint8_t>(refMask)), quality);
	int wantH = std::max({0, diag - pen, e, f});
	return e == std::max(0, wantE) && f == std::max(0, wantF) && h == wantH;
}
