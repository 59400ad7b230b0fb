// tovra-inspect's command line: usage, version, option parsing, locating
// the index and the error reports with their exit statuses.
#include "view_test_util.h"

namespace {

using inspect_test::InspectDir;
using inspect_test::RunResult;

// Two ten-base records, the second opening with a gap of two Ns. Both fit on one line at the
// default width of 60, so FASTA output repeats this text exactly.
const char* const kFasta = ">r1\nACGTACGTAC\n>r2\nNNGGCCAATT\n";

std::string binary() { return std::string(TOVRA_BIN_DIR) + "/tovra-inspect"; }

// The two lines that follow a thrown integer 1, for the given arguments.
std::string intErrorLines(const std::vector<std::string>& args) {
	// A space follows each argument, the last one too: {"-n", "nope"} gives "Command: <binary> -n
	// nope " and then the line feed. An empty argument shows as two spaces in a row.
	std::string s = "Error: Encountered internal Zorlen 2 exception (#1)\nCommand: " + binary() + " ";
	for (const std::string& a : args) s += a + " ";
	return s + "\n";
}

class InspectCli : public InspectDir {
protected:
	// The tests compare the whole text byte for byte, so a change to the tool's usage has to be
	// made in this data file too.
	static std::string usageText() { return readFile(std::string(TOVRA_TEST_DATA) + "/viewer/usage.txt"); }
};

TEST_F(InspectCli, HelpOptionsPrintUsageOnStdoutAndSucceed) {
	// --us is accepted as a shortened --usage. In {"-h", "--bogus"} the help option ends the run
	// before the unknown one is reached; the reverse order is an error in the next but one test.
	for (const std::vector<std::string>& args : std::vector<std::vector<std::string> >{
	         {"-h"}, {"--help"}, {"--usage"}, {"--us"}, {"-h", "--bogus"}, {"-n", "-h", "idx"}}) {
		SCOPED_TRACE(args[0]);
		const RunResult r = runInspect(dir_, args);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.out, usageText());
		EXPECT_EQ(r.err, "");
	}
}

TEST_F(InspectCli, NoIndexNamePrintsUsageOnStderr) {
	const RunResult r = runInspect(dir_, {});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "No index name given!\n" + usageText());
}

TEST_F(InspectCli, BadOptionsPrintUsageAndTheIntegerError) {
	struct Case {
		std::vector<std::string> args;
		std::string message;  // what precedes the usage text ("" for getopt's own)
	};
	// In {"idx", "-a"} the option comes after the index name and is still parsed, then lacks its
	// value. The 20-digit negative number is outside 64 bits, yet it must be reported as below the
	// minimum, not as too large.
	const std::vector<Case> cases = {
	    {{"--bogus", "-h"}, ""},
	    {{"-x", "idx"}, ""},
	    {{"idx", "-a"}, ""},
	    {{"-a", "-2", "idx"}, "-a/--across arg must be at least 1\n"},
	    {{"--across=-100", "idx"}, "-a/--across arg must be at least 1\n"},
	    {{"-a", "-99999999999999999999", "idx"}, "-a/--across arg must be at least 1\n"},
	};
	for (const Case& c : cases) {
		// Reads two arguments, so each case needs at least two.
		SCOPED_TRACE(c.args[0] + " " + c.args[1]);
		const RunResult r = runInspect(dir_, c.args);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		// getopt words its own diagnostics, so only the end of standard error is compared: the
		// tool's message, the usage, then the two error lines. The size check before the substr
		// keeps the subtraction from wrapping round when the output is too short.
		const std::string tail = c.message + usageText() + intErrorLines(c.args);
		ASSERT_GE(r.err.size(), tail.size());
		EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
		if (c.message.empty()) {
			EXPECT_GT(r.err.size(), tail.size()) << "getopt's diagnostic";
		}
	}
}

// Beyond the 32-bit range, or not a whole number at all: what is wrong with
// the value, then the option's rule and the usage.
TEST_F(InspectCli, AcrossMustBeAWholeNumberThatFits) {
	struct Case {
		const char* value;
		const char* problem;
	};
	// 2147483648 is one above the largest 32-bit signed value; the 23-digit number overflows 64
	// bits as well and must still be quoted as typed. " 60" is refused although strtol would skip
	// the leading space.
	const Case cases[] = {
	    {"2147483648", "2147483648 is too large; the largest value is 2147483647"},
	    {"99999999999999999999999", "99999999999999999999999 is too large; the largest value is 2147483647"},
	    {"junk", "'junk' is not a whole number"},
	    {"12abc", "'12abc' is not a whole number"},
	    {"", "'' is not a whole number"},
	    {" 60", "' 60' is not a whole number"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.value);
		const RunResult r = runInspect(dir_, {"-a", c.value, "idx"});
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		// Compared in full, unlike the getopt cases. For the empty value the Command line holds
		// "-a", two spaces, then "idx".
		EXPECT_EQ(r.err, std::string("Error: ") + c.problem + "\n-a/--across arg must be at least 1\n" +
		                     usageText() + intErrorLines({"-a", c.value, "idx"}));
	}
}

