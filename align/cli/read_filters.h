#ifndef TOVRA_READ_FILTERS_H_
#define TOVRA_READ_FILTERS_H_

// Per-read preparation before the search: for each mate the minimum score,
// the four filters (N ceiling, score, length, quality control), the strands
// that may be searched and the penalty bound; and the per-read random seed.
// Index 0 is mate 1 (or the single read), index 1 mate 2.

#include <cstddef>
#include <cstdint>

#include "pat.h"
#include "random_source.h"
#include "scoring.h"

struct MateFilters {
	uint64_t len[2];
	int64_t minsc[2];
	int64_t maxpen[2];  // stays 0
	bool nfilt[2];
	bool scfilt[2];
	bool lenfilt[2];
	bool qcfilt[2];
	bool pass[2];  // all four filters hold
	bool nofw[2];
	bool norc[2];
};

// Fills f from the record in ps (mate 2 empty for a single read), the
// scoring scheme and the option settings; prints the warnings of a corrected
// minimum score and of a skipped mate unless quiet; seeds rnd.
void prepareMates(const PatternSourcePerThread& ps, bool paired, const Scoring& sc,
                  RandomSource& rnd, MateFilters& f);

#endif  // TOVRA_READ_FILTERS_H_
