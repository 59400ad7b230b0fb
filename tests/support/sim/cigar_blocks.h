#ifndef RNASIM_CIGAR_BLOCKS_H_
#define RNASIM_CIGAR_BLOCKS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rnasim {

// One exon piece of an alignment: the reference stretch between N gaps
// (deletions stay inside a piece) and the read bases aligned in it.
struct AlnBlock {
	uint64_t start;      // 1-based first reference base
	uint64_t end;        // one past the last reference base
	uint32_t readBases;  // M, =, X and I bases
};

// Splits a CIGAR at its N gaps. Clips count toward no block. Returns false
// for a malformed CIGAR or one that aligns no base.
bool cigarBlocks(uint64_t pos, const std::string& cigar, std::vector<AlnBlock>& out);

// Fewest read bases in one block; 0 for no blocks.
uint32_t shortestPiece(const std::vector<AlnBlock>& blocks);

} // namespace rnasim

#endif
