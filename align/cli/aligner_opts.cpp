/*
 * Holds the settings of a run as globals, restores their defaults and turns a command line into
 * final values. parseOptions works in three stages: a getopt_long loop hands codes to parseOption,
 * presets are merged with the policy fragments into polstr, and SeedAlignmentPolicy::parseString
 * writes the scoring and seeding variables from that string. The checks come last because the
 * string can still change what they test. resetOptions has to run before each parse, since
 * parseOptions restores only presetList and the three saw_ flags at its start. A failed check
 * throws the int 1 after a message on standard error.
 */
#include "aligner_opts.h"

#include <getopt.h>

#include <cfloat>
#include <iostream>

#include "aligner_opt_table.h"
#include "aln_policy.h"
#include "limit.h"
#include "metrics.h"
#include "timer.h"

// Objects that need construction, defined in the order they come into being.
const std::string file_format_names[9] = {
	"Invalid!", "FASTA", "FASTA sampling", "FASTQ", "Tabbed mated",
	"Tabbed mated", "Raw", "Command line", "Qseq"};
// The -1 and -2 lists belong together, so checkInputLists demands the same length for both.
StrList mates1;
StrList mates2;
StrList mates12;
std::string adjIdxBase;
std::string origString;
std::string metricsFile;
std::string rgid;
std::string rgs;
std::string rgs_optflag;
StrList qualities;
// Quality files for -1 and -2. Either list may stay empty, but once filled it must be as long as
// its mate list.
StrList qualities1;
StrList qualities2;
// Policy text that parseOptions assembles from presets and option fragments. New text is joined to
// what is already here, so a leftover from an earlier run would flow into the next one.
std::string polstr;
SimpleFunc scoreMin;
SimpleFunc nCeil;
SimpleFunc msIval;
SimpleFunc descentTotSz;
SimpleFunc descentTotFmops;
// An empty value makes parseOptions skip the default preset.
std::string defaultPreset;
std::string wrapper;
StrList queries;
std::string outfile;
SimpleFunc penIntronLen;
std::string knownSpliceSiteInfile;
std::string novelSpliceSiteInfile;
std::string novelSpliceSiteOutfile;
std::string zr2index;
// Queue of further options as pairs of option code and argument text, consumed in order through
// extra_opts_cur.
ExtraOpts extra_opts;
StrList presetList;
std::string argstr;

// Plain settings; resetOptions gives them their values.
int format;
uint32_t fastaContLen;
uint32_t fastaContFreq;
bool solexaQuals;
bool phred64Quals;
bool integerQuals;
bool fuzzy;
int gTrim5;
int gTrim3;
// Also added to qUpto at the end of parsing, so that skipped reads do not use up the limit.
uint32_t skipReads;
uint64_t qUpto;
bool gNofw;
bool gNorc;
bool fileParallel;
uint32_t seed;
bool arbitraryRandom;
float sampleFrac;
bool gColor;
bool useSpinlock;

bool localAlign;
bool noisyHpolymer;
bool ignoreQuals;
int bonusMatchType;
int bonusMatch;
int penMmcType;
int penMmcMax;
int penMmcMin;
int penNType;
int penN;
bool penNCatPair;
int penRdGapConst;
int penRfGapConst;
int penRdGapLinear;
int penRfGapLinear;
int multiseedMms;
int multiseedLen;
uint64_t nSeedRounds;
int gGapBarrier;
bool bwaSwLike;
float bwaSwLikeC;
float bwaSwLikeT;

uint64_t maxIters;
uint64_t maxUg;
uint64_t maxDp;
uint64_t maxItersIncr;
uint64_t maxStreakIncr;
// Must be at least 1 once parsing is done; a streak value above 0 in the policy string replaces
// it.
uint64_t maxDpStreak;
uint64_t maxUgStreak;
uint64_t maxEeStreak;
uint64_t maxMateStreak;
bool msNoCache;
int seedCacheLocalMB;
int seedCacheCurrentMB;
bool do1mmUpFront;

