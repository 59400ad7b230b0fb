#ifndef TOVRA_ALIGNER_BT_H_
#define TOVRA_ALIGNER_BT_H_

// The backtracer of checkpointed dynamic-programming problems. From one
// candidate cell it recovers one alignment path, either by re-filling the
// matrix between checkpoints one block at a time (fill mode: triangles or
// squares, as the checkpoints were stored) or by a branch-and-bound search
// over straight pieces of path (branch mode). Paths of one window never
// share cells: fill mode remembers every cell entered, branch mode every
// diagonal span of the solutions it tried.
//
// Rows are read positions (row 0 at the top), columns window positions; a
// backtrace moves towards row 0 and column 0, accumulating the score from
// the start cell.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "checkpointer.h"
#include "dp_framer.h"
#include "ds.h"
#include "edit.h"
#include "efactory.h"
#include "random_source.h"
#include "scoring.h"
#include "sw_candidates.h"

// One backtrace: the read and window of the problem, where the window lies,
// the rectangle, checkpoints and scoring, and the start cell with its
// target score. Owns nothing.
struct BtBranchProblem {
	BtBranchProblem() { reset(); }

	void reset();

	void initRef(const char* rd, const char* qu, size_t rdlen, const char* rf, int64_t rflen,
	             int64_t treflen, int64_t refid, int64_t refoff, bool fw, const DPRect* rect,
	             Checkpointer* cper, const Scoring* sc, size_t nceil);

	void initBt(size_t row, size_t col, bool fill, bool usecp, int64_t targ);

	bool inited() const { return rd_ != nullptr; }
	int64_t treflen() const { return treflen_; }

	const char* rd_;  // read codes 0-4, one per row
	const char* qu_;  // Phred+33 qualities
	size_t rdlen_;
	const char* rf_;  // window masks 1-16, one per column
	int64_t rflen_;
	int64_t treflen_;  // length of the whole reference sequence
	int64_t refid_;
	int64_t refoff_;  // offset of column 0 from the rectangle's refl
	bool fw_;
	const DPRect* rect_;
	size_t row_;  // start cell
	size_t col_;
	int64_t targ_;  // score of the start cell
	Checkpointer* cper_;
	bool fill_;   // re-fill between checkpoints
	bool usecp_;  // checkpoints may be consulted
	const Scoring* sc_;
	size_t nceil_;
};

// A straight piece of a backtrace path: an optional edit at its lower-right
// end, then up and left along one diagonal a run of matching cells.
struct BtBranch {
	BtBranch() : penalty_(0), root_(false) { reset(); }

	void reset();

	// Sets the branch up; with extend, walks its run of matches up the
	// diagonal, stopping early where checkpoints show the target cannot be
	// reached through the next cell.
	void init(const BtBranchProblem& prob, size_t parentId, int64_t penalty, int64_t score,
	          int64_t row, int64_t col, Edit e, int hef, bool root, bool extend);

	bool isSolution(const BtBranchProblem& prob) const;
	bool endsInFirstRow() const { return len_ == (size_t)row_ + 1; }
	bool isValid(const BtBranchProblem& prob) const;
	bool overlap(const BtBranchProblem& prob, const BtBranch& o) const;
	bool operator<(const BtBranch& o) const;

	size_t uppermostRow() const { return (size_t)row_ + 1 - len_; }
	size_t leftmostCol() const { return (size_t)col_ + 1 - len_; }

	size_t parentId_;
	int64_t penalty_;   // the edit's penalty, positive
	int64_t score_st_;  // score at the upper-left end
	int64_t score_en_;  // score at the lower-right end, after the edit
	size_t len_;        // cells: the mismatch cell, if any, and the matches
	int64_t row_;       // lower-right cell
	int64_t col_;
	Edit e_;
	bool root_;
	bool curtailed_;  // the run stopped at a checkpoint bound
};

class BtBranchTracer {
public:
	BtBranchTracer();

	// One window: the aligned read strand, its qualities, the window's masks
	// from its first column, the reference and rectangle, the checkpoints,
	// scoring and N ceiling. Forgets every cell and span used so far.
	void initRef(const char* rd, const char* qu, size_t rdlen, const char* rf, size_t rflen,
	             int64_t treflen, int64_t refid, int64_t refoff, bool fw, const DPRect* rect,
	             Checkpointer* cper, const Scoring& sc, size_t nceil);

