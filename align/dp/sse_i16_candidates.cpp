// Cells of a full 16-bit matrix from which a backtrace may start.

#include "aligner_sw.h"
#include "assert_helpers.h"
#include "limit.h"
#include "sse_i16_fill-inl.h"

// Reads only columns up to and including lastGoodCol_, so the local 16-bit fill must have run
// first. Returns false when no cell qualifies.
bool SwAligner::gatherCellsNucleotidesLocalSseI16(int64_t best) {
	assert_geq(minsc_, 0);
	assert_gt(sc_->match(30), 0);
	assert_gt(dpRows(), (size_t)0);
	(void)best;
	const int64_t matchBonus = sc_->match(30);
	const size_t nrow = dpRows();
	SSEMatrix& mat = sseData(false).mat_;
	SSEMetrics& met = sseMet(false);
	const size_t seglen = mat.nseg();
	btncand_.clear();
	candTried_.clear();
	// An alignment ending above minRow has too few rows to reach minsc.
	size_t minRow = 0;
	// Rounds up: with minsc_ 21 and a bonus of 2, (21 + 1) / 2 - 1 = 10, the eleventh row, as ten
	// matches give only 20.
	if (minsc_ > 0) minRow = (size_t)((minsc_ + matchBonus - 1) / matchBonus - 1);
	const SwSetup::DnaStr& rd = *rd_;
	for (size_t c = 0; c <= lastGoodCol_; c++) {
		// The fill left the column's lane-wise maximum in segment 0's TMP vector, so weak columns
		// are skipped without visiting their cells.
		const int64_t colScore = (int64_t)sse_i16::hmax(*mat.tmpvec(0, c)) + 0x8000;
		if (colScore < minsc_) continue;
		const int refMask = rf_[rfi_ + c];
		const int nextMask = rf_[rfi_ + c + 1];
		for (size_t i = 0; i < seglen; i++) {
			const __m128i* hv = mat.hvec(i, c);
			for (size_t k = 0; k < 8; k++) {
				const size_t r = i + k * seglen;
				// Rows grow with the lane, so the remaining lanes are padding too.
				if (r >= nrow) break;
				if (r < minRow) continue;
				const int64_t sc = (int64_t)sse_i16::lane(hv, k) + 0x8000;
				if (sc < minsc_) continue;
				const bool isMatch = (refMask & (1 << rd[r])) != 0;
				const bool nextMatch = r + 1 < nrow && (nextMask & (1 << rd[r + 1])) != 0;
				// A match in the next diagonal cell would extend the alignment to a higher score,
				// so only the end of a run of matches is kept.
				if (isMatch && !nextMatch) {
					met.gathSol++;
					btncand_.expand();
					btncand_.back().init(r, c, sc);
				}
			}
		}
	}
	if (!btncand_.empty()) mat.initMasks();
	return !btncand_.empty();
}

bool SwAligner::gatherCellsNucleotidesEnd2EndSseI16(int64_t best) {
	assert_gt(dpRows(), (size_t)0);
	SSEData& d = sseData(false);
	SSEMatrix& mat = d.mat_;
	SSEMetrics& met = sseMet(false);
	const size_t nrow = dpRows();
	btncand_.clear();
	candTried_.clear();
	for (size_t c = 0; c < rfEnd_ - rfi_; c++) {
		// The alignment must end in the last row, whose segment and lane the profile build
		// recorded.
		const int16_t h = sse_i16::lane(mat.hvec(d.lastSeg_, c), d.lastLane_);
		const int64_t sc = (int64_t)h - 0x7fff;
		assert_leq(sc, best);
		// A minus-infinity cell ends no alignment, whatever the minimum.
		if (h != MIN_I16 && sc >= minsc_) {
			met.gathSol++;
			btncand_.expand();
			btncand_.back().init(nrow - 1, c, sc);
		}
	}
	(void)best;
	if (!btncand_.empty()) mat.initMasks();
	return !btncand_.empty();
}
