/*
 * Recovers alignments by walking back from an end cell towards the first read row, as a tree of
 * branches that each hold at most one edit and a run of diagonal cells. initRef sets read and
 * reference, initBt picks the end cell and target score, and nextAlignment then looks for results.
 * Without filling, queued branches sprout gapped children until one meets the target; with
 * filling, the path is traced within initBt. A solution is followed through parent ids to the root
 * to collect its edits. Recorded diagonal spans survive initBt and are cleared by initRef.
 */
#include "aligner_bt.h"

#include <algorithm>

#include "alphabet.h"
#include "assert_helpers.h"
#include "limit.h"

namespace {
const int kDpMemCat = 6;  // dynamic programming
}

// ---------------------------------------------------------------- problem

void BtBranchProblem::reset() {
	rd_ = qu_ = rf_ = nullptr;
	rdlen_ = 0;
	rflen_ = treflen_ = refid_ = refoff_ = 0;
	fw_ = false;
	rect_ = nullptr;
	row_ = col_ = 0;
	targ_ = 0;
	cper_ = nullptr;
	fill_ = usecp_ = false;
	sc_ = nullptr;
	nceil_ = 0;
}

void BtBranchProblem::initRef(const char* rd, const char* qu, size_t rdlen, const char* rf,
                              int64_t rflen, int64_t treflen, int64_t refid, int64_t refoff,
                              bool fw, const DPRect* rect, Checkpointer* cper, const Scoring* sc,
                              size_t nceil) {
	rd_ = rd;
	qu_ = qu;
	rdlen_ = rdlen;
	rf_ = rf;
	rflen_ = rflen;
	treflen_ = treflen;
	refid_ = refid;
	refoff_ = refoff;
	fw_ = fw;
	rect_ = rect;
	cper_ = cper;
	sc_ = sc;
	nceil_ = nceil;
}

void BtBranchProblem::initBt(size_t row, size_t col, bool fill, bool usecp, int64_t targ) {
	row_ = row;
	col_ = col;
	fill_ = fill;
	usecp_ = usecp;
	targ_ = targ;
	assert(!fill_ || usecp_);
}

// ----------------------------------------------------------------- branch

void BtBranch::reset() {
	parentId_ = 0;
	score_st_ = score_en_ = 0;
	len_ = 0;
	row_ = col_ = 0;
	curtailed_ = false;
	e_.reset();
}

// Starts a branch at (row, col) with score already charged for e. The walk goes up and left, so
// score_en_ keeps the starting total while score_st_ grows by the bonus of each match. With extend
// false no matches are taken here, and takeMove lengthens the branch later.
void BtBranch::init(const BtBranchProblem& prob, size_t parentId, int64_t penalty, int64_t score,
                    int64_t row, int64_t col, Edit e, int hef, bool root, bool extend) {
	assert_range((int64_t)0, (int64_t)prob.rdlen_ - 1, row);
	assert_range((int64_t)0, prob.rflen_ - 1, col);
	parentId_ = parentId;
	penalty_ = penalty;
	score_st_ = score_en_ = score;
	row_ = row;
	col_ = col;
	e_ = e;
	root_ = root;
	assert(!root || parentId == 0);
	int64_t r = row, c = col;
	// A mismatch occupies its own cell, so it is consumed before matches are tried; after a gap
	// edit (row, col) is already the next cell, and len_ can stay 0.
	if (e.inited() && e.isMismatch()) {
		r--;
		c--;
	}
	curtailed_ = false;
	if (extend) {
		const int64_t bonus = prob.sc_->match();
		while (r >= 0 && c >= 0) {
			const int rdc = prob.rd_[r];
			const int rfm = prob.rf_[c];
			if (!(rdc <= 3 && rfm <= 15 && ((rfm >> rdc) & 1) != 0)) break;
			score_st_ += bonus;
			if (prob.usecp_ && r - 1 >= 0 && c - 1 >= 0 &&
			    prob.cper_->keeps((size_t)(r - 1), (size_t)(c - 1), (size_t)hef)) {
				const int64_t cp = prob.cper_->keptScore((size_t)(r - 1), (size_t)(c - 1), (size_t)hef);
				if (cp != MIN_I64 && score_st_ + cp < prob.targ_) {
					// No path through the next cell reaches the target.
					curtailed_ = true;
					break;
				}
			}
			r--;
			c--;
		}
	}
	len_ = (size_t)(row - r);
	assert_leq(len_, (size_t)row_ + 1);
	assert_leq(len_, (size_t)col_ + 1);
}

