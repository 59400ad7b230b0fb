#ifndef TOVRA_ELIST_LIST_H_
#define TOVRA_ELIST_LIST_H_

// Lists of lists (ELList) and lists of sorted sets (ELSet). The outer block
// holds inner containers that keep their own blocks when the outer size is
// lowered and raised again, so a list reused per read stops allocating once
// it is large enough. Growing the outer block moves the inner containers in
// use with xfer instead of copying their elements.
//
// Tally: the outer block is reported in inner containers, under the outer
// category; each inner container reports its own block, under the same one.

#include <cassert>
#include <cstddef>

#include "assert_helpers.h"
#include "elist.h"
#include "eset.h"
#include "mem_tally.h"

// The shared body of ELList and ELSet; Inner is EList<T, S1> or ESet<T>,
// S the number of inner containers in the first outer block.
template <typename Inner, int S>
class ENestedList {
public:
	explicit ENestedList(int cat = 0) : cat_(cat), list_(NULL), sz_(S), cur_(0) {
		assert_geq(cat, 0);
	}

	~ENestedList() { free(); }

	ENestedList(const ENestedList&) = delete;
	ENestedList& operator=(const ENestedList&) = delete;

	size_t size() const { return cur_; }

	Inner& operator[](size_t i) {
		assert_lt(i, cur_);
		return list_[i];
	}

	const Inner& operator[](size_t i) const {
		assert_lt(i, cur_);
		return list_[i];
	}

	Inner& front() {
		assert_gt(cur_, (size_t)0);
		return list_[0];
	}

	// One more inner container in use, at index size()-1. It is not cleared:
	// it may be one that was in use before the size was lowered.
	void expand() {
		if (list_ == NULL) lazyInit();
		if (cur_ == sz_) expandCopy(sz_ + 1);
		cur_++;
	}

	// Lowering the size keeps the inner containers past it as they are.
	void resize(size_t n) {
		if (n > 0 && list_ == NULL) lazyInit();
		if (n > cur_ && n > sz_) expandCopy(n);
		cur_ = n;
	}

private:
	void lazyInit() {
		assert(list_ == NULL);
		list_ = alloc(sz_);
	}

	// A block of n default-constructed inner containers, each given the
	// outer category (category 0 is what they start with).
	Inner* alloc(size_t n) {
		assert_gt(n, (size_t)0);
		Inner* tmp = new Inner[n];
		gMemTally.add(cat_, n);
		if (cat_ != 0) {
			for (size_t i = 0; i < n; i++) {
				assert(tmp[i].ptr() == NULL);
				tmp[i].setCat(cat_);
			}
		}
		return tmp;
	}

	// Grows to 2c + 1 (doubled while still below n), moving the inner
	// containers in use into the new block; the unused ones are released.
	void expandCopy(size_t n) {
		assert(list_ != NULL);
		if (n <= sz_) return;
		size_t c = 2 * sz_ + 1;
		while (c < n) c *= 2;
		Inner* tmp = alloc(c);
		for (size_t i = 0; i < cur_; i++) {
			assert_eq(cat_, tmp[i].cat());
			tmp[i].xfer(list_[i]);
			assert_eq(cat_, tmp[i].cat());
		}
		free();
		list_ = tmp;
		sz_ = c;
	}

	// Releases the outer block and every inner container in it; the
	// counters stay, since the callers set them right after.
	void free() {
		if (list_ == NULL) return;
		delete[] list_;
		gMemTally.del(cat_, sz_);
		list_ = NULL;
	}

	int cat_;       // category of the outer block and of every inner container
	Inner* list_;   // outer block; null until first use
	size_t sz_;     // capacity of the outer block
	size_t cur_;    // inner containers in use
};

template <typename T, int S1 = 128, int S2 = 128>
class ELList : public ENestedList<EList<T, S1>, S2> {
public:
	explicit ELList(int cat = 0) : ENestedList<EList<T, S1>, S2>(cat) {}
};

template <typename T, int S = 128>
class ELSet : public ENestedList<ESet<T>, S> {
public:
	explicit ELSet(int cat = 0) : ENestedList<ESet<T>, S>(cat) {}
};

#endif  // TOVRA_ELIST_LIST_H_
