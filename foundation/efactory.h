#ifndef TOVRA_EFACTORY_H_
#define TOVRA_EFACTORY_H_

// An arena over an EList that hands out elements by index. Indices, unlike
// references, stay valid when the list's block grows; an index lives until
// pop() or clear() removes its element. Handed-out elements are not reset.

#include <cassert>
#include <cstddef>

#include "elist.h"

template <typename T, int S = 128>
class EFactory {
public:
	explicit EFactory(int cat = 0) : elems_(cat) {}

	EFactory(const EFactory&) = delete;
	EFactory& operator=(const EFactory&) = delete;

	// Index of a new last element, holding whatever its slot last held.
	size_t alloc() {
		elems_.expand();
		return elems_.size() - 1;
	}

	// Takes back the last element handed out.
	void pop() {
		assert(!elems_.empty());
		elems_.resize(elems_.size() - 1);
	}

	void clear() { elems_.clear(); }

	T& operator[](size_t i) { return elems_[i]; }

	size_t size() const { return elems_.size(); }
	bool empty() const { return size() == 0; }

private:
	EList<T, S> elems_;
};

#endif  // TOVRA_EFACTORY_H_
