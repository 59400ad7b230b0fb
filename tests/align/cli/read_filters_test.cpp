// Per-read minimum scores, the four filters, strand limits, the per-read
// seed, and the warnings they print, against the values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aligner_opts.h"
#include "opts_test_util.h"
#include "read_filters.h"
#include "read_warnings.h"

namespace {

// A per-thread source whose buffers the test fills directly.
class TestSource : public PatternSourcePerThread {
public:
	// Refills r from scratch. The reset comes first because tests reuse a buffer for a second
	// record, and nothing of the first may remain. One quality character is written per base, so
	// bases and qualities have equal lengths even for an empty read. The default filter '?' stands
	// for input without a QC column.
	void set(Read& r, const std::string& name, const std::string& bases, uint32_t seed,
	         char filter = '?') {
		r.reset();
		r.name.install(name.c_str(), name.size());
		r.patFw.installChars(bases.c_str(), bases.size());
		// The temporary quality string dies at the end of this statement, so this relies on
		// install copying the characters.
		r.qual.install(std::string(bases.size(), 'I').c_str(), bases.size());
		r.seed = seed;
		r.filter = filter;
	}
};

// Builds the scoring from the option globals as they stand at the moment of the call, so it has to
// run after the parse and after any correction to those globals. The last argument is the address
// of the global penIntronLen, not a copy.
std::unique_ptr<Scoring> scoringFromOptions() {
	return std::unique_ptr<Scoring>(new Scoring(
	    bonusMatch, penMmcType, penMmcMax, penMmcMin, scoreMin, nCeil, penNType, penN,
	    penNCatPair, penRdGapConst, penRfGapConst, penRdGapLinear, penRfGapLinear, gGapBarrier,
	    penCanSplice, penNoncanSplice, &penIntronLen));
}

// What one run leaves behind: the filter results, the text sent to stderr, and the generator's
// first number, which serves as a fingerprint of the seed.
struct Prepared {
	MateFilters f;
	std::string err;
	uint32_t firstDraw;
};

// Parses args (after -x i -U r), then prepares the record in ps.
Prepared prepare(const std::vector<std::string>& args, TestSource& ps, bool paired) {
	std::vector<std::string> all = {"-x", "i", "-U", "r"};
	all.insert(all.end(), args.begin(), args.end());
	ParseRun pr = runParse(all);
	EXPECT_EQ(-1, pr.status) << pr.err;
	// This must precede scoringFromOptions, which passes bonusMatch to the Scoring constructor.
	// Without a match bonus a perfect end-to-end read scores 0, so a positive minimum could never
	// be reached.
	if (!localAlign) bonusMatch = 0;  // as the driver does
	std::unique_ptr<Scoring> sc = scoringFromOptions();
	Prepared p;
	RandomSource rnd;
	{
		// The inner block confines the capture to prepareMates. The text is read while err still
		// exists, and later test output goes to the real stderr.
		StreamCapture err(std::cerr);
		prepareMates(ps, paired, *sc, rnd, p.f);
		p.err = err.str();
	}
	// The seed itself is not read back. Equal first draws here and in firstDrawOf show that
	// prepareMates seeded rnd with the expected value.
	p.firstDraw = rnd.nextU32();
	return p;
}

uint32_t firstDrawOf(uint32_t seed) {
	RandomSource r;
	r.init(seed);
	return r.nextU32();
}

// Six copies of ACGTTGCA plus AC: 50 bases without an N, so by default it passes all four filters.
const std::string kRead50 = "ACGTTGCAACGTTGCAACGTTGCAACGTTGCAACGTTGCAACGTTGCAAC";

}  // namespace

TEST(ReadFilters, SingleReadPassesAndMate2StaysEmpty) {
	TestSource ps;
	ps.set(ps.bufa(), "r1", kRead50, 77);
	Prepared p = prepare({}, ps, false);
	EXPECT_EQ("", p.err);
	EXPECT_EQ(50u, p.f.len[0]);
	EXPECT_EQ(0u, p.f.len[1]);
	// scoreMin is the global that the parse inside prepare has just set, so the expected value can
	// only be computed after that call.
	EXPECT_EQ(scoreMin.f<int64_t>(50.0), p.f.minsc[0]);
	EXPECT_LT(p.f.minsc[0], 0);
	// No score can reach INT64_MAX, so the absent mate can never count as having a good enough
	// alignment.
	EXPECT_EQ(INT64_MAX, p.f.minsc[1]);
	EXPECT_TRUE(p.f.pass[0]);
	EXPECT_FALSE(p.f.pass[1]);
	// The empty mate 2 of a single read: N and score fail, length and QC hold.
	EXPECT_FALSE(p.f.nfilt[1]);
	EXPECT_FALSE(p.f.scfilt[1]);
	EXPECT_TRUE(p.f.lenfilt[1]);
	EXPECT_TRUE(p.f.qcfilt[1]);
	EXPECT_EQ(0, p.f.maxpen[0]);
	EXPECT_EQ(firstDrawOf(77), p.firstDraw);
}

