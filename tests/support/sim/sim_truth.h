#ifndef RNASIM_TRUTH_H_
#define RNASIM_TRUTH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "sim_genome.h"
#include "sim_reads.h"

namespace rnasim {

// One line of a truth file: where a read (mate 0 unpaired, 1 or 2) aligns.
// pos is 1-based like SAM's POS; cigar uses M, I, D and N.
struct TruthRecord {
	std::string name;
	int mate = 0;
	std::string ref;
	uint64_t pos = 0;
	bool reverse = false;
	std::string cigar;
};

// One designed intron: 1-based first and last intron base.
struct TruthIntron {
	std::string ref;
	uint64_t first = 0;
	uint64_t last = 0;
	bool minus = false;
};

// Truth file: a '#' header line, then per read
// name, mate, ref, pos, strand (+/-), cigar, shortest piece, transcript, tab-separated.
void writeTruth(const SimGenome& g, const SimReads& reads, const std::string& path);
// Intron file: a '#' header line, then ref, first, last, strand, motif.
void writeIntrons(const SimGenome& g, const std::string& path);

// Both throw std::runtime_error naming the file and line on a malformed line.
std::vector<TruthRecord> readTruth(const std::string& path);
std::vector<TruthIntron> readIntrons(const std::string& path);

std::vector<TruthRecord> truthRecords(const SimGenome& g, const SimReads& reads);
std::vector<TruthIntron> truthIntrons(const SimGenome& g);

} // namespace rnasim

#endif
