#ifndef TOVRA_SSTRING_H_
#define TOVRA_SSTRING_H_

// The system's own strings: SString, an owned string with an exactly sized
// buffer; SStringExpandable, a growable string that never gives its capacity
// back, so one object serves read after read without reallocating; and
// SDnaStringExpandable, a growable string of base codes 0-4 (A C G T N).
// None of them reports to the memory tally. Beside them: length and equality
// over any string type, printing, and decimal formatting (itoa10).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>

#include "alphabet.h"
#include "assert_helpers.h"

// Length of any string type with length(); specialise for others.
template <typename T>
class Class_sstr_len {
public:
	static size_t sstr_len(const T& s) { return s.length(); }
};

template <typename T>
inline size_t sstr_len(const T& s) {
	return Class_sstr_len<T>::sstr_len(s);
}

// Equal lengths and equal elements, compared from the front.
template <typename T1, typename T2>
inline bool sstr_eq(const T1& s1, const T2& s2) {
	size_t len1 = Class_sstr_len<T1>::sstr_len(s1);
	size_t len2 = Class_sstr_len<T2>::sstr_len(s2);
	if (len1 != len2) return false;
	for (size_t i = 0; i < len1; i++) {
		if (s1[i] != s2[i]) return false;
	}
	return true;
}

template <typename T1, typename T2>
inline bool sstr_neq(const T1& s1, const T2& s2) {
	return !sstr_eq(s1, s2);
}

const char* sstr_to_cstr(const std::string& s);

// Character i of a one-byte text's buffer.
inline uint8_t get_uint8(const unsigned char* s, size_t i) {
	return s[i];
}

// Complement of a base code: N stays N, the others XOR 3.
inline int compDna(int c) {
	assert_lt(c, 5);
	return c == 4 ? 4 : (c ^ 3);
}

/**
 * Owned string whose buffer holds exactly length + 1 elements (the extra one
 * takes the terminator of toZBuf). Installing an empty source leaves the old
 * contents in place.
 */
template <typename T>
class SString {
public:
	SString() : buf_(nullptr), len_(0) {}

	SString(const std::string& s) : buf_(nullptr), len_(0) { SString::install(s); }

	// Deep copy, so that a copied string never shares its buffer.
	SString(const SString& o) : buf_(nullptr), len_(0) { SString::install(o.buf_, o.len_); }

	virtual ~SString() {
		delete[] buf_;
		buf_ = nullptr;
		len_ = 0;
	}

	// n = 0 keeps the current contents. The new buffer is filled before the
	// old one is freed, so b may point into this string.
	virtual void install(const T* b, size_t n) {
		if (n == 0) return;
		T* nb = new T[n + 1];
		for (size_t i = 0; i < n; i++) nb[i] = b[i];
		delete[] buf_;
		buf_ = nb;
		len_ = n;
	}

	virtual void install(const std::string& s) {
		if (s.empty()) return;
		resize(s.length());
		for (size_t i = 0; i < len_; i++) buf_[i] = (T)s[i];
	}

	// Drops the contents; the new elements are undefined.
	void resize(size_t n) {
		delete[] buf_;
		buf_ = nullptr;
		len_ = 0;
		if (n > 0) buf_ = new T[n + 1];
		len_ = n;
	}

	virtual const T* toZBuf() const {
		if (len_ == 0) {
			static const T zero = T();
			return &zero;
		}
		buf_[len_] = T();
		return buf_;
	}

	T& operator[](size_t i) {
		assert_lt(i, len_);
		return buf_[i];
	}

	const T& operator[](size_t i) const {
		assert_lt(i, len_);
		return buf_[i];
	}

	SString& operator=(const SString& o) {
		install(o.buf_, o.len_);
		return *this;
	}

	SString& operator=(const std::string& s) {
		install(s);
		return *this;
	}

	size_t length() const { return len_; }
	bool empty() const { return len_ == 0; }

	const T& get(size_t i) const {
		assert_lt(i, len_);
		return buf_[i];
	}

	void set(int c, size_t i) {
		assert_lt(i, len_);
		buf_[i] = (T)c;
	}

	void reverse() {
		for (size_t i = 0; i < len_ / 2; i++) {
			T tmp = buf_[i];
			buf_[i] = buf_[len_ - 1 - i];
			buf_[len_ - 1 - i] = tmp;
		}
	}