bool BtBranch::isSolution(const BtBranchProblem& prob) const {
	const bool monotone = prob.sc_->monotone;
	return score_st_ == prob.targ_ && (!monotone || endsInFirstRow());
}

// Bounds what the branch can still reach if the remaining rows all match: row_ 20 and len_ 5 leave
// 16 rows, so with a bonus of 2 a score of 10 can grow to 42, and a target of 45 fails. Once row 0
// is used up, only a solution passes.
bool BtBranch::isValid(const BtBranchProblem& prob) const {
	const int64_t floor = prob.sc_->monotone ? MIN_I64 : 0;
	if (score_st_ < floor) return false;
	if (isSolution(prob)) return true;
	if (len_ > (size_t)row_) return false;
	const int64_t bonus = prob.sc_->match();
	return score_st_ + bonus * (int64_t)((size_t)row_ + 1 - len_) >= prob.targ_;
}

// Branches overlap when they share a diagonal and their row ranges meet, an empty branch counting
// as one cell. Row 20 with length 5 covers 16 to 20 and row 17 with length 3 covers 15 to 17, so
// these do.
bool BtBranch::overlap(const BtBranchProblem& prob, const BtBranch& o) const {
	assert_lt((size_t)row_, prob.rdlen_);
	assert_lt((size_t)o.row_, prob.rdlen_);
	const int64_t d1 = (int64_t)prob.rdlen_ - row_ - 1 + col_;
	const int64_t d2 = (int64_t)prob.rdlen_ - o.row_ - 1 + o.col_;
	if (d1 != d2) return false;
	const int64_t lo1 = len_ == 0 ? row_ : row_ + 1 - (int64_t)len_;
	const int64_t lo2 = o.len_ == 0 ? o.row_ : o.row_ + 1 - (int64_t)o.len_;
	return lo1 <= o.row_ && lo2 <= row_;
}

// Puts the branch that got nearest the first row ahead, then the higher score; the other keys
// settle ties. Full equality gives false, as a strict ordering needs.
bool BtBranch::operator<(const BtBranch& o) const {
	if (uppermostRow() != o.uppermostRow()) return uppermostRow() < o.uppermostRow();
	if (score_st_ != o.score_st_) return score_st_ > o.score_st_;
	if (row_ != o.row_) return row_ < o.row_;
	if (col_ != o.col_) return col_ > o.col_;
	if (parentId_ != o.parentId_) return parentId_ > o.parentId_;
	return false;
}

// ----------------------------------------------------------------- tracer

BtBranchTracer::BtBranchTracer()
    : bs_(0), diagSpans_(kDpMemCat), usedCells_(kDpMemCat), aCurrent_(true), cursor_(0),
      fillRow_(0), fillCol_(0), useTriangle_(false), triangleCells_(0), seen_(0) {}

void BtBranchTracer::initRef(const char* rd, const char* qu, size_t rdlen, const char* rf,
                             size_t rflen, int64_t treflen, int64_t refid, int64_t refoff,
                             bool fw, const DPRect* rect, Checkpointer* cper, const Scoring& sc,
                             size_t nceil) {
	prob_.initRef(rd, qu, rdlen, rf, (int64_t)rflen, treflen, refid, refoff, fw, rect, cper, &sc,
	              nceil);
	// Diagonals are numbered rdlen - row - 1 + col, which is 0 at the bottom left corner; 100 read
	// rows and 150 columns need 249 of them.
	const size_t ndiag = rdlen + rflen - 1;
	diagSpans_.resize(0);
	for (size_t i = 0; i < ndiag; i++) {
		diagSpans_.expand();
		diagSpans_[diagSpans_.size() - 1].clear();
	}
	while (usedCells_.size() < rflen) usedCells_.expand();
	for (size_t i = 0; i < rflen; i++) {
		usedCells_[i].setCat(kDpMemCat);
		usedCells_[i].clear();
	}
}

