// The handler of one command-line option, by group: input and reads, policy
// and scoring, effort and engine, splicing, reporting and SAM, run control.

#include <cfloat>
#include <iostream>
#include <sstream>

#include "aligner_opt_table.h"
#include "aligner_opts.h"
#include "aligner_usage.h"
#include "limit.h"
#include "opt_parse.h"
#include "tokenize.h"

// Splits at runs of commas (a leading comma gives an empty first piece, an
// empty text one empty piece) and appends the pieces to the list.
static void appendList(StrList& list, const char* arg) {
	tokenize(std::string(arg), ",", list);
}

static StrList splitArg(const char* arg) {
	StrList pieces(9);
	appendList(pieces, arg);
	return pieces;
}

// A function-valued option given more pieces than a policy function takes.
static void checkPieceCount(const StrList& pieces, size_t most, const char* what, const char* opt) {
	// Only the upper limit is checked. For --mmp, "6,2" has two pieces and passes, while "6,2,1"
	// has three and stops the run.
	if (pieces.size() > most) {
		std::cerr << "Error: expected " << what << " comma-separated "
		          << "arguments to " << opt << " option, got " << pieces.size() << std::endl;
		throw 1;
	}
}

// A read-group text goes into the @RG header line and the RG:Z: field of
// every record; a tab or a line break in it would break both.
static void checkReadGroupText(const std::string& text, const char* opt) {
	if (text.find_first_of("\t\n") == std::string::npos) return;
	std::cerr << "Error: the " << opt << " text must not contain a tab or a line break" << std::endl;
	throw 1;
}

// Appends p[from..to) to polstr, joined by commas.
static void appendPieces(const StrList& p, size_t from, size_t to) {
	// The range is clipped to the pieces present, so callers can ask for the largest range they
	// allow. The comma depends on from and not on zero, so a range starting at 2 gets no leading
	// comma.
	for (size_t i = from; i < to && i < p.size(); i++) {
		if (i > from) polstr += ",";
		polstr += p[i];
	}
}

// A function of read length given as up to three pieces, under policy key.
static void appendFuncFragment(const char* key, const char* opt, const char* arg) {
	// The key brings its own semicolon and equals sign: --score-min L,0,-0.6 adds ";MIN=L,0,-0.6"
	// to polstr. Since the text is split and joined again, a run of commas shrinks to one.
	StrList p = splitArg(arg);
	checkPieceCount(p, 3, "3 or fewer", opt);
	polstr += key;
	appendPieces(p, 0, 3);
}

// Only prints. The calling case sets the counters itself.
static void warnExclusive(const char* winner) {
	std::cerr << "Warning: -M, -k and -a are mutually exclusive. " << winner << " will override" << std::endl;
}

