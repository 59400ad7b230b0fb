#ifndef TOVRA_GENOME_HIT_BASES_H_
#define TOVRA_GENOME_HIT_BASES_H_

// The read as a genome hit sees it: bases and Phred qualities on the hit's
// strand, and the mismatch score of a mismatch edit. Shared by the hit's
// pieces, scoring, extension and joining.

#include <cstdint>

#include "alphabet.h"
#include "edit.h"
#include "read.h"
#include "scoring.h"

// Base codes 0-4 of the read on the hit's strand.
inline const ReadDna& hitSeq(const Read& rd, bool fw) { return fw ? rd.patFw : rd.patRc; }

// Phred+33 qualities of the read on the hit's strand.
inline const ReadStr& hitQual(const Read& rd, bool fw) { return fw ? rd.qual : rd.qualRev; }

// Phred value of the quality character at read position i, within 0-255.
inline int hitQualAt(const Read& rd, bool fw, size_t i) {
	int q = (int)(uint8_t)hitQual(rd, fw)[i] - 33;
	return q < 0 ? 0 : q;
}

// Score of mismatch edit e at Phred q: a read N costs the mismatch penalty
// whatever the reference; a reference N holds every base.
inline int64_t editMismatchScore(const Scoring& sc, const Edit& e, int q) {
	if (e.qchr == 'N') return -sc.mmPenByQual[q];
	return sc.score(asc2dna[e.qchr], asc2dnamask[e.chr], q);
}

// Score of read code x against reference code y in a re-aligned stretch:
// 0 when equal (N against N included), else the scheme's mismatch or N
// penalty (the mask of a reference N, 16, reads as an N).
inline int64_t stretchMismatchScore(const Scoring& sc, int x, int y, int q) {
	if (x == y) return 0;
	return sc.score(x, 1 << y, q);
}

#endif  // TOVRA_GENOME_HIT_BASES_H_
