#ifndef TOVRA_ALIGNER_SEED_H_
#define TOVRA_ALIGNER_SEED_H_

// Seeds: short stretches of a read searched with a small budget of
// differences. A Constraint is one edit budget; a Seed splits itself into up
// to three zones, each with a budget, and fixes the order in which its
// positions are visited; InstantiatedSeed is a seed laid over one read.

#include <cstddef>
#include <utility>

#include "ds.h"
#include "read.h"
#include "scoring.h"
#include "simple_func.h"

// An edit budget; the largest int means unlimited.
class Constraint {
public:
	Constraint() { init(); }

	// Every limit unlimited, no penalty function, not instantiated.
	void init();

	static Constraint exact();
	static Constraint penaltyBased(int pen);
	static Constraint penaltyFuncBased(const SimpleFunc& f);
	static Constraint mmBased(int mms);
	static Constraint editBased(int edits);

	// Fits the budget to a read length; later calls change nothing.
	void instantiate(size_t readLen);

	// Whether an N at quality value q (0-255) fits the remaining budget.
	bool canN(int q, const Scoring& sc) const;

	// Charges one N: a mismatch (else an edit) and the N penalty.
	void chargeN(int q, const Scoring& sc);

	int edits;
	int mms;
	int ins;
	int dels;
	int penalty;
	// A second set of limits; only the seed factories set them.
	int editsCeil;
	int mmsCeil;
	int insCeil;
	int delsCeil;
	int penaltyCeil;
	SimpleFunc penFunc;
	bool instantiated;
};

// Seed types: the order in which positions are visited.
enum {
	SEED_TYPE_EXACT = 1,
	SEED_TYPE_LEFT_TO_RIGHT = 2,
	SEED_TYPE_RIGHT_TO_LEFT = 3,
	SEED_TYPE_INSIDE_OUT = 4
};

struct InstantiatedSeed;

class Seed {
public:
	Seed() { init(0, 0, nullptr); }

	void init(int ln, int ty, Constraint* oall) {
		len = ln;
		type = ty;
		overall = oall;
	}

	// Lays the seed over a read: seq and qual are the seed's base codes
	// (0-4) and quality characters from seed position 0. False when an N of
	// the seed does not fit its zone's budget (or the read is empty). Throws
	// 1 for an unknown seed type. overall must be set.
	bool instantiate(const Read& read, const ReadDna& seq, const ReadStr& qual,
	                 const Scoring& sc, int tag1, int tag2, bool fw,
	                 InstantiatedSeed& is) const;

	// Seed families for 0, 1 and 2 mismatches. Each resets oall, appends its
	// seeds, all pointing to oall, and returns the last one appended (valid
	// until the list next grows).
	static Seed& zeroMmSeeds(int len, EList<Seed>& list, Constraint& oall);
	static Seed& oneMmSeeds(int len, EList<Seed>& list, Constraint& oall);
	static Seed& twoMmSeeds(int len, EList<Seed>& list, Constraint& oall);

	int len;
	int type;
	Constraint* overall;  // shared by a family, owned by the caller
	Constraint zones[3];
};

struct InstantiatedSeed {
	// Per step, the 1-based seed position; negative when moving leftwards.
	EList<int> steps;
	// Per step, two zone numbers; negative on the last step of a zone.
	EList<std::pair<int, int> > stepZones;
	Constraint cons[3];
	Constraint overall;
	// Leading steps in the first step's direction with zone pair (0, 0).
	int leadingExact;
	int tag1;
	int tag2;
	bool fw;
	Seed seedCopy;
};

#endif  // TOVRA_ALIGNER_SEED_H_
