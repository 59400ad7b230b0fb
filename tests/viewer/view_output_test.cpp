// What tovra-inspect prints: FASTA from the packed reference and rebuilt
// from the FM index (round trips against the input FASTA), names, summary,
// and the orderly stops when the index files disagree or are missing.
#include <unistd.h>

#include <random>

#include "support/random_seq.h"
#include "view_test_util.h"

namespace {

using inspect_test::expectedFasta;
using inspect_test::InspectDir;
using inspect_test::RunResult;

using test_support::randomBases;

// Several sequences: gaps at both ends and inside, lower case, IUPAC
// letters, CRLF lines, and an empty and an all-N sequence among them;
// lengths around the 60-letter line (120, 121).
std::string mixedFasta() {
	// The fixed seed keeps the text the same from run to run. Expected sequences are taken from
	// the parsed text, so only the lengths and names are written out in the tests.
	std::mt19937 rng(7);
	std::string f;
	// 3 + 8 + 40 + 30 + 2 = 83 letters, the length the summary must show: gaps at the ends count.
	// The last alphabet includes N, so inner gaps fall at random places without changing the
	// length.
	f += ">first\r\nNNNacgtRYKM" + randomBases(rng, 40) + "\r\n" + randomBases(rng, 30, "ACGTacgtNn") + "NN\r\n";
	f += ">empty\n";
	f += ">exact120\n" + randomBases(rng, 60) + "\n" + randomBases(rng, 60) + "\n";
	// 16 letters without a single base: like "empty", this record gets no number and appears in
	// neither the names nor the summary.
	f += ">allN\nNNNNNNNNNNNN\nnnnn\n";
	// 50 + 13 + 58 = 121, which leaves one letter on a third line at width 60.
	f += ">len121\n" + randomBases(rng, 50) + "NNNNNNNSWBDHV" + randomBases(rng, 58) + "\n";
	// At width 60 the closing gap runs over a line break: G and 59 Ns, then 11 Ns.
	f += ">tail_gap\nG" + std::string(70, 'N') + "\n";
	f += ">short\nt\n";
	return f;
}

class InspectOutput : public InspectDir {
protected:
	void SetUp() override {
		InspectDir::SetUp();
		base_ = path("idx");
		// Runs before each test, so a test may damage or replace the files of "idx" without
		// affecting the others. refs_ keeps the parsed records that the expected FASTA is made
		// from.
		refs_ = writeIndex(base_, mixedFasta());
	}
	// Rewrites the end of a file from the last occurrence of `from` on.
	static void replaceTail(const std::string& file, const std::string& from, const std::string& to) {
		// Everything after the match goes too, not just the matched text. The last occurrence is
		// taken because the same bytes could also turn up earlier in binary data.
		const std::string bytes = readFile(file);
		const size_t at = bytes.rfind(from);
		ASSERT_NE(at, std::string::npos);
		writeFile(file, bytes.substr(0, at) + to);
	}

