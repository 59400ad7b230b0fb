// 8-bit local full-matrix fill and its cell check.

#include <algorithm>

#include "aligner_sw.h"
#include "assert_helpers.h"
#include "limit.h"
#include "sse_u8.h"
#include "sse_u8_column.h"

namespace {

// Extend must not exceed open because the fix-up loop of fillColumnU8 carries a vertical gap on by
// extension alone; reopening from an H that F has just raised can then never do better.
SseU8Consts gapConsts(const Scoring& sc, int bias) {
	assert_range(1, 255, sc.readGapOpen());
	assert_range(1, 255, sc.refGapOpen());
	assert_range(1, sc.readGapOpen(), sc.readGapExtend());
	assert_range(1, sc.refGapOpen(), sc.refGapExtend());
	SseU8Consts k;
	k.rdOpen = _mm_set1_epi8(static_cast<char>(sc.readGapOpen()));
	k.rdExt = _mm_set1_epi8(static_cast<char>(sc.readGapExtend()));
	k.rfOpen = _mm_set1_epi8(static_cast<char>(sc.refGapOpen()));
	k.rfExt = _mm_set1_epi8(static_cast<char>(sc.refGapExtend()));
	k.bias = _mm_set1_epi8(static_cast<char>(bias));
	// setr lists lane 0 first, and lane 0 of segment 0 is row 0.
	k.top0 = _mm_setr_epi8(static_cast<char>(255), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
	return k;
}

}  // namespace

namespace sse_u8 {

SseU8Consts fillConsts(const Scoring& sc, int bias) { return gapConsts(sc, bias); }

size_t startMatrix(size_t nrow, size_t ncol, SSEData& d) {
	// Rounds up to whole vectors: 100 rows give 7 segments, with 12 spare lanes.
	size_t seglen = (nrow + 15) >> 4;
	// The profile must already be built with the same seglen, so the fills build it before calling
	// this.
	assert_eq(10 * seglen + 64, d.profbuf_.size());
	d.mat_.init(nrow, ncol, 16);
	__m128i* mat = d.mat_.ptr();
	// init clears nothing. Only column 0 needs this, as the fill of each column writes the E of
	// the next.
	for (size_t j = 0; j < seglen; j++) {
		mat[4 * j + SSE_MAT_E] = _mm_setzero_si128();
		mat[4 * j + SSE_MAT_TMP] = _mm_setzero_si128();
	}
	return seglen;
}

void countColumns(SSEMetrics& met, size_t ncol, size_t seglen, uint64_t fixupSteps) {
	met.cols += ncol;
	// Spare lanes count too: 100 rows add 112 cells per column.
	met.cells += ncol * seglen * 16;
	met.inner += ncol * seglen;
	met.fixup += fixupSteps;
}

}  // namespace sse_u8

// Fills columns left to right, stopping early on saturation or once minsc_ is out of reach. On
// success it leaves d.mat_, lastGoodCol_ and the column maxima in TMP for
// gatherCellsNucleotidesLocalSseU8.
int64_t SwAligner::alignNucleotidesLocalSseU8(int& flag, bool debug) {
	assert(kernelInputsOk());
	const Scoring& sc = *sc_;
	SSEData& d = sseData(true);
	SSEMetrics& met = sseMet(true);
	size_t& ncolFilled = colsFilled_;
	size_t& lastGoodCol = lastGoodCol_;
	if (!debug) met.dps++;
	buildQueryProfileLocalSseU8(fwStrand_);
	assert(!d.profbuf_.empty());
	// A read of Ns has no positive profile score; the scheme's bonus is what
	// must be positive.
	assert_gt(sc.match(30), (int64_t)0);
	const int bias = d.scoreBias_;
	assert_geq(bias, 0);
	const size_t seglen = sse_u8::startMatrix(dpRows(), rfEnd_ - rfi_, d);
	const size_t ncol = rfEnd_ - rfi_;
	const SseU8Consts k = sse_u8::fillConsts(sc, bias);
	const size_t colstride = d.mat_.colstride();
	__m128i* mat = d.mat_.ptr();
	const __m128i* prof = d.profbuf_.ptr();
	const __m128i* hLoad = mat + SSE_MAT_TMP;
	const int64_t matchBonus = sc.match(30);
	uint64_t fixupSteps = 0;
	ncolFilled = ncol;
	lastGoodCol = 0;
	__m128i vbest = _mm_setzero_si128();
	for (size_t i = rfi_; i < rfEnd_; i++) {
		size_t c = i - rfi_;
		__m128i* cur = mat + c * colstride;
		const __m128i* row = prof + 2 * sse_u8::profileRow(rf_[i]) * seglen;
		__m128i vcolBest = fillColumnU8<true>(hLoad, cur, cur + colstride, row, seglen, k, fixupSteps);
		vbest = _mm_max_epu8(vbest, vcolBest);
		// Must follow the fill, since column 0 reads its TMP vectors as the H column to its left.
		cur[SSE_MAT_TMP] = vcolBest;
		int64_t colScore = sse_u8::hmax(vcolBest);
		// A clipped lane lifts its column maximum to 255 - bias: stop at once.
		if (colScore + bias >= 255) {
			flag = -2;
			if (!debug) met.dpSat++;
			return MIN_I64;
		}
		// With minsc 40, bonus 2, a column maximum of 10 and 14 columns left, 10 + 28 = 38 ends
		// the fill.
		if (colScore >= minsc_) {
			lastGoodCol = c;
		} else if (colScore + static_cast<int64_t>(rfEnd_ - i - 1) * matchBonus < minsc_) {
			// Not even a match in every remaining column reaches minsc.
			ncolFilled = c + 1;
			break;
		}
		hLoad = cur + SSE_MAT_H;
	}
	int64_t best = sse_u8::hmax(vbest);
	if (!debug) sse_u8::countColumns(met, ncol, seglen, fixupSteps);
	if (best + bias >= 255) {
		flag = -2;
		if (!debug) met.dpSat++;
		return MIN_I64;
	}
	// A best of 0 is the empty alignment, so it fails even if minsc_ is 0.
	if (best == 0 || best < minsc_) {
		flag = -1;
		if (!debug) met.dpFail++;
		return best;
	}
	flag = 0;
	if (!debug) met.dpSucc++;
	return best;
}

// Each strand has its own buffer and built flag, so a set flag spares the rebuild. The leading ::
// reaches the free function, which this member would otherwise hide.
void SwAligner::buildQueryProfileLocalSseU8(bool fw) {
	::buildQueryProfileLocalSseU8(fw ? dataU8Fw_ : dataU8Rc_, fw ? profU8FwBuilt_ : profU8RcBuilt_,
	                              fw ? *readFw_ : *readRc_, fw ? *qualFw_ : *qualRc_, *sc_);
}

// Passes dpRows() so that the profile's size agrees with the seglen startMatrix computes and
// asserts.
void SwAligner::buildQueryProfileEnd2EndSseU8(bool fw) {
	::buildQueryProfileEnd2EndSseU8(fw ? dataU8Fw_ : dataU8Rc_,
	                                fw ? profU8FwBuilt_ : profU8RcBuilt_,
	                                fw ? *readFw_ : *readRc_, fw ? *qualFw_ : *qualRc_, dpRows(),
	                                *sc_);
}

bool cellOkLocalU8(SSEData& d, size_t row, size_t col, int refMask, int readCode, int quality,
                   const Scoring& sc) {
	const SSEMatrix& m = d.mat_;
	// Lanes above this may be clipped: with bias 4 the limit is 250, as 251 + 4 reaches 255.
	// Outside barred rows, such lanes and zeros pass without a comparison.
	const int lim = 254 - d.scoreBias_;
	int h = m.helt(row, col), e = m.eelt(row, col), f = m.felt(row, col);
	if (sse_u8::barredRow(row, m.nrow(), sc)) {
		if (e != 0 || f != 0) return false;
	} else {
		if (e >= 1 && e <= lim) {
			int want = 0;
			if (col > 0) {
				want = std::max(m.eelt(row, col - 1) - sc.readGapExtend(),
				                m.helt(row, col - 1) - sc.readGapOpen());
			}
			if (e != std::max(0, want)) return false;
		}
		if (f >= 1 && f <= lim) {
			int want = 0;
			if (row > 0) {
				want = std::max(m.felt(row - 1, col) - sc.refGapExtend(),
				                m.helt(row - 1, col) - sc.refGapOpen());
			}
			if (f != std::max(0, want)) return false;
		}
	}
	if (h >= 1 && h <= lim) {
		// A local alignment may start at any cell, so a missing diagonal counts as 0.
		int diag = (row > 0 && col > 0) ? m.helt(row - 1, col - 1) : 0;
		int s = sc.score(readCode, 1 << sse_u8::profileRow(static_cast<uint8_t>(refMask)), quality);
		if (h != std::max({0, diag + s, e, f})) return false;
	}
	return true;
}
