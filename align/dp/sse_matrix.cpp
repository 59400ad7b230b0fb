/*
 * Grows 16-byte-aligned vector storage and lays a striped DP matrix and its backtrace masks over
 * it. The list allocates on first use and then at least doubles; alloc raises the memory tally and
 * free lowers it by the same vector count. SSEMatrix::init must come first, because it derives the
 * strides that turn a row and column into a vector and a lane. initMasks then closes the rows, and
 * resetRow must open a row before its masks are touched, so only rows a backtrace enters are
 * cleared.
 */
#include "sse_matrix.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>

#include "mem_tally.h"

__m128i* EList_m128i::alloc(size_t n, char*& raw) {
	// Two spare vectors leave room to move the start to a 16-byte boundary.
	size_t bytes = SIZE_MAX;
	// For a count whose byte size would wrap, bytes stays SIZE_MAX, so new throws instead of
	// returning too small a block.
	if (n <= SIZE_MAX / sizeof(__m128i) - 2) bytes = sizeof(__m128i) * (n + 2);
	try {
		raw = new char[bytes];
	} catch (std::bad_alloc& e) {
		std::cerr << "Error: Out of memory allocating " << n
		          << " __m128i's for DP matrix: '" << e.what() << "'" << std::endl;
		throw;
	}
	uintptr_t p = reinterpret_cast<uintptr_t>(raw);
	// Rounds up to a multiple of 16: 0x1008 becomes 0x1010. At most 15 of the 32 spare bytes are
	// skipped.
	uintptr_t aligned = (p + 15) & ~static_cast<uintptr_t>(15);
	gMemTally.add(memCat_, n);
	return reinterpret_cast<__m128i*>(aligned);
}

void EList_m128i::zero() {
	if (size_ > 0) std::memset(static_cast<void*>(list_), 0, size_ * sizeof(__m128i));
}

void EList_m128i::free() {
	if (rawBlock_ == nullptr) return;
	delete[] rawBlock_;
	gMemTally.del(memCat_, cap_);
	rawBlock_ = nullptr;
	list_ = nullptr;
	size_ = 0;
	cap_ = 0;
}

void EList_m128i::lazyInit() {
	assert(list_ == NULL);
	char* raw = nullptr;
	__m128i* aligned = alloc(cap_, raw);
	take(raw, aligned, cap_, size_);
}

size_t EList_m128i::grownCapacity(size_t n) const {
	size_t c = 2 * cap_ + 1;
	while (c < n) c *= 2;
	return c;
}

void EList_m128i::expandCopy(size_t n) {
	if (cap_ >= n) return;
	expandCopyExact(grownCapacity(n));
}

void EList_m128i::expandNoCopy(size_t n) {
	assert(list_ != NULL);
	if (cap_ >= n) return;
	expandNoCopyExact(grownCapacity(n));
}

void EList_m128i::expandCopyExact(size_t n) {
	if (cap_ >= n) return;
	char* raw = nullptr;
	__m128i* aligned = alloc(n, raw);
	size_t used = size_;
	if (list_ != nullptr && used > 0) {
		std::memcpy(static_cast<void*>(aligned), static_cast<const void*>(list_),
		            used * sizeof(__m128i));
	}
	// The old block goes only after the copy, so a failed alloc leaves the list as it was. free
	// zeroes size_, hence the saved count.
	free();
	take(raw, aligned, n, used);
}

void EList_m128i::expandNoCopyExact(size_t n) {
	assert(list_ != NULL);
	assert_gt(n, (size_t)0);
	// Freeing first keeps the two blocks from existing together, but a failed alloc then leaves
	// the list empty.
	free();
	char* raw = nullptr;
	__m128i* aligned = alloc(n, raw);
	take(raw, aligned, n, 0);
}

void SSEMatrix::init(size_t nrow, size_t ncol, size_t wperv) {
	nrow_ = nrow;
	ncol_ = ncol;
	wperv_ = wperv;
	groupsPerCol_ = (wperv + nrow - 1) / wperv;
	try {
		vecs_.resizeNoCopy((ncol + 1) * vecsPerGroup_ * groupsPerCol_);
	} catch (std::exception&) {
		std::cerr << "Tried to allocate DP matrix with " << (ncol + 1) << " columns, "
		          << groupsPerCol_ << " vectors per column, and and " << vecsPerGroup_
		          << " vectors per cell" << std::endl;
		throw std::runtime_error("could not allocate the DP matrix");
	}
	assert(wperv_ == 8 || wperv_ == 16);
	wpervShift_ = (wperv_ == 8) ? 3 : 4;
	nseg_ = (nrow + wperv_ - 1) >> wpervShift_;
	nvcol_ = ncol;
	colstride_ = groupsPerCol_ * vecsPerGroup_;
	rowstride_ = vecsPerGroup_;
	inited_ = true;
}

void SSEMatrix::initMasks() {
	assert_gt(nrow_, (size_t)0);
	assert_gt(ncol_, (size_t)0);
	if (btMasks_.size() < nrow_) btMasks_.resize(nrow_);
	// Old masks stay in btMasks_; the cleared flags alone mark them stale.
	reset_.resizeNoCopy(nrow_);
	reset_.fill(false);
}

void SSEMatrix::resetRow(size_t row) {
	assert_lt(row, reset_.size());
	assert(!reset_[row]);
	EList<uint16_t>& masks = btMasks_[row];
	masks.resizeNoCopy(ncol_);
	masks.fillZero();
	reset_[row] = true;
}

int SSEMatrix::laneValue(const __m128i* v, size_t lane) const {
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(v);
	if (wperv_ == 16) return (int)bytes[lane];
	int16_t w;
	std::memcpy(&w, bytes + 2 * lane, sizeof(w));
	return (int)w;
}

int SSEMatrix::elt(size_t row, size_t col, size_t kind) const {
	assert(inited_);
	assert_lt(row, nrow_);
	assert_lt(col, ncol_);
	assert_lt(kind, (size_t)3);
	// With 100 rows and 16 lanes nseg_ is 7, so row 20 is in segment 6, lane 2.
	size_t i = col * colstride_ + (row % nseg_) * rowstride_ + kind;
	assert_lt(i, vecs_.size());
	return laneValue(vecs_.ptr() + i, row / nseg_);
}

int SSEMatrix::eltSlow(size_t row, size_t col, size_t kind) const {
	assert_lt(row, nrow_);
	assert_lt(col, ncol_);
	assert_lt(kind, (size_t)4);
	size_t i = col * colstride_ + (row % nseg_) * rowstride_ + kind;
	return laneValue(vecs_.ptr() + i, row / nseg_);
}

void SSEMatrix::hMaskSet(size_t row, size_t col, int mask) {
	assert_lt(mask, 32);
	uint16_t& m = maskRef(row, col);
	// Clears bits 1-6 only, keeping the reported-through bit and the E and F choices; mask 5 then
	// stores 5 * 4 + 2 = 22.
	m &= 0xff81;
	m |= (uint16_t)(mask * 4 + 2);
}

void SSEMatrix::eMaskSet(size_t row, size_t col, int mask) {
	assert_lt(mask, 4);
	uint16_t& m = maskRef(row, col);
	m &= 0xfc7f;
	m |= (uint16_t)(mask * 256 + 128);
}

void SSEMatrix::fMaskSet(size_t row, size_t col, int mask) {
	assert_lt(mask, 4);
	uint16_t& m = maskRef(row, col);
	m &= 0xe3ff;
	m |= (uint16_t)(mask * 2048 + 1024);
}
