// The three string classes against std::string as oracle, their growth rule,
// the nucleotide conversions, the free helpers and decimal formatting.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "sstring.h"

namespace {

// The numbers 1024 and 2 enter the growth rule: a request for n elements that needs a new buffer
// gives a capacity of (n + 1024) * 2.
typedef SStringExpandable<char, 1024, 2> Str;
typedef SDnaStringExpandable<1024, 2> Dna;

// buf() is null until something is allocated, and a std::string must not be built from a null
// pointer.
std::string text(const Str& s) { return std::string(s.buf() ? s.buf() : "", s.length()); }

// Writes each stored code as a digit, so a sequence can be compared without going through its
// letters.
std::string codes(const Dna& d) {
	std::string r;
	for (size_t i = 0; i < d.length(); i++) r += (char)('0' + d[i]);
	return r;
}

}  // namespace

TEST(SStringTest, InstallAssignAndResize) {
	SString<char> s("hello");
	EXPECT_STREQ(s.toZBuf(), "hello");
	EXPECT_EQ(s.length(), 5u);

	// Installing or assigning nothing keeps the old text.
	s.install("", 0);
	s = std::string();
	SString<char> empty;
	s = empty;
	EXPECT_STREQ(s.toZBuf(), "hello");

	s = std::string("ab");
	EXPECT_STREQ(s.toZBuf(), "ab");
	const SString<char>& self = s;
	s = self;  // self-assignment keeps the text
	EXPECT_STREQ(s.toZBuf(), "ab");

	SString<char> copy(s);  // a copy owns its own buffer
	// The value comes first and the index second, here and in the other string classes.
	copy.set('z', 0);
	EXPECT_STREQ(s.toZBuf(), "ab");
	EXPECT_STREQ(copy.toZBuf(), "zb");
	EXPECT_TRUE(sstr_eq(s, std::string("ab")));

	s.resize(0);
	EXPECT_TRUE(s.empty());
	// Resizing to zero leaves no buffer, yet toZBuf still returns a valid empty C string.
	EXPECT_EQ(s.buf(), nullptr);
	EXPECT_STREQ(s.toZBuf(), "");
	s.resize(3);
	for (size_t i = 0; i < 3; i++) s[i] = (char)('x' + i);
	EXPECT_STREQ(s.toZBuf(), "xyz");
}

TEST(SStringTest, ReverseAndWindowsMatchStdReverse) {
	const std::string base = "0123456789a";
	struct Win {
		// Offset and length pairs: the whole text, empty windows at both ends, odd and even
		// lengths, and a window that ends on the last character.
		size_t off, len;
	} wins[] = {{0, 11}, {0, 0}, {11, 0}, {3, 1}, {2, 5}, {4, 6}, {0, 2}, {9, 2}};
	for (const Win& w : wins) {
		SString<char> s(base);
		s.reverseWindow(w.off, w.len);
		std::string want = base;
		std::reverse(want.begin() + w.off, want.begin() + w.off + w.len);
		EXPECT_STREQ(s.toZBuf(), want.c_str()) << w.off << "+" << w.len;
	}
	for (size_t n = 0; n <= 4; n++) {
		std::string t = base.substr(0, n);
		SString<char> s(t);
		s.reverse();
		std::reverse(t.begin(), t.end());
		EXPECT_STREQ(s.toZBuf(), t.c_str());
	}
}

