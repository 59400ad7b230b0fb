// Every read format: the same reads in every format give the same records,
// and each format's own syntax, trimming and errors.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "align/input/pat_test_util.h"

namespace {

// Feeds small inputs to the read parsers and compares what comes back, field by field. Most tests
// turn a string into a temporary file, run it through readAll under a PatternParams built by fmt,
// and hand the resulting Got records to expectReads; failing input goes through errorOf, which
// yields the message text instead. Tables of cases hold text beside the expected records or error,
// and the text doubles as the failure label. Where alternate sequences have to be seen, a test
// drives the per-thread source by hand.
const std::string kData = std::string(TOVRA_TEST_DATA) + "/reads/";

// Fields not set here keep the defaults of PatternParams. Callers change the returned copy, so a
// flag set for one case does not reach the next unless the same object is reused.
PatternParams fmt(int format, int trim5 = 0, int trim3 = 0) {
	PatternParams p;
	p.format = format;
	p.trim5 = trim5;
	p.trim3 = trim3;
	return p;
}

// Reads text written to a temporary file as one unpaired source.
std::vector<Got> readText(const PatternParams& p, const std::string& text) {
	std::string path = tmpFile(text);
	std::vector<Got> out = readAll(p, {path});
	// The file has to exist until readAll has collected the last read, so it is deleted only here.
	remove(path.c_str());
	return out;
}

// Runs readAll inside errorOf, so the caller gets the message and the reads are thrown away.
// Messages that quote the file path cannot be checked through this helper, because the path is not
// returned.
std::string errorOfText(const PatternParams& p, const std::string& text) {
	std::string path = tmpFile(text);
	std::string err = errorOf([&] { readAll(p, {path}); });
	remove(path.c_str());
	return err;
}

// Expected content of one unpaired read. It has no id, because expectReads takes the position in
// the list as the id.
struct Want {
	std::string name, seq, qual;
};

// Compares unpaired reads in order. Besides the three strings it requires ids 0, 1, 2 and so on,
// mate 0 and no pairing, so it does not fit tests of paired input.
void expectReads(const std::vector<Got>& got, const std::vector<Want>& want, const std::string& what) {
	// A size mismatch leaves this helper before got is indexed past its end. It returns from the
	// helper only; the calling test goes on with its next check.
	ASSERT_EQ(got.size(), want.size()) << what;
	for (size_t i = 0; i < want.size(); i++) {
		EXPECT_EQ(got[i].seq, want[i].seq) << what << " read " << i;
		EXPECT_EQ(got[i].qual, want[i].qual) << what << " read " << i;
		EXPECT_EQ(got[i].name, want[i].name) << what << " read " << i;
		EXPECT_EQ(got[i].id, i) << what << " read " << i;
		EXPECT_EQ(got[i].mate, 0) << what;
		EXPECT_FALSE(got[i].paired) << what;
	}
}

TEST(ReadFormats, SameReadsInEveryFormat) {
	const std::vector<std::string> seqs = {"ACGTNACGT", "GGNTC", "TTTT"};
	// The last string uses both ends of the printable Phred+33 range, '!' for 0 and '~' for 93, so
	// clamping or shifting in a parser would show.
	const std::vector<std::string> quals = {"IIIIHHHH#", "ABCDE", "!!~~"};
	const std::vector<std::string> fqNames = {"r1", "r2", "r3"};
	const std::vector<std::string> idNames = {"0", "1", "2"};
	// QSEQ has no single name field: the first seven fields are joined with '_' and the eighth
	// follows a '/'. Only the sixth field differs between these three reads.
	const std::vector<std::string> qseqNames = {"M_1_2_3_4_5_0/1", "M_1_2_3_4_6_0/1", "M_1_2_3_4_7_0/1"};
	auto wants = [&](const std::vector<std::string>& names, bool withQuals) {
		std::vector<Want> w;
		for (size_t i = 0; i < seqs.size(); i++) {
			// Formats without qualities must fill in 'I', Phred 40, once for each base, so the
			// fill has the length of the sequence.
			w.push_back({names[i], seqs[i], withQuals ? quals[i] : std::string(seqs[i].size(), 'I')});
		}
		return w;
	};
	expectReads(readAll(fmt(PAT_FASTQ), {kData + "reads.fq"}), wants(fqNames, true), "fastq");
	expectReads(readAll(fmt(PAT_TAB5), {kData + "reads.tab"}), wants(fqNames, true), "tab5");
	// The same file goes through both tabbed formats and must give equal records; they differ in
	// how a pair names its mates, which the Tabbed tests cover.
	expectReads(readAll(fmt(PAT_TAB6), {kData + "reads.tab"}), wants(fqNames, true), "tab6");
	expectReads(readAll(fmt(PAT_QSEQ), {kData + "reads.qseq"}), wants(qseqNames, true), "qseq");
	// Lower case and an ambiguity code are mixed in on purpose: "ACGTNacgt" must come out as
	// ACGTNACGT and the R of "GGRTC" as N, matching the sequences of the other formats.
	expectReads(readAll(fmt(PAT_CMDLINE), {"ACGTNacgt:IIIIHHHH#", "GGRTC:ABCDE", "TTTT:!!~~"}),
	            wants(idNames, true), "cmdline");
	expectReads(readAll(fmt(PAT_FASTA), {kData + "reads.fa"}), wants(fqNames, false), "fasta");
	expectReads(readAll(fmt(PAT_RAW), {kData + "reads.raw"}), wants(idNames, false), "raw");
}

// Bases and qualities must lose the same positions. Formats without qualities show 'I' for the
// bases that remain, and formats without names still number the read from 0.
TEST(ReadFormats, TrimmingInEveryFormat) {
	// ACGTAC with ABCDEF, 5' trim 2 and 3' trim 1: GTA with CDE.
	const std::vector<Want> want = {{"r", "GTA", "CDE"}};
	expectReads(readText(fmt(PAT_FASTQ, 2, 1), "@r\nACGTAC\n+\nABCDEF\n"), want, "fastq");
	expectReads(readText(fmt(PAT_TAB5, 2, 1), "r\tACGTAC\tABCDEF\n"), want, "tab");
	expectReads(readText(fmt(PAT_FASTA, 2, 1), ">r\nACGTAC\n"), {{"r", "GTA", "III"}}, "fasta");
	expectReads(readText(fmt(PAT_RAW, 2, 1), "ACGTAC\n"), {{"0", "GTA", "III"}}, "raw");
	expectReads(readAll(fmt(PAT_CMDLINE, 2, 1), {"ACGTAC:ABCDEF"}), {{"0", "GTA", "CDE"}}, "cmdline");
	expectReads(readText(fmt(PAT_QSEQ, 2, 1), "M\t1\t2\t3\t4\t5\t0\t1\tACGTAC\tABCDEF\t1\n"),
	            {{"M_1_2_3_4_5_0/1", "GTA", "CDE"}}, "qseq");
	// A 5' trim longer than the read leaves an empty read that is still
	// delivered and numbered.
	expectReads(readText(fmt(PAT_FASTQ, 10), "@a\nACGTAC\n+\nIIIIII\n@b\nAC\n+\nII\n"),
	            {{"a", "", ""}, {"b", "", ""}}, "fastq long trim");
}

TEST(ReadFormats, QualityEncodingsThroughFastq) {
	PatternParams p = fmt(PAT_FASTQ);
	p.phred64Quals = true;
	// Phred+64 characters are moved down by 31: '@' (64) is quality 0 and becomes '!', 'h' (104)
	// is 40 and becomes 'I', 'J' (74) is 10 and becomes '+'.
	expectReads(readText(p, "@r\nACG\n+\n@hJ\n"), {{"r", "ACG", "!I+"}}, "phred64");
	p = fmt(PAT_FASTQ);
	p.solexaQuals = true;
	// Solexa scores are converted by 10*log10(1 + 10^(q/10)) and rounded. '@' is 0 and gives 3.01,
	// so '$'; ';' is -5 and gives 1.19, so '"'; 10 and 40 stay 10 and 40, so '+' and 'I'.
	expectReads(readText(p, "@r\nACGT\n+\n@;Jh\n"), {{"r", "ACGT", "$\"+I"}}, "solexa");
	p = fmt(PAT_FASTQ);
	p.integerQuals = true;
	// Numbers are written as Phred+33 characters: 40 becomes 'I' and 10 becomes '+'. 100 would
	// pass the printable range, so it is capped at '~'.
	expectReads(readText(p, "@r\nACG\n+\n40 40 10\n@s\nA\n+\n100\n"), {{"r", "ACG", "II+"}, {"s", "A", "~"}},
	            "integer");
	// Here p is deliberately not rebuilt: integerQuals stays on, so the numbers are read as Solexa
	// scores. -20 converts to 0.04 and rounds to '!', while 10 stays '+'.
	p.solexaQuals = true;
	expectReads(readText(p, "@r\nAC\n+\n-20 10\n"), {{"r", "AC", "!+"}}, "solexa integer");
	p = fmt(PAT_TAB5);
	p.integerQuals = true;
	expectReads(readText(p, "r1\tACGT\t40 30 20 10\nr2\tA\t5\n"), {{"r1", "ACGT", "I?5+"}, {"r2", "A", "&"}},
	            "tab integer");
}

// Pins down what a FASTQ record may look like: blank input gives no reads, a sequence may run over
// several lines, CRLF and a missing final newline are accepted, and an empty name is replaced by
// the read id. A record without bases still comes out as an empty read and uses up an id, so the
// record after it is read normally.
TEST(Fastq, RecordSyntax) {
	struct Case {
		const char* text;
		std::vector<Want> want;
	} cases[] = {
	    {"", {}},
	    {"\n\n  \n", {}},
	    {"\n\n@r\nACGT\n+\nIIII\n", {{"r", "ACGT", "IIII"}}},
	    {"@r\nACGT\nACGT\n+\nIIIIIIII\n", {{"r", "ACGTACGT", "IIIIIIII"}}},
	    {"@r x\nacgtnRY.-\n+\nIIIIIIIII\n", {{"r x", "ACGTNNNN", "IIIIIIII"}}},  // '-' skipped, extra qual dropped
	    {"@r\r\nACGT\r\n+r\r\nIIII\r\n@s\r\nA\r\n+\r\nI", {{"r", "ACGT", "IIII"}, {"s", "A", "I"}}},
	    {"@\nAC\n+\nII\n@\nA\n+\nI\n", {{"0", "AC", "II"}, {"1", "A", "I"}}},
	    {"@e\n+\n\n@f\nA\n+\nI\n", {{"e", "", ""}, {"f", "A", "I"}}},
	    {"@e\n\n+\n@f\nA\n+\nI\n", {{"e", "", ""}, {"f", "A", "I"}}},
	};
	for (const Case& c : cases) expectReads(readText(fmt(PAT_FASTQ), c.text), c.want, c.text);
}

// The blank line after the first record is kept in that record's raw text, and the second starts
// exactly at its '@'. Together the two raw strings give back the whole input.
TEST(Fastq, RawRecordHoldsTheRecordText) {
	std::vector<Got> got = readText(fmt(PAT_FASTQ), "@a\nAC\n+\nII\n\n@b\nG\n+\nI\n");
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[0].raw, "@a\nAC\n+\nII\n\n");
	EXPECT_EQ(got[1].raw, "@b\nG\n+\nI\n");
}

