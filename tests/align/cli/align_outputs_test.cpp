// What tovra-align writes never costs the user a file: an output that is one
// of the run's inputs or another output is refused before anything opens,
// and a run that fails or is ended by a signal leaves every file under a
// final name as it was, with no temporary file behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "align/cli/align_cli_util.h"
#include "support/temp_dir.h"

using namespace aligncli;

namespace {

const std::string kDemo = std::string(TOVRA_TEST_DATA) + "/demo";

size_t count(const std::string& text, const std::string& what) {
	size_t n = 0;
	for (size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) n++;
	return n;
}

// The demo reads, `copies` times over under names of their own.
std::string manyReads(int copies) {
	const std::vector<std::string> l = lines(readAll(kDemo + "/reads_1.fq"));
	std::string out;
	for (int c = 0; c < copies; c++) {
		for (size_t i = 0; i + 3 < l.size(); i += 4) {
			out += "@c" + std::to_string(c) + "_" + l[i].substr(1) + "\n" + l[i + 1] + "\n+\n" +
			       l[i + 3] + "\n";
		}
	}
	return out;
}

class AlignOutputs : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(s_.buildIndex(kDemo + "/genome.fa", "idx"));
		writeFile(path("in.fq"), readAll(kDemo + "/reads_1.fq"));
		writeFile(path("in2.fq"), readAll(kDemo + "/reads_2.fq"));
	}

	std::string path(const std::string& name) const { return s_.path(name); }

	// Every file of the scratch directory but the runner's own.
	test_support::DirFiles snapshot() const {
		return test_support::snapshotDir(s_.dir(), {"stdout.txt", "stderr.txt", "err.txt"});
	}

	Scratch s_;
};

