// Queries of a loaded FM index against brute force over the writer's text and
// suffix array: LF mapping (both counting paths), ranges of every short
// pattern, the k-mer table, offsets, walks, range LF mapping and restore.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "index_test_util.h"

namespace {

// Holds the expected answers for one image, built by plain counting over its suffix array. Each
// occ row has one entry more than there are rows, so occ[c][rows] is valid and gives the total for
// c.
template <typename index_t>
struct Oracle {
	// Kept by reference, so the image must outlive the oracle.
	const naive::Image& im;
	std::vector<int> bwtChar;                 // -1 at the $ row
	std::vector<std::vector<uint32_t> > occ;  // occ[c][r]: rows < r holding c

	explicit Oracle(const naive::Image& image) : im(image) {
		const size_t rows = im.sa.size();
		bwtChar.resize(rows);
		occ.assign(4, std::vector<uint32_t>(rows + 1, 0));
		for (size_t r = 0; r < rows; r++) {
			// The character of a row is the text character just before its suffix. The suffix at
			// offset 0 has none, and -1 equals no c below, so the $ row adds to no count.
			bwtChar[r] = im.sa[r] == 0 ? -1 : im.text[im.sa[r] - 1];
			for (int c = 0; c < 4; c++) occ[c][r + 1] = occ[c][r] + (bwtChar[r] == c ? 1 : 0);
		}
	}
	// For GATTACA, fchr of T is 5 and one T stands in the rows before row 1, so lf(1, 3) is 6.
	index_t lf(size_t r, int c) const { return (index_t)(im.fchr[c] + occ[c][r]); }
};

// Every row, character and counting path against the prefix counts.
template <typename index_t>
void checkRows(Ebwt<index_t>& e, const Oracle<index_t>& o) {
	const EbwtParams<index_t>& p = e.eh();
	const size_t rows = o.im.sa.size();
	ASSERT_EQ((size_t)p._bwtLen, rows);
	ASSERT_EQ(e._zOff, o.im.zOff);
	const bool hasPopcnt = ProcessorSupport().POPCNTenabled();
	// Path 0 counts without the POPCNT instruction and path 1 with it. Path 1 is left out on a
	// processor that lacks the instruction, since executing it there would fault.
	for (int path = 0; path < (hasPopcnt ? 2 : 1); path++) {
		e._popcntEnabled = path == 1;
		for (size_t r = 0; r < rows; r++) {
			SideLocus<index_t> l((index_t)r, p, e.ebwt());
			ASSERT_EQ(l.toBWRow(), (index_t)r);
			index_t ex[4] = {0, 0, 0, 0};
			// The call that yields all four images together has to agree with the four
			// single-character calls.
			e.mapLFEx(l, ex);
			for (int c = 0; c < 4; c++) {
				ASSERT_EQ(e.mapLF(l, c), o.lf(r, c)) << "row " << r << " c " << c << " path " << path;
				ASSERT_EQ(ex[c], o.lf(r, c));
			}
			// rowL and the mapLF form without a character have no answer at the $ row, so they are
			// asked about the other rows.
			if (o.bwtChar[r] >= 0) {
				ASSERT_EQ(e.rowL(l), o.bwtChar[r]);
				ASSERT_EQ(e.mapLF(l), o.lf(r, o.bwtChar[r]));
				index_t row = (index_t)r;
				// This form returns the character of the row and moves row to its LF image, so
				// both results are compared.
				ASSERT_EQ(e.mapLF1(row, l), o.bwtChar[r]);
				ASSERT_EQ(row, o.lf(r, o.bwtChar[r]));
			} else {
				index_t row = (index_t)r;
				// At the $ row it returns -1 and leaves row as it was.
				ASSERT_EQ(e.mapLF1(row, l), -1);
				ASSERT_EQ(row, (index_t)r);
			}
			for (int c = 0; c < 4; c++) {
				// With a character given, the image comes back when the row holds that character,
				// and ALL_ONES otherwise. The $ row holds none, so all four characters expect
				// ALL_ONES there.
				const index_t want = o.bwtChar[r] == c ? o.lf(r, c) : Ebwt<index_t>::ALL_ONES;
				ASSERT_EQ(e.mapLF1((index_t)r, l, c), want);
			}
		}
	}
	// Puts back the setting that fits this processor, because the checks that follow use the same
	// index.
	e._popcntEnabled = hasPopcnt;
}

// Offsets of every row, and walks that agree with them.
template <typename index_t>
void checkOffsets(const Ebwt<index_t>& e, const Oracle<index_t>& o, std::mt19937& rng) {
	const size_t rows = o.im.sa.size();
	for (size_t r = 0; r < rows; r++) {
		ASSERT_EQ(e.getOffset((index_t)r), (index_t)o.im.sa[r]) << "row " << r;
		// tryOffset may decline with ALL_ONES, which is accepted for any row. When it does answer,
		// the offset has to be the true one.
		const index_t t = e.tryOffset((index_t)r);
		if (t != Ebwt<index_t>::ALL_ONES) {
			ASSERT_EQ(t, (index_t)o.im.sa[r]);
		}
		const uint32_t k = rng() % 20;
		// Walking left k steps from a suffix at offset s ends at the row of the suffix at s - k:
		// offset 5 and k = 3 lead to offset 2. With k greater than s the walk would pass the text
		// start, so ALL_ONES is expected.
		const index_t w = e.walkLeft((index_t)r, (index_t)k);
		if (k <= o.im.sa[r]) {
			ASSERT_NE(w, Ebwt<index_t>::ALL_ONES);
			ASSERT_EQ(o.im.sa[w] + k, o.im.sa[r]);
		} else {
			ASSERT_EQ(w, Ebwt<index_t>::ALL_ONES);
		}
	}
	// Zero steps must succeed even from the $ row, where one step would already fail.
	ASSERT_EQ(e.walkLeft(e._zOff, 0), e._zOff);
}

// Ranges of every pattern up to maxLen by backward search, against counts of
// the pattern in the text; and the k-mer table against the same search.
template <typename index_t>
void checkPatterns(const Ebwt<index_t>& e, const Oracle<index_t>& o, int maxLen, std::mt19937& rng) {
	const std::vector<uint8_t>& t = o.im.text;
	const EbwtParams<index_t>& p = e.eh();
	// Starts with the rows that begin with the last character and narrows them one character at a
	// time to the left. The pattern must not be empty, as pat.back() is read first. The loop ends
	// early once the range is empty.
	auto search = [&](const std::vector<int>& pat, index_t& top, index_t& bot) {
		top = e.fchr()[pat.back()];
		bot = e.fchr()[pat.back() + 1];
		for (int i = (int)pat.size() - 2; i >= 0 && bot > top; i--) {
			// A range of one row goes through the single-row mapLF1 and wider ones through a pair
			// of loci, so the patterns exercise both ways of stepping.
			if (bot - top == 1) {
				SideLocus<index_t> l(top, p, e.ebwt());
				const index_t r = e.mapLF1(top, l, pat[i]);
				if (r == Ebwt<index_t>::ALL_ONES) {
					// The row does not hold the wanted character, so the range is made empty,
					// which also stops the loop.
					bot = top;
				} else {
					top = r;
					bot = r + 1;
				}
			} else {
				SideLocus<index_t> lt, lb;
				SideLocus<index_t>::initFromTopBot(top, bot, p, e.ebwt(), lt, lb);
				top = e.mapLF(lt, pat[i]);
				bot = e.mapLF(lb, pat[i]);
			}
		}
	};
	for (int L = 1; L <= maxLen; L++) {
		std::map<std::vector<int>, uint32_t> count;
		// Counts each window of L characters. A text shorter than L gives no window, and then
		// every pattern of that length expects 0.
		for (size_t i = 0; i + L <= t.size(); i++) count[std::vector<int>(t.begin() + i, t.begin() + i + L)]++;
		for (uint32_t v = 0; v < (1u << (2 * L)); v++) {
			std::vector<int> pat(L);
			// Reads v as L base-4 digits with the first character in the highest two bits. For L =
			// 3, v = 27 is 01 10 11 in binary and gives the codes 1, 2, 3.
			for (int j = 0; j < L; j++) pat[j] = (v >> (2 * (L - 1 - j))) & 3;
			index_t top, bot;
			search(pat, top, bot);
			const uint32_t want = count.count(pat) ? count[pat] : 0;
			ASSERT_EQ(bot > top ? (uint32_t)(bot - top) : 0u, want) << "length " << L << " pattern " << v;
		}
	}
	// k-mer table: random substrings and random k-mers, both orientations.
	const int k = p._ftabChars;
	for (int trial = 0; trial < 300; trial++) {
		std::vector<int> pat(k);
		// Odd trials take a k-mer from the text, so the table is asked for ones that do occur.
		// Even trials, and texts shorter than k, use random codes that may be absent.
		if (t.size() >= (size_t)k && (trial & 1)) {
			const size_t at = rng() % (t.size() - k + 1);
			for (int j = 0; j < k; j++) pat[j] = t[at + j];
		} else {
			for (int j = 0; j < k; j++) pat[j] = rng() & 3;
		}
		index_t top, bot;
		search(pat, top, bot);
		SDnaStringExpandable<> seq;
		for (int j = 0; j < k; j++) seq.append((char)pat[j]);
		index_t ftop = 7, fbot = 7;
		ASSERT_TRUE(e.ftabLoHi(seq, 0, false, ftop, fbot));
		// For an absent k-mer just the emptiness of the range is compared. The search stops at
		// whatever step emptied it, so its row need not equal the one from the table.
		if (bot > top) {
			ASSERT_EQ(ftop, top);
			ASSERT_EQ(fbot, bot);
		} else {
			ASSERT_EQ(ftop, fbot);
		}
		// The same k-mer stored back to front and looked up with the reverse flag set must give
		// the same range.
		SDnaStringExpandable<> rseq;
		for (int j = k - 1; j >= 0; j--) rseq.append((char)pat[j]);
		index_t rtop, rbot;
		ASSERT_TRUE(e.ftabLoHi(rseq, 0, true, rtop, rbot));
		ASSERT_EQ(rtop, ftop);
		ASSERT_EQ(rbot, fbot);
	}
	SDnaStringExpandable<> withN;
	// Code 4 in the middle is no base, so the lookup has to refuse and leave top and bot at their
	// preset values.
	for (int j = 0; j < k; j++) withN.append((char)(j == k / 2 ? 4 : 0));
	index_t top = 5, bot = 6;
	EXPECT_FALSE(e.ftabLoHi(withN, 0, false, top, bot));
	EXPECT_EQ(top, 5u);
	EXPECT_EQ(bot, 6u);
}

// Range LF mapping against the per-row form, for ranges around side ends.
template <typename index_t>
void checkRanges(const Ebwt<index_t>& e, const Oracle<index_t>& o, std::mt19937& rng) {
	const EbwtParams<index_t>& p = e.eh();
	const size_t rows = o.im.sa.size();
	EList<bool> masks[4];
	const uint32_t perSide = p._sideBwtLen;
	for (int trial = 0; trial < 400; trial++) {
		uint32_t top;
		if (trial % 3 == 0) {
			// Every third trial starts at a multiple of the side length or one or two rows before
			// it, for example at 383 for sides of 192. Subtracting from 0 wraps to a huge value,
			// which the bounds test below replaces with a random row.
			top = (uint32_t)((rng() % (rows / perSide + 1)) * perSide) - (rng() % 3);
		} else {
			top = rng() % rows;
		}
		if (top >= rows) top = rng() % rows;
		// Every fifth trial may span up to three sides' worth of rows; the others take 1 to 8
		// rows.
		uint32_t n = 1 + rng() % (trial % 5 == 0 ? 3 * perSide : 8);
		// Keeps top + n at or below the last row. With 16 rows, top 14 and n 5 become n 1; a top
		// on the last row gives n 0 and is skipped.
		if (top + n > rows - 1) n = (uint32_t)(rows - 1 > top ? rows - 1 - top : 0);
		// A range that holds the $ row is passed over, since its character is -1 and seen[c] below
		// has no such slot.
		if (n == 0 || (o.im.zOff >= top && o.im.zOff < top + n)) continue;
		SideLocus<index_t> lt, lb;
		SideLocus<index_t>::initFromTopBot((index_t)top, (index_t)(top + n), p, e.ebwt(), lt, lb);
		index_t upto[4] = {0, 0, 0, 0}, in[4] = {0, 0, 0, 0};
		// Fills three results for each character: upto is the LF image of top, in is the number of
		// rows of the range holding it, and masks flags those rows one by one.
		e.mapLFRange(lt, lb, (index_t)n, upto, in, masks);
		uint32_t seen[4] = {0, 0, 0, 0};
		for (uint32_t j = 0; j < n; j++) {
			const int c = o.bwtChar[top + j];
			// Exactly one of the four masks is set in each row, the one of the row's own
			// character.
			for (int d = 0; d < 4; d++) ASSERT_EQ(masks[d][j], d == c) << "row " << top + j;
			seen[c]++;
		}
		for (int c = 0; c < 4; c++) {
			// The mask lists are reused from trial to trial, so their size must follow n and not
			// keep an earlier, longer length.
			ASSERT_EQ(masks[c].size(), n);
			ASSERT_EQ(in[c], seen[c]);
			ASSERT_EQ(upto[c], o.lf(top, c));
		}
	}
}

// One index to build: text length, the two layout rates, and whether the writer uses the other
// byte order.
struct Shape {
	uint32_t len;
	int offRate, ftabChars;
	bool otherOrder;
};

// Readable names for the cases, in test names and in ctest's list.
std::string shapeName(const Shape& s) {
	return "len" + std::to_string(s.len) + "_offrate" + std::to_string(s.offRate) + "_ftab" +
	       std::to_string(s.ftabChars) + (s.otherOrder ? "_otherorder" : "");
}
// GoogleTest finds this by argument type and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const Shape& s, std::ostream* os) { *os << shapeName(s); }

class QueryTest : public IndexDirTest, public testing::WithParamInterface<Shape> {};

// Lengths around side ends (192 rows), sample intervals and k-mer sizes.
INSTANTIATE_TEST_SUITE_P(Lengths, QueryTest,
                         testing::Values(Shape{1, 0, 1, false}, Shape{2, 1, 2, false}, Shape{15, 4, 3, false},
                                         Shape{16, 4, 3, true}, Shape{17, 4, 2, false},
                                         Shape{190, 2, 4, false}, Shape{191, 3, 5, false},
                                         Shape{192, 4, 6, true}, Shape{383, 4, 4, false},
                                         Shape{384, 5, 3, false}, Shape{1000, 4, 10, true},
                                         Shape{2500, 6, 5, false}),
                         [](const testing::TestParamInfo<Shape>& i) { return shapeName(i.param); });

TEST_P(QueryTest, GlobalAgainstBruteForce) {
	const Shape s = GetParam();
	// The seed comes from the shape, so each case repeats the same text: length 1000 with offRate
	// 4 seeds 7004.
	std::mt19937 rng(s.len * 7 + s.offRate);
	naive::Options opt;
	opt.offRate = s.offRate;
	opt.ftabChars = s.ftabChars;
	opt.otherByteOrder = s.otherOrder;
	opt.locals = false;
	const naive::Written w = naive::writeIndex(base(), {{"r", randomSeq(rng, s.len)}}, opt);
	auto e = loadGlobal(base());
	Oracle<uint32_t> o(w.global);
	checkRows(*e, o);
	checkOffsets(*e, o, rng);
	// There are 4^L patterns of length L, so 4096 at length 6 but 256 at length 4. The shorter
	// limit keeps the long texts affordable.
	checkPatterns(*e, o, s.len < 500 ? 6 : 4, rng);
	checkRanges(*e, o, rng);
	// Restoring the text from the index must give back the joined text that the writer started
	// from.
	SString<char> text;
	e->restore(text);
	ASSERT_EQ(text.length(), w.joined.size());
	for (size_t i = 0; i < w.joined.size(); i++) ASSERT_EQ((int)text[i], (int)w.joined[i]);
}

// The worked example of the row layout: GATTACA.
TEST_F(IndexDirTest, GattacaRowsAndImages) {
	naive::Options opt;
	opt.offRate = 1;
	opt.ftabChars = 2;
	opt.locals = false;
	naive::writeIndex(base(), {{"g", "GATTACA"}}, opt);
	auto e = loadGlobal(base());
	// With the text end sorting after every letter, the suffixes come in the order 4, 1, 6, 5, 0,
	// 3, 2, 7. The whole text, at offset 0, is therefore row 4.
	EXPECT_EQ(e->_zOff, 4u);
	// GATTACA has three A, one C, one G and two T, and the running sums of these are the starts of
	// the character blocks.
	const uint32_t fchr[5] = {0, 3, 4, 5, 7};
	for (int c = 0; c < 5; c++) EXPECT_EQ(e->fchr()[c], fchr[c]);
	// Each line differs from the one before by the character of the previous row. Row 0 holds T,
	// so T moves from 5 to 6 in row 1. Rows 4 and 5 are equal because row 4 is the $ row and
	// counts for no character.
	const uint32_t images[8][4] = {{0, 3, 4, 5}, {0, 3, 4, 6}, {0, 3, 5, 6}, {0, 4, 5, 6},
	                               {1, 4, 5, 6}, {1, 4, 5, 6}, {1, 4, 5, 7}, {2, 4, 5, 7}};
	for (uint32_t r = 0; r < 8; r++) {
		SideLocus<uint32_t> l(r, e->eh(), e->ebwt());
		for (int c = 0; c < 4; c++) EXPECT_EQ(e->mapLF(l, c), images[r][c]) << r << " " << c;
	}
	uint32_t tops[4] = {0, 0, 0, 0}, bots[4] = {0, 0, 0, 0};
	// The two-row form gives the images of row 5 in tops and of row 7 in bots, the same as those
	// two lines of the table.
	e->mapLFEx(5, 7, tops, bots);
	const uint32_t wantTops[4] = {1, 4, 5, 6}, wantBots[4] = {2, 4, 5, 7};
	for (int c = 0; c < 4; c++) {
		EXPECT_EQ(tops[c], wantTops[c]);
		EXPECT_EQ(bots[c], wantBots[c]);
	}
	// No character stands before offset 0, so a single step left of the $ row has nowhere to go.
	EXPECT_EQ(e->walkLeft(e->_zOff, 1), 0xffffffffu);
	EXPECT_EQ(e->getOffset(e->_zOff), 0u);
}

// Empty windows, several fragments, and three full-size windows: every
// local index answers like its own brute force.
TEST_F(IndexDirTest, LocalWindowsAgainstBruteForce) {
	std::mt19937 rng(11);
	std::string big = randomSeq(rng, 140000);
	// These 500 gaps lie before 64256, where the second window starts, so they shorten the first
	// window alone.
	for (size_t i = 30000; i < 30500; i++) big[i] = 'N';
	std::string small = "NNNN" + randomSeq(rng, 300) + "NN" + randomSeq(rng, 50);
	naive::Options opt;
	opt.ftabChars = 6;
	const naive::Written w = naive::writeIndex(base(), {{"big", big}, {"allN", "NNNN"}, {"small", small}}, opt);
	// The sequence made of gaps alone is not kept, so index 1 below means "small", not "allN".
	ASSERT_EQ(w.kept.size(), 2u);
	auto h = loadHier(base());
	ASSERT_EQ(h->_localEbwts.size(), 2u);
	ASSERT_EQ(h->_localEbwts[0].size(), 3u);
	ASSERT_EQ(h->_localEbwts[1].size(), 1u);
	// The writer lists its windows in one flat row, so idx keeps counting across references while
	// k starts again for each.
	size_t idx = 0;
	for (size_t t = 0; t < 2; t++) {
		for (size_t k = 0; k < h->_localEbwts[t].size(); k++, idx++) {
			LocalEbwt<>& le = *h->_localEbwts[t][k];
			EXPECT_EQ(le._tidx, t);
			EXPECT_EQ(le._windowStart, k * local_index_step);
			ASSERT_FALSE(le.empty());
			Oracle<uint16_t> o(w.windows[idx]);
			// The full row and pattern checks run on the small window of 350 bases; the long
			// windows get the offset and range checks below.
			if (le.eh()._len < 1000) {
				checkRows(le, o);
				checkPatterns(le, o, 5, rng);
			}
			checkOffsets(le, o, rng);
			checkRanges(le, o, rng);
			SString<char> text;
			le.restore(text);
			ASSERT_EQ(text.length(), w.windows[idx].text.size());
			for (size_t i = 0; i < text.length(); i++) ASSERT_EQ((int)text[i], (int)w.windows[idx].text[i]);
		}
	}
	// The length counts bases without gaps: 65280 positions less the 500 N.
	EXPECT_EQ(h->_localEbwts[0][0]->eh()._len, 65280u - 500u);
	EXPECT_EQ(h->_localEbwts[0][1]->eh()._len, 65280u);
	// Lookups by offset, with the later window taking the overlap.
	EXPECT_EQ(h->getLocalEbwt(0, 64255), h->_localEbwts[0][0]);
	// Position 64256 lies in both the first window, which reaches 65279, and the second, which
	// begins there.
	EXPECT_EQ(h->getLocalEbwt(0, 64256), h->_localEbwts[0][1]);
	// 3 * 64256 is 192768, past the 140000 letters of the sequence, and no reference has number 7
	// below; both give null.
	EXPECT_EQ(h->getLocalEbwt(0, 3 * 64256), nullptr);
	EXPECT_EQ(h->getLocalEbwt(7, 0), nullptr);
	EXPECT_EQ(h->prevLocalEbwt(h->_localEbwts[0][0]), nullptr);
	EXPECT_EQ(h->prevLocalEbwt(h->_localEbwts[0][1]), h->_localEbwts[0][0]);
	EXPECT_EQ(h->nextLocalEbwt(h->_localEbwts[0][1]), h->_localEbwts[0][2]);
	EXPECT_EQ(h->nextLocalEbwt(h->_localEbwts[0][2]), nullptr);
}

}  // namespace
