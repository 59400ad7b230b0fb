// Candidate backtrace start cells from a full 8-bit matrix.

#include "aligner_sw.h"
#include "assert_helpers.h"
#include "limit.h"
#include "sse_u8.h"

namespace {

bool baseMatches(uint8_t refMask, int readCode) { return (refMask & (1 << readCode)) != 0; }

// Prepares the masks only when a backtrace has somewhere to start.
bool finishGather(SSEData& d, const EList<DpBtCandidate>& btncand) {
	if (btncand.empty()) return false;
	d.mat_.initMasks();
	return true;
}

}  // namespace

// Needs the matrix, the TMP maxima and lastGoodCol_ left by alignNucleotidesLocalSseU8. best
// serves only the assertion.
bool SwAligner::gatherCellsNucleotidesLocalSseU8(int64_t best) {
	SSEData& d = sseData(true);
	SSEMetrics& met = sseMet(true);
	EList<DpBtCandidate>& btncand = btncand_;
	const size_t lastGoodCol = lastGoodCol_;
	const size_t nrow = dpRows();
	assert_gt(nrow, 0u);
	assert_geq(minsc_, 0);
	const int64_t matchBonus = sc_->match(30);
	assert_gt(matchBonus, 0);
	assert(d.mat_.inited());
	assert_eq(nrow, d.mat_.nrow());
	assert_lt(lastGoodCol, d.mat_.ncol());
	btncand_.clear();
	candTried_.clear();
	const size_t seglen = (nrow + 15) >> 4;
	// An alignment ending above minRow has too few rows to reach minsc.
	size_t minRow = 0;
	// Rounds up: minsc 20 with bonus 2 needs ten matches, so minRow is 9; minsc 21 needs eleven,
	// giving 10.
	if (minsc_ > 0) minRow = static_cast<size_t>((minsc_ + matchBonus - 1) / matchBonus - 1);
	const SwSetup::DnaStr& rd = *rd_;
	for (size_t c = 0; c <= lastGoodCol; c++) {
		// The fill left the column's lane-wise maximum in segment 0's TMP, so one test skips a
		// column without candidates.
		if (sse_u8::hmax(*d.mat_.tmpvec(0, c)) < minsc_) continue;
		const uint8_t refHere = rf_[rfi_ + c];
		const uint8_t refNext = rf_[rfi_ + c + 1];
		for (size_t i = 0; i < seglen; i++) {
			const __m128i* h = d.mat_.hvec(i, c);
			for (size_t k = 0; k < 16; k++) {
				size_t r = i + k * seglen;
				// Rows grow with k, so the first spare lane ends the segment: with 20 rows and
				// seglen 2, segment 1 stops at k = 10 (row 21).
				if (r >= nrow) break;
				if (r < minRow) continue;
				int64_t sc = sse_u8::lane(h, k);
				if (sc < minsc_) continue;
				bool isMatch = baseMatches(refHere, rd[r]);
				bool nextMatch = r + 1 < nrow && baseMatches(refNext, rd[r + 1]);
				// A cell whose diagonal successor also matches is passed over, since extending
				// through that match scores higher.
				if (isMatch && !nextMatch) {
					assert_leq(sc, best);
					met.gathSol++;
					btncand.push_back(DpBtCandidate(r, c, sc));
				}
			}
		}
	}
	(void)best;
	return finishGather(d, btncand);
}

bool SwAligner::gatherCellsNucleotidesEnd2EndSseU8(int64_t best) {
	SSEData& d = sseData(true);
	SSEMetrics& met = sseMet(true);
	EList<DpBtCandidate>& btncand = btncand_;
	const size_t nrow = dpRows();
	assert_gt(nrow, 0u);
	assert(d.mat_.inited());
	assert_eq(nrow, d.mat_.nrow());
	btncand_.clear();
	candTried_.clear();
	bool sawBest = false;
	for (size_t c = 0; c < rfEnd_ - rfi_; c++) {
		// An end-to-end alignment ends in the last row, so one lane per column is read; lane 245
		// means -10.
		int64_t sc = static_cast<int64_t>(sse_u8::lane(d.mat_.hvec(d.lastSeg_, c), d.lastLane_)) - 255;
		if (sc < minsc_) continue;
		assert_leq(sc, best);
		if (sc == best) sawBest = true;
		met.gathSol++;
		btncand.push_back(DpBtCandidate(nrow - 1, c, sc));
	}
	assert(btncand.empty() || sawBest);
	(void)sawBest;
	(void)best;
	return finishGather(d, btncand);
}
