// Cells of a full 16-bit matrix from which a backtrace may start.

#include "assert_helpers.h"
#include "limit.h"
#include "sse_i16.h"
#include "sse_i16_fill-inl.h"

bool gatherCellsNucleotidesLocalSseI16(SseI16Job& job, int64_t best,
                                       EList<DpBtCandidate>& btncand,
                                       EList<DpBtCandidate>& triedCand) {
	assert_geq(job.minsc, 0);
	assert_gt(job.sc->match(30), 0);
	assert_gt(job.dpRows(), (size_t)0);
	(void)best;
	const int64_t matchBonus = job.sc->match(30);
	const size_t nrow = job.dpRows();
	SSEMatrix& mat = job.d->mat_;
	const size_t seglen = mat.nseg();
	btncand.clear();
	triedCand.clear();
	// An alignment ending above minRow has too few rows to reach minsc.
	size_t minRow = 0;
	if (job.minsc > 0) minRow = (size_t)((job.minsc + matchBonus - 1) / matchBonus - 1);
	const SwSetup::DnaStr& rd = *job.rd;
	for (size_t c = 0; c <= job.lastGoodCol; c++) {
		const int64_t colScore = (int64_t)sse_i16::hmax(*mat.tmpvec(0, c)) + 0x8000;
		if (colScore < job.minsc) continue;
		const int refMask = job.rf[job.rfi + c];
		const int nextMask = job.rf[job.rfi + c + 1];
		for (size_t i = 0; i < seglen; i++) {
			const __m128i* hv = mat.hvec(i, c);
			for (size_t k = 0; k < 8; k++) {
				const size_t r = i + k * seglen;
				if (r >= nrow) break;
				if (r < minRow) continue;
				const int64_t sc = (int64_t)sse_i16::lane(hv, k) + 0x8000;
				if (sc < job.minsc) continue;
				const bool isMatch = (refMask & (1 << rd[r])) != 0;
				const bool nextMatch = r + 1 < nrow && (nextMask & (1 << rd[r + 1])) != 0;
				if (isMatch && !nextMatch) {
					job.met->gathSol++;
					btncand.expand();
					btncand.back().init(r, c, sc);
				}
			}
		}
	}
	if (!btncand.empty()) mat.initMasks();
	return !btncand.empty();
}

bool gatherCellsNucleotidesEnd2EndSseI16(SseI16Job& job, int64_t best,
                                         EList<DpBtCandidate>& btncand,
                                         EList<DpBtCandidate>& triedCand) {
	assert_gt(job.dpRows(), (size_t)0);
	SSEData& d = *job.d;
	SSEMatrix& mat = d.mat_;
	const size_t nrow = job.dpRows();
	btncand.clear();
	triedCand.clear();
	for (size_t c = 0; c < job.dpCols(); c++) {
		const int16_t h = sse_i16::lane(mat.hvec(d.lastSeg_, c), d.lastLane_);
		const int64_t sc = (int64_t)h - 0x7fff;
		assert_leq(sc, best);
		// A minus-infinity cell ends no alignment, whatever the minimum.
		if (h != MIN_I16 && sc >= job.minsc) {
			job.met->gathSol++;
			btncand.expand();
			btncand.back().init(nrow - 1, c, sc);
		}
	}
	(void)best;
	if (!btncand.empty()) mat.initMasks();
	return !btncand.empty();
}
