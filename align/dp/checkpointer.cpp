#include "checkpointer.h"

#include <cstring>

#include "assert_helpers.h"

void Checkpointer::reset() {
	perpow2_ = per_ = lomask_ = nrow_ = ncol_ = 0;
	perf_ = 0;
	local_ = false;
	ndiag_ = locol_ = hicol_ = 0;
	is8_ = false;
	niter_ = 0;
	debug_ = false;
	doTri_ = false;
}

void Checkpointer::init(size_t nrow, size_t ncol, size_t perpow2, int64_t perf, bool is8,
                        bool doTri, bool local, bool /*debug*/) {
	assert_gt(perpow2, (size_t)0);
	assert_leq(perpow2, (size_t)30);
	nrow_ = nrow;
	ncol_ = ncol;
	perpow2_ = perpow2;
	per_ = (size_t)1 << perpow2;
	lomask_ = per_ - 1;
	perf_ = perf;
	local_ = local;
	ndiag_ = (nrow + ncol) / per_;
	locol_ = MAX_SIZE_T;
	hicol_ = MIN_SIZE_T;
	debug_ = true;
	cpRowOffs_.clear();
	is8_ = is8;
	const size_t lanes = is8 ? 16 : 8;
	niter_ = (nrow + lanes - 1) / lanes;
	laneOff_.resizeNoCopy(nrow);
	for (size_t r = 0; r < nrow; r++) {
		laneOff_[r] = (uint32_t)((r % niter_) * 4 * sizeof(__m128i) + (r / niter_) * (16 / lanes));
	}
	doTri_ = doTri;
	if (doTri) {
		qdiag1s_.resize(ndiag_ * nrow_);
		qdiag2s_.resize(ndiag_ * nrow_);
	} else {
		qrows_.resize((nrow_ / per_) * ncol_);
		qcols_.resize((ncol_ / per_) * niter_ * 4);
	}
	if (debug_) qcolsD_.resize(ncol_ * niter_ * 4);
}

int Checkpointer::laneOf(const __m128i* img, size_t r, size_t v) const {
	assert_lt(r, laneOff_.size());
	const char* p = reinterpret_cast<const char*>(img + v) + laneOff_[r];
	if (is8_) return (uint8_t)*p;
	int16_t w;
	std::memcpy(&w, p, 2);
	return w;
}

int64_t Checkpointer::laneScore(int lane) const {
	if (is8_) {
		if (local_) return lane;
		return lane == 0 ? MIN_I64 : (int64_t)lane - 255;
	}
	if (local_) return (int64_t)lane + 32768;
	return lane == -32768 ? MIN_I64 : (int64_t)lane - 32767;
}

int64_t Checkpointer::imageScore(const __m128i* img, size_t row, size_t v) const {
	return laneScore(laneOf(img, row, v));
}

namespace {

// A column image's lane at byte p as a quad score: MIN_I16 for an invalid
// lane or a score beyond the quad's range.
template <bool Is8, bool Local>
inline int16_t quadAt(const char* p) {
	int v;
	if (Is8) {
		v = (uint8_t)*p;
		if (!Local) {
			if (v == 0) return MIN_I16;
			v -= 255;
		}
	} else {
		int16_t w;
		std::memcpy(&w, p, 2);
		if (Local) {
			v = (int)w + 32768;
		} else {
			if (w == MIN_I16) return MIN_I16;
			v = (int)w - 32767;
		}
	}
	return (v > MAX_I16 || v <= MIN_I16) ? MIN_I16 : (int16_t)v;
}

}  // namespace

