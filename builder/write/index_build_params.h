#ifndef TOVRA_INDEX_BUILD_PARAMS_H_
#define TOVRA_INDEX_BUILD_PARAMS_H_

// The settings of one index construction: the index's layout, the suffix
// sorting's bounds and how failures leave. Every field has the builder's
// default; callers set the ones that differ by name.

#include <cstdint>

struct IndexBuildParams {
	static const uint32_t UNSET = 0xffffffffu;  // a bucket bound not given

	bool packed = false;           // the text is two bits a base
	int color = 0;                 // colour index
	bool fw = true;                // forward pass; false for the mirror
	int32_t lineRate = 6;          // 2^lineRate bytes a line
	int32_t offRate = 4;           // one suffix-array sample in 2^offRate rows
	int32_t ftabChars = 10;        // k of the k-mer table
	int32_t localOffRate = 3;      // the same for each local index
	int32_t localFtabChars = 6;
	uint32_t bmax = UNSET;         // bucket bound of the blockwise suffix sort
	uint32_t bmaxSqrtMult = UNSET; // bound as a multiple of sqrt(text length)
	uint32_t bmaxDivN = 4;         // bound as text length / this
	int dcv = 1024;                // difference-cover period, 0 for none
	uint32_t seed = 0;             // of the sort's random choices
	int32_t overrideOffRate = -1;  // recorded in the object, not in the files
	bool verbose = false;          // progress lines on stdout
	bool autoMem = true;           // memory fitting: allocation failures leave as std::bad_alloc
	bool sanityCheck = false;      // the index is read back and checked
};

#endif  // TOVRA_INDEX_BUILD_PARAMS_H_
