#ifndef TOVRA_ALPHABET_H_
#define TOVRA_ALPHABET_H_

// Lookup tables that turn sequence characters into base codes (0 A, 1 C,
// 2 G, 3 T, 4 N), classes, IUPAC masks and colours; the table that counts the
// base codes packed four to a byte; and the two-bit packing helpers.
//
// Packed bytes hold four two-bit codes, the first in bits 0-1 and the last in
// bits 6-7. The character tables are indexed by a character taken as an
// unsigned byte.

#include <cstdint>

#include "assert_helpers.h"

// Base code of a letter: A/C/G/T/N (either case) give 0-4, all else 0, so
// an ambiguity letter must be recognised through asc2dnacat first.
extern const uint8_t asc2dna[256];
// 1 unambiguous base, 2 ambiguity letter (N and X included), 3 gap "-",
// 0 not a sequence character. Writable only through setIupacsCat.
extern uint8_t asc2dnacat[256];
// IUPAC letter to base mask: A 1, C 2, G 4, T 8, ambiguity letters the OR.
extern const uint8_t asc2dnamask[256];
// Base mask 0-16 to its upper-case IUPAC letter; 0 is "?", 16 (1 << N) is N.
extern const char mask2dna[17];
// Base letter to colour digit: A "0", C "1", G "2", T "3", N ".", "-" "-".
extern const char dna2col[256];
// 1 for the colour digits "0"-"3", 3 for "4", "." and "-", 0 otherwise.
extern const uint8_t asc2colcat[256];
// Colour character to colour code: "0"-"3" give 0-3, "." and "-" give 4.
extern const uint8_t asc2col[256];
// Colour between two adjacent base codes: a XOR b, or 4 when either is N.
extern const uint8_t dinuc2color[5][5];
// Per base code c, the 64-bit word whose 32 two-bit fields all hold c XOR 3;
// XOR-ing packed codes with it turns the fields equal to c into 3.
extern const uint64_t c_table[4];

// [n][c][b]: how many of the first n two-bit fields of b (from the low bits)
// equal c, n = 0 meaning all four. Zero until initializeCntLut runs.
extern uint8_t cCntLUT_4[4][4][256];
// The same counted from the high bits (bits 6-7 first).
extern uint8_t cCntLUT_4_rev[4][4][256];

// How many of the first n (0 meaning 4) fields of b, from the low bits,
// equal c.
int countCnt(int n, int c, uint8_t b);
// The same, taking the fields from the high bits first.
int countCnt_rev(int n, int c, uint8_t b);
// Fills cCntLUT_4 and cCntLUT_4_rev; run on the main thread before any count
// through an index. Running it again rewrites the same values.
void initializeCntLut();

// Sets the class of the ambiguity letters (both cases) in asc2dnacat.
void setIupacsCat(uint8_t cat);

// Two-bit field i (0-3) of b, field 0 in the lowest bits.
inline int unpack_2b_from_8b(uint8_t b, int i) {
	assert_lt(i, 4);
	return (b >> (i << 1)) & 3;
}

// ORs the two-bit value v into b at field p; b is not cleared first.
inline void pack_2b_in_8b(int v, uint8_t& b, int p) {
	assert_lt(v, 4);
	assert_lt(p, 4);
	b |= (uint8_t)(v << (p << 1));
}

#endif  // TOVRA_ALPHABET_H_
