#ifndef TOVRA_ALIGNER_SW_H_
#define TOVRA_ALIGNER_SW_H_

// The dynamic-programming aligner: aligns one slice of a read against one
// reference window with affine gaps, end to end or locally, on striped
// vector matrices of sixteen unsigned 8-bit or eight signed 16-bit lanes,
// keeping the whole matrix or, for long slices, only checkpoints. One per
// worker thread; a problem goes through initRead, initRef, align and then
// nextAlignment until it returns false.
//
// The vector kernels (fills, candidate gathers, backtraces) are members
// working on the current problem; the two lane widths share their
// backtraces and checkpointed fills through the lane traits of
// sse_lanes.h.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "aligner_bt.h"
#include "checkpointer.h"
#include "coord.h"
#include "ds.h"
#include "metric_sets.h"
#include "random_source.h"
#include "read.h"
#include "reference.h"
#include "scoring.h"
#include "sse_matrix.h"
#include "sw_candidates.h"
#include "sw_setup.h"

class SwAligner : public SwSetup {
public:
	SwAligner();

	// Window form: rf holds masks; the DP columns are rf[rfi..rfEnd-1] and
	// rf[rfEnd] must hold a mask too. Hands the problem to the backtracer.
	void initRef(bool fw, int64_t refIdx, const DPRect& rect, uint8_t* rf, size_t rfi,
	             size_t rfEnd, int64_t refLen, const Scoring& sc, int64_t minsc, bool allow8,
	             size_t ckptMinRows, size_t ckptPow2, bool ckptTriangle, bool extendMode);

	// Fetching form: the window is rect's columns of the packed reference;
	// nsUpto receives the Ns among its first upto positions.
	void initRef(bool fw, int64_t refIdx, const DPRect& rect, const BitPairReference& refs,
	             int64_t refLen, const Scoring& sc, int64_t minsc, bool allow8,
	             size_t ckptMinRows, size_t ckptPow2, bool ckptTriangle, bool extendMode,
	             size_t upto, size_t& nsUpto);

	// Fills the current problem and leaves its candidate cells in btncand_,
	// best first. best receives the fill's best score (MIN_I64 when no cell
	// was valid or the lanes saturated). True when a candidate exists.
	bool align(RandomSource& rnd, int64_t& best);

	// The next alignment of the problem, from candidates scoring at least
	// minsc; false when the candidates are exhausted.
	bool nextAlignment(SwResult& res, int64_t minsc, RandomSource& rnd);

	// The whole read rd (qualities qu) at the one diagonal coord, without
	// gaps, as ungapped.h describes; fetches into the aligner's reference
	// buffers and leaves rf_ at the base facing read position 0. Needs no
	// initRead or initRef. 1 with the alignment in res.alres, 0 for none, -1
	// (local scoring) when several stretches reach the best score.
	int ungappedAlign(const ReadDna& rd, const ReadStr& qu, const Coord& coord, const BitPairReference& refs,
	                  size_t tlen, const Scoring& sc, bool ohang, int64_t minsc, SwResult& res);

	// One checkpointed backtrace through the backtracer.
	bool backtrace(int64_t escore, bool fill, bool usecp, SwResult& res, size_t& off, size_t row,
	               size_t col, size_t maxiter, size_t& niter, RandomSource& rnd);

	// Adds the counters into the caller's; leaves them as they are.
	void merge(SSEMetrics& u8Extend, SSEMetrics& u8Mate, SSEMetrics& i16Extend,
	           SSEMetrics& i16Mate, uint64_t& filtStart, uint64_t& filtScore, uint64_t& filtDom);
	void resetCounters();

	bool initedRead() const { return initedRead_; }
	bool initedRef() const { return initedRef_; }
	size_t dpRows() const {
		assert(initedRead_);
		return rdEnd_ - rdi_;
	}
	bool done() const {
		assert(initedRead() && initedRef());
		return cural_ == btncand_.size();
	}
	bool repOk() const;

	// ---- vector kernels of the current problem -------------------------
	// Query profiles of strand fw, built once per read.
	void buildQueryProfileLocalSseI16(bool fw);
	void buildQueryProfileEnd2EndSseI16(bool fw);
	void buildQueryProfileLocalSseU8(bool fw);
	void buildQueryProfileEnd2EndSseU8(bool fw);

