#ifndef RNASIM_FILES_H_
#define RNASIM_FILES_H_

#include <string>
#include <vector>

#include "sim_genome.h"
#include "sim_reads.h"

namespace rnasim {

// All throw std::runtime_error naming the path when the file cannot be written.
void writeFasta(const SimGenome& g, const std::string& path);
void writeFastq(const std::vector<SimRead>& reads, const std::string& path);

struct DatasetFiles {
	std::string fasta;     // genome.fa
	std::string reads1;    // reads_1.fq (or reads.fq when unpaired)
	std::string reads2;    // reads_2.fq, empty when unpaired
	std::string truth;     // truth.tsv
	std::string introns;   // introns.tsv
};

// Writes the genome, reads, truth and designed introns into an existing directory.
DatasetFiles writeDataset(const SimGenome& g, const SimReads& reads, const std::string& dir);

} // namespace rnasim

#endif
