// The re-fill steps of fill-mode backtraces: re-compute the block of cells
// between the current cell and the checkpoints before it (a triangle of
// anti-diagonals or a square below a kept row and right of a kept column),
// then walk back through it, recording the path as branches.

#include "aligner_bt.h"
#include "assert_helpers.h"
#include "limit.h"

namespace {

const int kInvalid = -32768;  // MIN_I16: no alignment reaches the cell

// A re-computed score as a 16-bit slot: scores beyond the range are
// treated as invalid.
int16_t slot(int v) { return (v < -32767 || v > 32767) ? (int16_t)kInvalid : (int16_t)v; }

// A checkpoint query's score as a 16-bit slot.
int16_t slot64(int64_t v) {
	return (v == MIN_I64 || v < -32767 || v > 32767) ? (int16_t)kInvalid : (int16_t)v;
}

// The move out of a cell in matrix hef by the fixed priority: in H the
// diagonal, then reference gaps, then read gaps, openings before
// extensions; in E and F the opening first.
int chooseMove(int mask, int hef) {
	static const int orderH[5] = {0, 3, 4, 1, 2};
	static const int orderE[2] = {5, 6};
	static const int orderF[2] = {7, 8};
	const int* order = hef == CP_H ? orderH : (hef == CP_E ? orderE : orderF);
	const int n = hef == CP_H ? 5 : 2;
	for (int i = 0; i < n; i++) {
		if (mask & (1 << order[i])) return order[i];
	}
	assert(false);
	return order[0];
}

// Stores a re-filled cell from its candidates: H is the best of the
// diagonal and the four gap moves (bits 0-4, every tied move's bit set), E
// and F the better of opening and extending (bits 5-6 and 7-8, both bits on
// a tie). Gap moves count only where the cell has a left (read gaps) or an
// upper (reference gaps) neighbour.
void refillCell(CpQuad& q, int diag, int eo, int ee, int fo, int fe, bool hasLeft, bool hasUp) {
	int best = diag, mask = 1;
	auto offer = [&](int cand, int bit) {
		if (cand > best) {
			best = cand;
			mask = 1 << bit;
		} else if (cand == best) {
			mask |= 1 << bit;
		}
	};
	if (hasLeft) {
		offer(eo, 1);
		offer(ee, 2);
	}
	if (hasUp) {
		offer(fo, 3);
		offer(fe, 4);
	}
	int e = eo, f = fo;
	if (hasLeft) {
		if (eo >= ee) {
			mask |= 1 << 5;
			if (eo == ee) mask |= 1 << 6;
		} else {
			e = ee;
			mask |= 1 << 6;
		}
	}
	if (hasUp) {
		if (fo >= fe) {
			mask |= 1 << 7;
			if (fo == fe) mask |= 1 << 8;
		} else {
			f = fe;
			mask |= 1 << 8;
		}
	}
	q.sc[CP_H] = slot(best);
	q.sc[CP_E] = slot(e);
	q.sc[CP_F] = slot(f);
	q.sc[3] = (int16_t)mask;
}

}  // namespace

bool BtBranchTracer::startWalk(int64_t row, int64_t col, size_t& curid) {
	if (!bs_.empty()) {
		curid = bs_.size() - 1;
		return true;
	}
	// The first step of a backtrace: the start cell becomes the root.
	if (!useCell(row, col)) return false;
	curid = bs_.alloc();
	bs_[curid].init(prob_, 0, 0, 0, row, col, Edit(), CP_H, true, false);
	return true;
}