TEST(SStringExpandableTest, GrowthRuleAndNoAllocationWhenEmpty) {
	Str s;
	EXPECT_STREQ(s.toZBuf(), "");
	EXPECT_STREQ(s.toZBufXForm("ACGTN"), "");
	EXPECT_EQ(s.buf(), nullptr);  // the views of an empty string allocate nothing
	s.install("", 0);
	// Trimming more than the string holds is allowed at the end and leaves it empty; trimBegin
	// instead asserts its bound.
	s.trimEnd(5);
	EXPECT_EQ(s.buf(), nullptr);

	s.append('x');
	// (1 + 1024) * 2 = 2050.
	EXPECT_EQ(s.capacity(), 2050u);
	std::string big(3000, 'q');
	s.install(big.c_str(), big.size());
	// (3000 + 1024) * 2 = 8048: the size asked for counts, not the old capacity.
	EXPECT_EQ(s.capacity(), 8048u);
	EXPECT_EQ(text(s), big);
	s.clear();
	s.install("abc");
	EXPECT_EQ(s.capacity(), 8048u);  // never shrinks
	s.install("", 0);
	EXPECT_TRUE(s.empty());
}

TEST(SStringExpandableTest, EditsMatchStdString) {
	// Random edits applied to both, compared after every step.
	std::mt19937 rng(5);
	// s is the string under test and o the oracle; each case must apply the same edit to both.
	Str s;
	std::string o;
	for (int step = 0; step < 3000; step++) {
		int op = (int)(rng() % 8);
		size_t n = rng() % 40;
		std::string piece(n, 'a' + (char)(rng() % 26));
		switch (op) {
			case 0: s.append(piece.c_str(), n); o += piece; break;
			case 1: s.append(piece.c_str()); o += piece; break;
			// An empty piece is skipped, since its piece[0] is a NUL, which would cut the C string
			// view short.
			case 2: if (n > 0) { s.append(piece[0]); o += piece[0]; } break;
			// k runs from 0 up to and including the length, so removing everything is covered
			// without breaking trimBegin's precondition.
			case 3: { size_t k = o.empty() ? 0 : rng() % (o.size() + 1); s.trimBegin(k); o.erase(0, k); break; }
			// n may exceed the length, so the oracle clamps to 0 by hand where trimEnd does so
			// itself.
			case 4: s.trimEnd(n); o.resize(n < o.size() ? o.size() - n : 0); break;
			case 5: if (!o.empty()) { size_t i = rng() % o.size(); s.remove(i); o.erase(i, 1); } break;
			// Replacing the text is made ten times rarer than the other edits, which lets the
			// string grow long between replacements.
			case 6: if (rng() % 10 == 0) { s.install(piece.c_str(), n); o = piece; } break;
			case 7: s.reverse(); std::reverse(o.begin(), o.end()); break;
		}
		ASSERT_EQ(text(s), o) << "step " << step << " op " << op;
		// Asking for the C string after each step also shows that writing its terminator does not
		// disturb later edits.
		ASSERT_STREQ(s.toZBuf(), o.c_str());
	}
}

TEST(SStringExpandableTest, ResizeKeepsOldElements) {
	Str s("abcdef");
	s.resize(2);
	EXPECT_EQ(text(s), "ab");
	// The shorter resize changed only the length, so c to f are still in the buffer and come back
	// into view.
	s.resize(6);  // nothing was cleared
	EXPECT_EQ(text(s), "abcdef");
	s.resize(5000);  // growth carries the elements over
	EXPECT_EQ(std::string(s.buf(), 6), "abcdef");
	EXPECT_EQ(s.capacity(), (5000u + 1024u) * 2u);
}

TEST(SStringExpandableTest, AssignReverseCompareAndPrint) {
	Str a("hello"), b, c;
	b = a;
	EXPECT_FALSE(a != b);
	c.installReverse(a);
	EXPECT_EQ(text(c), "olleh");
	EXPECT_TRUE(a != c);
	// Source and target are the same buffer here, so a plain front-to-back copy would overwrite
	// characters not yet read.
	c.installReverse(c);  // in place
	EXPECT_EQ(text(c), "hello");
	const Str& self = a;
	a = self;
	EXPECT_EQ(text(a), "hello");
	a.append(a[0]);  // the element survives the string's growth
	EXPECT_EQ(text(a), "helloh");
	Str copy(a);
	copy.set('J', 0);
	EXPECT_EQ(text(a), "helloh");
	b = std::string("xy");
	std::ostringstream os;
	os << b << "|" << Str();
	EXPECT_EQ(os.str(), "xy|");

	SStringExpandable<unsigned int, 1024, 2> words;
	words.resize(3);
	words.wbuf()[2] = 0xdeadbeefu;
	// 4000 exceeds the first capacity of (3 + 1024) * 2 = 2054, so the buffer is replaced. The
	// value at index 2 survives only if the copy is measured in elements, not in bytes.
	words.resize(4000);
	EXPECT_EQ(words.buf()[2], 0xdeadbeefu);
	EXPECT_EQ(words.capacity(), (4000u + 1024u) * 2u);
}

