#ifndef TOVRA_REDUNDANT_H_
#define TOVRA_REDUNDANT_H_

// Remembers the cells (reference position at a read row) that accepted
// alignments of a read passed through, so that a later alignment through any
// of the same cells can be recognised as redundant.

#include <cstdint>

#include "aligner_result.h"
#include "ds.h"

struct RedundantCell {
	RedundantCell() : refId(0), fw(true), refOff(0), readRow(0) {}
	RedundantCell(int64_t rfid, bool f, int64_t rfoff, uint64_t rdrow) {
		init(rfid, f, rfoff, rdrow);
	}

	void init(int64_t rfid, bool f, int64_t rfoff, uint64_t rdrow) {
		refId = rfid;
		fw = f;
		refOff = rfoff;
		readRow = rdrow;
	}

	bool operator<(const RedundantCell& c) const {
		if (refId != c.refId) return refId < c.refId;
		if (fw != c.fw) return !fw;
		if (refOff != c.refOff) return refOff < c.refOff;
		return readRow < c.readRow;
	}

	bool operator==(const RedundantCell& c) const {
		return refId == c.refId && fw == c.fw && refOff == c.refOff &&
		       readRow == c.readRow;
	}

	int64_t refId;
	bool fw;
	int64_t refOff;
	uint64_t readRow;
};

class RedundantAlns {
public:
	explicit RedundantAlns(int cat = 0) : cells_(cat) {}

	// One empty set per read row, for alignments of up to nrows rows.
	void init(size_t nrows);
	void reset() { cells_.clear(); }

	// Registers every cell of res.
	void add(AlnRes& res);

	// True when some cell of res is already registered.
	bool overlap(AlnRes& res);

private:
	// Calls visit(row, cell) for each cell of res in reference order; stops
	// when visit returns true and returns whether it did.
	template <typename F>
	static bool walkCells(AlnRes& res, F visit);

	EList<ESet<RedundantCell> > cells_;
};

#endif  // TOVRA_REDUNDANT_H_
