/*
 * Checks how elapsed time and the local time of day are written. The clock counts whole seconds,
 * so expected text is exact only if no tick falls within a run; stableRun repeats a run until that
 * holds. Long durations come from moving a timer's start back, not from waiting.
 */
#include "timer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sstream>
#include <string>

namespace {

// A timer whose start lies the given number of seconds in the past.
struct BackdatedTimer : Timer {
	BackdatedTimer(std::ostream& out, const char* msg, time_t ago, bool verbose)
	    : Timer(out, msg, verbose) {
		start_ -= ago;
	}
};

// Runs f until the clock does not tick during it, so the expected text is
// exact; returns what f wrote.
template <typename F>
std::string stableRun(F f) {
	for (int attempt = 0; attempt < 5; attempt++) {
		time_t before = time(0);
		std::string s = f();
		if (time(0) == before) return s;
	}
	// Matches no expected text, so the caller's comparison fails instead of looping forever.
	return "clock kept ticking";
}

TEST(Timer, ElapsedTimeFormat) {
	struct Case {
		// Hours do not wrap at a day: 90000 s is 25:00:00. 3725 = 3600 + 2 * 60 + 5 gives
		// 01:02:05.
		time_t secs;
		const char* text;
	} cases[] = {
	    {0, "00:00:00"},      {59, "00:00:59"},     {60, "00:01:00"},      {3599, "00:59:59"},
	    {3600, "01:00:00"},   {3725, "01:02:05"},   {90000, "25:00:00"},   {360000, "100:00:00"},
	};
	for (const Case& c : cases) {
		std::string got = stableRun([&] {
			std::ostringstream os;
			// Not verbose, so the destructor adds no second line.
			BackdatedTimer t(os, "Overall time: ", c.secs, false);
			t.write(os);
			return os.str();
		});
		EXPECT_EQ(got, std::string("Overall time: ") + c.text + "\n") << c.secs;
	}
}

TEST(Timer, DestructorWritesOnlyWhenVerbose) {
	std::string got = stableRun([] {
		std::ostringstream os;
		{ Timer t(os, "Time loading: ", true); }
		return os.str();
	});
	EXPECT_EQ(got, "Time loading: 00:00:00\n");
	std::ostringstream quiet;
	{ Timer t(quiet, "Time loading: ", false); }
	EXPECT_EQ(quiet.str(), "");
}

TEST(LogTime, WritesLocalTimeOfDay) {
	for (bool newline : {true, false}) {
		time_t now = 0;
		std::string got = stableRun([&] {
			std::ostringstream os;
			// Captured by reference: a repeated run overwrites it, leaving the time of the
			// accepted run.
			now = time(0);
			logTime(os, newline);
			return os.str();
		});
		const struct tm* t = localtime(&now);
		char want[32];
		snprintf(want, sizeof want, "%02d:%02d:%02d%s", t->tm_hour, t->tm_min, t->tm_sec,
		         newline ? "\n" : "");
		EXPECT_EQ(got, want);
	}
}

}  // namespace
