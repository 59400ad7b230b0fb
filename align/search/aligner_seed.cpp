/*
 * Builds seeds with a separate edit budget per zone and fits them to a read. The family functions
 * append seeds whose visiting order and zones decide where mismatches may fall. Seed::instantiate
 * then lays out that order, copies the constraints, resolves penalties that depend on read length
 * and charges each N to its zone, giving up when the budget cannot pay. A constraint must be
 * instantiated before an N is tested or charged.
 */
#include "aligner_seed.h"

#include <cstdlib>
#include <iostream>

#include "assert_helpers.h"
#include "limit.h"

void Constraint::init() {
	// MAX_I32 acts as no limit, so a factory sets only what it restricts.
	edits = mms = ins = dels = penalty = MAX_I32;
	editsCeil = mmsCeil = insCeil = delsCeil = penaltyCeil = MAX_I32;
	penFunc.reset();
	instantiated = false;
}

Constraint Constraint::exact() {
	Constraint c;
	c.edits = c.mms = c.ins = c.dels = c.penalty = 0;
	return c;
}

Constraint Constraint::penaltyBased(int pen) {
	Constraint c;
	c.penalty = pen;
	return c;
}

Constraint Constraint::penaltyFuncBased(const SimpleFunc& f) {
	Constraint c;
	c.penFunc = f;
	return c;
}

Constraint Constraint::mmBased(int n) {
	Constraint c;
	c.mms = n;
	c.edits = c.ins = c.dels = 0;
	return c;
}

Constraint Constraint::editBased(int n) {
	Constraint c;
	c.edits = n;
	c.mms = c.ins = c.dels = 0;
	return c;
}

void Constraint::instantiate(size_t readLen) {
	// A repeated call must not restore penalty already charged for Ns.
	if (instantiated) return;
	if (penFunc.initialized()) penalty = penFunc.f<int>(static_cast<double>(readLen));
	instantiated = true;
}

bool Constraint::canN(int q, const Scoring& sc) const {
	assert(instantiated);
	return (mms > 0 || edits > 0) && penalty >= sc.n(q);
}

void Constraint::chargeN(int q, const Scoring& sc) {
	assert(canN(q, sc));
	// Mismatch budget goes first; editBased sets mms to 0, so its Ns draw on edits.
	if (mms != 0) mms--;
	else edits--;
	penalty -= sc.n(q);
	assert_geq(mms, 0);
	assert_geq(edits, 0);
	assert_geq(penalty, 0);
}

namespace {

// Fills the visiting order of an L-position seed of the given type.
void layOut(int type, int L, EList<int>& steps, EList<std::pair<int, int> >& zones) {
	// A step is the position plus one, negated when moving left, so position 0 still has a
	// direction. A negated zone number marks a zone's final step.
	steps.resize(L);
	zones.resize(L);
	const int half = (L + 1) / 2;
	switch (type) {
	case SEED_TYPE_EXACT:
		for (int j = 0; j < L; j++) {
			steps[j] = j - L;
			zones[j] = std::make_pair(0, 0);
		}
		break;
	case SEED_TYPE_LEFT_TO_RIGHT:
		for (int j = 0; j < L; j++) {
			steps[j] = j + 1;
			int z = j < half ? 0 : 1;
			zones[j] = std::make_pair(z, z);
		}
		zones[L - 1] = std::make_pair(-1, -1);
		break;
	case SEED_TYPE_RIGHT_TO_LEFT:
		for (int j = 0; j < L; j++) {
			steps[j] = j - L;
			// For L 5 the pairs start (0,0), (0,0), (1,0), (1,0); the last becomes (-1,-1) below.
			zones[j] = std::make_pair(j < L / 2 ? 0 : 1, j < half + 1 ? 0 : 1);
		}
		zones[L - 1] = std::make_pair(-1, -1);
		break;
	case SEED_TYPE_INSIDE_OUT: {
		// For L 8, q1 is 2 and q3 is 6: positions 2 to 5 come first, then 6 and 7, then 1 and 0.
		const int q1 = (L + 3) / 4;
		const int q3 = L - L / 4;
		int j = 0;
		for (int p = q1; p < q3; p++, j++) {
			steps[j] = p + 1;
			zones[j] = std::make_pair(0, 0);
		}
		for (int p = q3; p < L; p++, j++) {
			steps[j] = p + 1;
			zones[j] = std::make_pair(1, 1);
		}
		// A one-position seed has no middle or right part to mark.
		if (j > 0) zones[j - 1] = std::make_pair(-1, -1);
		for (int p = q1 - 1; p >= 0; p--, j++) {
			steps[j] = -(p + 1);
			zones[j] = std::make_pair(2, 2);
		}
		assert_eq(L, j);
		zones[L - 1] = std::make_pair(-2, -2);
		break;
	}
	default:
		std::cerr << "Bad seed type: " << type << std::endl;
		throw 1;
	}
}

}  // namespace