bool useTempSpliceSite;
int penCanSplice;
int penNoncanSplice;
bool no_spliced_alignment;
int rna_strandness;

uint32_t khits;
uint32_t mhits;
bool msample;
bool allHits;
bool sortByScore;
bool qcFilter;
int mapqv;
bool seedSumm;
int gMinInsert;
int gMaxInsert;
bool gMate1fw;
bool gMate2fw;
bool gFlippedMatesOK;
bool gDovetailMatesOK;
bool gContainMatesOK;
bool gOlapMatesOK;
bool gExpandToFrag;
bool gReportDiscordant;
bool gReportMixed;
bool gReportOverhangs;

int outType;
bool samTruncQname;
bool samOmitSecSeqQual;
bool samNoUnal;
bool samNoHead;
bool samNoSQ;
bool noRefNames;
bool hadoopOut;
bool sam_print_as;
bool sam_print_xs;
bool sam_print_xss;
bool sam_print_yn;
bool sam_print_xn;
bool sam_print_cs;
bool sam_print_cq;
bool sam_print_x0;
bool sam_print_x1;
bool sam_print_xm;
bool sam_print_xo;
bool sam_print_xg;
bool sam_print_nm;
bool sam_print_md;
bool sam_print_yf;
bool sam_print_yi;
bool sam_print_ym;
bool sam_print_yp;
bool sam_print_yt;
bool sam_print_ys;
bool sam_print_zs;
bool sam_print_xr;
bool sam_print_xt;
bool sam_print_xd;
bool sam_print_xu;
bool sam_print_yl;
bool sam_print_ye;
bool sam_print_yu;
bool sam_print_xp;
bool sam_print_yr;
bool sam_print_zb;
bool sam_print_zr;
bool sam_print_zf;
bool sam_print_zm;
bool sam_print_zi;
bool sam_print_zp;
bool sam_print_zu;
bool sam_print_xs_a;

int nthreads;
bool reorder;
bool useMm;
bool useShmem;
bool mmSweep;
int offRate;
int timing;
int gVerbose;
bool startVerbose;
int gQuiet;
int sanityCheck;
int metricsIval;
bool metricsStderr;
bool metricsPerRead;
bool showVersion;
int ipause;
bool zorlen2p5;
// Index of the next unread entry of extra_opts. Entries below it have already been handed to
// parseOption.
uint64_t extra_opts_cur;

int cacheLimit;
int cacheSize;
int partitionSz;
bool fullRef;
uint64_t maxhalf;
bool doUngapped;
bool enable8;
uint64_t cminlen;
uint64_t cpow2;
bool doTri;
bool doExtend;
bool doExactUpFront;
uint64_t do1mmMinLen;
int tighten;
int seedBoostThresh;
uint64_t multiseedOff;
int exactCacheCurrentMB;
double descConsExp;
uint64_t descentLanding;

bool saw_M;
bool saw_a;
bool saw_k;

