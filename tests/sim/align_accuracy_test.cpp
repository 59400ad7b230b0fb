// Fixed-seed accuracy check: a simulated genome with genes goes through
// tovra-build, simulated reads through tovra-align, and the SAM is scored
// against the reads' truth. The floors catch regressions in placement and
// splicing; the figures themselves are printed for the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "rnaseq_sim.h"
#include "sam_eval.h"

using namespace rnasim;

namespace {

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

int run(const std::string& cmd) {
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string tail(const std::string& path) {
	FILE* f = fopen(path.c_str(), "rb");
	if (!f) return "";
	std::string s;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
	fclose(f);
	return s.size() > 2000 ? s.substr(s.size() - 2000) : s;
}

class AlignAccuracy : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		char tmpl[] = "/tmp/tovra_accuracy_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir_ = tmpl;
		GenomeParams gp;
		gp.seed = 20;
		gp.totalBases = 4000000;
		gp.numSeqs = 4;
		genome_ = new SimGenome(makeGenome(gp));
		writeFasta(*genome_, dir_ + "/genome.fa");
		const std::string cmd = shellQuoted(std::string(TOVRA_BIN_DIR) + "/tovra-build") + " -q " + shellQuoted(dir_ + "/genome.fa") +
		                        " " + shellQuoted(dir_ + "/idx") + " >" + shellQuoted(dir_ + "/build.log") + " 2>&1";
		buildStatus_ = run(cmd);
	}

	static void TearDownTestSuite() {
		delete genome_;
		genome_ = nullptr;
		run("rm -rf " + shellQuoted(dir_));
	}

	// Simulates the reads, aligns them with 2 threads (and the options in
	// extra) and scores the SAM, which stays in dir_ as <tag>.sam.
	static EvalReport alignAndScore(const ReadParams& rp, const std::string& tag, const std::string& extra = "") {
		EXPECT_EQ(buildStatus_, 0) << tail(dir_ + "/build.log");
		const SimReads reads = simulateReads(*genome_, rp);
		std::string in;
		if (reads.paired()) {
			writeFastq(reads.mate1, dir_ + "/" + tag + "_1.fq");
			writeFastq(reads.mate2, dir_ + "/" + tag + "_2.fq");
			in = " -1 " + shellQuoted(dir_ + "/" + tag + "_1.fq") + " -2 " + shellQuoted(dir_ + "/" + tag + "_2.fq");
		} else {
			writeFastq(reads.mate1, dir_ + "/" + tag + ".fq");
			in = " -U " + shellQuoted(dir_ + "/" + tag + ".fq");
		}
		const std::string sam = dir_ + "/" + tag + ".sam";
		const std::string log = dir_ + "/" + tag + ".log";
		const std::string cmd = shellQuoted(std::string(TOVRA_BIN_DIR) + "/tovra-align") + " -p 2 -x " + shellQuoted(dir_ + "/idx") +
		                        in + extra + " -S " + shellQuoted(sam) + " 2>" + shellQuoted(log);
		EXPECT_EQ(run(cmd), 0) << cmd << "\n" << tail(log);
		SamEvaluator ev(truthRecords(*genome_, reads), truthIntrons(*genome_));
		ev.addFile(sam);
		const EvalReport r = ev.report();
		std::cout << "[" << tag << "]\n";
		printReport(std::cout, r);
		return r;
	}

	// Writes every designed junction of the genome as a splice-site file:
	// the last exon base and the first one after the intron, 0-based.
	static std::string writeSiteFile() {
		const std::string path = dir_ + "/sites.txt";
		std::ofstream out(path);
		for (const TruthIntron& in : truthIntrons(*genome_)) {
			out << in.ref << '\t' << in.first - 2 << '\t' << in.last << '\t' << (in.minus ? '-' : '+') << '\n';
		}
		return path;
	}

