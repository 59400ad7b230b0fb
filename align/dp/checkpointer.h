#ifndef TOVRA_CHECKPOINTER_H_
#define TOVRA_CHECKPOINTER_H_

// Checkpoints of a dynamic-programming problem filled column by column
// without keeping the whole matrix. Triangle mode keeps, in every band of
// per consecutive anti-diagonals, the last two; square mode keeps every
// per-th row (H and F) and the whole image of every per-th column. A full
// image of every column is kept besides, for consistency checks only.
//
// Rows are read positions, columns window positions; a score kind hef is 0
// for H, 1 for E, 2 for F. Invalid scores are MIN_I16 in the 16-bit slots
// and MIN_I64 from the queries.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "ds.h"
#include "limit.h"
#include "sse_matrix.h"

// Score kinds of checkpoint and backtrace queries. (The striped matrix
// stores its vectors in another order: SSE_MAT_E, SSE_MAT_F, SSE_MAT_H.)
enum { CP_H = 0, CP_E = 1, CP_F = 2 };

// One checkpointed cell: sc[CP_H], sc[CP_E], sc[CP_F]; the triangle re-fill
// keeps its move mask in sc[3] of its own cells.
struct CpQuad {
	CpQuad() { reset(); }
	void reset() { sc[0] = sc[1] = sc[2] = sc[3] = 0; }
	int16_t sc[4];
};

class Checkpointer {
public:
	Checkpointer()
	    : cpRowOffs_(6), qdiag1s_(6), qdiag2s_(6), qrows_(6), qcols_(6), qcolsD_(6), laneOff_(6) {
		reset();
	}

	void reset();

	// Prepares the stores for one problem of nrow rows and ncol columns
	// with interval 2^perpow2 (perpow2 >= 1). is8 tells the lane width of
	// the column images, local the score encoding. The full copy of every
	// column is always kept; the last argument is not read.
	void init(size_t nrow, size_t ncol, size_t perpow2, int64_t perf, bool is8, bool doTri,
	          bool local, bool debug);

	// Stores the checkpoints of finished column col from its striped image
	// (niter_ segments of E, F, H and a scratch vector). Columns come in
	// order from 0.
	void commitColumn(const __m128i* img, size_t col);

	size_t perpow2() const { return perpow2_; }
	size_t per() const { return per_; }
	size_t lomask() const { return lomask_; }
	size_t nrow() const { return nrow_; }
	size_t ncol() const { return ncol_; }
	size_t locol() const { return locol_; }
	size_t hicol() const { return hicol_; }
	bool debug() const { return debug_; }
	bool is8() const { return is8_; }
	bool local() const { return local_; }
	bool triangle() const { return doTri_; }
	const CpQuad* qdiag1sPtr() const { return qdiag1s_.ptr(); }
	const CpQuad* qdiag2sPtr() const { return qdiag2s_.ptr(); }

	// The cell lies on one of the two kept anti-diagonals of its band.
	bool isCheckpointed(size_t row, size_t col) const {
		assert_leq(locol_, col);
		assert_leq(col, hicol_);
		return ((row + col) & lomask_) >= per_ - 2;
	}

	// Score of kind hef of a cell on a kept anti-diagonal.
	int64_t scoreTriangle(size_t row, size_t col, size_t hef) const;

	// Score of kind hef of a cell on a kept row (H or F) or a kept column.
	int64_t scoreSquare(size_t row, size_t col, size_t hef) const;

	// Whether the checkpoints hold the score of kind hef of a cell of the
	// filled columns, in the mode they were stored in: a cell of a kept
	// anti-diagonal (triangles), or of a kept column or, for H and F, of a
	// kept row (squares).
	bool keeps(size_t row, size_t col, size_t hef) const {
		if (doTri_) return isCheckpointed(row, col);
		if (row >= nrow_ || col < locol_ || col > hicol_) return false;
		return (col & lomask_) == lomask_ || ((row & lomask_) == lomask_ && hef != CP_E);
	}

	// A score that keeps() vouches for, from the store of the mode.
	int64_t keptScore(size_t row, size_t col, size_t hef) const {
		return doTri_ ? scoreTriangle(row, col, hef) : scoreSquare(row, col, hef);
	}

	// Score from the full copy; v is the vector kind (0 E, 1 F, 2 H).
	int64_t debugCell(size_t row, size_t col, size_t v) const;

	// Lane-to-score conversion of one lane of a column image; MIN_I64 for
	// an invalid lane.
	int64_t imageScore(const __m128i* img, size_t row, size_t v) const;

	// Does nothing: the fill kernels store each column with commitColumn.
	void commitCol(__m128i*, __m128i*, __m128i*, size_t) {}

private:
	template <bool Is8, bool Local>
	void commitColumnT(const __m128i* img, size_t col);

	// Score of one lane value of the current encoding.
	int64_t laneScore(int lane) const;
	// Raw lane of row r, kind v, in a column image.
	int laneOf(const __m128i* img, size_t r, size_t v) const;

	size_t perpow2_;
	size_t per_;
	size_t lomask_;
	size_t nrow_;
	size_t ncol_;
	int64_t perf_;
	bool local_;
	size_t ndiag_;
	size_t locol_;
	size_t hicol_;
	EList<size_t> cpRowOffs_;
	EList<CpQuad> qdiag1s_;
	EList<CpQuad> qdiag2s_;
	EList<CpQuad> qrows_;
	bool is8_;
	size_t niter_;
	EList_m128i qcols_;
	bool debug_;
	EList_m128i qcolsD_;
	bool doTri_;  // the stores of the current problem are triangles
	// Byte offset of each row's lane in the E vector of its segment of a
	// column image, so that reading a lane takes no division.
	EList<uint32_t> laneOff_;
};

#endif  // TOVRA_CHECKPOINTER_H_