// Messages are compared whole, so a change of wording fails here. The second case has a good first
// record, which shows that the leading '@' is checked for later records too.
TEST(Fastq, Errors) {
	const std::string notFastq = "Error: reads file does not look like a FASTQ file\n";
	struct Case {
		const char* text;
		std::string err;
	} cases[] = {
	    {">r\nACGT\n", notFastq},
	    {"@a\nAC\n+\nII\nb\nAC\n+\nII\n", notFastq},
	    {"@a\nACGT\n+\nIII\n", "Error: Read a has more read characters than quality values.\n"},
	    {"@a\nACGT\n+\n", "Error: Read a has more read characters than quality values.\n"},
	    {"@a\nACGT\n+\nIIIIII\n", "Error: Read a has more quality values than read characters.\n"},
	    {"@a\nACGT\n+\nII II\n",
	     "Error: Encountered one or more spaces while parsing the quality string for read a.  If this is a FASTQ "
	     "file with integer (non-ASCII-encoded) qualities, try re-running with the --integer-quals option.\n"},
	    {"@a\nAC\n+\nI\x01\n", "Saw ASCII character 1 but expected 33-based Phred qual.\n"},
	};
	for (const Case& c : cases) EXPECT_EQ(errorOfText(fmt(PAT_FASTQ), c.text), c.err) << c.text;

	PatternParams p = fmt(PAT_FASTQ);
	p.integerQuals = true;
	// Values are counted, not characters: "40 40" has five characters but only two qualities for
	// three bases.
	EXPECT_EQ(errorOfText(p, "@a\nACG\n+\n40 40\n"), "Error: Read a has more read characters than quality values.\n");
}

