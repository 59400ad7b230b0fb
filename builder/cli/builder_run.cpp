/*
 * Runs a whole index build: parse the options, take the two operands, then make a forward and a
 * mirror pass through driver. Both passes write under a staged name, which is committed after the
 * second one succeeds. The packed setting is shared by the passes, so a fallback in the first also
 * holds for the second. Errors from any depth arrive as exceptions and are turned into a return
 * code after the outputs are cleaned up.
 */
#include "builder_run.h"

#include <getopt.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include "builder_opts.h"
#include "index_pass.h"
#include "registered_files.h"
#include "s2b_dna_string.h"
#include "version.h"
#include "sstring.h"
#include "staged_outputs.h"
#include "timer.h"
#include "tokenize.h"
#include "word_io.h"

using namespace builder_opts;

// Indexed by the format setting, so the order is fixed: the parser sets 1 for FASTA or 7 for the
// command line.
static const char* const file_format_names[] = {
	"Invalid!", "FASTA", "FASTA sampling", "FASTQ", "Tabbed mated", "Tabbed mated", "Raw",
	"Command line", "Qseq",
};

// 2 to the power x as a 32-bit shift: 0 once the bit leaves the word
// (an offset rate may exceed 31 here; the index parameters refuse it later).
static uint32_t pow2in32(int x) { return x >= 0 && x < 32 ? (1u << x) : 0u; }

static void printBucketSetting(std::ostream& out, const char* label, uint32_t v) {
	out << label;
	// The marker is shown as a word because its numeric value, 4294967295, would look like a real
	// bound.
	if (v == BMAX_UNSET) {
		out << "default";
	} else {
		out << v;
	}
	out << std::endl;
}

void printSettings(std::ostream& out, const std::string& outfile,
                   const EList<std::string>& infiles) {
	out << "Settings:" << std::endl
	    << "  Output files: \"" << outfile << ".*.zr2\"" << std::endl
	    << "  Line rate: " << lineRate << " (line is " << pow2in32(lineRate) << " bytes)" << std::endl
	    << "  Lines per side: " << linesPerSide << " (side is "
	    << (pow2in32(lineRate) * linesPerSide) << " bytes)" << std::endl
	    << "  Offset rate: " << offRate << " (one in " << pow2in32(offRate) << ")" << std::endl
	    << "  FTable chars: " << ftabChars << std::endl
	    << "  Strings: " << (packed ? "packed" : "unpacked") << std::endl
	    << "  Local offset rate: " << localOffRate << " (one in " << pow2in32(localOffRate) << ")"
	    << std::endl
	    << "  Local fTable chars: " << localFtabChars << std::endl
	    << "  Local sequence length: " << 65280 << std::endl
	    << "  Local sequence overlap between the two consecutive indexes: " << 1024 << std::endl;
	printBucketSetting(out, "  Max bucket size: ", bmax);
	printBucketSetting(out, "  Max bucket size, sqrt multiplier: ", bmaxMultSqrt);
	printBucketSetting(out, "  Max bucket size, len divisor: ", bmaxDivN);
	out << "  Difference-cover sample period: " << dcv << std::endl
	    << "  Endianness: " << (bigEndian ? "big" : "little") << std::endl
	    << "  Actual local endianness: " << (currentlyBigEndian() ? "big" : "little") << std::endl
	    << "  Sanity checking: " << (sanityCheck ? "enabled" : "disabled") << std::endl
#ifdef NDEBUG
	    << "  Assertions: disabled" << std::endl
#else
	    << "  Assertions: enabled" << std::endl
#endif
	    << "  Random seed: " << seed << std::endl
	    << "  Sizeofs: void*:" << sizeof(void*) << ", int:" << sizeof(int)
	    << ", long:" << sizeof(long) << ", size_t:" << sizeof(size_t) << std::endl
	    << "Input files DNA, " << file_format_names[format] << ":" << std::endl;
	for (size_t i = 0; i < infiles.size(); i++) out << "  " << infiles[i] << std::endl;
	// Flushed so that the settings are out before the long passes start.
	out.flush();
}

