#ifndef TOVRA_INDEX_LOAD_PARAMS_H_
#define TOVRA_INDEX_LOAD_PARAMS_H_

// How an index object opens its files: what the header must say, which
// arrays a full read loads, and how. Every field has the common value;
// callers set the few that differ by name.

#include <cstdint>

struct IndexLoadParams {
	int color = 0;                  // colour index wanted: 0 no, 1 yes, -1 either
	int requireEntireRev = -1;      // mirror index: entire-reverse flag wanted (-1 either)
	bool fw = true;                 // forward index; false for the mirror
	int32_t overrideOffRate = -1;   // sample rate to keep, -1 for the file's
	int32_t offRateIncrease = 0;    // with no override: keep one in 2^increase more
	bool useMm = false;             // map the files instead of reading them
	bool useShmem = false;
	bool mmSweep = false;           // touch every mapped page once
	bool readNames = true;
	bool readSamples = true;        // suffix-array samples
	bool readKmerTables = true;     // ftab and eftab
	bool readFragments = true;      // the fragment table (rstarts)
	bool verbose = false;
	bool startVerbose = false;      // time stamps of the load's steps
	bool passOnAllocFailure = false;  // allocation failures leave as std::bad_alloc
	bool sanityCheck = false;       // queries cross-check themselves
	bool deferRead = false;         // read nothing now, not even the header
};

#endif  // TOVRA_INDEX_LOAD_PARAMS_H_
