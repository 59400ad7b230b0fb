#ifndef TOVRA_BITPAIR_OUT_H_
#define TOVRA_BITPAIR_OUT_H_

// Writer of the packed bases (".4.zr2"): 2-bit codes, four to a byte, the
// first base of a byte in its two lowest bits.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class BitpairOutFileBuf {
public:
	static const size_t BUF_SZ = 128 * 1024;

	// Opens `name` for binary writing; failure prints a message and throws 1.
	explicit BitpairOutFileBuf(const char* name);

	// Closes a file that close() did not, without writing the rest.
	~BitpairOutFileBuf();

	BitpairOutFileBuf(const BitpairOutFileBuf&) = delete;
	BitpairOutFileBuf& operator=(const BitpairOutFileBuf&) = delete;

	// Appends one code 0-3.
	void write(int code) {
		buf_[cur_] |= (uint8_t)(code << bpPtr_);
		if (bpPtr_ == 6) {
			bpPtr_ = 0;
			if (++cur_ == BUF_SZ) {
				flush(BUF_SZ);
				cur_ = 0;
			}
			buf_[cur_] = 0;
		} else {
			bpPtr_ += 2;
		}
	}

	// Writes what the buffer holds and closes the file; a failed write or
	// close prints a message and throws 1.
	void close();

private:
	void flush(size_t n);

	FILE* out_;
	int bpPtr_;     // bit position of the next code: 0, 2, 4 or 6
	uint32_t cur_;  // byte being filled
	uint8_t buf_[BUF_SZ];
};

#endif  // TOVRA_BITPAIR_OUT_H_
