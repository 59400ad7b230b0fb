#ifndef TOVRA_UNGAPPED_H_
#define TOVRA_UNGAPPED_H_

// Alignment of a whole read at one fixed diagonal, without gaps: read
// position i faces reference position coord.off() + i. End to end under a
// monotone scheme, else the best-scoring stretch of the diagonal with the
// rest soft-trimmed. SwAligner::ungappedAlign calls this with its own
// reference buffers.

#include <cstddef>
#include <cstdint>

#include "aligner_result.h"
#include "coord.h"
#include "ds.h"
#include "read.h"
#include "reference.h"
#include "scoring.h"
#include "sstring.h"

// rd holds codes 0-4 on the strand being aligned, qu its Phred+33 qualities;
// tlen is the length of reference coord.ref(); ohang lets the read hang off
// either end, the overhang facing Ns. Returns 1 with the alignment in res,
// 0 when there is none, -1 (local scoring only) when more than one stretch
// reaches the best score. res must own its edit lists (AlnRes::init). The
// reference is fetched into refWords via refScratch; rf is left pointing at
// the base facing read position 0.
int ungappedAlign(const ReadDna& rd, const ReadStr& qu, const Coord& coord,
                  const BitPairReference& refs, size_t tlen, const Scoring& sc, bool ohang,
                  int64_t minsc, AlnRes& res, EList<uint32_t>& refWords,
                  SStringExpandable<uint32_t, 1024, 2>& refScratch, char*& rf);

#endif  // TOVRA_UNGAPPED_H_