// Makes repeated runs in one process independent. Before the first call the plain settings hold
// the zeros of static storage, and zero for nSeedRounds or maxDpStreak is a value
// checkEffortBounds rejects. The defaults shown on the usage screen are separate literals, so a
// change here needs a matching edit there.
void resetOptions() {
	mates1.clear();
	mates2.clear();
	mates12.clear();
	qualities.clear();
	qualities1.clear();
	qualities2.clear();
	queries.clear();
	extra_opts.clear();
	// Has to go back together with the list: an index left at 3 would make the next run pass over
	// its first three queued options.
	extra_opts_cur = 0;
	adjIdxBase.clear();
	origString.clear();
	metricsFile.clear();
	rgid.clear();
	rgs.clear();
	rgs_optflag.clear();
	polstr.clear();
	wrapper.clear();
	outfile.clear();
	knownSpliceSiteInfile.clear();
	novelSpliceSiteInfile.clear();
	novelSpliceSiteOutfile.clear();
	zr2index.clear();
	// Set to a name rather than emptied, because parseOptions applies this preset whenever the
	// text is not empty.
	defaultPreset = "sensitive%LOCAL%";

	// Codes index file_format_names, so 3 is FASTQ. The checks below rely on 1 for FASTA and 7 for
	// sequences given on the command line.
	format = 3;
	fastaContLen = 0;
	fastaContFreq = 0;
	solexaQuals = false;
	phred64Quals = false;
	integerQuals = false;
	fuzzy = false;
	gTrim5 = 0;
	gTrim3 = 0;
	skipReads = 0;
	qUpto = MAX_U64;
	gNofw = false;
	gNorc = false;
	fileParallel = false;
	seed = 0;
	arbitraryRandom = false;
	sampleFrac = 1.1f;
	gColor = false;
	useSpinlock = true;

	localAlign = false;
	noisyHpolymer = false;
	ignoreQuals = false;
	bonusMatchType = 3;
	bonusMatch = 0;
	penMmcType = 2;
	penMmcMax = 6;
	penMmcMin = 2;
	penNType = 3;
	penN = 1;
	penNCatPair = false;
	penRdGapConst = 5;
	penRfGapConst = 5;
	penRdGapLinear = 3;
	penRfGapLinear = 3;
	scoreMin.init(SIMPLE_FUNC_CONST, -18.0, 0.0);
	// The cast widens the float, so the slope is about 0.1000000015 and not the double nearest to
	// 0.1. Writing plain 0.1 could shift results that lie on a boundary; the slope of msIval is
	// built the same way.
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, DBL_MAX, 2.0, (double)0.1f);
	multiseedMms = 0;
	multiseedLen = 22;
	msIval.init(SIMPLE_FUNC_LINEAR, 1.0, DBL_MAX, 0.0, (double)1.15f);
	nSeedRounds = 2;
	gGapBarrier = 4;
	bwaSwLike = false;
	bwaSwLikeC = 5.5f;
	bwaSwLikeT = 20.0f;

	maxIters = 400;
	maxUg = 300;
	maxDp = 300;
	maxItersIncr = 20;
	maxStreakIncr = 10;
	maxDpStreak = 15;
	maxUgStreak = 15;
	maxEeStreak = 15;
	maxMateStreak = 10;
	msNoCache = true;
	seedCacheLocalMB = 32;
	seedCacheCurrentMB = 20;
	do1mmUpFront = true;

	useTempSpliceSite = true;
	penCanSplice = 0;
	penNoncanSplice = 3;
	// Corresponds to the G,-8,1 that the usage screen gives for --pen-intronlen.
	penIntronLen.init(SIMPLE_FUNC_LOG, -8.0, 1.0);
	no_spliced_alignment = false;
	rna_strandness = 0;

	khits = 5;
	mhits = 0;
	msample = true;
	allHits = false;
	sortByScore = true;
	qcFilter = false;
	mapqv = 2;
	seedSumm = false;
	gMinInsert = 0;
	gMaxInsert = 500;
	// Mate 1 forward and mate 2 reverse is the --fr orientation that the usage screen names as the
	// default.
	gMate1fw = true;
	gMate2fw = false;
	gFlippedMatesOK = false;
	gDovetailMatesOK = false;
	gContainMatesOK = true;
	gOlapMatesOK = true;
	gExpandToFrag = true;
	gReportDiscordant = true;
	gReportMixed = true;
	// Read by no part, but reset so that no run inherits it.
	gReportOverhangs = false;

	outType = 1;
	samTruncQname = true;
	samOmitSecSeqQual = false;
	samNoUnal = false;
	samNoHead = false;
	samNoSQ = false;
	noRefNames = false;
	hadoopOut = false;
	sam_print_as = true;
	sam_print_xs = true;
	sam_print_xss = false;
	sam_print_yn = false;
	sam_print_xn = true;
	sam_print_cs = false;
	sam_print_cq = false;
	sam_print_x0 = true;
	sam_print_x1 = true;
	sam_print_xm = true;
	sam_print_xo = true;
	sam_print_xg = true;
	sam_print_nm = true;
	sam_print_md = true;
	sam_print_yf = true;
	sam_print_yi = false;
	sam_print_ym = false;
	sam_print_yp = false;
	sam_print_yt = true;
	sam_print_ys = true;
	sam_print_zs = false;
	sam_print_xr = false;
	sam_print_xt = false;
	sam_print_xd = false;
	sam_print_xu = false;
	sam_print_yl = false;
	sam_print_ye = false;
	sam_print_yu = false;
	sam_print_xp = false;
	sam_print_yr = false;
	sam_print_zb = false;
	sam_print_zr = false;
	sam_print_zf = false;
	sam_print_zm = false;
	sam_print_zi = false;
	sam_print_zp = false;
	sam_print_zu = false;
	sam_print_xs_a = true;

	nthreads = 1;
	reorder = false;
	useMm = false;
	useShmem = false;
	mmSweep = false;
	offRate = -1;
	timing = 0;
	gVerbose = 0;
	startVerbose = false;
	gQuiet = 0;
	sanityCheck = 0;
	metricsIval = 1;
	metricsStderr = false;
	metricsPerRead = false;
	showVersion = false;
	ipause = 0;
	zorlen2p5 = false;

	cacheLimit = 5;
	cacheSize = 0;
	partitionSz = 0;
	fullRef = false;
	maxhalf = 15;
	doUngapped = true;
	enable8 = true;
	cminlen = 2000;
	cpow2 = 4;
	doTri = false;
	doExtend = true;
	doExactUpFront = true;
	do1mmMinLen = 60;
	tighten = 3;
	seedBoostThresh = 300;
	multiseedOff = 0;
	exactCacheCurrentMB = 20;
	descConsExp = 2.0;
	descentLanding = 20;
	descentTotSz.init(SIMPLE_FUNC_LINEAR, 1024.0, DBL_MAX, 0.0, 1024.0);
	descentTotFmops.init(SIMPLE_FUNC_LINEAR, 100.0, DBL_MAX, 0.0, 10.0);
}

