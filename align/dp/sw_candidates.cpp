#include "sw_candidates.h"

bool SwResult::repOk() const {
	if (alres.empty()) return true;
	assert(alres.hasEditLists());
	// Every edit lies inside the read once the placement is known.
	size_t rdlen = alres.readLength();
	if (rdlen > 0) {
		const EditList& ned = alres.ned();
		for (size_t i = 0; i < ned.size(); i++) {
			assert(ned[i].inited());
			assert_lt(ned[i].pos, rdlen);
		}
	}
	return true;
}
