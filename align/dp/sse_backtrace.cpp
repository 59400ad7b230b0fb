// Backtraces through a full matrix of either lane width, local or end to
// end: from a candidate cell back to the start of its alignment, taking
// among equally good moves a fixed order and keeping the others as branch
// points. Every cell a walk enters is marked reported through, so that no
// two alignments of one matrix share a cell.

#include "aligner_sw.h"
#include "alphabet.h"
#include "assert_helpers.h"
#include "limit.h"
#include "sse_i16_profile.h"
#include "sse_lanes.h"

namespace {

// The REF moves put a gap in the reference and go up one row; the READ moves put a gap in the read
// and go left one column.
enum { BT_DIAG = 0, BT_REF_OPEN = 1, BT_READ_OPEN = 2, BT_READ_EXTEND = 3, BT_REF_EXTEND = 4 };

// Moves of the bits of an H choice mask.
int hMove(int bit) {
	// The bits do not follow the numbering of the moves: 4 is the reference extension and 8 the
	// read extension. Bit 16 falls to the default, the diagonal.
	switch (bit) {
	case 1: return BT_REF_OPEN;
	case 2: return BT_READ_OPEN;
	case 4: return BT_REF_EXTEND;
	case 8: return BT_READ_EXTEND;
	default: return BT_DIAG;
	}
}

// Striped place of a row: segment and lane.
struct RowPos {
	size_t seg;
	size_t lane;
};

RowPos rowPos(size_t row, size_t nseg) { return RowPos{row % nseg, row / nseg}; }

// Needs a row above 0, or the lane would wrap around. With 3 segments, row 3 is segment 0 of lane
// 1, and the row above it is segment 2 of lane 0.
RowPos upPos(RowPos p, size_t nseg) {
	if (p.seg == 0) return RowPos{nseg - 1, p.lane - 1};
	return RowPos{p.seg - 1, p.lane};
}

}  // namespace

// Returns 1 for a match, 0 for a mismatch and -1 when either side is an N. Read code 2 matches
// mask 5 (bits 0 and 2), read code 1 does not.
int matchesEx(int readc, int refmask) {
	if (readc > 3 || refmask > 15) return -1;
	return (refmask >> readc) & 1;
}