// Two separate checks can fire for one read: length <= seed mismatches, and length < 2. A single
// base with no seed mismatches trips only the second (1 <= 0 is false), with -N 1 it trips both (1
// <= 1), and an empty mate trips both even at the default (0 <= 0). In the unpaired rows mate 2 is
// empty too, yet it keeps its length filter and gets no warning.
TEST(ReadFilters, LengthWarningsInOrder) {
	struct Case {
		const char* what;
		std::vector<std::string> args;
		bool paired;
		std::string bases1, bases2;
		bool lenfilt1, lenfilt2;
		std::string err;
	} cases[] = {
	    {"length 1, no seed mismatches", {}, false, "A", "", false, true,
	     "Warning: skipping read 'p3' because it was < 2 characters long\n"},
	    {"length 1, one seed mismatch", {"-N", "1"}, false, "A", "", false, true,
	     "Warning: skipping read 'p3' because length (1) <= # seed mismatches (1)\n"
	     "Warning: skipping read 'p3' because it was < 2 characters long\n"},
	    {"empty mate 2", {}, true, kRead50, "", true, false,
	     "Warning: skipping mate #2 of read 'p3' because length (0) <= # seed mismatches (0)\n"
	     "Warning: skipping mate #2 of read 'p3' because it was < 2 characters long\n"},
	    {"both mates short, seed warnings first", {"-N", "1"}, true, "A", "C", false, false,
	     "Warning: skipping mate #1 of read 'p3' because length (1) <= # seed mismatches (1)\n"
	     "Warning: skipping mate #2 of read 'p3' because length (1) <= # seed mismatches (1)\n"
	     "Warning: skipping mate #1 of read 'p3' because it was < 2 characters long\n"
	     "Warning: skipping mate #2 of read 'p3' because it was < 2 characters long\n"},
	    {"quiet: same results, no warning", {"--quiet"}, true, kRead50, "", true, false, ""},
	};
	for (const Case& c : cases) {
		TestSource ps;
		ps.set(ps.bufa(), "p3", c.bases1, 5);
		ps.set(ps.bufb(), "p3", c.bases2, 6);
		Prepared p = prepare(c.args, ps, c.paired);
		EXPECT_EQ(c.err, p.err) << c.what;
		EXPECT_EQ(c.lenfilt1, p.f.lenfilt[0]) << c.what;
		EXPECT_EQ(c.lenfilt2, p.f.lenfilt[1]) << c.what;
		// Where mate 1 is long enough it is kRead50, which the other filters accept, so here the
		// overall result equals the length filter.
		EXPECT_EQ(c.lenfilt1, p.f.pass[0]) << c.what;
	}
}

TEST(ReadFilters, ReadsLongerThanTheLocalIndexesAreRefused) {
	TestSource ps;
	std::string big(kMaxAlignableReadLen + 1, 'A');
	// Overwrites every 'A' with a mixed sequence that starts ATGCAA; the i / 5 term shifts the
	// four-base cycle after every fifth base.
	for (size_t i = 0; i < big.size(); i++) big[i] = "ACGT"[(i * 7 + i / 5) % 4];
	ps.set(ps.bufa(), "huge", big, 1);
	Prepared p = prepare({}, ps, false);
	EXPECT_FALSE(p.f.lenfilt[0]);
	EXPECT_FALSE(p.f.pass[0]);
	EXPECT_NE(std::string::npos, p.err.find("'huge'")) << p.err;
	EXPECT_NE(std::string::npos, p.err.find("65536")) << p.err;
	// Dropping one base gives exactly kMaxAlignableReadLen, the longest length still accepted, so
	// the limit is inclusive.
	ps.set(ps.bufa(), "edge", big.substr(1), 1);
	p = prepare({}, ps, false);
	EXPECT_TRUE(p.f.lenfilt[0]);
	EXPECT_EQ("", p.err);
}

