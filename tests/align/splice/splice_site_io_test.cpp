// Splice-site files: reading records into the database, writing them back,
// and which lines are passed over, skipped or refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "splice_test_util.h"

// The strand letter sets two flags: "." means forward but not canonical, while "+" and "-" are
// canonical. Text other than "+" or "." in these cases is taken as "-" and written back that way,
// so "x" and "++" do not survive a round trip.
TEST_F(SpliceDBTest, StrandLettersReadAndWritten) {
	struct Case {
		const char* strand;
		bool fw, canonical;
		const char* written;
	};
	const Case cases[] = {
	    {"+", true, true, "+"}, {"-", false, true, "-"}, {".", true, false, "."},
	    {"x", false, true, "-"}, {"++", false, true, "-"},
	};
	for (const Case& c : cases) {
		auto db = makeDB();
		readText(*db, std::string("chr2\t1000\t2000\t") + c.strand + "\n");
		// Serves as the search key and also receives the stored site, whose _fromFile and
		// _minReadId are checked next. Index 1 is chr2.
		SpliceSite s(1, 1000, 2000, c.fw, c.canonical);
		ASSERT_TRUE(db->getSpliceSite(s)) << c.strand;
		EXPECT_TRUE(s._fromFile);
		EXPECT_EQ(0u, s._minReadId);
		EXPECT_EQ(1u, db->size(1));
		EXPECT_EQ(std::string("chr2\t1000\t2000\t") + c.written + "\n", printed(*db)) << c.strand;
	}
}

TEST_F(SpliceDBTest, SkippedRecordsAndWhitespace) {
	struct Case {
		const char* what;
		std::string text;
		std::string printed;
	};
	// None of these inputs may print anything. Output is sorted by reference index, then position,
	// then strand with "+" before "-", whatever the input order. Left and right are the bases on
	// either side of the intron, so 9 and 11 enclose the single base 10.
	const std::vector<Case> cases = {
	    {"repeated record kept once", "chr1 5 9 +\nchr1 5 9 +\n", "chr1\t5\t9\t+\n"},
	    {"empty file", "", ""},
	    {"blank lines", "\n\n  \t\n\r\n", ""},
	    {"no newline at the end", "chr1 5 9 +\nchr2 7 9 -", "chr1\t5\t9\t+\nchr2\t7\t9\t-\n"},
	    {"CRLF line ends", "chr1 5   9\t.\r\nchr1 3 5 +\r\n", "chr1\t3\t5\t+\nchr1\t5\t9\t.\n"},
	    {"a header line", "#chrom\tleft\tright\tstrand\nchr1\t5\t9\t+\n", "chr1\t5\t9\t+\n"},
	    {"comments, blank lines and CRLF between records",
	     "# sites\r\n\r\nchr1 5 9 +\r\n#chr1 7 9 +\n \t\nchr2 7 9 -\n#",
	     "chr1\t5\t9\t+\nchr2\t7\t9\t-\n"},
	    {"blanks around and between the fields", " chr1 \t 5\t\t9  + \t\n", "chr1\t5\t9\t+\n"},
	    {"leading zeros", "chr1 00000000005 09 +\n", "chr1\t5\t9\t+\n"},
	    {"order within a reference", "chr1 500 900 -\nchr1 500 900 +\nchr1 100 2000 .\n",
	     "chr1\t100\t2000\t.\nchr1\t500\t900\t+\nchr1\t500\t900\t-\n"},
	    {"references in index order", "chr2 1 5 +\nchr1 9 11 +\n", "chr1\t9\t11\t+\nchr2\t1\t5\t+\n"},
	    {"one-base intron", "chr1 9 11 +\n", "chr1\t9\t11\t+\n"},
	    {"right at the last position", "chr1 10 4999 +\n", "chr1\t10\t4999\t+\n"},
	};
	for (const Case& c : cases) {
		auto db = makeDB();
		testing::internal::CaptureStderr();
		readText(*db, c.text);
		EXPECT_EQ("", testing::internal::GetCapturedStderr()) << c.what;
		EXPECT_EQ(c.printed, printed(*db)) << c.what;
		EXPECT_TRUE(db->repOk());
	}
}

