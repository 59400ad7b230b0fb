#ifndef TOVRA_REF_LOAD_PARAMS_H_
#define TOVRA_REF_LOAD_PARAMS_H_

// How a packed reference is loaded: every field has the common value;
// callers set the few that differ by name.

#include <string>

#include "ds.h"
#include "sstring.h"

struct RefLoadParams {
	bool color = false;                       // colour reference (kept for the file format)
	bool sanity = false;                      // cross-check the packed bases on load
	EList<std::string>* fastaFiles = nullptr;  // sources to check against, with sanity
	EList<SString<char> >* origs = nullptr;    // or the sequences themselves
	bool filesAreSeqs = false;                // fastaFiles hold sequences, not file names
	bool useMm = false;                       // map the files instead of reading them
	bool useShmem = false;
	bool mmSweep = false;                     // touch every mapped page once
	bool verbose = false;
	bool startVerbose = false;                // time stamps of the load's steps
};

#endif  // TOVRA_REF_LOAD_PARAMS_H_
