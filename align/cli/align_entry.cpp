/*
 * Turns one argument vector into one alignment run and its exit status. tovra resets the state
 * left by an earlier run, parses the options into globals and hands over to run, which fills a
 * missing index, read list and output from the positional arguments, in that order, and calls
 * driver. Exceptions end in tovra, which prints them, discards the staged outputs and returns a
 * status.
 */
#include "align_entry.h"

#include <getopt.h>

#include <exception>
#include <iostream>
#include <memory>

#include "align_driver.h"
#include "aligner_opts.h"
#include "aligner_usage.h"
#include "metrics.h"
#include "pat.h"
#include "run_outputs.h"
#include "timer.h"
#include "tokenize.h"
#include "version.h"
#include "word_io.h"

std::string argv0;

namespace {

void printCommand(int argc, const char** argv) {
	std::cerr << "Command: ";
	for (int i = 0; i < argc; i++) std::cerr << argv[i] << " ";
	std::cerr << std::endl;
}

const char* formatName(int fmt) {
	switch (fmt) {
	case PAT_FASTA: return "FASTA";
	case PAT_FASTA_CONT: return "FASTA sampling";
	case PAT_FASTQ: return "FASTQ";
	case PAT_TAB5: return "Tabbed mated";
	case PAT_TAB6: return "Tabbed mated (6 columns)";
	case PAT_RAW: return "Raw";
	case PAT_CMDLINE: return "Command line";
	case PAT_QSEQ: return "Qseq";
	default: return "Invalid!";
	}
}

void printVerboseBlock(const std::string& index) {
	std::cout << "Input zr2 file: \"" << index << "\"" << std::endl;
	std::cout << "Query inputs (DNA, " << formatName(format) << "):" << std::endl;
	for (size_t i = 0; i < queries.size(); i++) std::cout << "  " << queries[i] << std::endl;
	std::cout << "Quality inputs:" << std::endl;
	for (size_t i = 0; i < qualities.size(); i++) std::cout << "  " << qualities[i] << std::endl;
	std::cout << "Output file: \"" << outfile << "\"" << std::endl;
	std::cout << "Local endianness: " << (currentlyBigEndian() ? "big" : "little") << std::endl;
	std::cout << "Sanity checking: " << (sanityCheck ? "enabled" : "disabled") << std::endl;
	std::cout << "Assertions: enabled" << std::endl;
}

// Steps after option parsing; returns the status of a run that ends early
// without an exception, else 0.
int run(int argc, const char** argv) {
	// Set before driver, which uses it to locate the index.
	argv0 = argv[0];
	if (showVersion) {
		printVersionBlock(std::cout, argv[0]);
		return 0;
	}
	Timer overall(std::cerr, "Overall time: ", timing != 0);
	if (startVerbose) {
		std::cerr << "Parsing index and read arguments: ";
		logTime(std::cerr, true);
	}
	// parseOptions leaves optind at the first positional argument, and each step below takes one
	// only if its option was absent. With no options, "idx a.fq,b.fq out.sam" gives index idx, two
	// query files and output out.sam; after -x idx, the first positional is the read list.
	if (zr2index.empty()) {
		if (optind >= argc) {
			std::cerr << "No index, query, or output file specified!" << std::endl;
			printUsage(std::cerr);
			return 1;
		}
		zr2index = argv[optind++];
	}
	const bool haveReads = !queries.empty() || !mates1.empty() || !mates12.empty();
	if (!haveReads) {
		if (optind < argc) {
			EList<std::string> toks;
			tokenize(argv[optind++], ",", toks);
			for (size_t i = 0; i < toks.size(); i++) {
				// Empty pieces are dropped, so an argument made of commas alone ends in the error
				// below.
				if (!toks[i].empty()) queries.push_back(toks[i]);
			}
			if (queries.empty()) {
				std::cerr << "Tokenized query file list was empty!" << std::endl;
				printUsage(std::cerr);
				return 1;
			}
		} else {
			printUsage(std::cerr);
			std::cerr << "***" << std::endl
			          << "Error: Must specify at least one read input with -U/-1/-2" << std::endl;
			return 1;
		}
	}
	if (optind < argc && outfile.empty()) {
		outfile = argv[optind++];
		std::cerr << "Warning: Output file '" << outfile
		          << "' was specified without -S.  This will not work in "
		          << "future Zorlen 2 versions.  Please use -S instead." << std::endl;
	}
	if (optind < argc) {
		std::cerr << "Extra parameter(s) specified: ";
		for (int i = optind; i < argc; i++) {
			std::cerr << "\"" << argv[i] << "\"";
			if (i < argc - 1) std::cerr << ", ";
		}
		std::cerr << std::endl;
		if (!mates1.empty()) {
			std::cerr << "Note that if <mates> files are specified using -1/-2, a <singles> file "
			             "cannot"
			          << std::endl
			          << "also be specified.  Please run zorlen separately for mates and singles."
			          << std::endl;
		}
		// Thrown, so tovra also prints the command line. The plain returns above skip that, and
		// they come before driver has staged an output.
		throw 1;
	}
	if (gVerbose) printVerboseBlock(zr2index);
	driver(zr2index, outfile);
	return 0;
}

}  // namespace

int tovra(int argc, const char** argv) {
	try {
		beginRunOutputs();
		// Zero, not one, makes GNU getopt restart its whole scanning state, which matters when
		// several runs follow each other in one process.
		optind = 0;
		opterr = 1;
		resetOptions();
		argstr.clear();
		metrics.reset();
		metrics.headerDue = true;
		// Rebuilt for each run, because driver passes argstr to the SAM settings.
		for (int i = 0; i < argc; i++) {
			if (i > 0) argstr += " ";
			argstr += argv[i];
		}
		parseOptions(argc, argv);
		return run(argc, argv);
	} catch (std::exception& e) {
		std::cerr << "Error: Encountered exception: '" << e.what() << "'" << std::endl;
		printCommand(argc, argv);
		discardRunOutputs();
		return 1;
	} catch (int e) {
		// A thrown 0 is how the help options stop a run: no error is printed, and the status is 0.
		if (e != 0) {
			std::cerr << "Error: Encountered internal Zorlen 2 exception (#" << e << ")"
			          << std::endl;
			printCommand(argc, argv);
		}
		discardRunOutputs();
		return e;
	}
}
