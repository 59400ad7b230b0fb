#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hier_idx.h"
#include "support/other_user.h"
#include "support/random_seq.h"
#include "support/temp_dir.h"

namespace {

const std::string kBin = std::string(TOVRA_BIN_DIR) + "/tovra-build";

struct Outcome {
	int status;
	std::string out, err;
};

std::string readAll(const std::string& path) {
	std::ifstream f(path.c_str(), std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

bool exists(const std::string& path) {
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

// A scratch directory per test, removed afterwards.
class BuilderCli : public testing::Test {
protected:
	test_support::TempDir tmp_{"tovra_build_cli"};

	BuilderCli() : dir_(tmp_.dir()) {}

	std::string path(const std::string& name) const { return dir_ + "/" + name; }

	void write(const std::string& name, const std::string& text) const {
		std::ofstream f(path(name).c_str(), std::ios::binary);
		f << text;
	}

	// Runs the builder in the directory, after the shell commands given.
	Outcome run(const std::string& args, const std::string& shell = "") const {
		std::string cmd = "cd '" + dir_ + "' && " + shell + "'" + kBin + "' " + args + " > out.txt 2> err.txt";
		int st = system(cmd.c_str());
		Outcome r;
		r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
		r.out = readAll(path("out.txt"));
		r.err = readAll(path("err.txt"));
		return r;
	}

	// Every file of the directory but the runner's own, with its bytes
	// (directories as empty).
	typedef test_support::DirFiles Files;
	Files snapshot() const { return test_support::snapshotDir(dir_, {"out.txt", "err.txt"}); }

	// The names of the files that are not index files (and no temporary).
	std::vector<std::string> indexFreeListing() const {
		std::vector<std::string> names;
		for (const auto& f : snapshot()) {
			if (f.first.find(".zr2") == std::string::npos) names.push_back(f.first);
		}
		return names;
	}

	std::string dir_;
};

const char* kUsage =
    "TOVRA version 0.1.0-beta by the tovra project\n"
    "Usage: tovra-build [options]* <reference_in> <zr2_index_base>\n"
    "    reference_in            comma-separated list of files with ref sequences\n"
    "    tovra_index_base          write .zr2 data to files with this dir/basename\n"
    "Options:\n"
    "    -f                      reference files are Fasta (default)\n"
    "    -c                      reference sequences given on cmd line (as <seq_in>)\n"
    "    -a/--noauto             disable automatic -p/--bmax/--dcv memory-fitting\n"
    "    -p/--packed             use packed strings internally; slower, uses less mem\n"
    "    --bmax <int>            max bucket sz for blockwise suffix-array builder\n"
    "    --bmaxdivn <int>        max bucket sz as divisor of ref len (default: 4)\n"
    "    --dcv <int>             diff-cover period for blockwise (default: 1024)\n"
    "    --nodc                  disable diff-cover (algorithm becomes quadratic)\n"
    "    -r/--noref              don't build .3/.4.zr2 (packed reference) portion\n"
    "    -3/--justref            just build .3/.4.zr2 (packed reference) portion\n"
    "    -o/--offrate <int>      SA is sampled every 2^offRate BWT chars (default: 4)\n"
    "    -t/--ftabchars <int>    # of chars consumed in initial lookup (default: 10)\n"
    "    --localoffrate <int>    SA (local) is sampled every 2^offRate BWT chars (default: 3)\n"
    "    --localftabchars <int>  # of chars consumed in initial lookup in a local index (default: 6)\n"
    "    --seed <int>            seed for random number generator\n"
    "    -q/--quiet              verbose output (for debugging)\n"
    "    -h/--help               print detailed description of tool and its options\n"
    "    --usage                 print this usage message\n"
    "    --version               print version information and quit\n";

std::string randomDna(std::mt19937& rng, size_t n) { return test_support::randomBases(rng, n); }

TEST_F(BuilderCli, UsageOnRequestGoesToStdoutWithStatus0) {
	for (const char* args : {"-h", "--help", "--usage", "-h --bmax 0 x y"}) {
		Outcome r = run(args);
		EXPECT_EQ(0, r.status) << args;
		EXPECT_EQ(kUsage, r.out) << args;
		EXPECT_EQ("", r.err) << args;
	}
}

// Every option error and status: what is printed on stderr and the exit
// status; the usage follows every error but -C's.
TEST_F(BuilderCli, OptionErrorsAndStatuses) {
	write("r.fa", ">r\nACGTACGTAC\n");
	struct Case {
		const char* args;
		int status;
		const char* err;  // expected at the start of stderr
		bool usage;
	};
	const std::string cmdTail = "Error: Encountered internal Zorlen 2 exception (#1)\nCommand: ";
	const Case cases[] = {
	    {"-l 2 r.fa x", 1, "-l/--lineRate arg must be at least 3\n", true},
	    {"-l 7 r.fa x", 1, "-l/--lineRate arg must be 6\n", true},
	    {"-i 0 r.fa x", 1, "-i/--linesPerSide arg must be at least 1\n", true},
	    {"-o -1 r.fa x", 1, "-o/--offRate arg must be at least 0\n", true},
	    {"-t 0 r.fa x", 1, "-t/--ftabChars arg must be at least 1\n", true},
	    {"-t 15 r.fa x", 1, "-t/--ftabChars arg must be at most 14\n", true},
	    {"-o 32 r.fa x", 1, "-o/--offRate arg must be at most 31\n", true},
	    {"--bmax 0 r.fa x", 1, "--bmax arg must be at least 1\n", true},
	    {"--bmaxmultsqrt 0 r.fa x", 1, "--bmaxmultsqrt arg must be at least 1\n", true},
	    {"--bmaxdivn 0 r.fa x", 1, "--bmaxdivn arg must be at least 1\n", true},
	    {"--dcv 2 r.fa x", 1, "--dcv arg must be at least 3\n", true},
	    {"--dcv abc r.fa x", 1, "Error: 'abc' is not a whole number\n--dcv arg must be at least 3\n", true},
	    {"--dcv 3 r.fa x", 1, "--dcv arg must be a power of 2 from 4 to 4096\n", true},
	    {"--dcv 8192 r.fa x", 1, "--dcv arg must be a power of 2 from 4 to 4096\n", true},
	    {"--seed -2 r.fa x", 1, "--seed arg must be at least 0\n", true},
	    {"--localoffrate -1 r.fa x", 1, "--localoffrate arg must be at least 0\n", true},
	    {"--localoffrate 16 r.fa x", 1, "--localoffrate arg must be at most 15\n", true},
	    {"--localftabchars 0 r.fa x", 1, "--localftabchars arg must be at least 1\n", true},
	    {"--localftabchars 8 r.fa x", 1, "--localftabchars arg must be at most 7\n", true},
	    {"--version --bmax 0", 1, "--bmax arg must be at least 1\n", true},
	    {"-C r.fa x", 1, "Error: -C specified but Zorlen 2 does not support colorspace input.\n",
	     false},
	    {"'-?' r.fa x", 1, "", true},
	    {"--nosuch r.fa x", 1, "", true},
	    {"-o", 1, "", true},
	    {"", 1, "No input sequence or sequence file specified!\n", true},
	    {"r.fa", 1, "No output file specified!\n", true},
	    {"--noblocks r.fa x", 1, "No output file specified!\n", true},
	};
	for (const Case& c : cases) {
		Outcome r = run(c.args);
		EXPECT_EQ(c.status, r.status) << c.args;
		EXPECT_EQ(0u, r.err.find(c.err)) << c.args << "\n" << r.err;
		EXPECT_EQ(c.usage, r.err.find(kUsage) != std::string::npos) << c.args;
		// Option errors are thrown and reported with the command; the two
		// missing positional arguments are not.
		bool positional = std::string(c.err).find("specified!") != std::string::npos;
		EXPECT_EQ(!positional, r.err.find(cmdTail) != std::string::npos) << c.args << "\n" << r.err;
		EXPECT_EQ("", r.out) << c.args;
	}
}

TEST_F(BuilderCli, AcceptedValuesAndBmaxWarning) {
	write("r.fa", ">r\nACGTACGTAC\n");
	const std::string warn =
	    "Warning: specified bmax is very small (39).  This can lead to\n"
	    "extremely slow performance and memory exhaustion.  Perhaps you meant to specify\n"
	    "a small --bmaxdivn?\n";
	Outcome r = run("-q --bmax 39 -3 r.fa x");
	EXPECT_EQ(0, r.status);
	EXPECT_EQ(warn, r.err);
	EXPECT_EQ("", r.out);
	for (const char* args : {"-q --bmax 40 -3 r.fa x", "-q -n -3 r.fa x", "-q --seed 0 -3 r.fa x",
	                         "-q -o 31 -t 14 -3 r.fa x", "-q --bmax 4294967295 -3 r.fa x"}) {
		r = run(args);
		EXPECT_EQ(0, r.status) << args;
		EXPECT_EQ("", r.err) << args;
	}
}

TEST_F(BuilderCli, VersionBlock) {
	Outcome r = run("--bmax 100 --version");
	EXPECT_EQ(0, r.status);
	std::istringstream lines(r.out);
	std::vector<std::string> l;
	for (std::string s; std::getline(lines, s);) l.push_back(s);
	ASSERT_EQ(7u, l.size()) << r.out;
	EXPECT_EQ(kBin + " version 0.1.0-beta", l[0]);
	EXPECT_EQ("64-bit", l[1]);
	EXPECT_EQ(0u, l[2].find("Built on "));
	EXPECT_EQ(0u, l[4].find("Compiler: "));
	EXPECT_EQ(0u, l[5].find("Options: "));
	EXPECT_EQ("Sizeof {int, long, long long, void*, size_t, off_t}: {4, 8, 8, 8, 8, 8}", l[6]);
}

TEST_F(BuilderCli, SettingsBlock) {
	write("r.fa", ">r\nACGTACGTAC\n");
	Outcome r = run("-3 --bmaxdivn 8 --bmax 100 r.fa,r.fa out/x");
	const std::string exp =
	    "Settings:\n"
	    "  Output files: \"out/x.*.zr2\"\n"
	    "  Line rate: 6 (line is 64 bytes)\n"
	    "  Lines per side: 1 (side is 64 bytes)\n"
	    "  Offset rate: 4 (one in 16)\n"
	    "  FTable chars: 10\n"
	    "  Strings: unpacked\n"
	    "  Local offset rate: 3 (one in 8)\n"
	    "  Local fTable chars: 6\n"
	    "  Local sequence length: 65280\n"
	    "  Local sequence overlap between the two consecutive indexes: 1024\n"
	    "  Max bucket size: 100\n"
	    "  Max bucket size, sqrt multiplier: default\n"
	    "  Max bucket size, len divisor: default\n"
	    "  Difference-cover sample period: 1024\n"
	    "  Endianness: little\n"
	    "  Actual local endianness: little\n"
	    "  Sanity checking: disabled\n"
#ifdef NDEBUG
	    "  Assertions: disabled\n"
#else
	    "  Assertions: enabled\n"
#endif
	    "  Random seed: 0\n"
	    "  Sizeofs: void*:8, int:4, long:8, size_t:8\n"
	    "Input files DNA, FASTA:\n"
	    "  r.fa\n"
	    "  r.fa\n";
	EXPECT_EQ(0u, r.out.find(exp)) << r.out;
	r = run("-q -3 -c ACGT x");
	EXPECT_EQ("", r.out);
	r = run("-3 -c ACGT x");
	EXPECT_NE(std::string::npos, r.out.find("  Max bucket size: default\n"
	                                        "  Max bucket size, sqrt multiplier: default\n"
	                                        "  Max bucket size, len divisor: 4\n"));
	EXPECT_NE(std::string::npos, r.out.find("Input files DNA, Command line:\n  ACGT\n"));
	r = run("-3 -o 31 r.fa x");
	EXPECT_EQ(0, r.status);
	EXPECT_NE(std::string::npos, r.out.find("  Offset rate: 31 (one in 2147483648)\n")) << r.out;
	EXPECT_EQ("", r.err);
}

const char* kAllFiles[] = {".1.zr2", ".2.zr2", ".3.zr2", ".4.zr2", ".5.zr2", ".6.zr2",
                           ".rev.1.zr2", ".rev.2.zr2", ".rev.5.zr2", ".rev.6.zr2"};

TEST_F(BuilderCli, WritesEveryFileWithTheLocalLayoutSizes) {
	std::mt19937 rng(3);
	write("r.fa", ">r\n" + randomDna(rng, 100) + "\n");
	Outcome r = run("-q r.fa idx");
	ASSERT_EQ(0, r.status) << r.err;
	EXPECT_EQ("", r.out);
	for (const char* ext : kAllFiles) EXPECT_TRUE(exists(path("idx") + ext)) << ext;
	EXPECT_FALSE(exists(path("idx.rev.3.zr2")));
	EXPECT_EQ(8347u, readAll(path("idx.5.zr2")).size());
	EXPECT_EQ(30u, readAll(path("idx.6.zr2")).size());
	EXPECT_EQ(8347u, readAll(path("idx.rev.5.zr2")).size());
	EXPECT_EQ(30u, readAll(path("idx.rev.6.zr2")).size());
	// Flags word: -1 forward, -5 for the whole text reversed.
	int32_t flags;
	memcpy(&flags, readAll(path("idx.5.zr2")).data() + 24, 4);
	EXPECT_EQ(-1, flags);
	memcpy(&flags, readAll(path("idx.rev.5.zr2")).data() + 24, 4);
	EXPECT_EQ(-5, flags);
}

// A genome with several sequences, gaps, lower case, IUPAC letters, CRLF
// line ends, an empty and an all-N sequence builds and passes every check,
// and its files are the same whatever the bucket bound, period, seed and
// text representation.
TEST_F(BuilderCli, AwkwardFastaBuildsIdenticallyUnderEverySetting) {
	std::mt19937 rng(5);
	std::string fa = ">chr1 first\r\n" + randomDna(rng, 70000) + "NNNNN";
	std::string lower = randomDna(rng, 300);
	for (char& c : lower) c = (char)tolower(c);
	fa += lower + "RYKM" + randomDna(rng, 65000) + "\r\n>empty\r\n>allN\r\n" +
	      std::string(200, 'N') + "\r\n>chr2\r\n" + std::string(70000, 'N') +
	      randomDna(rng, 1000) + "\r\n" + randomDna(rng, 500) + "NNN\r\n";
	write("g.fa", fa);
	Outcome r = run("--sanity g.fa base");
	ASSERT_EQ(0, r.status) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
	EXPECT_NE(std::string::npos, r.out.find("Passed restore check: (136800 chars)"));
	std::vector<std::string> ref;
	for (const char* ext : kAllFiles) ref.push_back(readAll(path("base") + ext));
	for (const char* args : {"-q --bmax 1000 g.fa v", "-q --dcv 64 g.fa v", "-q --seed 17 g.fa v",
	                         "-q -p g.fa v", "-q --bmaxdivn 20 -p --dcv 16 g.fa v"}) {
		r = run(args);
		ASSERT_EQ(0, r.status) << args << r.err;
		for (size_t i = 0; i < ref.size(); i++)
			EXPECT_TRUE(ref[i] == readAll(path("v") + kAllFiles[i])) << args << " " << kAllFiles[i];
	}
}

// The local indexes load through the reader; each mirror window holds the
// reversal of the forward window's text, and the reference ids run without
// gaps although an all-N sequence comes first.
TEST_F(BuilderCli, MirrorWindowsAreReversedForwardWindows) {
	std::mt19937 rng(9);
	write("g.fa", ">n\nNNNNNNNNNN\n>a\n" + randomDna(rng, 130000) + "\n>b\nNN" + randomDna(rng, 500) +
	                  "NNNN" + randomDna(rng, 20) + "\n");
	Outcome r = run("-q g.fa m");
	ASSERT_EQ(0, r.status) << r.err;
	IndexLoadParams lp;
	lp.readNames = false;
	lp.deferRead = true;
	HierEbwt<> fw(path("m"), lp);
	lp.fw = false;
	HierEbwt<> bw(path("m.rev"), lp);
	fw.loadIntoMemory(0, -1, true, true, true, false, false);
	bw.loadIntoMemory(0, -1, true, true, true, false, false);
	ASSERT_EQ(2u, fw._localEbwts.size());
	ASSERT_EQ(3u, fw._localEbwts[0].size());
	ASSERT_EQ(1u, fw._localEbwts[1].size());
	ASSERT_EQ(fw._localEbwts.size(), bw._localEbwts.size());
	for (size_t t = 0; t < fw._localEbwts.size(); t++) {
		ASSERT_EQ(fw._localEbwts[t].size(), bw._localEbwts[t].size());
		for (size_t k = 0; k < fw._localEbwts[t].size(); k++) {
			SString<char> a, b;
			fw._localEbwts[t][k]->restore(a);
			bw._localEbwts[t][k]->restore(b);
			b.reverse();
			EXPECT_GT(a.length(), 0u);
			EXPECT_TRUE(sstr_eq(a, b)) << t << " " << k;
			EXPECT_EQ(t, fw._localEbwts[t][k]->_tidx);
			EXPECT_EQ(k * 64256, fw._localEbwts[t][k]->_windowStart);
		}
	}
	fw.evictFromMemory();
	bw.evictFromMemory();
}

// Every option number must be a whole number that fits its setting, and the
// construction's limits are checked with the options: a refused value ends
// the run before any file is written.
TEST_F(BuilderCli, BadNumbersAreRefusedBeforeAnyFileIsWritten) {
	write("r.fa", ">r\nACGTACGTACGTTTGACA\n");
	struct Case {
		const char* args;
		const char* err;  // before the usage
	};
	const Case cases[] = {
	    {"--bmax -1", "--bmax arg must be at least 1\n"},
	    {"--bmax 99999999999",
	     "Error: 99999999999 is too large; the largest value is 4294967295\n--bmax arg must be at least 1\n"},
	    {"--bmaxdivn -3", "--bmaxdivn arg must be at least 1\n"},
	    {"--bmaxmultsqrt 4294967296",
	     "Error: 4294967296 is too large; the largest value is 4294967295\n--bmaxmultsqrt arg must be at least 1\n"},
	    {"--bmax 12abc", "Error: '12abc' is not a whole number\n--bmax arg must be at least 1\n"},
	    {"-o abc", "Error: 'abc' is not a whole number\n-o/--offRate arg must be at least 0\n"},
	    {"-o 5x", "Error: '5x' is not a whole number\n-o/--offRate arg must be at least 0\n"},
	    {"-o 100", "-o/--offRate arg must be at most 31\n"},
	    {"-t abc", "Error: 'abc' is not a whole number\n-t/--ftabChars arg must be at least 1\n"},
	    {"-t 15", "-t/--ftabChars arg must be at most 14\n"},
	    {"--seed abc", "Error: 'abc' is not a whole number\n--seed arg must be at least 0\n"},
	    {"--seed 2147483648",
	     "Error: 2147483648 is too large; the largest value is 2147483647\n--seed arg must be at least 0\n"},
	    {"--localoffrate ''", "Error: '' is not a whole number\n--localoffrate arg must be at least 0\n"},
	    {"-l ' 6'", "Error: ' 6' is not a whole number\n-l/--lineRate arg must be at least 3\n"},
	    {"-i 1.5", "Error: '1.5' is not a whole number\n-i/--linesPerSide arg must be at least 1\n"},
	    {"--dcv 0x10", "Error: '0x10' is not a whole number\n--dcv arg must be at least 3\n"},
	    {"--localftabchars -99999999999", "--localftabchars arg must be at least 1\n"},
	};
	for (const Case& c : cases) {
		Outcome r = run(std::string("-q ") + c.args + " r.fa idx");
		EXPECT_EQ(1, r.status) << c.args;
		EXPECT_EQ(0u, r.err.find(std::string(c.err) + kUsage)) << c.args << "\n" << r.err;
		EXPECT_EQ(std::vector<std::string>{"r.fa"}, indexFreeListing()) << c.args;
	}
}

// A local sample rate is refused, before the global index is built, only
// when a window of the genome has more samples than the 16-bit words of a
// local index count: with rate 0, a window of 32,767 positions has 32,768
// rows, two bytes each, one byte past the word; 32,766 positions fit, and
// rate 1 fits a full window.
TEST_F(BuilderCli, LocalSampleRateIsRefusedOnlyWhereAWindowCannotHoldItsSamples) {
	std::mt19937 rng(21);
	write("fits.fa", ">a\n" + randomDna(rng, 32766) + "\n");
	write("over.fa", ">a\n" + randomDna(rng, 300) + "\n>b\n" + randomDna(rng, 32767) + "\n");
	write("full.fa", ">a\n" + randomDna(rng, 70000) + "\n");
	struct Case {
		const char* args;
		const char* base;
		int status;
	};
	const Case cases[] = {
	    {"-q --localoffrate 0 fits.fa", "a", 0},
	    {"-q --localoffrate 0 over.fa", "b", 1},
	    {"-q --localoffrate 1 full.fa", "c", 0},
	};
	for (const Case& c : cases) {
		Outcome r = run(std::string(c.args) + " " + c.base);
		EXPECT_EQ(c.status, r.status) << c.args << "\n" << r.err;
		if (c.status == 0) {
			EXPECT_EQ("", r.err) << c.args;
			EXPECT_TRUE(exists(path(c.base) + ".rev.6.zr2")) << c.args;
		} else {
			EXPECT_EQ(0u, r.err.find("Error: --localoffrate 0 is too small for a window of 32767 "
			                         "positions: its samples do not fit a local index\n"))
			    << r.err;
			for (const auto& f : snapshot()) EXPECT_NE(0u, f.first.find(c.base)) << f.first;
		}
	}
}

// Failures after the run has begun to write: the earlier index of the same
// name keeps every byte, and the run's temporary files are gone.
TEST_F(BuilderCli, FailedBuildLeavesTheEarlierIndexByteForByte) {
	std::mt19937 rng(11);
	write("r.fa", ">r\n" + randomDna(rng, 3000) + "\n");
	ASSERT_EQ(0, run("-q r.fa idx").status);
	write("other.fa", ">o\n" + randomDna(rng, 5000) + "\n");
	write("n.fa", ">n\nNNNNNNNN\n");
	write("bad.fa", "no header\n");
	const Files before = snapshot();
	ASSERT_EQ(14u, before.size());
	struct Case {
		const char* shell;  // run before the program
		const char* args;
		const char* err;    // somewhere on stderr
	};
	const Case cases[] = {
	    // The packed reference is written before the sequence is found empty.
	    {"", "-q n.fa idx", "Error: No unambiguous stretches of characters in the input."},
	    {"", "-q other.fa,n.fa,bad.fa idx", "Reference file does not seem to be a FASTA file\n"},
	    {"", "-q -o 100 other.fa idx", "-o/--offRate arg must be at most 31\n"},
	    {"", "-q -t 15 other.fa idx", "-t/--ftabChars arg must be at most 14\n"},
	    // Writes fail once a file reaches 1 MB: the global index cannot be
	    // written, after the packed reference was.
	    {"trap '' XFSZ; ulimit -f 1024; ", "-q other.fa idx", "Deleting \"idx.tmp-"},
	};
	for (const Case& c : cases) {
		Outcome r = run(c.args, c.shell);
		EXPECT_EQ(1, r.status) << c.args << "\n" << r.err;
		EXPECT_NE(std::string::npos, r.err.find(c.err)) << c.args << "\n" << r.err;
		EXPECT_TRUE(before == snapshot()) << c.args;
	}
	// What the run had written is named as it is removed.
	Outcome r = run("-q n.fa idx");
	EXPECT_NE(std::string::npos, r.err.find("\" file written during aborted indexing attempt.\n"));
	EXPECT_EQ(std::string::npos, r.err.find("Deleting \"idx.3.zr2\"")) << r.err;
	// A successful run replaces every file.
	ASSERT_EQ(0, run("-q other.fa idx").status);
	const Files after = snapshot();
	for (const char* ext : kAllFiles) {
		const std::string f = std::string("idx") + ext;
		EXPECT_NE(before.at(f), after.at(f)) << f;
	}
}

// A build started in the directory with its output to err.txt (its
// settings to /dev/null), no core file and SIGPIPE at its default.
pid_t startBuild(const std::string& dir, const std::vector<std::string>& args) {
	const pid_t pid = fork();
	if (pid == 0) {
		if (chdir(dir.c_str()) != 0) _exit(100);
		if (!freopen("/dev/null", "w", stdout) || !freopen("err.txt", "w", stderr)) _exit(101);
		signal(SIGPIPE, SIG_DFL);
		struct rlimit noCore = {0, 0};
		setrlimit(RLIMIT_CORE, &noCore);
		std::vector<const char*> argv{kBin.c_str()};
		for (const std::string& a : args) argv.push_back(a.c_str());
		argv.push_back(nullptr);
		execv(kBin.c_str(), const_cast<char* const*>(argv.data()));
		_exit(102);
	}
	return pid;
}

// Waits until `path` exists; false when the build ended first.
bool waitForFile(pid_t pid, const std::string& path, int& status) {
	while (!exists(path)) {
		if (waitpid(pid, &status, WNOHANG) == pid) return false;
		usleep(1000);
	}
	return true;
}

// An armed signal while a build runs: the handler removes the temporary
// files and the process ends by the signal; the earlier index is untouched.
TEST_F(BuilderCli, SignalDuringABuildLeavesTheEarlierIndexAndNoTemporaryFile) {
	std::mt19937 rng(13);
	write("g.fa", ">g\n" + randomDna(rng, 200000) + "\n");
	write("r.fa", ">r\nACGTTGCAACGTAGGA\n");
	ASSERT_EQ(0, run("-q r.fa idx").status);
	const Files before = snapshot();
	struct Case {
		int sig;
		const char* waitFor;  // the temporary file whose appearance triggers the signal
	};
	const Case cases[] = {{SIGINT, ".rev.1.zr2"}, {SIGTERM, ".5.zr2"}, {SIGINT, ".3.zr2"},
	                      {SIGHUP, ".1.zr2"},     {SIGQUIT, ".rev.5.zr2"}, {SIGPIPE, ".2.zr2"},
	                      {SIGXFSZ, ".rev.2.zr2"}};
	for (const Case& c : cases) {
		const pid_t pid = startBuild(dir_, {"-q", "g.fa", "idx"});
		ASSERT_GT(pid, 0);
		int st = 0;
		ASSERT_TRUE(waitForFile(pid, path("idx.tmp-" + std::to_string(pid) + c.waitFor), st))
		    << "the build ended before " << c.waitFor << " appeared";
		ASSERT_EQ(0, kill(pid, c.sig));
		ASSERT_EQ(pid, waitpid(pid, &st, 0));
		EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == c.sig) << c.waitFor << " status " << st;
		EXPECT_TRUE(before == snapshot()) << c.waitFor;
	}
}

// Signals that come while the handler removes the temporary files (a
// second Ctrl-C, timeout's second signal) wait until it is done: a build
// that is sent TERM, or TERM and INT by turns, again and again until it
// ends, leaves no temporary file. The first signal starts the clean-up,
// the later ones come during it.
TEST_F(BuilderCli, SignalsDuringTheCleanUpLeaveNoTemporaryFile) {
	const std::string genome = std::string(TOVRA_TEST_DATA) + "/demo/genome.fa";
	for (const std::vector<int>& sigs : {std::vector<int>{SIGTERM}, std::vector<int>{SIGTERM, SIGINT}}) {
		for (int attempt = 0; attempt < 3; attempt++) {
			const pid_t pid = startBuild(dir_, {"-q", "--bmax", "4", genome, "idx"});
			ASSERT_GT(pid, 0);
			int st = 0;
			ASSERT_TRUE(waitForFile(pid, path("idx.tmp-" + std::to_string(pid) + ".1.zr2"), st));
			for (size_t n = 0; waitpid(pid, &st, WNOHANG) != pid; n++) kill(pid, sigs[n % sigs.size()]);
			EXPECT_TRUE(WIFSIGNALED(st) && (WTERMSIG(st) == SIGTERM || WTERMSIG(st) == SIGINT))
			    << "status " << st;
			std::string left;
			for (const auto& f : snapshot()) left += " " + f.first;
			EXPECT_EQ("", left) << sigs.size() << " signals, attempt " << attempt;
		}
	}
}

// The build succeeds but one of its files cannot take its final name: its
// temporary file was removed meanwhile, or the final name became a
// directory. Then no file takes its final name, status 1, and every
// complete file is kept under its temporary name, named; the earlier index
// stays byte for byte.
TEST_F(BuilderCli, ABuildWhoseFileCannotTakeItsNameKeepsEveryFile) {
	const std::string genome = std::string(TOVRA_TEST_DATA) + "/demo/genome.fa";
	write("r.fa", ">r\nACGTTGCAACGTAGGA\n");
	ASSERT_EQ(0, run("-q r.fa idx").status);
	const Files before = snapshot();
	struct Case {
		const char* removed;  // the temporary file removed during the build
		const char* dir;      // the final name made a directory during the build
	};
	for (const Case& c : {Case{".3.zr2", ""}, Case{"", ".rev.6.zr2"}}) {
		SCOPED_TRACE(std::string(c.removed) + c.dir);
		const pid_t pid = startBuild(dir_, {"-q", genome, "idx"});
		ASSERT_GT(pid, 0);
		const std::string tmp = "idx.tmp-" + std::to_string(pid);
		int st = 0;
		// The packed reference's files are claimed together and then opened
		// one after the other; the global index's first file is claimed
		// only once both are written, so none of them is made again later.
		ASSERT_TRUE(waitForFile(pid, path(tmp + ".1.zr2"), st));
		std::string want;
		if (*c.removed != '\0') {
			ASSERT_EQ(0, unlink(path(tmp + c.removed).c_str()));
			want = "Error: the temporary file \"" + tmp + c.removed + "\" of \"idx" + c.removed +
			       "\" is gone (removed during the run)\n";
		} else {
			ASSERT_EQ(0, rename(path(std::string("idx") + c.dir).c_str(), path("kept").c_str()));
			ASSERT_EQ(0, mkdir(path(std::string("idx") + c.dir).c_str(), 0755));
			want = std::string("Error: \"idx") + c.dir + "\" cannot take its new file: it is a directory\n";
		}
		ASSERT_EQ(pid, waitpid(pid, &st, 0));
		EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << "status " << st;
		const std::string err = readAll(path("err.txt"));
		EXPECT_EQ(0u, err.find(want + "Error: no output takes its final name\n")) << err;
		EXPECT_EQ(std::string::npos, err.find("Deleting")) << err;
		for (const char* ext : kAllFiles) {
			const bool kept = std::string(ext) != c.removed;
			EXPECT_EQ(kept, exists(path(tmp + ext))) << ext;
			EXPECT_EQ(kept, err.find("Kept complete under its temporary name: \"" + tmp + ext +
			                         "\" (for \"idx" + ext + "\")\n") != std::string::npos)
			    << ext << "\n" << err;
			unlink(path(tmp + ext).c_str());
		}
		if (*c.dir != '\0') {
			ASSERT_EQ(0, rmdir(path(std::string("idx") + c.dir).c_str()));
			ASSERT_EQ(0, rename(path("kept").c_str(), path(std::string("idx") + c.dir).c_str()));
		}
		unlink(path("err.txt").c_str());
		EXPECT_TRUE(before == snapshot());
	}
}

// An output name so long that the usual temporary names would pass the
// folder's file-name limit: the build stages under a shorter name beside
// it, and a failing rebuild leaves the index byte for byte.
TEST_F(BuilderCli, LongBaseNameGetsAShorterTemporaryName) {
	const long limit = pathconf(dir_.c_str(), _PC_NAME_MAX);
	ASSERT_GT(limit, 20);
	const std::string base((size_t)limit - strlen(".rev.1.zr2"), 'b');
	write("r.fa", ">r\nACGTTGCAACGTAGGAACGTTAGGCA\n");
	write("bad.fa", "no header\n");
	Outcome r = run("-q r.fa " + base);
	ASSERT_EQ(0, r.status) << r.err;
	EXPECT_EQ("", r.err);
	for (const char* ext : kAllFiles) EXPECT_TRUE(exists(path(base + ext))) << ext;
	const Files before = snapshot();
	EXPECT_EQ(12u, before.size());
	r = run("-q bad.fa " + base);
	EXPECT_EQ(1, r.status) << r.err;
	EXPECT_TRUE(before == snapshot());
}

// Where no temporary file can be made (a folder the user cannot write),
// an earlier index that the user can write is rebuilt in place, the same
// bytes as a build anywhere else, and one line on standard error says so;
// a new index there is refused naming the system's reason. Run as a user
// that permission bits bind.
TEST_F(BuilderCli, IndexWithoutTemporaryFilesIsWrittenInPlaceAndSaysSo) {
	if (!test_support::canRunAsOtherUser(kBin)) GTEST_SKIP() << "no user that permission bits bind";
	std::mt19937 rng(17);
	write("r.fa", ">r\n" + randomDna(rng, 2000) + "\n");
	write("s.fa", ">s\n" + randomDna(rng, 3000) + "\n");
	ASSERT_EQ(0, run("-q s.fa ref").status);
	ASSERT_EQ(0, mkdir(path("ro").c_str(), 0755));
	ASSERT_EQ(0, run("-q r.fa ro/idx").status);
	const uid_t u = test_support::otherUser();
	const gid_t g = test_support::otherGroup();
	ASSERT_EQ(0, chown(dir_.c_str(), u, g));
	ASSERT_EQ(0, chown(path("ro").c_str(), u, g));
	for (const char* ext : kAllFiles) ASSERT_EQ(0, chown(path(std::string("ro/idx") + ext).c_str(), u, g));
	ASSERT_EQ(0, chmod(path("ro").c_str(), 0555));
	auto runAsOther = [&](const std::string& args) {
		unlink(path("err.txt").c_str());
		const int st = test_support::runAsOtherUser("cd '" + dir_ + "' && '" + kBin + "' " + args +
		                                            " > /dev/null 2> err.txt");
		return Outcome{WIFEXITED(st) ? WEXITSTATUS(st) : -1, "", readAll(path("err.txt"))};
	};
	Outcome r = runAsOther("-q s.fa ro/idx");
	EXPECT_EQ(0, r.status) << r.err;
	EXPECT_EQ("Warning: the index files \"ro/idx.*.zr2\" are written in place, not under temporary "
	          "names: no file can be made in their folder (" + std::string(strerror(EACCES)) + ")\n",
	          r.err);
	for (const char* ext : kAllFiles) {
		EXPECT_TRUE(readAll(path(std::string("ref") + ext)) == readAll(path(std::string("ro/idx") + ext)))
		    << ext;
	}
	r = runAsOther("-q s.fa ro/new");
	EXPECT_EQ(1, r.status) << r.err;
	EXPECT_EQ(0u, r.err.find("Could not open index file for writing: \"ro/new.3.zr2\": " +
	                         std::string(strerror(EACCES)) + "\n"))
	    << r.err;
	EXPECT_EQ(std::string::npos, r.err.find("Warning")) << r.err;
	EXPECT_EQ(10u, test_support::snapshotDir(path("ro")).size());
	chmod(path("ro").c_str(), 0755);
}

TEST_F(BuilderCli, FailedRunTouchesNoFileItDidNotWrite) {
	write("r.fa", ">r\nACGTACGTACGTTTGACA\n");
	write("bad.fa", "no header\n");
	// A user's file that the run never opens.
	write("idx.1.zr2", "user data");
	Outcome r = run("-q bad.fa idx");
	EXPECT_EQ(1, r.status);
	EXPECT_EQ(0u, r.err.find("Reference file does not seem to be a FASTA file\n"
	                         "Error: Encountered internal Zorlen 2 exception (#1)\n"
	                         "Command: " + kBin + " -q bad.fa idx \n"))
	    << r.err;
	EXPECT_EQ(std::string::npos, r.err.find("Deleting"));
	EXPECT_EQ("user data", readAll(path("idx.1.zr2")));

	// A directory where an index file would go is refused before anything
	// is written.
	ASSERT_EQ(0, mkdir(path("idx.rev.1.zr2").c_str(), 0755));
	const Files before = snapshot();
	r = run("-q r.fa idx");
	EXPECT_EQ(1, r.status);
	EXPECT_EQ(0u, r.err.find("Error: idx.rev.1.zr2 is a directory; the index file cannot be put there\n"))
	    << r.err;
	EXPECT_TRUE(before == snapshot());
	EXPECT_EQ("user data", readAll(path("idx.1.zr2")));
}

TEST_F(BuilderCli, InputsThatCannotBeReadTwiceOrAtAll) {
	write("r.fa", ">r\nACGT\n");
	write("empty.fa", "");
	ASSERT_EQ(0, mkdir(path("adir").c_str(), 0755));
	ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0644));
	struct Case { const char* args; const char* err; };
	const Case cases[] = {
	    {"-q fifo x", "Error: reference input is not a regular file (it is read more than once): fifo\n"},
	    {"-q r.fa,adir x",
	     "Error: reference input is not a regular file (it is read more than once): adir\n"},
	    {"-q missing.fa x", "Error: could not open missing.fa\n"},
	    {"-q empty.fa x", "Warning: Empty fasta file: 'empty.fa'\nWarning: All fasta inputs were empty\n"},
	};
	for (const Case& c : cases) {
		Outcome r = run(c.args);
		EXPECT_EQ(1, r.status) << c.args;
		EXPECT_EQ(0u, r.err.find(c.err)) << c.args << "\n" << r.err;
		EXPECT_FALSE(exists(path("x.3.zr2"))) << c.args;
	}
	// An empty input beside a real one is skipped in both passes.
	Outcome r = run("-q r.fa,empty.fa y");
	EXPECT_EQ(0, r.status) << r.err;
	EXPECT_EQ("Warning: Empty fasta file: 'empty.fa'\nWarning: Empty fasta file: 'empty.fa'\n", r.err);
}

TEST_F(BuilderCli, PackedReferenceOnlyAndNoReference) {
	write("r.fa", ">r\nACGTACGTAAAC\n");
	Outcome r = run("-q -3 -r r.fa a");
	EXPECT_EQ(0, r.status);
	for (const char* ext : kAllFiles) {
		bool ref = std::string(ext) == ".3.zr2" || std::string(ext) == ".4.zr2";
		EXPECT_EQ(ref, exists(path("a") + ext)) << ext;
	}
	r = run("-q -r r.fa b");
	EXPECT_EQ(0, r.status);
	for (const char* ext : kAllFiles) {
		bool ref = std::string(ext) == ".3.zr2" || std::string(ext) == ".4.zr2";
		EXPECT_EQ(!ref, exists(path("b") + ext)) << ext;
	}
	write("n.fa", ">n\nNNNN\n");
	r = run("-q -r n.fa d");
	EXPECT_EQ(1, r.status);
	EXPECT_NE(std::string::npos,
	          r.err.find("Error: No unambiguous stretches of characters in the input.  Aborting..."))
	    << r.err;
}

// SAM records name a reference by its name line up to the first white
// space, and a SAM reader refuses a second reference of the same name: a
// FASTA in which two sequences of the index would share that name is
// refused before any file is written. Sequences without a base are no
// references and collide with nothing.
TEST_F(BuilderCli, SequencesThatSamWouldNameAlikeAreRefusedBeforeAnyFileIsWritten) {
	std::mt19937 rng(17);
	auto seq = [&]() { return randomDna(rng, 300) + "\n"; };
	write("r.fa", ">r\n" + seq());
	ASSERT_EQ(0, run("-q r.fa idx").status);
	write("blank.fa", ">a one\n" + seq() + ">b\n" + seq() + ">a three\n" + seq());
	write("tab.fa", ">a\n" + seq() + ">a\tx\n" + seq());
	write("b_a.fa", ">b\n" + seq() + ">a\n" + seq());
	write("a.fa", ">a x\n" + seq());
	write("numbered.fa", ">x\n" + seq() + ">\n" + seq() + ">1 named\n" + seq());
	write("dropped.fa", ">a\n" + seq() + ">a empty\n>a gaps\nNNNN\n>b\n" + seq() + ">a\n");
	write("distinct.fa", ">a\n" + seq() + ">A\n" + seq() + ">ab\n" + seq() + ">a.1\n" + seq());
	struct Case {
		const char* inputs;
		const char* refs;    // null: the build succeeds
		const char* name;    // the name they share in SAM
		const char* first;   // the two sequences as the message gives them
		const char* second;
	};
	const Case cases[] = {
	    {"blank.fa", "1 and 3", "a", "\">a one\" in blank.fa", "\">a three\" in blank.fa"},
	    {"tab.fa", "1 and 2", "a", "\">a\" in tab.fa", "\">a\tx\" in tab.fa"},
	    {"b_a.fa,a.fa", "2 and 3", "a", "\">a\" in b_a.fa", "\">a x\" in a.fa"},
	    {"numbered.fa", "2 and 3", "1", "an empty name line in numbered.fa (numbered 1)",
	     "\">1 named\" in numbered.fa"},
	    {"dropped.fa", nullptr, "", "", ""},
	    {"distinct.fa", nullptr, "", "", ""},
	    {"dropped.fa,b_a.fa", "2 and 3", "b", "\">b\" in dropped.fa", "\">b\" in b_a.fa"},
	};
	for (const Case& c : cases) {
		const Files before = snapshot();
		Outcome r = run(std::string("-q ") + c.inputs + " idx");
		if (c.refs == nullptr) {
			EXPECT_EQ(0, r.status) << c.inputs << "\n" << r.err;
			EXPECT_EQ(std::string::npos, r.err.find("Error")) << c.inputs << "\n" << r.err;
			continue;
		}
		EXPECT_EQ(1, r.status) << c.inputs;
		const std::string err = std::string("Error: references ") + c.refs +
		                        " would have the same name \"" + c.name +
		                        "\" in SAM records, which end a name at its first white space: " +
		                        c.first + " and " + c.second +
		                        "; give each sequence a name of its own\n"
		                        "Error: Encountered internal Zorlen 2 exception (#1)\n";
		EXPECT_EQ(0u, r.err.find(err)) << c.inputs << "\n" << r.err;
		EXPECT_EQ(std::string::npos, r.err.find("Deleting")) << c.inputs << "\n" << r.err;
		EXPECT_TRUE(before == snapshot()) << c.inputs;
	}
}

TEST_F(BuilderCli, ArgumentFileRunsEveryLineAndReturnsTheLastStatus) {
	write("r.fa", ">r\nACGTACGTAAACGGT\n");
	write("ok_then_bad.txt", "  -q\t r.fa   one \n\n-q nosuch.fa two");
	Outcome r = run("-A ok_then_bad.txt ignored");
	EXPECT_EQ(1, r.status);
	EXPECT_TRUE(exists(path("one.1.zr2")));
	EXPECT_TRUE(exists(path("one.rev.6.zr2")));
	EXPECT_NE(std::string::npos, r.err.find("Command: " + kBin + " -q nosuch.fa two \n"));
	// CR LF line ends: the carriage return is not part of the last word.
	write("bad_then_ok.txt", "-q nosuch.fa two\r\n-q r.fa three\r\n");
	r = run("-A bad_then_ok.txt");
	EXPECT_EQ(0, r.status);
	EXPECT_TRUE(exists(path("three.5.zr2")));
	EXPECT_FALSE(exists(path("three\r.5.zr2")));
	EXPECT_NE(std::string::npos, r.err.find("Command: " + kBin + " -q nosuch.fa two \n")) << r.err;
	// A line too long is an error naming it; the lines after it still run.
	write("long.txt", std::string(4095, 'x') + "\n-q r.fa four\n");
	r = run("-A long.txt");
	EXPECT_EQ(0, r.status);
	EXPECT_NE(std::string::npos, r.err.find("line 1 of argument file")) << r.err;
	EXPECT_TRUE(exists(path("four.1.zr2")));
	r = run("-A missing.txt");
	EXPECT_EQ(1, r.status);
	EXPECT_NE(std::string::npos, r.err.find("missing.txt")) << r.err;
	// A directory is not an empty argument file.
	r = run("-A .");
	EXPECT_EQ(1, r.status);
	EXPECT_EQ("Error: could not read argument file \".\"\n", r.err);
	// "-A" without a file is an ordinary (and unknown) option.
	r = run("-A");
	EXPECT_EQ(1, r.status);
	EXPECT_NE(std::string::npos, r.err.find(kUsage));
}

}  // namespace
