#ifndef TOVRA_SSE_MATRIX_H_
#define TOVRA_SSE_MATRIX_H_

// Storage of the striped vector DP matrices: a growable list of 128-bit
// vectors on 16-byte boundaries, the full matrix of one problem with its
// per-cell backtrace masks, and what the vector kernels keep per read
// strand and lane width.
//
// Striped layout: a column is cut into nseg segments; lane k of segment s
// holds matrix row s + k*nseg. Each segment of each column is a group of
// four vectors: E, F, H and a scratch vector TMP.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "assert_helpers.h"
#include "ds.h"

// Growable list of __m128i, tallied in vectors under its category. Never
// shrinks until freed.
class EList_m128i {
public:
	explicit EList_m128i(int cat = 0)
	    : memCat_(cat), rawBlock_(nullptr), list_(nullptr), cap_(0), size_(0) {
		assert_geq(cat, 0);
	}

	~EList_m128i() { free(); }

	EList_m128i(const EList_m128i&) = delete;
	EList_m128i& operator=(const EList_m128i&) = delete;

	size_t size() const { return size_; }
	size_t capacity() const { return cap_; }
	bool empty() const { return size_ == 0; }
	__m128i* ptr() { return list_; }
	const __m128i* ptr() const { return list_; }

	// Size n, keeping the vectors in use.
	void resize(size_t n) {
		if (n > 0 && list_ == nullptr) lazyInit();
		if (size_ < n && cap_ < n) expandCopy(n);
		size_ = n;
	}

	// Size n; after growth the contents are undefined.
	void resizeNoCopy(size_t n) {
		if (n > 0 && list_ == nullptr) lazyInit();
		if (size_ < n && cap_ < n) expandNoCopy(n);
		size_ = n;
	}

	// Every byte of the vectors in use set to 0.
	void zero();

	// Releases the storage; the list then holds nothing.
	void free();

private:
	void lazyInit();
	void expandCopy(size_t n);
	void expandNoCopy(size_t n);
	void expandCopyExact(size_t n);
	void expandNoCopyExact(size_t n);

	// Capacity after growing from cap_ to hold n > cap_ vectors.
	size_t grownCapacity(size_t n) const;

	// A block with room for n vectors from a 16-byte boundary; its raw start
	// goes to raw. Tallies n under memCat_.
	__m128i* alloc(size_t n, char*& raw);

	// Takes a block as storage.
	void take(char* raw, __m128i* aligned, size_t cap, size_t size) {
		rawBlock_ = raw;
		list_ = aligned;
		cap_ = cap;
		size_ = size;
	}

	int memCat_;        // memory category of the storage
	char* rawBlock_;    // block as it came from the allocator
	__m128i* list_;     // aligned start of the storage
	size_t cap_;        // capacity in vectors
	size_t size_;       // vectors in use
};

// Kinds of the vectors of a cell group, in storage order.
enum { SSE_MAT_E = 0, SSE_MAT_F = 1, SSE_MAT_H = 2, SSE_MAT_TMP = 3 };

// The full DP matrix of one problem: ncol_ + 1 columns of striped cell
// groups (the extra column takes the E vectors a kernel writes ahead), 8
// signed 16-bit or 16 unsigned 8-bit lanes per vector, and one 16-bit
// backtrace mask per cell, allocated row by row as backtraces enter rows.
//
// Mask bits: 0 reported-through; 1 H mask recorded, 2-6 H choices; 7 E mask
// recorded, 8-9 E choices; 10 F mask recorded, 11-12 F choices.
class SSEMatrix {
public:
	explicit SSEMatrix(int cat = 0)
	    : inited_(false), nrow_(0), ncol_(0), nseg_(0), nvcol_(0), wperv_(0), wpervShift_(0),
	      groupsPerCol_(0), vecsPerGroup_(4), colstride_(0), rowstride_(0), vecs_(cat) {}

	// Sizes the matrix for one problem; clears neither vectors nor masks.
	void init(size_t nrow, size_t ncol, size_t wperv);

	// Prepares the masks for the backtraces of one problem: every row closed.
	void initMasks();

	// Opens a row for backtraces: its masks sized to ncol_ and zeroed.
	void resetRow(size_t row);

	size_t nrow() const { return nrow_; }
	size_t ncol() const { return ncol_; }
	size_t nseg() const { return nseg_; }
	size_t wperv() const { return wperv_; }
	size_t colstride() const { return colstride_; }
	size_t rowstride() const { return rowstride_; }
	bool inited() const { return inited_; }
	bool isReset(size_t row) const {
		assert_lt(row, reset_.size());
		return reset_[row];
	}

	__m128i* ptr() {
		assert(inited_);
		return vecs_.ptr();
	}

	__m128i* evec(size_t seg, size_t col) { return vec(seg, col, SSE_MAT_E); }
	__m128i* fvec(size_t seg, size_t col) { return vec(seg, col, SSE_MAT_F); }
	__m128i* hvec(size_t seg, size_t col) { return vec(seg, col, SSE_MAT_H); }
	__m128i* tmpvec(size_t seg, size_t col) { return vec(seg, col, SSE_MAT_TMP); }