// Input, formats, qualities, read selection. Returns false for other codes.
static bool parseInputOption(int code, const char* arg) {
	switch (code) {
		case '1': appendList(mates1, arg); break;
		case '2': appendList(mates2, arg); break;
		case 'U': appendList(queries, arg); break;
		// The files of these three options gather in the one list mates12, but format holds a
		// single value for the whole run. After --tab5 a --tab6 b, both files are listed and
		// format is 5.
		case ARG_ONETWO: appendList(mates12, arg); format = 4; break;
		case ARG_TAB5: appendList(mates12, arg); format = 4; break;
		case ARG_TAB6: appendList(mates12, arg); format = 5; break;
		// Giving a quality file also switches the run to integer qualities, here and in the two
		// cases below.
		case 'Q': appendList(qualities, arg); integerQuals = true; break;
		case ARG_QUALS1: appendList(qualities1, arg); integerQuals = true; break;
		case ARG_QUALS2: appendList(qualities2, arg); integerQuals = true; break;
		case 'f': format = 1; break;
		case 'F': {
			format = 2;
			// Parsed as 64-bit so that an oversized value is still visible to the check:
			// 3000000000 is seen as it is and rejected, where a 32-bit signed value could not hold
			// it.
			std::pair<int64_t, int64_t> p = parsePair<int64_t>(arg, ',');
			// The read source takes the window length and step as signed 32-bit values.
			if (p.first < 0 || p.second < 0 || p.first > MAX_I32 || p.second > MAX_I32) {
				std::cerr << "Error: -F window length and step must be between 0 and " << MAX_I32 << "; got '"
				          << arg << "'" << std::endl;
				throw 1;
			}
			fastaContLen = (uint32_t)p.first;
			fastaContFreq = (uint32_t)p.second;
			break;
		}
		case 'q': format = 3; break;
		case 'r': format = 6; break;
		case 'c': format = 7; break;
		case ARG_QSEQ: format = 8; break;
		// Clears both other encodings, while the two cases below set only their own flag. So the
		// order counts: --phred64 --phred33 ends with both flags off, and the reverse order leaves
		// phred64Quals on.
		case ARG_PHRED33: solexaQuals = false; phred64Quals = false; break;
		case ARG_PHRED64: phred64Quals = true; break;
		case ARG_SOLEXA_QUALS: solexaQuals = true; break;
		case ARG_INTEGER_QUALS: integerQuals = true; break;
		case ARG_FUZZY: fuzzy = true; break;
		case 's': skipReads = (uint32_t)parseInt(0, "-s arg must be positive", arg); break;
		case 'u': qUpto = (uint64_t)parseInt64(1, "-u/--qupto arg must be at least 1", arg); break;
		case '5': gTrim5 = parseInt(0, "-5/--trim5 arg must be at least 0", arg); break;
		case '3': gTrim3 = parseInt(0, "-3/--trim3 arg must be at least 0", arg); break;
		case ARG_NO_FW: gNofw = true; break;
		case ARG_NO_RC: gNorc = true; break;
		case ARG_FILEPAR: fileParallel = true; break;
		case ARG_SEED: seed = (uint32_t)parseInt(0, "--seed arg must be at least 0", arg); break;
		case ARG_NON_DETERMINISTIC: arbitraryRandom = true; break;
		case ARG_SAMPLE: sampleFrac = parse<float>(arg); break;
		case 'C':
			std::cerr << "Error: -C specified but Zorlen 2 does not support colorspace input." << std::endl;
			throw 1;
		default: return false;
	}
	return true;
}