TEST_F(SpliceDBTest, RecordsThatDoNotFitAreCountedInOneWarning) {
	// These lines are well formed but name a junction the index cannot hold, so they are dropped
	// and reading goes on, unlike the malformed lines tested further down.
	struct Case {
		const char* what;
		std::string text;
		std::string printed;
		const char* count;
	};
	// "chr 3 1 2" splits into four fields, name chr, left 3, right 1 and strand 2, and is dropped
	// because left is above right. Positions are 0-based, so 5000 is already outside a reference
	// whose last position is 4999. In the all-ones case both numbers fit in 32 bits, but left + 1
	// would wrap to 0 there. The blank that ends each count keeps "skipped 1 " from matching a
	// larger number such as 10.
	const std::vector<Case> cases = {
	    {"unknown reference", "chrX 1 2 +\nchr1 5 9 +\n", "chr1\t5\t9\t+\n", "skipped 1 "},
	    {"names are case-sensitive", "CHR1 1 5 +\n", "", "skipped 1 "},
	    {"the name is matched only up to its blank", "chr 3 1 2\n", "", "skipped 1 "},
	    {"left above right", "chr1 900 100 +\n", "", "skipped 1 "},
	    {"left equal to right", "chr1 900 900 +\n", "", "skipped 1 "},
	    {"empty intron: right just after left", "chr1 900 901 +\nchr1 900 902 +\n",
	     "chr1\t900\t902\t+\n", "skipped 1 "},
	    {"right at the reference's end", "chr2 10 5000 +\nchr2 10 20 -\n", "chr2\t10\t20\t-\n",
	     "skipped 1 "},
	    {"all ones", "chr1 4294967295 4294967295 +\n", "", "skipped 1 "},
	    {"several, counted together", "chrX 1 2 +\nchr1 5 9 +\nchr1 9 5 +\nchr3 1 2 -\n",
	     "chr1\t5\t9\t+\n", "skipped 3 "},
	};
	for (const Case& c : cases) {
		auto db = makeDB();
		testing::internal::CaptureStderr();
		readText(*db, c.text);
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(c.printed, printed(*db)) << c.what;
		EXPECT_NE(std::string::npos, err.find(c.count)) << c.what << ": " << err;
		EXPECT_NE(std::string::npos, err.find("sites.txt")) << c.what << ": " << err;
		// A single newline means a single warning, even when several records were dropped.
		EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << c.what << ": " << err;
	}
}

// A reference whose index name holds a description ("chr 3") is named
// "chr" in the files, as in the SAM records: such records are read and the
// written ones read back.
TEST_F(SpliceDBTest, ReferenceNamedUpToItsFirstBlank) {
	auto db = makeDB();
	testing::internal::CaptureStderr();
	readText(*db, "chr 10 20 +\n");
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
	// Index 2 is the reference whose full name holds the blank.
	SpliceSite s(2, 10, 20, true, true);
	EXPECT_TRUE(db->getSpliceSite(s));
	const std::string out = printed(*db);
	EXPECT_EQ("chr\t10\t20\t+\n", out);
	// A fresh database, so what it prints can come only from the text written by the first.
	auto back = makeDB();
	readText(*back, out);
	EXPECT_EQ(out, printed(*back));
}

