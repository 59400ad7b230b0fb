/*
 * Keeps selected cells of a matrix that is filled one column at a time and answers score queries
 * on them later. init sizes the stores for triangle or square mode, commitColumn then takes the
 * columns in order from 0, and scoreTriangle or scoreSquare read back what it kept. Kept rows and
 * anti-diagonals are decoded to plain scores when stored, while whole columns are copied raw and
 * decoded only when queried.
 */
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
	// The interval must be at least 2, since per_ - 2 names the first kept anti-diagonal and would
	// wrap around for an interval of 1.
	assert_gt(perpow2, (size_t)0);
	assert_leq(perpow2, (size_t)30);
	nrow_ = nrow;
	ncol_ = ncol;
	perpow2_ = perpow2;
	per_ = (size_t)1 << perpow2;
	lomask_ = per_ - 1;
	perf_ = perf;
	local_ = local;
	// The largest row + col is nrow + ncol - 2, so no later band has a kept cell: 10 rows, 20
	// columns and per_ 16 need one band, as sum 30 is never reached.
	ndiag_ = (nrow + ncol) / per_;
	locol_ = MAX_SIZE_T;
	hicol_ = MIN_SIZE_T;
	debug_ = true;
	cpRowOffs_.clear();
	is8_ = is8;
	const size_t lanes = is8 ? 16 : 8;
	niter_ = (nrow + lanes - 1) / lanes;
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

// Rows are striped over the segments: 20 rows in 16-bit lanes make 3 segments, so row 10 sits in
// segment 1, lane 3.
int Checkpointer::laneOf(const __m128i* img, size_t r, size_t v) const {
	const __m128i* vec = img + 4 * (r % niter_) + v;
	const size_t lane = r / niter_;
	if (is8_) return reinterpret_cast<const uint8_t*>(vec)[lane];
	int16_t w;
	std::memcpy(&w, reinterpret_cast<const char*>(vec) + 2 * lane, 2);
	return w;
}

// End to end, the highest lane value is score 0 and the lowest means invalid: 8-bit lane 250 gives
// -5, lane 0 gives MIN_I64. Local scores count up from the lowest lane value.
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

int16_t Checkpointer::toQuad(int64_t sc) const {
	if (sc == MIN_I64) return MIN_I16;
	assert_leq(sc, perf_);
	// Scores outside the quad's range are kept as invalid.
	if (sc > MAX_I16 || sc <= MIN_I16) return MIN_I16;
	return (int16_t)sc;
}

void Checkpointer::commitColumn(const __m128i* img, size_t c) {
	assert_lt(c, ncol_);
	if (c < locol_) locol_ = c;
	if (c > hicol_) hicol_ = c;
	const size_t vecs = niter_ * 4;
	if (doTri_) {
		// Column 5 with per_ 16 keeps rows 9 and 10, then 25 and 26, until a row falls past the
		// read.
		for (size_t b = c >> perpow2_;; b++) {
			bool end = false;
			for (size_t k = per_ - 2; k <= per_ - 1; k++) {
				int64_t r = (int64_t)(b * per_ + k) - (int64_t)c;
				// The last column of a band has its first kept anti-diagonal above row 0.
				if (r < 0) continue;
				if ((size_t)r >= nrow_) {
					end = true;
					break;
				}
				CpQuad& q = (k == per_ - 2 ? qdiag1s_ : qdiag2s_)[b * nrow_ + (size_t)r];
				q.sc[CP_H] = toQuad(imageScore(img, (size_t)r, SSE_MAT_H));
				q.sc[CP_E] = toQuad(imageScore(img, (size_t)r, SSE_MAT_E));
				q.sc[CP_F] = toQuad(imageScore(img, (size_t)r, SSE_MAT_F));
			}
			if (end) break;
		}
	} else {
		if (c == 0) {
			// The number of kept rows is settled at column 0 and drives the loop below for every
			// later column.
			cpRowOffs_.clear();
			const size_t lanesPerSeg = is8_ ? 64 : 32;
			for (size_t r = per_ - 1; r < nrow_; r += per_) {
				cpRowOffs_.push_back((r % niter_) * lanesPerSeg + r / niter_);
			}
		}
		for (size_t i = 0; i < cpRowOffs_.size(); i++) {
			const size_t r = (i + 1) * per_ - 1;
			// E is not written here, which is why scoreSquare takes E from kept columns only.
			CpQuad& q = qrows_[i * ncol_ + c];
			q.sc[CP_H] = toQuad(imageScore(img, r, SSE_MAT_H));
			q.sc[CP_F] = toQuad(imageScore(img, r, SSE_MAT_F));
		}
		if ((c & lomask_) == lomask_) {
			std::memcpy(qcols_.ptr() + (c >> perpow2_) * vecs, img, vecs * sizeof(__m128i));
		}
	}
	if (debug_) std::memcpy(qcolsD_.ptr() + c * vecs, img, vecs * sizeof(__m128i));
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
	// Where a kept row crosses a kept column, H and F come from the row's 16-bit slot and E from
	// the column image.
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