// Each output named as an input, as an index file, as the argument file or
// as another output, under other spellings, links (dangling ones too) and
// redirections of the standard streams: refused naming both, status 1,
// every file of the directory byte for byte as it was.
TEST_F(AlignOutputs, OutputThatIsAnInputOrAnotherOutputIsRefused) {
	ASSERT_EQ(0, s_.align("-x idx -U in.fq -S prev.sam").status);
	writeFile(path("known.txt"), "");
	ASSERT_EQ(0, link(path("in.fq").c_str(), path("hard.fq").c_str()));
	ASSERT_EQ(0, symlink("in.fq", path("link.sam").c_str()));
	ASSERT_EQ(0, mkdir(path("sub").c_str(), 0755));
	ASSERT_EQ(0, mkdir(path("ix").c_str(), 0755));
	// Links to a name not there yet, straight and in a chain from a folder.
	ASSERT_EQ(0, symlink("t.txt", path("dangling.sam").c_str()));
	ASSERT_EQ(0, symlink("../dangling.sam", path("sub/chain.sam").c_str()));
	writeFile(path("args.txt"), "-x idx -U in.fq -S args.txt\n");
	ASSERT_TRUE(s_.buildIndex(kDemo + "/genome.fa", "ix/other"));
	struct Case {
		const char* args;
		const char* err;
		const char* redirect = "";  // of the program's standard streams
	};
	const Case cases[] = {
	    {"-U in.fq -S in.fq", "the alignment output \"in.fq\" is the same file as the read input \"in.fq\""},
	    {"-U hard.fq -S ./in.fq", "the alignment output \"./in.fq\" is the same file as the read input \"hard.fq\""},
	    {"-U in.fq -S sub/../in.fq", "\"sub/../in.fq\" is the same file as the read input \"in.fq\""},
	    {"-U in.fq -S link.sam", "\"link.sam\" is the same file as the read input \"in.fq\""},
	    {"-1 in.fq -2 in2.fq -S in2.fq", "\"in2.fq\" is the same file as the read input \"in2.fq\""},
	    {"-U in.fq,in2.fq -S out.sam --met-file in2.fq", "the metrics output \"in2.fq\" is the same file as the read input \"in2.fq\""},
	    {"-U in.fq -S idx.1.zr2", "\"idx.1.zr2\" is the same file as the index file \"idx.1.zr2\""},
	    {"-U in.fq -S idx.3.zr2", "\"idx.3.zr2\" is the same file as the index file \"idx.3.zr2\""},
	    {"-U in.fq -S out.sam --novel-splicesite-outfile idx.rev.2.zr2", "the novel splice-site output \"idx.rev.2.zr2\" is the same file as the index file \"idx.rev.2.zr2\""},
	    {"-U in.fq -S prev.sam --met-file prev.sam", "the metrics output \"prev.sam\" is the same file as the alignment output \"prev.sam\""},
	    // Not there yet: the same path is the same file.
	    {"-U in.fq -S new.sam --met-file ./new.sam", "the metrics output \"./new.sam\" is the same file as the alignment output \"new.sam\""},
	    {"-U in.fq -S new.sam --novel-splicesite-outfile sub/../new.sam", "the novel splice-site output \"sub/../new.sam\" is the same file as the alignment output \"new.sam\""},
	    {"-U in.fq -S dangling.sam --met-file t.txt", "the metrics output \"t.txt\" is the same file as the alignment output \"dangling.sam\""},
	    {"-U in.fq -S sub/chain.sam --novel-splicesite-outfile t.txt", "the novel splice-site output \"t.txt\" is the same file as the alignment output \"sub/chain.sam\""},
	    {"-U in.fq -S known.txt --known-splicesite-infile known.txt", "\"known.txt\" is the same file as the known splice-site input \"known.txt\""},
	    {"-U in.fq -S out.sam --novel-splicesite-infile known.txt --novel-splicesite-outfile known.txt", "the novel splice-site output \"known.txt\" is the same file as the novel splice-site input \"known.txt\""},
	    // The SAM on standard output, and reads from standard input.
	    {"-U in.fq", "the alignment output (standard output) is the same file as the read input \"in.fq\"", ">> in.fq"},
	    {"-U in.fq --met-file prev.sam", "the metrics output \"prev.sam\" is the same file as the alignment output (standard output)", ">> prev.sam"},
	    {"-U - -S in.fq", "the alignment output \"in.fq\" is the same file as the read input (standard input)", "< in.fq"},
	};
	// The program run from a shell of its own, so that the redirection
	// reaches it.
	auto alignAs = [&](const std::string& args, const std::string& redirect) {
		return s_.sh("sh -c \"exec '" + kAlign + "' " + args + " " + redirect + "\"");
	};
	const test_support::DirFiles before = snapshot();
	for (const Case& c : cases) {
		Outcome r = alignAs(std::string("-x idx ") + c.args, c.redirect);
		EXPECT_EQ(1, r.status) << c.args << "\n" << r.err;
		// The refusal is the run's first error.
		EXPECT_EQ(r.err.find("Error: "), r.err.find("Error: the ")) << c.args << "\n" << r.err;
		EXPECT_NE(std::string::npos, r.err.find(std::string(c.err) + "\n")) << c.args << "\n" << r.err;
		EXPECT_TRUE(before == snapshot()) << c.args;
	}
	// An index found under ZORLEN2_INDEXES.
	Outcome r = s_.align("-x other -U in.fq -S ix/other.2.zr2", 300, "ZORLEN2_INDEXES=ix ");
	EXPECT_EQ(1, r.status);
	EXPECT_NE(std::string::npos,
	          r.err.find("\"ix/other.2.zr2\" is the same file as the index file \"ix/other.2.zr2\""))
	    << r.err;
	EXPECT_TRUE(before == snapshot());
	// The argument file that the run's line comes from.
	r = s_.align("-A args.txt");
	EXPECT_EQ(1, r.status);
	EXPECT_NE(std::string::npos,
	          r.err.find("the alignment output \"args.txt\" is the same file as the argument file \"args.txt\"\n"))
	    << r.err;
	EXPECT_TRUE(before == snapshot());
	// Devices are written as they are, any number of times.
	r = s_.align("-x idx -U in.fq -S /dev/null --met-file /dev/null --novel-splicesite-outfile /dev/null");
	EXPECT_EQ(0, r.status) << r.err;
	EXPECT_TRUE(before == snapshot());
	// Standard output that is a device, a pipe or a file of its own.
	for (const char* redirect : {"> /dev/null", "| cat > piped.sam", ">> fresh.sam"}) {
		r = alignAs("-x idx -U in.fq", redirect);
		EXPECT_EQ(0, r.status) << redirect << "\n" << r.err;
		EXPECT_EQ(std::string::npos, r.err.find("Error")) << redirect << "\n" << r.err;
	}
	EXPECT_FALSE(records(readAll(path("piped.sam"))).empty());
	EXPECT_EQ(readAll(path("piped.sam")), readAll(path("fresh.sam")));
}

