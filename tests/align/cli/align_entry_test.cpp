// The tovra-align program's entry: positional arguments, the version block,
// argument files and every row of the error table, run as a process.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "align_cli_util.h"

using namespace aligncli;

namespace {

// Tests here drive the program through align and judge it by exit status, captured streams and the
// files it leaves. scratch_ is reached from a static function, so it is not one per test object;
// outputs land in a directory reached through path(), and the tests give them distinct names.
class AlignEntry : public DemoIndexSuite {
protected:
	static Outcome align(const std::string& args) { return scratch_->align(args); }
};

// The demo's first mates hold 60 records, and the SAM record counts expected below rest on that
// number.
const std::string kReads = kDemo + "/reads_1.fq";

bool has(const std::string& text, const std::string& part) {
	return text.find(part) != std::string::npos;
}

}  // namespace

// Each row is one process run that must exit with status 1. The rows differ in what reaches
// standard error and in whether the internal exception line follows. The unwritable output row
// builds its text with strerror, so it compares against the system's own wording.
TEST_F(AlignEntry, ErrorsOfTheEntry) {
	const std::string internal = "Error: Encountered internal Zorlen 2 exception (#1)\n";
	struct Case {
		const char* what;
		std::string args;
		std::vector<std::string> want;  // parts of standard error, in order
		// Checked in both directions: a false here demands that the exception line is absent,
		// which separates plain usage errors from those reported with the command line.
		bool internalLine;
	} cases[] = {
	    {"nothing given", "", {"No index, query, or output file specified!\n", "Usage:"}, false},
	    {"index only", "-x idx", {"Usage:", "***\nError: Must specify at least one read input with -U/-1/-2\n"},
	     false},
	    {"read list of commas", "-x idx ,,,", {"Tokenized query file list was empty!\n", "Usage:"},
	     false},
	    {"-A alone is an unknown option", "-A", {"Usage:", internal, "Command: "}, true},
	    {"extra parameter", "-x idx -U " + kReads + " -S o.sam extra",
	     {"Extra parameter(s) specified: \"extra\"\n", internal}, true},
	    {"extra parameters with mates",
	     "-x idx -1 " + kReads + " -2 " + kReads + " -S o.sam e1 e2",
	     {"Extra parameter(s) specified: \"e1\", \"e2\"\n",
	      "Note that if <mates> files are specified using -1/-2, a <singles> file cannot\n"
	      "also be specified.  Please run zorlen separately for mates and singles.\n",
	      internal},
	     true},
	    {"index not found", "-x nosuch -U " + kReads,
	     {"Could not locate a Zorlen index corresponding to basename \"nosuch\"\n", internal}, true},
	    {"option error wins over --version", "--version --threads 0", {internal}, true},
	    {"timer line before the error", "-t -x nosuch -U " + kReads,
	     {"Overall time: ", internal}, true},
	    {"output that cannot be written", "-x idx -U " + kReads + " -S /nonexistent/dir/o.sam",
	     {"Error: Could not open alignment output file /nonexistent/dir/o.sam: " +
	          std::string(strerror(ENOENT)) + "\n", internal}, true},
	    {"no valid read file", "-x idx -U /nonexistent/r.fq -S o.sam",
	     {"Error: No input read files were valid\n", internal}, true},
	};
	for (const Case& c : cases) {
		Outcome r = align(c.args);
		EXPECT_EQ(1, r.status) << c.what << "\n" << r.err;
		// The search resumes after the last match, so the parts must appear in the listed order
		// without overlapping. A part that is not found leaves the position unchanged, and the
		// later parts are still checked.
		size_t at = 0;
		for (const std::string& part : c.want) {
			size_t p = r.err.find(part, at);
			EXPECT_NE(std::string::npos, p) << c.what << ": missing \"" << part << "\" in\n" << r.err;
			if (p != std::string::npos) at = p + part.size();
		}
		EXPECT_EQ(c.internalLine, has(r.err, "internal Zorlen 2 exception")) << c.what;
		if (c.internalLine) {
			// The command line, every argument followed by a blank.
			EXPECT_TRUE(has(r.err, "Command: " + kAlign + " ")) << c.what;
			// Standard error ends with the newline of the command line, so the character at size()
			// - 2 is the blank after the last argument.
			EXPECT_EQ(' ', r.err[r.err.size() - 2]) << c.what;
		}
	}
}

// Help that was asked for goes to standard output with status 0, whereas the usage text of the
// error rows is looked for on standard error.
TEST_F(AlignEntry, UsageScreenEndsWithStatusZero) {
	Outcome r = align("--help");
	EXPECT_EQ(0, r.status);
	EXPECT_TRUE(has(r.out, "Usage:"));
	EXPECT_FALSE(has(r.err, "exception"));
}