template <bool Is8, bool Local>
void Checkpointer::commitColumnT(const __m128i* img, size_t c) {
	const char* base = reinterpret_cast<const char*>(img);
	const size_t vb = sizeof(__m128i);
	const uint32_t* off = laneOff_.ptr();
	if (doTri_) {
		CpQuad* q1 = qdiag1s_.ptr();
		CpQuad* q2 = qdiag2s_.ptr();
		for (size_t b = c >> perpow2_;; b++) {
			const int64_t r1 = (int64_t)(b * per_ + per_ - 2) - (int64_t)c;
			const int64_t r2 = r1 + 1;
			if (r1 >= (int64_t)nrow_) break;
			if (r1 >= 0) {
				CpQuad& q = q1[b * nrow_ + (size_t)r1];
				const char* p = base + off[r1];
				q.sc[CP_H] = quadAt<Is8, Local>(p + SSE_MAT_H * vb);
				q.sc[CP_E] = quadAt<Is8, Local>(p + SSE_MAT_E * vb);
				q.sc[CP_F] = quadAt<Is8, Local>(p + SSE_MAT_F * vb);
			}
			if (r2 >= (int64_t)nrow_) break;
			CpQuad& q = q2[b * nrow_ + (size_t)r2];
			const char* p = base + off[r2];
			q.sc[CP_H] = quadAt<Is8, Local>(p + SSE_MAT_H * vb);
			q.sc[CP_E] = quadAt<Is8, Local>(p + SSE_MAT_E * vb);
			q.sc[CP_F] = quadAt<Is8, Local>(p + SSE_MAT_F * vb);
		}
	} else {
		if (c == 0) {
			cpRowOffs_.clear();
			const size_t lanesPerSeg = is8_ ? 64 : 32;
			for (size_t r = per_ - 1; r < nrow_; r += per_) {
				cpRowOffs_.push_back((r % niter_) * lanesPerSeg + r / niter_);
			}
		}
		for (size_t i = 0; i < cpRowOffs_.size(); i++) {
			const size_t r = (i + 1) * per_ - 1;
			CpQuad& q = qrows_[i * ncol_ + c];
			const char* p = base + off[r];
			q.sc[CP_H] = quadAt<Is8, Local>(p + SSE_MAT_H * vb);
			q.sc[CP_F] = quadAt<Is8, Local>(p + SSE_MAT_F * vb);
		}
		if ((c & lomask_) == lomask_) {
			std::memcpy(qcols_.ptr() + (c >> perpow2_) * niter_ * 4, img, niter_ * 4 * vb);
		}
	}
}

void Checkpointer::commitColumn(const __m128i* img, size_t c) {
	assert_lt(c, ncol_);
	if (c < locol_) locol_ = c;
	if (c > hicol_) hicol_ = c;
#ifndef NDEBUG
	// Every stored score lies within the perfect score.
	for (size_t r = 0; r < nrow_; r++) assert_leq(imageScore(img, r, SSE_MAT_H), perf_);
#endif
	if (is8_) {
		if (local_) commitColumnT<true, true>(img, c);
		else commitColumnT<true, false>(img, c);
	} else {
		if (local_) commitColumnT<false, true>(img, c);
		else commitColumnT<false, false>(img, c);
	}
	if (debug_) std::memcpy(qcolsD_.ptr() + c * niter_ * 4, img, niter_ * 4 * sizeof(__m128i));
}

int64_t Checkpointer::scoreTriangle(size_t row, size_t col, size_t hef) const {
	assert(isCheckpointed(row, col));
	assert_lt(hef, (size_t)3);
	const size_t idx = ((row + col) >> perpow2_) * nrow_ + row;
	const bool first = ((row + col) & lomask_) == per_ - 2;
	const int16_t v = (first ? qdiag1s_ : qdiag2s_)[idx].sc[hef];
	return v == MIN_I16 ? MIN_I64 : (int64_t)v;
}

int64_t Checkpointer::scoreSquare(size_t row, size_t col, size_t hef) const {
	assert_lt(hef, (size_t)3);
	if ((row & lomask_) == lomask_ && hef != CP_E) {
		const int16_t v = qrows_[(row >> perpow2_) * ncol_ + col].sc[hef];
		return v == MIN_I16 ? MIN_I64 : (int64_t)v;
	}
	assert_eq(lomask_, col & lomask_);
	const size_t v = hef == CP_H ? SSE_MAT_H : (hef == CP_E ? SSE_MAT_E : SSE_MAT_F);
	return imageScore(qcols_.ptr() + (col >> perpow2_) * niter_ * 4, row, v);
}

int64_t Checkpointer::debugCell(size_t row, size_t col, size_t v) const {
	assert(debug_);
	return imageScore(qcolsD_.ptr() + col * niter_ * 4, row, v);
}