// Outputs given through symbolic links (relative, absolute, chained, into
// another folder, dangling): the file at the end of the links takes the
// output, beside it the temporary file, and every link stays the link it
// was. A failing rerun leaves what the links lead to byte for byte.
TEST_F(AlignOutputs, OutputsThroughLinksReplaceTheirTargetsAndLinksStay) {
	ASSERT_EQ(0, mkdir(path("t").c_str(), 0755));
	writeFile(path("bad.fq"), readAll(path("in.fq")) + "@broken\nACGTACGT\n+\nIII\n");
	struct Link {
		const char* name;
		std::string to;
	};
	const Link links[] = {
	    {"l.sam", "t/out.sam"},
	    {"lm.txt", path("t/m.txt")},
	    {"c1.txt", "c2.txt"},
	    {"c2.txt", "t/../t/ss.txt"},
	};
	for (const Link& l : links) ASSERT_EQ(0, symlink(l.to.c_str(), path(l.name).c_str())) << l.name;
	// Where each output finally lands.
	const char* const targets[] = {"t/out.sam", "t/m.txt", "t/ss.txt"};
	const std::string outs = "-S l.sam --met-file lm.txt --novel-splicesite-outfile c1.txt";
	auto linksAsTheyWere = [&] {
		for (const Link& l : links) {
			char buf[4096];
			const ssize_t n = readlink(path(l.name).c_str(), buf, sizeof(buf));
			EXPECT_EQ(l.to, std::string(buf, n > 0 ? (size_t)n : 0)) << l.name;
		}
	};
	Outcome r = s_.align("-x idx -U in.fq " + outs);
	ASSERT_EQ(0, r.status) << r.err;
	linksAsTheyWere();
	for (const char* t : targets) {
		struct stat st;
		ASSERT_EQ(0, lstat(path(t).c_str(), &st)) << t;
		EXPECT_TRUE(S_ISREG(st.st_mode)) << t;
	}
	EXPECT_FALSE(records(readAll(path("t/out.sam"))).empty());
	const test_support::DirFiles before = snapshot();
	const test_support::DirFiles beforeT = test_support::snapshotDir(path("t"));
	EXPECT_EQ(3u, beforeT.size());
	// A failing rerun, and one that cannot open its reads.
	for (const char* reads : {"bad.fq", "nothere.fq"}) {
		r = s_.align(std::string("-x idx -U ") + reads + " " + outs);
		EXPECT_EQ(1, r.status) << reads << "\n" << r.err;
		EXPECT_TRUE(before == snapshot()) << reads;
		EXPECT_TRUE(beforeT == test_support::snapshotDir(path("t"))) << reads;
		linksAsTheyWere();
	}
	// A rerun that succeeds replaces the targets.
	ASSERT_EQ(0, s_.align("-x idx -U in.fq --sam-no-head " + outs).status);
	linksAsTheyWere();
	const test_support::DirFiles afterT = test_support::snapshotDir(path("t"));
	EXPECT_EQ(3u, afterT.size());
	EXPECT_NE(beforeT.at("out.sam"), afterT.at("out.sam"));
	EXPECT_EQ(records(beforeT.at("out.sam")), records(afterT.at("out.sam")));
}

// A name so long that the usual temporary name would pass the folder's
// file-name limit still gets a temporary file, a shorter one: the earlier
// file survives a failing rerun, and nothing is said about it.
TEST_F(AlignOutputs, LongOutputNameGetsAShorterTemporaryName) {
	const long limit = pathconf(s_.dir().c_str(), _PC_NAME_MAX);
	ASSERT_GT(limit, 20);
	const std::string name = std::string((size_t)limit - 4, 'l') + ".sam";
	writeFile(path("bad.fq"), readAll(path("in.fq")) + "@broken\nACGTACGT\n+\nIII\n");
	// Quiet: nothing else on standard error.
	Outcome r = s_.align("--quiet -x idx -U in.fq -S " + name + " --met-file " + name.substr(4));
	ASSERT_EQ(0, r.status) << r.err;
	EXPECT_EQ(std::string::npos, r.err.find("Warning")) << r.err;
	EXPECT_FALSE(records(readAll(path(name))).empty());
	const test_support::DirFiles before = snapshot();
	r = s_.align("-x idx -U bad.fq -S " + name + " --met-file " + name.substr(4));
	EXPECT_EQ(1, r.status) << r.err;
	EXPECT_EQ(2u, count(r.err, "Deleting \"l")) << r.err;
	EXPECT_TRUE(before == snapshot());
}