// Settings that later stages loop on or divide by and cannot take as given.
static void checkEffortBounds() {
	// A preset or the policy string can set this count, so it is tested after parseString and not
	// while the options are scanned.
	if (nSeedRounds == 0) {
		std::cerr << "Error: the number of seed rounds (-R/--seed-rounds, ROUNDS) must be at least 1" << std::endl;
		throw 1;
	}
	if (maxDpStreak == 0) {
		std::cerr << "Error: the DP failure streak (--dp-fail-streak, or -D/DPS above 0) must be at least 1"
		          << std::endl;
		throw 1;
	}
}

// Cross-checks of the input lists; see the messages.
static void checkInputLists() {
	// Only the counts are compared. Two empty lists pass, which is the case of a run without
	// paired input.
	if (mates1.size() != mates2.size()) {
		std::cerr << "Error: " << mates1.size() << " mate files/sequences were specified with -1, but "
		          << mates2.size() << std::endl
		          << "mate files/sequences were specified with -2.  The same number of mate files/" << std::endl
		          << "sequences must be specified with -1 and -2." << std::endl;
		throw 1;
	}
	// The order of these arrays matters: index 0 is the unpaired list, and index i + 1 belongs to
	// mate list i in the second loop below.
	const StrList* quals[3] = {&qualities, &qualities1, &qualities2};
	const char* qualOpt[3] = {"-Q", "--Q1", "--Q2"};
	for (int i = 0; i < 3; i++) {
		// Separate quality files are accepted only with format 1, FASTA. An empty list passes with
		// any format.
		if (!quals[i]->empty() && format != 1) {
			std::cerr << "Error: one or more quality files were specified with " << qualOpt[i]
			          << " but -f was not" << std::endl
			          << "enabled.  " << qualOpt[i] << " works only in combination with -f and -C." << std::endl;
			throw 1;
		}
	}
	const StrList* mates[2] = {&mates1, &mates2};
	for (int i = 0; i < 2; i++) {
		const StrList& q = *quals[i + 1];
		const StrList& m = *mates[i];
		// No quality files at all is fine for any number of mates. Two -1 files with one --Q1 file
		// stop the run, while two with two pass.
		if (!q.empty() && q.size() != m.size()) {
			const char* mopt = i == 0 ? "-1" : "-2";
			std::cerr << "Error: " << m.size() << " mate files/sequences were specified with " << mopt
			          << ", but " << q.size() << std::endl
			          << "quality files were specified with " << qualOpt[i + 1]
			          << ".  The same number of mate and quality" << std::endl
			          << "files must sequences must be specified with " << mopt << " and " << qualOpt[i + 1]
			          << "." << std::endl;
			throw 1;
		}
	}
}