// Alignment mode, policy fragments, presets.
static bool parsePolicyOption(int code, const char* arg) {
	switch (code) {
		case ARG_LOCAL: localAlign = true; break;
		case ARG_END_TO_END: localAlign = false; break;
		case ARG_NOISY_HPOLY: noisyHpolymer = true; break;
		case ARG_IGNORE_QUALS: ignoreQuals = true; break;
		// Sets the mode and the scoring separately: a later --end-to-end switches localAlign back,
		// but the scoring fragment stays in polstr.
		case ARG_BWA_SW_LIKE:
			bwaSwLike = true;
			bwaSwLikeC = 5.5f;
			bwaSwLikeT = 30.0f;
			localAlign = true;
			polstr += ";MA=1;MMP=C3;RDG=5,2;RFG=5,2";
			break;
		case ARG_SCORE_MA: polstr += ";MA="; polstr += arg; break;
		// The Q piece is supplied here and not by the user, so --mmp 6,2 becomes ";MMP=Q,6,2".
		case ARG_SCORE_MMP: {
			StrList p = splitArg(arg);
			checkPieceCount(p, 2, "1 or 2", "--mmp");
			polstr += ";MMP=Q,";
			appendPieces(p, 0, 2);
			break;
		}
		// The C is joined to the number without a comma, as in the MMP=C3 fragment above: --np 1
		// gives ";NP=C1".
		case ARG_SCORE_NP: polstr += ";NP=C"; polstr += arg; break;
		case ARG_SCORE_RDG: polstr += ";RDG="; polstr += arg; break;
		case ARG_SCORE_RFG: polstr += ";RFG="; polstr += arg; break;
		case ARG_SCORE_MIN: appendFuncFragment(";MIN=", "--score-min", arg); break;
		// A bare number needs the constant type put before it: 5 becomes ";NCEIL=C,5", while
		// "L,0,0.15" already names its type and becomes ";NCEIL=L,0,0.15".
		case ARG_N_CEIL: {
			StrList p = splitArg(arg);
			checkPieceCount(p, 3, "3 or fewer", "--n-ceil");
			// One piece is a constant ceiling.
			polstr += p.size() == 1 ? ";NCEIL=C," : ";NCEIL=";
			appendPieces(p, 0, 3);
			break;
		}
		case 'N': polstr += ";SEED="; polstr += arg; break;
		case 'L': {
			// The parsed number serves only the range check, which lets 0 to 32 through. What goes
			// into the policy is the user's text.
			int64_t len = parse<int64_t>(arg);
			if (len < 0) {
				std::cerr << "Error: -L argument must be >= 0; was " << arg << std::endl;
				throw 1;
			}
			if (len > 32) {
				std::cerr << "Error: -L argument must be <= 32; was" << arg << std::endl;
				throw 1;
			}
			polstr += ";SEEDLEN=";
			polstr += arg;
			break;
		}
		case 'i': appendFuncFragment(";IVAL=", "-i", arg); break;
		// One argument feeds two policy keys: the first two pieces go to SEED and the rest to
		// IVAL. "0,22,S,1,0.75" becomes ";SEED=0,22;IVAL=S,1,0.75". With two pieces or fewer, no
		// IVAL is written and the interval is left to other settings.
		case ARG_MULTISEED_IVAL: {
			StrList p = splitArg(arg);
			checkPieceCount(p, 5, "5 or fewer", "--multiseed");
			polstr += ";SEED=";
			appendPieces(p, 0, 2);
			if (p.size() > 2) {
				polstr += ";IVAL=";
				appendPieces(p, 2, 5);
			}
			break;
		}
		case 'D': polstr += ";DPS="; polstr += arg; break;
		case 'R': polstr += ";ROUNDS="; polstr += arg; break;
		case ARG_ALIGN_POLICY:
			// An empty argument adds nothing, so that no empty setting ends up between semicolons.
			if (arg != nullptr && arg[0] != '\0') {
				polstr += ";";
				polstr += arg;
			}
			break;
		case ARG_GAP_BAR: gGapBarrier = parseInt(1, "--gbar must be no less than 1", arg); break;
		// The local variants differ only in setting localAlign before they fall through. The
		// preset is recorded by name with %LOCAL% left as it is, so nothing here ties it to the
		// mode, which a later --local or --end-to-end can still change.
		case ARG_PRESET_VERY_FAST_LOCAL: localAlign = true; /* fall through */
		case ARG_PRESET_VERY_FAST: presetList.push_back("very-fast%LOCAL%"); break;
		case ARG_PRESET_FAST_LOCAL: localAlign = true; /* fall through */
		case ARG_PRESET_FAST: presetList.push_back("fast%LOCAL%"); break;
		case ARG_PRESET_SENSITIVE_LOCAL: localAlign = true; /* fall through */
		case ARG_PRESET_SENSITIVE: presetList.push_back("sensitive%LOCAL%"); break;
		case ARG_PRESET_VERY_SENSITIVE_LOCAL: localAlign = true; /* fall through */
		case ARG_PRESET_VERY_SENSITIVE: presetList.push_back("very-sensitive%LOCAL%"); break;
		case 'P': presetList.push_back(arg); break;
		default: return false;
	}
	return true;
}