// Where no temporary file can be made (a folder the user cannot write),
// an existing file that the user can write is written in place, and one
// line on standard error says so; an output that cannot be opened at all
// (a new file there, a file without write permission) is refused naming
// the system's reason. Run as a user that permission bits bind.
TEST_F(AlignOutputs, OutputWithoutATemporaryFileIsWrittenInPlaceAndSaysSo) {
	if (!test_support::canRunAsOtherUser(kAlign)) GTEST_SKIP() << "no user that permission bits bind";
	const uid_t u = test_support::otherUser();
	const gid_t g = test_support::otherGroup();
	ASSERT_EQ(0, chown(s_.dir().c_str(), u, g));
	ASSERT_EQ(0, mkdir(path("ro").c_str(), 0755));
	writeFile(path("ro/out.sam"), "earlier\n");
	writeFile(path("locked.sam"), "earlier\n");
	for (const char* f : {"ro", "ro/out.sam", "locked.sam"}) ASSERT_EQ(0, chown(path(f).c_str(), u, g));
	ASSERT_EQ(0, chmod(path("ro").c_str(), 0555));
	ASSERT_EQ(0, chmod(path("locked.sam").c_str(), 0444));
	const std::string denied = std::string(": ") + strerror(EACCES) + "\n";
	struct Case {
		const char* outs;
		int status;
		std::string err;  // the start of standard error
	};
	const Case cases[] = {
	    {"-S ro/out.sam", 0,
	     "Warning: \"ro/out.sam\" is written in place, not under a temporary name: its folder cannot "
	     "be written (" + std::string(strerror(EACCES)) + ")\n"},
	    {"-S ro/new.sam", 1, "Error: Could not open alignment output file ro/new.sam" + denied},
	    {"-S locked.sam", 1, "Error: Could not open alignment output file locked.sam" + denied},
	    {"-S o.sam --met-file ro/m.txt", 1, "Error: Could not open alignment output file ro/m.txt" + denied},
	    {"-S o.sam --novel-splicesite-outfile ro/ss.txt", 1,
	     "Error: could not open novel splice-site output file \"ro/ss.txt\" for writing" + denied},
	};
	for (const Case& c : cases) {
		// Quiet: nothing else on standard error.
		Outcome r = s_.shAsOtherUser("'" + kAlign + "' --quiet -x idx -U in.fq " + c.outs);
		EXPECT_EQ(c.status, r.status) << c.outs << "\n" << r.err;
		EXPECT_EQ(0u, r.err.find(c.err)) << c.outs << "\n" << r.err;
		EXPECT_EQ(c.status == 0 ? 1u : 0u, count(r.err, "Warning")) << c.outs << "\n" << r.err;
		for (const auto& f : snapshot()) EXPECT_EQ(std::string::npos, f.first.find(".tmp-")) << c.outs;
	}
	EXPECT_FALSE(records(readAll(path("ro/out.sam"))).empty());
	EXPECT_EQ("earlier\n", readAll(path("locked.sam")));
	const test_support::DirFiles ro = test_support::snapshotDir(path("ro"));
	EXPECT_EQ(1u, ro.size());
	chmod(path("ro").c_str(), 0755);
}