void BtBranchTracer::addSolution(size_t id) {
	assert(bs_[id].isSolution(prob_));
	solutions_.push_back(id);
}

void BtBranchTracer::add(size_t id) {
	assert(!bs_[id].isSolution(prob_));
	unsorted_.push_back(std::make_pair(bs_[id].score_st_, id));
}

// Merges new branches into the unread rest of the current list, writing to the other list and then
// swapping their roles; ids before cursor_ were already handed out and are dropped. New branches
// are first put in order of falling score, and on a tie in the merge the queued one goes first.
void BtBranchTracer::flushUnsorted() {
	if (unsorted_.empty()) return;
	unsorted_.sort();
	unsorted_.reverse();
	EList<size_t>& cur = aCurrent_ ? sortedA_ : sortedB_;
	EList<size_t>& other = aCurrent_ ? sortedB_ : sortedA_;
	other.clear();
	size_t i = cursor_, j = 0;
	while (i < cur.size() || j < unsorted_.size()) {
		const bool takeNew =
		    j < unsorted_.size() &&
		    (i >= cur.size() || bs_[unsorted_[j].second] < bs_[cur[i]]);
		if (takeNew) {
			other.push_back(unsorted_[j++].second);
		} else {
			other.push_back(cur[i++]);
		}
	}
	aCurrent_ = !aCurrent_;
	cursor_ = 0;
	unsorted_.clear();
}

size_t BtBranchTracer::best(RandomSource&) {
	assert(!empty());
	flushUnsorted();
	EList<size_t>& cur = aCurrent_ ? sortedA_ : sortedB_;
	assert_lt(cursor_, cur.size());
	return cur[cursor_++];
}

// Without fill, only the root is stored, as a solution or in the queue. With fill, each round goes
// on from the cell, hef and target the last one left, until done or abort is set.
void BtBranchTracer::initBt(int64_t escore, size_t row, size_t col, bool fill, bool usecp,
                            bool useTriangle, RandomSource& rnd) {
	prob_.initBt(row, col, fill, usecp, escore);
	unsorted_.clear();
	solutions_.clear();
	sortedA_.clear();
	sortedB_.clear();
	cursor_ = 0;
	fillRow_ = row;
	fillCol_ = col;
	useTriangle_ = useTriangle;
	bs_.clear();
	if (!fill) {
		size_t id = bs_.alloc();
		bs_[id].init(prob_, 0, 0, 0, (int64_t)row, (int64_t)col, Edit(), CP_H, true, true);
		if (bs_[id].isSolution(prob_)) addSolution(id);
		else add(id);
	} else {
		int64_t r = (int64_t)fillRow_, c = (int64_t)fillCol_, targ = escore;
		int hef = CP_H;
		bool done = false, abort = false;
		while (!done && !abort) {
			if (useTriangle_) {
				triangleFill(r, c, hef, targ, escore, rnd, r, c, hef, targ, done, abort);
			} else {
				squareFill(r, c, hef, targ, escore, rnd, r, c, hef, targ, done, abort);
			}
			assert(done || abort || (r >= 0 && c >= 0));
		}
	}
	seen_.clear();
}

bool BtBranchTracer::nextAlignment(size_t maxiter, SwResult& res, size_t& off, size_t& nrej,
                                   size_t& niter, RandomSource& rnd) {
	if (prob_.fill_) return nextAlignmentFill(maxiter, res, off, nrej, niter, rnd);
	return nextAlignmentBacktrace(maxiter, res, off, nrej, niter, rnd);
}

bool BtBranchTracer::nextAlignmentFill(size_t, SwResult& res, size_t& off, size_t& nrej,
                                       size_t&, RandomSource& rnd) {
	assert(prob_.inited());
	assert(!emptySolution());
	bool success = false;
	if (trySolutions(false, res, off, nrej, rnd, success)) return success;
	return false;
}