TEST_F(InspectCli, VersionBlockReadsNoIndex) {
	// Neither a missing index nor the absence of an index name matters, because the version is
	// printed before any index is looked for.
	for (const std::vector<std::string>& args :
	     std::vector<std::vector<std::string> >{{"--version"}, {"--version", "no_such_index"}, {"--vers", "-n"}}) {
		const RunResult r = runInspect(dir_, args);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		std::vector<std::string> lines;
		std::istringstream in(r.out);
		for (std::string l; std::getline(in, l);) lines.push_back(l);
		ASSERT_EQ(lines.size(), 7u) << r.out;
		EXPECT_EQ(lines[0], binary() + " version 0.1.0-beta");
		EXPECT_EQ(lines[1], "64-bit");
		// rfind with position 0 can match only at the start, which makes it a prefix test; the
		// rest of these lines varies with the build.
		EXPECT_EQ(lines[2].rfind("Built on ", 0), 0u);
		EXPECT_EQ(lines[4].rfind("Compiler: ", 0), 0u);
		EXPECT_EQ(lines[5].rfind("Options: ", 0), 0u);
		// These sizes hold where long and pointers have 8 bytes; a 32-bit build would print
		// another line here and at "64-bit".
		EXPECT_EQ(lines[6], "Sizeof {int, long, long long, void*, size_t, off_t}: {4, 8, 8, 8, 8, 8}");
	}
}

TEST_F(InspectCli, MissingIndexIsReportedWithTheQuotedName) {
	// The third argument is the index directory. The test never creates this one, so the name is
	// found neither there nor in the working directory.
	const RunResult r = runInspect(dir_, {"-n", "nope"}, path("empty_dir_that_does_not_exist"));
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "Could not locate a Zorlen index corresponding to basename \"nope\"\n" +
	                     intErrorLines({"-n", "nope"}));
}

TEST_F(InspectCli, IndexFoundUnderTheIndexDirectory) {
	// The index lies in one directory and the tool runs in another, so the typed name alone can't
	// open it.
	ASSERT_EQ(0, mkdir(path("indexes").c_str(), 0755));
	ASSERT_EQ(0, mkdir(path("work").c_str(), 0755));
	writeIndex(path("indexes/idx"), kFasta);
	const std::string fasta = ">r1\nACGTACGTAC\n>r2\nNNGGCCAATT\n";

	// Every read of the FASTA path uses the located name.
	RunResult r = runInspect(path("work"), {"idx"}, path("indexes"));
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, fasta);

	// The summary takes the mirror from the same directory.
	r = runInspect(path("work"), {"-s", "idx"}, path("indexes"));
	EXPECT_EQ(r.status, 0) << r.err;
	// This value comes from the mirror's header. If the mirror were sought under the typed name,
	// the run would end with status 1 instead.
	EXPECT_NE(r.out.find("Reverse flags\t5\n"), std::string::npos);

	// Verbose: the name as typed, the attempts, then the output.
	r = runInspect(path("work"), {"-v", "-n", "idx"}, path("indexes"));
	EXPECT_EQ(r.status, 0) << r.err;
	const std::string head = "Input ebwt file: \"idx\"\nOutput file: \"\"\nLocal endianness: little\n";
	// Only the two ends of the output are fixed. Between them comes the Assertions line, which
	// depends on how the tool was built.
	EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
	const std::string rest = "Trying idx\n  didn't work\nTrying " + path("indexes/idx") + "\n  worked\nr1\nr2\n";
	ASSERT_GE(r.out.size(), rest.size());
	EXPECT_EQ(r.out.substr(r.out.size() - rest.size()), rest);
#ifdef NDEBUG
	// Holds as long as the tests and the tool are compiled with the same NDEBUG setting.
	EXPECT_NE(r.out.find("Assertions: disabled\n"), std::string::npos);
#else
	EXPECT_NE(r.out.find("Assertions: enabled\n"), std::string::npos);
#endif

	// Verbose FASTA: the loaders' progress goes to standard error only.
	r = runInspect(path("work"), {"-v", "idx"}, path("indexes"));
	EXPECT_EQ(r.status, 0) << r.err;
	ASSERT_GE(r.out.size(), fasta.size());
	EXPECT_EQ(r.out.substr(r.out.size() - fasta.size()), fasta);
	r = runInspect(path("work"), {"-v", "-e", "idx"}, path("indexes"));
	EXPECT_EQ(r.status, 0) << r.err;
	ASSERT_GE(r.out.size(), fasta.size());
	EXPECT_EQ(r.out.substr(r.out.size() - fasta.size()), fasta);

	// Not under either name.
	r = runInspect(path("work"), {"other"}, path("indexes"));
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("basename \"other\""), std::string::npos);
}

TEST_F(InspectCli, SecondIndexNameIsIgnoredAndLastSettingWins) {
	writeIndex(path("idx"), kFasta);
	// The second name has no index, so the run would fail if the tool tried to open it.
	RunResult r = runInspect(dir_, {"-n", "idx", "no_such_index"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "r1\nr2\n");
	r = runInspect(dir_, {"-a", "-2", "-a", "4", "idx"});
	EXPECT_EQ(r.status, 1) << "options are acted on in order; the bad value stops parsing";
	r = runInspect(dir_, {"-a", "2", "-a", "4", "idx"});
	// The later 4 replaces the 2: ten bases break into 4, 4 and 2.
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, ">r1\nACGT\nACGT\nAC\n>r2\nNNGG\nCCAA\nTT\n");
}

TEST_F(InspectCli, NamesTakePrecedenceOverSummaryAndSummaryOverEbwtRef) {
	writeIndex(path("idx"), kFasta);
	// -s comes first and -n still wins, so the choice rests on a fixed ranking and not on the
	// order of the options.
	RunResult r = runInspect(dir_, {"-s", "-n", "-e", "idx"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "r1\nr2\n");
	r = runInspect(dir_, {"-e", "--sum", "idx"});
	EXPECT_EQ(r.status, 0) << r.err;
	// FASTA output would begin with '>', so this first line shows that the summary was chosen over
	// -e.
	EXPECT_EQ(r.out.rfind("Flags\t1\n", 0), 0u) << r.out;
}

}  // namespace
