#ifndef TOVRA_SA_OFFSETS_H_
#define TOVRA_SA_OFFSETS_H_

// Text offsets of BWT rows: sampled rows directly, others by walking left
// with LF until a sampled row or the $ row. Member definitions of Ebwt.

template <typename index_t>
inline index_t Ebwt<index_t>::tryOffset(index_t row) const {
	if (row == _zOff) return 0;
	if ((row & _eh._offMask) != row) return ALL_ONES;
	const index_t off = offs()[row >> _eh._offRate];
	assert_neq(ALL_ONES, off);
	return off;
}

// A sound index reaches a sampled row or the $ row within len steps; a walk
// that does not is cut off there and answers all ones.
template <typename index_t>
inline index_t Ebwt<index_t>::getOffset(index_t row) const {
	if (row == _zOff) return 0;
	if ((row & _eh._offMask) == row) return offs()[row >> _eh._offRate];
	const uint32_t maxSteps = (uint32_t)_eh._len;
	uint32_t taken = 0;
	SideLocus<index_t> l(row, _eh, ebwt());
	while (taken < maxSteps) {
		row = mapLF(l);
		taken++;
		if (row == _zOff) return (index_t)taken;
		if ((row & _eh._offMask) == row) return (index_t)(taken + offs()[row >> _eh._offRate]);
		l.initFromRow(row, _eh, ebwt());
	}
	return ALL_ONES;
}

template <typename index_t>
inline index_t Ebwt<index_t>::walkLeft(index_t row, index_t steps) const {
	SideLocus<index_t> l;
	if (steps > 0) l.initFromRow(row, _eh, ebwt());
	while (steps > 0) {
		if (row == _zOff) return ALL_ONES;
		row = mapLF(l);
		steps--;
		if (steps > 0) l.initFromRow(row, _eh, ebwt());
	}
	return row;
}

#endif
