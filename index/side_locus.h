#ifndef TOVRA_SIDE_LOCUS_H_
#define TOVRA_SIDE_LOCUS_H_

// SideLocus: where one BWT row lies in the side layout of an FM index: its
// side, the side's byte offset, and the byte and two-bit field of the side's
// character area that hold the row's character. A plain value; index_t is the
// index word of the index it is used with.

#include <cstdint>

#include "assert_helpers.h"
#include "ebwt_params.h"

template <typename index_t>
class SideLocus {
public:
	// Invalid until initialised.
	SideLocus() : _sideOffset(0), _sideIndex(0), _charInSide(0), _byteInSide(-1), _pairInByte(-1) {}

	SideLocus(index_t row, const EbwtParams<index_t>& p, const uint8_t* ebwt) {
		initFromRow(row, p, ebwt);
	}

	// The side array is not needed to locate a row; it is taken for symmetry.
	void initFromRow(index_t row, const EbwtParams<index_t>& p, const uint8_t* /*ebwt*/) {
		const index_t sideBwtLen = p._sideBwtLen;
		_sideIndex = (index_t)(row / sideBwtLen);
		_charInSide = (index_t)(row % sideBwtLen);
		_sideOffset = (index_t)(_sideIndex * p._sideSz);
		_byteInSide = (int32_t)(_charInSide >> 2);
		_pairInByte = (int32_t)(_charInSide & 3);
	}

	// Loci of top and of bot (top < bot), sharing the division when bot
	// lies in top's side.
	static void initFromTopBot(index_t top, index_t bot, const EbwtParams<index_t>& p,
	                           const uint8_t* ebwt, SideLocus& ltop, SideLocus& lbot) {
		assert_lt(top, bot);
		ltop.initFromRow(top, p, ebwt);
		const uint32_t spread = (uint32_t)(bot - top);
		if ((uint32_t)ltop._charInSide + spread < (uint32_t)p._sideBwtLen) {
			lbot._sideIndex = ltop._sideIndex;
			lbot._sideOffset = ltop._sideOffset;
			lbot._charInSide = (index_t)(ltop._charInSide + spread);
			lbot._byteInSide = (int32_t)(lbot._charInSide >> 2);
			lbot._pairInByte = (int32_t)(lbot._charInSide & 3);
		} else {
			lbot.initFromRow(bot, p, ebwt);
		}
	}

	// First row of the next side; no bound is tested.
	void nextSide(const EbwtParams<index_t>& p) {
		assert(valid());
		_sideOffset = (index_t)(_sideOffset + p._sideSz);
		_sideIndex = (index_t)(_sideIndex + 1);
		_charInSide = 0;
		_byteInSide = 0;
		_pairInByte = 0;
	}

	// Rows per side are 192 (32-bit counts) or 224 (16-bit counts): the
	// line rate is always 6.
	index_t toBWRow() const {
		const uint32_t perSide = sizeof(index_t) == 4 ? 192u : 224u;
		return (index_t)((uint32_t)_sideIndex * perSide + (uint32_t)_charInSide);
	}

	const uint8_t* side(const uint8_t* ebwt) const { return ebwt + _sideOffset; }

	bool valid() const { return _pairInByte != -1; }
	void invalidate() { _pairInByte = -1; }

	bool repOk(const EbwtParams<index_t>& p) const {
		return toBWRow() <= p._len && _pairInByte >= -1 && _pairInByte <= 3 && _byteInSide >= 0 &&
		       _byteInSide <= (int32_t)p._sideBwtSz;
	}

	index_t _sideOffset;  // byte offset of the side in the side array
	index_t _sideIndex;   // row / sideBwtLen
	index_t _charInSide;  // row % sideBwtLen
	int32_t _byteInSide;  // byte of the character area holding the row
	int32_t _pairInByte;  // two-bit field of that byte, 0-3; -1 marks invalid
};

#endif
