#ifndef TOVRA_ELIST_H_
#define TOVRA_ELIST_H_

// EList: the system's growable array. One block of T made with array new,
// allocated lazily on first use, tallied in elements under the list's memory
// category and never shrunk until freed. Shrinking the size destroys nothing:
// slots past the size keep their objects, and a reused slot is overwritten by
// assignment. Growth takes 2c + 1, doubled while still too small, and copies
// the elements by assignment, so pointers into the list do not survive it.

#include <cstddef>
#include <cstdint>

#include "assert_helpers.h"
#include "mem_tally.h"
#include "random_source.h"

// The one growth rule of the containers: from capacity cap to room for need
// elements (need > cap), take 2 * cap + 1 and double it while still too small.
inline size_t growCapacity(size_t cap, size_t need) {
	size_t c = 2 * cap + 1;
	while (c < need) c *= 2;
	return c;
}

template <typename T, int S = 128>
class EList {
public:
	EList() : cat_(0), allocCat_(-1), list_(nullptr), sz_(S), cur_(0) {}

	explicit EList(int cat) : cat_(cat), allocCat_(-1), list_(nullptr), sz_(S), cur_(0) {
		assert_geq(cat, 0);
	}

	EList(size_t isz, int cat) : cat_(cat), allocCat_(-1), list_(nullptr), sz_(isz), cur_(0) {
		assert_geq(cat, 0);
	}

	// A copy starts with category 0 and capacity 0, then assigns.
	EList(const EList<T, S>& o) : cat_(0), allocCat_(-1), list_(nullptr), sz_(0), cur_(0) {
		*this = o;
	}

	~EList() { free(); }

	EList<T, S>& operator=(const EList<T, S>& o);

	// Takes over o's block without copying; o is left without a block.
	void xfer(EList<T, S>& o);

	// Capacity and size.
	void ensure(size_t n);
	void expand();
	void expandCopy(size_t n);
	void expandCopyExact(size_t n);
	void expandNoCopy(size_t n);
	void expandNoCopyExact(size_t n);
	void resize(size_t n);
	void resizeNoCopy(size_t n);
	void reserveExact(size_t n);
	void resizeExact(size_t n);

	size_t size() const { return cur_; }
	size_t capacity() const { return sz_; }
	bool empty() const { return cur_ == 0; }
	bool null() const { return list_ == nullptr; }

	int cat() const { return cat_; }
	void setCat(int cat) {
		assert(null());
		assert_gt(cat, 0);
		cat_ = cat;
	}

	T* ptr() { return list_; }
	const T* ptr() const { return list_; }

	// Element access.
	T& operator[](size_t i) {
		assert_lt(i, cur_);
		return list_[i];
	}
	const T& operator[](size_t i) const {
		assert_lt(i, cur_);
		return list_[i];
	}
	T& get(size_t i) { return operator[](i); }
	const T& get(size_t i) const { return operator[](i); }
	T& front() {
		assert_gt(cur_, (size_t)0);
		return list_[0];
	}
	const T& front() const {
		assert_gt(cur_, (size_t)0);
		return list_[0];
	}
	T& back() {
		assert_gt(cur_, (size_t)0);
		return list_[cur_ - 1];
	}
	const T& back() const {
		assert_gt(cur_, (size_t)0);
		return list_[cur_ - 1];
	}

	// Element operations.
	void push_back(const T& v);
	void pop_back() {
		assert_gt(cur_, (size_t)0);
		cur_--;
	}
	void clear() { cur_ = 0; }
	void insert(const T& v, size_t i);
	void erase(size_t i, size_t n);
	void erase(size_t i);
	void fill(const T& v) { fill(0, cur_, v); }
	void fill(size_t begin, size_t end, const T& v);
	void fillZero();
	void reverse();
	bool operator==(const EList<T, S>& o) const;
	void sort() { sortPortion(0, cur_); }
	void sortPortion(size_t begin, size_t num);
	void shufflePortion(size_t begin, size_t num, RandomSource& rnd);

	// Block operations.
	void lazyInit();
	void lazyInitExact(size_t n);
	T* alloc(size_t n);
	void free();

private:
	bool inBlock(const T* p) const;

	int cat_;       // category of the next block and of the current one
	int allocCat_;  // category the current block was tallied under; -1 if never
	T* list_;       // the block, or null
	size_t sz_;     // capacity; before the first block, the capacity it will get
	size_t cur_;    // number of elements in use
};

#include "elist-inl.h"

#endif  // TOVRA_ELIST_H_
