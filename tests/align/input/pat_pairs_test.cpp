// Pairing, run-wide read ids, file handling, per-thread sources and
// several threads draining one pair source.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "align/input/pat_test_util.h"
#include "threads.h"

namespace {

// Checks how reads from several files are joined into pairs, numbered and shared out between
// threads. Input comes from the data folder or from records generated by fastq, whose names carry
// their position, so a test can tell from a name where a read belongs. Tests either collect
// everything with readAll or call nextReadPair on a per-thread source, which reports through
// success and done. The threaded tests give four workers one shared source and inspect what each
// of them took after all have been joined.
const std::string kData = std::string(TOVRA_TEST_DATA) + "/reads/";

PatternParams fmt(int format) {
	PatternParams p;
	p.format = format;
	return p;
}

// Writes n records numbered from from. The first base follows i % 4 and the last (i / 4) % 4,
// which gives 16 different sequences before they repeat: i = 6 gives G, CG, C, so GCGC.
std::string fastq(const std::string& prefix, int from, int n, const char* suffix = "") {
	std::ostringstream o;
	for (int i = from; i < from + n; i++) {
		o << "@" << prefix << i << suffix << "\n" << "ACGT"[i % 4] << "CG" << "ACGT"[(i / 4) % 4] << "\n+\nIIII\n";
	}
	return o.str();
}

// The same two pairs come from two mate files, both tabbed layouts and interleaved command-line
// entries. Names are left out of the loop because they depend on the format; the command line has
// none to give.
TEST(Pairs, TwoFilesInterleavedAndTabbedAgree) {
	std::vector<std::vector<Got>> runs = {
	    readAll(fmt(PAT_FASTQ), {}, {kData + "mates_1.fq"}, {kData + "mates_2.fq"}),
	    readAll(fmt(PAT_TAB5), {}, {}, {}, {kData + "pairs.tab5"}),
	    readAll(fmt(PAT_TAB6), {}, {}, {}, {kData + "pairs.tab6"}),
	    readAll(fmt(PAT_CMDLINE), {}, {}, {}, {"ACGT:IIII", "TTGG:HHHH", "GGCC:ABCD", "CA:#$"}),
	};
	for (size_t k = 0; k < runs.size(); k++) {
		const std::vector<Got>& got = runs[k];
		ASSERT_EQ(got.size(), 2u) << k;
		EXPECT_EQ(got[0].seq, "ACGT") << k;
		EXPECT_EQ(got[0].seq2, "TTGG") << k;
		EXPECT_EQ(got[0].qual2, "HHHH") << k;
		EXPECT_EQ(got[1].seq, "GGCC") << k;
		EXPECT_EQ(got[1].qual, "ABCD") << k;
		EXPECT_EQ(got[1].seq2, "CA") << k;
		EXPECT_EQ(got[1].qual2, "#$") << k;
		for (size_t i = 0; i < 2; i++) {
			EXPECT_TRUE(got[i].paired) << k;
			EXPECT_EQ(got[i].id, i) << k;
			// Got describes the pair from its first mate, hence 1; unpaired reads have 0.
			EXPECT_EQ(got[i].mate, 1) << k;
		}
	}
	EXPECT_EQ(runs[0][1].name, "p2/1");
	EXPECT_EQ(runs[0][1].name2, "p2/2");
}

TEST(Pairs, FixNameAddsMateSuffixes) {
	std::unique_ptr<PairedPatternSource> src(setupSources(fmt(PAT_TAB5), {}, {}, {}, {kData + "pairs.tab5"}));
	WrappedPatternSourcePerThread ps(*src);
	bool success = false, done = false, paired = false;
	// The last argument asks for the mate suffixes. The input has the plain name p1 for both
	// mates, and both share read id 0.
	ps.nextReadPair(success, done, paired, true);
	ASSERT_TRUE(success);
	EXPECT_EQ(str(ps.bufa().name), "p1/1");
	EXPECT_EQ(str(ps.bufb().name), "p1/2");
	EXPECT_EQ(ps.bufb().mate, 2);
	EXPECT_EQ(ps.bufb().rdid, 0u);
	// The suffix leaves the seed alone.
	EXPECT_EQ(ps.bufa().seed, genRandSeed(ps.bufa().patFw, ps.bufa().qual, ps.bufa().name, 0));
}

TEST(Pairs, MateFilesOfUnequalLength) {
	std::string three = tmpFile(fastq("a", 0, 3)), two = tmpFile(fastq("b", 0, 2));
	struct Case {
		std::string m1, m2, err;
	} cases[] = {
	    {three, two, "Error, fewer reads in file specified with -2 than in file specified with -1\n"},
	    {two, three, "Error, fewer reads in file specified with -1 than in file specified with -2\n"},
	};
	for (const Case& c : cases) {
		std::unique_ptr<PairedPatternSource> src(setupSources(fmt(PAT_FASTQ), {}, {c.m1}, {c.m2}));
		WrappedPatternSourcePerThread ps(*src);
		bool success = false, done = false, paired = false;
		// Both pairs that have two mates must be delivered before the missing one is noticed, on
		// the third call.
		for (int i = 0; i < 2; i++) {
			ps.nextReadPair(success, done, paired, false);
			EXPECT_TRUE(success);
		}
		EXPECT_EQ(errorOf([&] { ps.nextReadPair(success, done, paired, false); }), c.err);
		// After the error every caller sees the end.
		ps.nextReadPair(success, done, paired, false);
		EXPECT_FALSE(success);
		EXPECT_TRUE(done);
	}
	remove(three.c_str());
	remove(two.c_str());
}

TEST(Pairs, EmptyInputAndPerThreadState) {
	std::string empty = tmpFile("");
	std::unique_ptr<PairedPatternSource> src(setupSources(fmt(PAT_FASTQ), {}, {empty}, {empty}));
	WrappedPatternSourcePerThread ps(*src);
	// Before the first read the id is all ones, so it cannot be mistaken for read 0.
	EXPECT_EQ(ps.rdid(), 0xffffffffu);
	// Asking again after the end must give the same answer. success starts as true and the name is
	// filled with old text, so the call itself has to clear both.
	for (int i = 0; i < 2; i++) {
		bool success = true, done = false, paired = false;
		ps.bufa().name.install("stale");
		ps.nextReadPair(success, done, paired, false);
		EXPECT_FALSE(success);
		EXPECT_TRUE(done);
		EXPECT_TRUE(ps.bufa().name.empty());
		EXPECT_TRUE(ps.bufb().empty());
	}
	remove(empty.c_str());
}

TEST(ReadIds, DenseAcrossEverySource) {
	std::string m1 = tmpFile(fastq("p", 0, 2, "/1")), m2 = tmpFile(fastq("p", 0, 2, "/2"));
	std::string u1 = tmpFile(fastq("u", 0, 3)), u2 = tmpFile(fastq("v", 0, 2));
	// The numbering must not depend on fileParallel. Pairs come first with ids 0 and 1, then u1
	// with 2 to 4 and u2 with 5 and 6, seven in all.
	for (bool filePar : {false, true}) {
		PatternParams p = fmt(PAT_FASTQ);
		p.fileParallel = filePar;
		std::vector<Got> got = readAll(p, {u1, u2}, {m1}, {m2});
		ASSERT_EQ(got.size(), 7u);
		for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i].id, i) << filePar;
		EXPECT_TRUE(got[1].paired);
		EXPECT_EQ(got[1].name2, "p1/2");
		EXPECT_FALSE(got[2].paired);
		EXPECT_EQ(got[2].mate, 0);
		EXPECT_EQ(got[2].name, "u0");
		EXPECT_EQ(got[5].name, "v0");
	}
	for (const std::string& f : {m1, m2, u1, u2}) remove(f.c_str());
}

