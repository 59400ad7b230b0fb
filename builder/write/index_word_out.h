#ifndef TOVRA_INDEX_WORD_OUT_H_
#define TOVRA_INDEX_WORD_OUT_H_

// Writers of the words of the index files. Each converts its value to the
// wanted byte order (big-endian when bigEndianOut) and writes its bytes with
// one unformatted write; a failed write stays in the stream's state. The
// builder always asks for the machine's own order (the index's toBe()).

#include <cstdint>
#include <ostream>

#include "ebwt_params.h"
#include "index_words.h"
#include "word_io.h"

inline int32_t endianizeI32(int32_t x, bool bigEndianOut) {
	return bigEndianOut == currentlyBigEndian() ? x : endianSwapI32(x);
}

// One template over the index word: uint32_t (global) or uint16_t (local).
template <typename index_t>
inline index_t endianizeIndex(index_t x, bool bigEndianOut) {
	return bigEndianOut == currentlyBigEndian() ? x : endianSwapIndex(x);
}

inline void writeI32(std::ostream& out, int32_t x, bool bigEndianOut) {
	int32_t v = endianizeI32(x, bigEndianOut);
	out.write((const char*)&v, 4);
}

template <typename index_t>
inline void writeIndex(std::ostream& out, index_t x, bool bigEndianOut) {
	index_t v = endianizeIndex(x, bigEndianOut);
	out.write((const char*)&v, sizeof(index_t));
}

// Size in bytes of the named file; 0 when it cannot be opened or read.
int64_t fileSize(const char* name);

// The header of a global index: the byte-order markers of both files, then
// len, lineRate, the constant 2, offRate, ftabChars and the flags word to
// the primary file (28 bytes to out1, 4 to out2).
void writeIndexHeader(const EbwtParams<uint32_t>& eh, bool bigEndianOut, std::ostream& out1,
                      std::ostream& out2);

#endif
