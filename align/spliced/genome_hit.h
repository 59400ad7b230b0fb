#ifndef TOVRA_GENOME_HIT_H_
#define TOVRA_GENOME_HIT_H_

// One candidate alignment of an interval of a read to the genome: strand,
// read interval, soft-trimmed bases on either side, reference coordinate of
// the interval's first base, and the edits (mismatches, read gaps, reference
// gaps, splices) that turn the read interval into the reference. The edit
// list is borrowed from the pool of a SharedTempVars block at the first init
// and given back when the hit is destroyed.
//
// Edit positions count from the hit's first base (_rdoff) on the hit's
// strand and increase along the list; the read gaps of one deletion share a
// position, the reference gaps of one insertion take consecutive ones, and a
// splice sits at the first read base after its intron.
//
// Operations are defined by concern: genome_hit.cpp (set-up, pieces, gap
// normalisation, consistency), genome_hit_extend.cpp, genome_hit_score.cpp,
// genome_hit_join.cpp; all instantiated for 32-bit index words.

#include <cstdint>
#include <limits>

#include "aligner_result.h"
#include "coord.h"
#include "ds.h"
#include "edit.h"
#include "shared_temp_vars.h"

class BitPairReference;
class PerReadMetrics;
class RandomSource;
class Read;
class Scoring;
class SpliceSiteDB;

// Longest intron allowed for a new canonical (GT..AG, CT..AC) splice whose
// short side has anchor read bases; 0 below 7.
uint32_t MaxIntronLen(uint32_t anchor);
// The same for a non-canonical splice; 0 below 14.
uint32_t MaxIntronLen_noncan(uint32_t anchor);

// Score a hit gets when a new splice breaks the anchor, length or
// probability rules; every caller treats it as a rejection.
static const int64_t GENOME_HIT_REJECTED = -1000;

template <typename index_t>
class GenomeHit {
public:
	typedef SharedTempVars<index_t> Shared;

	GenomeHit()
	    : _fw(false),
	      _rdoff(std::numeric_limits<index_t>::max()),
	      _len(0),
	      _trim5(0),
	      _trim3(0),
	      _tidx(std::numeric_limits<index_t>::max()),
	      _toff(std::numeric_limits<index_t>::max()),
	      _edits(nullptr),
	      _score(std::numeric_limits<int64_t>::min()),
	      _splicescore(0.0),
	      _hitcount(1),
	      _edits_node(nullptr),
	      _sharedVars(nullptr) {}

	// Borrows its own edit list from the source's pool.
	GenomeHit(const GenomeHit& o);
	GenomeHit& operator=(const GenomeHit& o);
	~GenomeHit();

	// Sets placement, score and splice score; borrows an edit list from
	// sharedVars' pool unless the hit holds one (then sharedVars must be the
	// block it borrowed from); replaces the edits by a copy of *edits (none
	// when null); hit count 1.
	void init(bool fw, index_t rdoff, index_t len, index_t trim5, index_t trim3, index_t tidx,
	          index_t toff, Shared& sharedVars, const EditList* edits, int64_t score,
	          double splicescore);

	bool fw() const { return _fw; }
	index_t rdoff() const { return _rdoff; }
	index_t len() const { return _len; }
	index_t trim5() const { return _trim5; }
	index_t trim3() const { return _trim3; }
	void trim5(index_t n) { _trim5 = n; }
	void trim3(index_t n) { _trim3 = n; }
	index_t ref() const { return _tidx; }
	index_t refoff() const { return _toff; }
	int64_t score() const { return _score; }
	double splicescore() const { return _splicescore; }
	index_t hitcount() const { return _hitcount; }
	// The anchor collection raises the count of a hit that more places support.
	index_t& hitcount() { return _hitcount; }
	const EditList& edits() const {
		assert(_edits != nullptr);
		return *_edits;
	}
	EditList& edits() {
		assert(_edits != nullptr);
		return *_edits;
	}
	Coord coord() const { return Coord(_tidx, _toff, _fw); }
	index_t ns() const { return 0; }
	index_t ngaps() const { return 0; }
	bool inited() const { return _len > 0 && _len < std::numeric_limits<index_t>::max(); }

	// Placement and edits; score, splice score and hit count take no part.
	bool operator==(const GenomeHit& o) const;
	bool contains(const GenomeHit& o) const { return *this == o; }

