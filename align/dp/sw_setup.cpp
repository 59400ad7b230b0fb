/*
 * Holds the state that a read and its successive reference windows share. The read must be set
 * first, as both setRefProblem and fetchRefWindow assert; several windows can then follow, and the
 * profile flags stay as they are until the next initRead clears them. Strings, scheme, rectangle
 * and window are kept as plain pointers, so they must outlive their use. fetchRefWindow fills
 * storage owned by this object, which the next fetch overwrites.
 */
#include "sw_setup.h"

#include <cstring>

#include "assert_helpers.h"

namespace {
const int kDpMemCat = 6;  // dynamic programming
}

SwSetup::SwSetup()
    : readFw_(nullptr), readRc_(nullptr), qualFw_(nullptr), qualRc_(nullptr), rdi_(0), rdEnd_(0),
      sc_(nullptr), nCeil_(0), initedRead_(false), profU8FwBuilt_(false), profU8RcBuilt_(false),
      profI16FwBuilt_(false), profI16RcBuilt_(false), maxReadGaps_(0), maxRefGaps_(0), phase_(0),
      fwStrand_(true), rd_(nullptr), qu_(nullptr), refIdx_(0), refLen_(0), rf_(nullptr), rfi_(0),
      rfEnd_(0), dpRect_(nullptr), minsc_(0), cural_(0), initedRef_(false), allow8_(false),
      extendMode_(false), ckptMinRows_(0), ckptPow2_(0), ckptTriangle_(false),
      refWords_(kDpMemCat) {}

void SwSetup::initRead(const DnaStr& readFw, const DnaStr& readRc, const QualStr& qualFw,
                       const QualStr& qualRc, size_t rdi, size_t rdEnd, const Scoring& sc) {
	assert_gt(rdEnd, rdi);
	// The N ceiling follows the length of the whole read, even when rdi..rdEnd covers only part of
	// it.
	nCeil_ = sc.nCeil.f<int>((double)readFw.length());
	readFw_ = &readFw;
	readRc_ = &readRc;
	qualFw_ = &qualFw;
	qualRc_ = &qualRc;
	rdi_ = rdi;
	rdEnd_ = rdEnd;
	sc_ = &sc;
	initedRead_ = true;
	profU8FwBuilt_ = profU8RcBuilt_ = false;
	profI16FwBuilt_ = profI16RcBuilt_ = false;
}

void SwSetup::setRefProblem(bool fw, int64_t refIdx, const DPRect& rect, uint8_t* rf, size_t rfi,
                            size_t rfEnd, int64_t refLen, const Scoring& sc, int64_t minsc,
                            bool allow8, size_t ckptMinRows, size_t ckptPow2, bool ckptTriangle,
                            bool extendMode) {
	assert(initedRead_);
	// Gap budgets follow the whole forward read, not the row slice.
	maxReadGaps_ = (size_t)sc.maxReadGaps(minsc, readFw_->length());
	maxRefGaps_ = (size_t)sc.maxRefGaps(minsc, readFw_->length());
	assert_gt(rfEnd, rfi);
	phase_ = 1;
	fwStrand_ = fw;
	rd_ = fw ? readFw_ : readRc_;
	qu_ = fw ? qualFw_ : qualRc_;
	refIdx_ = refIdx;
	rf_ = rf;
	rfi_ = rfi;
	rfEnd_ = rfEnd;
	refLen_ = refLen;
	dpRect_ = &rect;
	minsc_ = minsc;
	cural_ = 0;
	initedRef_ = true;
	allow8_ = allow8;
	extendMode_ = extendMode;
	ckptMinRows_ = ckptMinRows;
	ckptPow2_ = ckptPow2;
	ckptTriangle_ = ckptTriangle;
}

size_t SwSetup::fetchRefWindow(const BitPairReference& refs, int64_t refIdx, const DPRect& rect,
                               int64_t refLen, size_t upto, size_t& nsUpto) {
	assert(initedRead_);
	int64_t first = rect.refl;
	// refr is inclusive, hence the + 1 for an exclusive end.
	int64_t end = rect.refr + 1;
	assert_gt(end, first);
	end++;  // the position right of the window holds a mask as well
	int64_t n = end - first;
	// The window splits into Ns on the left, reference bases, and Ns on the right. With refl -2,
	// refr 5 and refLen 100, n is 9: two Ns, then positions 0 to 6. The caps below serve windows
	// wholly off one end, where inner becomes 0 and nothing is fetched.
	int64_t leftNs = first < 0 ? -first : 0;
	int64_t rightNs = end > refLen ? end - refLen : 0;
	if (leftNs > n) leftNs = n;
	if (rightNs > n) rightNs = n;
	assert_leq(leftNs + rightNs, n);
	int64_t inner = n - leftNs - rightNs;
	// getStretch may start its bytes a few places into the buffer.
	refWords_.resizeNoCopy((size_t)(n + 16) / 4);
	uint8_t* words = reinterpret_cast<uint8_t*>(refWords_.ptr());
	int off = 0;
	if (inner > 0) {
		off = refs.getStretch(refWords_.ptr(), (uint64_t)refIdx, (uint64_t)(first < 0 ? 0 : first),
		                      (uint64_t)inner, refScratch_);
		assert_leq(off, 16);
	}
	rf_ = words + off;
	if (leftNs > 0) {
		// The fetched bases begin at rf_ and must move right before the Ns go in front of them.
		// The two ranges can overlap, hence memmove.
		std::memmove(rf_ + leftNs, rf_, (size_t)inner);
		std::memset(rf_, 4, (size_t)leftNs);
	}
	if (rightNs > 0) std::memset(rf_ + leftNs + inner, 4, (size_t)rightNs);
	nsUpto = 0;
	for (int64_t i = 0; i < n; i++) {
		assert_leq(rf_[i], 4);
		// Ns are counted while the bytes are still codes; the next line turns code 4 into mask 16.
		if ((size_t)i < upto && rf_[i] > 3) nsUpto++;
		rf_[i] = (uint8_t)(1 << rf_[i]);
	}
	return (size_t)n;
}
