// Splice sites through the real program: learned junctions never make the
// output depend on the worker threads' timing, with or without site files;
// with --no-temp-splicesite an output file of sites changes no record; and a
// site record without an intron base is skipped with the warning.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "align_cli_util.h"
#include "rnaseq_sim.h"

using namespace aligncli;
using namespace rnasim;

namespace {

// Pairs beyond 8,000 (the read distance of eight threads) use junctions
// learned during the run. The checked build runs the program many times
// slower: fewer pairs there, still enough that a junction used before the
// rule allows it shows.
#ifdef NDEBUG
const uint64_t kPairs = 10000;
#else
const uint64_t kPairs = 1500;
#endif

// Every line but the @PG header line, which names the output file.
std::vector<std::string> withoutPg(const std::string& sam) {
	std::vector<std::string> v;
	for (const std::string& l : lines(sam)) {
		if (l.compare(0, 3, "@PG") != 0) v.push_back(l);
	}
	return v;
}

// Index of the first line where a and b differ, for the failure message.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
	for (size_t i = 0; i < a.size() && i < b.size(); i++) {
		if (a[i] != b[i]) return "line " + std::to_string(i) + ":\n" + a[i] + "\n" + b[i];
	}
	return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

class LearnedJunctions : public testing::Test {
protected:
	static void SetUpTestSuite() {
		s_ = new Scratch();
		GenomeParams gp;
		gp.seed = 3;
		gp.totalBases = 1000000;
		gp.numSeqs = 2;
		const SimGenome g = makeGenome(gp);
		writeFasta(g, s_->path("genome.fa"));
		ok_ = s_->buildIndex(s_->path("genome.fa"), "idx");
		ReadParams rp;
		rp.seed = 3 * 1000003 + 7;
		rp.count = kPairs;
		rp.paired = true;
		const SimReads reads = simulateReads(g, rp);
		writeFastq(reads.mate1, s_->path("r_1.fq"));
		writeFastq(reads.mate2, s_->path("r_2.fq"));
		// Every other true junction as known sites, so that the junctions
		// learned during the run matter.
		std::ostringstream known;
		const std::vector<Intron> introns = g.introns();
		for (size_t i = 0; i < introns.size(); i += 2) {
			const Intron& in = introns[i];
			known << g.names[in.ref] << "\t" << (in.start - 1) << "\t" << in.end << "\t"
			      << (in.minus ? '-' : '+') << "\n";
		}
		writeFile(s_->path("known.txt"), known.str());
	}
	static void TearDownTestSuite() {
		delete s_;
		s_ = nullptr;
	}
	void SetUp() override { ASSERT_TRUE(ok_); }

	// The SAM of one run with eight threads in input order.
	static std::string run(const std::string& args, const std::string& out) {
		Outcome r = s_->align("-x idx -1 r_1.fq -2 r_2.fq -p 8 --reorder " + args + " -S " + out);
		EXPECT_EQ(0, r.status) << args << "\n" << r.err;
		return readAll(s_->path(out));
	}

	static Scratch* s_;
	static bool ok_;
};

Scratch* LearnedJunctions::s_ = nullptr;
bool LearnedJunctions::ok_ = false;

}  // namespace