// Local scores cannot usefully have a negative minimum, nor end-to-end scores a positive one; such
// a value becomes 0 with one warning per mate. The zero length coefficient makes each function
// constant, so L,-7,0 gives -7 for 50 bases.
TEST(ReadFilters, MinimumScoreSignIsCorrectedPerMode) {
	struct Case {
		const char* what;
		std::vector<std::string> args;
		bool paired;
		int64_t minsc1, minsc2;
		std::string err;
	} cases[] = {
	    {"local, negative", {"--local", "--score-min", "L,-10,0"}, true, 0, 0,
	     "Warning: minimum score function gave negative number in --local mode for mate #1 of "
	     "read 'p3'; setting to 0 instead\n"
	     "Warning: minimum score function gave negative number in --local mode for mate #2 of "
	     "read 'p3'; setting to 0 instead\n"},
	    {"end-to-end, positive", {"--score-min", "L,5,0"}, false, 0, INT64_MAX,
	     "Warning: minimum score function gave positive number in --end-to-end mode for read "
	     "'p3'; setting to 0 instead\n"},
	    {"local, positive kept", {"--local", "--score-min", "L,20,0"}, false, 20, INT64_MAX, ""},
	    {"end-to-end, negative kept", {"--score-min", "L,-7,0"}, false, -7, INT64_MAX, ""},
	};
	for (const Case& c : cases) {
		TestSource ps;
		ps.set(ps.bufa(), "p3", kRead50, 1);
		// Mate 2 is filled even in the unpaired rows. Its minimum still stays INT64_MAX there, so
		// the paired argument decides, not the buffer's contents.
		ps.set(ps.bufb(), "p3", kRead50, 2);
		Prepared p = prepare(c.args, ps, c.paired);
		EXPECT_EQ(c.err, p.err) << c.what;
		EXPECT_EQ(c.minsc1, p.f.minsc[0]) << c.what;
		EXPECT_EQ(c.minsc2, p.f.minsc[1]) << c.what;
	}
}

TEST(ReadFilters, BwaSwLikeMinimumScore) {
	// Match bonus 1, T 30, C 5.5: max(30, 5.5 ln(len)).
	const struct {
		size_t len;
		// 5.5 ln(100) is about 25.3, so the floor of 30 wins; 5.5 ln(300) is about 31.4 and gives
		// 31; 5.5 ln(1000) is about 37.99 and gives 37, which shows that the fraction is dropped
		// rather than rounded.
		int64_t minsc;
	} cases[] = {{100, 30}, {300, 31}, {1000, 37}};
	for (const auto& c : cases) {
		TestSource ps;
		std::string s;
		for (size_t i = 0; i < c.len; i++) s += "ACGT"[(i * 3 + i / 7) % 4];
		ps.set(ps.bufa(), "b", s, 1);
		Prepared p = prepare({"--bwa-sw-like"}, ps, false);
		EXPECT_EQ(c.minsc, p.f.minsc[0]) << c.len;
		EXPECT_EQ("", p.err) << c.len;
	}
}

TEST(ReadFilters, NScoreAndQualityFilters) {
	struct Case {
		const char* what;
		std::vector<std::string> args;
		std::string bases;
		char filter;
		// True means the read passes that filter. The filters are judged independently: a read of
		// only Ns fails nfilt but still passes scfilt.
		bool nfilt, scfilt, qcfilt;
	} cases[] = {
	    {"all Ns", {}, std::string(50, 'N'), '?', false, true, true},
	    {"QC mark without --qc-filter", {}, kRead50, '0', true, true, true},
	    {"QC mark with --qc-filter", {"--qc-filter"}, kRead50, '0', true, true, false},
	    {"no QC column with --qc-filter", {"--qc-filter"}, kRead50, '?', true, true, true},
	    {"passing QC mark", {"--qc-filter"}, kRead50, '1', true, true, true},
	    // Local mode: 50 bases of bonus 2 reach 100, not 101.
	    {"score out of reach", {"--local", "--score-min", "C,101,0"}, kRead50, '?', true, false,
	     true},
	    {"score just in reach", {"--local", "--score-min", "C,100,0"}, kRead50, '?', true, true,
	     true},
	};
	for (const Case& c : cases) {
		TestSource ps;
		ps.set(ps.bufa(), "q", c.bases, 1, c.filter);
		Prepared p = prepare(c.args, ps, false);
		EXPECT_EQ(c.nfilt, p.f.nfilt[0]) << c.what;
		EXPECT_EQ(c.scfilt, p.f.scfilt[0]) << c.what;
		EXPECT_EQ(c.qcfilt, p.f.qcfilt[0]) << c.what;
		// A read passes only if every filter holds. Length is left out of the product because all
		// reads here have 50 bases.
		EXPECT_EQ(c.nfilt && c.scfilt && c.qcfilt, p.f.pass[0]) << c.what;
	}
}