// Search effort, caches, engine switches without effect, and splicing.
static bool parseEffortOption(int code, const char* arg) {
	switch (code) {
		case ARG_EXTEND_ITERS: maxIters = parse<uint64_t>(arg); break;
		case ARG_UG_FAIL_THRESH: maxUg = parse<uint64_t>(arg); break;
		case ARG_DP_FAIL_THRESH: maxDp = parse<uint64_t>(arg); break;
		case ARG_DP_FAIL_STREAK_THRESH: maxDpStreak = parse<uint64_t>(arg); break;
		case ARG_UG_FAIL_STREAK_THRESH: maxUgStreak = parse<uint64_t>(arg); break;
		case ARG_EE_FAIL_STREAK_THRESH: maxEeStreak = parse<uint64_t>(arg); break;
		case ARG_NO_CACHE: msNoCache = true; break;
		case ARG_USE_CACHE: msNoCache = false; break;
		case ARG_LOCAL_SEED_CACHE_SZ:
			seedCacheLocalMB = parseInt(1, "--local-seed-cache-sz arg must be at least 1", arg);
			break;
		case ARG_CURRENT_SEED_CACHE_SZ:
			seedCacheCurrentMB = parseInt(1, "--seed-cache-sz arg must be at least 1", arg);
			break;
		case ARG_1MM_UPFRONT: do1mmUpFront = true; break;
		case ARG_1MM_UPFRONT_NO: do1mmUpFront = false; break;
		case ARG_EXACT_UPFRONT: doExactUpFront = true; break;
		case ARG_EXACT_UPFRONT_NO: doExactUpFront = false; break;
		case ARG_1MM_MINLEN: do1mmMinLen = parse<uint64_t>(arg); break;
		case ARG_SEED_BOOST_THRESH: seedBoostThresh = parse<int>(arg); break;
		case ARG_TIGHTEN: tighten = parse<int>(arg); break;
		case 'O': multiseedOff = parse<uint64_t>(arg); break;
		case ARG_NO_EXTEND: doExtend = false; break;
		case ARG_DPAD: maxhalf = (uint64_t)parseInt(0, "--dpad must be no less than 0", arg); break;
		case ARG_UNGAPPED: doUngapped = true; break;
		case ARG_UNGAPPED_NO: doUngapped = false; break;
		case ARG_SSE8: enable8 = true; break;
		case ARG_SSE8_NO: enable8 = false; break;
		case ARG_CP_MIN: cminlen = parse<uint64_t>(arg); break;
		case ARG_CP_IVAL: cpow2 = parse<uint64_t>(arg); break;
		case ARG_TRI: doTri = true; break;
		case ARG_DESC_KB: descentTotSz = SimpleFunc::parse(arg, 0.0, 1024.0, 1024.0, DBL_MAX); break;
		case ARG_DESC_FMOPS: descentTotFmops = SimpleFunc::parse(arg, 0.0, 10.0, 100.0, DBL_MAX); break;
		case ARG_DESC_LANDING: descentLanding = (uint64_t)parse<int>(arg); break;
		// Zero is allowed. The value is stored before the test, which does no harm because the
		// throw ends the run.
		case ARG_DESC_EXP:
			descConsExp = parse<double>(arg);
			if (descConsExp < 0.0) {
				std::cerr << "Error: --desc-exp must be greater than or equal to 0" << std::endl;
				throw 1;
			}
			break;
		case ARG_CACHE_LIM: cacheLimit = parseInt(1, "--cachelim arg must be at least 1", arg); break;
		case ARG_CACHE_SZ: cacheSize = parseInt(1, "--cachesz arg must be at least 1", arg); break;
		case ARG_PARTITION: partitionSz = parse<int>(arg); break;
		case ARG_FULLREF: fullRef = true; break;

		case ARG_NO_SPLICED_ALIGNMENT: no_spliced_alignment = true; break;
		// With this off, driver opens the splice-site database for reading or writing only as far
		// as the splice-site file options ask for it.
		case ARG_NO_TEMPSPLICESITE: useTempSpliceSite = false; break;
		case ARG_PEN_CANSPLICE:
			penCanSplice = parseInt(0, "--pen-cansplice arg must be at least 0", arg);
			break;
		case ARG_PEN_NONCANSPLICE:
			penNoncanSplice = parseInt(0, "--pen-noncansplice arg must be at least 0", arg);
			break;
		// Unlike the two plain penalties above, this one is a function of up to three pieces, so
		// it travels in the policy string.
		case ARG_PEN_INTRONLEN: appendFuncFragment(";INTRONLEN=", "--pen-intronlen", arg); break;
		// The three file options only store a name, and repeating one replaces the earlier name.
		// The files are opened in driver, so a wrong path is reported there and not during
		// parsing.
		case ARG_KNOWN_SPLICESITE_INFILE: knownSpliceSiteInfile = arg; break;
		case ARG_NOVEL_SPLICESITE_INFILE: novelSpliceSiteInfile = arg; break;
		case ARG_NOVEL_SPLICESITE_OUTFILE: novelSpliceSiteOutfile = arg; break;
		case ARG_RNA_STRANDNESS: {
			const std::string s(arg);
			// The comparison is exact and case-sensitive: "FR" gives 3, while "fr" ends in the
			// error.
			if (s == "F") rna_strandness = 1;
			else if (s == "R") rna_strandness = 2;
			else if (s == "FR") rna_strandness = 3;
			else if (s == "RF") rna_strandness = 4;
			else {
				std::cerr << "Error: should be one of F, R, FR, or RF " << std::endl;
				throw 1;
			}
			break;
		}
		default: return false;
	}
	return true;
}