// Every field of an integer quality line must be a whole number: any other
// field makes its record malformed, in each format that reads such lines.
TEST(IntegerQualities, FieldThatIsNotAWholeNumberMakesTheRecordMalformed) {
	// Case keeps references to these two objects, so they must be named variables that live as
	// long as the table.
	PatternParams fq = fmt(PAT_FASTQ), tab = fmt(PAT_TAB5);
	fq.integerQuals = tab.integerQuals = true;
	struct Case {
		const PatternParams& p;
		std::string text;
		int record;  // 0: no error
		std::string qual;  // of the last read when there is no error
	} cases[] = {
	    {fq, "@a\nACG\n+\nx x x\n", 1, ""},
	    {fq, "@a\nAC\n+\n40 40\n@b\nACG\n+\n40 4x 40\n", 2, ""},
	    {fq, "@a\nAC\n+\n40 1.5\n", 1, ""},
	    {fq, "@a\nAC\n+\n0x10 40\n", 1, ""},
	    {fq, "@a\nAC\n+\n 40 40\n", 1, ""},  // a leading blank: an empty first field
	    {fq, "@a\nAC\n+\n+40 -0\n", 0, "I!"},
	    {fq, "@a\nAC\n+\n99999999999 40  \r\n", 0, "~I"},
	    {tab, "a\tACG\tx x x\n", 1, ""},
	    {tab, "a\tAC\t40 40\nb\tACG\t40 40 -\n", 2, ""},
	    {tab, "a\tACG\t40 40\n30\n", 0, "II?"},  // running on into the next line
	};
	for (const Case& c : cases) {
		// The path is kept here instead of calling errorOfText because the expected message quotes
		// it.
		std::string path = tmpFile(c.text);
		if (c.record == 0) {
			std::vector<Got> got;
			// Accepted input must also be silent. The accepted cases show a sign being allowed
			// ("+40 -0" gives "I!"), a huge number capped at '~', and trailing blanks with a
			// carriage return ignored.
			EXPECT_EQ(stderrOf([&] { got = readAll(c.p, {path}); }), "") << c.text;
			// Guards back() below, which may not be called on an empty vector.
			ASSERT_FALSE(got.empty()) << c.text;
			EXPECT_EQ(c.qual, got.back().qual) << c.text;
		} else {
			// Records are counted from 1, unlike read ids, so a bad second record is reported as
			// record 2 although its id would be 1.
			EXPECT_EQ(errorOf([&] { readAll(c.p, {path}); }),
			          "Error: record " + std::to_string(c.record) + " of read file \"" + path + "\" is malformed\n")
			    << c.text;
		}
		remove(path.c_str());
	}
}