// Checks for solutions before each expansion, so one found by addOffshoots is tried before another
// branch is opened, and expands at most maxiter branches. False can also mean that the solutions
// at hand were rejected while branches are still queued; the queue is kept, so a later call can go
// on.
bool BtBranchTracer::nextAlignmentBacktrace(size_t maxiter, SwResult& res, size_t& off,
                                            size_t& nrej, size_t& niter, RandomSource& rnd) {
	assert(prob_.inited());
	assert(!empty() || !emptySolution());
	bool success = false;
	niter = 0;
	while (!empty()) {
		if (trySolutions(true, res, off, nrej, rnd, success)) return success;
		if (niter++ >= maxiter) break;
		size_t id = best(rnd);
		assert(!seen_.contains(id));
		seen_.insert(id);
		addOffshoots(id);
	}
	if (trySolutions(true, res, off, nrej, rnd, success)) return success;
	return false;
}

// The child is built first, because its reach is known only after init; a hopeless one is popped
// again, which works because it is the newest in bs_.
void BtBranchTracer::examineBranch(int64_t row, int64_t col, const Edit& e, int64_t penalty,
                                   int64_t score, size_t parentId) {
	size_t id = bs_.alloc();
	bs_[id].init(prob_, parentId, penalty, score, row, col, e, CP_H, false, true);
	if (bs_[id].isSolution(prob_)) {
		addSolution(id);
	} else if (bs_[id].isValid(prob_)) {
		add(id);
	} else {
		bs_.pop();
	}
}

// Tries gaps at each cell of the branch, from its lower right end upwards. score is the total
// before cell i is consumed, and a child must stay at or above the floor and still be able to
// reach the target if the remaining rows all match.
void BtBranchTracer::addOffshoots(size_t id) {
	const BtBranch b = bs_[id];  // copied: the arena may grow below
	const Scoring& sc = *prob_.sc_;
	int64_t score = b.score_en_;
	const int64_t m = sc.match();
	const int64_t floor = sc.monotone ? MIN_I64 : 0;
	const size_t g = (size_t)(int64_t)sc.gbar;
	const int64_t rdgo = sc.readGapOpen(), rdge = sc.readGapExtend();
	const int64_t rfgo = sc.refGapOpen(), rfge = sc.refGapExtend();
	for (size_t i = 0; i < b.len_; i++) {
		const int64_t row = b.row_ - (int64_t)i, col = b.col_ - (int64_t)i;
		const int64_t bonus = (row + 1) * m;
		// Gaps stay g rows clear of both read ends: with 100 bases and g 4, rows 4 to 95 qualify.
		if ((size_t)row >= g && prob_.rdlen_ - (size_t)row - 1 >= g) {
			if (col > 0) {
				const bool ext = i == 0 && b.e_.inited() && b.e_.isReadGap();
				const int64_t pen = ext ? rdge : rdgo;
				bool pruned = false;
				if (prob_.usecp_ && prob_.cper_->keeps((size_t)row, (size_t)col - 1, CP_H)) {
					const int64_t cp = prob_.cper_->keptScore((size_t)row, (size_t)col - 1, CP_H);
					// The kept score may belong to a path that pays for opening this same gap
					// again, so the difference between opening and extending is given back. With
					// opening 8, extending 3, cp 50, score 40 and target 90, 50 + 5 + 40 - 8 is 87
					// and the child is pruned.
					pruned = cp == MIN_I64 || cp + (rdgo - rdge) + score - pen < prob_.targ_;
				}
				if (!pruned && score - pen >= floor && score - pen + bonus >= prob_.targ_) {
					// A read gap sits before read position row + 1 and uses up reference column
					// col, so the child goes on in the same row at col - 1.
					Edit e((uint32_t)(row + 1), mask2dna[(int)prob_.rf_[col]], '-',
					       EDIT_TYPE_READ_GAP, true);
					examineBranch(row, col - 1, e, pen, score - pen, id);
				}
			}
			if (row > 0) {
				const bool ext = i == 0 && b.e_.inited() && b.e_.isRefGap();
				const int64_t pen = ext ? rfge : rfgo;
				bool pruned = false;
				if (prob_.usecp_ && prob_.cper_->keeps((size_t)row - 1, (size_t)col, CP_H)) {
					const int64_t cp = prob_.cper_->keptScore((size_t)row - 1, (size_t)col, CP_H);
					pruned = cp == MIN_I64 || cp + (rfgo - rfge) + score - pen < prob_.targ_;
				}
				if (!pruned && score - pen >= floor && score - pen + bonus >= prob_.targ_) {
					Edit e((uint32_t)row, '-', "ACGTN"[(int)prob_.rd_[row]], EDIT_TYPE_REF_GAP,
					       true);
					examineBranch(row - 1, col, e, pen, score - pen, id);
				}
			}
		}
		score += m;
	}
}