TEST(SDnaStringTest, LettersColoursAndCodes) {
	Dna d;
	d.installChars("acgtn-", 6);
	// A, C, G, T and N become 0 to 4 in either case, and a gap becomes 0. The gap is therefore
	// lost: it reads back as A.
	EXPECT_EQ(codes(d), "012340");
	EXPECT_STREQ(d.toZBuf(), "ACGTNA");
	EXPECT_EQ(d.toChar(4), 'N');

	d.install("GATTACA", true, false);
	EXPECT_EQ(codes(d), "2033010");
	// With the last flag set the text holds colours: digits stand for themselves and a dot becomes
	// 4.
	d.install("0123.", true, true);
	EXPECT_EQ(codes(d), "01234");
	// Codes are measured with strlen, so an A (code 0) ends them.
	const char raw[] = {3, 2, 4, 0, 1, 0};
	d.install(raw, false, false);
	EXPECT_EQ(codes(d), "324");
	d.installChars(std::string("TTN"));
	d.appendChar('g');
	// append takes a code, so 1 adds a C, whereas appendChar takes a letter.
	d.append((char)1);
	EXPECT_STREQ(d.toZBuf(), "TTNGC");
	// Stores code 4, an N, at index 0.
	d.set(4, 0);
	EXPECT_STREQ(d.toZBuf(), "NTNGC");

	std::ostringstream os;
	os << d;
	EXPECT_EQ(os.str(), "NTNGC");

	Dna e;
	e = d;
	EXPECT_EQ(codes(e), codes(d));
	EXPECT_TRUE(sstr_eq(e, d));
	Dna f(d);
	EXPECT_STREQ(f.toZBuf(), "NTNGC");
}

TEST(SDnaStringTest, ReverseComplement) {
	// comp is the text reversed with 0 and 3 swapped, 1 and 2 swapped and 4 kept: 01234 reversed
	// is 43210, which becomes 40123. rev is the reversal alone, as for colours.
	struct Case {
		std::string in, comp, rev;
	} cases[] = {
	    {"01234", "40123", "43210"},
	    {"2", "1", "2"},
	    {"", "", ""},
	    {"0011", "2233", "1100"},
	    {"40", "34", "04"},
	};
	for (const Case& c : cases) {
		Dna d;
		for (char ch : c.in) d.append((char)(ch - '0'));
		Dna src(d);
		d.reverseComp(false);
		EXPECT_EQ(codes(d), c.comp) << c.in;
		Dna r;
		// src must still hold the input here; it is reversed in place only afterwards.
		r.installReverseComp(src);
		EXPECT_EQ(codes(r), c.comp) << c.in;
		src.reverseComp(true);
		EXPECT_EQ(codes(src), c.rev) << c.in;
		// Reverse complement twice is the identity.
		d.reverseComp(false);
		EXPECT_EQ(codes(d), c.in);
	}
}

