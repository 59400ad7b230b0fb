#ifndef TOVRA_SPLICE_SITE_H_
#define TOVRA_SPLICE_SITE_H_

// The splice-site database: every splice junction the aligner knows, read
// from splice-site files or learned from reported spliced alignments, per
// reference in a record list indexed by two red-black trees (by left and by
// right coordinate), shared by the worker threads under one lock per
// reference.
//
// A junction is given by the last exonic base before the intron (left) and
// the first exonic base after it (right), 0-based within one reference.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "ds.h"
#include "splice_site_prob.h"
#include "threads.h"

class AlnRes;
class BitPairReference;
class Read;

class SpliceSitePos {
public:
	SpliceSitePos() { reset(); }
	SpliceSitePos(uint32_t ref, uint32_t left, uint32_t right, bool fw, bool canonical) {
		init(ref, left, right, fw, canonical);
	}

	virtual void init(uint32_t ref, uint32_t left, uint32_t right, bool fw, bool canonical) {
		ref_ = ref;
		left_ = left;
		right_ = right;
		fw_ = fw;
		canonical_ = canonical;
	}

	virtual void reset() { init(0xffffffffu, 0xffffffffu, 0xffffffffu, true, true); }

	bool inited() const {
		return ref_ != 0xffffffffu && left_ != 0xffffffffu && right_ != 0xffffffffu;
	}

	// By ref, left, right; then fw before not fw, canonical before not.
	bool operator<(const SpliceSitePos& o) const {
		if (ref_ != o.ref_) return ref_ < o.ref_;
		if (left_ != o.left_) return left_ < o.left_;
		if (right_ != o.right_) return right_ < o.right_;
		if (fw_ != o.fw_) return fw_;
		if (canonical_ != o.canonical_) return canonical_;
		return false;
	}

	bool operator==(const SpliceSitePos& o) const {
		assert(inited());
		assert(o.inited());
		return ref_ == o.ref_ && left_ == o.left_ && right_ == o.right_ && fw_ == o.fw_ &&
		       canonical_ == o.canonical_;
	}

	uint32_t ref() const { return ref_; }
	uint32_t left() const { return left_; }
	uint32_t right() const { return right_; }
	bool fw() const { return fw_; }
	bool canonical() const { return canonical_; }

	// "+" canonical forward, "-" canonical reverse, "." non-canonical.
	char strandChar() const { return canonical_ ? (fw_ ? '+' : '-') : '.'; }

protected:
	uint32_t ref_;
	uint32_t left_;
	uint32_t right_;
	bool fw_;         // transcript on the forward strand; true for non-canonical
	bool canonical_;  // GT-AG on one of the two strands
};

class SpliceSite final : public SpliceSitePos {
public:
	SpliceSite() { reset(); }
	SpliceSite(uint32_t ref, uint32_t left, uint32_t right, bool fw, bool canonical) {
		init(ref, left, right, fw, canonical);
	}

	void init(uint32_t ref, uint32_t left, uint32_t right, bool fw, bool canonical) override {
		SpliceSitePos::init(ref, left, right, fw, canonical);
		_minReadId = 0;
		_fromFile = false;
	}

	void reset() override {
		SpliceSitePos::reset();
		_minReadId = 0;
		_fromFile = false;
	}

	uint64_t _minReadId;  // smallest id of the reads that produced it; 0 from a file
	bool _fromFile;       // read from a splice-site file
};

// Reference index, left, right and "+" or "-" by fw; a diagnostic form.
std::ostream& operator<<(std::ostream& out, const SpliceSite& s);

class SpliceSiteDB {
public:
	typedef RedBlack<SpliceSitePos, uint32_t> Tree;
	typedef RedBlackNode<SpliceSitePos, uint32_t> Node;

	// Of refs only the number and lengths of the references are used;
	// refnames has one name per reference. threadSafe: more than one worker runs. write: junctions
	// are added during the run. read: the queries answer.
	SpliceSiteDB(const BitPairReference& refs, const EList<std::string>& refnames,
	             bool threadSafe, bool write, bool read);
	~SpliceSiteDB();

