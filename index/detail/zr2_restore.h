#ifndef TOVRA_ZR2_RESTORE_H_
#define TOVRA_ZR2_RESTORE_H_

// Rebuilding the joined text from the BWT by walking LF from the last row
// (the $ suffix) back to the row of the whole text, and comparing it with
// given reference sequences. Member definitions of Ebwt.

#include <iostream>

template <typename index_t>
void Ebwt<index_t>::restore(SString<char>& s) const {
	assert(isInMemory());
	const uint64_t len = _eh._len;
	s.resize(len);
	index_t row = _eh._len;
	uint64_t steps = 0;
	SideLocus<index_t> l(row, _eh, ebwt());
	while (row != _zOff) {
		if (steps == len) {
			std::cerr << "Error: the index is damaged: walking the BWT does not reach the start of the text"
			          << std::endl;
			throw 1;
		}
		const index_t next = mapLF(l);
		if (next == row) {
			std::cerr << "Error: the index is damaged: an LF step stays on row " << (uint64_t)row << std::endl;
			throw 1;
		}
		s[len - steps - 1] = (char)rowL(l);
		row = next;
		l.initFromRow(row, _eh, ebwt());
		steps++;
	}
	if (steps != len) {
		std::cerr << "Error: the index is damaged: walking the BWT restores " << steps << " of " << len
		          << " characters" << std::endl;
		throw 1;
	}
}

// Base code of a given character: codes 0-4 stay, letters are translated,
// every other character counts as N.
static inline int origCode(char ch) {
	const uint8_t u = (uint8_t)ch;
	if (u <= 4) return u;
	return asc2dnacat[u] == 1 ? asc2dna[u] : 4;
}

template <typename index_t>
void Ebwt<index_t>::checkOrigs(const EList<SString<char> >& origs, bool /*color*/, bool /*mirror*/) const {
	SString<char> rest;
	restore(rest);
	size_t restOff = 0;
	for (size_t i = 0; i < origs.size(); i++) {
		const SString<char>& o = origs[i];
		size_t j = 0;
		while (j < o.length()) {
			const int c = origCode(o[j]);
			if (c == 4) {
				while (j < o.length() && origCode(o[j]) == 4) j++;
				continue;
			}
			if (restOff >= rest.length()) {
				std::cerr << "Error: reference sequence " << i << " runs past the end of the restored text at position "
				          << j << " (given " << c << ", restored nothing)" << std::endl;
				throw 1;
			}
			if ((int)rest[restOff] != c) {
				std::cerr << "Error: reference sequence " << i << " differs from the restored text at position " << j
				          << " (given " << c << ", restored " << (int)rest[restOff] << ")" << std::endl;
				throw 1;
			}
			restOff++;
			j++;
		}
	}
}

#endif
