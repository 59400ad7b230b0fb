// Character tables against their rules, the count table and the word-count
// trick against naive counting, and both pop-count paths against a bit loop.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <random>

#include "alphabet.h"
#include "processor_support.h"

namespace {

// Also serves 32-bit values, which widen with zero upper bits.
int naivePop(uint64_t x) {
	int n = 0;
	for (int i = 0; i < 64; i++) n += (int)((x >> i) & 1);
	return n;
}

// Field i of a byte, read without shifts by multiples of two.
int field(uint8_t b, int i) { return (b / (1 << (2 * i))) % 4; }

// Looks up ch in either case; 0 when absent.
template <typename V>
V lookup(const std::map<char, V>& m, int ch) {
	for (const auto& kv : m) {
		// Keys are stored in upper case, and a lower-case ch matches through tolower. Digits and
		// punctuation match only themselves.
		if (kv.first == ch || (isalpha(kv.first) && tolower(kv.first) == ch)) return kv.second;
	}
	return V();
}

}  // namespace

// Runs over all 256 byte values, so characters that a map does not list are checked too: their
// entry must be 0.
TEST(AlphabetTest, CharacterTablesFollowTheirRules) {
	const std::map<char, uint8_t> dna{{'A', 0}, {'C', 1}, {'G', 2}, {'T', 3}, {'N', 4}};
	std::map<char, uint8_t> cat{{'A', 1}, {'C', 1}, {'G', 1}, {'T', 1}, {'-', 3}};
	// N is among these letters, so it shares category 2 with the other ambiguity codes, while '-'
	// has category 3.
	for (const char* p = "BDHKMNRSVWXY"; *p; p++) cat[*p] = 2;
	// One bit per base, A = 1, C = 2, G = 4, T = 8, and an ambiguity code is the OR of its bases:
	// R is A or G, 1 + 4 = 5, and B is C, G or T, 14.
	const std::map<char, uint8_t> mask{{'A', 1},  {'C', 2},  {'G', 4},  {'T', 8},  {'M', 3},
	                                   {'R', 5},  {'S', 6},  {'V', 7},  {'W', 9},  {'Y', 10},
	                                   {'H', 11}, {'K', 12}, {'D', 13}, {'B', 14}, {'N', 15}};
	const std::map<char, char> col{{'A', '0'}, {'C', '1'}, {'G', '2'}, {'T', '3'}, {'N', '.'}, {'-', '-'}};
	const std::map<char, uint8_t> colcat{{'0', 1}, {'1', 1}, {'2', 1}, {'3', 1}, {'4', 3}, {'.', 3}, {'-', 3}};
	const std::map<char, uint8_t> colcode{{'0', 0}, {'1', 1}, {'2', 2}, {'3', 3}, {'.', 4}, {'-', 4}};
	for (int ch = 0; ch < 256; ch++) {
		SCOPED_TRACE(ch);
		EXPECT_EQ(asc2dna[ch], lookup(dna, ch));
		EXPECT_EQ(asc2dnacat[ch], lookup(cat, ch));
		EXPECT_EQ(asc2dnamask[ch], lookup(mask, ch));
		EXPECT_EQ(dna2col[ch], lookup(col, ch));
		EXPECT_EQ(asc2colcat[ch], lookup(colcat, ch));
		EXPECT_EQ(asc2col[ch], lookup(colcode, ch));
	}
	// The traps callers must know about.
	EXPECT_EQ(asc2dna[(uint8_t)'R'], 0);
	// X counts as an ambiguity code by category, yet its mask is empty.
	EXPECT_EQ(asc2dnacat[(uint8_t)'X'], 2);
	EXPECT_EQ(asc2dnamask[(uint8_t)'X'], 0);
	EXPECT_EQ(asc2dnacat[(uint8_t)'U'], 0);
	EXPECT_EQ(asc2colcat[(uint8_t)'4'], 3);
	// This 0 is also the code of the character '0'. Only the category, 3 against 1, tells the two
	// apart.
	EXPECT_EQ(asc2col[(uint8_t)'4'], 0);
}

