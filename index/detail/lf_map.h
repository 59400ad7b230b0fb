/*
 * Each lookup takes a locus, the place of a row inside its side, and hands it to the counting
 * routines, which add up the image. The one-character and four-character forms get there by
 * separate counting paths, and in sanity mode each is checked against the other, with an override
 * flag of true on the inner call so that checks do not nest. Only the mapLF1 forms test for the $
 * row; callers of the others must do so themselves.
 */
#ifndef TOVRA_LF_MAP_H_
#define TOVRA_LF_MAP_H_

// LF mapping of single rows: LF(r, c) = fchr[c] + the rows before r holding c,
// the $ row never counted. Member definitions of Ebwt.

template <typename index_t>
inline int Ebwt<index_t>::rowL(const SideLocus<index_t>& l) const {
	return unpack_2b_from_8b(ebwt()[(uint32_t)l._sideOffset + (uint32_t)l._byteInSide], l._pairInByte);
}

// Sanity mode: one image against the four-image form.
template <typename index_t>
inline void Ebwt<index_t>::crossCheckLF(const SideLocus<index_t>& l, int c, index_t image) const {
	// countZr2SideEx adds into the array and asserts that it is zero on entry.
	index_t arr[4] = {0, 0, 0, 0};
	mapLFEx(l, arr, true);
	assert_eq(arr[c], image);
	(void)image;
	(void)c;
}

template <typename index_t>
inline index_t Ebwt<index_t>::mapLF(const SideLocus<index_t>& l, bool overrideSanity) const {
	const int c = rowL(l);
	const index_t ret = countZr2Side(l, c);
	assert_lt(ret, _eh._bwtLen);
	if (_sanity && !overrideSanity) crossCheckLF(l, c, ret);
	return ret;
}

template <typename index_t>
inline index_t Ebwt<index_t>::mapLF(const SideLocus<index_t>& l, int c, bool overrideSanity) const {
	const index_t ret = countZr2Side(l, c);
	assert_lt(ret, _eh._bwtLen);
	if (_sanity && !overrideSanity) crossCheckLF(l, c, ret);
	return ret;
}

template <typename index_t>
inline int Ebwt<index_t>::mapLF1(index_t& row, const SideLocus<index_t>& l, bool overrideSanity) const {
	// The $ row is stored as an A, so rowL cannot tell it apart. The test must come before row is
	// overwritten; on -1 the caller's row is unchanged.
	if (row == _zOff) return -1;
	const int c = rowL(l);
	row = countZr2Side(l, c);
	assert_lt(row, _eh._bwtLen);
	if (_sanity && !overrideSanity) crossCheckLF(l, c, row);
	return c;
}

template <typename index_t>
inline index_t Ebwt<index_t>::mapLF1(index_t row, const SideLocus<index_t>& l, int c,
                                     bool overrideSanity) const {
	// With c = 0 the first test lets the $ row through, as it reads as A; the second one stops it.
	if (rowL(l) != c || row == _zOff) return ALL_ONES;
	const index_t ret = countZr2Side(l, c);
	assert_lt(ret, _eh._bwtLen);
	if (_sanity && !overrideSanity) crossCheckLF(l, c, ret);
	return ret;
}

template <typename index_t>
inline void Ebwt<index_t>::mapLFEx(const SideLocus<index_t>& l, index_t* arr, bool overrideSanity) const {
	countZr2SideEx(l, arr);
	if (_sanity && !overrideSanity) {
		for (int c = 0; c < 4; c++) assert_eq(mapLF(l, c, true), arr[c]);
	}
}

// tops and bots must be zero on entry. bots[c] - tops[c] is the number of rows from ltop up to but
// not including lbot that hold c: images 12 and 15 mean three rows.
template <typename index_t>
inline void Ebwt<index_t>::mapLFEx(const SideLocus<index_t>& ltop, const SideLocus<index_t>& lbot,
                                   index_t* tops, index_t* bots, bool overrideSanity) const {
	assert(ltop.valid());
	assert(lbot.valid());
	countZr2SideEx(ltop, tops);
	countZr2SideEx(lbot, bots);
	if (_sanity && !overrideSanity) {
		for (int c = 0; c < 4; c++) {
			assert_eq(mapLF(ltop, c, true), tops[c]);
			assert_eq(mapLF(lbot, c, true), bots[c]);
		}
	}
}

template <typename index_t>
inline void Ebwt<index_t>::mapLFEx(index_t top, index_t bot, index_t* tops, index_t* bots,
                                   bool overrideSanity) const {
	SideLocus<index_t> ltop, lbot;
	SideLocus<index_t>::initFromTopBot(top, bot, _eh, ebwt(), ltop, lbot);
	mapLFEx(ltop, lbot, tops, bots, overrideSanity);
}

#endif
