// Argument files: one run per non-blank line, the hook before each line.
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


TEST(ArgFile, WithoutDashAItRunsOnceOverTheCommandLine) {
	Recorder rec;
	const char* argv[] = {"prog", "-x", "-A", "f", nullptr};
	EXPECT_EQ(0, runWithArgFile(4, argv, [&](int c, const char** v) { return rec.run(c, v); },
	                            [&] { rec.events.push_back("hook"); }));
	EXPECT_EQ(std::vector<std::string>({"prog|-x|-A|f"}), rec.events);
}

TEST(ArgFile, EveryLineRunsAfterTheHookAndTheLastStatusIsReturned) {
	test_support::TempFile lines("  a\t b   c \n\n \t\nd\n" + std::string(4095, 'x') + "\ne\n");
	const std::string& path = lines.path();
	Recorder rec;
	const char* argv[] = {"prog", "-A", path.c_str(), "ignored", nullptr};
	EXPECT_EQ(1, runWithArgFile(4, argv, [&](int c, const char** v) { return rec.run(c, v); },
	                            [&] { rec.events.push_back("hook"); }));
	// The over-long line ends the reading: neither it nor "e" runs.
	EXPECT_EQ(std::vector<std::string>({"hook", "prog|a|b|c", "hook", "prog|d"}), rec.events);

	// Without a hook the lines still run.
	test_support::TempFile oneLine("z");
	const std::string& last = oneLine.path();
	const char* argv2[] = {"prog", "-A", last.c_str(), nullptr};
	rec.events.clear();
	EXPECT_EQ(2, runWithArgFile(3, argv2, [&](int c, const char** v) { return rec.run(c, v); }));
	EXPECT_EQ(std::vector<std::string>({"prog|z"}), rec.events);
}

}  // namespace
