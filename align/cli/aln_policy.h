#ifndef TOVRA_ALN_POLICY_H_
#define TOVRA_ALN_POLICY_H_

// The alignment policy string: ';'-separated KEY=VALUE settings with
// ','-separated values, turned into the scoring and seed settings of a run.

#include <cstdint>
#include <string>

#include "simple_func.h"

class SeedAlignmentPolicy {
public:
	// Gives the first seventeen outputs their start values (which depend on
	// the three flags), then applies the settings of the string left to
	// right. failStreak, nSeedRounds and penIntronLen change only when named.
	// A malformed string ends the run: message on standard error, throw 1.
	static void parseString(
	    const std::string& policy,
	    bool local,
	    bool noisyHpolymer,
	    bool ignoreQuals,
	    int& bonusMatchType,
	    int& bonusMatch,
	    int& penMmcType,
	    int& penMmcMax,
	    int& penMmcMin,
	    int& penNType,
	    int& penN,
	    int& penRdGapConst,
	    int& penRfGapConst,
	    int& penRdGapLinear,
	    int& penRfGapLinear,
	    SimpleFunc& scoreMin,
	    SimpleFunc& nCeil,
	    bool& penNCatPair,
	    int& multiseedMms,
	    int& multiseedLen,
	    SimpleFunc& msIval,
	    uint64_t& failStreak,
	    uint64_t& nSeedRounds,
	    SimpleFunc& penIntronLen);
};

// Function-type name to code 1..4, as SimpleFunc::parseType.
int parseFuncType(const std::string& otype);

#endif  // TOVRA_ALN_POLICY_H_
