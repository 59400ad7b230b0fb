/*
 * Keeps the program's settings as globals and fills them from the command line. parseOptions walks
 * the arguments with getopt_long, which leaves an option's argument in optarg for parseInt and the
 * index of the first operand in optind for the caller. Bad input and help requests both leave by
 * throwing an int that serves as the exit status, so a caller must catch it. Settings not named on
 * the command line keep the defaults below.
 */
#include "view_opts.h"

#include <getopt.h>

#include <cstdlib>
#include <iostream>
#include <limits>

#include "version.h"
#include "whole_number.h"

namespace view_opts {

int32_t across = 60;
int names_only = 0;
int summarize_only = 0;
bool refFromEbwt = false;
int verbose = 0;
bool showVersion = false;
std::string argv0;


// Codes of the long-only options, above every option character.
enum {
	ARG_VERSION = 256,
	ARG_USAGE,
};

// The colon makes -a take an argument. A letter added here also needs a case in parseOptions, or
// it falls to the default and ends the run with the usage.
const char* short_options = "vhnsea:";

// The last field is what getopt_long returns, so a long option shares the case of its letter:
// --across 80 gives 'a' with optarg "80". The zero row ends the table.
static const struct option long_options[] = {
	{"verbose", no_argument, 0, 'v'},
	{"version", no_argument, 0, ARG_VERSION},
	{"usage", no_argument, 0, ARG_USAGE},
	{"names", no_argument, 0, 'n'},
	{"summary", no_argument, 0, 's'},
	{"help", no_argument, 0, 'h'},
	{"across", required_argument, 0, 'a'},
	{"ebwt-ref", no_argument, 0, 'e'},
	{"zr2-ref", no_argument, 0, 'e'},  // the name the usage screen gives
	{0, 0, 0, 0},
};

void printUsage(std::ostream& out) {
	out << "TOVRA version " << TOVRA_VERSION << " by the tovra project" << std::endl
	    << "Usage: tovra-inspect [options]* <zr2_base>" << std::endl
	    << "  <zr2_base>         zr2 filename minus trailing .1.zr2/.2.zr2" << std::endl
	    << std::endl
	    << "  By default, prints FASTA records of the indexed nucleotide sequences to" << std::endl
	    << "  standard out.  With -n, just prints names.  With -s, just prints a summary of" << std::endl
	    << "  the index parameters and sequences.  With -e, preserves colors if applicable." << std::endl
	    << std::endl
	    << "Options:" << std::endl
	    << "  -a/--across <int>  Number of characters across in FASTA output (default: 60)" << std::endl
	    << "  -n/--names         Print reference sequence names only" << std::endl
	    << "  -s/--summary       Print summary incl. ref names, lengths, index properties" << std::endl
	    << "  -e/--zr2-ref      Reconstruct reference from .zr2 (slow, preserves colors)" << std::endl
	    << "  -v/--verbose       Verbose output (for debugging)" << std::endl
	    << "  -h/--help          print detailed description of tool and its options" << std::endl
	    << "  --help             print this usage message" << std::endl;
}

int32_t parseInt(int32_t lower, const char* errmsg) {
	int32_t v = 0;
	if (parseOptionNumber<int32_t>(optarg, lower, std::numeric_limits<int32_t>::max(), errmsg, std::cerr, v)) {
		return v;
	}
	printUsage(std::cerr);
	throw 1;
}

void parseOptions(int argc, char** argv) {
	int option_index = 0;
	while (true) {
		const int next_option = getopt_long(argc, argv, short_options, long_options, &option_index);
		if (next_option == -1) break;
		// Options apply in order, so the last -a wins: -a 50 -a 70 leaves across at 70.
		switch (next_option) {
		case 'v': verbose = 1; break;
		case ARG_VERSION: showVersion = true; break;
		case 'n': names_only = 1; break;
		case 's': summarize_only = 1; break;
		case 'e': refFromEbwt = true; break;
		case 'a': across = parseInt(-1, "-a/--across arg must be at least 1"); break;
		case 'h':
		case ARG_USAGE:
			printUsage(std::cout);
			throw 0;
		// An unknown option or a missing argument comes back as '?' and lands here.
		default:
			printUsage(std::cerr);
			throw 1;
		}
	}
}

}  // namespace view_opts
