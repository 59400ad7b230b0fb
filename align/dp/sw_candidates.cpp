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

void setDpShape(AlnRes& res, int64_t refid, int64_t refoff, int64_t reflen, bool fw,
                size_t rdlen, size_t trimBeg, size_t trimEnd) {
	// Edit positions are rows of the aligned strand; setShape takes off the
	// read's 5' trim, which for the other strand is the rows below the
	// alignment, while the rows above it are what the positions count from.
	if (!fw && trimBeg != trimEnd) {
		EditList& ned = res.ned();
		for (size_t i = 0; i < ned.size(); i++) {
			assert_geq(ned[i].pos, trimBeg);
			ned[i].pos = (uint32_t)(ned[i].pos - trimBeg + trimEnd);
		}
	}
	res.setShape(refid, refoff, reflen, fw, rdlen, true, 0, 0, true, fw ? trimBeg : trimEnd,
	             fw ? trimEnd : trimBeg);
}
