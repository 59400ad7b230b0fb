#ifndef TOVRA_ESET_H_
#define TOVRA_ESET_H_

// ESet: a set kept as a sorted array without duplicates, tallied in elements
// under its memory category like the lists. Lookups scan below 16 elements and
// bisect from 16 on. The block is allocated on the first insertion and only
// grows (capacities 1, 3, 7, 15, ...).

#include <cstddef>

#include "assert_helpers.h"
#include "elist.h"
#include "mem_tally.h"

template <typename T>
class ESet {
public:
	explicit ESet(int cat = 0) : cat_(cat), list_(nullptr), sz_(0), cur_(0) {}

	// Sets are held in lists, whose growth copies them: copies are deep.
	ESet(const ESet<T>& o) : cat_(o.cat_), list_(nullptr), sz_(0), cur_(0) { *this = o; }
	ESet<T>& operator=(const ESet<T>& o);

	~ESet() { free(); }

	// Adds o at its sorted place; false when an equal element is present.
	bool insert(const T& o);
	bool contains(const T& o) const;

	void clear() { cur_ = 0; }
	size_t size() const { return cur_; }
	size_t capacity() const { return sz_; }

	void setCat(int cat) { cat_ = cat; }
	int cat() const { return cat_; }
	T* ptr() { return list_; }
	const T* ptr() const { return list_; }

	// Takes over o's block; o is left without one.
	void xfer(ESet<T>& o);

	// Lower bounds of o: first index whose element is not less than o.
	size_t scanLoBound(const T& o) const;
	size_t bsearchLoBound(const T& o) const;

private:
	size_t loBound(const T& o) const { return cur_ < 16 ? scanLoBound(o) : bsearchLoBound(o); }
	void insert(const T& o, size_t i);
	void expandCopy(size_t n);
	T* alloc(size_t n);
	void free();
	bool sorted() const;

	int cat_;
	T* list_;
	size_t sz_;
	size_t cur_;
};

template <typename T>
ESet<T>& ESet<T>::operator=(const ESet<T>& o) {
	if (&o == this) return *this;
	if (sz_ < o.cur_) {
		// Old contents are overwritten anyway: release before allocating.
		size_t c = growCapacity(sz_, o.cur_);
		free();
		cur_ = 0;
		sz_ = 0;
		list_ = alloc(c);
		sz_ = c;
	}
	for (size_t i = 0; i < o.cur_; i++) list_[i] = o.list_[i];
	cur_ = o.cur_;
	return *this;
}

template <typename T>
bool ESet<T>::insert(const T& o) {
	if (cur_ == 0) {
		insert(o, 0);
		return true;
	}
	size_t i = loBound(o);
	if (i < cur_ && list_[i] == o) return false;
	insert(o, i);
	return true;
}

template <typename T>
bool ESet<T>::contains(const T& o) const {
	if (cur_ == 0) return false;
	if (cur_ == 1) return list_[0] == o;
	size_t i = loBound(o);
	if (i == cur_) return false;
	return list_[i] == o;
}

template <typename T>
void ESet<T>::xfer(ESet<T>& o) {
	if (&o == this) return;
	assert_eq(cat_, o.cat());
	free();
	list_ = o.list_;
	sz_ = o.sz_;
	cur_ = o.cur_;
	o.list_ = nullptr;
	o.sz_ = o.cur_ = 0;
}

template <typename T>
size_t ESet<T>::scanLoBound(const T& o) const {
	for (size_t i = 0; i < cur_; i++) {
		if (!(list_[i] < o)) return i;
	}
	return cur_;
}

template <typename T>
size_t ESet<T>::bsearchLoBound(const T& o) const {
	size_t lo = 0, hi = cur_;
	while (lo != hi) {
		size_t mid = lo + (hi - lo) / 2;
		assert_neq(mid, hi);
		if (list_[mid] < o) {
			if (lo == mid) return hi;
			lo = mid;
		} else {
			hi = mid;
		}
	}
	return lo;
}

template <typename T>
void ESet<T>::insert(const T& o, size_t i) {
	assert_leq(i, cur_);
	if (cur_ == sz_) {
		expandCopy(sz_ + 1);
		assert(sorted());
	}
	for (size_t j = cur_; j > i; j--) list_[j] = list_[j - 1];
	list_[i] = o;
	cur_++;
	assert(sorted());
}

template <typename T>
void ESet<T>::expandCopy(size_t n) {
	if (n <= sz_) return;
	size_t c = growCapacity(sz_, n);
	T* block = alloc(c);
	for (size_t i = 0; i < cur_; i++) block[i] = list_[i];
	free();
	list_ = block;
	sz_ = c;
}

template <typename T>
T* ESet<T>::alloc(size_t n) {
	assert_gt(n, (size_t)0);
	T* block = new T[n];
	gMemTally.add(cat_, n);
	return block;
}

template <typename T>
void ESet<T>::free() {
	if (list_ == nullptr) return;
	delete[] list_;
	gMemTally.del(cat_, sz_);
	list_ = nullptr;
}

template <typename T>
bool ESet<T>::sorted() const {
	for (size_t i = 0; i + 1 < cur_; i++) {
		assert(list_[i] < list_[i + 1]);
	}
	return true;
}

#endif  // TOVRA_ESET_H_
