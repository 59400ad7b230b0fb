#ifndef TOVRA_DEPTH_LISTS_H_
#define TOVRA_DEPTH_LISTS_H_

// Scratch lists indexed by recursion depth whose addresses never change: a
// call keeps a reference to its depth's list while deeper calls add depths,
// so each list is allocated on its own and only the pointers move when the
// outer list grows. Lists are kept (with their capacity) for the owner's life.

#include <cstddef>

#include "ds.h"

template <typename T, int S = 128>
class DepthLists {
public:
	explicit DepthLists(int cat = 0) : cat_(cat), lists_(cat) {}

	~DepthLists() {
		for (size_t i = 0; i < lists_.size(); i++) delete lists_[i];
	}

	DepthLists(const DepthLists&) = delete;
	DepthLists& operator=(const DepthLists&) = delete;

	size_t size() const { return lists_.size(); }

	// Appends one empty list at depth size() - 1.
	void expand() { lists_.push_back(new EList<T, S>(cat_)); }

	// Adds depths until depth d exists.
	void ensureDepth(size_t d) {
		while (lists_.size() <= d) expand();
	}

	EList<T, S>& operator[](size_t d) {
		assert_lt(d, lists_.size());
		return *lists_[d];
	}
	const EList<T, S>& operator[](size_t d) const {
		assert_lt(d, lists_.size());
		return *lists_[d];
	}

private:
	int cat_;
	EList<EList<T, S>*> lists_;
};

#endif  // TOVRA_DEPTH_LISTS_H_