// Any other line that is not four fields with whole numbers of 32 bits in
// the second and third ends the reading with an error naming the file and
// the line; nothing after it is read.
TEST_F(SpliceDBTest, LineThatIsNoRecordIsAnErrorNamingFileAndLine) {
	struct Case {
		const char* what;
		std::string text;
		int line;
		const char* why;  // after the colon
	};
	const std::string rec = "chr1 1 5 +\n";
	// Shared prefix for rows that check only which field is blamed, not the rest of the message.
	const char* const left = "left \"";
	const std::vector<Case> cases = {
	    {"a BED line of six fields", rec + "chr1\t100\t200\tj1\t0\t+\n", 2, "6 fields"},
	    {"five fields", "chr1 1 5 + x\n", 1, "5 fields"},
	    {"three fields", rec + "chr1 3 7\n" + rec, 2, "3 fields"},
	    {"a record across two lines", "chr1\n1 5 +\n", 1, "1 field"},
	    {"a header without '#'", "chrom left right strand\n" + rec, 1,
	     "left \"left\" is not a whole number from 0 to 4294967295"},
	    {"left not a number", rec + "\n# x\nchr1 abc 6 +\n", 4, left},
	    {"right negative", "chr1 5 -6 +\n", 1,
	     "right \"-6\" is not a whole number from 0 to 4294967295"},
	    {"a sign", "chr1 +5 9 +\n", 1, left},
	    {"right past 32 bits", "chr1 5 4294967296 +\n", 1, "right \"4294967296\""},
	    {"digits then junk", "chr1 12x 50 +\n", 1, left},
	    {"a comment after blanks", rec + "  # note\n", 2, "2 fields"},
	    {"CRLF lines counted", "#h\r\n\r\nchr1 5 x +\r\n", 3, "right \"x\" is not"},
	    {"binary bytes", std::string("chr1 1 5 +\n\x01\xff\x00 \x80 8 +\n", 22), 2, left},
	};
	for (const Case& c : cases) {
		auto db = makeDB();
		testing::internal::CaptureStderr();
		// Stays 0 if nothing is thrown, so a line accepted by mistake fails the comparison with 1.
		int thrown = 0;
		try {
			readText(*db, c.text);
		} catch (int e) {
			thrown = e;
		}
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(1, thrown) << c.what;
		// Position 0 requires the message to open the output, with nothing printed before it.
		// Since c.why ends the searched text, a row may give just the start of the reason.
		EXPECT_EQ(0u, err.find("Error: line " + std::to_string(c.line) +
		                       " of splice-site file \"sites.txt\" is not a splice-site record "
		                       "(reference name, left, right, strand): " + c.why))
		    << c.what << ": " << err;
		EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << c.what << ": " << err;
	}
}

TEST_F(SpliceDBTest, OutputReadBackRestoresEveryJunction) {
	auto first = makeDB();
	readText(*first, "chr2 10 300 +\nchr1 5 9 .\n");
	add(*first, 0, 1000, true, 100, {spl(30, 100, SPL_RC), spl(60, 200, SPL_UNKNOWN)}, 4);
	// Fifty bases from offset 0 end at 49, and the 7-base intron covers 50 to 56, so the junction
	// is written as 49 and 57.
	add(*first, 2, 0, true, 100, {spl(50, 7)}, 8);
	const std::string out = printed(*first);
	// The name holding a blank is written up to the blank, so it reads back.
	const std::string blankLine = "chr\t49\t57\t+\n";
	// Finding the line at exactly this position proves it is the last one, as its reference has
	// the highest index.
	ASSERT_EQ(out.size() - blankLine.size(), out.find(blankLine));
	// Known-site and novel-site input holding the same junctions.
	auto second = makeDB();
	readText(*second, out, false);
	// The second pass brings the same junctions with the other flag value and must add nothing,
	// which the equal output and sizes confirm.
	readText(*second, out, true);
	EXPECT_EQ(out, printed(*second));
	for (uint32_t ref = 0; ref < 3; ref++) EXPECT_EQ(first->size(ref), second->size(ref));
	EList<SpliceSite> l;
	second->getRightSpliceSites(0, 0, 100000, l);
	// One junction came from the text and two from the alignment added to reference 0. After
	// reading back, all three count as coming from a file.
	ASSERT_EQ(3u, l.size());
	for (size_t i = 0; i < l.size(); i++) EXPECT_TRUE(l[i]._fromFile);
}
