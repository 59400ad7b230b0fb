#ifndef TOVRA_SEED_RESULTS_H_
#define TOVRA_SEED_RESULTS_H_

// What the reporting reads of one read's seed-search results: totals over
// the seed offsets tried, per strand and together, and one entry per offset
// and strand. Nothing in this aligner produces seed results; a seed search
// that does implements this interface.

#include <cstddef>

// One seed offset of one strand: whether it was searched, and the index
// ranges and elements it gave.
struct SeedOffsetEntry {
	SeedOffsetEntry() : valid(false), nranges(0), nelts(0) {}
	SeedOffsetEntry(bool v, size_t r, size_t e) : valid(v), nranges(r), nelts(e) {}

	bool valid;
	size_t nranges;
	size_t nelts;
};

class SeedResults {
public:
	virtual ~SeedResults() {}

	// Seed offsets tried on each strand.
	virtual size_t numOffs() const = 0;

	// Offsets with at least one range, ranges and elements, both strands.
	virtual size_t nonzeroOffsets() const = 0;
	virtual size_t numRanges() const = 0;
	virtual size_t numElts() const = 0;

	// The same for the forward strand.
	virtual size_t nonzeroOffsetsFw() const = 0;
	virtual size_t numRangesFw() const = 0;
	virtual size_t numEltsFw() const = 0;

	// The same for the reverse-complement strand.
	virtual size_t nonzeroOffsetsRc() const = 0;
	virtual size_t numRangesRc() const = 0;
	virtual size_t numEltsRc() const = 0;

	// Entry of offset i (i < numOffs()) on the forward or the other strand.
	virtual SeedOffsetEntry entry(size_t i, bool fw) const = 0;
};

#endif  // TOVRA_SEED_RESULTS_H_