	// Reverses elements off .. off + len - 1 in place.
	void reverseWindow(size_t off, size_t len) {
		assert_leq(off, len_);
		assert_leq(off + len, len_);
		for (size_t i = 0; i < len / 2; i++) {
			T tmp = buf_[off + i];
			buf_[off + i] = buf_[off + len - 1 - i];
			buf_[off + len - 1 - i] = tmp;
		}
	}

	T* buf() const { return buf_; }

protected:
	T* buf_;
	size_t len_;
};

/**
 * Growable string. When an operation needs room for n elements beyond the
 * capacity, the capacity becomes (n + S) * M; it never shrinks. The element
 * buffer and a character buffer for toZBufXForm grow together.
 */
template <typename T, int S = 1024, int M = 2>
class SStringExpandable {
public:
	SStringExpandable()
	    : buf_(nullptr), xformBuf_(nullptr), zeroChar_(0), zero_(), len_(0), sz_(0) {}

	SStringExpandable(const std::string& s)
	    : buf_(nullptr), xformBuf_(nullptr), zeroChar_(0), zero_(), len_(0), sz_(0) {
		SStringExpandable::install(s.c_str(), s.length());
	}

	// Deep copy, so that a copied string never shares its buffers.
	SStringExpandable(const SStringExpandable& o)
	    : buf_(nullptr), xformBuf_(nullptr), zeroChar_(0), zero_(), len_(0), sz_(0) {
		SStringExpandable::install(o.buf_, o.len_);
	}

	virtual ~SStringExpandable() {
		delete[] buf_;
		delete[] xformBuf_;
		buf_ = nullptr;
		xformBuf_ = nullptr;
		len_ = sz_ = 0;
	}

	// n = 0 empties the string.
	virtual void install(const T* b, size_t n) {
		if (sz_ < n) expandNoCopy((n + S) * M);
		// b may lie in this string's own buffer (self-assignment).
		if (n > 0) memmove(buf_, b, n * sizeof(T));
		len_ = n;
	}

	void install(const char* b) { install(b, strlen(b)); }

	void installReverse(const SStringExpandable& o) {
		if (&o == this) {
			reverse();
			return;
		}
		if (sz_ < o.len_) expandNoCopy((o.len_ + S) * M);
		for (size_t i = 0; i < o.len_; i++) buf_[i] = o.buf_[o.len_ - 1 - i];
		len_ = o.len_;
	}

	void append(const T& c) {
		T v = c;  // c may be an element of this string, moved by growth
		if (sz_ < len_ + 1) expandCopy((len_ + 1 + S) * M);
		buf_[len_++] = v;
	}

	void append(const char* b, size_t n) {
		if (sz_ < len_ + n) expandCopy((len_ + n + S) * M);
		for (size_t i = 0; i < n; i++) buf_[len_ + i] = (T)b[i];
		len_ += n;
	}

	void append(const char* b) { append(b, strlen(b)); }

	// Keeps the first min(old length, n) elements; the rest is undefined.
	void resize(size_t n) {
		if (sz_ < n) expandCopy((n + S) * M);
		len_ = n;
	}

	void clear() { len_ = 0; }

	void trimBegin(size_t n) {
		assert_leq(n, len_);
		if (n == len_) {
			len_ = 0;
			return;
		}
		memmove(buf_, buf_ + n, (len_ - n) * sizeof(T));
		len_ -= n;
	}

	// Drops up to n elements from the end.
	void trimEnd(size_t n) { len_ = (n < len_) ? len_ - n : 0; }

	void remove(size_t i) {
		assert_gt(len_, (size_t)0);
		assert_lt(i, len_);
		memmove(buf_ + i, buf_ + i + 1, (len_ - i - 1) * sizeof(T));
		len_--;
	}

	void set(int c, size_t i) {
		assert_lt(i, len_);
		buf_[i] = (T)c;
	}

	const T& get(size_t i) const {
		assert_lt(i, len_);
		return buf_[i];
	}

	T& operator[](size_t i) {
		assert_lt(i, len_);
		return buf_[i];
	}

	const T& operator[](size_t i) const {
		assert_lt(i, len_);
		return buf_[i];
	}

