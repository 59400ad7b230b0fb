/*
 * Picks the starting bucket bound, adjusts it or the period before each attempt of
 * ebwtInitFromVector, and joins the inputs into one text for comparison.
 */
#include "build_flow.h"

std::function<void(MemFitPhase, uint32_t, int)> gMemFitHook;

void ebwtJoin(EList<FileBuf*>& l, EList<RefRecord>& szs, uint32_t sztot,
              const RefReadInParams& refparams, uint32_t seed, SString<char>& out) {
	RandomSource rnd;
	rnd.init(seed);
	out.resize(sztot);
	for (size_t i = 0; i < l.size(); i++) l[i]->reset();
	readJoinedText(l, szs, refparams, out, nullptr);
}

uint32_t initialBucketBound(uint32_t len, uint32_t bmax, uint32_t bmaxSqrtMult, uint32_t bmaxDivN,
                            bool verbose) {
	const uint32_t unset = 0xffffffffu;
	uint32_t b;
	const char* why;
	if (bmax != unset) {
		b = bmax;
		why = "bmax according to bmax setting: ";
	} else if (bmaxSqrtMult != unset) {
		// Multiplied in 64 bits and then clamped, so a large multiplier cannot wrap round to a
		// small bound.
		uint64_t v = (uint64_t)bmaxSqrtMult * (uint64_t)std::sqrt((double)len);
		b = v > unset ? unset : (uint32_t)v;
		why = "bmax according to bmaxSqrtMult setting: ";
	} else if (bmaxDivN != unset) {
		b = bmaxDivN == 0 ? len : len / bmaxDivN;
		// A divisor above len makes the integer quotient 0.
		if (b < 1) b = 1;
		why = "bmax according to bmaxDivN setting: ";
	} else {
		b = (uint32_t)std::sqrt((double)len);
		why = "bmax defaulted to: ";
	}
	if (verbose) {
		std::cout << why << b << std::endl;
		std::cout.flush();
	}
	return b;
}

void nextMemFitParams(int attempt, uint32_t& bmax, int& dcv) {
	if (dcv > 4096) dcv = 4096;
	if ((attempt % 6) == 5 && dcv < 4096 && dcv != 0) {
		dcv <<= 1;
	} else {
		// Attempt 0 comes here too, so a bound of 1000 is first tried as 750, then 563; below 4 it
		// stops shrinking.
		bmax -= (bmax >> 2);
	}
}