	// Reference offset just past the last aligned base: _toff + _len + intron
	// lengths + read gaps - reference gaps.
	index_t getRightOff() const;

	// The leftmost (rightmost) piece free of gaps and splices; with score
	// given (then rd and sc too), the sum of its mismatch scores.
	void getLeft(index_t& rdoff, index_t& len, index_t& toff, int64_t* score = nullptr,
	             const Read* rd = nullptr, const Scoring* sc = nullptr) const {
		getPiece(false, rdoff, len, toff, score, rd, sc);
	}
	void getRight(index_t& rdoff, index_t& len, index_t& toff, int64_t* score = nullptr,
	              const Read* rd = nullptr, const Scoring* sc = nullptr) const {
		getPiece(true, rdoff, len, toff, score, rd, sc);
	}

	// Slides every run of read gaps or of reference gaps to its leftmost
	// equivalent place, never onto position 0 nor onto the edit before it.
	void leftAlign(const Read& rd);

	// The hit's invariants: a shared block, edit positions inside the hit and
	// in order, every piece between splices on the reference (within its
	// length), and read plus edits spelling the packed reference.
	bool repOk(const Read& rd, const BitPairReference& ref) const;

	// Grows the hit without gaps into the reference on its left and right,
	// at most leftext / rightext bases (0xFFFFFFFF: as far as the read
	// allows) with at most max_mm mismatches per side, then rescores it
	// without splice-site lookups (splices marked known stay exempt).
	// leftext and rightext come back as the bases added. True when a base was
	// added. minsc and minK_local, prm and rnd do not change the result.
	bool extend(const Read& rd, const BitPairReference& ref, const SpliceSiteDB& ssdb,
	            PerReadMetrics& prm, const Scoring& sc, int64_t minsc, RandomSource& rnd,
	            index_t minK_local, index_t& leftext, index_t& rightext, index_t max_mm);

	// Score from the edits and the splice rules; sets _score and
	// _splicescore, or returns GENOME_HIT_REJECTED leaving both unchanged.
	// Splices found in ssdb that rd may use (SpliceSiteDB::usable) are exempt
	// and marked known (Edit::knownSpl); skipKnownLookup asks ssdb nothing,
	// but splices marked by an earlier lookup stay exempt.
	int64_t calculateScore(const Read& rd, const SpliceSiteDB& ssdb, const Scoring& sc,
	                       index_t minK_local, const BitPairReference& ref,
	                       bool skipKnownLookup);

	// Whether this hit and otherHit, to its right, can be one alignment
	// through at most one event: none, an insertion or deletion of 1-3
	// bases, or an intron of 20 to maxIntronLen bases.
	bool compatibleWith(const GenomeHit& otherHit, bool no_spliced_alignment,
	                    index_t maxIntronLen) const;

	// Joins otherHit, to the right, into this hit, choosing the best split of
	// the read stretch between their inner pieces. False, leaving this hit
	// unchanged, when the geometry, budget or anchors do not allow it; true
	// with the joined hit, whose score may be GENOME_HIT_REJECTED.
	bool combineWith(const GenomeHit& otherHit, const Read& rd, const BitPairReference& ref,
	                 const SpliceSiteDB& ssdb, const Scoring& sc, int64_t minsc,
	                 RandomSource& rnd, index_t minK_local, index_t minAnchorLen,
	                 index_t minAnchorLen_noncan, bool skipKnownLookup,
	                 bool no_spliced_alignment);

private:
	void getPiece(bool rightmost, index_t& rdoff, index_t& len, index_t& toff, int64_t* score,
	              const Read* rd, const Scoring* sc) const;

	bool _fw;             // aligns the read as read (else its reverse complement)
	index_t _rdoff;       // first read base of the hit, on the hit's strand
	index_t _len;         // read bases covered from _rdoff
	index_t _trim5;       // soft-trimmed read bases before _rdoff
	index_t _trim3;       // soft-trimmed read bases after the hit
	index_t _tidx;        // reference sequence
	index_t _toff;        // reference offset of the base aligned to _rdoff
	EditList* _edits;     // borrowed from _sharedVars' pool; null until the first init
	int64_t _score;
	double _splicescore;
	index_t _hitcount;    // anchor placements that support the hit
	LinkedEListNode<EditList>* _edits_node;  // the pool node of _edits
	Shared* _sharedVars;  // the block that lent the edit list
};

#endif  // TOVRA_GENOME_HIT_H_