	void reverse() {
		for (size_t i = 0; i < len_ / 2; i++) {
			T tmp = get(i);
			set(get(len_ - 1 - i), i);
			set(tmp, len_ - 1 - i);
		}
	}

	// Zero-terminated view; an empty string never touches the buffers.
	virtual const T* toZBuf() const {
		if (len_ == 0) {
			zero_ = 0;
			return &zero_;
		}
		assert_leq(len_, sz_);
		buf_[len_] = 0;
		return buf_;
	}

	// Element i translated to xform[element i], zero-terminated.
	const char* toZBufXForm(const char* xform) const {
		if (len_ == 0) {
			zeroChar_ = 0;
			return &zeroChar_;
		}
#ifndef NDEBUG
		size_t xlen = strlen(xform);
#endif
		for (size_t i = 0; i < len_; i++) {
			assert_lt((size_t)buf_[i], xlen);
			xformBuf_[i] = xform[(size_t)buf_[i]];
		}
		xformBuf_[len_] = '\0';
		return xformBuf_;
	}

	T* wbuf() { return buf_; }
	const T* buf() const { return buf_; }
	size_t length() const { return len_; }
	bool empty() const { return len_ == 0; }
	size_t capacity() const { return sz_; }

	SStringExpandable& operator=(const SStringExpandable& o) {
		install(o.buf_, o.len_);
		return *this;
	}

	SStringExpandable& operator=(const std::string& s) {
		install(s.c_str(), s.length());
		return *this;
	}

	bool operator!=(const SStringExpandable& o) const { return sstr_neq(*this, o); }

	// Capacity becomes exactly n (when below it), keeping the elements.
	void expandCopy(size_t n) {
		if (sz_ >= n) return;
		T* nb = new T[n + 1];
		char* nx = new char[n + 1];
		if (len_ > 0) {
			memcpy(nb, buf_, len_ * sizeof(T));
			memcpy(nx, xformBuf_, len_);
		}
		delete[] buf_;
		delete[] xformBuf_;
		buf_ = nb;
		xformBuf_ = nx;
		sz_ = n;
	}

	// Capacity becomes exactly n (when below it); the contents are lost and
	// the caller sets the length.
	void expandNoCopy(size_t n) {
		if (sz_ >= n) return;
		delete[] buf_;
		delete[] xformBuf_;
		buf_ = nullptr;
		xformBuf_ = nullptr;
		sz_ = 0;
		buf_ = new T[n + 1];
		xformBuf_ = new char[n + 1];
		sz_ = n;
	}

protected:
	T* buf_;
	char* xformBuf_;
	mutable char zeroChar_;
	mutable T zero_;
	size_t len_;
	size_t sz_;
};

/**
 * Growable string of base codes 0-4; installs from letters and colours,
 * prints as letters, reverse-complements in place.
 */
template <int S = 1024, int M = 2>
class SDnaStringExpandable : public SStringExpandable<char, S, M> {
	typedef SStringExpandable<char, S, M> Base;

public:
	SDnaStringExpandable() : Base() {}

	SDnaStringExpandable(const SDnaStringExpandable& o) : Base() {
		SDnaStringExpandable::install(o.buf_, o.len_);
	}

	virtual ~SDnaStringExpandable() {}

	// b holds codes 0-4.
	virtual void install(const char* b, size_t n) override {
		if (this->sz_ < n) this->expandCopy((n + S) * M);
		for (size_t i = 0; i < n; i++) {
			assert_lt((int)(uint8_t)b[i], 5);
			this->buf_[i] = b[i];
		}
		this->len_ = n;
	}

	virtual const char* toZBuf() const override { return this->toZBufXForm("ACGTN"); }

	// chars: b holds letters (colors: colour digits), otherwise codes.
	virtual void install(const char* b, bool chars, bool colors) {
		size_t n = strlen(b);
		if (!chars) {
			install(b, n);
		} else if (!colors) {
			installChars(b, n);
		} else {
			installColors(b, n);
		}
	}

	// Letters of "ACGTN-" in either case; "-" becomes A.
	virtual void installChars(const char* b, size_t n) {
		if (this->sz_ < n) this->expandCopy((n + S) * M);
		for (size_t i = 0; i < n; i++) {
			assert_in((char)toupperAscii(b[i]), "ACGTN-");
			this->buf_[i] = (char)asc2dna[(uint8_t)b[i]];
			assert_lt((int)(uint8_t)this->buf_[i], 5);
		}
		this->len_ = n;
	}

