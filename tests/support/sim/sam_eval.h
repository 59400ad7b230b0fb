#ifndef RNASIM_SAM_EVAL_H_
#define RNASIM_SAM_EVAL_H_

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "cigar_blocks.h"
#include "sim_truth.h"

namespace rnasim {

// Buckets of the shortest exon piece of a read's true alignment.
enum PieceBucket { PIECE_1_5 = 0, PIECE_6_10, PIECE_11_20, PIECE_OVER_20, PIECE_BUCKETS };
const char* pieceBucketName(int bucket);
int pieceBucket(uint32_t shortest);

struct Tally {
	uint64_t total = 0;
	uint64_t correct = 0;
};

struct EvalReport {
	uint64_t reads = 0;          // truth records (mates count one each)
	uint64_t correct = 0;        // primary alignment on the true strand, block starts and intron ends within tolerance
	uint64_t wrong = 0;          // aligned elsewhere
	uint64_t unaligned = 0;      // unmapped, or no primary record
	Tally spliced;               // reads whose truth has an N gap
	Tally byPiece[PIECE_BUCKETS];
	uint64_t pairs = 0;
	uint64_t pairsCorrect = 0;   // both mates correct and flagged as a proper pair
	uint64_t junctionsFound = 0;      // distinct introns in primary alignments
	uint64_t junctionsFoundTrue = 0;  // ... of them designed
	uint64_t junctionsCovered = 0;    // distinct introns crossed by some read's truth
	uint64_t junctionsRecovered = 0;  // ... of them found
	uint64_t samRecords = 0;
	uint64_t malformed = 0;      // records that could not be parsed
	uint64_t unknownReads = 0;   // primary records of no truth read
	uint64_t extraPrimaries = 0; // further primary records of a read already seen

	double fraction(uint64_t n) const { return reads ? (double)n / (double)reads : 0.0; }
	double junctionPrecision() const { return junctionsFound ? (double)junctionsFoundTrue / (double)junctionsFound : 0.0; }
	double junctionRecall() const { return junctionsCovered ? (double)junctionsRecovered / (double)junctionsCovered : 0.0; }
};

// Compares an aligner's SAM records with the truth of simulated reads.
class SamEvaluator {
public:
	// tolerance: largest distance of an aligned block's start from the true one.
	SamEvaluator(const std::vector<TruthRecord>& truth, const std::vector<TruthIntron>& designed, uint32_t tolerance = 5);

	// Takes one SAM line; header lines are skipped.
	void addLine(const std::string& line);
	// Reads a whole SAM file; throws std::runtime_error when it cannot be opened.
	void addFile(const std::string& path);

	EvalReport report() const;

private:
	enum Status : uint8_t { MISSING, UNALIGNED, CORRECT, WRONG };
	typedef std::tuple<uint32_t, uint64_t, uint64_t> IntronKey;   // ref id, first, last (1-based)

	struct TruthRead {
		uint32_t ref;
		bool reverse;
		std::vector<AlnBlock> blocks;
		Status status = MISSING;
		bool proper = false;
	};

	uint32_t refId(const std::string& name);
	bool placedCorrectly(const TruthRead& t, uint32_t ref, bool reverse, const std::vector<AlnBlock>& blocks) const;

	uint32_t tolerance_;
	std::map<std::string, uint32_t> refs_;
	std::unordered_map<std::string, size_t> byName_;   // name -> index of its first truth record
	std::vector<TruthRead> truth_;
	std::vector<int> mates_;                           // mate number of each truth record
	std::set<IntronKey> designed_;
	std::set<IntronKey> covered_;
	std::set<IntronKey> found_;
	uint64_t samRecords_ = 0, malformed_ = 0, unknown_ = 0, extra_ = 0;
};

// Prints the report as "key<TAB>value" lines, fractions with four decimals.
void printReport(std::ostream& out, const EvalReport& r);

} // namespace rnasim

#endif