TEST_F(AlignEntry, VersionBlock) {
	Outcome r = align("--version");
	EXPECT_EQ(0, r.status) << r.err;
	std::vector<std::string> l = lines(r.out);
	// This has to be an ASSERT: the checks below index up to l[6], which would read past the end
	// of a shorter block.
	ASSERT_EQ(7u, l.size()) << r.out;
	EXPECT_EQ(kAlign + " version 0.1.0-beta", l[0]);
	EXPECT_EQ("64-bit", l[1]);
	// Finding the label at position 0 means the line starts with it. The rest depends on the build
	// and is left open, and l[2] and l[3] are not compared at all.
	EXPECT_EQ(0u, l[4].find("Compiler: "));
	EXPECT_EQ(0u, l[5].find("Options: "));
	// These sizes hold where int has 4 bytes and long, pointers and off_t have 8; a platform with
	// a 4-byte long fails here.
	EXPECT_EQ("Sizeof {int, long, long long, void*, size_t, off_t}: {4, 8, 8, 8, 8, 8}", l[6]);
}

// The third positional argument is taken as the output file. That draws a warning but does not
// change the status.
TEST_F(AlignEntry, PositionalIndexReadsAndOutput) {
	Outcome r = align("idx " + kReads + " pos.sam");
	EXPECT_EQ(0, r.status) << r.err;
	EXPECT_TRUE(has(r.err, "Warning: Output file 'pos.sam' was specified without -S.  This will not "
	                       "work in future Zorlen 2 versions.  Please use -S instead.\n"))
	    << r.err;
	const std::string sam = readAll(path("pos.sam"));
	EXPECT_EQ(60u, records(sam).size());
	EXPECT_EQ(0u, sam.find("@HD\tVN:1.0\tSO:unsorted\n"));
}

TEST_F(AlignEntry, ArgumentFileRunsEachLineWithItsOwnCommandLine) {
	// Three lines with different roles: a run that fails, a line of blanks that must be skipped,
	// and a good run behind a leading tab. The failure must not stop the later run, and the tab
	// must not show up in the recorded command line.
	writeFile(path("args.txt"), "-x nosuch -U " + kReads + "\n  \n\t-x idx -U " + kReads +
	                                " -S a2.sam -u 3\n");
	Outcome r = align("-A args.txt");
	EXPECT_EQ(0, r.status) << r.err;  // the last line's status
	EXPECT_TRUE(has(r.err, "Could not locate a Zorlen index")) << r.err;
	const std::string sam = readAll(path("a2.sam"));
	EXPECT_EQ(3u, records(sam).size());
	// The @PG line carries only the second run's command line.
	EXPECT_TRUE(has(sam, "\tCL:" + kAlign + " -x idx -U " + kReads + " -S a2.sam -u 3\n"))
	    << sam;
	// CR LF line ends: the output is the file named, not a name ending in a
	// carriage return.
	writeFile(path("crlf.txt"), "-x idx -U " + kReads + " -u 2 -S crlf.sam\r\n-x idx -U " + kReads +
	                                " -S crlf2.sam -u 1\r\n");
	Outcome crlf = align("-A crlf.txt");
	EXPECT_EQ(0, crlf.status) << crlf.err;
	EXPECT_EQ(2u, records(readAll(path("crlf.sam"))).size());
	EXPECT_FALSE(exists(path("crlf.sam\r")));
	// Here -u 1 ends the line, so a carriage return left in place would stand between the 1 and
	// the newline and break this match. The first line of the file ends in the output name
	// instead, which tests the other place it could stick.
	EXPECT_TRUE(has(readAll(path("crlf2.sam")), "\tCL:" + kAlign + " -x idx -U " + kReads + " -S crlf2.sam -u 1\n"));
	writeFile(path("args2.txt"), "-x idx -U " + kReads + " -S b.sam -u 1\n-x nosuch -U r\n");
	// The reverse order of the first file: the good run comes first and the failing one last, so
	// the status is 1.
	EXPECT_EQ(1, align("-A args2.txt").status);
	Outcome missing = align("-A /nonexistent/args.txt");
	EXPECT_EQ(1, missing.status);
	EXPECT_TRUE(has(missing.err, "/nonexistent/args.txt")) << missing.err;
	// A directory opens but cannot be read: an error, not an empty file.
	Outcome dir = align("-A .");
	EXPECT_EQ(1, dir.status);
	// The whole of standard error is compared, so any further line, such as the warning about an
	// empty file, would fail the test.
	EXPECT_EQ("Error: could not read argument file \".\"\n", dir.err);
	writeFile(path("blank.txt"), "\n \t\n");
	Outcome blank = align("-A blank.txt");
	EXPECT_EQ(0, blank.status);
	EXPECT_EQ("Warning: No arg strings parsed from blank.txt\n", blank.err);
}

