/*
 * Aligns a read to one reference window in two stages: a score fill that leaves a sorted list of
 * candidate end cells, then backtraces that turn those cells into alignments one call at a time.
 * The calls run in the order initRef, align, then nextAlignment repeatedly, and phase_ asserts the
 * last two steps. align records which lane width succeeded in sse8succ_ and sse16succ_, and
 * nextAlignment picks its matrix and backtrace by those flags. Reads with at least ckptMinRows_
 * rows use checkpointed fills and go through bter_; shorter ones backtrace from the full matrix.
 */
#include "aligner_sw.h"

#include "assert_helpers.h"
#include "limit.h"

namespace {
const int kDpMemCat = 6;  // dynamic programming
}

SwAligner::SwAligner()
    : sse8succ_(false), sse16succ_(false), dataU8Fw_(kDpMemCat), dataU8Rc_(kDpMemCat),
      dataI16Fw_(kDpMemCat), dataI16Rc_(kDpMemCat), btFrames_(kDpMemCat), btPath_(kDpMemCat),
      btncand_(kDpMemCat), candTried_(kDpMemCat), colsFilled_(0), lastGoodCol_(0),
      nFiltStart_(0), nFiltScore_(0), nFiltDom_(0) {}

// Adds this aligner's counts to the caller's totals and leaves its own untouched, so a second
// merge without resetCounters in between counts them twice.
void SwAligner::merge(SSEMetrics& u8Extend, SSEMetrics& u8Mate, SSEMetrics& i16Extend,
                      SSEMetrics& i16Mate, uint64_t& filtStart, uint64_t& filtScore,
                      uint64_t& filtDom) {
	u8Extend.merge(metU8Extend_, false);
	u8Mate.merge(metU8Mate_, false);
	i16Extend.merge(metI16Extend_, false);
	i16Mate.merge(metI16Mate_, false);
	filtStart += nFiltStart_;
	filtScore += nFiltScore_;
	filtDom += nFiltDom_;
}

void SwAligner::resetCounters() {
	metU8Extend_.reset();
	metU8Mate_.reset();
	metI16Extend_.reset();
	metI16Mate_.reset();
	nFiltStart_ = nFiltScore_ = nFiltDom_ = 0;
}

void SwAligner::initRef(bool fw, int64_t refIdx, const DPRect& rect, uint8_t* rf, size_t rfi,
                        size_t rfEnd, int64_t refLen, const Scoring& sc, int64_t minsc,
                        bool allow8, size_t ckptMinRows, size_t ckptPow2, bool ckptTriangle,
                        bool extendMode) {
	setRefProblem(fw, refIdx, rect, rf, rfi, rfEnd, refLen, sc, minsc, allow8, ckptMinRows,
	              ckptPow2, ckptTriangle, extendMode);
	// Must follow setRefProblem, since its arguments are the members of the new problem. The
	// backtracer keeps pointers to the read, qualities, masks, checkpoints and scoring, so these
	// must stay alive until the last backtrace. Its column 0 is mask rfi_, which is why rfi_ is
	// also passed as the offset.
	bter_.initRef(reinterpret_cast<const char*>(rd_->buf()), qu_->buf(), rdEnd_ - rdi_,
	              reinterpret_cast<const char*>(rf_ + rfi_), rfEnd_ - rfi_, refLen_, refIdx_,
	              (int64_t)rfi_, fwStrand_, dpRect_, &ckpt_, *sc_, (size_t)nCeil_);
}

void SwAligner::initRef(bool fw, int64_t refIdx, const DPRect& rect,
                        const BitPairReference& refs, int64_t refLen, const Scoring& sc,
                        int64_t minsc, bool allow8, size_t ckptMinRows, size_t ckptPow2,
                        bool ckptTriangle, bool extendMode, size_t upto, size_t& nsUpto) {
	size_t n = fetchRefWindow(refs, refIdx, rect, refLen, upto, nsUpto);
	initRef(fw, refIdx, rect, rf_, 0, n - 1, refLen, sc, minsc, allow8, ckptMinRows, ckptPow2,
	        ckptTriangle, extendMode);
}