// Reporting, pairs and SAM output.
static bool parseReportingOption(int code, const char* arg) {
	switch (code) {
		// Turns off what an earlier -M set: after -M 5 -k 3, msample is false, mhits is 0 and
		// khits is 3, with one warning. The saw_ flags let whichever option comes later notice the
		// conflict.
		case 'k':
			msample = false;
			khits = (uint32_t)parseInt(1, "-k arg must be at least 1", arg);
			mhits = 0;
			if (saw_M || saw_a) warnExclusive("-k");
			saw_k = true;
			break;
		// Like -k this clears the -M settings, but it leaves khits alone: after -k 3 -a, khits is
		// still 3 and allHits is true.
		case 'a':
			msample = false;
			allHits = true;
			mhits = 0;
			if (saw_M || saw_k) warnExclusive("-a");
			saw_a = true;
			break;
		case 'M':
			msample = true;
			mhits = parse<uint32_t>(arg);
			// An earlier -k must not keep its count here: -k 5 -M 3 ends with khits 1, mhits 3 and
			// msample true.
			if (saw_a || saw_k) {
				warnExclusive("-M");
				khits = 1;
			}
			saw_M = true;
			std::cerr << "Warning: -M is deprecated.  Use -D and -R to adjust "
			          << "effort instead." << std::endl;
			break;
		case ARG_NO_SCORE_PRIORITY: sortByScore = false; break;
		case ARG_QC_FILTER: qcFilter = true; break;
		case ARG_MAPQ_V: mapqv = parse<int>(arg); break;
		case ARG_SEED_SUMM: seedSumm = true; break;

		case 'I': gMinInsert = parseInt(0, "-I arg must be positive", arg); break;
		case 'X': gMaxInsert = parseInt(1, "-X arg must be at least 1", arg); break;
		// Each orientation option writes both flags, so the last one given wins completely. If
		// --fr set only the first, an earlier --ff would leave gMate2fw true.
		case ARG_FR: gMate1fw = true; gMate2fw = false; break;
		case ARG_RF: gMate1fw = false; gMate2fw = true; break;
		case ARG_FF: gMate1fw = true; gMate2fw = true; break;
		case ARG_NO_MIXED: gReportMixed = false; break;
		case ARG_NO_DISCORDANT: gReportDiscordant = false; break;
		case ARG_DOVETAIL: gDovetailMatesOK = true; break;
		case ARG_NO_DOVETAIL: gDovetailMatesOK = false; break;
		case ARG_CONTAIN: gContainMatesOK = true; break;
		case ARG_NO_CONTAIN: gContainMatesOK = false; break;
		case ARG_OVERLAP: gOlapMatesOK = true; break;
		case ARG_NO_OVERLAP: gOlapMatesOK = false; break;
		case ARG_OVERHANG: gReportOverhangs = true; break;

		case 'S': outfile = arg; break;
		case ARG_SAM_NO_UNAL: samNoUnal = true; break;
		case ARG_SAM_NOHEAD: samNoHead = true; break;
		case ARG_SAM_NOSQ: samNoSQ = true; break;
		case ARG_SAM_NO_QNAME_TRUNC: samTruncQname = false; break;
		case ARG_SAM_OMIT_SEC_SEQ: samOmitSecSeqQual = true; break;
		// The ID is needed in two forms that must agree: a header field with its leading tab, and
		// the optional field of the records. For --rg-id s1 these are a tab plus "ID:s1", and
		// "RG:Z:s1".
		case ARG_SAM_RGID: {
			const std::string id(arg);
			checkReadGroupText(id, "--rg-id");
			rgid = "\tID:" + id;
			rgs_optflag = "RG:Z:" + id;
			break;
		}
		case ARG_SAM_RG: {
			const std::string s(arg);
			checkReadGroupText(s, "--rg");
			// An ID given through --rg has the same effect as --rg-id, and substr(3) drops its
			// "ID:" prefix for the record field. Other texts add up in rgs, each after a tab, so
			// SM:a and then PL:b are both kept, whereas a second ID replaces the first.
			if (s.compare(0, 3, "ID:") == 0) {
				rgid = "\t" + s;
				rgs_optflag = "RG:Z:" + s.substr(3);
			} else {
				rgs += "\t" + s;
			}
			break;
		}
		// driver passes this on negated, as the readNames setting of the index.
		case ARG_REFIDX: noRefNames = true; break;
		case ARG_SAM_PRINT_YI: sam_print_yi = true; break;
		// This option and --read-times only raise flags, so they add to the fields other options
		// have opened, in whatever order they come.
		case ARG_MAPQ_EX:
			sam_print_xss = true;
			sam_print_yn = true;
			sam_print_xp = true;
			sam_print_zp = true;
			sam_print_zu = true;
			break;
		case ARG_READ_TIMES:
			sam_print_xt = true;
			sam_print_xd = true;
			sam_print_xu = true;
			sam_print_yl = true;
			sam_print_ye = true;
			sam_print_yu = true;
			sam_print_yr = true;
			sam_print_zb = true;
			sam_print_zr = true;
			sam_print_zf = true;
			sam_print_zm = true;
			sam_print_zi = true;
			break;
		case ARG_SHOW_RAND_SEED: sam_print_zs = true; break;
		case ARG_READ_PASSTHRU: sam_print_xr = true; break;
		case ARG_TEST_25: zorlen2p5 = true; break;
		case ARG_HADOOPOUT: hadoopOut = true; break;
		default: return false;
	}
	return true;
}

