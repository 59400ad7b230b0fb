// The read record and the quality conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "align/input/pat_test_util.h"
#include "qual.h"
#include "read.h"

namespace {

// Fills the forward sequence and the qualities, nothing else. The derived strings patRc and
// qualRev are built by finalize(), so a test has to call that before looking at them.
void setRead(Read& r, const char* letters, const char* quals) {
	r.patFw.installChars(letters, strlen(letters));
	r.qual.install(quals);
}

// Reversing ACGTN gives NTGCA and complementing that gives NACGT, so N is its own complement.
// Qualities are reversed without being changed.
TEST(ReadRecord, FinalizeBuildsReverseComplementAndReversedQualities) {
	Read r;
	setRead(r, "ACGTN", "ABCDE");
	r.finalize();
	EXPECT_EQ(dnaLetters(r.patRc), "NACGT");
	EXPECT_EQ(str(r.qualRev), "EDCBA");
	EXPECT_TRUE(r.repOk());

	// Refilled with a shorter read, the derived strings are replaced whole.
	r.reset();
	setRead(r, "GA", "!#");
	r.finalize();
	EXPECT_EQ(dnaLetters(r.patRc), "TC");
	EXPECT_EQ(str(r.qualRev), "#!");

	// An empty read has to finalize as well: the TC and #! left by the previous fill must not
	// survive as derived strings.
	r.reset();
	r.finalize();
	EXPECT_TRUE(r.empty());
	EXPECT_EQ(r.length(), 0u);
	EXPECT_TRUE(r.patRc.empty());
	EXPECT_TRUE(r.qualRev.empty());
}

TEST(ReadRecord, ResetKeepsMateAndClearsTheRest) {
	Read r;
	setRead(r, "ACG", "III");
	// The alternative sequence gets real letters along with the count in alts, so a reset that
	// dropped the count but left the string filled would fail below.
	r.altPatFw[0].installChars("AC", 2);
	r.alts = 1;
	r.filter = '1';
	r.rdid = 7;
	r.seed = 9;
	r.mate = 2;
	r.reset();
	EXPECT_EQ(r.mate, 2);
	EXPECT_EQ(r.filter, '?');
	EXPECT_EQ(r.alts, 0);
	EXPECT_EQ(r.rdid, 0u);
	EXPECT_EQ(r.seed, 0u);
	EXPECT_TRUE(r.altPatFw[0].empty());
	EXPECT_TRUE(r.patFw.empty());
	EXPECT_TRUE(r.qual.empty());
}

// The suffix is added unless the name already ends in that mate's own suffix. One for the other
// mate is kept, not replaced: r/2 as mate 1 becomes r/2/1. An empty name still gets its suffix.
TEST(ReadRecord, FixMateName) {
	struct Case {
		const char* name;
		int mate;
		const char* want;
	} cases[] = {
	    {"r/1", 1, "r/1"}, {"r", 1, "r/1"}, {"r/2", 1, "r/2/1"}, {"", 1, "/1"},
	    {"x", 2, "x/2"},   {"/2", 2, "/2"}, {"ab/1", 2, "ab/1/2"},
	};
	for (const Case& c : cases) {
		Read r;
		r.name.install(c.name);
		r.fixMateName(c.mate);
		EXPECT_EQ(str(r.name), c.want) << c.name << " mate " << c.mate;
	}
}

// Phred+64 input moves down by 31, so 'h' (104) becomes 'I' (73). Solexa input is converted by
// value: ';' is 59 - 64 = -5, which maps to Phred 1 and prints as 34, the double quote. The
// character 200 on the Solexa path gives the lowest quality and no error.
TEST(Quality, CharConversions) {
	struct Case {
		int c;
		bool solexa, phred64;
		int want;
	} cases[] = {
	    {'!', false, false, '!'}, {'~', false, false, '~'}, {'@', false, true, '!'}, {'h', false, true, 'I'},
	    {'@', true, false, '$'},  {';', true, false, '"'},  {'J', true, false, '+'}, {'h', true, false, 'I'},
	    {'6', true, false, '!'},  {200, true, false, '!'},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(charToPhred33(c.c, c.solexa, c.phred64), c.want) << c.c << " " << c.solexa << c.phred64;
	}
}

// '?' is 63, one below the 64 where that scale starts. Code 200 is reported as -56, its value as a
// signed 8-bit character.
TEST(Quality, CharConversionErrors) {
	EXPECT_EQ(errorOf([] { charToPhred33(10, false, false); }),
	          "Saw ASCII character 10 but expected 33-based Phred qual.\n");
	EXPECT_EQ(errorOf([] { charToPhred33(200, false, false); }),
	          "Saw ASCII character -56 but expected 33-based Phred qual.\n");
	EXPECT_EQ(errorOf([] { charToPhred33('?', false, true); }),
	          "Saw ASCII character 63 but expected 64-based Phred qual.\n"
	          "Try not specifying --solexa1.3-quals/--phred64-quals.\n");
	EXPECT_EQ(errorOf([] { charToPhred33(' ', true, false); }),
	          "Saw a space but expected an ASCII-encoded quality value.\n"
	          "Are quality values formatted as integers?  If so, try --integer-quals.\n");
}

// 40 + 33 is 73, 'I'. Large values are capped at '~' (126, Phred 93). A negative value is an error
// on the Phred scale but legal on the Solexa scale, where -20 gives Phred 0.
TEST(Quality, IntegerConversions) {
	EXPECT_EQ(intToPhred33(40, false), 'I');
	EXPECT_EQ(intToPhred33(100, false), '~');
	EXPECT_EQ(intToPhred33(-20, true), '!');
	EXPECT_EQ(intToPhred33(200, true), '~');
	EXPECT_EQ(intToPhred33(100000, true), '~');
	EXPECT_EQ(errorOf([] { intToPhred33(-1, false); }), "Saw negative Phred quality -1.\n");
}

TEST(Quality, SolexaMatchesFormulaAndKnownTable) {
	// Rounded values of 10 * log10(10^(s/10) + 1) for s from -10 to 11, stored at index s + 10.
	// For s = 0 this is 3.01, hence 3; from 10 upwards the rounded result equals s.
	const int head[] = {0, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9, 10, 10, 11};
	for (int s = -10; s <= 11; s++) EXPECT_EQ(solexaToPhred(s), head[s + 10]) << s;
	for (int s = 10; s <= 255; s++) EXPECT_EQ(solexaToPhred(s), s) << s;
	EXPECT_EQ(solexaToPhred(-11), 0);
	// Through the character path every Solexa value agrees with the rule.
	for (int c = 54; c < 128; c++) {
		EXPECT_EQ(charToPhred33(c, true, false), 33 + solexaToPhred(c - 64)) << c;
	}
}

TEST(Quality, TokenizeQualLine) {
	// One character less than the buffer holds, which leaves room for the terminating zero.
	std::string longLine(4095, '1');
	// The double blank before 20 adds no field, unlike the leading one. The empty second line is
	// passed over by the second call, which must return the long line.
	std::string path = tmpFile(" 40 30  20\n\n" + longLine + "XY\nnext\n");
	FILE* f = fopen(path.c_str(), "rb");
	FileBuf fb(f);
	char buf[4096];
	EList<std::string> toks;
	ASSERT_TRUE(tokenizeQualLine(fb, buf, sizeof(buf), toks));
	ASSERT_EQ(toks.size(), 4u);  // a leading blank gives one empty field
	EXPECT_EQ(toks[0], "");
	EXPECT_EQ(toks[3], "20");
	toks.clear();
	// The line of 4,095 characters is read whole; 'X' is lost, 'Y' stays.
	ASSERT_TRUE(tokenizeQualLine(fb, buf, sizeof(buf), toks));
	EXPECT_EQ(toks[0], longLine);
	EXPECT_EQ(fb.get(), 'Y');
	fclose(f);
	remove(path.c_str());
}

TEST(Quality, CountErrors) {
	Read r;
	r.name.install("r1");
	EXPECT_EQ(errorOf([&] { tooFewQualities(r.name); }),
	          "Error: Read r1 has more read characters than quality values.\n");
	EXPECT_EQ(errorOf([&] { tooManyQualities(r.name); }),
	          "Error: Read r1 has more quality values than read characters.\n");
	EXPECT_EQ(errorOf([&] { wrongQualityFormat(r.name); }),
	          "Error: Encountered one or more spaces while parsing the quality string for read r1.  If this is a "
	          "FASTQ file with integer (non-ASCII-encoded) qualities, try re-running with the --integer-quals "
	          "option.\n");
}

}  // namespace
