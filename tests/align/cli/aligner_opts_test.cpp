/*
 * Runs the aligner's option parser on argument lists and checks what it leaves behind: the exit
 * status, the exact text on standard output and standard error, the leftover positional words, and
 * the global settings. Each case goes through runParse; status -1 means that parsing went through,
 * 1 that the arguments were refused, and 0 that help ended the run. The settings are globals
 * shared by every run, so a check on them has to come after its own runParse and before the next
 * one. The later tests rely on each run starting from the defaults, and dumpSettings turns the
 * settings into one text to prove that.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "limit.h"
#include "opts_test_util.h"
#include "scoring.h"

namespace {

// The policy text an end-to-end run starts from when no preset is named. Option and preset items
// are appended to it with semicolons, so the folding tests use it as the prefix of the policy they
// expect. A changed default preset has to be changed here too.
const std::string kSensitive = "SEED=0,22;DPS=15;ROUNDS=2;IVAL=S,1,1.15";
// The starting policy once local mode is on. It differs from kSensitive in the seed length, 20
// instead of 22, and in the interval coefficient, 0.75 instead of 1.15, so the prefix of a folded
// policy also tells which mode was chosen.
const std::string kSensitiveLocal = "SEED=0,20;DPS=15;ROUNDS=2;IVAL=S,1,0.75";

// Seventeen significant digits are enough to tell any two different doubles apart, so equal texts
// mean equal functions. The minimum and maximum are part of the text, which makes a comparison
// cover the clamping bounds and not just the curve.
std::string funcText(const SimpleFunc& f) {
	std::ostringstream os;
	os.precision(17);
	os << f.getType() << "," << f.getConst() << "," << f.getCoeff() << "," << f.getMin() << "," << f.getMax();
	return os.str();
}

// Every element is closed by a bar, also an empty one, so an empty list gives "[]" while a list
// holding one empty string gives "[|]". The input list test needs that difference.
std::string listText(const StrList& l) {
	std::string s = "[";
	for (size_t i = 0; i < l.size(); i++) s += l[i] + "|";
	return s + "]";
}

// Every setting a run can change, as one text, to compare whole states.
std::string dumpSettings() {
	// Many values are written without a separator, so the text is meant for comparing whole states
	// and not for reading single fields back. A new setting has to be added here as well, or the
	// inheritance test cannot notice that it leaks from one run into the next.
	std::ostringstream os;
	os << listText(mates1) << listText(mates2) << listText(mates12) << listText(queries) << listText(qualities)
	   << listText(qualities1) << listText(qualities2) << listText(presetList) << extra_opts.size() << "\n";
	os << adjIdxBase << "|" << origString << "|" << metricsFile << "|" << rgid << "|" << rgs << "|" << rgs_optflag
	   << "|" << polstr << "|" << defaultPreset << "|" << wrapper << "|" << outfile << "|" << knownSpliceSiteInfile
	   << "|" << novelSpliceSiteInfile << "|" << novelSpliceSiteOutfile << "|" << zr2index << "\n";
	// The functions go through funcText for its full precision; numbers streamed directly into os
	// get the default six digits.
	os << funcText(scoreMin) << " " << funcText(nCeil) << " " << funcText(msIval) << " " << funcText(descentTotSz)
	   << " " << funcText(descentTotFmops) << " " << funcText(penIntronLen) << "\n";
	os << format << fastaContLen << "," << fastaContFreq << solexaQuals << phred64Quals << integerQuals << fuzzy
	   << gTrim5 << "," << gTrim3 << "," << skipReads << "," << qUpto << gNofw << gNorc << fileParallel << seed
	   << arbitraryRandom << sampleFrac << gColor << useSpinlock << "\n";
	os << localAlign << noisyHpolymer << ignoreQuals << bonusMatchType << bonusMatch << penMmcType << penMmcMax
	   << penMmcMin << penNType << penN << penNCatPair << penRdGapConst << penRfGapConst << penRdGapLinear
	   << penRfGapLinear << multiseedMms << "," << multiseedLen << "," << nSeedRounds << gGapBarrier << bwaSwLike
	   << bwaSwLikeC << bwaSwLikeT << "\n";
	os << maxIters << "," << maxUg << "," << maxDp << "," << maxItersIncr << "," << maxStreakIncr << ","
	   << maxDpStreak << "," << maxUgStreak << "," << maxEeStreak << "," << maxMateStreak << msNoCache
	   << seedCacheLocalMB << "," << seedCacheCurrentMB << do1mmUpFront << "\n";
	os << useTempSpliceSite << penCanSplice << penNoncanSplice << no_spliced_alignment << rna_strandness << "\n";
	os << khits << "," << mhits << msample << allHits << sortByScore << qcFilter << mapqv << seedSumm << gMinInsert
	   << "," << gMaxInsert << gMate1fw << gMate2fw << gFlippedMatesOK << gDovetailMatesOK << gContainMatesOK
	   << gOlapMatesOK << gExpandToFrag << gReportDiscordant << gReportMixed << gReportOverhangs << "\n";
	os << outType << samTruncQname << samOmitSecSeqQual << samNoUnal << samNoHead << samNoSQ << noRefNames
	   << hadoopOut << sam_print_as << sam_print_xs << sam_print_xss << sam_print_yn << sam_print_xn << sam_print_cs
	   << sam_print_cq << sam_print_x0 << sam_print_x1 << sam_print_xm << sam_print_xo << sam_print_xg
	   << sam_print_nm << sam_print_md << sam_print_yf << sam_print_yi << sam_print_ym << sam_print_yp
	   << sam_print_yt << sam_print_ys << sam_print_zs << sam_print_xr << sam_print_xt << sam_print_xd
	   << sam_print_xu << sam_print_yl << sam_print_ye << sam_print_yu << sam_print_xp << sam_print_yr
	   << sam_print_zb << sam_print_zr << sam_print_zf << sam_print_zm << sam_print_zi << sam_print_zp
	   << sam_print_zu << sam_print_xs_a << "\n";
	os << nthreads << reorder << useMm << useShmem << mmSweep << offRate << timing << gVerbose << startVerbose
	   << gQuiet << sanityCheck << metricsIval << metricsStderr << metricsPerRead << showVersion << ipause
	   << zorlen2p5 << extra_opts_cur << "\n";
	os << cacheLimit << "," << cacheSize << "," << partitionSz << fullRef << maxhalf << doUngapped << enable8
	   << cminlen << "," << cpow2 << doTri << doExtend << doExactUpFront << do1mmMinLen << "," << tighten << ","
	   << seedBoostThresh << "," << multiseedOff << "," << exactCacheCurrentMB << "," << descConsExp << ","
	   << descentLanding << "\n";
	return os.str();
}

}  // namespace

// Pins the defaults as they stand after the starting policy has been applied, not just the initial
// values of the globals. The DPS=15 item, for instance, shows up in maxDpStreak, and SEED=0,22 in
// multiseedLen.
TEST(AlignerOpts, NoOptionsGiveDefaultsAndTheSensitivePolicy) {
	ParseRun r = runParse({});
	ASSERT_EQ(-1, r.status) << r.err;
	EXPECT_EQ(debugModeWarning(), r.err);
	EXPECT_EQ(kSensitive, polstr);
	EXPECT_EQ(3, format);
	// The largest 64-bit value stands for "no read limit"; the test of --skip depends on the same
	// meaning.
	EXPECT_EQ(MAX_U64, qUpto);
	EXPECT_EQ(5u, khits);
	EXPECT_EQ(0u, mhits);
	EXPECT_FALSE(msample);
	EXPECT_FALSE(localAlign);
	EXPECT_EQ(0, bonusMatch);
	EXPECT_EQ(22, multiseedLen);
	EXPECT_EQ(2u, nSeedRounds);
	EXPECT_EQ(15u, maxDpStreak);
	EXPECT_EQ(15u, maxUgStreak);
	EXPECT_EQ(15u, maxEeStreak);
	// The item IVAL=S,1,1.15 written out as a function: a square root with constant 1 and
	// coefficient 1.15. Comparing the texts checks type, coefficients and bounds in one step.
	EXPECT_EQ(funcText(msIval), funcText([] { SimpleFunc f; f.init(SIMPLE_FUNC_SQRT, 1.0, DBL_MAX, 1.0, 1.15); return f; }()));
	EXPECT_EQ(-18.0, scoreMin.getConst());
	EXPECT_EQ(SIMPLE_FUNC_LOG, penIntronLen.getType());
	EXPECT_FALSE(sam_print_zm);
	EXPECT_EQ("", r.out);
}

// A value outside its option's range ends the run with the option's rule, followed by the usage
// screen. Where the text cannot be turned into a number of the right kind, a line saying why comes
// first: "-k 5x" gives the line about '5x' and then the rule of -k.
TEST(AlignerOpts, BoundedOptionsRefuseOutOfRangeWithMessageAndUsage) {
	struct Case {
		std::vector<std::string> args;
		const char* msg;
	};
	// Aliases report under one name: --skip answers as -s, and --met as --metrics. The upper
	// limits differ by option: -k and --seed-cache-sz end at 2147483647, while -u takes values up
	// to 9223372036854775807.
	const Case cases[] = {
	    {{"-s", "-1"}, "-s arg must be positive"},
	    {{"--skip", "-1"}, "-s arg must be positive"},
	    {{"-u", "0"}, "-u/--qupto arg must be at least 1"},
	    {{"--upto", "-4"}, "-u/--qupto arg must be at least 1"},
	    {{"-5", "-1"}, "-5/--trim5 arg must be at least 0"},
	    {{"--trim3", "-1"}, "-3/--trim3 arg must be at least 0"},
	    {{"--seed", "-1"}, "--seed arg must be at least 0"},
	    {{"-I", "-1"}, "-I arg must be positive"},
	    {{"-X", "0"}, "-X arg must be at least 1"},
	    {{"-k", "0"}, "-k arg must be at least 1"},
	    {{"-k", "3000000000"}, "Error: 3000000000 is too large; the largest value is 2147483647\n-k arg must be at least 1"},
	    {{"-k", "5x"}, "Error: '5x' is not a whole number\n-k arg must be at least 1"},
	    {{"-u", "99999999999999999999"},
	     "Error: 99999999999999999999 is too large; the largest value is 9223372036854775807\n"
	     "-u/--qupto arg must be at least 1"},
	    {{"-p", "0"}, "-p/--threads arg must be at least 1"},
	    {{"--threads", "x"}, "Error: 'x' is not a whole number\n-p/--threads arg must be at least 1"},
	    // Options without a rule of their own: what is wrong with the value.
	    {{"--sample", "abc"}, "Error: 'abc' is not a number"},
	    {{"-L", "abc"}, "Error: 'abc' is not a whole number"},
	    {{"-M", "-2"}, "Error: -2 is too small; the smallest value is 0"},
	    {{"--metrics", "0"}, "--metrics arg must be at least 1"},
	    {{"--met", "0"}, "--metrics arg must be at least 1"},
	    {{"--cachelim", "0"}, "--cachelim arg must be at least 1"},
	    {{"--cachesz", "0"}, "--cachesz arg must be at least 1"},
	    {{"--gbar", "0"}, "--gbar must be no less than 1"},
	    {{"--dpad", "-1"}, "--dpad must be no less than 0"},
	    {{"--local-seed-cache-sz", "0"}, "--local-seed-cache-sz arg must be at least 1"},
	    {{"--seed-cache-sz", "0"}, "--seed-cache-sz arg must be at least 1"},
	    {{"--seed-cache-sz", "2147483648"},
	     "Error: 2147483648 is too large; the largest value is 2147483647\n--seed-cache-sz arg must be at least 1"},
	    {{"--pen-cansplice", "-1"}, "--pen-cansplice arg must be at least 0"},
	    {{"--pen-noncansplice", "-1"}, "--pen-noncansplice arg must be at least 0"},
	    {{"--orig", ""}, "--orig arg must be followed by a string"},
	};
	for (const Case& c : cases) {
		ParseRun r = runParse(c.args);
		EXPECT_EQ(1, r.status) << c.args[0];
		// The comparison covers the whole of standard error, so an additional warning or a second
		// copy of the usage screen also fails. The failure label is just the option's name; where
		// an option has several cases, such as -k, the printed message tells which one it was.
		EXPECT_EQ(std::string(c.msg) + "\n" + usageGolden() + directRunWarning(), r.err) << c.args[0];
		EXPECT_EQ("", r.out) << c.args[0];
	}
}

// The accepting side of the table above: 2147483647 passes for --seed-cache-sz where 2147483648 is
// refused, and 0 passes where -1 is refused.
TEST(AlignerOpts, BoundsAcceptTheirEdges) {
	ParseRun r = runParse({"-s", "0", "-I", "0", "-p", "4", "--seed", "0", "-k", "2147483647", "--pen-cansplice",
	                       "0", "-u", "5000000000", "--seed-cache-sz", "2147483647", "--local-seed-cache-sz", "1"});
	ASSERT_EQ(-1, r.status) << r.err;
	EXPECT_EQ(2147483647, seedCacheCurrentMB);
	EXPECT_EQ(1, seedCacheLocalMB);
	EXPECT_EQ(0u, skipReads);
	EXPECT_EQ(0, gMinInsert);
	EXPECT_EQ(4, nthreads);
	EXPECT_EQ(0u, seed);
	EXPECT_EQ(2147483647u, khits);
	// Five billion does not fit into 32 bits, so this also shows that the limit is kept in a wider
	// type. The skip count of 0 adds nothing to it.
	EXPECT_EQ(5000000000ull, qUpto);
}

// Covers refusals that print their own message without the usage screen, and at the end of the
// table the reverse: options that get the usage screen and no message. The texts are matched byte
// for byte, so a reworded message has to be changed here as well.
TEST(AlignerOpts, RefusedValuesWithoutUsageScreen) {
	struct Case {
		std::vector<std::string> args;
		// A std::string and not a plain pointer, because the last cases expect the usage text,
		// which is put together at run time.
		std::string err;
	};
	const std::string usage = usageGolden() + directRunWarning();
	// Some checks run while an option is read, others on the final settings. -L 33 is refused with
	// the option's own message, whereas -L 0 passes that step and fails the later seed length
	// check. "-R 0" and "ROUNDS=0" in --policy end in the same message because both reach the same
	// setting. The case of --dp-fail-streak 0 needs -D 0 beside it, since the starting policy's
	// DPS=15 would otherwise replace the zero.
	const Case cases[] = {
	    {{"-C"}, "Error: -C specified but Zorlen 2 does not support colorspace input.\n"},
	    {{"--mp", "1,2,3"}, "Error: expected 1 or 2 comma-separated arguments to --mmp option, got 3\n"},
	    {{"--n-ceil", "L,0,0.2,5"}, "Error: expected 3 or fewer comma-separated arguments to --n-ceil option, got 4\n"},
	    {{"-i", "S,1,2,3"}, "Error: expected 3 or fewer comma-separated arguments to -i option, got 4\n"},
	    {{"--multiseed", "0,20,S,1,2,3"},
	     "Error: expected 5 or fewer comma-separated arguments to --multiseed option, got 6\n"},
	    {{"--score-min", "L,0,1,2"}, "Error: expected 3 or fewer comma-separated arguments to --score-min option, got 4\n"},
	    {{"--pen-intronlen", "G,-8,1,5"},
	     "Error: expected 3 or fewer comma-separated arguments to --pen-intronlen option, got 4\n"},
	    {{"-L", "-1"}, "Error: -L argument must be >= 0; was -1\n"},
	    {{"-L", "33"}, "Error: -L argument must be <= 32; was33\n"},
	    {{"--rna-strandness", "fr"}, "Error: should be one of F, R, FR, or RF \n"},
	    {{"--desc-exp", "-0.5"}, "Error: --desc-exp must be greater than or equal to 0\n"},
	    {{"--desc-kb", "X,1"},
	     "Error: Bad function type 'X'.  Should be C (constant), L (linear), S (square root) or G (natural log).\n"},
	    {{"-1", "a.fq"},
	     "Error: 1 mate files/sequences were specified with -1, but 0\n"
	     "mate files/sequences were specified with -2.  The same number of mate files/\n"
	     "sequences must be specified with -1 and -2.\n"},
	    {{"-Q", "q.txt"},
	     "Error: one or more quality files were specified with -Q but -f was not\n"
	     "enabled.  -Q works only in combination with -f and -C.\n"},
	    {{"--Q2", "q.txt"},
	     "Error: one or more quality files were specified with --Q2 but -f was not\n"
	     "enabled.  --Q2 works only in combination with -f and -C.\n"},
	    {{"-f", "-1", "a,b", "-2", "c,d", "--Q1", "q"},
	     "Error: 2 mate files/sequences were specified with -1, but 1\n"
	     "quality files were specified with --Q1.  The same number of mate and quality\n"
	     "files must sequences must be specified with -1 and --Q1.\n"},
	    {{"-f", "-1", "a", "-2", "c", "--Q2", "q,r"},
	     "Error: 1 mate files/sequences were specified with -2, but 2\n"
	     "quality files were specified with --Q2.  The same number of mate and quality\n"
	     "files must sequences must be specified with -2 and --Q2.\n"},
	    {{"-N", "2"}, "Error: -N was set to 2, but cannot be set greater than 1\n"},
	    {{"-L", "0"}, "Error: seed length (-L, SEEDLEN) must be at least 1; was 0\n"},
	    // Penalties the scoring tables cannot take, given by option or policy.
	    {{"--np", "-1"}, "Error: N penalty (-1) must not be negative\n"},
	    {{"--mp", "5,-1"}, "Error: Minimum mismatch penalty (-1) must not be negative\n"},
	    {{"--mp", "0,0"}, "Error: Maximum mismatch penalty (0) must be at least 1\n"},
	    {{"--policy", "MMP=C0"}, "Error: Maximum mismatch penalty (0) must be at least 1\n"},
	    // Values that the search loops cannot run with.
	    {{"-R", "0"}, "Error: the number of seed rounds (-R/--seed-rounds, ROUNDS) must be at least 1\n"},
	    {{"--policy", "ROUNDS=0"}, "Error: the number of seed rounds (-R/--seed-rounds, ROUNDS) must be at least 1\n"},
	    {{"--dp-fail-streak", "0", "-D", "0"},
	     "Error: the DP failure streak (--dp-fail-streak, or -D/DPS above 0) must be at least 1\n"},
	    {{"-F", "3000000000,10"}, "Error: -F window length and step must be between 0 and 2147483647; got '3000000000,10'\n"},
	    {{"-F", "-5,10"}, "Error: -F window length and step must be between 0 and 2147483647; got '-5,10'\n"},
	    // Registered without a handler, unknown, or lacking its argument.
	    {{"-b"}, usage},
	    {{"-v", "2"}, usage},
	    {{"--scan-narrowed"}, usage},
	    {{"--snpphred", "3"}, usage},
	    {{"--no-such-option"}, usage},
	    {{"-p"}, usage},
	};
	for (const Case& c : cases) {
		ParseRun r = runParse(c.args);
		EXPECT_EQ(1, r.status) << c.args[0];
		EXPECT_EQ(c.err, r.err) << c.args[0];
	}
}

TEST(AlignerOpts, PauseSetsItsFlagThenEndsLikeAnUnknownOption) {
	// The settings of a refused run stay readable until the next runParse, which is why ipause can
	// be checked although the status is 1.
	ParseRun r = runParse({"--pause"});
	EXPECT_EQ(1, r.status);
	EXPECT_EQ(1, ipause);
	EXPECT_EQ(usageGolden() + directRunWarning(), r.err);
}

// Shows the order of folding: the starting policy of the mode, then the items of single options in
// the order given, then the presets, wherever these stood on the command line. When the text is
// applied, a later item wins over an earlier one with the same name.
TEST(AlignerOpts, PresetsFoldAfterOptionsIntoThePolicy) {
	struct Case {
		std::vector<std::string> args;
		// Has the same name as the global it is compared with; c.polstr is the expected text and
		// the bare polstr is the result of the run.
		std::string polstr;
		bool local;
	};
	// "--very-fast --local" expands to the local values although --local comes second, so the mode
	// is settled after all options are read. A name given with -P is used as it stands: "-P
	// very-fast-local" brings the local values but leaves the mode and the prefix end-to-end. An
	// empty --policy adds not even a semicolon, a bare --n-ceil 0.3 becomes the constant C,0.3,
	// the empty field in "L,,0.2" is dropped, and --multiseed is split into a SEED and an IVAL
	// item.
	const Case cases[] = {
	    {{"-D", "30"}, kSensitive + ";DPS=30", false},
	    {{"-D", "30", "--very-fast"}, kSensitive + ";DPS=30;SEED=0,22;DPS=5;ROUNDS=1;IVAL=S,0,2.50", false},
	    {{"--very-fast", "--local"}, kSensitiveLocal + ";SEED=0,25;DPS=5;ROUNDS=1;IVAL=S,1,2.00", true},
	    {{"--very-fast-local"}, kSensitiveLocal + ";SEED=0,25;DPS=5;ROUNDS=1;IVAL=S,1,2.00", true},
	    {{"-P", "very-fast-local"}, kSensitive + ";SEED=0,25;DPS=5;ROUNDS=1;IVAL=S,1,2.00", false},
	    {{"-P", "fast", "--local"}, kSensitiveLocal + ";SEED=0,22;DPS=10;ROUNDS=2;IVAL=S,0,2.50", true},
	    {{"--fast", "--very-sensitive"},
	     kSensitive + ";SEED=0,22;DPS=10;ROUNDS=2;IVAL=S,0,2.50;SEED=0,20;DPS=20;ROUNDS=3;IVAL=S,1,0.50", false},
	    {{"--policy", ""}, kSensitive, false},
	    {{"--policy", "MA=3"}, kSensitive + ";MA=3", false},
	    {{"--n-ceil", "0.3"}, kSensitive + ";NCEIL=C,0.3", false},
	    {{"--n-ceil", "L,,0.2"}, kSensitive + ";NCEIL=L,0.2", false},
	    {{"--mp", "4"}, kSensitive + ";MMP=Q,4", false},
	    {{"--multiseed", "1,20,S,1,0.5"}, kSensitive + ";SEED=1,20;IVAL=S,1,0.5", false},
	    {{"--multiseed", "0"}, kSensitive + ";SEED=0", false},
	    {{"--score-min", "L,0,-0.2"}, kSensitive + ";MIN=L,0,-0.2", false},
	    {{"--pen-intronlen", "L,0,0.001"}, kSensitive + ";INTRONLEN=L,0,0.001", false},
	    {{"--ma", "3", "--np", "2", "--rdg", "6,2", "--rfg", "7", "-R", "3", "-L", "20", "-N", "1"},
	     kSensitive + ";MA=3;NP=C2;RDG=6,2;RFG=7;ROUNDS=3;SEEDLEN=20;SEED=1", false},
	    {{"--bwa-sw-like", "--end-to-end"}, kSensitive + ";MA=1;MMP=C3;RDG=5,2;RFG=5,2", false},
	};
	for (const Case& c : cases) {
		ParseRun r = runParse(c.args);
		// An ASSERT, because after a refused run the policy text has no meaning to compare; it
		// ends the whole test, so later cases are not tried.
		ASSERT_EQ(-1, r.status) << c.args[0] << ": " << r.err;
		EXPECT_EQ(c.polstr, polstr) << c.args[0];
		EXPECT_EQ(c.local, localAlign) << c.args[0];
	}
}

TEST(AlignerOpts, FoldedPolicyReachesTheSettings) {
	// The folded text holds DPS=15, then DPS=30 from -D, then DPS=5 from the preset. The last one
	// counts, so the explicit 30 is lost and the streak is 5.
	ParseRun r = runParse({"-D", "30", "--very-fast"});
	ASSERT_EQ(-1, r.status);
	EXPECT_EQ(5u, maxDpStreak);
	EXPECT_EQ(1u, nSeedRounds);
	EXPECT_EQ(0.0, msIval.getConst());
	EXPECT_EQ(2.5, msIval.getCoeff());

	// A DPS above 0 replaces the value of --dp-fail-streak, and the starting policy always brings
	// DPS=15, so 40 has no effect by itself. With DPS=0 added the option's 40 stands, and
	// maxUgStreak keeps its 15.
	ASSERT_EQ(-1, runParse({"--dp-fail-streak", "40"}).status);
	EXPECT_EQ(15u, maxDpStreak);
	ASSERT_EQ(-1, runParse({"--dp-fail-streak", "40", "--policy", "DPS=0"}).status);
	EXPECT_EQ(40u, maxDpStreak);
	EXPECT_EQ(15u, maxUgStreak);

	ASSERT_EQ(-1, runParse({"--n-ceil", "0.3"}).status);
	EXPECT_EQ(SIMPLE_FUNC_CONST, nCeil.getType());
	EXPECT_EQ(0.3, nCeil.getConst());

	// A single value for --mp sets the maximum penalty and leaves the minimum at 2. Local mode
	// also switches the minimum score to a logarithmic function.
	ASSERT_EQ(-1, runParse({"--local", "--ma", "3", "--mp", "4"}).status);
	EXPECT_EQ(3, bonusMatch);
	EXPECT_EQ(4, penMmcMax);
	EXPECT_EQ(2, penMmcMin);
	EXPECT_EQ(SIMPLE_FUNC_LOG, scoreMin.getType());

	// Order matters for these two. "-L 20 -N 1" folds to SEEDLEN=20;SEED=1, and a SEED item
	// without a length puts the length back to 22. With -N first, SEEDLEN=20 comes last and stays.
	ASSERT_EQ(-1, runParse({"-L", "20", "-N", "1"}).status);
	EXPECT_EQ(22, multiseedLen);
	EXPECT_EQ(1, multiseedMms);
	ASSERT_EQ(-1, runParse({"-N", "1", "-L", "20"}).status);
	EXPECT_EQ(20, multiseedLen);

	// This option turns local mode on by itself. The mismatch cost comes from its policy item
	// MMP=C3, a constant cost of 3, and the gap extension of 2 from RDG=5,2.
	ASSERT_EQ(-1, runParse({"--bwa-sw-like"}).status);
	EXPECT_TRUE(localAlign);
	EXPECT_TRUE(bwaSwLike);
	EXPECT_EQ(30.0f, bwaSwLikeT);
	EXPECT_EQ(COST_MODEL_CONSTANT, penMmcType);
	EXPECT_EQ(3, penMmcMax);
	EXPECT_EQ(2, penRdGapLinear);

	ASSERT_EQ(-1, runParse({"--pen-intronlen", "L,0,0.001"}).status);
	EXPECT_EQ(SIMPLE_FUNC_LINEAR, penIntronLen.getType());
	EXPECT_EQ(0.001, penIntronLen.getCoeff());
}

// Each of these runs goes on in spite of its warning, hence status -1. Standard error must hold
// the warning, if any, and then the debug-mode line, with nothing between or after them.
TEST(AlignerOpts, WarningsAreExact) {
	struct Case {
		std::vector<std::string> args;
		std::string warn;  // what precedes the debug-mode line
	};
	const std::string excl = "Warning: -M, -k and -a are mutually exclusive. ";
	// With -c the mates are sequences and not file names, so two equal ones bring no warning,
	// unlike the same file given twice. Seed mismatches have to stay below the seed length: with
	// -N 1 and -L 1 they do not, and they are set to 0. Preset names are case-sensitive, so "Fast"
	// is unknown.
	const Case cases[] = {
	    {{"-k", "1"}, ""},
	    {{"-a"}, excl + "-a will override\n"},
	    {{"-M", "5"}, excl + "-M will override\nWarning: -M is deprecated.  Use -D and -R to adjust effort instead.\n"},
	    {{"--rg", "SM:x"},
	     "Warning: --rg was specified without --rg-id also being specified.  @RG line is not printed unless "
	     "--rg-id is specified.\n"},
	    {{"-1", "a.fq", "-2", "a.fq"}, "Warning: Same mate file \"a.fq\" appears as argument to both -1 and -2\n"},
	    {{"-c", "-1", "ACGT", "-2", "ACGT"}, ""},
	    {{"--shmem", "--mm"}, "Warning: --shmem overrides --mm...\n"},
	    {{"-N", "1", "-L", "1"},
	     "Warning: seed mismatches (1) is less than seed length (1); setting mismatches to 0 instead\n"},
	    {{"-P", "Fast"}, "Unknown preset: Fast\n"},
	};
	for (const Case& c : cases) {
		ParseRun r = runParse(c.args);
		ASSERT_EQ(-1, r.status) << c.args[0] << ": " << r.err;
		EXPECT_EQ(c.warn + debugModeWarning(), r.err) << c.args[0];
	}
	// --quiet silences the warnings that test it.
	ParseRun q = runParse({"--quiet", "-1", "a.fq", "-2", "a.fq", "--shmem", "--mm"});
	ASSERT_EQ(-1, q.status);
	EXPECT_EQ("", q.err);
	EXPECT_TRUE(useMm);
	EXPECT_TRUE(useShmem);
	ParseRun nq = runParse({"--shmem", "--mm"});
	EXPECT_FALSE(useMm);
	// Verbose runs show the folded policy.
	ParseRun v = runParse({"--verbose", "--quiet"});
	// --quiet keeps the debug-mode line out, which leaves just the verbose text to compare. It
	// also shows that 'sensitive' is applied when no preset is named.
	EXPECT_EQ("Applying preset: 'sensitive' using preset menu 'V0'\nFinal policy string: '" + kSensitive + "'\n",
	          v.err);
}

// -M 5 does not remain a mode of its own: it ends as one reported hit, with mhits and msample
// cleared. The last check also needs the allHits of the -a run before it to be forgotten.
TEST(AlignerOpts, ReportingModeAlwaysEndsAsKOrAll) {
	ASSERT_EQ(-1, runParse({"-M", "5"}).status);
	EXPECT_EQ(1u, khits);
	EXPECT_EQ(0u, mhits);
	EXPECT_FALSE(msample);
	ASSERT_EQ(-1, runParse({"-a"}).status);
	EXPECT_TRUE(allHits);
	ASSERT_EQ(-1, runParse({"--khits", "3"}).status);
	EXPECT_EQ(3u, khits);
	EXPECT_FALSE(allHits);
}

TEST(AlignerOpts, InputListsAndFormats) {
	// Repeated options append to one list. An empty field is kept at the start of an argument but
	// dropped in the middle: ",x.fq" gives an empty string and "x.fq", while "p,,q" gives "p" and
	// "q". Three files are given for -2 because unequal mate counts would be refused.
	ASSERT_EQ(-1, runParse({"-1", "a.fq,b.fq", "-1", "c.fq", "-2", "x,y,z", "-U", ",x.fq", "--unpaired", "p,,q"}).status);
	EXPECT_EQ("[a.fq|b.fq|c.fq|]", listText(mates1));
	EXPECT_EQ("[|x.fq|p|q|]", listText(queries));
	// When several format options are given, the last one wins: -q sets 3, -f sets 1 and -F sets
	// 2.
	ASSERT_EQ(-1, runParse({"-f", "-q"}).status);
	EXPECT_EQ(3, format);
	// The -f changes the format, but the file stays in the list that --tab6 put it in.
	ASSERT_EQ(-1, runParse({"--tab6", "t.tab", "-f"}).status);
	EXPECT_EQ(1, format);
	EXPECT_EQ("[t.tab|]", listText(mates12));
	// -f is required here, as -Q without it is refused.
	ASSERT_EQ(-1, runParse({"-f", "-Q", "q.txt"}).status);
	EXPECT_TRUE(integerQuals);
	ASSERT_EQ(-1, runParse({"--phred64", "--phred33"}).status);
	EXPECT_FALSE(phred64Quals);
	EXPECT_FALSE(solexaQuals);
	ASSERT_EQ(-1, runParse({"--solexa-quals", "--solexa1.3-quals"}).status);
	EXPECT_TRUE(phred64Quals);
	EXPECT_TRUE(solexaQuals);
	ASSERT_EQ(-1, runParse({"-F", "100,50"}).status);
	EXPECT_EQ(2, format);
	EXPECT_EQ(100u, fastaContLen);
	EXPECT_EQ(50u, fastaContFreq);
	ASSERT_EQ(-1, runParse({"--sample", "0.25"}).status);
	// 0.25 is exact in binary, so comparing the float for equality holds.
	EXPECT_EQ(0.25f, sampleFrac);
}

// The limit counts from the start of the input, skipped reads included: skipping 10 and asking for
// 100 stops at read 110. The "no limit" value has to be left alone, since adding 10 to the largest
// 64-bit value would wrap around to 9 and end the run almost at once. The last case has a sum
// beyond 32 bits.
TEST(AlignerOpts, SkipRaisesTheReadLimitUnlessItMeansNoLimit) {
	ASSERT_EQ(-1, runParse({"-s", "10"}).status);
	EXPECT_EQ(MAX_U64, qUpto);
	ASSERT_EQ(-1, runParse({"-s", "10", "-u", "100"}).status);
	EXPECT_EQ(110u, qUpto);
	ASSERT_EQ(-1, runParse({"-s", "2000000000", "-u", "4000000000"}).status);
	EXPECT_EQ(6000000000ull, qUpto);
}

TEST(AlignerOpts, SamAndReadGroupSettings) {
	ASSERT_EQ(-1, runParse({"--rg-id", "grp", "--rg", "SM:x", "--rg", "PL:y"}).status);
	EXPECT_EQ("\tID:grp", rgid);
	EXPECT_EQ("\tSM:x\tPL:y", rgs);
	EXPECT_EQ("RG:Z:grp", rgs_optflag);
	// An ID given through --rg is treated like --rg-id: it fills rgid and the RG:Z tag of the
	// records, and does not appear among the other read group fields in rgs. The leading tabs are
	// part of the stored text.
	ASSERT_EQ(-1, runParse({"--rg", "ID:abc"}).status);
	EXPECT_EQ("\tID:abc", rgid);
	EXPECT_EQ("RG:Z:abc", rgs_optflag);
	EXPECT_EQ("", rgs);
	ASSERT_EQ(-1, runParse({"--no-hd"}).status);
	EXPECT_TRUE(samNoHead);
	ASSERT_EQ(-1, runParse({"--sam-noSQ", "--omit-sec-seq", "--sam-no-qname-trunc"}).status);
	EXPECT_TRUE(samNoSQ);
	EXPECT_TRUE(samOmitSecSeqQual);
	EXPECT_FALSE(samTruncQname);

	ASSERT_EQ(-1, runParse({"--read-times"}).status);
	// Pointers to the globals, so the loop reads the values that the run just before it has set. A
	// new time field of --read-times belongs in this list.
	const bool* timeFields[] = {&sam_print_xt, &sam_print_xd, &sam_print_xu, &sam_print_yl, &sam_print_ye,
	                            &sam_print_yu, &sam_print_yr, &sam_print_zb, &sam_print_zr, &sam_print_zf,
	                            &sam_print_zi};
	for (const bool* f : timeFields) EXPECT_TRUE(*f);
	// This field is left off by --read-times alone and needs --test-25 as well.
	EXPECT_FALSE(sam_print_zm);
	ASSERT_EQ(-1, runParse({"--read-times", "--test-25"}).status);
	EXPECT_TRUE(sam_print_zm);

	// The last orientation wins: after --fr the first mate is forward and the second is not, with
	// nothing left over from --rf.
	ASSERT_EQ(-1, runParse({"--rf", "--fr"}).status);
	EXPECT_TRUE(gMate1fw);
	EXPECT_FALSE(gMate2fw);
	ASSERT_EQ(-1, runParse({"--ff"}).status);
	EXPECT_TRUE(gMate1fw);
	EXPECT_TRUE(gMate2fw);
	ASSERT_EQ(-1, runParse({"--rna-strandness", "RF"}).status);
	EXPECT_EQ(4, rna_strandness);
}

TEST(AlignerOpts, PositionalArgumentsAreLeftAtTheEnd) {
	// Options are found between and after positional words, and those words keep their order. Both
	// -p and --thr set the thread count, so the later 3 replaces the 2.
	ParseRun r = runParse({"idx", "-p", "2", "reads.fq", "--thr=3", "out.sam"});
	ASSERT_EQ(-1, r.status) << r.err;
	EXPECT_EQ(3, nthreads);  // abbreviated long name with '='
	EXPECT_EQ((std::vector<std::string>{"idx", "reads.fq", "out.sam"}), r.positional);
	ParseRun v = runParse({"-v", "2", "x"});
	EXPECT_EQ(1, v.status);  // -v has no handler but consumes its argument
	// --version does not stop the scan; the bad -p after it is still reached and refused.
	ParseRun ver = runParse({"--version", "-p", "0"});
	EXPECT_EQ(1, ver.status);
}

TEST(AlignerOpts, ARunInheritsNothingFromTheRunBefore) {
	ASSERT_EQ(-1, runParse({}).status);
	// The state after a run without options is the reference for the comparisons below, so no
	// default has to be written out here.
	const std::string fresh = dumpSettings();
	// Touches settings of many kinds: lists, strings, functions, numbers and flags. An option
	// added to the parser should be added here too, with a value other than its default, or its
	// reset goes untested.
	const std::vector<std::string> dirty = {
	    "-k", "3", "--local", "-U", "a.fq", "-x", "idx", "-S", "o.sam", "--rg-id", "g", "--rg", "SM:1", "-p", "3",
	    "--no-head", "--read-times", "--test-25", "--mapq-extra", "--ff", "-D", "33", "--ma", "4", "-N", "1", "-L",
	    "12", "--pen-intronlen", "L,0,1", "--dp-fail-streak", "9", "-s", "5", "-u", "9", "--no-temp-splicesite",
	    "--overhang", "--desc-kb", "L,1,2", "--desc-exp", "3", "--very-sensitive", "--quiet", "--verbose",
	    "--wrapper", "x", "--orig", "r.fa", "--metrics-file", "m", "--known-splicesite-infile", "k", "-F", "20,3",
	    "--phred64", "--sample", "0.5", "--cache", "--no-1mm-upfront", "--seed", "7", "--ignore-quals", "--454"};
	ASSERT_EQ(-1, runParse(dirty).status);
	// Makes sure that the dump reacts to the changed settings; without this, the equality below
	// could hold for a dump that shows nothing.
	ASSERT_NE(fresh, dumpSettings());
	ASSERT_EQ(-1, runParse({}).status);
	EXPECT_EQ(fresh, dumpSettings());
	// Runs ended by an error or by the usage screen leave nothing either.
	ASSERT_EQ(1, runParse({"-a", "-M", "3", "-k", "0"}).status);
	// Both runs change settings before they stop: -a and -M are read before the refused -k 0, and
	// -p 2 before --help, which ends with status 0.
	ASSERT_EQ(0, runParse({"-p", "2", "--help"}).status);
	ASSERT_EQ(-1, runParse({}).status);
	EXPECT_EQ(fresh, dumpSettings());
}

TEST(AlignerOpts, ScannerRestartsEvenInsideAGroupOfShortOptions) {
	// -h throws while the scanner still holds "c" of "-hc"; the next run must
	// start from scratch and not see a pending -c.
	ASSERT_EQ(0, runParse({"-hc"}).status);
	ParseRun r = runParse({"-q", "reads"});
	ASSERT_EQ(-1, r.status) << r.err;
	EXPECT_EQ(3, format);
	// With "reads" as the one word left over, -q was taken as an option, which shows that the scan
	// began at the first argument again.
	EXPECT_EQ(std::vector<std::string>{"reads"}, r.positional);
}
