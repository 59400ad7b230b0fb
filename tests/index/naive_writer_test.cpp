// The test writer's files byte by byte on small texts whose images are known
// by hand: the index builder must produce exactly these bytes, so the
// loaders' tests stand for the builder's output only while they agree.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "index_test_util.h"

namespace {

std::string fileBytes(const std::string& path) {
	std::ifstream f(path.c_str(), std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Little words of a file, read in the host's order (the writer's default).
struct Words {
	std::string b;
	size_t at = 0;
	uint32_t next(int W) {
		uint32_t v = 0;
		memcpy(&v, b.data() + at, W);
		at += W;
		return v;
	}
};

// The k-mer tables of texts with short suffixes: each run of short suffixes
// is absorbed into the next k-mer present in the text, or into the last
// entry when none follows.
TEST_F(IndexDirTest, KmerTablesAbsorbShortSuffixesIntoTheNextPresentKmer) {
	struct Case {
		const char* seq;
		int ftabChars;
		std::vector<std::pair<uint32_t, uint32_t> > plain;    // (first entry, value) runs
		std::vector<std::pair<uint32_t, uint32_t> > escaped;  // (entry, pair)
		std::vector<uint32_t> eftab;
	} cases[] = {
	    // Rows ACG, CG, G, $: G and $ sort after CG, before nothing.
	    {"ACG", 2, {{0, 0}, {2, 1}, {7, 2}}, {{16, 0}}, {2, 4, 0, 0}},
	    // Shorter than k: every suffix goes to the last entry.
	    {"AC", 3, {{0, 0}}, {{64, 0}}, {0, 3, 0, 0, 0, 0}},
	    // Rows AC, C, TAC, $: C sorts before TA, the next k-mer present.
	    {"TAC", 2, {{0, 0}, {2, 1}, {13, 3}}, {{12, 0}, {16, 1}}, {1, 2, 3, 4}},
	};
	for (const Case& c : cases) {
		naive::Options opt;
		opt.ftabChars = c.ftabChars;
		opt.offRate = 0;
		opt.locals = false;
		naive::writeIndex(base(), {{"r", c.seq}}, opt);
		Words w{fileBytes(base() + ".1.zr2")};
		const uint32_t nk = 1u << (2 * c.ftabChars);
		w.at = 28 + 4 + 4 + 4 + 12 + 64 + 4 + 20;  // one sequence, fragment and side
		for (uint32_t i = 0; i <= nk; i++) {
			uint32_t want = 0;
			for (const auto& run : c.plain) {
				if (run.first <= i) want = run.second;
			}
			for (const auto& e : c.escaped) {
				if (e.first == i) want = 0xffffffffu - e.second;
			}
			EXPECT_EQ(w.next(4), want) << c.seq << " entry " << i;
		}
		for (uint32_t v : c.eftab) EXPECT_EQ(w.next(4), v) << c.seq;
		auto e = loadGlobal(base());
		EXPECT_EQ(e->ftabHi(nk), 1 + (uint32_t)strlen(c.seq)) << c.seq;
	}
}

// The whole primary and secondary file of ACG with k 2 and every row sampled.
TEST_F(IndexDirTest, AcgImageByteForByte) {
	naive::Options opt;
	opt.ftabChars = 2;
	opt.offRate = 0;
	opt.locals = false;
	naive::writeIndex(base(), {{"name", "ACG"}}, opt);
	Words w{fileBytes(base() + ".1.zr2")};
	const uint32_t head[] = {1, 3, 6, 2, 0, 2, 0xffffffffu, 1, 3, 1, 0, 0, 0};
	for (uint32_t v : head) EXPECT_EQ(w.next(4), v);
	EXPECT_EQ((uint8_t)w.b[w.at], 0x90);
	for (size_t i = 1; i < 64; i++) EXPECT_EQ(w.b[w.at + i], 0) << i;
	w.at += 64;
	const uint32_t tail[] = {0, 0, 1, 2, 3, 3};
	for (uint32_t v : tail) EXPECT_EQ(w.next(4), v);
	for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(w.next(4), i < 2 ? 0u : i < 7 ? 1u : 2u) << i;
	EXPECT_EQ(w.next(4), 0xffffffffu);
	const uint32_t eftab[] = {2, 4, 0, 0};
	for (uint32_t v : eftab) EXPECT_EQ(w.next(4), v);
	EXPECT_EQ(w.b.substr(w.at), std::string("name\n\0", 6));
	Words s{fileBytes(base() + ".2.zr2")};
	ASSERT_EQ(s.b.size(), 20u);
	for (uint32_t v : {1u, 0u, 1u, 2u, 3u}) EXPECT_EQ(s.next(4), v);
}

// A mirror window holds the forward window's text reversed, its fragments
// in reversed order with their forward offsets.
TEST_F(IndexDirTest, MirrorWindowsAreReversed) {
	naive::Options opt;
	opt.ftabChars = 2;
	opt.localFtabChars = 2;
	opt.entireReverse = true;
	naive::writeIndex(base(), {{"r", "ACCNNGT"}}, opt);
	Words w{fileBytes(base() + ".5.zr2")};
	w.at = 28;
	const uint32_t rec[] = {0, 0, 5};
	for (uint32_t v : rec) EXPECT_EQ(w.next(4), v);
	const uint32_t body[] = {1, 7, 2, 0, 0, 5, 2, 0, 0};
	for (uint32_t v : body) EXPECT_EQ(w.next(2), v);
	IndexLoadParams lp;
	lp.fw = false;
	HierEbwt<> h(base(), lp);
	h.loadIntoMemory(0, -1, true, true, true, true, false);
	SString<char> text;
	h._localEbwts[0][0]->restore(text);
	const uint8_t want[] = {3, 2, 1, 1, 0};  // TGCCA
	ASSERT_EQ(text.length(), 5u);
	for (int i = 0; i < 5; i++) EXPECT_EQ((int)text[i], (int)want[i]) << i;
	// The mirror's first two characters are GT at forward offset 5.
	uint16_t tidx = 9, off = 9, tl = 9;
	bool crossed = false;
	h._localEbwts[0][0]->joinedToTextOff(2, 0, tidx, off, tl, true, crossed);
	EXPECT_EQ(tidx, 0);
	EXPECT_EQ(off, 5);
	EXPECT_EQ(tl, 7);
	EXPECT_FALSE(crossed);
}

}  // namespace
