#ifndef TOVRA_SSE_I16_FILL_INL_H_
#define TOVRA_SSE_I16_FILL_INL_H_

// The striped fill shared by the local and end-to-end 16-bit kernels
// (Farrar's layout with the lazy-F pass). Local lanes floor at score 0 by
// saturation, end-to-end lanes at minus infinity; the two differ only in
// the lane fed into row 0 from above, the column maxima and early stop of
// the local fill, and the last-row scan of the end-to-end fill.

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "assert_helpers.h"
#include "sse_i16.h"
#include "sse_i16_profile.h"

namespace sse_i16 {

// Largest of the eight signed lanes.
inline int16_t hmax(__m128i v) {
	v = _mm_max_epi16(v, _mm_srli_si128(v, 8));
	v = _mm_max_epi16(v, _mm_srli_si128(v, 4));
	v = _mm_max_epi16(v, _mm_srli_si128(v, 2));
	return (int16_t)_mm_extract_epi16(v, 0);
}

inline int16_t lane(const __m128i* v, size_t k) {
	int16_t w;
	std::memcpy(&w, reinterpret_cast<const char*>(v) + 2 * k, sizeof(w));
	return w;
}

// What a fill reports besides the matrix.
struct FillResult {
	int16_t bestLane;   // best H lane (local: of all cells; end-to-end: last row)
	bool sawBest;       // at least one column was filled
	size_t fixupSteps;  // lazy-F steps
};

// Fills job.d->mat_ column by column. Local fills also keep each column's
// maximum in its segment-0 TMP vector, set job.ncolFilled and
// job.lastGoodCol, and stop once no later cell can reach job.minsc. Counts
// the fill unless debug. The strand's profile must be built.
template <bool Local>
FillResult fillMatrix(SseI16Job& job, bool debug) {
	// DP row r is profile position r.
	assert_eq(job.rdi, (size_t)0);
	assert_lt(job.rdi, job.rdf);
	assert_eq(job.rd->length(), job.qu->length());
	assert_lt(job.rfi, job.rff);
	assert_geq(job.sc->gbar, 1);
	assert(!job.d->profbuf_.empty());
	SSEData& d = *job.d;
	const Scoring& sc = *job.sc;
	const size_t nrow = job.dpRows();
	const size_t ncol = job.dpCols();
	const size_t seglen = (nrow + 7) >> 3;

	const __m128i rfgapo = _mm_set1_epi16((short)sc.refGapOpen());
	const __m128i rfgape = _mm_set1_epi16((short)sc.refGapExtend());
	const __m128i rdgapo = _mm_set1_epi16((short)sc.readGapOpen());
	const __m128i rdgape = _mm_set1_epi16((short)sc.readGapExtend());
	const __m128i vmin = _mm_set1_epi16((short)0x8000);
	const __m128i vmin0 = _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, (short)0x8000);
	// Score 0 in lane 0: the row above row 0.
	const __m128i vtop0 = Local ? vmin0 : _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, 0x7fff);
	__m128i vbest = vmin;

	SSEMatrix& mat = d.mat_;
	mat.init(nrow, ncol, 8);
	const size_t cs = mat.colstride();
	const size_t rs = mat.rowstride();
	__m128i* base = mat.ptr();
	for (size_t j = 0; j < seglen; j++) {
		base[j * rs + SSE_MAT_E] = vmin;
		base[j * rs + SSE_MAT_TMP] = vmin;
	}
	const __m128i* prof = d.profbuf_.ptr();
	const int64_t matchBonus = sc.match(30);

	FillResult res;
	res.bestLane = (int16_t)0x8000;
	res.sawBest = false;
	res.fixupSteps = 0;
	if (Local) {
		job.ncolFilled = ncol;
		job.lastGoodCol = 0;
	}

	for (size_t c = 0; c < ncol; c++) {
		const size_t i = job.rfi + c;
		const int prow = firsts5[job.rf[i]];
		assert_geq(prow, 0);
		const __m128i* pvScore = prof + 2 * (size_t)prow * seglen;
		__m128i* cur = base + c * cs;
		__m128i* nextE = base + (c + 1) * cs + SSE_MAT_E;
		const __m128i* hLoad = (c == 0) ? base + SSE_MAT_TMP : base + (c - 1) * cs + SSE_MAT_H;

		__m128i vf = vmin;
		__m128i vh = _mm_or_si128(_mm_slli_si128(hLoad[(seglen - 1) * rs], 2), vtop0);
		__m128i vcolBest = vmin;
		for (size_t j = 0; j < seglen; j++) {
			__m128i* g = cur + j * rs;
			const __m128i bar = pvScore[2 * j + 1];
			__m128i ve = g[SSE_MAT_E];
			vf = _mm_adds_epi16(_mm_adds_epi16(vf, bar), bar);
			g[SSE_MAT_F] = vf;
			vh = _mm_adds_epi16(vh, pvScore[2 * j]);
			vh = _mm_max_epi16(_mm_max_epi16(vh, ve), vf);
			if (Local) vcolBest = _mm_max_epi16(vcolBest, vh);
			g[SSE_MAT_H] = vh;
			__m128i vhSave = vh;
			vh = _mm_adds_epi16(_mm_adds_epi16(_mm_subs_epi16(vh, rdgapo), bar), bar);
			nextE[j * rs] = _mm_max_epi16(_mm_subs_epi16(ve, rdgape), vh);
			vh = hLoad[j * rs];
			vf = _mm_max_epi16(_mm_subs_epi16(vf, rfgape), _mm_subs_epi16(vhSave, rfgapo));
		}

		// Vertical gaps that wrap from the last segment into the next lane.
		size_t j = 0;
		vf = _mm_or_si128(_mm_slli_si128(vf, 2), vmin0);
		vf = _mm_adds_epi16(_mm_adds_epi16(vf, pvScore[1]), pvScore[1]);
		vf = _mm_max_epi16(cur[SSE_MAT_F], vf);
		while (_mm_movemask_epi8(_mm_cmpgt_epi16(vf, cur[j * rs + SSE_MAT_F])) != 0) {
			__m128i* g = cur + j * rs;
			const __m128i bar = pvScore[2 * j + 1];
			g[SSE_MAT_F] = vf;
			__m128i vh2 = _mm_max_epi16(g[SSE_MAT_H], vf);
			g[SSE_MAT_H] = vh2;
			if (Local) vcolBest = _mm_max_epi16(vcolBest, vh2);
			vh2 = _mm_adds_epi16(_mm_adds_epi16(_mm_subs_epi16(vh2, rdgapo), bar), bar);
			nextE[j * rs] = _mm_max_epi16(nextE[j * rs], vh2);
			if (++j == seglen) {
				j = 0;
				vf = _mm_or_si128(_mm_slli_si128(vf, 2), vmin0);
			}
			const __m128i barj = pvScore[2 * j + 1];
			vf = _mm_adds_epi16(_mm_adds_epi16(_mm_subs_epi16(vf, rfgape), barj), barj);
			vf = _mm_max_epi16(cur[j * rs + SSE_MAT_F], vf);
			res.fixupSteps++;
		}
		res.sawBest = true;

		if (Local) {
			vbest = _mm_max_epi16(vbest, vcolBest);
			cur[SSE_MAT_TMP] = vcolBest;
			const int64_t colScore = (int64_t)hmax(vcolBest) + 0x8000;
			if (colScore >= job.minsc) {
				job.lastGoodCol = c;
			} else if (colScore + (int64_t)(job.rff - i - 1) * matchBonus < job.minsc) {
				// Even a match in every later column cannot lift this column's
				// cells to minsc, and later starts begin from 0.
				job.ncolFilled = c + 1;
				break;
			}
		} else {
			const int16_t last = lane(cur + d.lastSeg_ * rs + SSE_MAT_H, d.lastLane_);
			if (last > res.bestLane) res.bestLane = last;
		}
	}
	if (Local) res.bestLane = hmax(vbest);
	if (!debug) {
		// Every column counts, also after an early stop.
		SSEMetrics& met = *job.met;
		met.dps++;
		met.cols += ncol;
		met.cells += ncol * seglen * 8;
		met.inner += ncol * seglen;
		met.fixup += res.fixupSteps;
	}
	return res;
}

