#ifndef TOVRA_ELIST_SLICE_H_
#define TOVRA_ELIST_SLICE_H_

// A window of a given offset and length into an EList that it does not own.
// It refers to the list object, not its block, so it survives the list's
// growth; the list must outlive the slice. A length of 0 marks it invalid.

#include <cassert>
#include <cstddef>

#include "assert_helpers.h"
#include "elist.h"

template <typename T, int S = 128>
class EListSlice {
public:
	EListSlice() : off_(0), len_(0), elist_(NULL) {}

	EListSlice(EList<T, S>& list, size_t off, size_t len)
	    : off_(off), len_(len), elist_(&list) {}

	bool valid() const { return len_ != 0; }

	size_t size() const { return len_; }

	T& operator[](size_t i) {
		assert(valid());
		assert_lt(i, len_);
		return elist_->get(off_ + i);
	}

	const T& operator[](size_t i) const { return get(i); }

	const T& get(size_t i) const {
		assert(valid());
		assert_lt(i, len_);
		return static_cast<const EList<T, S>*>(elist_)->get(off_ + i);
	}

private:
	size_t off_;           // index in the list of the slice's element 0
	size_t len_;           // elements in the slice; 0 when invalid
	EList<T, S>* elist_;   // the viewed list; not owned
};

#endif  // TOVRA_ELIST_SLICE_H_