// Each text holds one complete record and then stops after the sequence, after the name or right
// after '@'. The checks search for two pieces of the output rather than comparing it whole.
TEST(Fastq, RecordCutBeforePlusLineIsAnError) {
	for (const char* text : {"@a\nAC\n+\nII\n@b\nACGT\n", "@a\nAC\n+\nII\n@b", "@a\nAC\n+\nII\n@"}) {
		std::string err = errorOfText(fmt(PAT_FASTQ), text);
		EXPECT_NE(err.find("Error: reads file does not look like a FASTQ file\n"), std::string::npos) << text;
		EXPECT_NE(err.find("ends before its '+' line"), std::string::npos) << text;
	}
}

TEST(Fastq, Alternates) {
	PatternParams p = fmt(PAT_FASTQ);
	p.fuzzy = true;
	// A blank separates the main sequence from its alternates, and the quality line is split in
	// the same way. The second record has one alternate longer than the main sequence and one
	// shorter.
	std::string path = tmpFile("@r\nACGT TTTT\n+\nIIII HHHH\n@s\nACGT ACGTAA GA\n+\nIIII ABCDEF HH\n");
	// The caller owns the returned source and deletes it below. The per-thread source only refers
	// to it, so it must outlive the last nextReadPair call.
	PairedPatternSource* src = setupSources(p, {path});
	WrappedPatternSourcePerThread ps(*src);
	bool success = false, done = false, paired = false;
	ps.nextReadPair(success, done, paired, false);
	ASSERT_TRUE(success);
	// This reference is used only for the first read; after the next nextReadPair call the test
	// asks bufa() again.
	const Read& r = ps.bufa();
	EXPECT_EQ(dnaLetters(r.patFw), "ACGT");
	EXPECT_EQ(str(r.qual), "IIII");
	ASSERT_EQ(r.alts, 1);
	EXPECT_EQ(dnaLetters(r.altPatFw[0]), "TTTT");
	EXPECT_EQ(str(r.altQual[0]), "HHHH");
	ps.nextReadPair(success, done, paired, false);
	ASSERT_TRUE(success);
	ASSERT_EQ(ps.bufa().alts, 2);
	// The main sequence has four bases, so ACGTAA loses its first two and keeps GTAA, with CDEF
	// left of ABCDEF. GA is two bases short, so its qualities HH get two '!' in front.
	EXPECT_EQ(dnaLetters(ps.bufa().altPatFw[0]), "GTAA");  // lined up by the 3' end
	EXPECT_EQ(str(ps.bufa().altQual[0]), "CDEF");
	EXPECT_EQ(str(ps.bufa().altQual[1]), "!!HH");  // padded in front
	delete src;
	remove(path.c_str());

	// Five strings are one main sequence and four alternates, one above the limit of three.
	EXPECT_EQ(errorOfText(p, "@r\nA C G T A\n+\nI I I I I\n"),
	          "At most 3 alternate sequence strings permitted; offending read: r\n");
	p.integerQuals = true;
	// Integer qualities already use blanks between values, and the two options together are
	// refused with a message that names --fuzzy.
	EXPECT_NE(errorOfText(p, "@r\nA\n+\n40\n").find("--fuzzy"), std::string::npos);
}

