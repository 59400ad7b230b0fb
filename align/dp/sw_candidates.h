#ifndef TOVRA_SW_CANDIDATES_H_
#define TOVRA_SW_CANDIDATES_H_

// Records of the dynamic-programming backtrace: candidate start cells with
// their order, per-diagonal bins bounding how many candidates a diagonal
// gives, saved branch points of a backtrace, and the alignment it produced.

#include <cstddef>
#include <cstdint>

#include "aligner_result.h"
#include "aln_score.h"
#include "assert_helpers.h"
#include "coord.h"
#include "ds.h"
#include "limit.h"

// Fates of a candidate once the aligner reaches it.
enum {
	BT_CAND_FATE_UNTRIED = 0,
	BT_CAND_FATE_SUCCEEDED = 1,
	BT_CAND_FATE_FAILED = 2,
	BT_CAND_FATE_FILT_START = 3,  // start cell lies on a reported alignment
	BT_CAND_FATE_FILT_DOMINATED = 4,
	BT_CAND_FATE_FILT_SCORE = 5
};

// One cell from which a backtrace may start. Sorting ascending with
// operator< tries the best score first, then the higher row, then the
// higher column.
struct DpBtCandidate {
	DpBtCandidate() { reset(); }
	DpBtCandidate(size_t row_, size_t col_, int64_t score_) { init(row_, col_, score_); }

	void reset() { init(0, 0, 0); }

	void init(size_t row_, size_t col_, int64_t score_) {
		row = row_;
		col = col_;
		score = score_;
		fate = BT_CAND_FATE_UNTRIED;
	}

	bool operator==(const DpBtCandidate& o) const {
		return row == o.row && col == o.col && score == o.score;
	}

	bool operator<(const DpBtCandidate& o) const {
		if (score != o.score) return score > o.score;
		if (row != o.row) return row > o.row;
		return col > o.col;
	}

	bool operator>(const DpBtCandidate& o) const {
		if (score != o.score) return score < o.score;
		if (row != o.row) return row < o.row;
		return col < o.col;
	}

	bool repOk() const {
		assert_gt(score, MIN_I64);
		return true;
	}

	size_t row;
	size_t col;
	int64_t score;
	int fate;
};

// Bins that each retain at most perBin_ entries, best first. A full bin
// keeps the best-ranked entries (under T's operator<, best first) and
// refuses the others: the checkpointed fills offer every qualifying cell of
// a diagonal to its bin, and backtraces are to start from its best cells,
// not from its worst ones.
template <typename T>
class NBest {
public:
	NBest() : nbins_(0), perBin_(0), offered_(0) {}

	void init(size_t nbins, size_t n) {
		nbins_ = nbins;
		perBin_ = n;
		entries_.resize(nbins * n);
		counts_.resize(nbins);
		counts_.fill(0);
		offered_ = 0;
	}

	// Offers o to a bin; true when it was placed.
	bool add(size_t bin, const T& o) {
		assert_lt(bin, nbins_);
		size_t c = counts_[bin];
		assert_leq(c, perBin_);
		offered_++;
		T* slots = entries_.ptr() + bin * perBin_;
		for (size_t i = 0; i < perBin_ && i <= c; i++) {
			if (i == c || o < slots[i]) {
				for (size_t j = c; j > i; j--) {
					if (j < perBin_) slots[j] = slots[j - 1];
				}
				slots[i] = o;
				if (c < perBin_) counts_[bin]++;
				return true;
			}
		}
		return false;
	}

	// Appends every retained entry, bin by bin in bin order, each bin best
	// first.
	void dump(EList<T>& out) const {
		if (offered_ == 0) return;
		for (size_t b = 0; b < nbins_; b++) {
			assert_leq(counts_[b], perBin_);
			for (size_t i = 0; i < counts_[b]; i++) out.push_back(entries_[b * perBin_ + i]);
		}
	}

	bool empty() const { return offered_ == 0; }

private:
	size_t nbins_;
	size_t perBin_;
	EList<T> entries_;
	EList<size_t> counts_;
	size_t offered_;
};

// A branch point of a full-matrix backtrace, from which the walk resumes
// when the way it chose fails.
struct DpNucFrame {
	DpNucFrame()
	    : nedits(0), naux(0), ncells(0), row(0), col(0), gaps(0), readGaps(0), refGaps(0),
	      cellType(0) {}

	void init(size_t nedits_, size_t naux_, size_t ncells_, size_t row_, size_t col_, size_t gaps_,
	          size_t readGaps_, size_t refGaps_, AlnScore score_, int cellType_) {
		nedits = nedits_;
		naux = naux_;
		ncells = ncells_;
		row = row_;
		col = col_;
		gaps = gaps_;
		readGaps = readGaps_;
		refGaps = refGaps_;
		score = score_;
		cellType = cellType_;
	}

	size_t nedits;    // edit-list length when saved
	size_t naux;      // saved as 0, never restored
	size_t ncells;    // length of the passed-cell list when saved
	size_t row;
	size_t col;
	size_t gaps;      // read and reference gap positions together
	size_t readGaps;  // column moves without a row move
	size_t refGaps;   // row moves without a column move
	AlnScore score;   // score of the partial alignment
	int cellType;     // 0 E, 1 F, 2 H
};

// One alignment produced by the dynamic-programming aligner.
struct SwResult {
	// The result takes its edit lists from a pool of its own.
	SwResult() {
		alres.init(1, AlnScore(), nullptr, 0, 0, nullptr, 0, 0, Coord(0, 0, true), 1, &pool_, 0,
		           0, 0, 0, 0, 0, true, 0, 0, true, 0, 0);
		alres.reset();
	}

	SwResult(const SwResult&) = delete;
	SwResult& operator=(const SwResult&) = delete;

	void reset() { alres.reset(); }

	// Reverses the order of the alignment's edit lists.
	void reverse() { alres.reverseEdits(); }

	bool repOk() const;

private:
	EditPool pool_;  // declared first: outlives alres

public:
	AlnRes alres;
};

// Placement of a dynamic-programming alignment whose edits are at rows of
// the aligned strand: trimBeg rows above it and trimEnd rows below it are
// soft-trimmed (5' and 3' for the forward strand, the other way round for
// the reverse complement).
void setDpShape(AlnRes& res, int64_t refid, int64_t refoff, int64_t reflen, bool fw,
                size_t rdlen, size_t trimBeg, size_t trimEnd);

// Read code readc against reference mask refmask: 1 match, 0 mismatch, -1
// when an N is involved on either side.
int matchesEx(int readc, int refmask);

#endif  // TOVRA_SW_CANDIDATES_H_
