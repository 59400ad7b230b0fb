// Scores an aligner's SAM against the truth of simulated reads and prints
// "key<TAB>value" lines (see sam_eval.h for what each figure counts).
#include <cstdlib>
#include <iostream>
#include <string>

#include "sam_eval.h"
#include "sim_truth.h"

// Parses the options, loads the true alignments and introns into a SamEvaluator, feeds it the SAM
// and prints its report to standard output. Bad usage and any std::exception thrown on the way
// give a message on standard error and exit status 1.
int main(int argc, char** argv) {
	std::string truth, introns, sam;
	uint64_t tolerance = 5;
	for (int i = 1; i < argc; i++) {
		const std::string a = argv[i];
		if ((a == "--truth" || a == "--introns" || a == "--tolerance") && i + 1 < argc) {
			const std::string v = argv[++i];
			if (a == "--truth") truth = v;
			else if (a == "--introns") introns = v;
			else tolerance = std::strtoull(v.c_str(), nullptr, 10);
		} else if (!a.empty() && a[0] != '-' && sam.empty()) {
			sam = a;
		} else {
			// An unknown option, an option without its value or a second SAM path ends up here;
			// the emptied name makes the check below print the usage, whatever was parsed before.
			sam.clear();
			break;
		}
	}
	if (truth.empty() || introns.empty() || sam.empty()) {
		std::cerr << "Usage: rnaseq_eval --truth <truth.tsv> --introns <introns.tsv> [--tolerance N] <aln.sam|->\n";
		return 1;
	}
	try {
		rnasim::SamEvaluator ev(rnasim::readTruth(truth), rnasim::readIntrons(introns), (uint32_t)tolerance);
		if (sam == "-") {
			std::string line;
			while (std::getline(std::cin, line)) ev.addLine(line);
		} else {
			ev.addFile(sam);
		}
		rnasim::printReport(std::cout, ev.report());
	} catch (const std::exception& e) {
		std::cerr << "rnaseq_eval: " << e.what() << "\n";
		return 1;
	}
	return 0;
}
