#ifndef RNASIM_GENOME_H_
#define RNASIM_GENOME_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rnasim {

// Shape of a generated genome. Lengths are in bases; every count is a target
// that small genomes may not reach (a feature that does not fit is left out).
struct GenomeParams {
	uint64_t seed = 1;
	uint64_t totalBases = 2000000;
	int numSeqs = 4;
	uint32_t maxIntron = 200000;     // also capped at a fifth of each sequence
	double meanGeneGap = 6000;       // median intergenic distance
	int pseudogenes = 4;             // processed (intronless) copies of transcripts
	uint32_t duplicatedSegment = 60000; // longest copied segment; 0 for none
};

// Half-open interval [start, end) of forward-strand offsets, 0-based.
struct Exon {
	uint64_t start;
	uint64_t end;
};

struct Transcript {
	std::string name;
	uint32_t gene;
	uint32_t ref;
	bool minus;                // gene on the reverse strand
	std::vector<Exon> exons;   // ascending offsets, non-overlapping
	uint64_t length() const;
};

// One intron: [start, end) are the intron's own bases; strand is the gene's.
struct Intron {
	uint32_t ref;
	uint64_t start;
	uint64_t end;
	bool minus;
	bool operator<(const Intron& o) const;
	bool operator==(const Intron& o) const;
};

struct Pseudogene {
	uint32_t parent;   // transcript copied
	uint32_t ref;
	uint64_t start;
	uint64_t length;
	bool minus;
};

struct SegmentCopy {
	uint32_t srcRef;
	uint64_t srcStart;
	uint32_t dstRef;
	uint64_t dstStart;
	uint64_t length;
};

struct SimGenome {
	std::vector<std::string> names;   // "chr1", "chr2", ...
	std::vector<std::string> seqs;    // upper-case A, C, G, T and N
	std::vector<Transcript> transcripts;
	std::vector<Pseudogene> pseudogenes;
	std::vector<SegmentCopy> duplications;

	uint64_t totalBases() const;
	// The designed junction set: every intron of every transcript, sorted, unique.
	std::vector<Intron> introns() const;
	// Forward-strand bases of the transcript's exons joined in ascending order.
	std::string splicedForward(const Transcript& t) const;
};

SimGenome makeGenome(const GenomeParams& p);

std::string reverseComplement(const std::string& s);

} // namespace rnasim

#endif
