#ifndef RNASIM_READS_H_
#define RNASIM_READS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "sim_genome.h"

namespace rnasim {

struct ReadParams {
	uint64_t seed = 2;
	uint64_t count = 10000;        // reads, or pairs when paired
	bool paired = false;
	uint32_t readLen = 100;
	double fragMean = 250;         // fragment length, normal, clipped to the transcript
	double fragSd = 50;
	double errStart = 0.001;       // substitution rate at the read's 5' end ...
	double errEnd = 0.012;         // ... rising to this at its 3' end
	double indelRate = 0.02;       // fraction of reads with one 1-3 base indel
	double snpRate = 0.001;        // per base: the sample differs from the reference
	double shortPieceRate = 0.12;  // fraction of reads placed to end 1-20 bases past a junction
	double expressionSigma = 1.5;  // spread of log expression across transcripts
};

// Where a read truly aligns: forward-strand leftmost offset (0-based) and a
// CIGAR of M, I, D and N; `reverse` when the read is the reverse complement.
struct ReadTruth {
	uint32_t ref = 0;
	uint64_t pos = 0;
	bool reverse = false;
	std::string cigar;
	uint32_t transcript = 0;
	uint32_t shortestPiece = 0;    // fewest read bases in one exon piece
};

struct SimRead {
	std::string name;
	std::string seq;
	std::string qual;              // Phred+33
	ReadTruth truth;
};

// Unpaired reads in mate1; for pairs mate2[i] is the mate of mate1[i] and has the same name.
struct SimReads {
	std::vector<SimRead> mate1;
	std::vector<SimRead> mate2;
	bool paired() const { return !mate2.empty(); }
};

SimReads simulateReads(const SimGenome& g, const ReadParams& p);

} // namespace rnasim

#endif
