#ifndef TOVRA_DP_FRAMER_H_
#define TOVRA_DP_FRAMER_H_

// Framing of dynamic-programming problems: the reference window (rectangle)
// a read is aligned against, cut back at the reference ends, and the band of
// core diagonals every alignment found in it must touch.

#include <cstddef>
#include <cstdint>

// Diagonals are counted from the untrimmed left edge: cell (row i, column j)
// lies on diagonal j + triml - i.
struct DPRect {
	DPRect()
	    : refl(0), refr(0), refl_pretrim(0), refr_pretrim(0), triml(0), trimr(0), corel(0),
	      corer(0), maxgap(0) {}

	int64_t refl;          // first reference offset after trimming: column 0
	int64_t refr;          // last reference offset after trimming (inclusive)
	int64_t refl_pretrim;  // first reference offset before trimming
	int64_t refr_pretrim;  // last reference offset before trimming (inclusive)
	int64_t triml;         // positions cut off the left
	int64_t trimr;         // positions cut off the right
	int64_t corel;         // lowest core diagonal
	int64_t corer;         // highest core diagonal
	int64_t maxgap;        // gap allowance the window was framed with

	bool repOk() const;

	// True when trimming left no column.
	bool entirelyTrimmed() const;
};

class DynProgFramer {
public:
	// trimToRefEnds: windows never reach past either end of the reference.
	explicit DynProgFramer(bool trimToRefEnds = false) : trimToRefEnds_(trimToRefEnds) {}

	// Window for extending a seed hit whose read row 0 is expected at refOff.
	// The gap allowance is max(readGap, refGap) capped by gapLimit. False when
	// the window lies entirely beyond the allowed overhang.
	bool frameSeedExtensionRect(int64_t refOff, size_t readLen, int64_t refLen, size_t readGap,
	                            size_t refGap, int64_t maxOverhang, size_t gapLimit,
	                            DPRect& rect);

	// Window for the opposite mate lying right of an anchor: its rightmost base
	// falls in [rightLo, rightHi]. The gap allowance is at least gapLimit.
	bool frameFindMateAnchorLeftRect(int64_t leftLo, int64_t leftHi, int64_t rightLo,
	                                 int64_t rightHi, size_t readLen, int64_t refLen,
	                                 size_t readGap, size_t refGap, int64_t maxOverhang,
	                                 size_t gapLimit, DPRect& rect) const;

	// Window for the opposite mate lying left of an anchor: its leftmost base
	// falls in [leftLo, leftHi]. The gap allowance is at least gapLimit.
	bool frameFindMateAnchorRightRect(int64_t leftLo, int64_t leftHi, int64_t rightLo,
	                                  int64_t rightHi, size_t readLen, int64_t refLen,
	                                  size_t readGap, size_t refGap, int64_t maxOverhang,
	                                  size_t gapLimit, DPRect& rect) const;

private:
	// Sets the pre-trim edges [l, r] of rect and cuts them back to the
	// allowed overhang past either reference end.
	void trimToRef(int64_t l, int64_t r, size_t readLen, int64_t refLen, int64_t maxOverhang,
	               DPRect& rect) const;

	// Trims [l, r] and sets the core band of a mate window.
	bool frameMateRect(int64_t l, int64_t r, int64_t maxgap, size_t readLen, int64_t refLen,
	                   int64_t maxOverhang, DPRect& rect) const;

	bool trimToRefEnds_;
};

#endif  // TOVRA_DP_FRAMER_H_
