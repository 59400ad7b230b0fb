#ifndef TOVRA_MULTISEED_SEARCH_H_
#define TOVRA_MULTISEED_SEARCH_H_

// The middle of an alignment run: publishes the driver's shared objects for
// the workers, loads the index (and the mirror index when it was built),
// starts the workers numbered 1 to the thread count, joins them, rethrows
// the first error a worker raised, and writes the final metrics line.

#include "search_state.h"

class AlnSink;
class BitPairReference;
class OutFileBuf;

// ebwtBw and metricsOfb may be null.
void multiseedSearch(const Scoring& sc, PairedPatternSource& patsrc, AlnSink& msink,
                     AlignIndex& ebwtFw, AlignIndex* ebwtBw, const BitPairReference& refs,
                     OutFileBuf* metricsOfb);

#endif  // TOVRA_MULTISEED_SEARCH_H_
