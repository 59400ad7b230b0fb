#include "global_index_build.h"

uint64_t maxGlobalTextLength(int32_t offRate) {
	// Suffix positions, reads up to one period past the end and the
	// 0xffffffff marker must fit 32 bits, and so must len + 2^offRate.
	uint64_t slack = 4096;
	if (offRate >= 0 && offRate < 32 && ((uint64_t)1 << offRate) > slack) {
		slack = (uint64_t)1 << offRate;
	}
	return (uint64_t)0xffffffffu - slack;
}

void checkGlobalBuildInput(const EList<RefRecord>& szs, int32_t offRate, int dcv) {
	uint64_t len = joinedLength(szs);
	if (len == 0) {
		std::cerr << "Error: No unambiguous stretches of characters in the input.  Aborting..."
		          << std::endl;
		throw 1;
	}
	uint64_t maxLen = maxGlobalTextLength(offRate);
	if (len > maxLen) {
		std::cerr << "Error: the reference has " << len << " unambiguous bases, more than the "
		          << maxLen << " that one index can hold." << std::endl
		          << "Please divide the reference into batches and index each separately."
		          << std::endl;
		throw 1;
	}
	int v = dcv > 4096 ? 4096 : dcv;
	if (v != 0 && (v < 4 || (v & (v - 1)) != 0)) {
		std::cerr << "Error: the difference-cover period must be 0 or a power of two of at least 4, "
		          << "not " << dcv << "." << std::endl;
		throw 1;
	}
}