	// Names of the reads whose primary record of <tag>.sam is aligned.
	static std::set<std::string> alignedReads(const std::string& tag) {
		std::set<std::string> names;
		std::ifstream in(dir_ + "/" + tag + ".sam");
		std::string line;
		while (std::getline(in, line)) {
			if (line.empty() || line[0] == '@') continue;
			std::istringstream f(line);
			std::string name;
			int flag = 0;
			f >> name >> flag;
			if ((flag & 0x904) == 0) names.insert(name);
		}
		return names;
	}

	static std::string dir_;
	static SimGenome* genome_;
	static int buildStatus_;
};

std::string AlignAccuracy::dir_;
SimGenome* AlignAccuracy::genome_ = nullptr;
int AlignAccuracy::buildStatus_ = -1;

// Floors, as fractions: reads placed correctly, spliced reads placed
// correctly, reads whose shortest exon piece is over 20 bases, junction
// precision and recall, and wrongly placed reads (a ceiling).
struct Floors {
	double correct, spliced, longPieces, precision, recall, wrongMax;
};

// Set about 2.5 points below the first working version (unpaired / paired:
// correct 0.908 / 0.931, spliced 0.856 / 0.886, over 20 bases 0.985 / 0.986,
// precision 0.917 / 0.904, recall 0.932 / 0.942, wrong 0.043 / 0.035,
// pairs correct and concordant 0.877).
const Floors kFloors = {0.88, 0.83, 0.96, 0.88, 0.90, 0.06};
const double kPairsFloor = 0.85;

void checkFloors(const EvalReport& r) {
	EXPECT_EQ(r.malformed, 0u);
	EXPECT_EQ(r.unknownReads, 0u);
	EXPECT_EQ(r.extraPrimaries, 0u);
	EXPECT_GE(r.fraction(r.correct), kFloors.correct);
	EXPECT_GE((double)r.spliced.correct / (double)r.spliced.total, kFloors.spliced);
	const Tally& longer = r.byPiece[PIECE_OVER_20];
	EXPECT_GE((double)longer.correct / (double)longer.total, kFloors.longPieces);
	EXPECT_GE(r.junctionPrecision(), kFloors.precision);
	EXPECT_GE(r.junctionRecall(), kFloors.recall);
	EXPECT_LE(r.fraction(r.wrong), kFloors.wrongMax);
}

} // namespace

TEST_F(AlignAccuracy, UnpairedReads) {
	ReadParams rp;
	rp.seed = 31;
	rp.count = 20000;
	const EvalReport r = alignAndScore(rp, "unpaired");
	ASSERT_EQ(r.reads, rp.count);
	checkFloors(r);
}

TEST_F(AlignAccuracy, PairedReads) {
	ReadParams rp;
	rp.seed = 32;
	rp.count = 15000;
	rp.paired = true;
	const EvalReport r = alignAndScore(rp, "paired");
	ASSERT_EQ(r.reads, 2 * rp.count);
	checkFloors(r);
	EXPECT_GE((double)r.pairsCorrect / (double)r.pairs, kPairsFloor);
}

// Giving the true junctions as known sites only ever helps: no read that
// aligns without the site file is unaligned with it.
TEST_F(AlignAccuracy, KnownSitesNeverCostAnAlignment) {
	ReadParams rp;
	rp.seed = 33;
	rp.count = 10000;
	const EvalReport plain = alignAndScore(rp, "plain");
	const EvalReport known = alignAndScore(rp, "known", " --known-splicesite-infile " + shellQuoted(writeSiteFile()));
	ASSERT_EQ(plain.reads, rp.count);
	ASSERT_EQ(known.reads, rp.count);
	const std::set<std::string> before = alignedReads("plain"), after = alignedReads("known");
	std::vector<std::string> lost;
	for (const std::string& n : before) {
		if (!after.count(n)) lost.push_back(n);
	}
	std::cout << "aligned without / with known sites: " << before.size() << " / " << after.size() << "\n";
	EXPECT_TRUE(lost.empty()) << lost.size() << " reads lost their alignment, the first "
	                           << (lost.empty() ? std::string() : lost.front());
	checkFloors(known);
}
