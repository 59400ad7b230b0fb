#ifndef TOVRA_ALIGNER_OPTS_H_
#define TOVRA_ALIGNER_OPTS_H_

// The option settings of one tovra-align run, as process-wide variables.
// resetOptions gives each its default, parseOptions fills them from the
// command line; afterwards they are read-only (workers read them unlocked).

#include <cstdint>
#include <string>
#include <utility>

#include "elist.h"
#include "presets.h"
#include "simple_func.h"

typedef EList<std::string> StrList;

// Process-wide objects, in construction order.
extern const std::string file_format_names[9];  // by read format code
extern StrList mates1;
extern StrList mates2;
extern StrList mates12;
extern std::string adjIdxBase;
extern std::string origString;
extern std::string metricsFile;
extern std::string rgid;
extern std::string rgs;
extern std::string rgs_optflag;
extern StrList qualities;
extern StrList qualities1;
extern StrList qualities2;
extern std::string polstr;
extern SimpleFunc scoreMin;
extern SimpleFunc nCeil;
extern SimpleFunc msIval;
extern SimpleFunc descentTotSz;
extern SimpleFunc descentTotFmops;
extern std::string defaultPreset;
extern std::string wrapper;
extern StrList queries;
extern std::string outfile;
extern SimpleFunc penIntronLen;
extern std::string knownSpliceSiteInfile;
extern std::string novelSpliceSiteInfile;
extern std::string novelSpliceSiteOutfile;
extern std::string zr2index;
extern ExtraOpts extra_opts;
extern StrList presetList;
extern std::string argstr;

// Input and reads.
extern int format;
extern uint32_t fastaContLen;
extern uint32_t fastaContFreq;
extern bool solexaQuals;
extern bool phred64Quals;
extern bool integerQuals;
extern bool fuzzy;
extern int gTrim5;
extern int gTrim3;
extern uint32_t skipReads;
extern uint64_t qUpto;  // reads with an id at or above it are not aligned
extern bool gNofw;
extern bool gNorc;
extern bool fileParallel;
extern uint32_t seed;
extern bool arbitraryRandom;
extern float sampleFrac;
extern bool gColor;
extern bool useSpinlock;

// Alignment policy and scoring.
extern bool localAlign;
extern bool noisyHpolymer;
extern bool ignoreQuals;
extern int bonusMatchType;
extern int bonusMatch;
extern int penMmcType;
extern int penMmcMax;
extern int penMmcMin;
extern int penNType;
extern int penN;
extern bool penNCatPair;
extern int penRdGapConst;
extern int penRfGapConst;
extern int penRdGapLinear;
extern int penRfGapLinear;
extern int multiseedMms;
extern int multiseedLen;
extern uint64_t nSeedRounds;
extern int gGapBarrier;
extern bool bwaSwLike;
extern float bwaSwLikeC;
extern float bwaSwLikeT;

// Search effort and caches.
extern uint64_t maxIters;
extern uint64_t maxUg;
extern uint64_t maxDp;
extern uint64_t maxItersIncr;
extern uint64_t maxStreakIncr;
extern uint64_t maxDpStreak;
extern uint64_t maxUgStreak;
extern uint64_t maxEeStreak;
extern uint64_t maxMateStreak;
extern bool msNoCache;
extern int seedCacheLocalMB;
extern int seedCacheCurrentMB;
extern bool do1mmUpFront;

// Splicing.
extern bool useTempSpliceSite;
extern int penCanSplice;
extern int penNoncanSplice;
extern bool no_spliced_alignment;
extern int rna_strandness;  // 0 unstranded, 1 F, 2 R, 3 FR, 4 RF

// Reporting and pairs.
extern uint32_t khits;
extern uint32_t mhits;
extern bool msample;
extern bool allHits;
extern bool sortByScore;
extern bool qcFilter;
extern int mapqv;
extern bool seedSumm;
extern int gMinInsert;
extern int gMaxInsert;
extern bool gMate1fw;
extern bool gMate2fw;
extern bool gFlippedMatesOK;
extern bool gDovetailMatesOK;
extern bool gContainMatesOK;
extern bool gOlapMatesOK;
extern bool gExpandToFrag;
extern bool gReportDiscordant;
extern bool gReportMixed;
extern bool gReportOverhangs;

// SAM output.
extern int outType;
extern bool samTruncQname;
extern bool samOmitSecSeqQual;
extern bool samNoUnal;
extern bool samNoHead;
extern bool samNoSQ;
extern bool noRefNames;
extern bool hadoopOut;
extern bool sam_print_as;
extern bool sam_print_xs;
extern bool sam_print_xss;
extern bool sam_print_yn;
extern bool sam_print_xn;
extern bool sam_print_cs;
extern bool sam_print_cq;
extern bool sam_print_x0;
extern bool sam_print_x1;
extern bool sam_print_xm;
extern bool sam_print_xo;
extern bool sam_print_xg;
extern bool sam_print_nm;
extern bool sam_print_md;
extern bool sam_print_yf;
extern bool sam_print_yi;
extern bool sam_print_ym;
extern bool sam_print_yp;
extern bool sam_print_yt;
extern bool sam_print_ys;
extern bool sam_print_zs;
extern bool sam_print_xr;
extern bool sam_print_xt;
extern bool sam_print_xd;
extern bool sam_print_xu;
extern bool sam_print_yl;
extern bool sam_print_ye;
extern bool sam_print_yu;
extern bool sam_print_xp;
extern bool sam_print_yr;
extern bool sam_print_zb;
extern bool sam_print_zr;
extern bool sam_print_zf;
extern bool sam_print_zm;
extern bool sam_print_zi;
extern bool sam_print_zp;
extern bool sam_print_zu;
extern bool sam_print_xs_a;

// Run control and diagnostics.
extern int nthreads;
extern bool reorder;
extern bool useMm;
extern bool useShmem;
extern bool mmSweep;
extern int offRate;  // -1: keep the index's rate
extern int timing;
extern int gVerbose;
extern bool startVerbose;
extern int gQuiet;
extern int sanityCheck;
extern int metricsIval;
extern bool metricsStderr;
extern bool metricsPerRead;
extern bool showVersion;
extern int ipause;
extern bool zorlen2p5;
extern uint64_t extra_opts_cur;

// Accepted options that no other part acts on.
extern int cacheLimit;
extern int cacheSize;
extern int partitionSz;
extern bool fullRef;
extern uint64_t maxhalf;
extern bool doUngapped;
extern bool enable8;
extern uint64_t cminlen;
extern uint64_t cpow2;
extern bool doTri;
extern bool doExtend;
extern bool doExactUpFront;
extern uint64_t do1mmMinLen;
extern int tighten;
extern int seedBoostThresh;
extern uint64_t multiseedOff;
extern int exactCacheCurrentMB;
extern double descConsExp;
extern uint64_t descentLanding;

// Parsing state: set at the start of parseOptions, not by resetOptions.
extern bool saw_M;
extern bool saw_a;
extern bool saw_k;

// Every setting to its default; lists and texts emptied.
void resetOptions();

// Parses one run's command line (argv[0] is the program name) into the
// settings; positional arguments end up from optind on. Restarts the option
// scanner itself. Errors: message on standard error, throw 1; the usage
// screen and the argument description: throw 0.
void parseOptions(int argc, const char** argv);
void parseOptions(int argc, char** argv);

// Handles one option code with its argument (null when it takes none).
void parseOption(int next_option, const char* arg);

#endif  // TOVRA_ALIGNER_OPTS_H_