	// Full-matrix fills: flag 0 (best score reaches minsc_), -1 (it does
	// not: the best score, or MIN_I64 when nothing is valid; 0 for the 8-bit
	// local fill) or -2 (lanes saturated: MIN_I64). debug leaves counters.
	int64_t alignNucleotidesLocalSseI16(int& flag, bool debug);
	int64_t alignNucleotidesEnd2EndSseI16(int& flag, bool debug);
	int64_t alignNucleotidesLocalSseU8(int& flag, bool debug);
	int64_t alignNucleotidesEnd2EndSseU8(int& flag, bool debug);

	// Candidate cells of a successful full-matrix fill into btncand_.
	bool gatherCellsNucleotidesLocalSseI16(int64_t best);
	bool gatherCellsNucleotidesEnd2EndSseI16(int64_t best);
	bool gatherCellsNucleotidesLocalSseU8(int64_t best);
	bool gatherCellsNucleotidesEnd2EndSseU8(int64_t best);

	// Checkpointed fills: checkpoints into ckpt_, candidates gathered while
	// filling and appended to btncand_ on success; flags as above.
	int64_t alignGatherLoc16(int& flag, bool debug);
	int64_t alignGatherEE16(int& flag, bool debug);
	int64_t alignGatherLoc8(int& flag, bool debug);
	int64_t alignGatherEE8(int& flag, bool debug);

	// Backtraces from cell (row, col) of a full matrix; off receives the
	// alignment's first column, ncells counts the cells visited.
	bool backtraceNucleotidesLocalSseI16(int64_t escore, SwResult& res, size_t& off,
	                                     size_t& ncells, size_t row, size_t col,
	                                     RandomSource& rnd);
	bool backtraceNucleotidesEnd2EndSseI16(int64_t escore, SwResult& res, size_t& off,
	                                       size_t& ncells, size_t row, size_t col,
	                                       RandomSource& rnd);
	bool backtraceNucleotidesLocalSseU8(int64_t escore, SwResult& res, size_t& off,
	                                    size_t& ncells, size_t row, size_t col,
	                                    RandomSource& rnd);
	bool backtraceNucleotidesEnd2EndSseU8(int64_t escore, SwResult& res, size_t& off,
	                                      size_t& ncells, size_t row, size_t col,
	                                      RandomSource& rnd);

	// ---- read access for tests and callers -----------------------------
	const EList<DpBtCandidate>& candidates() const { return btncand_; }
	const Checkpointer& checkpointer() const { return ckpt_; }
	// Data of one lane width for the current strand.
	SSEData& sseData(bool is8) {
		return is8 ? (fwStrand_ ? dataU8Fw_ : dataU8Rc_) : (fwStrand_ ? dataI16Fw_ : dataI16Rc_);
	}
	// Counters of one lane width for the current kind of problem.
	SSEMetrics& sseMet(bool is8) {
		return is8 ? (extendMode_ ? metU8Extend_ : metU8Mate_)
		           : (extendMode_ ? metI16Extend_ : metI16Mate_);
	}
	size_t colsFilled() const { return colsFilled_; }
	size_t lastGoodCol() const { return lastGoodCol_; }
	bool sse8succ() const { return sse8succ_; }
	bool sse16succ() const { return sse16succ_; }
	uint64_t nFiltStart() const { return nFiltStart_; }
	uint64_t nFiltScore() const { return nFiltScore_; }
	uint64_t nFiltDom() const { return nFiltDom_; }

private:
	// What every fill requires of the problem: non-empty rows and columns,
	// qualities for every read position, a gap barrier of at least 1.
	bool kernelInputsOk() const;

	template <typename W, bool Local>
	int64_t alignGather(int& flag, bool debug);
	template <typename W, bool Local>
	bool backtraceFull(int64_t escore, SwResult& res, size_t& off, size_t& ncells, size_t row,
	                   size_t col);
	template <bool Local>
	int64_t fillI16(int& flag, bool debug);

	bool sse8succ_;
	bool sse16succ_;
	SSEData dataU8Fw_;
	SSEData dataU8Rc_;
	SSEData dataI16Fw_;
	SSEData dataI16Rc_;
	SSEMetrics metU8Extend_;
	SSEMetrics metU8Mate_;
	SSEMetrics metI16Extend_;
	SSEMetrics metI16Mate_;
	EList<DpNucFrame> btFrames_;
	EList<std::pair<size_t, size_t> > btPath_;
	NBest<DpBtCandidate> btdiag_;
	EList<DpBtCandidate> btncand_;
	EList<DpBtCandidate> candTried_;
	BtBranchTracer bter_;
	Checkpointer ckpt_;
	size_t colsFilled_;
	size_t lastGoodCol_;
	uint64_t nFiltStart_;
	uint64_t nFiltScore_;
	uint64_t nFiltDom_;
};

#endif  // TOVRA_ALIGNER_SW_H_
