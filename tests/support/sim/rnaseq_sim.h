#ifndef RNASIM_RNASEQ_SIM_H_
#define RNASIM_RNASEQ_SIM_H_

// Simulated RNA-seq with a known truth, for end-to-end tests and benchmarks.
//
//   rnasim::GenomeParams gp;  gp.seed = 7;  gp.totalBases = 300000;
//   rnasim::SimGenome g = rnasim::makeGenome(gp);
//   rnasim::ReadParams rp;  rp.count = 2000;  rp.paired = true;
//   rnasim::SimReads reads = rnasim::simulateReads(g, rp);
//   rnasim::DatasetFiles files = rnasim::writeDataset(g, reads, dir);
//
// The same seeds give the same genome and reads on every platform.

#include "sim_files.h"
#include "sim_genome.h"
#include "sim_reads.h"
#include "sim_truth.h"

#endif
