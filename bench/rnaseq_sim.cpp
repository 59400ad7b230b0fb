// Writes a simulated RNA-seq data set: genome.fa, reads (reads.fq, or
// reads_1.fq and reads_2.fq), truth.tsv and introns.tsv into a directory.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>

#include "rnaseq_sim.h"

// Fills one parameter set for the genome and one for the reads from the command line, checks them,
// and creates the output directory before the costly work starts. The genome is built first
// because the reads are drawn from it, and both are then handed to the writer. A summary with the
// resulting paths goes to stdout. Bad arguments and failures are reported on stderr and end with
// exit status 1.
static void usage() {
	std::cerr << "Usage: rnaseq_sim [--seed N] [--bases N] [--seqs N] [--reads N] [--read-len N] [--paired] <dir>\n"
	          << "  --seed N      seed of the genome and reads (1)\n"
	          << "  --bases N     genome size in bases (2000000)\n"
	          << "  --seqs N      number of sequences (4)\n"
	          << "  --reads N     reads, or pairs with --paired (10000)\n"
	          << "  --read-len N  read length (100)\n"
	          << "  --paired      paired-end reads\n";
}

static bool number(const char* s, uint64_t& v) {
	char* end = nullptr;
	// A leading minus is refused here because strtoull would accept it and wrap the value to a
	// huge unsigned one.
	if (!s || !*s || *s == '-') return false;
	v = std::strtoull(s, &end, 10);
	// The whole argument must be digits up to its end: "1e6" stops at the 'e' and is refused, not
	// read as 1.
	return *end == '\0';
}

int main(int argc, char** argv) {
	rnasim::GenomeParams gp;
	rnasim::ReadParams rp;
	std::string dir;
	for (int i = 1; i < argc; i++) {
		const std::string a = argv[i];
		uint64_t v = 0;
		// Tried before the option is known; the next argument is consumed only by the i++ below,
		// so "--paired 5" leaves 5 to be taken as the directory.
		const bool hasValue = i + 1 < argc && number(argv[i + 1], v);
		if (a == "--paired") {
			rp.paired = true;
			continue;
		}
		if (a == "--seed" || a == "--bases" || a == "--seqs" || a == "--reads" || a == "--read-len") {
			if (!hasValue) {
				std::cerr << "rnaseq_sim: " << a << " needs a number\n";
				return 1;
			}
			i++;
			if (a == "--seed") {
				gp.seed = v;
				// The reads get a seed derived from the genome's, so one --seed fixes both while
				// the two differ: 1 gives 1 * 1000003 + 7 = 1000010.
				rp.seed = v * 1000003 + 7;
			} else if (a == "--bases") {
				gp.totalBases = v;
			} else if (a == "--seqs") {
				gp.numSeqs = (int)v;
			} else if (a == "--reads") {
				rp.count = v;
			} else {
				rp.readLen = (uint32_t)v;
			}
			continue;
		}
		if (!a.empty() && a[0] == '-') {
			usage();
			return 1;
		}
		// A later directory argument replaces an earlier one.
		dir = a;
	}
	if (dir.empty() || gp.totalBases < 10000 || gp.numSeqs < 1 || rp.readLen < 30) {
		usage();
		return 1;
	}
	// An existing directory is reused; mkdir makes one level, so the parent must already exist.
	if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
		std::cerr << "rnaseq_sim: cannot create " << dir << "\n";
		return 1;
	}
	try {
		const rnasim::SimGenome g = rnasim::makeGenome(gp);
		const rnasim::SimReads reads = rnasim::simulateReads(g, rp);
		const rnasim::DatasetFiles f = rnasim::writeDataset(g, reads, dir);
		std::cout << "genome\t" << f.fasta << "\t" << g.totalBases() << " bases, " << g.seqs.size() << " sequences, "
		          << g.transcripts.size() << " transcripts, " << g.introns().size() << " introns, "
		          << g.pseudogenes.size() << " pseudogenes, " << g.duplications.size() << " duplicated segments\n"
		          << "reads\t" << f.reads1 << (f.reads2.empty() ? "" : "\t" + f.reads2) << "\n"
		          << "truth\t" << f.truth << "\n"
		          << "introns\t" << f.introns << "\n";
	} catch (const std::exception& e) {
		std::cerr << "rnaseq_sim: " << e.what() << "\n";
		return 1;
	}
	return 0;
}