// Sets flag to the outcome (0 success, -1 nothing reaches the minimum, -2
// saturated), counts it unless debug, and passes the result through.
inline int64_t finishFill(SSEMetrics& met, bool debug, int& flag, int outcome, int64_t result) {
	flag = outcome;
	if (!debug) {
		if (outcome == 0) met.dpSucc++;
		else if (outcome == -1) met.dpFail++;
		else met.dpSat++;
	}
	return result;
}

// The barrier lane of a DP row in the profile: true when no gap may open in
// or pass through it.
inline bool rowBarred(const SSEData& d, size_t row) {
	const size_t seglen = d.mat_.nseg();
	return lane(d.profbuf_.ptr() + 2 * (row % seglen) + 1, row / seglen) != 0;
}

inline int clampI16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// Re-derives one cell from its neighbours in lane values. top is the lane
// of the row above row 0, left the lane of the column left of column 0.
inline bool cellOk(SSEData& d, size_t row, size_t col, int refMask, int readCode, int q,
                   const Scoring& sc, int top, int left) {
	const SSEMatrix& m = d.mat_;
	const int floor = -32768;
	int e = floor, f = floor;
	const bool barred = rowBarred(d, row);
	if (!barred && col > 0) {
		e = std::max(clampI16(m.eelt(row, col - 1) - sc.readGapExtend()),
		             clampI16(m.helt(row, col - 1) - sc.readGapOpen()));
	}
	if (!barred && row > 0) {
		f = std::max(clampI16(m.felt(row - 1, col) - sc.refGapExtend()),
		             clampI16(m.helt(row - 1, col) - sc.refGapOpen()));
	}
	e = std::max(e, floor);
	f = std::max(f, floor);
	int diag = (row == 0) ? top : (col == 0 ? left : m.helt(row - 1, col - 1));
	int h = clampI16(diag + sc.score(readCode, refMask, q));
	h = std::max(h, std::max(e, f));
	return m.eelt(row, col) == e && m.felt(row, col) == f && m.helt(row, col) == h;
}

}  // namespace sse_i16

#endif  // TOVRA_SSE_I16_FILL_INL_H_
