/*
 * Turns one command line into one printed view of an index. inspectMain fills the count tables,
 * lets parseOptions set the view_opts globals, then passes the first non-option argument to
 * driver. driver resolves that name once and picks the printer from those globals, so it must run
 * after the parse. Exceptions thrown on the way become the exit status in inspectMain.
 */
#include "view_driver.h"

#include <getopt.h>

#include <exception>
#include <iostream>
#include <memory>

#include "alphabet.h"
#include "hier_idx.h"
#include "index_locate.h"
#include "view_fasta.h"
#include "view_opts.h"
#include "view_summary.h"
#include "version.h"
#include "word_io.h"

using namespace view_opts;

void driver(const std::string& base) {
	const std::string located = adjustEbwtBase(argv0, base, verbose != 0);
	// Names win over the summary when both options are given, and both return before the full
	// index load below.
	if (names_only) {
		print_index_sequence_names(located, std::cout);
		return;
	}
	if (summarize_only) {
		print_index_summary(located, std::cout);
		return;
	}
	const bool color = readEbwtColor(located);
	// Both FASTA forms load the whole index; the packed form takes only the
	// reference lengths from it.
	IndexLoadParams lp;
	lp.color = color ? 1 : 0;
	// The pointer owns the index, so it is also freed when a check or printer throws.
	std::unique_ptr<HierEbwt<uint32_t, uint16_t> > ebwt(new HierEbwt<uint32_t, uint16_t>(located, lp));
	ebwt->loadIntoMemory(-1, -1, true, true, true, true, verbose != 0);
	EList<std::string> names;
	bool namesWhole = false;
	readEbwtRefnames(located, names, namesWhole);
	// print_ref_sequences pairs names[i] with plen()[i], so the names are first checked against
	// nPat.
	checkRefnames(located, ebwt->nPat(), names, namesWhole);
	if (refFromEbwt) {
		print_index_sequences(std::cout, *ebwt);
	} else {
		print_ref_sequences(std::cout, color, names, *ebwt, located);
	}
	std::cout.flush();
	if (ebwt->isInMemory()) ebwt->evictFromMemory();
}

static void printCommand(int argc, char** argv) {
	std::cerr << "Command: ";
	for (int i = 0; i < argc; i++) std::cerr << argv[i] << " ";
	std::cerr << std::endl;
}

int inspectMain(int argc, char** argv) {
	argv0 = argv[0];
	// The table path of occurrence counting needs the count tables filled
	// before the first walk through an index.
	initializeCntLut();
	try {
		parseOptions(argc, argv);
		// --help throws inside parseOptions, so it wins over --version even when it comes second.
		if (showVersion) {
			printVersionBlock(std::cout, argv0.c_str());
			return 0;
		}
		if (optind < argc) {
			const std::string base = argv[optind++];
			if (verbose) {
				std::cout << "Input ebwt file: \"" << base << "\"" << std::endl
				          << "Output file: \"\"" << std::endl
				          << "Local endianness: " << (currentlyBigEndian() ? "big" : "little") << std::endl;
#ifdef NDEBUG
				std::cout << "Assertions: disabled" << std::endl;
#else
				std::cout << "Assertions: enabled" << std::endl;
#endif
			}
			driver(base);
			return 0;
		}
		std::cerr << "No index name given!" << std::endl;
		printUsage(std::cerr);
		return 1;
	} catch (std::exception& e) {
		std::cout.flush();
		std::cerr << "Error: Encountered exception: '" << e.what() << "'" << std::endl;
		printCommand(argc, argv);
		return 1;
	} catch (int n) {
		std::cout.flush();
		// The 0 thrown after the help text ends here as a successful exit without an error
		// message.
		if (n != 0) {
			std::cerr << "Error: Encountered internal Zorlen 2 exception (#" << n << ")" << std::endl;
			printCommand(argc, argv);
		}
		return n;
	}
}
