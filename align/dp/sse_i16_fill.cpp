// Full-matrix 16-bit fills, local (Smith-Waterman) and end-to-end.

#include "aligner_sw.h"
#include "assert_helpers.h"
#include "limit.h"
#include "sse_i16.h"
#include "sse_i16_fill-inl.h"
#include "sse_i16_profile.h"

// Fills the strand's 16-bit matrix column by column. Local fills also keep
// each column's maximum in its segment-0 TMP vector, set colsFilled_ and
// lastGoodCol_, and stop once no later cell can reach minsc_. The result
// is the best H lane: of all cells (local) or of the last row.
template <bool Local>
int64_t SwAligner::fillI16(int& flag, bool debug) {
	// DP row r is profile position r.
	assert_eq(rdi_, (size_t)0);
	assert(kernelInputsOk());
	SSEData& d = sseData(false);
	SSEMetrics& met = sseMet(false);
	if (Local) {
		assert_eq(rdEnd_, rd_->length());
		buildQueryProfileLocalSseI16(fwStrand_);
		// A read of Ns has no positive profile score; the scheme's bonus is
		// what must be positive.
		assert_gt(sc_->match(30), (int64_t)0);
	} else {
		assert_leq(rdEnd_, rd_->length());
		buildQueryProfileEnd2EndSseI16(fwStrand_);
		assert_eq(d.maxMatchBonus_, (size_t)0);
	}
	assert(!d.profbuf_.empty());
	const Scoring& sc = *sc_;
	const size_t nrow = dpRows();
	const size_t ncol = rfEnd_ - rfi_;
	const size_t seglen = (nrow + 7) >> 3;
	const sse_i16::Consts k = sse_i16::consts(sc, Local);
	__m128i vbest = k.vmin;

	SSEMatrix& mat = d.mat_;
	mat.init(nrow, ncol, 8);
	const size_t cs = mat.colstride();
	const size_t rs = mat.rowstride();
	__m128i* base = mat.ptr();
	for (size_t j = 0; j < seglen; j++) {
		base[j * rs + SSE_MAT_E] = k.vmin;
		base[j * rs + SSE_MAT_TMP] = k.vmin;
	}
	const __m128i* prof = d.profbuf_.ptr();
	const int64_t matchBonus = sc.match(30);

	int16_t bestLane = (int16_t)0x8000;
	bool sawBest = false;
	uint64_t fixupSteps = 0;
	if (Local) {
		colsFilled_ = ncol;
		lastGoodCol_ = 0;
	}
	for (size_t c = 0; c < ncol; c++) {
		const size_t i = rfi_ + c;
		const int prow = firsts5[rf_[i]];
		assert_geq(prow, 0);
		const __m128i* pvScore = prof + 2 * (size_t)prow * seglen;
		__m128i* cur = base + c * cs;
		__m128i* nextE = base + (c + 1) * cs + SSE_MAT_E;
		const __m128i* hLoad = (c == 0) ? base + SSE_MAT_TMP : base + (c - 1) * cs + SSE_MAT_H;
		__m128i vcolBest =
		    sse_i16::fillColumn<Local>(hLoad, cur, nextE, pvScore, seglen, k, fixupSteps);
		sawBest = true;
		if (Local) {
			vbest = _mm_max_epi16(vbest, vcolBest);
			cur[SSE_MAT_TMP] = vcolBest;
			const int64_t colScore = (int64_t)sse_i16::hmax(vcolBest) + 0x8000;
			if (colScore >= minsc_) {
				lastGoodCol_ = c;
			} else if (colScore + (int64_t)(rfEnd_ - i - 1) * matchBonus < minsc_) {
				// Even a match in every later column cannot lift this column's
				// cells to minsc, and later starts begin from 0.
				colsFilled_ = c + 1;
				break;
			}
		} else {
			const int16_t last = sse_i16::lane(cur + d.lastSeg_ * rs + SSE_MAT_H, d.lastLane_);
			if (last > bestLane) bestLane = last;
		}
	}
	if (Local) bestLane = sse_i16::hmax(vbest);
	if (!debug) {
		// Every column counts, also after an early stop.
		met.dps++;
		met.cols += ncol;
		met.cells += ncol * seglen * 8;
		met.inner += ncol * seglen;
		met.fixup += fixupSteps;
	}
	if (Local) {
		if (bestLane == MIN_I16) return sse_i16::finishFill(met, debug, flag, -1, MIN_I64);
		const int64_t score = (int64_t)bestLane + 0x8000;
		if (score < minsc_) return sse_i16::finishFill(met, debug, flag, -1, score);
		if (bestLane == MAX_I16) return sse_i16::finishFill(met, debug, flag, -2, MIN_I64);
		return sse_i16::finishFill(met, debug, flag, 0, score);
	}
	if (!sawBest) return sse_i16::finishFill(met, debug, flag, -1, MIN_I64);
	const int64_t score = (int64_t)bestLane - 0x7fff;
	if (score < minsc_) return sse_i16::finishFill(met, debug, flag, -1, score);
	if (bestLane == MIN_I16) return sse_i16::finishFill(met, debug, flag, -2, MIN_I64);
	return sse_i16::finishFill(met, debug, flag, 0, score);
}

int64_t SwAligner::alignNucleotidesLocalSseI16(int& flag, bool debug) {
	return fillI16<true>(flag, debug);
}

int64_t SwAligner::alignNucleotidesEnd2EndSseI16(int& flag, bool debug) {
	return fillI16<false>(flag, debug);
}

void SwAligner::buildQueryProfileLocalSseI16(bool fw) {
	::buildQueryProfileLocalSseI16(fw ? dataI16Fw_ : dataI16Rc_,
	                               fw ? profI16FwBuilt_ : profI16RcBuilt_,
	                               fw ? *readFw_ : *readRc_, fw ? *qualFw_ : *qualRc_, *sc_);
}

void SwAligner::buildQueryProfileEnd2EndSseI16(bool fw) {
	::buildQueryProfileEnd2EndSseI16(fw ? dataI16Fw_ : dataI16Rc_,
	                                 fw ? profI16FwBuilt_ : profI16RcBuilt_,
	                                 fw ? *readFw_ : *readRc_, fw ? *qualFw_ : *qualRc_,
	                                 dpRows(), *sc_);
}

bool cellOkLocalI16(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                    const Scoring& sc) {
	return sse_i16::cellOk(d, row, col, refMask, readCode, q, sc, -32768, -32768);
}

bool cellOkEnd2EndI16(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                      const Scoring& sc) {
	return sse_i16::cellOk(d, row, col, refMask, readCode, q, sc, 0x7fff, -32768);
}
