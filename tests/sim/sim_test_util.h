#ifndef TOVRA_TESTS_SIM_TEST_UTIL_H_
#define TOVRA_TESTS_SIM_TEST_UTIL_H_

#include <cstdint>

#include "rnaseq_sim.h"

namespace sim_test {

inline rnasim::SimGenome testGenome(uint64_t seed, uint64_t bases, int seqs) {
	rnasim::GenomeParams p;
	p.seed = seed;
	p.totalBases = bases;
	p.numSeqs = seqs;
	return rnasim::makeGenome(p);
}

} // namespace sim_test

#endif