// '#' and ';' lines are comments only ahead of the first '>'; after a header "#AC" adds AC to the
// sequence. The header is kept whole, blanks included. In the mixed case U and '.' add nothing,
// RYK gives NNN and the lone '-' gives an A, which makes 16 bases in all.
TEST(Fasta, RecordSyntax) {
	struct Case {
		const char* text;
		std::vector<Want> want;
	} cases[] = {
	    {"", {}},
	    {"\n>r\nACGT\n", {{"r", "ACGT", "IIII"}}},
	    {"# c\n;c\n>r1 sample 7\nAC\nGT\nA\n", {{"r1 sample 7", "ACGTA", "IIIII"}}},
	    {">r\nacgtn\nRYK\nACUG\nAC.GT\n-\n", {{"r", "ACGTNNNNACGACGTA", "IIIIIIIIIIIIIIII"}}},
	    {">\nAC\n>\nG\n", {{"0", "AC", "II"}, {"1", "G", "I"}}},
	    {">a\nAC\n#AC\n", {{"a", "ACAC", "IIII"}}},
	    {">a\r\nAC\r\nGT\r\n", {{"a", "ACGT", "IIII"}}},
	};
	for (const Case& c : cases) expectReads(readText(fmt(PAT_FASTA), c.text), c.want, c.text);
}

TEST(Fasta, EmptyRecordsAndErrors) {
	std::vector<Got> got;
	// An empty record followed by another is announced as skipped, yet it is still delivered and
	// takes id 0, so f gets id 1.
	std::string err = stderrOf([&] { got = readText(fmt(PAT_FASTA), ">e\n>f\nAC\n"); });
	EXPECT_EQ(err, "Warning: skipping empty FASTA read with name 'e'\n");
	expectReads(got, {{"e", "", ""}, {"f", "AC", "II"}}, "empty first");

	// A last record without sequence is dropped, with a word.
	err = stderrOf([&] { got = readText(fmt(PAT_FASTA), ">f\nAC\n>last\n"); });
	EXPECT_NE(err.find("skipping FASTA record 'last' without sequence"), std::string::npos);
	expectReads(got, {{"f", "AC", "II"}}, "empty last");

	const std::string notFasta = "Error: reads file does not look like a FASTA file\n";
	EXPECT_EQ(errorOfText(fmt(PAT_FASTA), "ACGT\n"), notFasta);
	// A file holding only comments and blank lines is an error, while a file of zero bytes gives
	// no reads and no error.
	EXPECT_EQ(errorOfText(fmt(PAT_FASTA), "#x\n\n"), notFasta);
	// The check applies to every file of the list.
	std::string good = tmpFile(">a\nAC\n"), bad = tmpFile("AC\n");
	EXPECT_EQ(errorOf([&] {
		          PatternParams p = fmt(PAT_FASTA);
		          PairedPatternSource* src = setupSources(p, {good, bad});
		          // Draining is expected to throw, so the source is held by a smart pointer that
		          // frees it while the exception unwinds.
		          std::unique_ptr<PairedPatternSource> own(src);
		          drain(*src);
	          }),
	          notFasta);
	remove(good.c_str());
	remove(bad.c_str());
}

// Each line with text is one read, and blank lines use no id. Leading blanks are skipped, a tab
// ends the sequence, and 'u' is read as A.
TEST(Raw, LinesAndErrors) {
	expectReads(readText(fmt(PAT_RAW), "ACGT\n\n  TTNN\nacgu\tname\nAC.GT\n"),
	            {{"0", "ACGT", "IIII"}, {"1", "TTNN", "IIII"}, {"2", "ACGA", "IIII"}, {"3", "ACGT", "IIII"}}, "raw");
	// The 5' trim counts characters, not bases: "A.CGT" loses 'A' and '.', which leaves CGT rather
	// than GT.
	expectReads(readText(fmt(PAT_RAW, 2), "A.CGT\nRYAC\n"), {{"0", "CGT", "III"}, {"1", "AC", "II"}}, "raw trim");
	// A later line without letters is delivered as an empty read, whereas a first line starting
	// with a digit is refused, as the last check of this test shows.
	expectReads(readText(fmt(PAT_RAW), "ACGT\n12\n"), {{"0", "ACGT", "IIII"}, {"1", "", ""}}, "no letters");
	const std::string notRaw = "Error: reads file does not look like a Raw file\n";
	EXPECT_EQ(errorOfText(fmt(PAT_RAW), ">r\nAC\n"), notRaw + "Reads file looks like a FASTA file; please use -f\n");
	EXPECT_EQ(errorOfText(fmt(PAT_RAW), "@r\nAC\n"), notRaw + "Reads file looks like a FASTQ file; please use -q\n");
	EXPECT_EQ(errorOfText(fmt(PAT_RAW), "1AC\n"), notRaw);
}

