#ifndef TOVRA_READ_H_
#define TOVRA_READ_H_

// One sequencing read, or one mate of a pair: bases as codes 0-4 on both
// strands, Phred+33 qualities in both orders, name, raw record text, id,
// mate number and per-read seed. A Read is refilled in place for every
// record; its strings keep their storage, so a warm Read allocates nothing.

#include <cstdint>

#include "sstring.h"

typedef SStringExpandable<char, 1024, 2> ReadStr;
typedef SDnaStringExpandable<1024, 2> ReadDna;

class Read {
public:
	Read() : mate(0) { reset(); }

	// Empties every string and clears id, seed and alternates; keeps mate.
	void reset();

	// Builds patRc from patFw and qualRev from qual.
	void finalize() {
		constructRevComps();
		constructReverses();
	}

	void constructRevComps();
	void constructReverses();

	bool empty() const { return patFw.empty(); }
	size_t length() const { return patFw.length(); }

	// Appends "/1" or "/2" unless the name already ends with that suffix.
	void fixMateName(int i);

	// One quality per base.
	bool repOk() const;

	ReadDna patFw;
	ReadDna patRc;
	ReadStr qual;
	ReadDna altPatFw[3];
	ReadStr altQual[3];
	ReadStr qualRev;
	ReadStr rawRecord;
	ReadStr name;
	uint64_t rdid;
	int32_t mate;   // 0 unpaired, 1 first mate, 2 second mate
	uint32_t seed;
	int32_t alts;   // alternates in use, 0-3
	char filter;    // qseq filter mark, '?' when the format carries none
};

#endif  // TOVRA_READ_H_
