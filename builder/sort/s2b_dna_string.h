#ifndef TOVRA_S2B_DNA_STRING_H_
#define TOVRA_S2B_DNA_STRING_H_

// Text of base codes 0..3 packed two bits per base, sixteen bases per 32-bit
// word; base i sits in bits 2*(i%16) and 2*(i%16)+1 of word i/16. The builder
// uses it instead of the one-byte text when memory is short.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "assert_helpers.h"
#include "sstring.h"

class S2bDnaString {
public:
	S2bDnaString() : buf_(nullptr), len_(0) {}

	virtual ~S2bDnaString() { delete[] buf_; }

	S2bDnaString(const S2bDnaString&) = delete;
	S2bDnaString& operator=(const S2bDnaString&) = delete;

	// Drops the former characters; the new words are not cleared.
	void resize(size_t n) {
		delete[] buf_;
		buf_ = nullptr;
		len_ = n;
		if (n > 0) buf_ = new uint32_t[nwords()];
	}

	// Copies nwords() whole words; installing 0 characters changes nothing.
	void install(const uint32_t* words, size_t n) {
		if (n == 0) return;
		resize(n);
		memcpy(buf_, words, nwords() * sizeof(uint32_t));
	}

	const uint32_t* buf() const { return buf_; }
	uint32_t* buf() { return buf_; }
	size_t length() const { return len_; }
	size_t nwords() const { return (len_ + 15) >> 4; }

	int get(size_t i) const {
		assert_lt(i, len_);
		return (int)((buf_[i >> 4] >> ((i & 15) << 1)) & 3);
	}

	char operator[](size_t i) const { return (char)get(i); }

	void set(int c, size_t i) {
		assert_lt(i, len_);
		assert_range(0, 3, c);
		uint32_t sh = (uint32_t)((i & 15) << 1);
		buf_[i >> 4] = (buf_[i >> 4] & ~(3u << sh)) | ((uint32_t)c << sh);
	}

	void reverse() { reverseWindow(0, len_); }

	void reverseWindow(size_t off, size_t len) {
		assert_leq(off, len_);
		assert_leq(off + len, len_);
		if (len < 2) return;
		size_t lo = off, hi = off + len - 1;
		while (lo < hi) {
			int a = get(lo), b = get(hi);
			set(b, lo);
			set(a, hi);
			lo++;
			hi--;
		}
	}

private:
	uint32_t* buf_;
	size_t len_;
};

// Base code i as a byte; the suffix sorts read both text forms through it.
inline uint8_t get_uint8(const S2bDnaString& s, size_t i) { return (uint8_t)s.get(i); }

#endif  // TOVRA_S2B_DNA_STRING_H_