TEST(Tabbed, Pairs) {
	// The lists after the parameters are unpaired files, first mates, second mates and interleaved
	// input; pair lines go in the last one.
	std::vector<Got> got = readAll(fmt(PAT_TAB5), {}, {}, {}, {kData + "pairs.tab5"});
	ASSERT_EQ(got.size(), 2u);
	EXPECT_TRUE(got[0].paired);
	EXPECT_EQ(got[0].name, "p1");
	// A tab5 line has one name field, so both mates carry it. Tab6 has a name for each mate,
	// checked next.
	EXPECT_EQ(got[0].name2, "p1");
	EXPECT_EQ(got[0].seq2, "TTGG");
	EXPECT_EQ(got[0].qual2, "HHHH");
	EXPECT_EQ(got[1].id, 1u);

	got = readAll(fmt(PAT_TAB6), {}, {}, {}, {kData + "pairs.tab6"});
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[1].name, "p2/1");
	EXPECT_EQ(got[1].name2, "p2/2");

	// Blank lines between pair lines are skipped; a three-field line is one
	// unpaired read; an empty second name gets the id.
	std::string path = tmpFile("a\tACGT\tIIII\t\tTTGG\tHHHH\n\n\nr1\tAC\tII\n");
	got = readAll(fmt(PAT_TAB6), {}, {}, {}, {path});
	remove(path.c_str());
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[0].name2, "0");
	EXPECT_FALSE(got[1].paired);
	EXPECT_TRUE(got[1].seq2.empty());
	EXPECT_EQ(got[1].id, 1u);
}

TEST(Tabbed, FieldsAndMalformedLines) {
	// IUPAC letters are N and other letters A; a '.' or any other
	// non-letter is skipped and needs no quality; surplus qualities are
	// ignored.
	expectReads(readText(fmt(PAT_TAB5), "\tACGT\tIIII\nr\taCgNeR\tIIIIIIJ\nr\tAC.G-T\tABCDE\nr\t\tXYZ\nl\tA\tI"),
	            {{"0", "ACGT", "IIII"},
	             {"r", "ACGNAN", "IIIIII"},
	             {"r", "ACGT", "ABCD"},
	             {"r", "", ""},
	             {"l", "A", "I"}},
	            "fields");
	// Twenty bases surround one '.', and the quality field has one value for each base and none
	// for the '.'. Counting the '.' would wrongly report too few qualities.
	expectReads(readText(fmt(PAT_TAB5), "r1\tAC.GTACGTACGTACGTACGT\tIIIIIIIIIIIIIIIIIIII\n"),
	            {{"r1", "ACGTACGTACGTACGTACGT", "IIIIIIIIIIIIIIIIIIII"}}, "dot");
	EXPECT_EQ(errorOfText(fmt(PAT_TAB5), "r\tACGT\t\n"),
	          "Error: Read r has more read characters than quality values.\n");

	// A blank line between unpaired lines, a line with too few fields or a
	// last line cut inside its sequence ends the run, naming the file and
	// the record; trailing blank lines lose nothing.
	struct Case {
		const char* text;
		// In unpaired input an inner blank line counts as a record itself, so the first case fails
		// at record 2, the blank line, and not at b. Pair input skips such lines.
		int record;  // 0: no error
	} cases[] = {
	    {"a\tAC\tII\n\nb\tAC\tII\n", 2},
	    {"a\tAC\tII\nb\tAC\nc\tAC\tII\n", 2},
	    {"a\tAC\tII\nb\tAC\tII\nc\tAC", 3},
	    {"a\n", 1},
	    {"a\tAC\tII\n\n\n", 0},
	};
	for (const Case& c : cases) {
		std::string path = tmpFile(c.text);
		if (c.record == 0) {
			EXPECT_EQ(stderrOf([&] { readAll(fmt(PAT_TAB5), {path}); }), "") << c.text;
		} else {
			EXPECT_EQ(errorOf([&] { readAll(fmt(PAT_TAB5), {path}); }),
			          "Error: record " + std::to_string(c.record) + " of read file \"" + path + "\" is malformed\n")
			    << c.text;
		}
		remove(path.c_str());
	}
}

