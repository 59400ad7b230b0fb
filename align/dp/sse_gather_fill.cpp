// Checkpointed fills of either lane width, local or end to end: the same
// striped columns as the full-matrix fills, but only two of them are kept.
// Each finished column goes to the checkpointer, and its cells that may end
// an alignment are offered to one bin per diagonal, of which the kept ones
// become the problem's candidates.

#include "aligner_sw.h"
#include "assert_helpers.h"
#include "limit.h"
#include "sse_i16_fill-inl.h"
#include "sse_i16_profile.h"
#include "sse_lanes.h"
#include "sse_u8.h"
#include "sse_u8_column.h"

template <typename W, bool Local>
int64_t SwAligner::alignGather(int& flag, bool debug) {
	// DP row r is profile position r.
	assert_eq(rdi_, (size_t)0);
	assert(kernelInputsOk());
	assert_gt(ckptPow2_, (size_t)0);
	// Local fills accept a minimum of 0, the usual local setting.
	if (Local) assert_geq(minsc_, 0);
	SSEData& d = sseData(W::kIs8);
	SSEMetrics& met = sseMet(W::kIs8);
	if (!debug) met.dps++;
	if constexpr (W::kIs8) {
		if (Local) buildQueryProfileLocalSseU8(fwStrand_);
		else buildQueryProfileEnd2EndSseU8(fwStrand_);
	} else {
		if (Local) buildQueryProfileLocalSseI16(fwStrand_);
		else buildQueryProfileEnd2EndSseI16(fwStrand_);
	}
	assert(!d.profbuf_.empty());
	const Scoring& sc = *sc_;
	const size_t nrow = dpRows();
	const size_t ncol = rfEnd_ - rfi_;
	const size_t lanes = W::kLanes;
	const size_t seglen = (nrow + lanes - 1) / lanes;
	const int bias = d.scoreBias_;

	d.colbuf_.resizeNoCopy(8 * seglen);
	d.colbuf_.zero();
	__m128i* bufA = d.colbuf_.ptr();
	__m128i* bufB = bufA + 4 * seglen;
	if (!debug) btdiag_.init(ncol + nrow - 1, 2);
	ckpt_.init(nrow, ncol, ckptPow2_, sc.perfectScore(nrow), W::kIs8, ckptTriangle_, Local,
	           nrow < 1000);

	sse_i16::Consts k16;
	SseU8Consts k8;
	__m128i vbest;
	if constexpr (W::kIs8) {
		k8 = sse_u8::fillConsts(sc, Local ? bias : 0);
		vbest = _mm_setzero_si128();
		// The zeroed buffers already hold score 0 (local) or minus
		// infinity (end to end) left of column 0.
	} else {
		k16 = sse_i16::consts(sc, Local);
		vbest = k16.vmin;
		for (size_t j = 0; j < seglen; j++) {
			bufA[4 * j + SSE_MAT_E] = k16.vmin;
			bufB[4 * j + SSE_MAT_H] = k16.vmin;
		}
	}
	const __m128i* prof = d.profbuf_.ptr();
	const int64_t matchBonus = sc.match(30);
	uint64_t fixupSteps = 0;
	int bestLane = W::kIs8 ? 0 : MIN_I16;  // end to end: best last-row lane
	bool sawBest = false;

	for (size_t c = 0; c < ncol; c++) {
		const size_t i = rfi_ + c;
		__m128i* cur = (c & 1) == 0 ? bufA : bufB;
		__m128i* left = (c & 1) == 0 ? bufB : bufA;
		const int prow = firsts5[rf_[i]];
		assert_geq(prow, 0);
		const __m128i* pv = prof + 2 * (size_t)prow * seglen;
		__m128i vcolBest;
		if constexpr (W::kIs8) {
			vcolBest = fillColumnU8<Local>(left + SSE_MAT_H, cur, left, pv, seglen, k8, fixupSteps);
		} else {
			vcolBest = sse_i16::fillColumn<Local>(left + SSE_MAT_H, cur, left + SSE_MAT_E, pv,
			                                      seglen, k16, fixupSteps);
		}
		if (Local) {
			int64_t colScore;
			if constexpr (W::kIs8) {
				vbest = _mm_max_epu8(vbest, vcolBest);
				colScore = sse_u8::hmax(vcolBest);
			} else {
				vbest = _mm_max_epi16(vbest, vcolBest);
				const int16_t w = sse_i16::hmax(vcolBest);
				colScore = w == MIN_I16 ? MIN_I64 : (int64_t)w + 0x8000;
			}
			// Cells that hold a match (a positive profile score; in 8-bit
			// lanes a score of at least 0) and reach minsc end candidate
			// alignments.
			if (!debug && colScore >= minsc_) {
				for (size_t j = 0; j < seglen; j++) {
					const __m128i* sv = pv + 2 * j;
					const __m128i* hv = cur + 4 * j + SSE_MAT_H;
					bool any = false;
					for (size_t kk = 0; kk < lanes && !any; kk++) {
						const int s = W::get(sv, kk);
						any = W::kIs8 ? (int)(int8_t)s > bias - 1 : s > 0;
					}
					if (!any) continue;
					for (size_t kk = 0; kk < lanes; kk++) {
						const size_t r = j + kk * seglen;
						if (r >= nrow) break;
						const int s = W::get(sv, kk);
						const bool qual = W::kIs8 ? (int)(int8_t)s > bias - 1 : s > 0;
						const int64_t score = W::localScore(W::get(hv, kk));
						if (qual && score >= minsc_) {
							btdiag_.add(nrow - 1 - r + c, DpBtCandidate(r, c, score));
						}
					}
				}
			}
			ckpt_.commitColumn(cur, c);
			if (W::kIs8 && colScore + bias >= 255) {
				// The lanes may have clipped: the caller redoes the problem
				// in 16-bit lanes.
				flag = -2;
				if (!debug) met.dpSat++;
				return MIN_I64;
			}
			const int64_t floorScore = colScore < 0 ? 0 : colScore;
			if (colScore < minsc_ &&
			    floorScore + (int64_t)(rfEnd_ - i - 1) * matchBonus < minsc_) {
				break;
			}
		} else {
			const int lastH = W::get(cur + 4 * d.lastSeg_ + SSE_MAT_H, d.lastLane_);
			sawBest = true;
			if (lastH > bestLane) bestLane = lastH;
			const bool invalid = W::kIs8 ? lastH == 0 : lastH == MIN_I16;
			const int64_t score = invalid ? MIN_I64 : W::e2eScore(lastH);
			if (!debug && score >= minsc_) {
				btdiag_.add(c, DpBtCandidate(nrow - 1, c, score));
			}
			ckpt_.commitColumn(cur, c);
		}
	}
	if (!debug) {
		met.cols += ncol;
		met.cells += ncol * seglen * lanes;
		met.inner += ncol * seglen;
		met.fixup += fixupSteps;
	}
	auto fail = [&](int f, int64_t result) {
		flag = f;
		if (!debug) {
			if (f == -1) met.dpFail++;
			else met.dpSat++;
		}
		return result;
	};
	int64_t score;
	if (Local) {
		if constexpr (W::kIs8) {
			score = sse_u8::hmax(vbest);
			if (score == 0 || score < minsc_) return fail(-1, score);
		} else {
			const int16_t w = sse_i16::hmax(vbest);
			if (w == MIN_I16) return fail(-1, MIN_I64);
			score = (int64_t)w + 0x8000;
			if (score < minsc_) return fail(-1, score);
			if (w == MAX_I16) return fail(-2, MIN_I64);
		}
	} else {
		if (!sawBest) return fail(-1, MIN_I64);
		score = W::e2eScore(bestLane);
		if (score < minsc_) return fail(-1, score);
		if (bestLane == (W::kIs8 ? 0 : MIN_I16)) return fail(-2, MIN_I64);
	}
	flag = 0;
	if (!debug) {
		btdiag_.dump(btncand_);
		assert(!btncand_.empty());
		met.dpSucc++;
	}
	return score;
}

int64_t SwAligner::alignGatherLoc16(int& flag, bool debug) {
	return alignGather<LanesI16, true>(flag, debug);
}

int64_t SwAligner::alignGatherEE16(int& flag, bool debug) {
	return alignGather<LanesI16, false>(flag, debug);
}

int64_t SwAligner::alignGatherLoc8(int& flag, bool debug) {
	return alignGather<LanesU8, true>(flag, debug);
}

int64_t SwAligner::alignGatherEE8(int& flag, bool debug) {
	return alignGather<LanesU8, false>(flag, debug);
}
