/*
 * Zeroes and merges HIMetrics counters through one shared member list, so a counter left out of it
 * is neither cleared by reset nor summed by merge.
 */
#include "hi_metrics.h"

#include "metric_sets.h"

namespace {

typedef HIMetrics HI;
uint64_t HI::* const kSpliced[] = {&HI::localatts,        &HI::anchoratts,
                                   &HI::localindexatts,   &HI::localextatts,
                                   &HI::localsearchrecur, &HI::globalgenomecoords,
                                   &HI::localgenomecoords};

}  // namespace

void HIMetrics::reset() { zeroCounters(*this, kSpliced); }

void HIMetrics::merge(const HIMetrics& o, bool getLock) {
	addCounters(*this, o, kSpliced, getLock);
}