// A rerun that fails after its outputs were opened, or whose writes fail:
// the outputs of the earlier run keep every byte, no temporary file stays,
// and a failed write is reported once, naming the file and the reason.
TEST_F(AlignOutputs, FailedRerunLeavesTheEarlierOutputsByteForByte) {
	writeFile(path("big.fq"), manyReads(100));
	writeFile(path("bad.fq"), readAll(path("in.fq")) + "@broken\nACGTACGT\n+\nIII\n");
	const std::string outs = " -S out.sam --met-file m.txt --novel-splicesite-outfile ss.txt";
	ASSERT_EQ(0, s_.align("-x idx -U in.fq" + outs).status);
	const test_support::DirFiles before = snapshot();
	const std::string tooLarge = std::string(": ") + strerror(EFBIG) + "\n";
	struct Case {
		const char* before;  // shell commands run first
		std::string args;
		int status;
		std::string err;    // somewhere on stderr
		size_t writeErrors;  // "Error while flushing and closing output" lines
	};
	const Case cases[] = {
	    {"", "-x idxx -U in.fq" + outs, 1, "Could not locate a Zorlen index corresponding to basename \"idxx\"", 0},
	    {"", "-x idx -U in.fq --known-splicesite-infile nope.txt" + outs, 1, "could not open known splice-site file \"nope.txt\"", 0},
	    {"", "-x idx -U bad.fq" + outs, 1, "Error: Read broken has more read characters than quality values.", 0},
	    {"", "-x idx -U in.fq -S out.sam --met-file nodir/m.txt", 1,
	     "Could not open alignment output file nodir/m.txt: " + std::string(strerror(ENOENT)) + "\n", 0},
	    // The metrics file fails at its final write, after the SAM is complete.
	    {"", "-x idx -U in.fq -S out.sam --met-file /dev/full", 1,
	     "Error while flushing and closing output file \"/dev/full\": " + std::string(strerror(ENOSPC)) + "\n", 1},
	    {"", "-x idx -U big.fq -p 8 -S /dev/full --met-file m.txt", 1,
	     "Error while flushing and closing output file \"/dev/full\": " + std::string(strerror(ENOSPC)) + "\n", 1},
	    // The SAM outgrows a file-size limit: an error once, with the signal
	    // ignored; the signal itself when not.
	    {"trap '' XFSZ; ulimit -f 64; ", "-x idx -U big.fq -p 8" + outs, 1,
	     "Error while flushing and closing output file \"out.sam\"" + tooLarge, 1},
	    {"ulimit -f 64; ", "-x idx -U big.fq -p 8" + outs, 128 + SIGXFSZ, "Deleting \"out.sam.tmp-", 0},
	};
	for (const Case& c : cases) {
		if (c.args.find("/dev/full") != std::string::npos && access("/dev/full", W_OK) != 0) continue;
		Outcome r = s_.align(c.args, 300, c.before);
		EXPECT_EQ(c.status, r.status) << c.args << "\n" << r.err;
		EXPECT_NE(std::string::npos, r.err.find(c.err)) << c.args << "\n" << r.err;
		EXPECT_EQ(c.writeErrors, count(r.err, "Error while flushing and closing output")) << c.args << "\n" << r.err;
		EXPECT_TRUE(before == snapshot()) << c.args;
	}
	// What was written is named as it is removed.
	Outcome r = s_.align("-x idx -U bad.fq" + outs);
	for (const char* f : {"out.sam", "m.txt", "ss.txt"}) {
		EXPECT_EQ(1u, count(r.err, std::string("Deleting \"") + f + ".tmp-")) << f << "\n" << r.err;
	}
	EXPECT_NE(std::string::npos, r.err.find(" file written during aborted alignment run.\n")) << r.err;
	// A run that succeeds replaces them, the permissions kept.
	ASSERT_EQ(0, chmod(path("out.sam").c_str(), 0640));
	ASSERT_EQ(0, s_.align("-x idx -U in.fq --sam-no-head" + outs).status);
	struct stat sb;
	ASSERT_EQ(0, stat(path("out.sam").c_str(), &sb));
	EXPECT_EQ(0640u, sb.st_mode & 07777);
	const test_support::DirFiles after = snapshot();
	EXPECT_EQ(before.size(), after.size());
	EXPECT_NE(before.at("out.sam"), after.at("out.sam"));
	EXPECT_EQ(0u, after.at("out.sam").find(records(before.at("out.sam"))[0]));
}

