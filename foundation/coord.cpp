/*
 * Checks the invariants of coordinates and intervals by assertion and prints both as text.
 */
#include "coord.h"

bool Coord::repOk() const {
	if (inited()) assert(orient_ == 0 || orient_ == 1);
	return true;
}

std::ostream& operator<<(std::ostream& out, const Coord& c) {
	out << c.ref() << ":" << c.off();
	return out;
}

bool Interval::repOk() const {
	assert(upstream_.repOk());
	assert_geq(len_, 0);
	// Length 0 is accepted only while the start is unset.
	if (upstream_.inited()) assert_gt(len_, 0);
	return true;
}

std::ostream& operator<<(std::ostream& out, const Interval& iv) {
	out << iv.upstream() << "+" << iv.len();
	return out;
}
