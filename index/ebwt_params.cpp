/*
 * Derives the sizes of an FM index from its text length and build parameters, and refuses
 * combinations that its index word cannot hold. init checks the parameters, computes in 64 bits
 * and narrows the results into the fields only once they are known to fit. setOffRate may later
 * revise the sampling fields alone, leaving the file's own rate as init stored it. The templates
 * are instantiated here for 32-bit and 16-bit words.
 */
#include "ebwt_params.h"

#include <iostream>
#include <limits>

// Always throws, so the code after a check can rely on the condition it tested. The int 1 is what
// readIntoMemory catches to add the file name.
static void refuse(const char* what, int64_t value) {
	std::cerr << "Error: invalid index parameters: " << what << " (" << value << ")" << std::endl;
	throw 1;
}

// For 32-bit words, length 1000, sample rate 4 and k 10 give 1001 rows, 251 BWT bytes, 63 samples
// and 6 sides, or 384 bytes in all.
template <typename index_t>
void EbwtParams<index_t>::init(index_t len, int32_t lineRate, int32_t offRate, int32_t ftabChars,
                               bool color, bool entireReverse) {
	const uint64_t W = sizeof(index_t);
	const uint64_t maxWord = std::numeric_limits<index_t>::max();
	_color = color;
	_entireReverse = entireReverse;
	_len = len;
	// The invariants first, so no shift below is out of range.
	if (lineRate <= 3) refuse("line rate must be above 3", lineRate);
	if (offRate < 0) refuse("sample rate must not be negative", offRate);
	if (ftabChars > 16) refuse("k-mer length must be at most 16", ftabChars);
	if (ftabChars < 1) refuse("k-mer length must be at least 1", ftabChars);
	if (lineRate != 6) refuse("line rate must be 6", lineRate);
	if (offRate >= 32) refuse("sample rate must be below 32", offRate);
	// Sizes are computed exactly, then refused unless they fit the word; the
	// length must also leave room for len + 3 and len + 2^offRate.
	const uint64_t L = len;
	const uint64_t interval = (uint64_t)1 << offRate;
	// At sample rate 5 the interval is 32, so the longest 32-bit text is 4,294,967,263; at rate 0
	// the len + 3 term decides instead.
	if (W == 4 && (L + 3 > maxWord || L + interval > maxWord)) {
		refuse("text too long for the sample rate", (int64_t)L);
	}
	if (W == 2 && L + 1 > maxWord) refuse("text too long for a local index", (int64_t)L);
	const uint64_t bwtLen = L + 1;
	const uint64_t sz = (L + 3) / 4;
	// This is (L + 1) / 4 rounded up, making room for the end marker. It exceeds sz only when L is
	// a multiple of 4: a length of 8 needs 2 text bytes but 3 BWT bytes.
	const uint64_t bwtSz = L / 4 + 1;
	const uint64_t eftabLen = 2 * (uint64_t)ftabChars;
	const uint64_t ftabLen = ((uint64_t)1 << (2 * ftabChars)) + 1;
	const uint64_t offsLen = (bwtLen + interval - 1) >> offRate;
	const uint64_t lineSz = (uint64_t)1 << lineRate;
	// Four counts leave 48 of 64 bytes for characters with 32-bit words, and 56 with 16-bit ones.
	const uint64_t sideBwtSz = lineSz - 4 * W;
	const uint64_t numSides = (bwtSz + sideBwtSz - 1) / sideBwtSz;
	const uint64_t ebwtTotLen = numSides * lineSz;
	// The limit is on bytes, not entries, so it is tighter than the k-mer check above: k may reach
	// 14 with 32-bit words and 7 with 16-bit ones.
	if (ftabLen * W > maxWord) refuse("k-mer table too large for the index word", ftabChars);
	if (offsLen * W > maxWord) refuse("sample array too large for the index word", (int64_t)L);
	if (ebwtTotLen > maxWord) refuse("BWT too large for the index word", (int64_t)L);
	// From here on the casts lose nothing, as the checks above bound each value.
	_bwtLen = (index_t)bwtLen;
	_sz = (index_t)sz;
	_bwtSz = (index_t)bwtSz;
	_lineRate = lineRate;
	_fileOffRate = offRate;
	_offRate = offRate;
	// The cast drops the bits shifted beyond the word. At rate 4 the low four bits are clear, so
	// row 32 is unchanged by the mask and row 35 is not.
	_offMask = (index_t)(maxWord << offRate);
	_ftabChars = ftabChars;
	_eftabLen = (index_t)eftabLen;
	_eftabSz = (index_t)(eftabLen * W);
	_ftabLen = (index_t)ftabLen;
	_ftabSz = (index_t)(ftabLen * W);
	_offsLen = (index_t)offsLen;
	_offsSz = (index_t)(offsLen * W);
	_lineSz = (index_t)lineSz;
	_sideSz = (index_t)lineSz;
	_sideBwtSz = (index_t)sideBwtSz;
	_sideBwtLen = (index_t)(sideBwtSz * 4);
	_numSides = (index_t)numSides;
	_numLines = (index_t)numSides;
	_ebwtTotLen = (index_t)ebwtTotLen;
	_ebwtTotSz = (index_t)ebwtTotLen;
	if (!repOk()) refuse("inconsistent sizes", (int64_t)L);
}