// Walks back from H of the given cell, recomputing at each cell which neighbours could have
// produced its score. Moves already taken are removed from masks kept in the matrix, so neither a
// return to a branch nor a later call on the same matrix takes them again. A dead end resumes at
// the latest branch point, and without one the walk fails. A finished path must still pass the
// core diagonal and N ceiling checks. Every failure leaves res reset, but the marks in the matrix
// stay.
template <typename W, bool Local>
bool SwAligner::backtraceFull(int64_t escore, SwResult& res, size_t& off, size_t& ncells,
                              size_t row, size_t col) {
	SSEData& d = sseData(W::kIs8);
	SSEMatrix& mat = d.mat_;
	SSEMetrics& met = sseMet(W::kIs8);
	met.bt++;
	const size_t nrow = dpRows();
	assert_lt(row, nrow);
	assert_lt(col, rfEnd_ - rfi_);
	assert(!d.profbuf_.empty());
	const size_t nseg = mat.nseg();
	const size_t colstride = mat.colstride();
	const __m128i* base = mat.ptr();
	const size_t gbar = (size_t)(int64_t)sc_->gbar;
	const int64_t rdgo = sc_->readGapOpen(), rdge = sc_->readGapExtend();
	const int64_t rfgo = sc_->refGapOpen(), rfge = sc_->refGapExtend();
	// Local predecessors must score above the floor 0; end to end every
	// stored value counts.
	const int64_t floor = Local ? 0 : MIN_I64;
	auto value = [&](size_t c, RowPos p, int kind) -> int64_t {
		const int lane = W::get(base + c * colstride + p.seg * 4 + kind, p.lane);
		return Local ? W::localScore(lane) : W::e2eScore(lane);
	};

	btFrames_.clear();
	btPath_.clear();
	int64_t scoreVal = 0, ns = 0;
	const size_t origCol = col;
	size_t gapCount = 0, readGapCount = 0, refGapCount = 0;
	size_t trimBeg = 0;
	// Read rows below the candidate cell are trimmed from the alignment: row 47 of 50 gives 2.
	const size_t trimEnd = nrow - row - 1;
	int ct = SSE_MAT_H;
	res.alres.reset();
	EditList& ned = res.alres.ned();
	RowPos pos = rowPos(row, nseg);
	// A branch cell was marked reported through when first entered, so this flag lets the walk
	// back in once after a frame is restored.
	bool resumed = false;
	while (true) {
		met.btCells++;
		// Counts cells of abandoned branches and re-entered cells too; the caller sets the
		// starting value.
		ncells++;
		const int readq = (*qu_)[row];
		const int refm = rf_[rfi_ + col];
		// Must come before any mask or mark of this row is read.
		if (!mat.isReset(row)) mat.resetRow(row);
		bool canMoveThru = true, empty = false, branch = false;
		int move = BT_DIAG;
		const bool reportedThru = !resumed && mat.reportedThrough(row, col);
		resumed = false;
		if (reportedThru) {
			canMoveThru = false;
		} else if (row > 0) {
			// With 50 rows and a barrier of 4, gaps may leave H on rows 4 to 45 only. Walks
			// already in E or F are not tested again and follow the stored scores.
			const bool gapsAllowed = row >= gbar && nrow - row - 1 >= gbar;
			const RowPos up = upPos(pos, nseg);
			const int64_t cur = value(col, pos, ct);
			if (ct == SSE_MAT_E) {
				int mask = 0;
				if (col > 0) {
					const int64_t hl = value(col - 1, pos, SSE_MAT_H);
					const int64_t el = value(col - 1, pos, SSE_MAT_E);
					if (hl > floor && hl - rdgo == cur) mask |= 1;
					if (el > floor && el - rdge == cur) mask |= 2;
				}
				// origMask tells two empty cases apart. If it is 0, the cell has no predecessor
				// and the alignment starts here; otherwise its moves are all used up and the cell
				// is a dead end.
				const int origMask = mask;
				if (mat.isEMaskSet(row, col)) mask = (mat.mask(row, col) >> 8) & 3;
				// Opening is tried first, which takes the walk back to H; the extension stays in
				// the mask for a return to this cell.
				if (mask == 3) {
					move = BT_READ_OPEN;
					mat.eMaskSet(row, col, 2);
					branch = true;
				} else if (mask == 2) {
					move = BT_READ_EXTEND;
					mat.eMaskSet(row, col, 0);
				} else if (mask == 1) {
					move = BT_READ_OPEN;
					mat.eMaskSet(row, col, 0);
				} else {
					empty = true;
					canMoveThru = origMask == 0;
				}
			} else if (ct == SSE_MAT_F) {
				// F mirrors E with the row above in place of the column to the left; its remaining
				// moves sit in bits 11 and 12 of the cell's mask.
				const int64_t hu = value(col, up, SSE_MAT_H);
				const int64_t fu = value(col, up, SSE_MAT_F);
				int mask = 0;
				if (hu > floor && hu - rfgo == cur) mask |= 1;
				if (fu > floor && fu - rfge == cur) mask |= 2;
				const int origMask = mask;
				if (mat.isFMaskSet(row, col)) mask = (mat.mask(row, col) >> 11) & 3;
				if (mask == 3) {
					move = BT_REF_OPEN;
					mat.fMaskSet(row, col, 2);
					branch = true;
				} else if (mask == 2) {
					move = BT_REF_EXTEND;
					mat.fMaskSet(row, col, 0);
				} else if (mask == 1) {
					move = BT_REF_OPEN;
					mat.fMaskSet(row, col, 0);
				} else {
					empty = true;
					canMoveThru = origMask == 0;
				}
			} else {
				// A gap move goes from H straight to the neighbouring cell, without a stop in E or
				// F of this one. An open therefore compares with the neighbour's H and an
				// extension with its E or F: with rfgo 8, cur -8 and hu 0, bit 1 is set.
				int mask = 0;
				if (gapsAllowed) {
					const int64_t hu = value(col, up, SSE_MAT_H);
					const int64_t fu = value(col, up, SSE_MAT_F);
					if (hu > floor && cur == hu - rfgo) mask |= 1;
					if (fu > floor && cur == fu - rfge) mask |= 4;
					if (col > 0) {
						const int64_t hl = value(col - 1, pos, SSE_MAT_H);
						const int64_t el = value(col - 1, pos, SSE_MAT_E);
						if (hl > floor && cur == hl - rdgo) mask |= 2;
						if (el > floor && cur == el - rdge) mask |= 8;
					}
				}
				if (col > 0) {
					const int64_t hd = value(col - 1, up, SSE_MAT_H);
					const int readc = (*rd_)[rdi_ + row];
					// Qualities are characters with an offset of 33, removed before scoring.
					if (hd > floor && cur == hd + sc_->score(readc, refm, readq - 33)) mask |= 16;
				}
				const int origMask = mask;
				if (mat.isHMaskSet(row, col)) mask = (mat.mask(row, col) >> 2) & 31;
				const int opts = alts5[mask];
				if (opts == 1) {
					move = hMove(1 << firsts5[mask]);
					mat.hMaskSet(row, col, 0);
				} else if (opts > 1) {
					// Preference runs diagonal, reference open, reference extend, read open, read
					// extend. Mask 17 takes the diagonal and stores 1, so a return to this cell
					// opens a reference gap.
					static const int order[5] = {16, 1, 4, 2, 8};
					int bit = 0;
					for (int b : order) {
						if (mask & b) {
							bit = b;
							break;
						}
					}
					move = hMove(bit);
					mat.hMaskSet(row, col, mask & ~bit);
					branch = true;
				} else {
					empty = true;
					canMoveThru = origMask == 0;
				}
			}
		}
		mat.setReportedThrough(row, col);
		if (!canMoveThru) {
			if (btFrames_.empty()) {
				res.reset();
				met.btFail++;
				return false;
			}
			// f refers into the list, so the frame is popped only after its last field has been
			// read.
			const DpNucFrame& f = btFrames_.back();
			// The frame holds the path length from before the branch cell was added, so the
			// resumed cell is appended again without a duplicate.
			btPath_.resize(f.ncells);
			ned.resize(f.nedits);
			row = f.row;
			col = f.col;
			gapCount = f.gaps;
			readGapCount = f.readGaps;
			refGapCount = f.refGaps;
			scoreVal = f.score.score();
			ns = f.score.ns();
			ct = f.cellType;
			btFrames_.pop_back();
			pos = rowPos(row, nseg);
			resumed = true;
			continue;
		}
		if (empty || row == 0) {
			btPath_.push_back(std::make_pair(row, col));
			// Rows above the last cell are trimmed; this is 0 when the walk reaches row 0.
			trimBeg = row;
			break;
		}
		if (branch) {
			// The frame must be saved before this cell's move changes the edits, the score or the
			// gap counts.
			btFrames_.expand();
			btFrames_.back().init(ned.size(), 0, btPath_.size(), row, col, gapCount, readGapCount,
			                      refGapCount, AlnScore(scoreVal, ns, (int64_t)gapCount), ct);
		}
		btPath_.push_back(std::make_pair(row, col));
		const int readC = (*rd_)[row];
		switch (move) {
		case BT_DIAG: {
			// A step scores the cell it leaves, so the last cell of the path is still unscored
			// when the loop ends.
			const int m = matchesEx(readC, refm);
			ct = SSE_MAT_H;
			if (m != 1) {
				ned.push_back(Edit((uint32_t)row, mask2dna[refm], "ACGTN"[readC], EDIT_TYPE_MM, true));
				scoreVal -= sc_->mm((*rd_)[rdi_ + row], refm, (*qu_)[rdi_ + row] - 33);
				if (m == -1) ns++;
			} else {
				scoreVal += sc_->match(30);
			}
			row--;
			col--;
			pos = upPos(pos, nseg);
			break;
		}
		case BT_REF_OPEN:
		case BT_REF_EXTEND:
			ned.push_back(Edit((uint32_t)row, '-', "ACGTN"[readC], EDIT_TYPE_REF_GAP, true));
			scoreVal -= move == BT_REF_OPEN ? rfgo : rfge;
			gapCount++;
			refGapCount++;
			ct = move == BT_REF_OPEN ? SSE_MAT_H : SSE_MAT_F;
			row--;
			pos = upPos(pos, nseg);
			break;
		default:
			// The gap uses up a column but no read row, and its edit is placed before read
			// position row + 1.
			ned.push_back(Edit((uint32_t)(row + 1), mask2dna[refm], '-', EDIT_TYPE_READ_GAP, true));
			scoreVal -= move == BT_READ_OPEN ? rdgo : rdge;
			gapCount++;
			readGapCount++;
			ct = move == BT_READ_OPEN ? SSE_MAT_H : SSE_MAT_E;
			col--;
			break;
		}
	}

	// The path must touch a core diagonal of the rectangle.
	bool core = false;
	// One cell on a core diagonal is enough. Adding triml converts to untrimmed diagonals: row 10,
	// column 14 and triml 3 give 7.
	for (size_t i = 0; i < btPath_.size() && !core; i++) {
		const int64_t diag =
		    (int64_t)btPath_[i].second - (int64_t)btPath_[i].first + dpRect_->triml;
		core = diag >= 0 && (uint64_t)dpRect_->corel <= (uint64_t)diag &&
		       (uint64_t)diag <= (uint64_t)dpRect_->corer;
	}
	if (!core) {
		res.reset();
		met.coreRej++;
		return false;
	}
	// The first cell enters as a diagonal step from outside the matrix.
	{
		const int readc = (*rd_)[rdi_ + row];
		const int refm = rf_[rfi_ + col];
		const int m = matchesEx(readc, refm);
		if (m != 1) {
			ned.push_back(Edit((uint32_t)row, mask2dna[refm], "ACGTN"[readc], EDIT_TYPE_MM, true));
			scoreVal -= sc_->mm(readc, refm, (*qu_)[rdi_ + row] - 33);
			if (m == -1) ns++;
		} else {
			scoreVal += sc_->match(30);
		}
	}
	// Tested only now because the first cell may itself add an N.
	if (ns > (int64_t)nCeil_) {
		res.reset();
		met.nRej++;
		return false;
	}
	// The score summed along the path must equal the score the candidate was found with.
	assert_eq(escore, scoreVal);
	(void)escore;
	// Edits were collected from the end of the alignment to its start.
	res.reverse();
	off = col;
	res.alres.setScore(AlnScore(scoreVal, ns, (int64_t)gapCount));
	setDpShape(res.alres, refIdx_, (int64_t)(off + rfi_) + dpRect_->refl, refLen_, fwStrand_,
	           nrow, trimBeg, trimEnd);
	size_t refNs = 0;
	// Counts every N column the alignment spans, including those under read gaps, whereas ns
	// counts aligned pairs with an N on either side.
	for (size_t i = col; i <= origCol; i++) {
		if (rf_[rfi_ + i] > 15) refNs++;
	}
	res.alres.setRefNs(refNs);
	met.btSucc++;
	return true;
}