// Covers a full line with CRLF, an empty machine field and a read without bases. The last two only
// warn, and the empty read still comes back as the third record.
TEST(Qseq, Lines) {
	std::vector<Got> got;
	std::string err = stderrOf([&] {
		got = readText(fmt(PAT_QSEQ),
		               "M1\t7\t3\t11\t1034\t2045\t0\t1\tACGT.ACGT\tIIIIIIIII\t1\r\n"
		               "\t7\t3\t11\t1\t2\t0\t1\tAC\tII\t0\n"
		               "M\t1\t2\t3\t4\t5\t0\t1\t\t\t1\n");
	});
	ASSERT_EQ(got.size(), 3u);
	EXPECT_EQ(got[0].name, "M1_7_3_11_1034_2045_0/1");
	// Unlike the tabbed format, which skips it, QSEQ turns '.' into N, so the base keeps its place
	// and its quality.
	EXPECT_EQ(got[0].seq, "ACGTNACGT");
	EXPECT_EQ(got[0].filter, '1');
	EXPECT_EQ(got[1].name, "_7_3_11_1_2_0/1");
	EXPECT_EQ(got[1].filter, '0');
	EXPECT_TRUE(got[2].seq.empty());
	EXPECT_EQ(got[2].raw, "1\n");
	EXPECT_EQ(err,
	          "Warning: read had an empty name field\n"
	          "Warning: skipping empty QSEQ read with name 'M_1_2_3_4_5_0/1'\n");

	// Too few fields, the input ending before the filter flag, or qualities
	// without bases: the run ends, naming the file and the record.
	for (const char* text : {"M\t1\t2\t3\t4\t5\t0\t1\tAC\tII\t1\nM\t1\t2\t3\t4\t5\t0\nM\t1\t2\t3\t4\t5\t0\t1\tAC\tII\t1\n",
	                         "M\t1\t2\t3\t4\t5\t0\t1\tAC\tII\t1\nM\t1\t2\t3\t4\t5\t0\t1\tAC\tII\t",
	                         "M\t1\t2\t3\t4\t5\t0\t1\tAC\tII\t1\nM\t1\t2\t3\t4\t5\t0\t1\t\tII\t1\n"
	                         "M\t1\t2\t3\t4\t5\t0\t1\tAC\tII\t1\n"}) {
		// The first line of each text is well formed, so the error must name record 2 and not
		// simply the start of the file.
		std::string path = tmpFile(text);
		EXPECT_EQ(errorOf([&] { readAll(fmt(PAT_QSEQ), {path}); }),
		          "Error: record 2 of read file \"" + path + "\" is malformed\n");
		remove(path.c_str());
	}

	// No filter field after the qualities.
	const std::string noTab = "Error: QSEQ with name M_1_2_3_4_5_0/1 did not have tab after qualities\n";
	// The qualities are followed by a newline or by the end of input instead of a tab. This
	// message names the read, not the file and record.
	EXPECT_EQ(errorOfText(fmt(PAT_QSEQ), "M\t1\t2\t3\t4\t5\t0\t1\tAC\tII\nM\t1\t2\t3\t4\t5\t0\t1\tAC\tII\t1\n"), noTab);
	EXPECT_EQ(errorOfText(fmt(PAT_QSEQ), "M\t1\t2\t3\t4\t5\t0\t1\tAC\tII"), noTab);
}

// Cuts windows of len bases every freq bases and names them by the first word of the header and
// the window's offset. ACGTACG with 4 and 2 gives offsets 0 and 2; offset 4 would need an eighth
// base. Windows run across line breaks but not across headers, a record shorter than the window
// gives none, length 0 gives none, and step 0 gives one window for each record.
TEST(FastaSample, Windows) {
	struct Case {
		int len, freq;
		const char* text;
		std::vector<std::string> names, seqs;
	} cases[] = {
	    {4, 2, ">r1 x\nACGTACG\n", {"r1_0", "r1_2"}, {"ACGT", "GTAC"}},
	    {4, 1, ">c\nACG\nTA\n", {"c_0", "c_1"}, {"ACGT", "CGTA"}},
	    {3, 5, ">s\nAAAAACCCCCGG\n", {"s_0", "s_5"}, {"AAA", "CCC"}},
	    {3, 1, ">a\nAC\n>b\nrg-1.T\n", {"b_0", "b_1"}, {"NGN", "GNT"}},
	    {2, 1, "AC\n", {"0"}, {"AC"}},
	    {0, 1, ">a\nACGT\n", {}, {}},
	    {2, 0, ">a\nACGT\n>b\nGG\n", {"a_0", "b_0"}, {"AC", "GG"}},
	};
	for (const Case& c : cases) {
		PatternParams p = fmt(PAT_FASTA_CONT);
		p.sampleLen = c.len;
		p.sampleFreq = c.freq;
		std::vector<Got> got = readText(p, c.text);
		ASSERT_EQ(got.size(), c.names.size()) << c.text;
		for (size_t i = 0; i < got.size(); i++) {
			EXPECT_EQ(got[i].name, c.names[i]) << c.text;
			EXPECT_EQ(got[i].seq, c.seqs[i]) << c.text;
			EXPECT_EQ(got[i].id, i) << c.text;  // dense, whatever the step
		}
	}
}