	std::string base_;
	std::vector<naive::Ref> refs_;
};

TEST_F(InspectOutput, BothSourcesRoundTripTheInputAcrossWidths) {
	// lineLen for the packed source and for the rebuilt one.
	struct Case {
		const char* across;
		uint64_t packed, rebuilt;
	};
	// A lineLen of 0 means one unbroken line. 0 and -1 are both accepted and act alike, while -2
	// is refused. The packed source then breaks at 60000 and the rebuilt one not at all, a
	// difference these short sequences can't show; the long reference below does.
	const Case cases[] = {
	    {nullptr, 60, 60}, {"60", 60, 60}, {"0", 60000, 0}, {"-1", 60000, 0}, {"1", 1, 1},
	    {"7", 7, 7},       {"121", 121, 121}, {"2147483647", 0, 0},
	};
	for (const Case& c : cases) {
		for (bool rebuilt : {false, true}) {
			SCOPED_TRACE(std::string(c.across ? c.across : "default") + (rebuilt ? " -e" : ""));
			std::vector<std::string> args;
			// The null case leaves -a out altogether, which tests the default of 60.
			if (c.across) args.insert(args.end(), {"-a", c.across});
			if (rebuilt) args.push_back("-e");
			args.push_back("idx");
			const RunResult r = runInspect(dir_, args);
			EXPECT_EQ(r.status, 0) << r.err;
			EXPECT_EQ(r.err, "");
			EXPECT_EQ(r.out, expectedFasta(refs_, rebuilt ? c.rebuilt : c.packed));
		}
	}
}

TEST_F(InspectOutput, NamesAreTheNumberedReferences) {
	const RunResult r = runInspect(dir_, {"-n", "idx"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "first\nexact120\nlen121\ntail_gap\nshort\n");
}

TEST_F(InspectOutput, SummaryShowsFlagsParametersAndLengths) {
	const RunResult r = runInspect(dir_, {"-s", "idx"});
	EXPECT_EQ(r.status, 0) << r.err;
	// Lengths include gaps: tail_gap is one base and 70 Ns, hence 71. The numbering skips the two
	// records without bases.
	EXPECT_EQ(r.out,
	          "Flags\t1\nReverse flags\t5\nColorspace\t0\n2.0-compatible\t1\nSA-Sample\t1 in 16\n"
	          "FTab-Chars\t10\nSequence-1\tfirst\t83\nSequence-2\texact120\t120\n"
	          "Sequence-3\tlen121\t121\nSequence-4\ttail_gap\t71\nSequence-5\tshort\t1\n");
}

TEST_F(InspectOutput, SummaryOfOtherParameters) {
	naive::Options opt;
	// Values unlike those of the other indexes, to show that the summary reads them from the
	// header: offRate 0 must appear as "1 in 1".
	opt.offRate = 0;
	opt.ftabChars = 3;
	// Passing false leaves the mirror out, so the test can write its own. ACGTTGCA reads the same
	// backwards, so an index of the same text serves as the mirror. Its flags are 1 instead of 5,
	// which turns "2.0-compatible" to 0.
	writeIndex(path("p"), ">a\nACGTTGCA\n", false, opt);
	// A mirror of the other kind: each reference reversed by itself.
	naive::writeIndex(path("p.rev"), inspect_test::parseFasta(">a\nACGTTGCA\n"), opt);
	const RunResult r = runInspect(dir_, {"-s", "p"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out,
	          "Flags\t1\nReverse flags\t1\nColorspace\t0\n2.0-compatible\t0\nSA-Sample\t1 in 1\n"
	          "FTab-Chars\t3\nSequence-1\ta\t8\n");
}

TEST_F(InspectOutput, MissingMirrorStopsOnlyTheSummary) {
	writeIndex(path("nomirror"), ">a\nACGT\n", false);
	RunResult r = runInspect(dir_, {"-n", "nomirror"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "a\n");
	r = runInspect(dir_, {"-s", "nomirror"});
	EXPECT_EQ(r.status, 1);
	// The mirror is opened before the first summary line is printed, so nothing reaches standard
	// output.
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "Error: Encountered exception: 'Cannot open file nomirror.rev'\nCommand: " +
	                     std::string(TOVRA_BIN_DIR) + "/tovra-inspect -s nomirror \n");
}

TEST_F(InspectOutput, LongReferenceChunksAndHugeWidths) {
	std::mt19937 rng(11);
	// 2 + 130000 + 1 = 130003 letters, long enough for two full lines of 60000 and one of 10003.
	// That tells a width of 60000 apart from an unbroken line.
	const std::string seq = "NN" + randomBases(rng, 130000) + "N";
	const std::vector<naive::Ref> refs = writeIndex(path("long"), ">long\n" + seq + "\n>b\nAC\n", false);
	struct Case {
		const char* across;
		bool rebuilt;
		uint64_t lineLen;
	};
	const Case cases[] = {
	    {"0", false, 60000}, {"0", true, 0},       {"70", false, 70},      {"70", true, 70},
	    {"3000000", false, 0}, {"5000", false, 5000}, {"2147483647", false, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.across) + (c.rebuilt ? " -e" : ""));
		std::vector<std::string> args = {"-a", c.across};
		if (c.rebuilt) args.push_back("-e");
		args.push_back("long");
		const RunResult r = runInspect(dir_, args);
		EXPECT_EQ(r.status, 0) << r.err;
		// EXPECT_TRUE keeps a failure from printing both texts in full; the first 200 characters
		// are shown instead.
		EXPECT_TRUE(r.out == expectedFasta(refs, c.lineLen)) << r.out.substr(0, 200);
	}
}

TEST_F(InspectOutput, FewerNamesThanReferencesIsAnError) {
	// Leaves two names for five references. The list still ends with its line feed and zero byte,
	// so only the count is wrong. The zero is added as a char because a string built from a
	// literal stops at the first zero.
	replaceTail(base_ + ".1.zr2", "first\n", std::string("first\nexact120\n") + '\0');
	for (const std::vector<std::string>& args :
	     std::vector<std::vector<std::string> >{{"idx"}, {"-e", "idx"}, {"-s", "idx"}}) {
		SCOPED_TRACE(args[0]);
		const RunResult r = runInspect(dir_, args);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out.find('>'), std::string::npos) << "no record before the error";
		EXPECT_EQ(r.out.find("Sequence-"), std::string::npos);
		EXPECT_NE(r.err.find("Error: Encountered internal Zorlen 2 exception (#1)\n"), std::string::npos);
	}
	// The summary prints its six parameter lines first.
	const RunResult r = runInspect(dir_, {"-s", "idx"});
	EXPECT_EQ(r.out.rfind("Flags\t1\n", 0), 0u);
	EXPECT_NE(r.out.find("FTab-Chars\t10\n"), std::string::npos);
}

TEST_F(InspectOutput, PackedReferenceMustAgreeWithTheIndex) {
	// Another FASTA's packed reference under the same base name: first with
	// another number of references, then with the same number but a length
	// that differs.
	for (const char* other : {">a\nACGT\n", ">a\nACGT\n>b\nAC\n>c\nA\n>d\nA\n>e\nACGTA\n"}) {
		SCOPED_TRACE(other);
		writeIndex(path("other"), other, false);
		// Both files are replaced together, so the packed reference agrees with itself and
		// conflicts only with the index. The index is untouched, so the second round needs no
		// restoring.
		for (const char* ext : {".3.zr2", ".4.zr2"}) {
			ASSERT_EQ(0, rename(path(std::string("other") + ext).c_str(), (base_ + ext).c_str()));
		}
		const RunResult r = runInspect(dir_, {"idx"});
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_NE(r.err.find("Error: Encountered internal Zorlen 2 exception (#1)\n"), std::string::npos);
	}
}

TEST_F(InspectOutput, MissingFilesStopBeforeAnyRecord) {
	struct Case {
		const char* ext;
		bool rebuilt;
		const char* message;
	};
	// The packed form needs .5.zr2 as well, though it prints from .3 and .4. An empty message
	// matches any text, so those cases rest on the status, the empty output and the Command line.
	const Case cases[] = {
	    {".3.zr2", false, "Could not open reference-string index file "},
	    {".4.zr2", false, "Could not open reference-string index file "},
	    {".5.zr2", false, ""},
	    {".2.zr2", true, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.ext);
		const std::string file = base_ + c.ext;
		const std::string saved = readFile(file);
		ASSERT_EQ(0, unlink(file.c_str()));
		const RunResult r = runInspect(dir_, c.rebuilt ? std::vector<std::string>{"-e", "idx"} : std::vector<std::string>{"idx"});
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
		EXPECT_NE(r.err.find("Command: "), std::string::npos);
		writeFile(file, saved);
	}
	// With each file put back the index works again, so the failures came from the missing file
	// alone.
	EXPECT_EQ(runInspect(dir_, {"idx"}).status, 0);
}

TEST_F(InspectOutput, TruncatedIndexFilesEndInAnOrderlyStop) {
	for (const char* ext : {".1.zr2", ".2.zr2", ".3.zr2", ".4.zr2", ".5.zr2"}) {
		const std::string file = base_ + ext;
		const std::string saved = readFile(file);
		for (double frac : {0.0, 0.1, 0.5, 0.9, 0.99}) {
			// The cast rounds down: 0.0 leaves an empty file, and 0.99 of 1000 bytes keeps 990.
			writeFile(file, saved.substr(0, (size_t)(saved.size() * frac)));
			// -a60 is the option with its value attached, and selects the FASTA from the packed
			// reference.
			for (const char* mode : {"-n", "-s", "-e", "-a60"}) {
				SCOPED_TRACE(std::string(ext) + " " + std::to_string(frac) + " " + mode);
				const RunResult r = runInspect(dir_, {mode, "idx"});
				// Either status is right, since a mode need not read the damaged part: -n can
				// succeed with a cut .3.zr2. A crash would give neither.
				EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
				// In a sanitizer build, undefined behaviour can be reported as "runtime error"
				// while the program carries on to status 0, so the text is searched as well as the
				// status.
				EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
				EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
				if (r.status == 1) {
					EXPECT_NE(r.err.find("Command: "), std::string::npos) << r.err;
				}
			}
		}
		// Put back before the next extension, so only one file is damaged at a time.
		writeFile(file, saved);
	}
}

}  // namespace