// Reports violations through the asserts and otherwise returns true, so that it can itself be
// wrapped in an assert.
bool SwAligner::repOk() const {
	assert_gt(rdEnd_, rdi_);
	for (size_t i = 0; i < btncand_.size(); i++) {
		assert(btncand_[i].repOk());
		assert_geq(btncand_[i].score, minsc_);
	}
	return true;
}

bool SwAligner::kernelInputsOk() const {
	assert_lt(rdi_, rdEnd_);
	assert_leq(rdEnd_, rd_->length());
	assert_eq(rd_->length(), qu_->length());
	assert_lt(rfi_, rfEnd_);
	assert_geq(sc_->gapBarrier, 1);
	return true;
}

bool SwAligner::align(RandomSource& /*rnd*/, int64_t& best) {
	assert(initedRead() && initedRef());
	assert_eq(1, phase_);
	phase_ = 2;
	btncand_.clear();
	candTried_.clear();
	best = MIN_I64;
	sse8succ_ = sse16succ_ = false;
	int flag = 0;
	const bool checkpointed = dpRows() >= ckptMinRows_;
	const bool e2e = sc_->monotone;
	if (e2e) {
		// A minimum of -254 still takes the 8-bit fill, while -255 goes to 16 bits. Unlike local
		// mode there is no second attempt: a nonzero flag leaves both success flags false.
		if (allow8_ && minsc_ >= -254) {
			best = checkpointed ? alignGatherEE8(flag, false)
			                    : alignNucleotidesEnd2EndSseU8(flag, false);
			sse8succ_ = flag == 0;
		} else {
			best = checkpointed ? alignGatherEE16(flag, false)
			                    : alignNucleotidesEnd2EndSseI16(flag, false);
			sse16succ_ = flag == 0;
		}
	} else {
		// Starting from -2 sends a problem that may not use 8 bits straight into the 16-bit fill
		// below, the same way as a saturated one.
		flag = -2;
		if (allow8_) {
			best = checkpointed ? alignGatherLoc8(flag, false)
			                    : alignNucleotidesLocalSseU8(flag, false);
		}
		if (flag == -2) {
			// The 8-bit lanes saturated or were not allowed: one 16-bit fill.
			flag = 0;
			best = checkpointed ? alignGatherLoc16(flag, false)
			                    : alignNucleotidesLocalSseI16(flag, false);
			sse16succ_ = flag == 0;
		} else {
			sse8succ_ = flag == 0;
		}
	}
	// A successful checkpointed fill is taken to have queued its candidates already, so the
	// gathering pass over the matrix is skipped.
	const bool gathered = checkpointed && flag == 0;
	cural_ = 0;
	if (best == MIN_I64 || best < minsc_) return false;
	if (!gathered) {
		if (sse8succ_) {
			if (e2e) gatherCellsNucleotidesEnd2EndSseU8(best);
			else gatherCellsNucleotidesLocalSseU8(best);
		} else if (sse16succ_) {
			if (e2e) gatherCellsNucleotidesEnd2EndSseI16(best);
			else gatherCellsNucleotidesLocalSseI16(best);
		} else {
			// Reached when the fill set a nonzero flag, even if its best score passes the minimum.
			return false;
		}
	}
	if (!btncand_.empty()) btncand_.sort();
	assert(repOk());
	return !btncand_.empty();
}

// Runs one backtrace through bter_ from (row, col), whose score must be escore. The count of
// rejected solutions is dropped here; niter is handed back.
bool SwAligner::backtrace(int64_t escore, bool fill, bool usecp, SwResult& res, size_t& off,
                          size_t row, size_t col, size_t maxiter, size_t& niter,
                          RandomSource& rnd) {
	bter_.initBt(escore, row, col, fill, usecp, ckptTriangle_, rnd);
	assert(bter_.inited());
	// A fill-mode backtrace has found its solution, or given up, already; a
	// branch-mode one has only its root queued and searches from there.
	if (bter_.emptySolution() && (fill || bter_.empty())) return false;
	size_t nrej = 0;
	return bter_.nextAlignment(maxiter, res, off, nrej, niter, rnd);
}