namespace {

struct FqRec {
	std::string name, seq, qual;
};

// The records of a FASTQ file of four-line records, names without the '@'.
std::vector<FqRec> fastqRecords(const std::string& path) {
	std::vector<std::string> l = lines(readAll(path));
	std::vector<FqRec> v;
	// Writing i + 3 < size() avoids the unsigned wrap that size() - 3 would give on a short file,
	// and drops an incomplete last record. The '+' line at i + 2 is skipped. A blank name line
	// would make substr(1) throw.
	for (size_t i = 0; i + 3 < l.size(); i += 4) v.push_back({l[i].substr(1), l[i + 1], l[i + 3]});
	return v;
}

// The lines of a read file, every line with its line end.
std::string joinLines(const std::vector<std::string>& l) {
	std::string text;
	for (const std::string& s : l) text += s + "\n";
	return text;
}

}  // namespace

// The same reads are written in several formats, and each format is run intact as well as damaged.
// The intact runs show that the layout built here is accepted, so a failure of the damaged twin
// comes from the damage.
TEST_F(AlignEntry, MalformedRecordsEndTheRun) {
	// The demo's 60 pairs as tab5, tab6 and qseq lines, and its first mates
	// as FASTQ with integer qualities.
	const std::vector<FqRec> m1 = fastqRecords(kDemo + "/reads_1.fq"), m2 = fastqRecords(kDemo + "/reads_2.fq");
	// Both sizes are asserted because the loop indexes m2 by m1's positions and the damage is done
	// at index 30.
	ASSERT_EQ(60u, m1.size());
	ASSERT_EQ(60u, m2.size());
	std::vector<std::string> tab5, tab6, qseq1, qseq2, intFq;
	auto qseqLine = [](size_t i, int mate, const FqRec& r) {
		// Eleven tab-separated fields: the record index is the fifth, the mate number the eighth,
		// the bases the ninth and the qualities the tenth.
		return "M\t1\t2\t3\t" + std::to_string(i) + "\t5\t0\t" + std::to_string(mate) + "\t" + r.seq + "\t" + r.qual +
		       "\t1";
	};
	for (size_t i = 0; i < m1.size(); i++) {
		// Five fields, with one name shared by both mates; the tab6 line below has six because
		// mate 2 brings its own name.
		tab5.push_back(m1[i].name + "\t" + m1[i].seq + "\t" + m1[i].qual + "\t" + m2[i].seq + "\t" + m2[i].qual);
		tab6.push_back(m1[i].name + "\t" + m1[i].seq + "\t" + m1[i].qual + "\t" + m2[i].name + "\t" + m2[i].seq +
		               "\t" + m2[i].qual);
		qseq1.push_back(qseqLine(i, 1, m1[i]));
		qseq2.push_back(qseqLine(i, 2, m2[i]));
		std::string ints;
		// Quality characters are offset by 33, so 'I' (73) becomes "40". The subtraction yields an
		// int, which makes to_string print a number, and the blank goes only between values.
		for (char q : m1[i].qual) ints += (ints.empty() ? "" : " ") + std::to_string(q - 33);
		// One element holds a whole four-line record without its last newline, which joinLines
		// adds. Replacing an element therefore replaces a record here, not just a line.
		intFq.push_back("@" + m1[i].name + "\n" + m1[i].seq + "\n+\n" + ints);
	}
	// Line 31 (index 30) damaged in each way a line can be: cut after its
	// name, after its first sequence, (qseq) short of its read-number field
	// or with qualities but no bases; record 31 of the FASTQ file with a
	// quality that is not a number.
	auto damaged = [](std::vector<std::string> l, const std::string& line) {
		// The list was passed by value, so the intact original remains available for the next
		// variant. Index 30 is what the program must report as record 31.
		l[30] = line;
		return joinLines(l);
	};
	// One "x" per base keeps the number of qualities right, leaving the non-numeric values as the
	// only damage.
	std::string xQuals = "x";
	for (size_t i = 1; i < m1[30].seq.size(); i++) xQuals += " x";
	writeFile(path("ok.tab5"), joinLines(tab5));
	writeFile(path("ok.tab6"), joinLines(tab6));
	writeFile(path("ok_1.qseq"), joinLines(qseq1));
	writeFile(path("ok_2.qseq"), joinLines(qseq2));
	writeFile(path("name.tab5"), damaged(tab5, "r30"));
	writeFile(path("seq.tab6"), damaged(tab6, "r30\t" + m1[30].seq));
	// Mate 1 is complete and mate 2 has bases but no quality field, so the error has to come from
	// the second half of the line.
	writeFile(path("mate2.tab6"), damaged(tab6, "r30\t" + m1[30].seq + "\t" + m1[30].qual + "\tr30/2\tACGT"));
	// An empty line is not damage: it is skipped, and the 59 pairs left give 118 records.
	writeFile(path("blank.tab5"), damaged(tab5, ""));
	writeFile(path("seven.qseq"), damaged(qseq1, "M\t1\t2\t3\t30\t5\t0"));
	writeFile(path("mate_2.qseq"), damaged(qseq2, "M\t1\t2\t3\t30\t5\t0\t2\t" + m2[30].seq));
	// The two tabs in a row make the ninth field, the bases, empty while the field count stays at
	// eleven.
	writeFile(path("noseq.qseq"), damaged(qseq1, "M\t1\t2\t3\t30\t5\t0\t1\t\t" + m1[30].qual + "\t1"));
	writeFile(path("ok_int.fq"), joinLines(intFq));
	writeFile(path("x_int.fq"), damaged(intFq, "@" + m1[30].name + "\n" + m1[30].seq + "\n+\n" + xQuals));
	// The input ends inside the last line's first sequence.
	writeFile(path("cut.tab5"), joinLines(std::vector<std::string>(tab5.begin(), tab5.end() - 1)) +
	                                tab5.back().substr(0, m1.back().name.size() + 21));

	struct Case {
		const char* what;
		std::string reads;
		std::string bad;  // the damaged file; empty: the run succeeds
		// Counted from 1. For cut.tab5 it is 60, since only the last line is shortened, to its
		// name, a tab and at most 20 bases. Rows that succeed do not use it.
		int record;
		// A pair gives two records, so 60 pairs make 120 and 60 unpaired reads make 60. Rows with
		// a damaged file do not use it.
		size_t records;  // SAM records of a good run
	} cases[] = {
	    {"tab5", "--tab5 ok.tab5", "", 0, 120},
	    {"tab6", "--tab6 ok.tab6", "", 0, 120},
	    {"qseq mates", "--qseq -1 ok_1.qseq -2 ok_2.qseq", "", 0, 120},
	    {"qseq unpaired", "--qseq -U ok_1.qseq", "", 0, 60},
	    {"tab5 line cut after its name", "--tab5 name.tab5", "name.tab5", 31, 0},
	    {"tab5 blank line between pairs", "--tab5 blank.tab5", "", 0, 118},
	    {"tab6 line cut after its sequence", "--tab6 seq.tab6", "seq.tab6", 31, 0},
	    {"tab6 line cut in mate 2", "--tab6 mate2.tab6", "mate2.tab6", 31, 0},
	    {"tab5 last line cut", "--tab5 cut.tab5", "cut.tab5", 60, 0},
	    {"qseq seven fields", "--qseq -U seven.qseq", "seven.qseq", 31, 0},
	    {"qseq mate 2 cut", "--qseq -1 ok_1.qseq -2 mate_2.qseq", "mate_2.qseq", 31, 0},
	    {"qseq qualities without bases", "--qseq -U noseq.qseq", "noseq.qseq", 31, 0},
	    {"fastq integer qualities", "--int-quals -U ok_int.fq", "", 0, 60},
	    {"fastq integer quality not a number", "--int-quals -U x_int.fq", "x_int.fq", 31, 0},
	};
	for (const Case& c : cases) {
		// The outcome and the reported record number must be the same with one thread and with
		// several.
		for (const char* threads : {"1", "3"}) {
			// Every run writes the same tab.sam, so its records have to be counted before the next
			// run starts.
			Outcome r = align("-x idx -p " + std::string(threads) + " " + c.reads + " -S tab.sam");
			const std::string what = std::string(c.what) + ", -p " + threads;
			if (c.bad.empty()) {
				EXPECT_EQ(0, r.status) << what << "\n" << r.err;
				EXPECT_EQ(c.records, records(readAll(path("tab.sam"))).size()) << what;
				EXPECT_FALSE(has(r.err, "malformed")) << what << "\n" << r.err;
			} else {
				EXPECT_EQ(1, r.status) << what << "\n" << r.err;
				// The message must name the damaged file itself: with paired qseq input that is
				// mate_2.qseq, not the intact first file.
				EXPECT_TRUE(has(r.err, "Error: record " + std::to_string(c.record) + " of read file \"" + c.bad +
				                           "\" is malformed\n"))
				    << what << "\n" << r.err;
			}
		}
	}
}
