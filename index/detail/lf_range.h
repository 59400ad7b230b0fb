/*
 * Walks a range side by side, reading each character once for both its count and its flag.
 * mapLFRange checks the inputs and calls countZr2SideRange, which first works out the images of
 * the top row and then runs countZr2SideRange2 on each side the range touches. Counts are added to
 * the caller's arrays, so these must start at zero, and masks[c][i] belongs to row top + i. Inside
 * the range the $ row is counted and flagged as an A, though the images leave it out.
 */
#ifndef TOVRA_LF_RANGE_H_
#define TOVRA_LF_RANGE_H_

// LF mapping of a range of rows in one pass: per character, the LF image of
// the range's top row, how many rows of the range hold it, and a flag per row.
// Member definitions of Ebwt.

template <typename index_t>
inline index_t Ebwt<index_t>::countZr2SideRange2(const SideLocus<index_t>& l, bool startAtLocus,
                                                 index_t num, index_t* charCounts,
                                                 EList<bool>* masks, index_t maskOff) const {
	assert(!masks[0].empty());
	assert_eq(masks[0].size(), masks[1].size());
	assert_eq(masks[0].size(), masks[2].size());
	assert_eq(masks[0].size(), masks[3].size());
	assert_geq(masks[0].size(), (size_t)maskOff + num);
	const uint8_t* side = l.side(ebwt());
	uint32_t by = startAtLocus ? (uint32_t)l._byteInSide : 0;
	int pair = startAtLocus ? l._pairInByte : 0;
	const uint32_t sideBwtSz = _eh._sideBwtSz;
	uint32_t k = 0;
	while (k < num) {
		// Characters lie lowest bits first: a byte of 0xE4 reads as 0, 1, 2, 3 for pairs 0 to 3.
		const int c = (side[by] >> (2 * pair)) & 3;
		const size_t m = (size_t)maskOff + k;
		masks[3][m] = masks[2][m] = masks[1][m] = masks[0][m] = false;
		masks[c][m] = true;
		charCounts[c]++;
		k++;
		if (++pair == 4) {
			pair = 0;
			// The stored counts follow the character area, so reading on would take them for
			// characters. The caller continues in the next side from the returned number of rows.
			if (++by == sideBwtSz) break;
		}
	}
#ifndef NDEBUG
	if (_sanity && k > 0) {
		// The rows counted here, against the LF images of their two ends.
		const index_t top = l.toBWRow();
		index_t tops[4] = {0, 0, 0, 0}, bots[4] = {0, 0, 0, 0}, in[4] = {0, 0, 0, 0};
		for (uint32_t j = 0; j < k; j++) {
			for (int c = 0; c < 4; c++) in[c] += masks[c][maskOff + j] ? 1 : 0;
		}
		mapLFEx((index_t)top, (index_t)(top + k), tops, bots, false);
		for (int c = 0; c < 4; c++) {
			const index_t d = (index_t)(bots[c] - tops[c]);
			// The LF images skip the $ row but the flags hold it as an A, so in[0] may be one
			// higher than the difference.
			assert(in[c] == d || (c == 0 && in[c] == d + 1));
		}
	}
#endif
	return (index_t)k;
}

template <typename index_t>
inline void Ebwt<index_t>::countZr2SideRange(const SideLocus<index_t>& l, index_t num,
                                             index_t* cntsUpto, index_t* cntsIn,
                                             EList<bool>* masks) const {
	countUpToEx(l, cntsUpto);
	addEarlierSides(l, cntsUpto);
	// countZr2SideRange2 writes flags by index and never grows the lists, so they get their full
	// size first.
	for (int c = 0; c < 4; c++) masks[c].resize(num);
	index_t counted = countZr2SideRange2(l, true, num, cntsIn, masks, 0);
	SideLocus<index_t> cur = l;
	// With num = 100 and 30 characters left in the first side, the first call returns 30 and the
	// next gets num 70 and mask offset 30. The copy in cur leaves the caller's locus where it was.
	while (counted < num) {
		cur.nextSide(_eh);
		counted = (index_t)(counted + countZr2SideRange2(cur, false, (index_t)(num - counted), cntsIn,
		                                                 masks, counted));
	}
	assert_eq(num, (index_t)(cntsIn[0] + cntsIn[1] + cntsIn[2] + cntsIn[3]));
}

// num alone sets how far the count runs; lbot only serves the checks and must lie exactly num rows
// after ltop.
template <typename index_t>
inline void Ebwt<index_t>::mapLFRange(SideLocus<index_t>& ltop, SideLocus<index_t>& lbot,
                                      index_t num, index_t* cntsUpto, index_t* cntsIn,
                                      EList<bool>* masks, bool overrideSanity) const {
	assert(ltop.repOk(_eh));
	assert(lbot.repOk(_eh));
	assert_gt((uint32_t)num, 0u);
	assert_eq(num, (index_t)(lbot.toBWRow() - ltop.toBWRow()));
	assert_eq(0u, (uint32_t)(cntsUpto[0] | cntsUpto[1] | cntsUpto[2] | cntsUpto[3]));
	assert_eq(0u, (uint32_t)(cntsIn[0] | cntsIn[1] | cntsIn[2] | cntsIn[3]));
	countZr2SideRange(ltop, num, cntsUpto, cntsIn, masks);
#ifndef NDEBUG
	if (_sanity && !overrideSanity) {
		index_t tops[4] = {0, 0, 0, 0}, bots[4] = {0, 0, 0, 0};
		mapLFEx(ltop, lbot, tops, bots, false);
		for (int c = 0; c < 4; c++) {
			if (tops[c] != bots[c]) assert_eq(tops[c], cntsUpto[c]);
			const index_t d = (index_t)(bots[c] - tops[c]);
			assert(cntsIn[c] == d || (c == 0 && cntsIn[c] == d + 1));
		}
	}
#else
	(void)lbot;
	(void)overrideSanity;
#endif
}

#endif