TEST(AlphabetTest, MaskLettersRoundTrip) {
	EXPECT_EQ(mask2dna[0], '?');
	// 16 is 1 << 4, the reference code of N shifted into a mask. Mask 15 gives 'N' as well, and
	// 'N' maps back to 15, so the round trip below stops at 15.
	EXPECT_EQ(mask2dna[16], 'N');
	for (int m = 1; m < 16; m++) {
		char l = mask2dna[m];
		EXPECT_EQ(asc2dnamask[(uint8_t)l], m) << l;
		EXPECT_EQ(asc2dnamask[(uint8_t)tolower(l)], m) << l;
	}
	// Reference codes shifted into masks land on the base letters.
	for (int c = 0; c < 5; c++) EXPECT_EQ(mask2dna[1 << c], "ACGTN"[c]);
}

TEST(AlphabetTest, DinucleotideColours) {
	for (int a = 0; a < 5; a++) {
		for (int b = 0; b < 5; b++) {
			// The colour is the XOR of the two base codes, so equal bases give 0 and C with G
			// gives 1 ^ 2 = 3. An N on either side gives 4.
			EXPECT_EQ(dinuc2color[a][b], (a == 4 || b == 4) ? 4 : (a ^ b)) << a << " " << b;
		}
	}
	EXPECT_EQ(dinuc2color[1][2], 3);
	EXPECT_EQ(dinuc2color[2][2], 0);
	EXPECT_EQ(dinuc2color[4][0], 4);
}

TEST(AlphabetTest, PackAndUnpackFields) {
	const int want[] = {0, 1, 2, 3};
	// Field 0 is the lowest pair of bits: 0xE4 is 11 10 01 00 in binary and reads as 0, 1, 2, 3.
	for (int i = 0; i < 4; i++) EXPECT_EQ(unpack_2b_from_8b(0xE4, i), want[i]);
	uint8_t b = 0;
	const int vals[] = {1, 2, 3, 0};
	for (int p = 0; p < 4; p++) pack_2b_in_8b(vals[p], b, p);
	// 1 + 2 * 4 + 3 * 16 + 0 * 64 = 57, which is 0x39.
	EXPECT_EQ(b, 0x39);
	for (int p = 0; p < 4; p++) EXPECT_EQ(unpack_2b_from_8b(b, p), vals[p]);
}

TEST(AlphabetTest, CountTableMatchesNaiveCounts) {
	// Fills the count tables, so it has to come before the first lookup.
	initializeCntLut();
	for (int n = 0; n < 4; n++) {
		// An n of 0 stands for all four fields, and 1 to 3 for that many. The plain table counts
		// from field 0 upwards, the _rev table from field 3 downwards.
		int fields = n == 0 ? 4 : n;
		for (int c = 0; c < 4; c++) {
			for (int b = 0; b < 256; b++) {
				int lo = 0, hi = 0;
				for (int i = 0; i < fields; i++) {
					lo += field((uint8_t)b, i) == c;
					hi += field((uint8_t)b, 3 - i) == c;
				}
				ASSERT_EQ(cCntLUT_4[n][c][b], lo) << n << " " << c << " " << b;
				ASSERT_EQ(cCntLUT_4_rev[n][c][b], hi) << n << " " << c << " " << b;
				ASSERT_EQ(countCnt_rev(n, c, (uint8_t)b), hi);
			}
		}
	}
	EXPECT_EQ(cCntLUT_4[0][0][0x00], 4);
	EXPECT_EQ(cCntLUT_4[3][0][0x00], 3);
	EXPECT_EQ(cCntLUT_4[0][2][0xE4], 1);
	EXPECT_EQ(cCntLUT_4[1][0][0xE4], 1);
	// 0xE4 does hold a 3, but in field 3, which lies outside the first three fields.
	EXPECT_EQ(cCntLUT_4[3][3][0xE4], 0);
	EXPECT_EQ(cCntLUT_4[2][3][0x0F], 2);
}

TEST(AlphabetTest, CTableIsolatesFieldsOfOneBase) {
	std::mt19937_64 rng(7);
	for (int t = 0; t < 200; t++) {
		uint64_t w = rng();
		if (t == 0) w = 0;
		if (t == 1) w = ~0ull;
		for (int c = 0; c < 4; c++) {
			int naive = 0;
			for (int i = 0; i < 32; i++) naive += (int)((w >> (2 * i)) & 3) == c;
			// The XOR has to turn exactly the fields equal to c into 11. ANDing the word with
			// itself shifted by one then leaves one bit for each such field. For c = 1, the
			// pattern 10 turns 01 into 11, but 00 only into 10.
			uint64_t x = w ^ c_table[c];
			EXPECT_EQ(USE_POPCNT_GENERIC::pop64((x >> 1) & x & 0x5555555555555555ull), naive);
		}
	}
}