// Recomputes the sample count from the rows, which agrees with thinning the stored samples: 1001
// rows have 63 samples at rate 4 and 16 at rate 6, the same as keptSampleCount(63, 2).
template <typename index_t>
void EbwtParams<index_t>::setOffRate(int32_t offRate) {
	const uint64_t maxWord = std::numeric_limits<index_t>::max();
	_offRate = offRate;
	_offMask = offRate < 64 ? (index_t)(maxWord << offRate) : 0;
	_offsLen = (index_t)(((uint64_t)_bwtLen + ((uint64_t)1 << offRate) - 1) >> offRate);
	_offsSz = (index_t)((uint64_t)_offsLen * sizeof(index_t));
}

template <typename index_t>
bool EbwtParams<index_t>::repOk() const {
	return _lineRate > 3 && _offRate >= 0 && _ftabChars <= 16 && _ftabChars >= 1 &&
	       _lineRate == 6 && _ftabChars < 32 && _ebwtTotSz % _lineSz == 0;
}

template <typename index_t>
std::ostream& EbwtParams<index_t>::print(std::ostream& out) const {
	// The stream is set back to decimal after the mask, because std::hex would otherwise stay in
	// force for the fields that follow.
	out << "Headers:" << std::endl
	    << "    len: " << (uint64_t)_len << std::endl
	    << "    bwtLen: " << (uint64_t)_bwtLen << std::endl
	    << "    sz: " << (uint64_t)_sz << std::endl
	    << "    bwtSz: " << (uint64_t)_bwtSz << std::endl
	    << "    lineRate: " << _lineRate << std::endl
	    << "    offRate: " << _offRate << std::endl
	    << "    offMask: 0x" << std::hex << (uint64_t)_offMask << std::dec << std::endl
	    << "    ftabChars: " << _ftabChars << std::endl
	    << "    eftabLen: " << (uint64_t)_eftabLen << std::endl
	    << "    eftabSz: " << (uint64_t)_eftabSz << std::endl
	    << "    ftabLen: " << (uint64_t)_ftabLen << std::endl
	    << "    ftabSz: " << (uint64_t)_ftabSz << std::endl
	    << "    offsLen: " << (uint64_t)_offsLen << std::endl
	    << "    offsSz: " << (uint64_t)_offsSz << std::endl
	    << "    lineSz: " << (uint64_t)_lineSz << std::endl
	    << "    sideSz: " << (uint64_t)_sideSz << std::endl
	    << "    sideBwtSz: " << (uint64_t)_sideBwtSz << std::endl
	    << "    sideBwtLen: " << (uint64_t)_sideBwtLen << std::endl
	    << "    numSides: " << (uint64_t)_numSides << std::endl
	    << "    numLines: " << (uint64_t)_numLines << std::endl
	    << "    ebwtTotLen: " << (uint64_t)_ebwtTotLen << std::endl
	    << "    ebwtTotSz: " << (uint64_t)_ebwtTotSz << std::endl
	    << "    color: " << (_color ? 1 : 0) << std::endl
	    << "    reverse: " << (_entireReverse ? 1 : 0) << std::endl;
	return out;
}

// The header declares these two instantiations extern, so other sources link against the code
// generated here; another word type would need its own line in both places.
template class EbwtParams<uint32_t>;
template class EbwtParams<uint16_t>;
