/*
 * Zeroes and adds up the counter sets of the aligner's stages by walking tables of member
 * pointers. Reset and merge of a set both hand its table to zeroCounters or addCounters, so the
 * table alone decides which counters they reach. A counter added to a class must also go into its
 * table; otherwise it would start with an indeterminate value, since the constructors rely on
 * reset, and merges would drop it. The tables are constant-initialized, so they are ready even
 * when a global object elsewhere runs these resets during start-up.
 */
#include "metric_sets.h"

namespace {

typedef OuterLoopMetrics OL;
uint64_t OL::* const kOuterLoop[] = {&OL::reads,           &OL::bases,
                                     &OL::sameRead,        &OL::sameReadBases,
                                     &OL::filteredReads,   &OL::filteredBases,
                                     &OL::unfilteredReads, &OL::unfilteredBases};

typedef SeedSearchMetrics SD;
uint64_t SD::* const kSeedSearch[] = {&SD::seedSearch,   &SD::intraCacheHits, &SD::interCacheHits,
                                      &SD::outOfMemory,  &SD::bwOps,          &SD::bwBranches,
                                      &SD::bestMinEdit0, &SD::bestMinEdit1,   &SD::bestMinEdit2};

typedef SwMetrics SW;
uint64_t SW::* const kSw[] = {
    &SW::dpLt10Gaps,    &SW::dpLt5Gaps,    &SW::dpLt3Gaps,    &SW::redundantSeedHits,
    &SW::ungappedSucc,  &SW::ungappedFail, &SW::ungappedNoDec, &SW::exactAttempts,
    &SW::exactRanges,   &SW::exactRows,    &SW::exactSucc,     &SW::exactOoms,
    &SW::oneMmAttempts, &SW::oneMmRanges,  &SW::oneMmRows,     &SW::oneMmSucc,
    &SW::oneMmOoms};

typedef ReportingMetrics RP;
// The order here must be that of the values in init, which pairs the two lists by index. The fixed
// bound rejects an extra entry at compile time, but a forgotten one would leave a null member
// pointer at the end.
uint64_t RP::* const kReporting[RP::kCounters] = {
    &RP::reads,       &RP::paired,      &RP::unpaired,    &RP::conUni,     &RP::conUni1,
    &RP::conUni2,     &RP::conRep,      &RP::conFail,     &RP::discord,    &RP::conFailUni,
    &RP::conFailUni1, &RP::conFailUni2, &RP::conFailRep,  &RP::conFailFail, &RP::conRepUni,
    &RP::conRepRep,   &RP::conRepFail,  &RP::unpUni,      &RP::unpUni1,    &RP::unpUni2,
    &RP::unpRep,      &RP::unpFail};

typedef SSEMetrics SE;
uint64_t SE::* const kSse[] = {&SE::dps,     &SE::dpSat,  &SE::dpFail,  &SE::dpSucc,
                               &SE::cols,    &SE::cells,  &SE::inner,   &SE::fixup,
                               &SE::gathSol, &SE::bt,     &SE::btFail,  &SE::btSucc,
                               &SE::btCells, &SE::coreRej, &SE::nRej};

}  // namespace

void OuterLoopMetrics::reset() { zeroCounters(*this, kOuterLoop); }

// The lock, when asked for, is that of the receiving set only. The caller must see to it that o
// does not change during the merge.
void OuterLoopMetrics::merge(const OuterLoopMetrics& o, bool getLock) {
	addCounters(*this, o, kOuterLoop, getLock);
}

void SeedSearchMetrics::reset() { zeroCounters(*this, kSeedSearch); }

void SeedSearchMetrics::merge(const SeedSearchMetrics& o, bool getLock) {
	addCounters(*this, o, kSeedSearch, getLock);
}

void SwMetrics::reset() { zeroCounters(*this, kSw); }

void SwMetrics::merge(const SwMetrics& o, bool getLock) { addCounters(*this, o, kSw, getLock); }

// Overwrites the counters instead of adding to them, and takes no lock.
void ReportingMetrics::init(uint64_t reads_, uint64_t paired_, uint64_t unpaired_,
                            uint64_t conUni_, uint64_t conUni1_, uint64_t conUni2_,
                            uint64_t conRep_, uint64_t conFail_, uint64_t discord_,
                            uint64_t conFailUni_, uint64_t conFailUni1_, uint64_t conFailUni2_,
                            uint64_t conFailRep_, uint64_t conFailFail_, uint64_t conRepUni_,
                            uint64_t conRepRep_, uint64_t conRepFail_, uint64_t unpUni_,
                            uint64_t unpUni1_, uint64_t unpUni2_, uint64_t unpRep_,
                            uint64_t unpFail_) {
	// Slot i here goes to the member in slot i of kReporting: vs[3] is conUni_ and kReporting[3]
	// is conUni. As all parameters share one type, swapped arguments would compile unnoticed.
	const uint64_t vs[kCounters] = {
	    reads_,       paired_,      unpaired_,   conUni_,      conUni1_,   conUni2_,
	    conRep_,      conFail_,     discord_,    conFailUni_,  conFailUni1_, conFailUni2_,
	    conFailRep_,  conFailFail_, conRepUni_,  conRepRep_,   conRepFail_, unpUni_,
	    unpUni1_,     unpUni2_,     unpRep_,     unpFail_};
	for (int i = 0; i < kCounters; i++) this->*kReporting[i] = vs[i];
}

void ReportingMetrics::reset() { zeroCounters(*this, kReporting); }

void ReportingMetrics::merge(const ReportingMetrics& o, bool getLock) {
	addCounters(*this, o, kReporting, getLock);
}

void SSEMetrics::reset() { zeroCounters(*this, kSse); }

void SSEMetrics::merge(const SSEMetrics& o, bool getLock) { addCounters(*this, o, kSse, getLock); }