void BtBranchTracer::triangleFill(int64_t rw, int64_t cl, int hef, int64_t targ,
                                  int64_t targ_final, RandomSource&, int64_t& row_new,
                                  int64_t& col_new, int& hef_new, int64_t& targ_new, bool& done,
                                  bool& abort) {
	assert(prob_.fill_ && prob_.usecp_);
	const Checkpointer& cp = *prob_.cper_;
	const Scoring& sc = *prob_.sc_;
	const bool local = !sc.monotone;
	const int64_t per = (int64_t)cp.per(), lomask = (int64_t)cp.lomask();
	const int64_t perpow2 = (int64_t)cp.perpow2();
	const int64_t nrow = (int64_t)cp.nrow();
	assert_geq(per, 2);
	const int64_t row0 = rw, col0 = cl;
	assert_lt(row0, (int64_t)prob_.rdlen_);
	assert_lt(col0, prob_.rflen_);
	const int64_t m = (row0 + col0) & lomask;
	const int64_t band = (row0 + col0) >> perpow2;
	triangleCells_.resize((size_t)m + 1);
	for (int64_t i = 0; i <= m; i++) triangleCells_[(size_t)i].resize((size_t)(m + 1 - i));
	const int rdgo = sc.readGapOpen(), rdge = sc.readGapExtend();
	const int rfgo = sc.refGapOpen(), rfge = sc.refGapExtend();
	const int64_t gbar = sc.gbar;
	const CpQuad* q1 = cp.qdiag1sPtr();
	const CpQuad* q2 = cp.qdiag2sPtr();
	// Cell (r, c) of the triangle or of the kept anti-diagonals before it.
	auto cellAt = [&](int64_t r, int64_t c) -> const CpQuad& {
		const int64_t a = r + c;
		if (a < band * per) {
			assert_geq(a, band * per - 2);
			const CpQuad* q = (a & lomask) == per - 2 ? q1 : q2;
			return q[(size_t)((a >> perpow2) * nrow + r)];
		}
		return triangleCells_[(size_t)(a - band * per)][(size_t)(col0 - c)];
	};

	for (int64_t i = 0; i <= m; i++) {
		for (int64_t j = 0; j <= m - i; j++) {
			const int64_t r = row0 - m + i + j, c = col0 - j;
			if (r < 0 || c < 0) continue;
			const bool gaps = r >= gbar && (int64_t)prob_.rdlen_ - 1 - r >= gbar;
			const int s = sc.score(prob_.rd_[r], prob_.rf_[c], prob_.qu_[r] - 33);
			int upH = kInvalid, upF = kInvalid, leftH = kInvalid, leftE = kInvalid;
			if (gaps && r > 0) {
				const CpQuad& up = cellAt(r - 1, c);
				if (up.sc[CP_H] != kInvalid) upH = up.sc[CP_H] - rfgo;
				if (up.sc[CP_F] != kInvalid) upF = up.sc[CP_F] - rfge;
				if (local) {
					if (upH != kInvalid && upH < 0) upH = 0;
					if (upF != kInvalid && upF < 0) upF = 0;
				}
			}
			if (gaps && c > 0) {
				const CpQuad& left = cellAt(r, c - 1);
				if (left.sc[CP_H] != kInvalid) leftH = left.sc[CP_H] - rdgo;
				if (left.sc[CP_E] != kInvalid) leftE = left.sc[CP_E] - rdge;
				if (local) {
					if (leftH != kInvalid && leftH < 0) leftH = 0;
					if (leftE != kInvalid && leftE < 0) leftE = 0;
				}
			}
			int d = 0;
			if (r >= 1 && c >= 1) d = cellAt(r - 1, c - 1).sc[CP_H];
			if (!local && c == 0 && r > 0) d = kInvalid;
			if (d != kInvalid) {
				d += s;
				if (local && d < 0) d = 0;
			}
			refillCell(triangleCells_[(size_t)i][(size_t)j], d, leftH, leftE, upH, upF, c > 0,
			           r > 0);
		}
	}
	assert_eq(targ, (int64_t)triangleCells_[(size_t)m][0].sc[hef]);
	(void)targ;
	(void)targ_final;

	int64_t rowc = rw, colc = cl;
	int hefc = hef;
	size_t curid = 0;
	if (!startWalk(rowc, colc, curid)) {
		abort = true;
		return;
	}
	while (true) {
		const int64_t k = (rowc + colc) & lomask;
		const CpQuad& cell = triangleCells_[(size_t)k][(size_t)(col0 - colc)];
		const int mask = cell.sc[3];
		assert_neq(0, mask);
		assert(!local || cell.sc[CP_H] > 0);
		takeMove(chooseMove(mask, hefc), rowc, colc, hefc, curid);
		if (rowc >= 0 && colc >= 0 && !useCell(rowc, colc)) {
			abort = true;
			return;
		}
		if (rowc < 0 || colc < 0) {
			done = true;
			addSolution(curid);
			return;
		}
		const int64_t bandNew = (rowc + colc) >> perpow2;
		if (bandNew == band) {
			const int64_t kn = (rowc + colc) & lomask;
			if (local && triangleCells_[(size_t)kn][(size_t)(col0 - colc)].sc[CP_H] == 0) {
				done = true;
				addSolution(curid);
				return;
			}
			continue;
		}
		assert_lt(bandNew, band);
		row_new = rowc;
		col_new = colc;
		hef_new = hefc;
		targ_new = cp.scoreTriangle((size_t)rowc, (size_t)colc, (size_t)hefc);
		done = false;
		if (local && targ_new == 0) {
			done = true;
			addSolution(curid);
		}
		return;
	}
}

