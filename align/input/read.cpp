#include "read.h"

#include <cstring>

void Read::reset() {
	patFw.clear();
	patRc.clear();
	qual.clear();
	qualRev.clear();
	for (int i = 0; i < 3; i++) {
		altPatFw[i].clear();
		altQual[i].clear();
	}
	rawRecord.clear();
	name.clear();
	rdid = 0;
	alts = 0;
	seed = 0;
	filter = '?';
}

namespace {

// Reverses n bytes from src into dst eight at a time, mapping each 64-bit
// word through comp: byte swaps reverse a word without relying on vector
// shuffles that the baseline instruction set lacks.
template <typename F>
inline void reverseBytes(const char* src, char* dst, size_t n, F comp) {
	size_t i = 0;
	for (; i + 8 <= n; i += 8) {
		uint64_t w;
		memcpy(&w, src + n - i - 8, 8);
		w = comp(__builtin_bswap64(w));
		memcpy(dst + i, &w, 8);
	}
	for (; i < n; i++) {
		uint64_t w = (uint8_t)src[n - 1 - i];
		dst[i] = (char)comp(w);
	}
}

// Complements the base code in every byte of w: codes 0-3 XOR 3, N (4, the
// only code with bit 2 set) stays.
inline uint64_t compCodes(uint64_t w) {
	const uint64_t ones = 0x0101010101010101ULL;
	uint64_t isN = (w >> 2) & ones;
	return w ^ ((isN * 3) ^ (ones * 3));
}

}  // namespace

void Read::constructRevComps() {
	size_t n = patFw.length();
	patRc.resize(n);
	reverseBytes(patFw.buf(), patRc.wbuf(), n, compCodes);
}

void Read::constructReverses() {
	size_t n = qual.length();
	qualRev.resize(n);
	reverseBytes(qual.buf(), qualRev.wbuf(), n, [](uint64_t w) { return w; });
}

void Read::fixMateName(int i) {
	assert(i == 1 || i == 2);
	size_t len = name.length();
	char digit = (char)('0' + i);
	if (len >= 2 && name[len - 2] == '/' && name[len - 1] == digit) return;
	name.append('/');
	name.append(digit);
}

bool Read::repOk() const {
	return patFw.empty() || patFw.length() == qual.length();
}
