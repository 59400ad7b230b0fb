/*
 * Clears a read for reuse, puts "/1" or "/2" on mate names and checks that sequence and qualities
 * match in length.
 */
#include "read.h"

void Read::reset() {
	patFw.clear();
	patRc.clear();
	qual.clear();
	qualRev.clear();
	for (int i = 0; i < 3; i++) {
		altPatFw[i].clear();
		altQual[i].clear();
	}
	rawRecord.clear();
	name.clear();
	rdid = 0;
	alts = 0;
	seed = 0;
	filter = '?';
}

void Read::fixMateName(int i) {
	assert(i == 1 || i == 2);
	size_t len = name.length();
	char digit = (char)('0' + i);
	// A second call leaves the name unchanged.
	if (len >= 2 && name[len - 2] == '/' && name[len - 1] == digit) return;
	name.append('/');
	name.append(digit);
}

bool Read::repOk() const {
	return patFw.empty() || patFw.length() == qual.length();
}