	// Colour digits "0123."; "." becomes 4.
	virtual void installColors(const char* b, size_t n) {
		if (this->sz_ < n) this->expandCopy((n + S) * M);
		for (size_t i = 0; i < n; i++) {
			assert_in(b[i], "0123.");
			this->buf_[i] = (char)asc2col[(uint8_t)b[i]];
			assert_lt((int)(uint8_t)this->buf_[i], 5);
		}
		this->len_ = n;
	}

	virtual void installChars(const std::string& s) { installChars(s.c_str(), s.length()); }
	virtual void installColors(const std::string& s) { installColors(s.c_str(), s.length()); }

	void append(const char& c) {
		assert_lt((int)(uint8_t)c, 5);
		Base::append(c);
	}

	// Appends the code of a letter of "ACGTN" in either case.
	void appendChar(char c) {
		assert_in((char)toupperAscii(c), "ACGTN");
		Base::append((char)asc2dna[(uint8_t)c]);
	}

	void set(int c, size_t i) {
		assert_lt(i, this->len_);
		assert_range(0, 4, c);
		this->buf_[i] = (char)c;
	}

	const char& get(size_t i) const {
		assert_lt(i, this->len_);
		assert_lt((int)(uint8_t)this->buf_[i], 5);
		return this->buf_[i];
	}

	const char& operator[](size_t i) const { return get(i); }

	char toChar(size_t i) const { return "ACGTN"[(int)get(i)]; }

	// color: reverse only; otherwise reverse and complement every code.
	void reverseComp(bool color = false) {
		if (color) {
			this->reverse();
			return;
		}
		size_t len = this->len_;
		char* buf = this->buf_;
		for (size_t i = 0; i < len / 2; i++) {
			char a = (char)compDna(buf[i]);
			char z = (char)compDna(buf[len - 1 - i]);
			buf[i] = z;
			buf[len - 1 - i] = a;
		}
		if ((len & 1) != 0) buf[len / 2] = (char)compDna(buf[len / 2]);
	}

	void installReverseComp(const SDnaStringExpandable& o) {
		if (&o == this) {
			reverseComp(false);
			return;
		}
		if (this->sz_ < o.len_) this->expandCopy((o.len_ + S) * M);
		for (size_t i = 0; i < o.len_; i++) {
			this->buf_[i] = (char)compDna(o.buf_[o.len_ - 1 - i]);
		}
		this->len_ = o.len_;
	}

	SDnaStringExpandable& operator=(const SDnaStringExpandable& o) {
		Base::operator=(o);
		return *this;
	}

private:
	static int toupperAscii(char c) {
		return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : (uint8_t)c;
	}
};

// Appends src to dst element by element; with chopws, stops before the first
// space or tab.
template <typename TDst, typename TSrc>
inline void printUptoWs(TDst& dst, const TSrc& src, bool chopws) {
	size_t len = sstr_len(src);
	for (size_t i = 0; i < len; i++) {
		if (chopws && (src[i] == ' ' || src[i] == '\t')) return;
		dst.append(src[i]);
	}
}

// Prints through the virtual toZBuf, so a nucleotide string shows letters.
template <int S, int M>
std::ostream& operator<<(std::ostream& os, const SStringExpandable<char, S, M>& s) {
	os << s.toZBuf();
	return os;
}

// Writes value in decimal, then a NUL, into result (21 characters suffice
// for 64-bit types); returns a pointer to the NUL. The most negative value of
// a signed type is written correctly.
template <typename T>
inline char* itoa10(const T& value, char* result) {
	typedef typename std::make_unsigned<T>::type U;
	bool neg = false;
	U q = (U)value;
	if constexpr (std::is_signed<T>::value) {
		neg = value < 0;
		if (neg) q = (U)(U(0) - q);
	}
	char* out = result;
	do {
		*out++ = "0123456789"[q % 10];
		q /= 10;
	} while (q != 0);
	if (neg) *out++ = '-';
	for (char *lo = result, *hi = out - 1; lo < hi; lo++, hi--) {
		char tmp = *lo;
		*lo = *hi;
		*hi = tmp;
	}
	*out = '\0';
	return out;
}

#endif  // TOVRA_SSTRING_H_
