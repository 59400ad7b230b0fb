// Argument-file mode: which lines run, with which arguments, and the status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "align_arg_file.h"
#include "opts_test_util.h"

namespace {

// Gives each test its own temporary file. run() appends to runs_, so a test that calls it twice
// clears the list in between.
class ArgFile : public testing::Test {
protected:
	void SetUp() override {
		// mkstemp overwrites the X's in place, so the template has to be a writable array.
		char tmpl[] = "/tmp/tovra_argfile_XXXXXX";
		ASSERT_NE(-1, mkstemp(tmpl));
		path_ = tmpl;
	}
	void TearDown() override { unlink(path_.c_str()); }

	void write(const std::string& text) {
		std::ofstream f(path_.c_str(), std::ios::binary);
		f << text;
	}

	// Runs the file; every run records its arguments and returns the status
	// its first argument after the program names ("ok" 0, anything else 1).
	int run(std::string* err = nullptr) {
		// The word after the file name must not reach any run; the expected argument lists below
		// would show it.
		const char* argv[] = {"prog", "-A", path_.c_str(), "ignored", nullptr};
		StreamCapture cap(std::cerr);
		int st = runArgFile(4, argv, [this](int argc, const char** a) {
			std::vector<std::string> one(a, a + argc);
			// Copied into strings, so the checks do not depend on how long the pointers in a stay
			// valid.
			runs_.push_back(one);
			return argc > 1 && one[1] == "ok" ? 0 : 1;
		});
		if (err != nullptr) *err = cap.str();
		return st;
	}

	std::string path_;
	std::vector<std::vector<std::string> > runs_;
};

}  // namespace

TEST_F(ArgFile, LinesRunAsIndependentRunsWithTheProgramPathFirst) {
	// Blank lines start no run, and runs of blanks and tabs separate arguments. Quotes do not
	// group words, and a carriage return stays on the last argument.
	write("ok a b\n\n  \t \n\t ok  c\td\nfail x \"q r\" y\r\n");
	EXPECT_EQ(1, run());
	const std::vector<std::vector<std::string> > want = {
	    {"prog", "ok", "a", "b"},
	    {"prog", "ok", "c", "d"},
	    {"prog", "fail", "x", "\"q", "r\"", "y\r"},
	};
	EXPECT_EQ(want, runs_);
}

TEST_F(ArgFile, StatusOfTheLastLine) {
	// The failure of the first line is forgotten once the second succeeds.
	write("fail\nok\n");
	EXPECT_EQ(0, run());
	runs_.clear();
	write("ok\nfail");  // no line end after the last line
	EXPECT_EQ(1, run());
	EXPECT_EQ(2u, runs_.size());
}

TEST_F(ArgFile, NothingToRunWarnsAndSucceeds) {
	write("\n   \n\t\n");
	std::string err;
	EXPECT_EQ(0, run(&err));
	EXPECT_TRUE(runs_.empty());
	EXPECT_EQ("Warning: No arg strings parsed from " + path_ + "\n", err);
}

TEST_F(ArgFile, MissingFileIsAnError) {
	unlink(path_.c_str());
	std::string err;
	EXPECT_EQ(1, run(&err));
	EXPECT_TRUE(runs_.empty());
	EXPECT_NE(std::string::npos, err.find(path_)) << err;
}

TEST_F(ArgFile, TooLongLineIsAnErrorNamingItAndLaterLinesStillRun) {
	// "ok " takes 3 characters, so this line is exactly kMaxArgLine long and the next is one
	// longer.
	const std::string fits = "ok " + std::string(kMaxArgLine - 3, 'x');
	const std::string tooLong = "ok " + std::string(kMaxArgLine - 2, 'x');
	write(fits + "\n" + tooLong + "\n");
	std::string err;
	EXPECT_EQ(1, run(&err));
	ASSERT_EQ(1u, runs_.size());
	EXPECT_EQ(kMaxArgLine - 3, runs_[0][2].size());
	EXPECT_NE(std::string::npos, err.find("line 2 ")) << err;
	runs_.clear();
	write(tooLong + "\nok\n");
	EXPECT_EQ(0, run(&err));
	ASSERT_EQ(1u, runs_.size());
	EXPECT_EQ("ok", runs_[0][1]);
}

TEST_F(ArgFile, WithoutDashAFirstTheCommandLineRunsAsIs) {
	const char* argv[] = {"prog", "x", "-A", "f", nullptr};
	int n = 0;
	EXPECT_EQ(7, runArgFile(4, argv, [&](int argc, const char** a) {
		n++;
		EXPECT_EQ(4, argc);
		EXPECT_STREQ("x", a[1]);
		return 7;
	}));
	// With -A but no file name after it, the callback gets both arguments unchanged and returns 2
	// + 1 = 3.
	const char* alone[] = {"prog", "-A", nullptr};
	EXPECT_EQ(3, runArgFile(2, alone, [&](int argc, const char**) { return argc + 1; }));
	// Counts only the first callback, which must have run exactly once.
	EXPECT_EQ(1, n);
}