// Returns whether there were solutions to try; success tells whether one was accepted. An accepted
// solution stays in the list, and with lookForOlap a later call turns it down, since its cells are
// then on record.
bool BtBranchTracer::trySolutions(bool lookForOlap, SwResult& res, size_t& off, size_t& nrej,
                                  RandomSource& rnd, bool& success) {
	if (solutions_.empty()) return false;
	for (size_t i = 0; i < solutions_.size(); i++) {
		if (trySolution(solutions_[i], lookForOlap, res, off, nrej, rnd) == 2) {
			success = true;
			return true;
		}
	}
	solutions_.clear();
	success = false;
	return true;
}

// Returns 2 for an accepted solution, 1 for an overlap, 3 for too many Ns and 4 for a path that
// misses the core diagonals; all but 2 reset res and add to nrej.
int BtBranchTracer::trySolution(size_t id, bool lookForOlap, SwResult& res, size_t& off,
                                size_t& nrej, RandomSource&) {
	EditList& ned = res.alres.ned();
	ned.clear();
	int64_t ns = 0, ngap = 0, refns = 0;
	for (size_t cur = id;; cur = bs_[cur].parentId_) {
		const Edit& e = bs_[cur].e_;
		if (e.inited()) {
			if (e.isMismatch() && (e.qchr == 'N' || e.chr == 'N')) ns++;
			else if (e.isReadGap() || e.isRefGap()) ngap++;
			if (e.chr == 'N') refns++;
			ned.push_back(e);
		}
		if (bs_[cur].root_) break;
	}
	if (ns > (int64_t)prob_.nceil_) {
		res.reset();
		nrej++;
		return 3;
	}
	bool core = false, olap = false;
	const BtBranch* child = nullptr;
	for (size_t cur = id;; cur = bs_[cur].parentId_) {
		const BtBranch& b = bs_[cur];
		const int64_t d = b.col_ - b.row_ + prob_.rect_->triml;
		if (d >= 0 && (uint64_t)prob_.rect_->corel <= (uint64_t)d &&
		    (uint64_t)d <= (uint64_t)prob_.rect_->corer) {
			core = true;
		}
		if (lookForOlap) {
			size_t lo = 0, hi = 0;
			if (b.len_ > 0) {
				lo = (size_t)b.row_ + 1 - b.len_;
				hi = (size_t)b.row_ + 1;
			} else if (child == nullptr || child->len_ == 0) {
				lo = (size_t)b.row_;
				hi = lo + 1;
			}
			if (hi > lo) {
				const size_t diag = prob_.rdlen_ - (size_t)b.row_ - 1 + (size_t)b.col_;
				EList<std::pair<size_t, size_t> >& spans = diagSpans_[diag];
				bool widened = false;
				// Spans are half-open: [10, 20) met by [15, 25) is an overlap and grows to [10,
				// 25). Met by [20, 25) it only grows, and the search goes on, since a further span
				// may still overlap. Spans are updated even if the path is then rejected.
				for (size_t k = 0; k < spans.size(); k++) {
					std::pair<size_t, size_t>& s = spans[k];
					if (lo < s.second && s.first < hi) {
						olap = true;
						s.first = std::min(s.first, lo);
						s.second = std::max(s.second, hi);
						widened = true;
						break;
					}
					if (s.second == lo || hi == s.first) {
						s.first = std::min(s.first, lo);
						s.second = std::max(s.second, hi);
						widened = true;
					}
				}
				if (!widened) spans.push_back(std::make_pair(lo, hi));
			}
		}
		child = &b;
		if (b.root_) break;
	}
	if (olap || !core) {
		res.reset();
		nrej++;
		return olap ? 1 : 4;
	}
	const BtBranch& s = bs_[id];
	off = s.leftmostCol();
	res.alres.setScore(AlnScore(prob_.targ_, ns, ngap));
	res.alres.setRefNs((size_t)refns);
	const size_t top = s.uppermostRow();
	const size_t bottom = prob_.rdlen_ - prob_.row_ - 1;
	setDpShape(res.alres, prob_.refid_, (int64_t)off + prob_.refoff_ + prob_.rect_->refl,
	           prob_.treflen_, prob_.fw_, prob_.rdlen_, top, bottom);
	return 2;
}