TEST_F(LearnedJunctions, ThreeRunsGiveTheSameSam) {
	const std::string sites = "--known-splicesite-infile known.txt --novel-splicesite-outfile ";
	struct Case {
		const char* what;
		std::string args;
		bool sitesOut;
	} cases[] = {
	    {"defaults", "", false},
	    {"both site files", sites + "out.txt", true},
	    {"--no-temp-splicesite and both site files", "--no-temp-splicesite " + sites + "out.txt",
	     true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::vector<std::string> first = withoutPg(run(c.args, "a.sam"));
		const std::string firstSites = c.sitesOut ? readAll(s_->path("out.txt")) : "";
		EXPECT_LE(2 * kPairs, records(readAll(s_->path("a.sam"))).size());
		for (int i = 2; i <= 3; i++) {
			const std::vector<std::string> again = withoutPg(run(c.args, "b.sam"));
			EXPECT_TRUE(first == again) << "run " << i << ", " << firstDifference(first, again);
			if (c.sitesOut) {
				EXPECT_EQ(firstSites, readAll(s_->path("out.txt"))) << "run " << i;
			}
		}
	}
}

TEST_F(LearnedJunctions, WithoutTemporarySitesAnOutputFileChangesNoRecord) {
	struct Case {
		const char* what;
		std::string args;
	} cases[] = {
	    {"known sites", "--no-temp-splicesite --known-splicesite-infile known.txt"},
	    {"no input file", "--no-temp-splicesite"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::vector<std::string> plain = withoutPg(run(c.args, "plain.sam"));
		const std::vector<std::string> out =
		    withoutPg(run(c.args + " --novel-splicesite-outfile learned.txt", "out.sam"));
		EXPECT_TRUE(plain == out) << firstDifference(plain, out);
		// The junctions are still collected: the file holds more than the
		// known ones.
		EXPECT_GT(lines(readAll(s_->path("learned.txt"))).size(),
		          lines(readAll(s_->path("known.txt"))).size());
	}
}

// The demo genome: a record whose right is left + 1 describes no intron and
// is skipped with the warning of records that do not fit, so the records
// stay those of a run without it, each MD:Z rebuilding the reference.
TEST(SiteFileRecords, EmptyIntronIsSkippedWithTheWarning) {
	const std::string demo = std::string(TOVRA_TEST_DATA) + "/demo";
	Scratch s;
	ASSERT_TRUE(s.buildIndex(demo + "/genome.fa", "demo"));
	writeFile(s.path("empty.txt"), "chr1\t10399\t10400\t+\n");
	const std::string reads = "-x demo -1 '" + demo + "/reads_1.fq' -2 '" + demo + "/reads_2.fq'";
	Outcome plain = s.align(reads + " -S plain.sam");
	ASSERT_EQ(0, plain.status) << plain.err;
	Outcome withSite = s.align(reads + " --known-splicesite-infile empty.txt -S site.sam");
	ASSERT_EQ(0, withSite.status) << withSite.err;
	EXPECT_NE(std::string::npos, withSite.err.find("skipped 1 splice-site record of empty.txt"))
	    << withSite.err;
	EXPECT_TRUE(records(readAll(s.path("plain.sam"))) == records(readAll(s.path("site.sam"))));
	if (system("command -v samtools > /dev/null 2>&1") != 0) {
		std::cout << "samtools is not installed (scripts/install-deps); MD:Z check skipped\n";
		return;
	}
	// calmd names every record whose MD:Z or NM:i differs from the reference.
	Outcome md = s.sh("cp '" + demo + "/genome.fa' g.fa && samtools faidx g.fa && "
	                  "samtools calmd site.sam g.fa > /dev/null");
	EXPECT_EQ(0, md.status) << md.err;
	EXPECT_EQ(std::string::npos, md.err.find("different")) << md.err;
}

// Site files through the program, by lines: a header, comments, blank lines
// and CRLF line ends are passed over; a line that is no record ends the run
// with status 1 before any alignment, naming the file and the line, and
// leaves the outputs as they were. The known-site and the novel-site file
// are read alike. Without reads, the sites written are those taken.
TEST(SiteFileRecords, LinesTakenPassedOverOrRefused) {
	const std::string demo = std::string(TOVRA_TEST_DATA) + "/demo";
	Scratch s;
	ASSERT_TRUE(s.buildIndex(demo + "/genome.fa", "demo"));
	writeFile(s.path("none.fq"), "");
	const std::string noRecord = "is not a splice-site record (reference name, left, right, strand): ";
	const std::string skipped = "Warning: skipped 2 splice-site records of s.txt whose reference is "
	                            "not in the index or whose coordinates do not fit it\n";
	struct Case {
		const char* what;
		std::string text;
		int status;
		std::string err;    // on standard error
		std::string taken;  // the sites written when the run succeeds
	};
	const Case cases[] = {
	    {"a header line", "#chrom\tleft\tright\tstrand\nchr1\t100\t200\t+\n", 0, "",
	     "chr1\t100\t200\t+\n"},
	    {"CRLF, blank lines and comments", "chr1 100 200 +\r\n\r\n# note\r\nchr2\t300\t400\t-\r\n",
	     0, "", "chr1\t100\t200\t+\nchr2\t300\t400\t-\n"},
	    {"a BED line", "chr1\t100\t200\tj1\t0\t+\nchr1\t100\t300\t+\n", 1,
	     "Error: line 1 of splice-site file \"s.txt\" " + noRecord + "6 fields\n", ""},
	    {"a record cut short", "chr1\t100\n", 1,
	     "Error: line 1 of splice-site file \"s.txt\" " + noRecord + "2 fields\n", ""},
	    {"a coordinate that is no whole number", "chr1 100 200 +\n\nchr1 1e3 2000 +\n", 1,
	     "Error: line 3 of splice-site file \"s.txt\" " + noRecord +
	         "left \"1e3\" is not a whole number from 0 to 4294967295\n",
	     ""},
	    {"skipped records, repeats and strand letters",
	     "chrX 1 50 +\nchr1 100 101 +\nchr1 100 200 x\nchr1 100 200 .\nchr1 100 200 x\n", 0, skipped,
	     "chr1\t100\t200\t.\nchr1\t100\t200\t-\n"},
	};
	const std::string earlier = "an earlier file\n";
	for (const Case& c : cases) {
		for (const char* opt : {"--known-splicesite-infile", "--novel-splicesite-infile"}) {
			SCOPED_TRACE(std::string(c.what) + ", " + opt);
			writeFile(s.path("s.txt"), c.text);
			writeFile(s.path("out.sam"), earlier);
			writeFile(s.path("out.txt"), earlier);
			const Outcome r = s.align("-x demo -U none.fq " + std::string(opt) +
			                          " s.txt --novel-splicesite-outfile out.txt -S out.sam");
			EXPECT_EQ(c.status, r.status) << r.err;
			if (c.err.empty()) {
				EXPECT_EQ(std::string::npos, r.err.find("splice-site")) << r.err;
			} else {
				EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
			}
			if (c.status == 0) {
				EXPECT_EQ(c.taken, readAll(s.path("out.txt")));
				continue;
			}
			EXPECT_EQ(earlier, readAll(s.path("out.txt")));
			EXPECT_EQ(earlier, readAll(s.path("out.sam")));
			EXPECT_EQ(std::string::npos, s.sh("ls").out.find(".tmp-"));
		}
	}
}