bool Seed::instantiate(const Read& read, const ReadDna& seq, const ReadStr& qual,
                       const Scoring& sc, int tag1, int tag2, bool fw,
                       InstantiatedSeed& is) const {
	assert(overall != nullptr);
	const size_t rdlen = read.length();
	int L = len;
	if (static_cast<size_t>(L) > rdlen) L = static_cast<int>(rdlen);
	if (L <= 0) return false;
	assert_geq(seq.length(), static_cast<size_t>(L));
	assert_geq(qual.length(), static_cast<size_t>(L));
	layOut(type, L, is.steps, is.stepZones);
	for (int z = 0; z < 3; z++) {
		// Charging works on copies, so the seed keeps its full budgets for other reads.
		is.cons[z] = zones[z];
		is.cons[z].instantiate(rdlen);
	}
	is.overall = *overall;
	is.overall.instantiate(rdlen);

	is.leadingExact = 0;
	bool leading = true;
	const bool firstRight = is.steps[0] > 0;
	for (int j = 0; j < L; j++) {
		const int step = is.steps[j];
		const std::pair<int, int>& zp = is.stepZones[j];
		// The exact prefix ends at the first turn or nonzero zone; a right-to-left seed of length
		// 5 gets 2.
		if (leading && ((step > 0) != firstRight || zp.first != 0 || zp.second != 0)) {
			leading = false;
		}
		if (leading) is.leadingExact++;
		const int p = std::abs(step) - 1;
		if (seq[p] == 4) {
			Constraint& c = is.cons[std::abs(zp.first)];
			const int q = static_cast<unsigned char>(qual[p]);
			// An N in an exact zone always fails here, leaving the output partly filled.
			if (!c.canN(q, sc)) return false;
			c.chargeN(q, sc);
		}
	}
	is.tag1 = tag1;
	is.tag2 = tag2;
	is.fw = fw;
	is.seedCopy = *this;
	return true;
}

namespace {

// Appends one seed of the family; the zones not given stay as passed.
Seed& addSeed(EList<Seed>& list, int len, int type, Constraint& oall, const Constraint& z0,
              const Constraint& z1, const Constraint& z2) {
	list.expand();
	Seed& s = list.back();
	s.init(len, type, &oall);
	s.zones[0] = z0;
	s.zones[1] = z1;
	s.zones[2] = z2;
	return s;
}

Constraint mmWithCeil(int mms, int ceil) {
	Constraint c = Constraint::mmBased(mms);
	c.mmsCeil = ceil;
	return c;
}

}  // namespace

Seed& Seed::zeroMmSeeds(int len, EList<Seed>& list, Constraint& oall) {
	oall.init();
	const Constraint ex = Constraint::exact();
	return addSeed(list, len, SEED_TYPE_EXACT, oall, ex, ex, ex);
}

Seed& Seed::oneMmSeeds(int len, EList<Seed>& list, Constraint& oall) {
	oall.init();
	const Constraint ex = Constraint::exact();
	// A lone mismatch lies in one half; this seed keeps the left half exact, the next the right.
	addSeed(list, len, SEED_TYPE_LEFT_TO_RIGHT, oall, ex, Constraint::mmBased(1), ex);
	return addSeed(list, len, SEED_TYPE_RIGHT_TO_LEFT, oall, ex, mmWithCeil(1, 0), ex);
}

Seed& Seed::twoMmSeeds(int len, EList<Seed>& list, Constraint& oall) {
	oall.init();
	const Constraint ex = Constraint::exact();
	addSeed(list, len, SEED_TYPE_LEFT_TO_RIGHT, oall, ex, Constraint::mmBased(2), ex);
	addSeed(list, len, SEED_TYPE_RIGHT_TO_LEFT, oall, ex, mmWithCeil(2, 1), ex);
	// Mismatches at 1 and 7 of an 8-long seed break the exact zones of the first two seeds but fit
	// here, one on each side of the middle.
	return addSeed(list, len, SEED_TYPE_INSIDE_OUT, oall, ex, mmWithCeil(1, 0),
	               mmWithCeil(1, 0));
}