TEST(AlphabetTest, IupacCategoryCanBeChangedAndRestored) {
	setIupacsCat(3);
	for (const char* p = "BDHKMNRSVWXYbdhkmnrsvwxy"; *p; p++) EXPECT_EQ(asc2dnacat[(uint8_t)*p], 3);
	EXPECT_EQ(asc2dnacat[(uint8_t)'A'], 1);
	// The table is shared by the whole program, so the category goes back to 2, the value the
	// character table test expects.
	setIupacsCat(2);
	EXPECT_EQ(asc2dnacat[(uint8_t)'n'], 2);
}

TEST(PopCountTest, BothPoliciesAgreeWithNaiveCount) {
	std::mt19937_64 rng(11);
	const uint64_t fixed[] = {0, ~0ull, 0x5555555555555555ull, 1, 1ull << 63, 0x8000000000000001ull};
	for (uint64_t x : fixed) EXPECT_EQ(USE_POPCNT_GENERIC::pop64(x), naivePop(x)) << x;
	EXPECT_EQ(USE_POPCNT_GENERIC::pop64(~0ull), 64);
	EXPECT_EQ(USE_POPCNT_GENERIC::pop64(0x5555555555555555ull), 32);
	for (int t = 0; t < 2000; t++) {
		// Vary the density so that counts near 0 and 64 are exercised too.
		uint64_t x = rng() & rng();
		// ANDing two random words leaves about 16 bits set, and the complement on odd rounds about
		// 48.
		if (t % 2) x = ~x;
		ASSERT_EQ(USE_POPCNT_GENERIC::pop64(x), naivePop(x)) << x;
	}
	// The generic count is checked before this point, so it is covered on every processor. Running
	// the instruction where it is unsupported would stop the process.
	if (!ProcessorSupport().POPCNTenabled()) GTEST_SKIP() << "no popcnt on this processor";
	for (uint64_t x : fixed) EXPECT_EQ(USE_POPCNT_INSTRUCTION::pop64(x), naivePop(x)) << x;
	for (int t = 0; t < 2000; t++) {
		uint64_t x = rng() & rng();
		if (t % 2) x = ~x;
		ASSERT_EQ(USE_POPCNT_INSTRUCTION::pop64(x), USE_POPCNT_GENERIC::pop64(x)) << x;
		ASSERT_EQ(USE_POPCNT_INSTRUCTION::pop64(x), naivePop(x)) << x;
	}
}

TEST(PopCountTest, ProcessorQueryNeedsSse42AndPopcnt) {
	const uint32_t sse42 = 1u << 20, popcnt = 1u << 23;
	EXPECT_TRUE(ProcessorSupport::popcntUsable(sse42 | popcnt));
	EXPECT_TRUE(ProcessorSupport::popcntUsable(~0u));
	EXPECT_FALSE(ProcessorSupport::popcntUsable(popcnt));
	EXPECT_FALSE(ProcessorSupport::popcntUsable(sse42));
	EXPECT_FALSE(ProcessorSupport::popcntUsable(0));
#if defined(__x86_64__) || defined(__i386__)
	__builtin_cpu_init();
	// The compiler's own processor query gives the expected answer. These builtins are used on x86
	// only, hence the condition around them.
	bool expect = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("sse4.2");
	EXPECT_EQ(ProcessorSupport().POPCNTenabled(), expect);
#endif
}

TEST(PopCountTest, ThirtyTwoBitCount) {
	EXPECT_EQ(popCount(0), 0);
	EXPECT_EQ(popCount(0xFFFFFFFFu), 32);
	EXPECT_EQ(popCount(1u << 31), 1);
	EXPECT_EQ(popCount(0x80000001u), 2);
	std::mt19937 rng(3);
	for (int t = 0; t < 500; t++) {
		uint32_t v = rng();
		ASSERT_EQ(popCount(v), naivePop(v));
	}
}
