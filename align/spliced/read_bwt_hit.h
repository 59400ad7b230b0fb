#ifndef TOVRA_READ_BWT_HIT_H_
#define TOVRA_READ_BWT_HIT_H_

// The state of the exact partial search of one strand of one read: a series
// of backward searches in the global index, each leaving one partial hit.
// Offsets count from the right end of the searched sequence: a hit with
// _bwoff b and length l covers positions L - b - l .. L - b - 1.

#include <cstdint>
#include <limits>

#include "assert_helpers.h"
#include "coord.h"
#include "ds.h"

// How a partial search ended.
enum {
	BWT_HIT_ORDINARY = 1,  // at a base that did not extend the match, or the left end
	BWT_HIT_REPEAT = 2,    // repeat stop: a few near-identical copies
	BWT_HIT_UNIQUE = 3     // unique-anchor stop: long and unique
};

template <typename index_t>
struct BWTHit {
	BWTHit() { reset(); }

	void init(index_t top, index_t bot, bool fw, uint32_t bwoff, uint32_t len, uint32_t type) {
		_top = top;
		_bot = bot;
		_fw = fw;
		_bwoff = bwoff;
		_len = len;
		_genomeCoords.clear();
		_hit_type = type;
	}

	void reset() {
		_top = _bot = 0;
		_fw = true;
		_bwoff = std::numeric_limits<uint32_t>::max();
		_len = 0;
		_genomeCoords.clear();
		_hit_type = BWT_HIT_ORDINARY;
	}

	bool empty() const { return _bot <= _top; }
	index_t size() const {
		assert_leq(_top, _bot);
		return _bot - _top;
	}
	uint32_t len() const {
		assert_gt(_len, 0u);
		return _len;
	}
	bool hasGenomeCoords() const { return !_genomeCoords.empty(); }

	index_t _top;                // first row (inclusive)
	index_t _bot;                // end of the rows (exclusive)
	bool _fw;                    // strand searched
	uint32_t _bwoff;             // distance of the right end from the sequence's right end
	uint32_t _len;               // bases covered
	EList<Coord> _genomeCoords;  // places of the rows, once resolved
	uint32_t _hit_type;          // BWT_HIT_*
};

template <typename index_t>
struct ReadBWTHit {
	ReadBWTHit() { reset(); }

	void init(bool fw, uint32_t len) {
		assert_gt(len, 0u);
		_fw = fw;
		_len = len;
		restart();
	}

	void reset() {
		_fw = true;
		_len = 0;
		restart();
	}

	bool done() const {
		assert_gt(_len, 0u);
		return _done;
	}
	void done(bool d) {
		assert(!_done);
		assert(d);
		_done = d;
	}

	uint32_t cur() const { return _cur; }
	size_t offsetSize() const { return _partialHits.size(); }
	BWTHit<index_t>& getPartialHit(size_t i) {
		assert_lt(i, _partialHits.size());
		return _partialHits[i];
	}
	const BWTHit<index_t>& getPartialHit(size_t i) const {
		assert_lt(i, _partialHits.size());
		return _partialHits[i];
	}

	// Searches that ended at a base that did not extend the match (or at an
	// N, an absent first k-mer, a remainder shorter than the k-mer).
	uint32_t numActualPartialSearch() const {
		assert_leq(_numUniqueSearch, _numPartialSearch);
		return _numPartialSearch - _numUniqueSearch;
	}

	// Rows of the narrowest non-empty hit, its index in i (longer wins ties,
	// then the first); all-ones with i unchanged when every hit is empty.
	index_t minWidth(size_t& i) const {
		index_t width = std::numeric_limits<index_t>::max();
		uint32_t len = 0;
		for (size_t j = 0; j < _partialHits.size(); j++) {
			const BWTHit<index_t>& h = _partialHits[j];
			if (h.empty()) continue;
			if (h.size() < width || (h.size() == width && h._len > len)) {
				width = h.size();
				len = h._len;
				i = j;
			}
		}
		return width;
	}

	// Search priority: the squared lengths of the partial hits, less minK^2
	// per failed search and 4^n for the n failed searches. 4^n is taken in
	// 64 bits and capped at 2^62, so the priority keeps falling as n grows
	// and never wraps, whatever n is.
	int64_t searchScore(uint32_t minK) const {
		int64_t score = 0;
		for (size_t i = 0; i < _partialHits.size(); i++) {
			const uint32_t l = _partialHits[i]._len;
			score += (int64_t)(uint32_t)(l * l);
		}
		const uint32_t n = numActualPartialSearch();
		score -= (int64_t)n * (int64_t)(uint32_t)(minK * minK);
		score -= (int64_t)1 << (n < 31 ? 2 * n : 62);
		return score;
	}

	// No search run yet.
	void restart() {
		_cur = 0;
		_done = false;
		_numPartialSearch = 0;
		_numUniqueSearch = 0;
		_partialHits.clear();
	}

	bool _fw;
	uint32_t _len;               // read length
	uint32_t _cur;               // where the next search starts, from the right end
	bool _done;
	uint32_t _numPartialSearch;
	uint32_t _numUniqueSearch;
	EList<BWTHit<index_t> > _partialHits;
};

#endif  // TOVRA_READ_BWT_HIT_H_