bool BtBranchTracer::useCell(int64_t row, int64_t col) {
	assert_lt((size_t)col, usedCells_.size());
	return usedCells_[(size_t)col].insert((size_t)row);
}

// Applies one traceback step. Move 0 is diagonal; 3, 4, 7 and 8 put a gap in the reference, the
// others one in the read. hef becomes the matrix to go on in: H after 0, 1, 3, 5 and 7, F after 4
// and 8, E otherwise.
void BtBranchTracer::takeMove(int move, int64_t& row, int64_t& col, int& hef, size_t& curid) {
	const Scoring& sc = *prob_.sc_;
	const int code = prob_.rd_[row];
	const int mask = prob_.rf_[col];
	const int q = prob_.qu_[row] - 33;
	const int64_t curScore = bs_[curid].score_st_;
	const size_t curLen = bs_[curid].len_;
	const Edit curEdit = bs_[curid].e_;
	if (move == 0) {
		if (code <= 3 && mask <= 15 && ((mask >> code) & 1) != 0) {
			bs_[curid].len_++;
			bs_[curid].score_st_ += sc.match();
		} else {
			const int64_t s = sc.score(code, mask, q);
			assert_lt(s, 0);
			Edit e((uint32_t)row, mask2dna[mask], "ACGTN"[code], EDIT_TYPE_MM, true);
			// A root without cells is restarted with the mismatch as its own edit instead of
			// getting a child, and keeps the root mark that ends the parent walk.
			if (curid == 0 && curLen == 0) {
				bs_[0].init(prob_, 0, -s, curScore + s, row, col, e, hef, true, false);
			} else {
				size_t id = bs_.alloc();
				bs_[id].init(prob_, curid, -s, curScore + s, row, col, e, hef, false, false);
				curid = id;
			}
		}
		row--;
		col--;
		hef = CP_H;
		return;
	}
	if (move == 3 || move == 4 || move == 7 || move == 8) {
		// A gap is extended only if the last step was the same kind of gap. With a constant part
		// of 5 and a linear part of 3, its first position costs 8 and the next one 3.
		const bool ext = curLen == 0 && curEdit.inited() && curEdit.isRefGap();
		const int64_t pen = ext ? sc.refGapExtend() : sc.refGapOpen();
		Edit e((uint32_t)row, '-', "ACGTN"[code], EDIT_TYPE_REF_GAP, true);
		size_t id = bs_.alloc();
		bs_[id].init(prob_, curid, pen, curScore - pen, row - 1, col, e, hef, false, false);
		curid = id;
		row--;
		hef = (move == 3 || move == 7) ? CP_H : CP_F;
		return;
	}
	const bool ext = curLen == 0 && curEdit.inited() && curEdit.isReadGap();
	const int64_t pen = ext ? sc.readGapExtend() : sc.readGapOpen();
	Edit e((uint32_t)(row + 1), mask2dna[mask], '-', EDIT_TYPE_READ_GAP, true);
	size_t id = bs_.alloc();
	bs_[id].init(prob_, curid, pen, curScore - pen, row, col - 1, e, hef, false, false);
	curid = id;
	col--;
	hef = (move == 1 || move == 5) ? CP_H : CP_E;
}
