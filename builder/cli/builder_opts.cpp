/*
 * Keeps the settings of a run as namespace-level variables and fills them from the command line. A
 * run first restores the defaults, then a getopt_long loop hands each returned code to one switch,
 * which stores the value or refuses it. Options that only set an int are stored by getopt_long
 * itself and bypass that switch's checks. Help and errors leave by throwing an int, the exit
 * status, which the caller has to catch. Later options override earlier ones, and operands are
 * left for the caller at optind.
 */
#include "builder_opts.h"

#include <getopt.h>

#include <cstdlib>
#include <iostream>
#include <limits>

#include "version.h"
#include "whole_number.h"

namespace builder_opts {

int verbose;
int sanityCheck;
int format;
uint32_t bmax;
uint32_t bmaxMultSqrt;
uint32_t bmaxDivN;
int dcv;
// An int and not a bool, like bigEndian, entireSA and showVersion, because getopt_long stores flag
// values through an int pointer.
int noDc;
int entireSA;
int seed;
int showVersion;
int lineRate;
int linesPerSide;
int offRate;
int ftabChars;
int localOffRate;
int localFtabChars;
int bigEndian;
bool nsToAs;
bool autoMem;
bool packed;
bool writeRef;
bool justRef;
bool reverseEach;

void resetOptions() {
	verbose = 1;
	sanityCheck = 0;
	format = 1;
	// Of the three bucket settings only the divisor starts with a value. The parser keeps to this
	// when --bmax, --bmaxmultsqrt or --bmaxdivn is given: it sets one and marks the other two as
	// unset.
	bmax = BMAX_UNSET;
	bmaxMultSqrt = BMAX_UNSET;
	bmaxDivN = 4;
	dcv = 1024;
	noDc = 0;
	entireSA = 0;
	seed = 0;
	showVersion = 0;
	lineRate = 6;
	linesPerSide = 1;
	offRate = 4;
	ftabChars = 10;
	localOffRate = 3;
	localFtabChars = 6;
	bigEndian = 0;
	nsToAs = false;
	autoMem = true;
	packed = false;
	writeRef = true;
	justRef = false;
	reverseEach = false;
}

// The codes start at 256, above every single-character code, so a long-only option cannot collide
// with a short letter in the switch of parseOption.
enum {
	ARG_BMAX = 256,
	ARG_BMAX_MULT,
	ARG_BMAX_DIV,
	ARG_DCV,
	ARG_SEED,
	ARG_CUTOFF,  // reserved code, no option
	ARG_PMAP,    // reserved code, no option
	ARG_NTOA,
	ARG_USAGE,
	ARG_REVERSE_EACH,
	ARG_LOCAL_OFFRATE,
	ARG_LOCAL_FTABCHARS,
};

static const char* short_options = "qraph?nscfl:i:o:t:h:3C";

// An entry whose third field is 0 makes getopt_long return the fourth, so --quiet and -q reach the
// same case. An entry with a pointer there stores the fourth field through it and returns 0: --big
// writes 1 to bigEndian. The row of zeros ends the table and must stay last.
static struct option long_options[] = {
	{"quiet", no_argument, 0, 'q'},
	{"sanity", no_argument, 0, 's'},
	{"packed", no_argument, 0, 'p'},
	{"little", no_argument, &bigEndian, 0},
	{"big", no_argument, &bigEndian, 1},
	{"bmax", required_argument, 0, ARG_BMAX},
	{"bmaxmultsqrt", required_argument, 0, ARG_BMAX_MULT},
	{"bmaxdivn", required_argument, 0, ARG_BMAX_DIV},
	{"dcv", required_argument, 0, ARG_DCV},
	{"nodc", no_argument, &noDc, 1},
	{"seed", required_argument, 0, ARG_SEED},
	{"entiresa", no_argument, &entireSA, 1},
	{"version", no_argument, &showVersion, 1},
	{"noauto", no_argument, 0, 'a'},
	{"noblocks", required_argument, 0, 'n'},
	{"linerate", required_argument, 0, 'l'},
	{"linesperside", required_argument, 0, 'i'},
	{"offrate", required_argument, 0, 'o'},
	{"ftabchars", required_argument, 0, 't'},
	{"localoffrate", required_argument, 0, ARG_LOCAL_OFFRATE},
	{"localftabchars", required_argument, 0, ARG_LOCAL_FTABCHARS},
	{"help", no_argument, 0, 'h'},
	{"ntoa", no_argument, 0, ARG_NTOA},
	{"justref", no_argument, 0, '3'},
	{"noref", no_argument, 0, 'r'},
	{"color", no_argument, 0, 'C'},
	{"reverse-each", no_argument, 0, ARG_REVERSE_EACH},
	{"usage", no_argument, 0, ARG_USAGE},
	{0, 0, 0, 0},
};

// The stream is a parameter because requested help goes to stdout, while the usage shown after an
// error goes to stderr.
void printUsage(std::ostream& out) {
	out << "TOVRA version " << TOVRA_VERSION << " by the tovra project" << std::endl
	    << "Usage: tovra-build [options]* <reference_in> <zr2_index_base>" << std::endl
	    << "    reference_in            comma-separated list of files with ref sequences" << std::endl
	    << "    tovra_index_base          write .zr2 data to files with this dir/basename" << std::endl
	    << "Options:" << std::endl
	    << "    -f                      reference files are Fasta (default)" << std::endl
	    << "    -c                      reference sequences given on cmd line (as <seq_in>)" << std::endl
	    << "    -a/--noauto             disable automatic -p/--bmax/--dcv memory-fitting" << std::endl
	    << "    -p/--packed             use packed strings internally; slower, uses less mem" << std::endl
	    << "    --bmax <int>            max bucket sz for blockwise suffix-array builder" << std::endl
	    << "    --bmaxdivn <int>        max bucket sz as divisor of ref len (default: 4)" << std::endl
	    << "    --dcv <int>             diff-cover period for blockwise (default: 1024)" << std::endl
	    << "    --nodc                  disable diff-cover (algorithm becomes quadratic)" << std::endl
	    << "    -r/--noref              don't build .3/.4.zr2 (packed reference) portion" << std::endl
	    << "    -3/--justref            just build .3/.4.zr2 (packed reference) portion" << std::endl
	    << "    -o/--offrate <int>      SA is sampled every 2^offRate BWT chars (default: 4)" << std::endl
	    << "    -t/--ftabchars <int>    # of chars consumed in initial lookup (default: 10)" << std::endl
	    << "    --localoffrate <int>    SA (local) is sampled every 2^offRate BWT chars (default: 3)"
	    << std::endl
	    << "    --localftabchars <int>  # of chars consumed in initial lookup in a local index (default: 6)"
	    << std::endl
	    << "    --seed <int>            seed for random number generator" << std::endl
	    << "    -q/--quiet              verbose output (for debugging)" << std::endl
	    << "    -h/--help               print detailed description of tool and its options" << std::endl
	    << "    --usage                 print this usage message" << std::endl
	    << "    --version               print version information and quit" << std::endl;
}

// Reads getopt's global optarg, so it is meaningful only while an option that takes an argument is
// being handled. The upper bound is the largest value of T; tighter limits are checked by the
// caller through refuseUnusable.
template <typename T>
T parseNumber(T lower, const char* errmsg) {
	T t = 0;
	if (parseOptionNumber<T>(optarg, lower, std::numeric_limits<T>::max(), errmsg, std::cerr, t)) {
		return t;
	}
	printUsage(std::cerr);
	throw 1;
}

// The template's body is in this source file, so other sources can link only against the types
// instantiated here. A new number type needs a line of its own.
template int parseNumber<int>(int lower, const char* errmsg);
template unsigned int parseNumber<unsigned int>(unsigned int lower, const char* errmsg);

// Values that pass their minimum but that the index layouts cannot hold
// are refused here, before any file is written.
static void refuseUnusable(bool bad, const char* errmsg) {
	if (!bad) return;
	std::cerr << errmsg << std::endl;
	printUsage(std::cerr);
	throw 1;
}

// A power of two has a single bit set, and subtracting 1 flips that bit and those below it: 1024 &
// 1023 is 0, while 1000 & 999 is 992. Zero would pass the bit test, hence v > 0.
static bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

static void parseOption(int next_option) {
	switch (next_option) {
		case 'q': verbose = 0; break;
		case 's': sanityCheck = 1; break;
		case 'p': packed = true; break;
		case 'a': autoMem = false; break;
		// One below BMAX_UNSET, so the bound is as large as it can be and still counts as given.
		case 'n': bmax = 0xfffffffeu; break;
		case 'f': format = 1; break;
		case 'c': format = 7; break;
		case '3': justRef = true; break;
		case 'r': writeRef = false; break;
		case ARG_NTOA: nsToAs = true; break;
		case ARG_REVERSE_EACH: reverseEach = true; break;
		case 'l':
			lineRate = parseNumber<int>(3, "-l/--lineRate arg must be at least 3");
			// The two checks give different messages: 2 fails the minimum above, while 7 passes it
			// and is refused here. Only 6, a line of 2^6 = 64 bytes, gets through.
			refuseUnusable(lineRate != 6, "-l/--lineRate arg must be 6");
			break;
		case 'i':
			linesPerSide = parseNumber<int>(1, "-i/--linesPerSide arg must be at least 1");
			break;
		case 'o':
			// The largest accepted rate, 31, samples one row in 2147483648; 32 would need a 33rd
			// bit.
			offRate = parseNumber<int>(0, "-o/--offRate arg must be at least 0");
			// One sample in 2^offRate rows: the interval must fit the 32-bit word.
			refuseUnusable(offRate > 31, "-o/--offRate arg must be at most 31");
			break;
		case 't':
			// At the limit of 14 the table has 4^14 + 1 = 268435457 words, or 1073741828 bytes.
			ftabChars = parseNumber<int>(1, "-t/--ftabChars arg must be at least 1");
			// 4^15 + 1 table words of 4 bytes would pass the 32-bit size limit.
			refuseUnusable(ftabChars > 14, "-t/--ftabChars arg must be at most 14");
			break;
		case ARG_BMAX:
			// Clearing the other two makes the last bucket option win: "--bmaxdivn 8 --bmax 1000"
			// leaves only the bound of 1000. The cases for the multiplier and the divisor do the
			// same.
			bmax = parseNumber<unsigned int>(1, "--bmax arg must be at least 1");
			bmaxMultSqrt = BMAX_UNSET;
			bmaxDivN = BMAX_UNSET;
			break;
		case ARG_BMAX_MULT:
			bmaxMultSqrt = parseNumber<unsigned int>(1, "--bmaxmultsqrt arg must be at least 1");
			bmax = BMAX_UNSET;
			bmaxDivN = BMAX_UNSET;
			break;
		case ARG_BMAX_DIV:
			bmaxDivN = parseNumber<unsigned int>(1, "--bmaxdivn arg must be at least 1");
			bmax = BMAX_UNSET;
			bmaxMultSqrt = BMAX_UNSET;
			break;
		case ARG_DCV:
			dcv = parseNumber<int>(3, "--dcv arg must be at least 3");
			// The minimum above lets 3 through, which is refused here as no power of two. The
			// accepted periods are 4, 8, 16 and so on up to 4096.
			refuseUnusable(!isPowerOfTwo(dcv) || dcv < 4 || dcv > 4096,
			               "--dcv arg must be a power of 2 from 4 to 4096");
			break;
		case ARG_SEED: seed = parseNumber<int>(0, "--seed arg must be at least 0"); break;
		case ARG_LOCAL_OFFRATE:
			localOffRate = parseNumber<int>(0, "--localoffrate arg must be at least 0");
			refuseUnusable(localOffRate > 15, "--localoffrate arg must be at most 15");
			break;
		case ARG_LOCAL_FTABCHARS:
			localFtabChars = parseNumber<int>(1, "--localftabchars arg must be at least 1");
			refuseUnusable(localFtabChars > 7, "--localftabchars arg must be at most 7");
			break;
		// Help leaves by an exception too, so that no further option is handled and no build
		// starts; tovra_build catches the 0 and returns it as success.
		case 'h':
		case ARG_USAGE:
			printUsage(std::cout);
			throw 0;
		case 'C':
			std::cerr << "Error: -C specified but Zorlen 2 does not support colorspace input."
			          << std::endl;
			throw 1;
		case 0:  // a flag entry stored its value
			break;
		default:  // '?': unknown option, missing argument, or -? itself
			printUsage(std::cerr);
			throw 1;
	}
}

// By default the GNU getopt_long moves operands behind the options as it scans, so argv may be
// reordered despite its const type. Operands may therefore stand between options, and after the
// loop optind is the index of the first one.
void parseOptions(int argc, const char** argv) {
	while (true) {
		int option_index = 0;
		int next_option = getopt_long(argc, const_cast<char**>(argv), short_options, long_options,
		                              &option_index);
		if (next_option == -1) break;
		parseOption(next_option);
	}
	// A warning only: the build goes on with the small bound. BMAX_UNSET is the largest 32-bit
	// value, so a bound that was not given never triggers it.
	if (bmax < 40) {
		std::cerr << "Warning: specified bmax is very small (" << bmax << ").  This can lead to"
		          << std::endl
		          << "extremely slow performance and memory exhaustion.  Perhaps you meant to specify"
		          << std::endl
		          << "a small --bmaxdivn?" << std::endl;
	}
}

}  // namespace builder_opts