TEST(ReadIds, InterleavedInputIsReadAloneWithAWarning) {
	std::vector<Got> got;
	std::string err = stderrOf([&] {
		// None of these three files exists. A warning that they are not read, with no "Could not
		// open" among the messages, shows that they were never opened.
		got = readAll(fmt(PAT_TAB5), {"u.tab"}, {"m1.tab"}, {"m2.tab"}, {kData + "pairs.tab5"});
	});
	EXPECT_EQ(got.size(), 2u);
	for (const char* f : {"u.tab", "m1.tab", "m2.tab"}) {
		EXPECT_NE(err.find(std::string("Warning: read input \"") + f + "\" is not read"), std::string::npos) << f;
	}
	EXPECT_EQ(err.find("Could not open"), std::string::npos);
}

TEST(Files, MissingFilesAreSkippedWithAWarning) {
	std::string good = tmpFile(fastq("r", 0, 2));
	std::vector<Got> got;
	std::string err = stderrOf([&] { got = readAll(fmt(PAT_FASTQ), {"/nonexistent/a.fq", good}); });
	EXPECT_EQ(err, "Warning: Could not open read file \"/nonexistent/a.fq\" for reading; skipping...\n");
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[0].id, 0u);
	// An empty file in the middle of a list is passed over silently.
	std::string empty = tmpFile("");
	// The same file may be listed twice and is read twice; ids run on across the empty file, so
	// the last of four reads has id 3.
	err = stderrOf([&] { got = readAll(fmt(PAT_FASTQ), {good, empty, good}); });
	EXPECT_EQ(err, "");
	EXPECT_EQ(got.size(), 4u);
	EXPECT_EQ(got[3].id, 3u);
	remove(good.c_str());
	remove(empty.c_str());
}