// One pass, first with the one-byte text unless the run already fell back
// to the packed text; running out of memory with memory fitting on switches
// to the packed text for the rest of the run.
static void runPass(const std::string& infile, EList<std::string>& infiles,
                    const std::string& base, int reverse) {
	if (!packed) {
		try {
			driver<SString<char> >(infile, infiles, base, false, reverse);
		} catch (std::bad_alloc&) {
			// Without memory fitting the failure goes on to tovra_build, which reports it as a
			// std::exception and ends the run.
			if (!autoMem) throw;
			std::cerr << "Switching to a packed string representation." << std::endl;
			// Setting this makes the test below run the pass again from the start, after the
			// failed attempt's objects have been destroyed. It stays set, so the mirror pass skips
			// the one-byte attempt.
			packed = true;
		}
	}
	// No handler surrounds this call: running out of memory with the packed text ends the run.
	if (packed) driver<S2bDnaString>(infile, infiles, base, true, reverse);
}

static void printCommand(int argc, const char** argv) {
	std::cerr << "Command: ";
	for (int i = 0; i < argc; i++) std::cerr << argv[i] << " ";
	std::cerr << std::endl;
}

int tovra_build(int argc, const char** argv) {
	// optind 0 makes the C library forget all state of an earlier scan.
	optind = 0;
	opterr = 1;
	// Must come before parseOptions, which changes only the settings named on the command line.
	resetOptions();
	clearFilesWritten();
	EList<std::string> infiles(9);
	std::string outfile;
	try {
		parseOptions(argc, argv);
		const char* argv0 = argv[0];
		// Tested before the operands, so --version works without any. A bad option elsewhere on
		// the line still wins, since parsing has already thrown.
		if (showVersion) {
			printVersionBlock(std::cout, argv0);
			return 0;
		}
		if (optind >= argc) {
			std::cerr << "No input sequence or sequence file specified!" << std::endl;
			printUsage(std::cerr);
			return 1;
		}
		std::string infile = argv[optind++];
		if (optind >= argc) {
			std::cerr << "No output file specified!" << std::endl;
			printUsage(std::cerr);
			return 1;
		}
		outfile = argv[optind++];
		// "a.fa,b.fa" becomes two inputs; with -c the pieces are the sequences themselves.
		tokenize(infile, ",", infiles);
		if (verbose) printSettings(std::cout, outfile, infiles);
		// Both passes write under a temporary name; the files take their
		// final names only after both have succeeded.
		const std::string staged = beginStagedOutputs(outfile);
		{
			// Seeded anew before each pass, so the mirror pass starts from the same rand() state
			// however many numbers the forward pass drew.
			srand(seed);
			Timer timer(std::cout, "Total time for call to driver() for forward index: ", verbose);
			runPass(infile, infiles, staged, 0);
		}
		{
			// 1 reverses the joined text as a whole, 2 each sequence by itself; 0 is the forward
			// pass.
			int reverse = reverseEach ? 2 : 1;
			srand(seed);
			Timer timer(std::cout, "Total time for backward call to driver() for mirror index: ",
			            verbose);
			// The ".rev" keeps the mirror files apart from the forward ones. The .3 and .4 files
			// come from the forward pass alone, and with justRef driver returns before it claims
			// any .1 or .2 file.
			runPass(infile, infiles, staged + ".rev", reverse);
		}
		commitStagedOutputs();
		return 0;
	} catch (std::exception& e) {
		std::cerr << "Error: Encountered exception: '" << e.what() << "'" << std::endl;
		printCommand(argc, argv);
		// The removal needs to know which files the settings called for: the packed reference is
		// written with either writeRef or justRef.
		deleteIdxFiles(outfile, writeRef || justRef, justRef);
		discardStagedOutputs();
		return 1;
	} catch (int e) {
		// A thrown 0 is the help screen: nothing is reported, but it passes through the same
		// cleanup and is returned as success.
		if (e != 0) {
			std::cerr << "Error: Encountered internal Zorlen 2 exception (#" << e << ")" << std::endl;
			printCommand(argc, argv);
		}
		deleteIdxFiles(outfile, writeRef || justRef, justRef);
		discardStagedOutputs();
		return e;
	}
}