// A run of the aligner that the test steers: started in the directory by
// the shell line `cmd` (its reads typically from the pipe reads.fifo, which
// the test fills), with its standard output or error on the descriptors
// given, SIGPIPE at its default and no core file. A run the test gives up
// on does not outlive it.
class SteeredRun {
public:
	SteeredRun(const std::string& dir, const std::string& cmd, int out = -1, int err = -1)
	    : dir_(dir) {
		pid_ = fork();
		if (pid_ == 0) {
			if (chdir(dir.c_str()) != 0) _exit(100);
			if ((out >= 0 && dup2(out, 1) < 0) || (err >= 0 && dup2(err, 2) < 0)) _exit(101);
			signal(SIGPIPE, SIG_DFL);
			struct rlimit noCore = {0, 0};
			setrlimit(RLIMIT_CORE, &noCore);
			execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), (char*)nullptr);
			_exit(102);
		}
	}
	~SteeredRun() {
		closeFifo();
		if (pid_ > 0 && !reaped_) {
			kill(pid_, SIGKILL);
			waitpid(pid_, &status_, 0);
		}
	}
	SteeredRun(const SteeredRun&) = delete;
	SteeredRun& operator=(const SteeredRun&) = delete;

	pid_t pid() const { return pid_; }
	bool ended() {
		if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
		return reaped_;
	}
	// Polls until `ready` holds; false once the run has ended or two minutes
	// have passed.
	bool waitFor(const std::function<bool()>& ready) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
		while (!ready()) {
			if (ended() || std::chrono::steady_clock::now() > deadline) return false;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return true;
	}
	// Opens reads.fifo for writing once the run has opened it for reading.
	bool openFifo() {
		const std::string fifo = dir_ + "/reads.fifo";
		waitFor([&] { return (fifo_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
		if (fifo_ >= 0) fcntl(fifo_, F_SETFL, 0);
		return fifo_ >= 0;
	}
	bool feed(const std::string& data) {
		return write(fifo_, data.data(), data.size()) == (ssize_t)data.size();
	}
	void closeFifo() {
		if (fifo_ >= 0) close(fifo_);
		fifo_ = -1;
	}
	// The wait status once the run has ended.
	int finish() {
		closeFifo();
		if (!reaped_ && waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
		return status_;
	}

private:
	std::string dir_;
	pid_t pid_ = -1;
	int fifo_ = -1;
	bool reaped_ = false;
	int status_ = 0;
};

// A signal at several points of a run. The reads come through a pipe that
// the test fills, so that the signal finds the run where the case says: its
// temporary output just created, or holding records while the run waits
// for more reads. The run ends by the signal after removing its temporary
// files and saying so; what was under the final names stays as it was.
TEST_F(AlignOutputs, SignalMidRunLeavesNoTemporaryAndTheEarlierOutputs) {
	signal(SIGPIPE, SIG_IGN);
	// Past one block of the read input, so that records are written while
	// the run waits for the rest.
	const std::string reads = manyReads(30);
	ASSERT_GT(reads.size(), 300000u);
	ASSERT_EQ(0, mkfifo(path("reads.fifo").c_str(), 0644));
	writeFile(path("old.sam"), "@HD\tVN:1.0\nearlier run\n");
	struct Case {
		int sig;
		bool records;     // wait for records in the temporary SAM
		bool previous;    // an earlier out.sam exists
		const char* more; // further arguments
		const char* temp; // the temporary file that must appear
	};
	const Case cases[] = {
	    {SIGINT, false, false, "", "out.sam"},
	    {SIGTERM, false, true, "", "out.sam"},
	    {SIGTERM, true, true, "-p 2", "out.sam"},
	    {SIGHUP, true, false, "--met-file m.txt --met 1 --novel-splicesite-outfile ss.txt", "m.txt"},
	    {SIGINT, true, true, "-p 3 --met-file m.txt --novel-splicesite-outfile ss.txt", "m.txt"},
	    {SIGQUIT, false, true, "--met-file m.txt", "m.txt"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(strsignal(c.sig)) + " " + c.more);
		unlink(path("out.sam").c_str());
		if (c.previous) {
			ASSERT_EQ(0, link(path("old.sam").c_str(), path("out.sam").c_str()));
		}
		const test_support::DirFiles before = snapshot();
		SteeredRun run(s_.dir(), "'" + kAlign + "' -x idx -U reads.fifo -S out.sam " + c.more +
		                             " > /dev/null 2> err.txt");
		const std::string temp = path(std::string(c.temp) + ".tmp-" + std::to_string(run.pid()));
		const std::string samTemp = path("out.sam.tmp-" + std::to_string(run.pid()));
		ASSERT_TRUE(run.openFifo()) << readAll(path("err.txt"));
		if (c.records) {
			// More than one block of reads, but not the end of them.
			ASSERT_TRUE(run.feed(reads));
			struct stat sb;
			run.waitFor([&] { return exists(temp) && stat(samTemp.c_str(), &sb) == 0 && sb.st_size > 0; });
		} else {
			run.waitFor([&] { return exists(temp); });
		}
		ASSERT_TRUE(exists(temp)) << "no " << temp << ": " << readAll(path("err.txt"));
		ASSERT_FALSE(run.ended()) << "the run ended early: " << readAll(path("err.txt"));
		ASSERT_EQ(0, kill(run.pid(), c.sig));
		const int st = run.finish();
		EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == c.sig) << "status " << st;
		const std::string err = readAll(path("err.txt"));
		EXPECT_NE(std::string::npos,
		          err.find("Deleting \"out.sam.tmp-" + std::to_string(run.pid()) +
		                   "\" file written during aborted alignment run.\n"))
		    << err;
		EXPECT_TRUE(before == snapshot());
		EXPECT_EQ(c.previous, exists(path("out.sam")));
	}
}

// Signals that come while the handler removes the temporary files (a
// second Ctrl-C, timeout's second signal) wait until it is done. The
// handler is held inside its clean-up by a full pipe on standard error, so
// that the second signals come exactly then; the pipe is drained after
// them, and the run ends by the first signal with every temporary file
// removed.
TEST_F(AlignOutputs, SignalsDuringTheCleanUpWaitForIt) {
	ASSERT_EQ(0, mkfifo(path("reads.fifo").c_str(), 0644));
	const std::string outs = "-S out.sam --met-file m.txt --novel-splicesite-outfile ss.txt";
	ASSERT_EQ(0, s_.align("-x idx -U in.fq " + outs).status);
	const test_support::DirFiles before = snapshot();
	for (int second : {SIGTERM, SIGINT}) {
		SCOPED_TRACE(strsignal(second));
		int errPipe[2];
		ASSERT_EQ(0, pipe2(errPipe, O_CLOEXEC));
		// Full: the first line the run writes on standard error blocks it.
		fcntl(errPipe[1], F_SETFL, O_NONBLOCK);
		const std::string block(4096, 'x');
		while (write(errPipe[1], block.data(), block.size()) > 0) {
		}
		fcntl(errPipe[1], F_SETFL, 0);
		// Quiet: the handler's lines are the first the run writes there.
		SteeredRun run(s_.dir(), "'" + kAlign + "' --quiet -x idx -U reads.fifo " + outs + " > /dev/null",
		               -1, errPipe[1]);
		close(errPipe[1]);
		const std::string tag = ".tmp-" + std::to_string(run.pid());
		ASSERT_TRUE(run.openFifo());
		ASSERT_TRUE(run.waitFor([&] { return exists(path("m.txt" + tag)); }));
		ASSERT_EQ(0, kill(run.pid(), SIGTERM));
		// The handler removed the first file and is writing its line.
		ASSERT_TRUE(run.waitFor([&] { return !exists(path("out.sam" + tag)); }));
		ASSERT_EQ(0, kill(run.pid(), second));
		ASSERT_EQ(0, kill(run.pid(), SIGTERM));
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		std::string err;
		char buf[65536];
		for (ssize_t n; (n = read(errPipe[0], buf, sizeof(buf))) > 0;) err.append(buf, (size_t)n);
		close(errPipe[0]);
		const int st = run.finish();
		EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) << "status " << st;
		for (const char* f : {"out.sam", "m.txt", "ss.txt"}) {
			EXPECT_EQ(1u, count(err, std::string("Deleting \"") + f + tag + "\"")) << f;
		}
		EXPECT_TRUE(before == snapshot());
	}
}

// SIGPIPE, as when standard error or the SAM on standard output goes to a
// pipe whose reader has gone (`2>&1 | head`): the run ends by it, and no
// temporary file is left behind. The reader goes once the run has made its
// temporary files and waits for its reads; the run's next write there
// raises the signal.
TEST_F(AlignOutputs, BrokenPipeLeavesNoTemporary) {
	ASSERT_EQ(0, mkfifo(path("reads.fifo").c_str(), 0644));
	ASSERT_EQ(0, s_.align("-x idx -U in.fq -S out.sam --met-file m.txt").status);
	const test_support::DirFiles before = snapshot();
	struct Case {
		int fd;  // the descriptor on the pipe
		const char* outs;
	};
	for (const Case& c : {Case{2, "-S out.sam --met-file m.txt"}, Case{1, "--met-file m.txt"}}) {
		SCOPED_TRACE(c.outs);
		int p[2];
		// Only the test holds the reading end: the run's copy closes on exec.
		ASSERT_EQ(0, pipe2(p, O_CLOEXEC));
		const std::string cmd = "'" + kAlign + "' -x idx -U reads.fifo " + c.outs +
		                        (c.fd == 2 ? " > /dev/null" : " 2> err.txt");
		SteeredRun run(s_.dir(), cmd, c.fd == 1 ? p[1] : -1, c.fd == 2 ? p[1] : -1);
		close(p[1]);
		fcntl(p[0], F_SETFL, O_NONBLOCK);
		const std::string temp = path("m.txt.tmp-" + std::to_string(run.pid()));
		char buf[4096];
		ASSERT_TRUE(run.openFifo());
		ASSERT_TRUE(run.waitFor([&] {
			while (read(p[0], buf, sizeof(buf)) > 0) {
			}
			return exists(temp);
		}));
		close(p[0]);
		ASSERT_TRUE(run.feed(readAll(path("in.fq"))));
		const int st = run.finish();
		EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGPIPE) << "status " << st;
		unlink(path("err.txt").c_str());
		EXPECT_TRUE(before == snapshot());
	}
}