bool SwAligner::nextAlignment(SwResult& res, int64_t minsc, RandomSource& rnd) {
	assert(initedRead() && initedRef());
	assert_eq(2, phase_);
	assert(repOk());
	if (done()) {
		res.reset();
		return false;
	}
	const size_t n = btncand_.size();
	// Local candidates this close to a tried one are skipped. For 100 rows the window is 100 >> 4
	// = 6: after a try at (99, 50), cell (97, 56) is dropped but (97, 57) is not, as it lies 7
	// columns away. Below 16 rows the shift gives 0, so 1 is used.
	size_t win = dpRows() >> 4;
	if (win == 0) win = 1;
	const bool checkpointed = dpRows() >= ckptMinRows_;
	const bool local = !sc_->monotone;
	bool found = false;
	while (cural_ < n) {
		DpBtCandidate& c = btncand_[cural_];
		// align kept candidates down to minsc_, so this matters only when the caller asks for a
		// higher minimum.
		if (c.score < minsc) {
			c.fate = BT_CAND_FATE_FILT_SCORE;
			nFiltScore_++;
			cural_++;
			continue;
		}
		// Only full-matrix backtraces leave their marks in mat_; the checkpointed walk detects
		// used cells inside bter_.
		if (!checkpointed) {
			SSEMatrix& m = sseData(!sse16succ_).mat_;
			if (m.isReset(c.row) && m.reportedThrough(c.row, c.col)) {
				c.fate = BT_CAND_FATE_FILT_START;
				nFiltStart_++;
				cural_++;
				continue;
			}
		}
		if (local) {
			bool dominated = false;
			for (size_t i = 0; i < candTried_.size(); i++) {
				const DpBtCandidate& t = candTried_[i];
				size_t dr = t.row > c.row ? t.row - c.row : c.row - t.row;
				size_t dc = t.col > c.col ? t.col - c.col : c.col - t.col;
				if (dr <= win && dc <= win) {
					dominated = true;
					break;
				}
			}
			if (dominated) {
				c.fate = BT_CAND_FATE_FILT_DOMINATED;
				nFiltDom_++;
				cural_++;
				continue;
			}
		}
		// The backtrace draws from rnd under a seed of its own, so that the
		// caller's stream moves on the same way whatever the walk does.
		const uint32_t seed = rnd.nextU32() + 1;
		res.reset();
		if (sse8succ_) rnd.init(seed);
		size_t off = 0, cnt = 0, niter = 0;
		bool ok;
		if (checkpointed) {
			ok = backtrace(c.score, true, true, res, off, c.row, c.col, MAX_SIZE_T, niter, rnd);
		} else if (sse8succ_) {
			ok = local ? backtraceNucleotidesLocalSseU8(c.score, res, off, cnt, c.row, c.col, rnd)
			           : backtraceNucleotidesEnd2EndSseU8(c.score, res, off, cnt, c.row, c.col,
			                                              rnd);
		} else {
			ok = local ? backtraceNucleotidesLocalSseI16(c.score, res, off, cnt, c.row, c.col, rnd)
			           : backtraceNucleotidesEnd2EndSseI16(c.score, res, off, cnt, c.row, c.col,
			                                               rnd);
		}
		// Reseeding from the number drawn before the walk discards however many draws the walk
		// made. The 8-bit walk itself started from seed, so seed + 1 keeps the caller from
		// replaying its numbers.
		rnd.init(sse8succ_ ? seed + 1 : seed);
		// Failed tries are remembered as well as successful ones, so neighbours of a failed cell
		// are also skipped.
		if (local) candTried_.push_back(c);
		if (ok) {
			c.fate = BT_CAND_FATE_SUCCEEDED;
			found = true;
			break;
		}
		c.fate = BT_CAND_FATE_FAILED;
		cural_++;
	}
	if (!found) {
		res.reset();
		return false;
	}
	if (!fwStrand_) res.alres.invertEdits();
	// The break above bypassed the loop's increment; without this step the next call would start
	// again at the candidate just reported.
	cural_++;
	return true;
}