// For pairs the strand option applies to the fragment, so a mate that is sequenced from the
// opposite strand gets the opposite limit. With --nofw --fr, mate 1 loses forward and mate 2 loses
// reverse complement; --rf swaps the two, and --ff gives both the same limit. In the single rows
// both slots take the option unchanged.
TEST(ReadFilters, StrandLimitsFollowMateOrientation) {
	struct Case {
		const char* what;
		std::vector<std::string> args;
		bool paired;
		bool nofw1, norc1, nofw2, norc2;
	} cases[] = {
	    {"--nofw, single", {"--nofw"}, false, true, false, true, false},
	    {"--norc, single", {"--norc"}, false, false, true, false, true},
	    {"--nofw --fr", {"--nofw", "--fr"}, true, true, false, false, true},
	    {"--nofw --rf", {"--nofw", "--rf"}, true, false, true, true, false},
	    {"--nofw --ff", {"--nofw", "--ff"}, true, true, false, true, false},
	    {"--norc --fr", {"--norc", "--fr"}, true, false, true, true, false},
	};
	for (const Case& c : cases) {
		TestSource ps;
		ps.set(ps.bufa(), "s", kRead50, 1);
		ps.set(ps.bufb(), "s", kRead50, 2);
		Prepared p = prepare(c.args, ps, c.paired);
		EXPECT_EQ(c.nofw1, p.f.nofw[0]) << c.what;
		EXPECT_EQ(c.norc1, p.f.norc[0]) << c.what;
		EXPECT_EQ(c.nofw2, p.f.nofw[1]) << c.what;
		EXPECT_EQ(c.norc2, p.f.norc[1]) << c.what;
	}
}

TEST(ReadFilters, PerReadSeedMixesBothMatesOnlyWhenBothPass) {
	TestSource ps;
	ps.set(ps.bufa(), "s", kRead50, 0x1234);
	ps.set(ps.bufb(), "s", kRead50, 0xff00);
	// The two seeds are combined by exclusive or: 0x1234 ^ 0xff00 = 0xed34.
	EXPECT_EQ(firstDrawOf(0x1234 ^ 0xff00), prepare({}, ps, true).firstDraw);
	// One base fails the length filter, so mate 2's seed is left out and mate 1's is used alone.
	// --quiet silences the warnings without changing that.
	ps.set(ps.bufb(), "s", "A", 0xff00);
	EXPECT_EQ(firstDrawOf(0x1234), prepare({"--quiet"}, ps, true).firstDraw);
}

TEST(ReadWarnings, ExactLines) {
	TestSource ps;
	ps.set(ps.bufa(), "r7", "A", 1);
	ps.set(ps.bufb(), "", "", 1);
	StreamCapture err(std::cerr);
	// The first flag chooses between "read" and "mate #n of read"; the second picks the mate whose
	// name is printed. The last call is unpaired but asks for mate 2, so it prints the empty name
	// without a mate number.
	printMmsSkipMsg(ps, false, true, 1);
	printLenSkipMsg(ps, true, false);
	printLocalScoreMsg(ps, true, true);
	printEEScoreMsg(ps, false, false);
	EXPECT_EQ(
	    "Warning: skipping read 'r7' because length (1) <= # seed mismatches (1)\n"
	    "Warning: skipping mate #2 of read '' because it was < 2 characters long\n"
	    "Warning: minimum score function gave negative number in --local mode for mate #1 of "
	    "read 'r7'; setting to 0 instead\n"
	    "Warning: minimum score function gave positive number in --end-to-end mode for read ''; "
	    "setting to 0 instead\n",
	    err.str());
}