TEST(FastaSample, LongWindowsAcrossTheRingEnd) {
	std::string seq;
	// The i / 5 term adds an extra step every five bases, so the text does not repeat every four
	// and a window off by a few bases is noticed.
	for (int i = 0; i < 3000; i++) seq += "ACGT"[(i * 7 + i / 5) % 4];
	for (int len : {1024, 1500}) {
		PatternParams p = fmt(PAT_FASTA_CONT);
		p.sampleLen = len;
		p.sampleFreq = 700;
		std::vector<Got> got = readText(p, ">s\n" + seq + "\n");
		// Both lengths give three windows, at 0, 700 and 1400: 1976 / 700 and 1500 / 700 are both
		// 2 in integer division, plus one for offset 0.
		ASSERT_EQ(got.size(), (size_t)((3000 - len) / 700 + 1));
		for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i].seq, seq.substr(i * 700, len)) << len;
	}
}

TEST(CommandLine, Entries) {
	// Only the first ':' separates bases from qualities, so "ACGT:II:JJ" has qualities "II:JJ",
	// cut to "II:J". Missing qualities are filled with 'I' and surplus ones dropped, where FASTQ
	// reports an error.
	expectReads(readAll(fmt(PAT_CMDLINE), {"ACGT", "ACGTACGT:ABC", "ACGT:ABCDEFG", "ACGT:II:JJ", ":II", "AC:"}),
	            {{"0", "ACGT", "IIII"},
	             {"1", "ACGTACGT", "ABCIIIII"},
	             {"2", "ACGT", "ABCD"},
	             {"3", "ACGT", "II:J"},
	             {"4", "", ""},
	             {"5", "AC", "II"}},
	            "entries");
	expectReads(readAll(fmt(PAT_CMDLINE, 0, 3), {"ACG", "ACG:ABCDE", "ACGTA"}),
	            {{"0", "", ""}, {"1", "", ""}, {"2", "AC", "II"}}, "trim 3");
	// 'E' is refused here and the message quotes the entry, although the tabbed format reads the
	// same letter as A.
	EXPECT_NE(errorOf([] { readAll(fmt(PAT_CMDLINE), {"ACET"}); }).find("ACET"), std::string::npos);
	EXPECT_EQ(errorOf([] { readAll(fmt(PAT_CMDLINE), {"ACGT:II I"}); }),
	          "Saw a space but expected an ASCII-encoded quality value.\n"
	          "Are quality values formatted as integers?  If so, try --integer-quals.\n");
	// The hex escape ends before 'I', which is not a hex digit, so the string holds the byte 1
	// followed by 'I'.
	EXPECT_EQ(errorOf([] { readAll(fmt(PAT_CMDLINE), {"ACGT:II\x01I"}); }),
	          "Saw ASCII character 1 but expected 33-based Phred qual.\n");
}

TEST(CommandLine, SkipIsLeftToTheWorker) {
	PatternParams p = fmt(PAT_CMDLINE);
	p.skip = 2;
	std::vector<Got> got = readAll(p, {"A", "C", "G", "T"});
	// All four entries arrive despite skip = 2. Leaving out the first two here would shift the ids
	// on which the worker's own skipping relies.
	ASSERT_EQ(got.size(), 4u);
	EXPECT_EQ(got[2].name, "2");
	EXPECT_EQ(got[2].id, 2u);  // a worker skipping ids below 2 aligns entry 2 first
}

// Entries are taken two at a time, so five entries make two pairs and the odd last one is dropped;
// a single entry gives no pair at all.
TEST(CommandLine, InterleavedPairs) {
	std::vector<Got> got = readAll(fmt(PAT_CMDLINE), {}, {}, {}, {"AC", "GG", "TT:#$", "CA", "A"});
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[0].name, "0");
	EXPECT_EQ(got[0].name2, "0");
	EXPECT_EQ(got[1].seq, "TT");
	EXPECT_EQ(got[1].qual, "#$");
	EXPECT_EQ(got[1].seq2, "CA");
	EXPECT_EQ(got[1].id, 1u);
	EXPECT_TRUE(readAll(fmt(PAT_CMDLINE), {}, {}, {}, {"AC"}).empty());
}

TEST(ReadFormats, PairRecordsOfSingleFormatsAreRefused) {
	for (int f : {PAT_FASTQ, PAT_FASTA, PAT_RAW, PAT_QSEQ, PAT_FASTA_CONT}) {
		PatternParams p = fmt(f);
		// Gives PAT_FASTA_CONT a usable window, so that the refusal comes from asking for pairs
		// and not from a sample length of zero.
		p.sampleLen = 2;
		p.sampleFreq = 1;
		std::string err = errorOf([&] { readAll(p, {}, {}, {}, {kData + "reads.fq"}); });
		EXPECT_NE(err.find("PatternSource.readPair()"), std::string::npos) << f;
	}
	PatternParams p;
	// No reader is registered for 9; the message must quote the number it was given.
	p.format = 9;
	EXPECT_EQ(errorOf([&] { readAll(p, {kData + "reads.fq"}); }), "Internal error; bad patsrc format: 9\n");
}

}  // namespace
