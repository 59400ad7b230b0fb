// Bodies of the EList template; included from elist.h only.

#include <algorithm>
#include <cstring>
#include <functional>

// While list_ is null, sz_ holds the capacity the first block will get. After free() or xfer()
// that is 0, and the empty block taken here is replaced at the next growth.
template <typename T, int S>
void EList<T, S>::lazyInit() {
	assert(list_ == nullptr);
	list_ = alloc(sz_);
}

template <typename T, int S>
void EList<T, S>::lazyInitExact(size_t n) {
	assert_gt(n, (size_t)0);
	assert(list_ == nullptr);
	sz_ = n;
	list_ = alloc(n);
}

// Elements, not bytes, are passed to the tally. The category is noted so that free() can assert
// that the block is returned to the one it was charged to.
template <typename T, int S>
T* EList<T, S>::alloc(size_t n) {
	T* block = new T[n];
	assert(block != nullptr);
	gMemTally.add(cat_, n);
	allocCat_ = cat_;
	return block;
}

template <typename T, int S>
void EList<T, S>::free() {
	if (list_ == nullptr) return;
	assert_neq(-1, allocCat_);
	assert_eq(allocCat_, cat_);
	delete[] list_;
	// This amount must equal what alloc() added, so sz_ has to match the block's real length
	// whenever list_ is set.
	gMemTally.del(cat_, sz_);
	list_ = nullptr;
	cur_ = sz_ = 0;
}

// Tests the whole capacity, not just the elements in use. std::less orders unrelated pointers,
// which a plain < need not do.
template <typename T, int S>
bool EList<T, S>::inBlock(const T* p) const {
	return list_ != nullptr && !std::less<const T*>()(p, list_) &&
	       std::less<const T*>()(p, list_ + sz_);
}

template <typename T, int S>
EList<T, S>& EList<T, S>::operator=(const EList<T, S>& o) {
	assert_eq(cat_, o.cat());
	// An empty source only resets the count; the block is kept for reuse.
	if (o.cur_ == 0) {
		cur_ = 0;
		return *this;
	}
	if (list_ == nullptr) lazyInit();
	if (sz_ < o.cur_) expandNoCopy(o.cur_ + 1);
	assert_geq(sz_, o.cur_);
	cur_ = o.cur_;
	for (size_t i = 0; i < cur_; i++) list_[i] = o.list_[i];
	return *this;
}

// Takes over o's block without copying. The tally stays right untouched because both lists share a
// category; o is left empty with no block.
template <typename T, int S>
void EList<T, S>::xfer(EList<T, S>& o) {
	// Moving a list into itself would release the block it is about to take.
	if (&o == this) return;
	assert_eq(cat_, o.cat());
	free();
	allocCat_ = cat_;
	list_ = o.list_;
	sz_ = o.sz_;
	cur_ = o.cur_;
	o.list_ = nullptr;
	o.sz_ = o.cur_ = 0;
	o.allocCat_ = -1;
}

// Makes room for n elements beyond the current ones; the count does not change.
template <typename T, int S>
void EList<T, S>::ensure(size_t n) {
	if (list_ == nullptr) lazyInit();
	expandCopy(cur_ + n);
}

// The new last element is not reset: it holds whatever its slot held before.
template <typename T, int S>
void EList<T, S>::expand() {
	if (list_ == nullptr) lazyInit();
	if (cur_ == sz_) expandCopy(sz_ + 1);
	cur_++;
}

template <typename T, int S>
void EList<T, S>::expandCopy(size_t n) {
	if (n <= sz_) return;
	expandCopyExact(growCapacity(sz_, n));
}

template <typename T, int S>
void EList<T, S>::expandCopyExact(size_t n) {
	if (n <= sz_) return;
	T* block = alloc(n);
	assert(block != nullptr);
	// free() zeroes cur_, so the count is saved here and put back afterwards.
	size_t cur = cur_;
	if (list_ != nullptr) {
		for (size_t i = 0; i < cur_; i++) block[i] = list_[i];
		free();
	}
	list_ = block;
	sz_ = n;
	cur_ = cur;
}

template <typename T, int S>
void EList<T, S>::expandNoCopy(size_t n) {
	assert(list_ != nullptr);
	if (n <= sz_) return;
	expandNoCopyExact(growCapacity(sz_, n));
}

// The elements are lost and cur_ is 0 on return, so the caller must set the count.
template <typename T, int S>
void EList<T, S>::expandNoCopyExact(size_t n) {
	assert(list_ != nullptr);
	assert_gt(n, (size_t)0);
	// Releasing first keeps the old and new blocks from being held at once.
	free();
	T* block = alloc(n);
	assert(block != nullptr);
	list_ = block;
	sz_ = n;
	assert_gt(sz_, (size_t)0);
}