TEST(Files, NoValidReadFileIsAnErrorOfTheRun) {
	std::string err = stderrOf([&] {
		EXPECT_THROW(readAll(fmt(PAT_FASTQ), {"/nonexistent/a.fq", "/nonexistent/b.fq"}), int);
	});
	EXPECT_EQ("Warning: Could not open read file \"/nonexistent/a.fq\" for reading; skipping...\n"
	          "Warning: Could not open read file \"/nonexistent/b.fq\" for reading; skipping...\n"
	          "Error: No input read files were valid\n",
	          err);
	// A missing last file: every earlier read is delivered first, then the
	// error reaches the thread that asked for the next read.
	std::string good = tmpFile(fastq("r", 0, 2));
	// Counted outside the lambda so that it can be checked after the exception has ended the loop.
	int n = 0;
	err = stderrOf([&] {
		std::unique_ptr<PairedPatternSource> src(setupSources(fmt(PAT_FASTQ), {good, "/nonexistent/c.fq"}));
		WrappedPatternSourcePerThread ps(*src);
		bool success = false, done = false, paired = false;
		EXPECT_THROW(
		    while (ps.nextReadPair(success, done, paired, false)) n++, int);
		// Other threads then see the input as done.
		EXPECT_FALSE(ps.nextReadPair(success, done, paired, false));
		EXPECT_TRUE(done);
	});
	EXPECT_EQ(2, n);
	EXPECT_NE(std::string::npos, err.find("c.fq\" for reading; skipping...\nError: No input read files were valid"))
	    << err;
	remove(good.c_str());
}

// The death tests fork their child at the death statement ("fast" style)
// rather than re-running the test in a new process: the child then uses the
// read file this process wrote, and makes no scratch folder that its _Exit
// would leave behind.
TEST(FilesDeathTest, DashReadsStandardInput) {
	GTEST_FLAG_SET(death_test_style, "fast");
	std::string path = tmpFile(fastq("s", 0, 3));
	auto readStdin = [&] {
		// This runs in the forked child, so the test process keeps its own standard input. Status
		// 4 tells a failed reopen from a failed check, which gives 3.
		if (freopen(path.c_str(), "rb", stdin) == nullptr) std::_Exit(4);
		// Standard input is listed twice but can be consumed once: three reads are expected, not
		// six, and the second use must not fail.
		std::vector<Got> got = readAll(fmt(PAT_FASTQ), {"-", "-"});
		// Standard input is not closed after its first use.
		bool open = fcntl(0, F_GETFD) != -1;
		std::_Exit(got.size() == 3 && got[2].name == "s2" && open ? 0 : 3);
	};
	EXPECT_EXIT(readStdin(), testing::ExitedWithCode(0), "");
	remove(path.c_str());
}

TEST(Seeds, GenRandSeed) {
	ReadDna bases;
	ReadStr quals, name;
	EXPECT_EQ(genRandSeed(bases, quals, name, 0), 577436963u);
	// With empty bases, qualities and name, raising the user seed by one adds a fixed step in
	// unsigned 32-bit arithmetic.
	EXPECT_EQ(genRandSeed(bases, quals, name, 1), 577436963u + 90766055u);
	name.install("read/1");
	ReadStr other("read/2xyz");
	// The name counts only up to the '/', so both mates and a name with an added suffix lead to
	// the same seed.
	EXPECT_EQ(genRandSeed(bases, quals, name, 3), genRandSeed(bases, quals, other, 3));
	// An N at position 15 mod 16 shifts out of the word.
	std::string a(16, 'A'), n = a;
	n[15] = 'N';
	ReadDna ba, bn;
	ba.installChars(a.c_str(), a.size());
	bn.installChars(n.c_str(), n.size());
	ReadStr q(std::string(16, 'I'));
	EXPECT_EQ(genRandSeed(ba, q, name, 0), genRandSeed(bn, q, name, 0));
	// One position earlier the change stays inside the word, so the seed must differ even though
	// the N at 15 is still there.
	n[14] = 'C';
	bn.installChars(n.c_str(), n.size());
	EXPECT_NE(genRandSeed(ba, q, name, 0), genRandSeed(bn, q, name, 0));
}

// What one worker thread took from the shared source.
struct Taken {
	std::vector<Got> reads;
	// The int thrown in this thread, or 0 if it finished normally.
	int error = 0;
};