	// One backtrace from (row, col) with target score escore. In fill mode
	// the re-fill runs to its end here, queueing a solution unless it ran
	// into a used cell.
	void initBt(int64_t escore, size_t row, size_t col, bool fill, bool usecp, bool useTriangle,
	            RandomSource& rnd);

	// Turns the queued solutions (fill mode) or the search (branch mode)
	// into an alignment in res; off receives its leftmost column, nrej the
	// number of rejected solutions, niter the branch-mode passes.
	bool nextAlignment(size_t maxiter, SwResult& res, size_t& off, size_t& nrej, size_t& niter,
	                   RandomSource& rnd);

	bool inited() const { return prob_.inited(); }
	bool emptySolution() const { return solutions_.empty(); }
	size_t sizeSolution() const { return solutions_.size(); }
	void addSolution(size_t id);
	bool empty() const { return size() == 0; }
	size_t size() const {
		return unsorted_.size() + (aCurrent_ ? sortedA_.size() : sortedB_.size()) - cursor_;
	}

	// One re-fill step from cell (rw, cl) in matrix hef with score targ;
	// writes where the next step starts, or sets done (solution queued) or
	// abort (a used cell was entered).
	void triangleFill(int64_t rw, int64_t cl, int hef, int64_t targ, int64_t targ_final,
	                  RandomSource& rnd, int64_t& row_new, int64_t& col_new, int& hef_new,
	                  int64_t& targ_new, bool& done, bool& abort);
	void squareFill(int64_t rw, int64_t cl, int hef, int64_t targ, int64_t targ_final,
	                RandomSource& rnd, int64_t& row_new, int64_t& col_new, int& hef_new,
	                int64_t& targ_new, bool& done, bool& abort);

	const BtBranchProblem& prob() const { return prob_; }

private:
	void add(size_t id);
	size_t best(RandomSource& rnd);
	void flushUnsorted();
	void examineBranch(int64_t row, int64_t col, const Edit& e, int64_t penalty, int64_t score,
	                   size_t parentId);
	void addOffshoots(size_t id);
	bool trySolutions(bool lookForOlap, SwResult& res, size_t& off, size_t& nrej,
	                  RandomSource& rnd, bool& success);
	int trySolution(size_t id, bool lookForOlap, SwResult& res, size_t& off, size_t& nrej,
	                RandomSource& rnd);
	bool nextAlignmentFill(size_t maxiter, SwResult& res, size_t& off, size_t& nrej,
	                       size_t& niter, RandomSource& rnd);
	bool nextAlignmentBacktrace(size_t maxiter, SwResult& res, size_t& off, size_t& nrej,
	                            size_t& niter, RandomSource& rnd);

	// Records that a fill-mode walk entered (row, col); false when an earlier
	// walk of the window already did.
	bool useCell(int64_t row, int64_t col);

	// The current branch of a fill-mode walk at (row, col): the root, made
	// there on the first step of a backtrace, or the last branch made; false
	// when the start cell was used by an earlier backtrace.
	bool startWalk(int64_t row, int64_t col, size_t& curid);

	// The walk's move from one re-filled cell, shared by both re-fill steps:
	// grows or adds branches and moves (row, col, hef).
	void takeMove(int move, int64_t& row, int64_t& col, int& hef, size_t& curid);

	BtBranchProblem prob_;
	EFactory<BtBranch> bs_;
	ELList<std::pair<size_t, size_t> > diagSpans_;
	ELSet<size_t> usedCells_;
	EList<std::pair<int64_t, size_t> > unsorted_;
	EList<size_t> sortedA_;
	EList<size_t> sortedB_;
	EList<size_t> solutions_;
	bool aCurrent_;
	size_t cursor_;
	size_t fillRow_;
	size_t fillCol_;
	bool useTriangle_;
	EList<CpQuad> squareCells_;
	ELList<CpQuad> triangleCells_;
	ESet<size_t> seen_;
};

#endif  // TOVRA_ALIGNER_BT_H_