	// As evec, but col may be the extra column ncol_.
	__m128i* evecUnsafe(size_t seg, size_t col) {
		assert_lt(seg, nseg_);
		assert_leq(col, nvcol_);
		size_t i = col * colstride_ + seg * rowstride_ + SSE_MAT_E;
		assert_lt(i, vecs_.size());
		return vecs_.ptr() + i;
	}

	// Lane value of one cell, kind E, F or H: 16-bit lanes sign-extended,
	// 8-bit lanes zero-extended.
	int elt(size_t row, size_t col, size_t kind) const;
	int eelt(size_t row, size_t col) const { return elt(row, col, SSE_MAT_E); }
	int felt(size_t row, size_t col) const { return elt(row, col, SSE_MAT_F); }
	int helt(size_t row, size_t col) const { return elt(row, col, SSE_MAT_H); }

	// As elt, kind TMP allowed, without the storage checks.
	int eltSlow(size_t row, size_t col, size_t kind) const;

	bool reportedThrough(size_t row, size_t col) const { return (mask(row, col) & 1) != 0; }
	void setReportedThrough(size_t row, size_t col) { maskRef(row, col) |= 1; }

	bool isHMaskSet(size_t row, size_t col) const { return (mask(row, col) & (1 << 1)) != 0; }
	bool isEMaskSet(size_t row, size_t col) const { return (mask(row, col) & (1 << 7)) != 0; }
	bool isFMaskSet(size_t row, size_t col) const { return (mask(row, col) & (1 << 10)) != 0; }

	// Record a choice mask; mask 0 records a cell with no way left.
	void hMaskSet(size_t row, size_t col, int mask);
	void eMaskSet(size_t row, size_t col, int mask);
	void fMaskSet(size_t row, size_t col, int mask);

	// The whole backtrace mask of a cell.
	uint16_t mask(size_t row, size_t col) const {
		assert_lt(row, reset_.size());
		assert(reset_[row]);
		assert_lt(col, btMasks_[row].size());
		return btMasks_[row][col];
	}

private:
	__m128i* vec(size_t seg, size_t col, size_t kind) {
		assert_lt(seg, nseg_);
		assert_lt(col, nvcol_);
		size_t i = col * colstride_ + seg * rowstride_ + kind;
		assert_lt(i, vecs_.size());
		return vecs_.ptr() + i;
	}

	uint16_t& maskRef(size_t row, size_t col) {
		assert_lt(row, reset_.size());
		assert(reset_[row]);
		assert_lt(col, btMasks_[row].size());
		return btMasks_[row][col];
	}

	int laneValue(const __m128i* v, size_t lane) const;

	bool inited_;
	size_t nrow_;          // read positions of the problem
	size_t ncol_;          // reference positions of the window
	size_t nseg_;          // segments per column
	size_t nvcol_;         // bound of the column index of the vector accessors
	size_t wperv_;         // lanes per vector: 8 or 16
	size_t wpervShift_;    // log2 of wperv_
	size_t groupsPerCol_;  // cell groups per column
	size_t vecsPerGroup_;  // vectors per cell group: E, F, H, TMP
	size_t colstride_;     // vectors per column
	size_t rowstride_;     // vectors per cell group
	EList_m128i vecs_;
	ELList<uint16_t> btMasks_;  // per row, one mask per column, once opened
	EList<bool> reset_;         // per row: opened since the last initMasks
};

// What the vector kernels keep for one read strand and one lane width.
struct SSEData {
	explicit SSEData(int cat = 0)
	    : profbuf_(cat), colbuf_(0), profStride_(0), barStride_(0), mat_(cat), maxPenalty_(0),
	      maxMatchBonus_(0), lastSeg_(0), lastLane_(0), scoreBias_(0) {}

	// Sizes the profile for seglen segments (plus 64 vectors of headroom
	// that are never written) and clears its summary fields.
	void startProfile(size_t seglen) {
		profbuf_.resizeNoCopy(10 * seglen + 64);
		maxMatchBonus_ = 0;
		maxPenalty_ = 0;
		lastSeg_ = 0;
		lastLane_ = 0;
		profStride_ = 2;
		barStride_ = 2;
		scoreBias_ = 0;
	}

	// Query profile: for symbol i (ACGTN) and segment j, vector
	// 2*(i*seglen + j) holds scores and the next one gap-barrier values.
	EList_m128i profbuf_;
	// Two columns of cell vectors for the checkpointing fills.
	EList_m128i colbuf_;
	size_t profStride_;      // vectors from one profile entry to the next
	size_t barStride_;       // vectors from one barrier entry to the next
	SSEMatrix mat_;          // the full DP matrix
	size_t maxPenalty_;      // negation of the profile's most negative score
	size_t maxMatchBonus_;   // largest positive score in the profile
	size_t lastSeg_;         // segment of the last profiled read position
	size_t lastLane_;        // lane of that position
	int scoreBias_;          // added to every 8-bit local profile entry
};

#endif  // TOVRA_SSE_MATRIX_H_