// Shrinking only lowers the count; the block and the slots beyond it stay as they are.
template <typename T, int S>
void EList<T, S>::resize(size_t n) {
	if (n > 0 && list_ == nullptr) lazyInit();
	if (n > cur_ && n > sz_) expandCopy(n);
	cur_ = n;
}

// Old elements survive only if the block is already large enough.
template <typename T, int S>
void EList<T, S>::resizeNoCopy(size_t n) {
	if (n > 0 && list_ == nullptr) lazyInit();
	if (n > cur_ && n > sz_) expandNoCopy(n);
	cur_ = n;
}

template <typename T, int S>
void EList<T, S>::reserveExact(size_t n) {
	// When this takes the first block, the call below returns at once, since n already equals sz_.
	if (list_ == nullptr) lazyInitExact(n);
	expandCopyExact(n);
}

template <typename T, int S>
void EList<T, S>::resizeExact(size_t n) {
	if (n > 0 && list_ == nullptr) lazyInitExact(n);
	if (n > cur_ && n > sz_) expandCopyExact(n);
	cur_ = n;
}

template <typename T, int S>
void EList<T, S>::push_back(const T& v) {
	if (list_ == nullptr) lazyInit();
	if (cur_ == sz_) {
		// Growth releases the old block, which may hold v.
		if (inBlock(&v)) {
			T keep(v);
			expandCopy(sz_ + 1);
			list_[cur_++] = keep;
			return;
		}
		expandCopy(sz_ + 1);
	}
	list_[cur_++] = v;
}

template <typename T, int S>
void EList<T, S>::insert(const T& v, size_t i) {
	if (list_ == nullptr) lazyInit();
	assert_leq(i, cur_);
	if (inBlock(&v)) {
		// The shift (or a growth) would overwrite v before it is copied.
		T keep(v);
		// The copy lies outside the block, so this recursion goes one level deep.
		insert(keep, i);
		return;
	}
	if (cur_ == sz_) expandCopy(sz_ + 1);
	// Moving from the back reads each element before its slot is overwritten; with i equal to cur_
	// nothing moves and v is appended.
	for (size_t k = cur_; k > i; k--) list_[k] = list_[k - 1];
	list_[i] = v;
	cur_++;
}

template <typename T, int S>
void EList<T, S>::erase(size_t i, size_t n) {
	if (n == 0) return;
	assert_lt(i, cur_);
	assert_leq(i + n, cur_);
	// Erasing 2 elements at 1 from a list of 5 moves slot 3 to 1 and slot 4 to 2, leaving 3.
	for (size_t k = i; k + n < cur_; k++) list_[k] = list_[k + n];
	cur_ -= n;
}

template <typename T, int S>
void EList<T, S>::erase(size_t i) {
	assert_lt(i, cur_);
	for (size_t k = i; k + 1 < cur_; k++) list_[k] = list_[k + 1];
	cur_--;
}

template <typename T, int S>
void EList<T, S>::fill(size_t begin, size_t end, const T& v) {
	assert_leq(begin, end);
	assert_leq(end, cur_);
	for (size_t k = begin; k < end; k++) list_[k] = v;
}

// Writes raw bytes without running assignments, so it suits only element types for which all-zero
// bytes are a valid value.
template <typename T, int S>
void EList<T, S>::fillZero() {
	if (cur_ > 0) std::memset(static_cast<void*>(list_), 0, cur_ * sizeof(T));
}

template <typename T, int S>
void EList<T, S>::reverse() {
	if (cur_ < 2) return;
	for (size_t k = 0; k < cur_ / 2; k++) {
		T tmp(list_[k]);
		list_[k] = list_[cur_ - 1 - k];
		list_[cur_ - 1 - k] = tmp;
	}
}

// Capacity and category play no part in equality.
template <typename T, int S>
bool EList<T, S>::operator==(const EList<T, S>& o) const {
	if (cur_ != o.cur_) return false;
	for (size_t k = 0; k < cur_; k++) {
		if (!(list_[k] == o.list_[k])) return false;
	}
	return true;
}

template <typename T, int S>
void EList<T, S>::sortPortion(size_t begin, size_t num) {
	assert_leq(begin + num, cur_);
	if (num < 2) return;
	std::sort(list_ + begin, list_ + begin + num);
}

// Swaps each place with a random one from itself to the end of the portion. For 4 elements the
// remainders are taken by 4, 3 and 2, and the last element needs no draw. A portion under 2 draws
// nothing, so the count of draws depends on num alone.
template <typename T, int S>
void EList<T, S>::shufflePortion(size_t begin, size_t num, RandomSource& rnd) {
	assert_leq(begin + num, cur_);
	if (num < 2) return;
	size_t left = num;
	for (size_t i = begin; i < begin + num - 1; i++) {
		uint32_t r = static_cast<uint32_t>(rnd.nextU32() % left);
		if (r > 0) {
			T tmp(list_[i]);
			list_[i] = list_[i + r];
			list_[i + r] = tmp;
		}
		left--;
	}
}