// Expects settings fresh from resetOptions. The order of the stages matters: options are scanned
// first so that localAlign and the preset names are known, presets complete the policy string, the
// string sets the numeric values, and only then are those values checked and adjusted.
void parseOptions(int argc, char** argv) {
	saw_M = false;
	saw_a = false;
	saw_k = true;
	presetList.clear();
	// Tested before an option has been read, so the flag must already be set when the call is
	// made. Setting it on this command line comes too late for this message.
	if (startVerbose) {
		std::cerr << "Parsing options: ";
		logTime(std::cerr, true);
	}
	// optind 0 makes glibc's getopt_long forget all scan state of an earlier run.
	optind = 0;
	while (true) {
		int option_index = 0;
		int next_option = getopt_long(argc, argv, short_options, long_options, &option_index);
		const char* arg = optarg;
		// Once the command line is used up, getopt_long keeps returning -1, and each further pass
		// takes one queued option instead. The loop ends only when both sources are empty, so
		// options queued during parsing are handled too.
		if (next_option == -1) {
			if (extra_opts_cur < extra_opts.size()) {
				next_option = extra_opts[extra_opts_cur].first;
				arg = extra_opts[extra_opts_cur].second.c_str();
				extra_opts_cur++;
			} else {
				break;
			}
		}
		// Codes for unknown options, which getopt_long reports as '?', take this path as well.
		parseOption(next_option, arg);
	}
	{
		// Default preset first, then the options' fragments, then named presets.
		PresetsV0 presets;
		if (!defaultPreset.empty()) {
			// Put in front of the fragments collected by the scan, whereas named presets are
			// appended below. With default D, fragments F and one named preset P the string reads
			// D, F, P.
			polstr = applyPreset(defaultPreset, presets, localAlign, gVerbose != 0, extra_opts) + polstr;
		}
		for (size_t i = 0; i < presetList.size(); i++) {
			polstr += applyPreset(presetList[i], presets, localAlign, gVerbose != 0, extra_opts);
		}
		// The scan left extra_opts_cur at the end of the list, so this loop sees only entries
		// added since then and runs none twice. The size is read again on each pass, which covers
		// entries added while it runs.
		for (; extra_opts_cur < extra_opts.size(); extra_opts_cur++) {
			// The text is copied so that the pointer passed on stays valid whatever parseOption
			// does to the list.
			std::string qarg = extra_opts[extra_opts_cur].second;
			parseOption(extra_opts[extra_opts_cur].first, qarg.c_str());
		}
	}
	// Drops separators at the front only: ";;A;B" becomes "A;B". A string made of nothing but
	// semicolons ends up empty.
	size_t lead = 0;
	while (lead < polstr.length() && polstr[lead] == ';') lead++;
	polstr.erase(0, lead);
	if (gVerbose) {
		std::cerr << "Final policy string: '" << polstr << "'" << std::endl;
	}
	// Starts at 0 so that a policy string without a streak value can be told from one that sets
	// it.
	uint64_t failStreak = 0;
	SeedAlignmentPolicy::parseString(polstr, localAlign, noisyHpolymer, ignoreQuals, bonusMatchType, bonusMatch,
	                                 penMmcType, penMmcMax, penMmcMin, penNType, penN, penRdGapConst,
	                                 penRfGapConst, penRdGapLinear, penRfGapLinear, scoreMin, nCeil, penNCatPair,
	                                 multiseedMms, multiseedLen, msIval, failStreak, nSeedRounds, penIntronLen);
	// One value drives three limits: 20 sets all three to 20, while 0 leaves each as it was, 15 by
	// default. maxMateStreak is not affected.
	if (failStreak > 0) {
		maxEeStreak = failStreak;
		maxUgStreak = failStreak;
		maxDpStreak = failStreak;
	}
	// Has to follow the assignment above, which may just have replaced maxDpStreak.
	checkEffortBounds();
	// Both values are fixed here after parsing, so neither the default of msample nor a value set
	// by an option survives.
	msample = false;
	mhits = 0;
	checkInputLists();
	// Only a warning: the settings stay as they are and the run goes on.
	if (!rgs.empty() && rgid.empty()) {
		std::cerr << "Warning: --rg was specified without --rg-id also "
		          << "being specified.  @RG line is not printed unless --rg-id "
		          << "is specified." << std::endl;
	}
	// With format 7 the entries are the sequences themselves, and two equal mates are no sign of a
	// mistyped file name. For files, each -1 entry is compared with each -2 entry, not just the
	// one at the same position.
	if (format != 7) {
		for (size_t i = 0; i < mates1.size(); i++) {
			for (size_t j = 0; j < mates2.size(); j++) {
				if (mates1[i] == mates2[j] && !gQuiet) {
					std::cerr << "Warning: Same mate file \"" << mates1[i]
					          << "\" appears as argument to both -1 and -2" << std::endl;
				}
			}
		}
	}
	// A sum that wraps (as with the default, no limit) leaves the limit alone.
	if (qUpto + skipReads > qUpto) qUpto += skipReads;
	if (useShmem && useMm && !gQuiet) {
		std::cerr << "Warning: --shmem overrides --mm..." << std::endl;
		useMm = false;
	}
	// Afterwards the mismatch count is below the seed length. Given a mismatch count of 0 or more,
	// a length below 1 always enters this branch, which is why its check can sit inside. A length
	// of 1 with 1 mismatch ends with 0 mismatches.
	if (multiseedMms >= multiseedLen) {
		if (multiseedLen < 1) {
			std::cerr << "Error: seed length (-L, SEEDLEN) must be at least 1; was " << multiseedLen << std::endl;
			throw 1;
		}
		std::cerr << "Warning: seed mismatches (" << multiseedMms << ") is less than seed length ("
		          << multiseedLen << "); setting mismatches to " << (multiseedLen - 1) << " instead" << std::endl;
		multiseedMms = multiseedLen - 1;
	}
	// Combined after all options are read, so the order in which the two flags were given does not
	// matter.
	sam_print_zm = sam_print_zm && zorlen2p5;
#ifndef NDEBUG
	// Only a build with assertions compiled in runs in debug mode; saying so
	// in a release build would mislead.
	if (!gQuiet) {
		std::cerr << "Warning: Running in debug mode.  Please use debug mode only "
		          << "for diagnosing errors, and not for typical use of TOVRA." << std::endl;
	}
#endif
}

// The caller's array is the one reordered, so its pointers may stand in a different order
// afterwards, with positional arguments from optind on.
void parseOptions(int argc, const char** argv) {
	// getopt_long permutes the pointer array only, never the texts.
	parseOptions(argc, const_cast<char**>(argv));
}
