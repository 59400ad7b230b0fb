#ifndef TOVRA_EBWT_PARAMS_H_
#define TOVRA_EBWT_PARAMS_H_

// The shape of one FM index: text length, build parameters, flags and every
// size derived from them. index_t is the index word: uint32_t for the global
// index, uint16_t for a local one.

#include <cstdint>
#include <ostream>

template <typename index_t>
class EbwtParams {
public:
	// Fields are unset until init.
	EbwtParams() {}

	EbwtParams(index_t len, int32_t lineRate, int32_t offRate, int32_t ftabChars, bool color,
	           bool entireReverse) {
		init(len, lineRate, offRate, ftabChars, color, entireReverse);
	}

	// Computes every field; parameters that break an invariant, or whose
	// derived sizes do not fit the index word, print an error and throw 1.
	void init(index_t len, int32_t lineRate, int32_t offRate, int32_t ftabChars, bool color,
	          bool entireReverse);

	// Changes the in-memory sample rate (a larger one than the file's); the
	// file's rate stays in fileOffRate. Checks nothing.
	void setOffRate(int32_t offRate);

	bool repOk() const;

	std::ostream& print(std::ostream& out) const;

	index_t len() const { return _len; }
	index_t bwtLen() const { return _bwtLen; }
	index_t sz() const { return _sz; }
	index_t bwtSz() const { return _bwtSz; }
	int32_t lineRate() const { return _lineRate; }
	int32_t fileOffRate() const { return _fileOffRate; }
	int32_t offRate() const { return _offRate; }
	index_t offMask() const { return _offMask; }
	int32_t ftabChars() const { return _ftabChars; }
	index_t eftabLen() const { return _eftabLen; }
	index_t eftabSz() const { return _eftabSz; }
	index_t ftabLen() const { return _ftabLen; }
	index_t ftabSz() const { return _ftabSz; }
	index_t offsLen() const { return _offsLen; }
	index_t offsSz() const { return _offsSz; }
	index_t lineSz() const { return _lineSz; }
	index_t sideSz() const { return _sideSz; }
	index_t sideBwtSz() const { return _sideBwtSz; }
	index_t sideBwtLen() const { return _sideBwtLen; }
	index_t numSides() const { return _numSides; }
	index_t numLines() const { return _numLines; }
	index_t ebwtTotLen() const { return _ebwtTotLen; }
	index_t ebwtTotSz() const { return _ebwtTotSz; }
	bool color() const { return _color; }
	bool entireReverse() const { return _entireReverse; }

	index_t _len;          // text characters, without the end marker
	index_t _bwtLen;       // BWT rows: _len + 1
	index_t _sz;           // text bytes at four characters a byte
	index_t _bwtSz;        // BWT bytes at four characters a byte
	int32_t _lineRate;     // log2 of a line's bytes
	int32_t _fileOffRate;  // sample-rate exponent of the file
	int32_t _offRate;      // sample-rate exponent kept in memory
	index_t _offMask;      // keeps a row only when it is a multiple of 2^_offRate
	int32_t _ftabChars;    // k of the k-mer table
	index_t _eftabLen;
	index_t _eftabSz;
	index_t _ftabLen;      // 4^k + 1 words
	index_t _ftabSz;
	index_t _offsLen;      // number of suffix-array samples
	index_t _offsSz;
	index_t _lineSz;
	index_t _sideSz;       // one side is one line
	index_t _sideBwtSz;    // side bytes holding characters; the rest are 4 counts
	index_t _sideBwtLen;
	index_t _numSides;
	index_t _numLines;
	index_t _ebwtTotLen;   // BWT bytes stored in sides
	index_t _ebwtTotSz;
	bool _color;
	bool _entireReverse;
};

extern template class EbwtParams<uint32_t>;
extern template class EbwtParams<uint16_t>;

#endif