// The random source is not used: the order of moves is fixed, so the same matrix with the same
// marks gives the same alignment.
bool SwAligner::backtraceNucleotidesLocalSseI16(int64_t escore, SwResult& res, size_t& off,
                                                size_t& ncells, size_t row, size_t col,
                                                RandomSource&) {
	return backtraceFull<LanesI16, true>(escore, res, off, ncells, row, col);
}

bool SwAligner::backtraceNucleotidesEnd2EndSseI16(int64_t escore, SwResult& res, size_t& off,
                                                  size_t& ncells, size_t row, size_t col,
                                                  RandomSource&) {
	return backtraceFull<LanesI16, false>(escore, res, off, ncells, row, col);
}

bool SwAligner::backtraceNucleotidesLocalSseU8(int64_t escore, SwResult& res, size_t& off,
                                               size_t& ncells, size_t row, size_t col,
                                               RandomSource&) {
	return backtraceFull<LanesU8, true>(escore, res, off, ncells, row, col);
}

// The lane type selects which matrix of the current strand is read, so it must be the width that
// the last fill used.
bool SwAligner::backtraceNucleotidesEnd2EndSseU8(int64_t escore, SwResult& res, size_t& off,
                                                 size_t& ncells, size_t row, size_t col,
                                                 RandomSource&) {
	return backtraceFull<LanesU8, false>(escore, res, off, ncells, row, col);
}
