#ifndef TOVRA_INDEX_WORDS_H_
#define TOVRA_INDEX_WORDS_H_

// Index words: 32-bit in the global index, 16-bit in a local one. Byte
// reversal and readers over the index word type, on top of the 32-bit word
// helpers shared with the packed reference.

#include <cstdint>
#include <istream>

#include "word_io.h"

inline uint32_t endianSwapIndex(uint32_t x) { return endianSwapU32(x); }
inline uint16_t endianSwapIndex(uint16_t x) { return endianSwapU16(x); }

// readIndex<index_t>(source, swap): one index word; a short read prints a
// message and throws 1.
template <typename index_t>
index_t readIndex(int fd, bool swap);

template <>
inline uint32_t readIndex<uint32_t>(int fd, bool swap) { return readU32(fd, swap); }

template <>
inline uint16_t readIndex<uint16_t>(int fd, bool swap) { return readU16(fd, swap); }

template <typename index_t>
index_t readIndex(std::istream& in, bool swap);

template <>
inline uint32_t readIndex<uint32_t>(std::istream& in, bool swap) { return readU32(in, swap); }

#endif