TEST(SStringFreeTest, EqualityAndPrintUptoWs) {
	EXPECT_TRUE(sstr_eq(Str(), SString<char>()));
	EXPECT_TRUE(sstr_eq(Str("abc"), SString<char>("abc")));
	EXPECT_FALSE(sstr_eq(Str("abc"), Str("abd")));
	EXPECT_FALSE(sstr_eq(Str("ab"), Str("abc")));
	EXPECT_TRUE(sstr_neq(Str("ab"), std::string("ba")));
	EXPECT_EQ(sstr_len(std::string("four")), 4u);
	EXPECT_EQ(Class_sstr_len<Str>::sstr_len(Str("xyz")), 3u);
	EXPECT_STREQ(sstr_to_cstr(std::string("zt")), "zt");
	// The byte has to come back unsigned: as a signed char 250 would read as -6.
	const unsigned char bytes[] = {0, 3, 250};
	EXPECT_EQ(get_uint8(bytes, 2), 250);

	struct Case {
		const char* name;
		bool chop;
		const char* want;
	} cases[] = {
	    {"read1 extra words", true, "read1"},
	    {"read1\tx", true, "read1"},
	    {"read1", true, "read1"},
	    {"read1 extra", false, "read1 extra"},
	    {" lead", true, ""},
	};
	for (const Case& c : cases) {
		// Starting with one character shows that printUptoWs appends and does not replace.
		Str dst("@");
		printUptoWs(dst, Str(c.name), c.chop);
		EXPECT_EQ(text(dst), std::string("@") + c.want) << c.name;
	}
}

namespace {

template <typename T>
void expectItoa(T v) {
	// Room for the longest 64-bit result: 20 characters, sign included, plus the terminator.
	char buf[32];
	char* end = itoa10<T>(v, buf);
	EXPECT_STREQ(buf, std::to_string(v).c_str());
	EXPECT_EQ(end, buf + strlen(buf));
	EXPECT_EQ(*end, '\0');
}

template <typename T>
void itoaSweep() {
	std::mt19937_64 rng(13);
	expectItoa<T>(0);
	expectItoa<T>(std::numeric_limits<T>::max());
	// For signed types the smallest value has no positive counterpart in T, so simply negating it
	// would overflow.
	expectItoa<T>(std::numeric_limits<T>::min());
	for (int i = 0; i < 300; i++) {
		// The random shift of 0 to 63 bits spreads the values over all lengths; unshifted 64-bit
		// draws would nearly all have 19 or 20 digits.
		T v = (T)(rng() >> (rng() % 64));
		expectItoa<T>(v);
	}
}

}  // namespace

TEST(Itoa10Test, MatchesStdToString) {
	itoaSweep<int>();
	itoaSweep<long>();
	itoaSweep<long long>();
	itoaSweep<unsigned int>();
	itoaSweep<unsigned long>();
	itoaSweep<unsigned long long>();
	char buf[32];
	// The returned pointer is at the terminator, so the difference is the text length: sign plus
	// two digits.
	EXPECT_EQ(itoa10<int>(-45, buf) - buf, 3);
	EXPECT_STREQ(buf, "-45");
	EXPECT_EQ(itoa10<unsigned int>(4294967295u, buf) - buf, 10);
	EXPECT_EQ(itoa10<unsigned long long>(18446744073709551615ull, buf) - buf, 20);
}

#ifndef NDEBUG
TEST(SStringDeathTest, PreconditionsAreAsserted) {
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The check's own message goes to standard output; the platform's
	// report on standard error names the failing operation.
	EXPECT_DEATH({ Str s("ab"); s.trimBegin(3); }, "sstring.h:[0-9]+: .*trimBegin");
	// The index equal to the length is already refused, although a C string has its terminator
	// there.
	EXPECT_DEATH({ Str s("ab"); (void)s[2]; }, "sstring.h:[0-9]+: .*operator\\[\\]");
	// Codes run from 0 to 4, so 5 is the first one refused.
	EXPECT_DEATH({ Dna d; const char bad[] = {5}; d.install(bad, 1); }, "sstring.h:[0-9]+: .*install");
	EXPECT_DEATH({ Dna d; d.installChars("ACGR", 4); }, "assert_in|installChars");
}
#endif
