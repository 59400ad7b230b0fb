/*
 * Records and looks up the cells an alignment covers, one set per row; add and overlap share
 * walkCells, which temporarily flips the edits of reverse-strand results.
 */
#include "redundant.h"

void RedundantAlns::init(size_t nrows) {
	cells_.resize(nrows);
	// Clears sets that may remain from an earlier read.
	for (size_t i = 0; i < nrows; i++) cells_[i].clear();
}

template <typename F>
bool RedundantAlns::walkCells(AlnRes& res, F visit) {
	bool fw = res.fw();
	// Edits in reference order for the walk; restored before returning.
	if (!fw) res.invertEdits();
	const EditList& ed = res.ned();
	int64_t left = res.refoff();
	size_t rows = res.readExtentRows();
	size_t e = 0;
	bool stopped = false;
	for (size_t r = 0; r < rows && !stopped; r++) {
		bool advance = true;
		int64_t right = left + 1;
		while (e < ed.size() && ed[e].pos == r) {
			// A reference gap uses no reference base, so the next row starts in the same column.
			if (ed[e].isRefGap()) advance = false;
			e++;
		}
		if (r + 1 < rows) {
			for (size_t k = e; k < ed.size() && ed[k].pos == r + 1; k++) {
				// Read gaps before the next row belong to this one: from column 100, two gaps give
				// cells 100 to 102, and the next row starts at 103.
				if (ed[k].isReadGap()) right++;
			}
		}
		for (int64_t c = left; c < right && !stopped; c++) {
			stopped = visit(r, RedundantCell(res.refid(), fw, c, r));
		}
		left = advance ? right : right - 1;
	}
	if (!fw) res.invertEdits();
	return stopped;
}

void RedundantAlns::add(AlnRes& res) {
	assert(!cells_.empty());
	walkCells(res, [&](size_t r, const RedundantCell& c) {
		assert_lt(r, cells_.size());
		cells_[r].insert(c);
		return false;
	});
}

bool RedundantAlns::overlap(AlnRes& res) {
	assert(!cells_.empty());
	return walkCells(res, [&](size_t r, const RedundantCell& c) {
		assert_lt(r, cells_.size());
		return cells_[r].contains(c);
	});
}
