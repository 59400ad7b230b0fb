/*
 * Replays alignment events on ReportingState and checks what it decides to report for given limits
 * and pairing settings. In the table test, nextRead opens the stages for a read, the found calls
 * feed them, finish settles the stages still open, and then the exit codes and the output of
 * getReport are compared with the row. Smaller tests cover the parameters, the state before its
 * first read, and alignments that arrive after the read is done.
 */
#include <gtest/gtest.h>

#include <string>

#include "limit.h"
#include "reporting.h"

namespace {

typedef ReportingState RS;

// A limit of 0 is stored as MAX_I64, so mhits alone looks like a huge limit; mhitsSet tells
// whether one was given.
TEST(ReportingParams, MZeroMeansNoLimit) {
	ReportingParams none(5, 0, 0, false, true, true);
	EXPECT_EQ(MAX_I64, none.mhits);
	EXPECT_FALSE(none.mhitsSet());
	ReportingParams m(5, 3, 7, true, false, false);
	EXPECT_EQ(3, m.mhits);
	EXPECT_EQ(7, m.spare);
	EXPECT_TRUE(m.mhitsSet());
	EXPECT_FALSE(m.discord);
	EXPECT_FALSE(m.mixed);
}

// Until nextRead is called the state is not done, yet each stage already reads as skipped.
TEST(ReportingState, ResetSkipsEveryStage) {
	ReportingParams p(5, 0, 0, false, true, true);
	RS st(p);
	EXPECT_FALSE(st.done());
	EXPECT_EQ(RS::EXIT_SKIPPED, st.exitConcordant());
	EXPECT_EQ(RS::EXIT_SKIPPED, st.exitDiscordant());
	EXPECT_EQ(RS::EXIT_SKIPPED, st.exitUnpaired(true));
	EXPECT_EQ(RS::EXIT_SKIPPED, st.exitUnpaired(false));
}

// Events: 'C' a concordant pair, '1' / '2' an unpaired alignment of a mate.
struct Case {
	const char* what;
	bool paired;
	// MAX_I64 as k stands for -a, and 0 as m for no -M limit. The limit must be passed, not just
	// met: with m = 2, two alignments leave the stage open and the third closes it.
	int64_t k, m;
	bool discord, mixed;
	const char* events;
	// After the events, before finish.
	bool done, doneMate1, doneMate2;
	// After finish: exit codes of the concordant, discordant and unpaired
	// stages, then the report.
	int exC, exD, exU1, exU2;
	// Counts to report, not counts found. An exceeded -M leaves one, and a reported pair
	// suppresses unpaired alignments: CCC1 finds one for mate 1 but expects nu1 = 0.
	uint64_t nc, nd, nu1, nu2;
	bool pairMax, u1Max, u2Max;
};

const int K = RS::EXIT_K_REACHED, M = RS::EXIT_M_EXCEEDED, P = RS::EXIT_PAIR_FOUND,
          D = RS::EXIT_TO_DISCORDANT, N = RS::EXIT_NONE_FOUND,
          S = RS::EXIT_SOME_FOUND, X = RS::EXIT_SKIPPED;

// With events 12 each mate has exactly one alignment, so after finish both unpaired stages exit
// with D, nd is 1 and nu1 and nu2 are 0. A second alignment of mate 1 rules that out, and 112
// reports 2 and 1. With events 11 at k = 2, mate 1 has reached k but is not done, since the
// concordant stage is still open.
const Case kCases[] = {
    {"single, -k 1: first alignment ends the read", false, 1, 0, true, true, "1",
     true, true, true, X, X, K, X, 0, 0, 1, 0, false, false, false},
    {"single, nothing found", false, 5, 0, true, true, "",
     false, false, true, X, X, N, X, 0, 0, 0, 0, false, false, false},
    {"single, -a reports all it counted", false, MAX_I64, 0, true, true, "111",
     false, false, true, X, N, S, X, 0, 0, 3, 0, false, false, false},
    {"single, -M 2 exceeded", false, 5, 2, true, true, "111",
     true, true, true, X, N, M, X, 0, 0, 1, 0, false, true, false},
    {"single, -M 2 not exceeded", false, 5, 2, true, true, "11",
     false, false, true, X, N, S, X, 0, 0, 2, 0, false, false, false},
    {"pair, 3 concordant below k", true, 5, 0, true, true, "CCC1",
     false, false, false, S, P, S, N, 3, 0, 0, 0, false, false, false},
    {"pair, k concordant close everything", true, 5, 0, true, true, "CCCCC",
     true, true, true, K, P, P, P, 5, 0, 0, 0, false, false, false},
    {"pair, one unpaired per mate becomes discordant", true, 5, 0, true, true, "12",
     false, false, false, N, S, D, D, 0, 1, 0, 0, false, false, false},
    {"pair, two for mate 1 rule out discordant", true, 5, 0, true, true, "112",
     false, false, false, N, N, S, S, 0, 0, 2, 1, false, false, false},
    {"pair, --no-mixed still discordant", true, 5, 0, true, false, "12",
     false, false, false, N, S, D, D, 0, 1, 0, 0, false, false, false},
    {"pair, --no-mixed --no-discordant reports nothing", true, 5, 0, false, false, "12",
     false, false, false, N, X, X, X, 0, 0, 0, 0, false, false, false},
    {"pair, --no-discordant concordant still marks pair found", true, 5, 0, false, true, "C",
     false, false, false, S, P, N, N, 1, 0, 0, 0, false, false, false},
    {"pair, -M 1 exceeded keeps unpaired open", true, 5, 1, true, true, "CC1",
     false, false, false, M, P, S, N, 1, 0, 0, 0, true, false, false},
    {"pair, -M 1 exceeded for pairs and mate 2", true, 5, 1, true, true, "CC222",
     false, false, true, M, N, N, M, 1, 0, 0, 0, true, false, true},
    {"pair, mate 1 reaches k without a pair", true, 2, 0, true, true, "11",
     false, false, false, N, N, K, N, 0, 0, 2, 0, false, false, false},
    {"pair, -k 1 mate 1 then a pair", true, 1, 0, true, true, "1C",
     true, true, true, K, P, K, P, 1, 0, 0, 0, false, false, false},
};

void play(RS& st, const Case& c) {
	st.nextRead(c.paired);
	bool done = false;
	for (const char* e = c.events; *e != '\0'; e++) {
		if (*e == 'C') {
			done = st.foundConcordant();
		} else {
			done = st.foundUnpaired(*e == '1');
		}
		// The value returned by each found call must agree with done() at that moment, not just at
		// the end.
		EXPECT_EQ(done, st.done()) << c.what;
	}
}

TEST(ReportingState, TransitionsForATableOfSettings) {
	for (const Case& c : kCases) {
		ReportingParams p(c.k, c.m, 0, c.m > 0, c.discord, c.mixed);
		RS st(p);
		// Twice on one state: a new read overwrites everything of the last.
		for (int round = 0; round < 2; round++) {
			play(st, c);
			EXPECT_EQ(c.done, st.done()) << c.what;
			EXPECT_EQ(c.doneMate1, st.doneWithMate(true)) << c.what;
			EXPECT_EQ(c.doneMate2, st.doneWithMate(false)) << c.what;
			// Stages still open get their final code here: some found or none found, or the switch
			// to discordant.
			st.finish();
			EXPECT_TRUE(st.done()) << c.what;
			EXPECT_TRUE(st.repOk());
			EXPECT_EQ(c.exC, st.exitConcordant()) << c.what;
			EXPECT_EQ(c.exD, st.exitDiscordant()) << c.what;
			EXPECT_EQ(c.exU1, st.exitUnpaired(true)) << c.what;
			EXPECT_EQ(c.exU2, st.exitUnpaired(false)) << c.what;
			// Values no row expects, so a count that getReport fails to write shows up.
			uint64_t nc = 9, nd = 9, nu1 = 9, nu2 = 9;
			bool pm = true, u1m = true, u2m = true;
			st.getReport(nc, nd, nu1, nu2, pm, u1m, u2m);
			EXPECT_EQ(c.nc, nc) << c.what;
			EXPECT_EQ(c.nd, nd) << c.what;
			EXPECT_EQ(c.nu1, nu1) << c.what;
			EXPECT_EQ(c.nu2, nu2) << c.what;
			EXPECT_EQ(c.pairMax, pm) << c.what;
			EXPECT_EQ(c.u1Max, u1m) << c.what;
			EXPECT_EQ(c.u2Max, u2m) << c.what;
		}
	}
}

// Stages never reopen: alignments after the read is done are only counted.
TEST(ReportingState, CountsAfterDoneWithoutReopening) {
	// With k = 1 the first alignment closes the stage; the second raises numUnpaired1 to 2, but
	// the report stays capped at 1.
	ReportingParams p(1, 0, 0, false, true, true);
	RS st(p);
	st.nextRead(false);
	EXPECT_TRUE(st.foundUnpaired(true));
	EXPECT_TRUE(st.foundUnpaired(true));
	EXPECT_EQ(2u, st.numUnpaired1());
	EXPECT_EQ(RS::EXIT_K_REACHED, st.exitUnpaired(true));
	st.finish();
	uint64_t nc, nd, nu1, nu2;
	bool pm, u1m, u2m;
	st.getReport(nc, nd, nu1, nu2, pm, u1m, u2m);
	EXPECT_EQ(1u, nu1);
}

}  // namespace