// Index, threads, loading, timers, metrics, diagnostics and early ends.
static bool parseRunOption(int code, const char* arg) {
	switch (code) {
		// A non-empty index here keeps run() from taking the first positional argument as the
		// index.
		case 'x': zr2index = arg; break;
		case 'p': nthreads = parseInt(1, "-p/--threads arg must be at least 1", arg); break;
		case ARG_REORDER: reorder = true; break;
		case ARG_MM: useMm = true; break;
		case ARG_SHMEM: useShmem = true; break;
		case ARG_MMSWEEP: mmSweep = true; break;
		case 't': timing = 1; break;
		// The interval has no effect on a metrics file by itself: driver opens one only if
		// --metrics-file was given too.
		case ARG_METRIC_IVAL: metricsIval = parseInt(1, "--metrics arg must be at least 1", arg); break;
		case ARG_METRIC_FILE: metricsFile = arg; break;
		case ARG_METRIC_STDERR: metricsStderr = true; break;
		case ARG_METRIC_PER_READ: metricsPerRead = true; break;
		case ARG_VERBOSE: gVerbose = 1; break;
		case ARG_STARTVERBOSE: startVerbose = true; break;
		case ARG_QUIET: gQuiet = 1; break;
		case ARG_SANITY: sanityCheck = 1; break;
		// --pause sets its flag and then ends the run like an unknown option.
		case ARG_PAUSE: ipause = 1; return false;
		// An empty text is refused because driver reads an empty origString as "no originals
		// given". The sequences are compared with the index only if the sanity check is on as
		// well.
		case ARG_ORIG:
			if (arg == nullptr || arg[0] == '\0') {
				std::cerr << "--orig arg must be followed by a string" << std::endl;
				printUsage(std::cerr);
				throw 1;
			}
			origString = arg;
			break;
		case ARG_WRAPPER: wrapper = arg; break;
		// Only sets a flag, so the remaining options are still parsed, and a bad one among them
		// ends the run before the version is printed.
		case ARG_VERSION: showVersion = true; break;
		// Requested help goes to standard output and ends the run at once. The thrown 0 reaches
		// tovra, which returns status 0 without an error message.
		case 'h':
		case ARG_USAGE:
			printUsage(std::cout);
			throw 0;
		case ARG_DESC:
			printArgDesc(std::cout);
			throw 0;
		default: return false;
	}
	return true;
}

// Offers the code to one group after another, and each returns false for a code it does not know.
// If a code stood in two groups, only the earlier one would act on it, so a new option belongs in
// exactly one. An option without a value may arrive with a null arg; cases that build a string or
// list from arg rely on the option table demanding a value.
void parseOption(int next_option, const char* arg) {
	if (parseInputOption(next_option, arg)) return;
	if (parsePolicyOption(next_option, arg)) return;
	if (parseEffortOption(next_option, arg)) return;
	if (parseReportingOption(next_option, arg)) return;
	if (parseRunOption(next_option, arg)) return;
	// Unknown options, getopt's error codes and the registered options
	// without a case (-b, -z, -v, -w, -g, --snpphred, --snpfrac,
	// --scan-narrowed), and --pause once it has set its flag.
	printUsage(std::cerr);
	throw 1;
}
