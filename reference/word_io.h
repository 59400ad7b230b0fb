#ifndef TOVRA_WORD_IO_H_
#define TOVRA_WORD_IO_H_

// Binary words of the index and packed-reference files: the host byte-order
// probe, byte reversal, and 32-bit readers and writers. A file's first word is
// 1 in its writer's byte order; a reader that sees 0x01000000 reverses every
// later word.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

// True on a big-endian host.
bool currentlyBigEndian();

inline uint32_t endianSwapU32(uint32_t x) {
	return (x >> 24) | ((x >> 8) & 0x0000ff00u) | ((x << 8) & 0x00ff0000u) | (x << 24);
}

inline int32_t endianSwapI32(int32_t x) {
	return (int32_t)endianSwapU32((uint32_t)x);
}

inline uint16_t endianSwapU16(uint16_t x) {
	return (uint16_t)((x >> 8) | (x << 8));
}

// x in the wanted byte order (big-endian when bigEndianOut), or back.
inline uint32_t endianizeU32(uint32_t x, bool bigEndianOut) {
	return bigEndianOut == currentlyBigEndian() ? x : endianSwapU32(x);
}

// Word readers: each consumes exactly the word's bytes; a short read prints a
// message and throws 1. swap: the stored word must be byte-reversed.
uint32_t readU32(std::istream& in, bool swap);
int32_t readI32(std::istream& in, bool swap);
uint32_t readU32(int fd, bool swap);
int32_t readI32(int fd, bool swap);
uint16_t readU16(int fd, bool swap);

// Writes x so that it lands big-endian when bigEndianOut, else little-endian.
// A failed write is left in the stream's state.
inline void writeU32(std::ostream& out, uint32_t x, bool bigEndianOut) {
	uint32_t v = endianizeU32(x, bigEndianOut);
	out.write((const char*)&v, 4);
}

// Reads n bytes from fd into buf, looping over partial reads (a single read
// moves at most about 2 GiB). Returns the number of bytes read, which is below
// n only at the end of the file or on a read error.
size_t readFully(int fd, void* buf, size_t n);

#endif