// The thread function takes a single void pointer, so its arguments are bundled here. Neither
// pointer is owned.
struct DrainArg {
	PairedPatternSource* src;
	Taken* taken;
};

// Each worker has its own per-thread source and writes only to its own Taken, so the results need
// no lock. The int is caught here because an exception leaving a thread function would end the
// whole process.
void drainThread(void* v) {
	DrainArg* a = static_cast<DrainArg*>(v);
	try {
		WrappedPatternSourcePerThread ps(*a->src);
		while (true) {
			bool success = false, done = false, paired = false;
			ps.nextReadPair(success, done, paired, false);
			if (!success && done) break;
			if (success) a->taken->reads.push_back(toGot(ps, paired));
		}
	} catch (int e) {
		a->taken->error = e;
	}
}

// Runs four threads over the source until it is exhausted or fails.
std::vector<Taken> drainWithThreads(PairedPatternSource& src) {
	const int n = 4;
	std::vector<Taken> taken(n);
	// Both vectors get their full size before any thread starts; growing them later would move the
	// elements the threads point to.
	std::vector<DrainArg> args(n);
	std::vector<std::unique_ptr<tthread::thread>> threads;
	for (int i = 0; i < n; i++) {
		args[i] = {&src, &taken[i]};
		threads.emplace_back(new tthread::thread(drainThread, &args[i]));
	}
	// All threads must have finished before taken is read and args goes out of scope.
	for (auto& t : threads) t->join();
	return taken;
}

TEST(Threads, FourThreadsTakeEveryRecordOnce) {
	const int pairs = 6000, singles = 3000;
	std::string m1 = tmpFile(fastq("p", 0, pairs, "/1")), m2 = tmpFile(fastq("p", 0, pairs, "/2"));
	std::string u = tmpFile(fastq("u", 0, singles));
	std::unique_ptr<PairedPatternSource> src(setupSources(fmt(PAT_FASTQ), {u}, {m1}, {m2}));
	std::vector<Taken> taken = drainWithThreads(*src);
	std::vector<bool> seen(pairs + singles, false);
	size_t total = 0;
	for (const Taken& t : taken) {
		EXPECT_EQ(t.error, 0);
		uint64_t last = 0;
		for (size_t k = 0; k < t.reads.size(); k++) {
			const Got& g = t.reads[k];
			// Stops before an id out of range would index past the end of seen.
			ASSERT_LT(g.id, seen.size());
			EXPECT_FALSE(seen[g.id]) << g.id;
			seen[g.id] = true;
			if (k > 0) {
				EXPECT_GT(g.id, last);  // each thread sees ids in input order
			}
			last = g.id;
			// The id is the record's input position, and both mates come
			// from the same position of their files.
			if (g.id < (uint64_t)pairs) {
				EXPECT_TRUE(g.paired);
				EXPECT_EQ(g.name, "p" + std::to_string(g.id) + "/1");
				EXPECT_EQ(g.name2, "p" + std::to_string(g.id) + "/2");
			} else {
				EXPECT_FALSE(g.paired);
				// Pairs use ids 0 to 5999, so the unpaired reads start at 6000: id 6005 must be
				// u5.
				EXPECT_EQ(g.name, "u" + std::to_string(g.id - pairs));
			}
		}
		total += t.reads.size();
	}
	EXPECT_EQ(total, seen.size());
	EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
	for (const std::string& f : {m1, m2, u}) remove(f.c_str());
}

TEST(ThreadsDeathTest, MalformedRecordWithFourThreadsEndsWithStatusOne) {
	GTEST_FLAG_SET(death_test_style, "fast");
	// The bad record has four bases and two qualities and sits between 20000 good records on each
	// side, so there is plenty left to read when the error occurs.
	std::string text = fastq("r", 0, 20000) + "@bad\nACGT\n+\nII\n" + fastq("s", 0, 20000);
	std::string path = tmpFile(text);
	auto run = [&] {
		alarm(30);  // a hang ends the child by a signal, not with status 1
		std::unique_ptr<PairedPatternSource> src(setupSources(fmt(PAT_FASTQ), {path}));
		std::vector<Taken> taken = drainWithThreads(*src);
		int status = 0, errors = 0;
		for (const Taken& t : taken) {
			if (t.error != 0) {
				status = t.error;
				errors++;
			}
		}
		// Exactly one thread may receive the error while the others see the end of input. Its
		// value becomes the exit status; no error or several give 7.
		std::_Exit(errors == 1 ? status : 7);
	};
	EXPECT_EXIT(run(), testing::ExitedWithCode(1), "Error: Read bad has more read characters than quality values.");
	remove(path.c_str());
}

}  // namespace
