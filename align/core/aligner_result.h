#ifndef TOVRA_ALIGNER_RESULT_H_
#define TOVRA_ALIGNER_RESULT_H_

// One alignment of one read: its score, its edits, where it lies on the
// reference, how much of the read it covers and how the read ends were
// trimmed, and, once the mate is known, its result type, the opposite mate's
// score and the fragment length. Edit lists are borrowed from a per-worker
// pool so that results can be copied and reused without allocating.

#include <cstddef>
#include <cstdint>
#include <iostream>

#include "aln_flags.h"
#include "aln_score.h"
#include "coord.h"
#include "ds.h"
#include "edit.h"
#include "sstring.h"

class Read;
class BitPairReference;
class StackedAln;

typedef EList<Edit, 128> EditList;
typedef LinkedEList<EditList> EditPool;

// Result types.
enum {
	ALN_RES_TYPE_UNPAIRED = 1,
	ALN_RES_TYPE_UNPAIRED_MATE1,
	ALN_RES_TYPE_UNPAIRED_MATE2,
	ALN_RES_TYPE_MATE1,
	ALN_RES_TYPE_MATE2
};

class AlnRes {
public:
	AlnRes();
	AlnRes(const AlnRes& o);
	~AlnRes();
	AlnRes& operator=(const AlnRes& o);

	// Empties the result; keeps the pool nodes and the opposite mate's score.
	void reset();

	// Fills the whole result. Edit positions count from the 5' end of the read
	// passed in, the bases trimmed by the alignment at that end included.
	void init(size_t rdlen, AlnScore score, const EditList* ned, size_t ned_i,
	          size_t ned_n, const EditList* aed, size_t aed_i, size_t aed_n,
	          Coord refcoord, int64_t reflen, EditPool* raw_edits, int seedmms,
	          int seedlen, int seedival, int64_t minsc, int nuc5p, int nuc3p,
	          bool pretrimSoft, size_t pretrim5p, size_t pretrim3p,
	          bool trimSoft, size_t trim5p, size_t trim3p);

	// Sets placement, length and trimming of a result whose edits are in place.
	void setShape(int64_t refid, int64_t refoff, int64_t reflen, bool fw,
	              size_t rdlen, bool pretrimSoft, size_t pretrim5p,
	              size_t pretrim3p, bool trimSoft, size_t trim5p,
	              size_t trim3p);

	void setScore(AlnScore score) { score_ = score; }
	void setRefNs(size_t refns) { refNs_ = refns; }

	// Result type 2-5, the opposite mate (or null) and the record's flags.
	void setMateParams(int type, const AlnRes* omate, const AlnFlags& flags);

	// Signed fragment length against a mate on the same reference: positive
	// for the upstream mate, negative for the downstream one; with equal
	// extended starts, positive for mate 1 and negative for mate 2.
	int64_t setFragmentLength(const AlnRes& omate);

	AlnScore score() const { return score_; }
	AlnScore oscore() const { return oppScore_; }
	size_t refNs() const { return refNs_; }
	EditList& ned() { return *ned_; }
	const EditList& ned() const { return *ned_; }
	EditList& aed() { return *aed_; }
	const EditList& aed() const { return *aed_; }
	bool hasEditLists() const { return ned_ != nullptr; }
	bool spliced() const { return spliced_; }
	bool empty() const { return !VALID_AL_SCORE(score_); }
	bool isFraglenSet() const { return fraglenSet_; }
	size_t readLength() const { return readLen_; }

	int64_t refid() const { assert(shapeSet_); return refcoord_.ref(); }
	int64_t refoff() const { assert(shapeSet_); return refcoord_.off(); }
	int orient() const { assert(shapeSet_); return refcoord_.orient(); }
	bool fw() const { return refcoord_.fw(); }
	const Coord& refcoord() const { return refcoord_; }
	const Interval& refival() const { return refival_; }
	int64_t reflen() const { return refLen_; }

	size_t refExtent() const { return rfextent_; }
	size_t refNucExtent() const { return rfextent_; }
	size_t readExtent() const { return rdextent_; }
	size_t readExtentRows() const { return readExtentRows_; }

	void getCoords(Coord& st, Coord& en) const;
	void getExtendedCoords(Coord& st, Coord& en) const;

