#ifndef TOVRA_SHARED_TEMP_VARS_H_
#define TOVRA_SHARED_TEMP_VARS_H_

// Scratch of one spliced aligner that every genome hit of it works in: the
// buffers that receive unpacked reference stretches, the per-position score
// lists of a join, the buffers of the consistency check, and the pool that
// lends edit lists to hits. Buffers grow to the largest size asked for and
// are reused, so hit operations stop allocating once they are warm.

#include <cstdint>

#include "aligner_result.h"
#include "ds.h"
#include "sstring.h"

template <typename index_t>
class SharedTempVars {
public:
	SharedTempVars() {}

	SharedTempVars(const SharedTempVars&) = delete;
	SharedTempVars& operator=(const SharedTempVars&) = delete;

	SStringExpandable<char> raw_refbuf;       // reference stretch (extension, left window of a join)
	SStringExpandable<char> raw_refbuf2;      // right window of a join
	EList<int64_t> temp_scores;               // forward mismatch sums of a join
	EList<int64_t> temp_scores2;              // backward mismatch sums of a join
	SStringExpandable<uint32_t> destU32;      // word scratch of the reference fetch
	SDnaStringExpandable<1024, 2> tmp_decoded;  // consistency check scratch
	SDnaStringExpandable<1024, 2> tmp_edited;
	SDnaStringExpandable<1024, 2> tmp_refnucs;
	EList<index_t> reflens;                   // consistency check: length of each piece
	EList<index_t> refoffs;                   // consistency check: offset of each piece
	EditPool editPool;                        // edit lists lent to hits; outlives them
};

#endif  // TOVRA_SHARED_TEMP_VARS_H_