// The run succeeds but one of its files cannot take its final name: its
// temporary file was removed meanwhile (a clean-up job), or its final name
// became a directory. Then no output takes its final name, status 1, and
// every complete output is kept under its temporary name, named, beside
// the earlier files, which stay byte for byte.
TEST_F(AlignOutputs, CommitMovesEveryOutputOrNone) {
	ASSERT_EQ(0, mkfifo(path("reads.fifo").c_str(), 0644));
	const std::string outs = "-S out.sam --met-file m.txt --novel-splicesite-outfile ss.txt";
	ASSERT_EQ(0, s_.align("-x idx -U in.fq " + outs).status);
	const test_support::DirFiles before = snapshot();
	struct Case {
		const char* removed;  // the temporary file removed during the run
		const char* dir;      // the final name made a directory during the run
	};
	for (const Case& c : {Case{"out.sam", ""}, Case{"ss.txt", ""}, Case{"", "m.txt"}}) {
		SCOPED_TRACE(std::string(c.removed) + c.dir);
		SteeredRun run(s_.dir(), "'" + kAlign + "' -x idx -U reads.fifo " + outs + " > /dev/null 2> err.txt");
		const std::string tag = ".tmp-" + std::to_string(run.pid());
		ASSERT_TRUE(run.openFifo());
		ASSERT_TRUE(run.waitFor([&] { return exists(path("m.txt" + tag)); })) << readAll(path("err.txt"));
		std::string want;
		if (*c.removed != '\0') {
			ASSERT_EQ(0, unlink(path(c.removed + tag).c_str()));
			want = std::string("Error: the temporary file \"") + c.removed + tag + "\" of \"" + c.removed +
			       "\" is gone (removed during the run)\n";
		} else {
			ASSERT_EQ(0, rename(path(c.dir).c_str(), path("kept").c_str()));
			ASSERT_EQ(0, mkdir(path(c.dir).c_str(), 0755));
			want = std::string("Error: \"") + c.dir + "\" cannot take its new file: it is a directory\n";
		}
		ASSERT_TRUE(run.feed(readAll(path("in.fq"))));
		const int st = run.finish();
		EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << "status " << st;
		const std::string err = readAll(path("err.txt"));
		EXPECT_NE(std::string::npos, err.find(want + "Error: no output takes its final name\n")) << err;
		EXPECT_EQ(std::string::npos, err.find("Deleting")) << err;
		for (const char* f : {"out.sam", "m.txt", "ss.txt"}) {
			const std::string kept = std::string("Kept complete under its temporary name: \"") + f + tag +
			                         "\" (for \"" + f + "\")\n";
			EXPECT_EQ(f != std::string(c.removed), exists(path(f + tag))) << f;
			EXPECT_EQ(f != std::string(c.removed), err.find(kept) != std::string::npos) << f << "\n" << err;
			unlink(path(f + tag).c_str());
		}
		if (*c.dir != '\0') {
			ASSERT_EQ(0, rmdir(path(c.dir).c_str()));
			ASSERT_EQ(0, rename(path("kept").c_str(), path(c.dir).c_str()));
		}
		unlink(path("err.txt").c_str());
		EXPECT_TRUE(before == snapshot());
	}
}

}  // namespace
