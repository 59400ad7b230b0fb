#ifndef TOVRA_PTR_WRAP_H_
#define TOVRA_PTR_WRAP_H_

// Holders of storage that the lists do not cover. AutoArray owns a zeroed
// array of fixed length, tallied in elements. PtrWrap and APtrWrap hold one
// object or one array that they may own (deleted and tallied in bytes) or
// only borrow (for instance arrays inside a memory-mapped file).

#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "mem_tally.h"

template <typename T>
class AutoArray {
public:
	AutoArray(size_t sz, int cat) : cat_(cat), arr_(NULL), sz_(sz) {
		arr_ = new T[sz];
		gMemTally.add(cat_, sz);
		std::memset(static_cast<void*>(arr_), 0, sz * sizeof(T));
	}

	~AutoArray() {
		if (arr_ != NULL) {
			delete[] arr_;
			gMemTally.del(cat_, sz_);
		}
	}

	AutoArray(const AutoArray&) = delete;
	AutoArray& operator=(const AutoArray&) = delete;

	// The index is not checked.
	T& operator[](size_t i) { return arr_[i]; }

private:
	static_assert(std::is_trivial<T>::value, "AutoArray zero-fills its elements");

	int cat_;
	T* arr_;
	size_t sz_;
};

template <typename T>
class PtrWrap {
public:
	explicit PtrWrap(int cat) : cat_(cat), p_(NULL), freeable_(true) { reset(); }
	~PtrWrap() { free(); }

	PtrWrap(const PtrWrap&) = delete;
	PtrWrap& operator=(const PtrWrap&) = delete;

	// Installs p; with freeable the holder owns it and tallies sizeof(T).
	void init(T* p, bool freeable) {
		assert(p_ == NULL);
		p_ = p;
		freeable_ = freeable;
		if (p != NULL && freeable) gMemTally.add(cat_, sizeof(T));
	}

	T* get() { return p_; }

	// Deletes an owned object; a borrowed one is only let go.
	void free() {
		if (p_ != NULL) {
			if (freeable_) {
				delete p_;
				gMemTally.del(cat_, sizeof(T));
			}
			p_ = NULL;
		}
	}

	void reset() {
		free();
		init(NULL, true);
	}

private:
	int cat_;
	T* p_;
	bool freeable_;   // owned: deleted and tallied by the holder
};

template <typename T>
class APtrWrap {
public:
	explicit APtrWrap(int cat) : cat_(cat), p_(NULL), freeable_(true), sz_(0) { reset(); }
	~APtrWrap() { free(); }

	APtrWrap(const APtrWrap&) = delete;
	APtrWrap& operator=(const APtrWrap&) = delete;

	// Installs an array of sz elements; with freeable the holder owns it
	// and tallies sz * sizeof(T) bytes.
	void init(T* p, size_t sz, bool freeable) {
		assert(p_ == NULL);
		p_ = p;
		sz_ = sz;
		freeable_ = freeable;
		if (p != NULL && freeable) gMemTally.add(cat_, sz * sizeof(T));
	}

	T* get() { return p_; }
	const T* get() const { return p_; }

	// Deletes an owned array; a borrowed one is only let go.
	void free() {
		if (p_ != NULL) {
			if (freeable_) {
				delete[] p_;
				gMemTally.del(cat_, sz_ * sizeof(T));
			}
			p_ = NULL;
		}
	}

	void reset() {
		free();
		init(NULL, 0, true);
	}

private:
	int cat_;
	T* p_;
	bool freeable_;   // owned: deleted and tallied by the holder
	size_t sz_;       // elements in the array
};

#endif  // TOVRA_PTR_WRAP_H_
