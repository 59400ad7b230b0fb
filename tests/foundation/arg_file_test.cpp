// Argument files: one run per non-blank line, the hook before each line,
// the status of the last line, and the errors of the file itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arg_file.h"
#include "support/temp_dir.h"

namespace {

struct Recorder {
	std::vector<std::string> events;  // "hook" or the run's words joined by '|'
	int status = 0;
	int run(int argc, const char** argv) {
		EXPECT_EQ(nullptr, argv[argc]);
		std::string s;
		for (int i = 0; i < argc; i++) s += (i ? "|" : "") + std::string(argv[i]);
		events.push_back(s);
		return status++;
	}
};

// Runs the argument file holding `text`; every run records its words and
// returns 0 when its first word after the program is "ok", else 1.
struct FileRun {
	std::vector<std::vector<std::string> > runs;
	std::string err;
	std::string path;
	int operator()(const std::string& text) {
		test_support::TempFile f(text);
		path = f.path();
		return onPath(path);
	}
	int onPath(const std::string& p) {
		runs.clear();
		const char* argv[] = {"prog", "-A", p.c_str(), "ignored", nullptr};
		testing::internal::CaptureStderr();
		int st = runWithArgFile(4, argv, [this](int argc, const char** a) {
			runs.emplace_back(a, a + argc);
			return argc > 1 && runs.back()[1] == "ok" ? 0 : 1;
		});
		err = testing::internal::GetCapturedStderr();
		return st;
	}
};

TEST(ArgFile, WithoutDashAItRunsOnceOverTheCommandLine) {
	Recorder rec;
	const char* argv[] = {"prog", "-x", "-A", "f", nullptr};
	EXPECT_EQ(0, runWithArgFile(4, argv, [&](int c, const char** v) { return rec.run(c, v); },
	                            [&] { rec.events.push_back("hook"); }));
	EXPECT_EQ(std::vector<std::string>({"prog|-x|-A|f"}), rec.events);
	const char* alone[] = {"prog", "-A", nullptr};
	EXPECT_EQ(3, runWithArgFile(2, alone, [&](int argc, const char**) { return argc + 1; }));
}

TEST(ArgFile, EveryLineRunsAfterTheHookAndTheLastStatusIsReturned) {
	test_support::TempFile lines("  a\t b   c \n\n \t\nd\n");
	const std::string& path = lines.path();
	Recorder rec;
	const char* argv[] = {"prog", "-A", path.c_str(), "ignored", nullptr};
	EXPECT_EQ(1, runWithArgFile(4, argv, [&](int c, const char** v) { return rec.run(c, v); },
	                            [&] { rec.events.push_back("hook"); }));
	EXPECT_EQ(std::vector<std::string>({"hook", "prog|a|b|c", "hook", "prog|d"}), rec.events);

	// Without a hook the lines still run.
	test_support::TempFile oneLine("z");
	const std::string& last = oneLine.path();
	const char* argv2[] = {"prog", "-A", last.c_str(), nullptr};
	rec.events.clear();
	EXPECT_EQ(2, runWithArgFile(3, argv2, [&](int c, const char** v) { return rec.run(c, v); }));
	EXPECT_EQ(std::vector<std::string>({"prog|z"}), rec.events);
}

// Quotes are plain characters; a carriage return ending a line belongs to
// its line end, one inside a line stays in its word.
TEST(ArgFile, QuotesStayInTheWordsAndCrLfEndsALine) {
	FileRun run;
	EXPECT_EQ(1, run("ok a b\r\n\t ok  c\td \r\nok \r\r\nfail x \"q r\" y\rz\r\n"));
	const std::vector<std::vector<std::string> > want = {
	    {"prog", "ok", "a", "b"},
	    {"prog", "ok", "c", "d"},
	    {"prog", "ok", "\r"},
	    {"prog", "fail", "x", "\"q", "r\"", "y\rz"},
	};
	EXPECT_EQ(want, run.runs);
	// A last line with its carriage return and no line feed.
	EXPECT_EQ(0, run("ok o.sam\r"));
	EXPECT_EQ(std::vector<std::vector<std::string> >({{"prog", "ok", "o.sam"}}), run.runs);
}

TEST(ArgFile, StatusOfTheLastLineAndNoLinesWarns) {
	FileRun run;
	EXPECT_EQ(0, run("fail\nok\n"));
	EXPECT_EQ(1, run("ok\nfail"));  // no line end after the last line
	EXPECT_EQ(2u, run.runs.size());
	EXPECT_EQ(0, run("\n   \n\t\n"));
	EXPECT_TRUE(run.runs.empty());
	EXPECT_EQ("Warning: No arg strings parsed from " + run.path + "\n", run.err);
}

// A missing file, and a directory (it opens but cannot be read), are errors
// rather than files without lines.
TEST(ArgFile, UnopenableOrUnreadableFileIsAnErrorNamingIt) {
	test_support::TempDir dir("tovra_argdir");
	for (const std::string& p : {std::string("/nonexistent/args.txt"), dir.dir()}) {
		FileRun run;
		EXPECT_EQ(1, run.onPath(p)) << p;
		EXPECT_TRUE(run.runs.empty()) << p;
		EXPECT_NE(std::string::npos, run.err.find("Error: could not ")) << run.err;
		EXPECT_NE(std::string::npos, run.err.find("\"" + p + "\"")) << run.err;
		EXPECT_EQ(std::string::npos, run.err.find("Warning")) << run.err;
	}
}

TEST(ArgFile, TooLongLineIsAnErrorNamingItAndLaterLinesStillRun) {
	const std::string fits = "ok " + std::string(kMaxArgLine - 3, 'x');
	const std::string tooLong = "ok " + std::string(kMaxArgLine - 2, 'x');
	FileRun run;
	EXPECT_EQ(1, run(fits + "\r\n" + tooLong + "\n"));  // CR LF is not counted
	ASSERT_EQ(1u, run.runs.size());
	EXPECT_EQ(kMaxArgLine - 3, run.runs[0][2].size());
	EXPECT_NE(std::string::npos, run.err.find("line 2 ")) << run.err;
	EXPECT_EQ(0, run(tooLong + "\nok\n"));
	ASSERT_EQ(1u, run.runs.size());
	EXPECT_EQ("ok", run.runs[0][1]);
	EXPECT_NE(std::string::npos, run.err.find("line 1 ")) << run.err;
}

}  // namespace