void BtBranchTracer::squareFill(int64_t rw, int64_t cl, int hef, int64_t targ,
                                int64_t targ_final, RandomSource&, int64_t& row_new,
                                int64_t& col_new, int& hef_new, int64_t& targ_new, bool& done,
                                bool& abort) {
	assert(prob_.fill_ && prob_.usecp_);
	const Checkpointer& cp = *prob_.cper_;
	const Scoring& sc = *prob_.sc_;
	const bool local = !sc.monotone;
	const int64_t lomask = (int64_t)cp.lomask();
	assert_geq(cp.per(), (size_t)2);
	assert_geq(rw, 0);
	assert_geq(cl, 0);
	assert_lt(rw, (int64_t)prob_.rdlen_);
	assert_lt(cl, prob_.rflen_);
	const int64_t yoff = rw - (rw & lomask), xoff = cl - (cl & lomask);
	const int64_t height = (rw & lomask) + 1, width = (cl & lomask) + 1;
	squareCells_.resize((size_t)(width * height));
	const int rdgo = sc.readGapOpen(), rdge = sc.readGapExtend();
	const int rfgo = sc.refGapOpen(), rfge = sc.refGapExtend();
	const int64_t gbar = sc.gbar;
	auto at = [&](int64_t y, int64_t x) -> CpQuad& {
		return squareCells_[(size_t)((y - yoff) * width + (x - xoff))];
	};
	for (int64_t y = yoff; y <= rw; y++) {
		const int code = prob_.rd_[y];
		const int q = prob_.qu_[y] - 33;
		const bool gaps = y >= gbar && (int64_t)prob_.rdlen_ - y - 1 >= gbar;
		for (int64_t x = xoff; x <= cl; x++) {
			const int dsc = sc.score(code, prob_.rf_[x], q);
			int ul;
			if (y == 0) ul = 0;
			else if (x == 0) ul = local ? 0 : kInvalid;
			else if (y == yoff) ul = slot64(cp.scoreSquare((size_t)y - 1, (size_t)x - 1, CP_H));
			else if (x == xoff) ul = slot64(cp.scoreSquare((size_t)y - 1, (size_t)x - 1, CP_H));
			else ul = at(y - 1, x - 1).sc[CP_H];
			int leftH = kInvalid, leftE = kInvalid, upH = kInvalid, upF = kInvalid;
			if (x > 0) {
				if (x == xoff) {
					leftH = slot64(cp.scoreSquare((size_t)y, (size_t)x - 1, CP_H));
					leftE = slot64(cp.scoreSquare((size_t)y, (size_t)x - 1, CP_E));
				} else {
					leftH = at(y, x - 1).sc[CP_H];
					leftE = at(y, x - 1).sc[CP_E];
				}
			}
			if (y > 0) {
				if (y == yoff) {
					upH = slot64(cp.scoreSquare((size_t)y - 1, (size_t)x, CP_H));
					upF = slot64(cp.scoreSquare((size_t)y - 1, (size_t)x, CP_F));
				} else {
					upH = at(y - 1, x).sc[CP_H];
					upF = at(y - 1, x).sc[CP_F];
				}
			}
			int diag = kInvalid;
			if (ul != kInvalid) {
				diag = ul + dsc;
				if (local && diag < 0) diag = 0;
			}
			int eo = kInvalid, ee = kInvalid, fo = kInvalid, fe = kInvalid;
			if (gaps) {
				if (x > 0 && leftH != kInvalid) eo = leftH - rdgo;
				if (x > 0 && leftE != kInvalid) ee = leftE - rdge;
				if (y > 0 && upH != kInvalid) fo = upH - rfgo;
				if (y > 0 && upF != kInvalid) fe = upF - rfge;
				if (local) {
					if (eo < 0) eo = 0;
					if (ee < 0) ee = 0;
					if (fo < 0) fo = 0;
					if (fe < 0) fe = 0;
				}
			}
			refillCell(at(y, x), diag, eo, ee, fo, fe, x > 0, y > 0);
		}
	}
	assert_eq(targ, (int64_t)at(rw, cl).sc[hef]);
	(void)targ;
	(void)targ_final;

	int64_t row = rw, col = cl;
	int hefc = hef;
	size_t curid = 0;
	if (!startWalk(row, col, curid)) {
		abort = true;
		return;
	}
	while (true) {
		const int mask = at(row, col).sc[3];
		const int move = chooseMove(mask, hefc);
		const bool diagOrRead = move == 0 || move == 1 || move == 2 || move == 5 || move == 6;
		const bool diagOrRef = move == 0 || move == 3 || move == 4 || move == 7 || move == 8;
		const bool xexit = diagOrRead && col == xoff;
		const bool yexit = diagOrRef && row == yoff;
		takeMove(move, row, col, hefc, curid);
		if (row >= 0 && col >= 0 && !useCell(row, col)) {
			abort = true;
			return;
		}
		if (col < 0 || row < 0 || (local && !xexit && !yexit && at(row, col).sc[CP_H] == 0)) {
			done = true;
			addSolution(curid);
			return;
		}
		if (xexit || yexit) {
			row_new = row;
			col_new = col;
			hef_new = hefc;
			targ_new = cp.scoreSquare((size_t)row, (size_t)col, (size_t)hefc);
			done = false;
			if (local && targ_new == 0) {
				done = true;
				addSolution(curid);
			}
			return;
		}
	}
}
