/*
 * Computes the reference window for a seed extension or a mate search, together with its band of
 * core diagonals. Each public framer widens the expected read position by a gap allowance, and
 * trimToRef then cuts the window back at the reference ends. The core band is set in untrimmed
 * diagonals, so trimming does not shift it. A false return means no column is left, though rect
 * has been filled in.
 */
#include "dp_framer.h"

#include <algorithm>

#include "assert_helpers.h"

bool DPRect::repOk() const {
	assert_geq(corer, corel);
	return true;
}

bool DPRect::entirelyTrimmed() const {
	bool tr = refr < refl;
	int64_t width = refr_pretrim - refl_pretrim + 1;
	// The cut amounts must agree with the edges: the window is empty exactly when they use up its
	// whole untrimmed width.
	assert(tr == (width <= triml + trimr));
	(void)width;
	return tr;
}

void DynProgFramer::trimToRef(int64_t l, int64_t r, size_t readLen, int64_t refLen,
                              int64_t maxOverhang, DPRect& rect) const {
	int64_t o = maxOverhang;
	if (trimToRefEnds_) {
		o = 0;
	} else if (maxOverhang == (int64_t)readLen) {
		// An overhang of the full read length would admit placements wholly off the reference; one
		// less leaves at least one base on it.
		o = (int64_t)readLen - 1;
	}
	rect.refl_pretrim = l;
	rect.refr_pretrim = r;
	// With refLen 100 and no overhang, r = 105 gives trimr 6 and refr 99, and l = -3 gives triml 3
	// and refl 0.
	rect.trimr = (r >= refLen + o) ? r - (refLen + o) + 1 : 0;
	rect.triml = (l < -o) ? -l - o : 0;
	rect.refl = l + rect.triml;
	rect.refr = r - rect.trimr;
}

bool DynProgFramer::frameSeedExtensionRect(int64_t refOff, size_t readLen, int64_t refLen,
                                           size_t readGap, size_t refGap, int64_t maxOverhang,
                                           size_t gapLimit, DPRect& rect) {
	assert_gt(readLen, (size_t)0);
	assert_gt(refLen, (int64_t)0);
	int64_t maxgap = (int64_t)std::min(std::max(readGap, refGap), gapLimit);
	// With refOff 100, a read of 50 and maxgap 5, the window is 90 to 159, the seed diagonal is 10
	// and the core is 5 to 15.
	int64_t l = refOff - 2 * maxgap;
	int64_t r = refOff + ((int64_t)readLen - 1) + 2 * maxgap;
	trimToRef(l, r, readLen, refLen, maxOverhang, rect);
	rect.maxgap = maxgap;
	// The seed's own diagonal is 2*maxgap; the core is every diagonal within
	// maxgap of it.
	rect.corel = maxgap;
	rect.corer = rect.corel + 2 * maxgap;
	assert(rect.repOk());
	return !rect.entirelyTrimmed();
}

// The mate framers take the gap limit as a floor of the allowance, not a cap.
static int64_t mateGap(size_t readGap, size_t refGap, size_t gapLimit) {
	return (int64_t)std::max(std::max(readGap, refGap), gapLimit);
}

static void checkMateRanges(int64_t leftLo, int64_t leftHi, int64_t rightLo, int64_t rightHi,
                            size_t readLen, int64_t refLen) {
	// Both ranges must be non-empty, and the right one may not start or end before the left one.
	assert_geq(leftHi, leftLo);
	assert_geq(rightHi, rightLo);
	assert_geq(rightHi, leftHi);
	assert_geq(rightLo, leftLo);
	assert_gt(readLen, (size_t)0);
	assert_gt(refLen, (int64_t)0);
	(void)leftLo;
	(void)leftHi;
	(void)rightLo;
	(void)rightHi;
	(void)readLen;
	(void)refLen;
}

bool DynProgFramer::frameMateRect(int64_t l, int64_t r, int64_t maxgap, size_t readLen,
                                  int64_t refLen, int64_t maxOverhang, DPRect& rect) const {
	trimToRef(l, r, readLen, refLen, maxOverhang, rect);
	// The core spans the untrimmed width less the allowance at each side.
	int64_t width = r - l + 1;
	// With 70 untrimmed columns and maxgap 5 the core is 5 to 64. The mate windows are at least 2
	// * maxgap + readLen wide, so corer cannot drop below corel.
	rect.maxgap = maxgap;
	rect.corel = maxgap;
	rect.corer = width - maxgap - 1;
	assert(rect.repOk());
	return !rect.entirelyTrimmed();
}

bool DynProgFramer::frameFindMateAnchorLeftRect(int64_t leftLo, int64_t leftHi, int64_t rightLo,
                                                int64_t rightHi, size_t readLen, int64_t refLen,
                                                size_t readGap, size_t refGap,
                                                int64_t maxOverhang, size_t gapLimit,
                                                DPRect& rect) const {
	checkMateRanges(leftLo, leftHi, rightLo, rightHi, readLen, refLen);
	int64_t maxgap = mateGap(readGap, refGap, gapLimit);
	// Without gaps, a read of 50 whose last base is at rightLo = 300 starts at 251; maxgap 5 moves
	// the edge to 246.
	int64_t l = rightLo - ((int64_t)readLen - 1) - maxgap;
	int64_t r = rightHi + maxgap;
	return frameMateRect(l, r, maxgap, readLen, refLen, maxOverhang, rect);
}

bool DynProgFramer::frameFindMateAnchorRightRect(int64_t leftLo, int64_t leftHi, int64_t rightLo,
                                                 int64_t rightHi, size_t readLen, int64_t refLen,
                                                 size_t readGap, size_t refGap,
                                                 int64_t maxOverhang, size_t gapLimit,
                                                 DPRect& rect) const {
	checkMateRanges(leftLo, leftHi, rightLo, rightHi, readLen, refLen);
	int64_t maxgap = mateGap(readGap, refGap, gapLimit);
	int64_t l = leftLo - maxgap;
	// The right edge leaves room for a whole read starting at leftHi, plus the allowance.
	int64_t r = leftHi + ((int64_t)readLen - 1) + maxgap;
	return frameMateRect(l, r, maxgap, readLen, refLen, maxOverhang, rect);
}