	SpliceSiteDB(const SpliceSiteDB&) = delete;
	SpliceSiteDB& operator=(const SpliceSiteDB&) = delete;

	// Adds the junctions of one alignment of rd whose anchors on both sides
	// are at least minAnchorLen read bases. False, adding nothing, when
	// adding is off or the alignment has soft-trimmed bases.
	bool addSpliceSite(const Read& rd, const AlnRes& res, uint32_t minAnchorLen);

	// Exact lookup of all five position fields; copies the stored record
	// into ss when found. Whether the read at hand may use it is usable's.
	bool getSpliceSite(SpliceSite& ss) const;

	// Which junctions a read may use: those read from files always; those
	// learned during the run, when learned is on, once the reads that
	// produced them are at least distance ids older than the read, so that
	// the worker threads' timing never decides; none when learned is off
	// (they are then only collected for the output file). On with distance
	// 0 when built; set before the workers start.
	void useLearned(bool learned, uint64_t distance) {
		_learnedOn = learned;
		_learnedDist = distance;
	}
	bool usable(const SpliceSite& site, uint64_t rdid) const {
		return site._fromFile || (_learnedOn && site._minReadId + _learnedDist <= rdid);
	}

	// Appends the junctions of ref whose right lies in [left-range+1, left],
	// by (right, left, fw first, canonical first).
	void getLeftSpliceSites(uint32_t ref, uint32_t left, uint32_t range,
	                        EList<SpliceSite>& sites) const;

	// Appends the junctions of ref whose left lies in [right, right+range-1],
	// by (left, right, fw first, canonical first).
	void getRightSpliceSites(uint32_t ref, uint32_t right, uint32_t range,
	                         EList<SpliceSite>& sites) const;

	uint64_t size(uint64_t ref) const;
	bool empty(uint64_t ref) const { return size(ref) == 0; }

	// Reads the records of an opened splice-site file, one a line: four
	// fields "name left right strand" separated by blanks or tabs, left and
	// right whole numbers of 32 bits (novel tells the novel-site file from
	// the known-site file and changes nothing). Blank lines, lines that
	// begin with '#' and a carriage return before a line end are passed
	// over; any other line that is not such a record prints a message
	// naming fname and the line and throws 1. Records whose reference is
	// not in the index, or whose coordinates do not fit it (no intron base
	// between left and right, right past the reference's end), are skipped
	// and counted in one warning naming fname. Main thread only.
	void read(std::istream& in, bool novel, const std::string& fname = "splice-site input");

	// Writes every junction as "name\tleft\tright\tstrand", references in
	// index order, each sorted by position. Main thread only.
	void print(std::ostream& out);

	// Score in (0, 1) of a canonical junction from its donor code (18 bits)
	// and acceptor code (30 bits); needs init_junction_prob first.
	static float probscore(int32_t donor, int32_t acceptor);

	bool repOk() const;

private:
	friend class SpliceSiteDBLockPeer;  // tests hold a reference's lock

	void getSpliceSites_recur(const Node* node, uint32_t ref, uint32_t lo, uint32_t hi,
	                          EList<SpliceSite>& sites) const;
	void print_recur(const Node* node, std::ostream& out);

	// The pool the next tree page of ref comes from; never full.
	Pool& pool(uint64_t ref);

	// Indexes pos in both trees of its reference when it is new, appending
	// its record; returns the record's index. The caller holds the lock.
	uint32_t insert(const SpliceSitePos& pos, bool& added);

	bool locking() const { return _multiThreaded && _writeOn; }

	uint64_t _refCount;
	EList<std::string> _refNames;
	EList<uint32_t> _refLens;
	EList<Tree*> _fwIndex;         // keyed by position
	EList<Tree*> _bwIndex;         // keyed by position with left and right exchanged
	ELList<SpliceSite> _siteLists; // records in the order added
	ELList<Pool*> _poolLists;      // pages of both trees of a reference
	bool _writeOn;
	bool _readOn;
	bool _learnedOn;
	uint64_t _learnedDist;
	mutable EList<tthread::fast_mutex> _refLocks;
	bool _multiThreaded;
};

#endif  // TOVRA_SPLICE_SITE_H_