	// Leftmost coordinate moved past the introns and gaps (not the length).
	Coord refcoord_right() const;

	int64_t fragmentLength() const {
		assert_gt(resultType_, 0);
		assert(fraglenSet_);
		return fraglen_;
	}

	bool readMate1() const {
		return resultType_ == ALN_RES_TYPE_UNPAIRED_MATE1 ||
		       resultType_ == ALN_RES_TYPE_MATE1;
	}
	bool readMate2() const {
		return resultType_ == ALN_RES_TYPE_UNPAIRED_MATE2 ||
		       resultType_ == ALN_RES_TYPE_MATE2;
	}

	// Bases trimmed from the 5' (3') end in the given manner, soft or hard.
	size_t trimmed5p(bool soft) const {
		return (preTrimSoft_ == soft ? preTrim5p_ : 0) +
		       (trimSoft_ == soft ? trim5p_ : 0);
	}
	size_t trimmed3p(bool soft) const {
		return (preTrimSoft_ == soft ? preTrim3p_ : 0) +
		       (trimSoft_ == soft ? trim3p_ : 0);
	}

	// Transcript strand of the splices: 1 undetermined, 2 forward, 3 reverse.
	int spliced_whichsense_transcript() const;

	// Mirrors the edits into the other strand's order; twice restores them.
	void invertEdits();
	void reverseEdits();

	bool operator==(const AlnRes& o) const;

	// Soft clipping in reference order, for restricting to a window.
	void clipLeft(size_t rd_amt, size_t rf_amt);
	void clipRight(size_t rd_amt, size_t rf_amt);
	void clipOutside(bool soft, int64_t refi, int64_t reff);

	// True when both results pass through one reference cell at a read row.
	bool overlap(AlnRes& o);

	// Fills the stacked (per-column) form used for CIGAR and MD:Z.
	void initStacked(const Read& rd, StackedAln& st) const;

	// Appends the decoded sequence (codes 0-3) as letters.
	void printSeq(const Read& rd, const SDnaStringExpandable<1024, 2>& dns,
	              SStringExpandable<char, 1024, 2>& o) const;
	// Appends the qualities from the second to the last but one.
	void printQuals(const Read& rd, const SStringExpandable<char, 1024, 2>& dqs,
	                SStringExpandable<char, 1024, 2>& o) const;

	// Consistency check against the packed reference: rebuilds the reference
	// text from the read and the edits and compares it exon by exon. Prints
	// the alignment to standard error and returns false on a difference.
	bool matchesRef(const Read& rd, const BitPairReference& ref,
	                SDnaStringExpandable<1024, 2>& rf,
	                SDnaStringExpandable<1024, 2>& rdseq,
	                SStringExpandable<uint32_t, 1024, 2>& raw_refbuf,
	                SStringExpandable<uint32_t, 1024, 2>& scratch) const;

private:
	// Takes two lists from the pool when the result has none yet.
	void takeLists(EditPool* pool);

	// Soft-clips rd_amt rows at the read's 5' or 3' end.
	void clipReadEnd(bool fivePrime, size_t rd_amt, size_t rf_amt);

	bool shapeSet_;
	size_t readLen_;
	size_t readRows_;
	AlnScore score_;
	AlnScore oppScore_;
	EditList* ned_;
	EditList* aed_;
	Coord refcoord_;
	int64_t refLen_;
	Interval refival_;
	size_t rdextent_;
	size_t readExtentRows_;
	size_t rfextent_;
	// Recorded by the producer and carried along; nothing reads them.
	int seedmms_;
	int seedlen_;
	int seedival_;
	int64_t minsc_;
	int nuc5p_;
	int nuc3p_;
	size_t refNs_;
	int resultType_;
	bool fraglenSet_;
	int64_t fraglen_;
	bool preTrimSoft_;
	size_t preTrim5p_;
	size_t preTrim3p_;
	bool trimSoft_;
	size_t trim5p_;
	size_t trim3p_;
	bool spliced_;
	LinkedEListNode<EditList>* ned_node_;
	LinkedEListNode<EditList>* aed_node_;
	EditPool* raw_edits_;
};

#endif  // TOVRA_ALIGNER_RESULT_H_
