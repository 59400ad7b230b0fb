#ifndef TOVRA_ALIGNER_ROOT_H_
#define TOVRA_ALIGNER_ROOT_H_

// Roots of a descent search: read positions from which a search extends
// along the read, with a penalty ceiling that grows with the distance from
// the root, and the selector that places roots at regular intervals on both
// strands and in both directions.

#include <cstddef>
#include <cstdint>

#include "ds.h"
#include "read.h"
#include "simple_func.h"

// Penalty ceiling as a function of the distance from the root: 0 within
// perfectLen of it, then growing as a power of the distance to maxpen at the
// far end of the read.
struct DescentConstraints {
	DescentConstraints() { reset(); }

	// -1 marks an unset ceiling.
	void reset() {
		perfectLen = 0;
		exponent = -1.0;
	}

	// A perfectLen of 0 is stored as 1; exponent must be at least 0.
	void init(size_t perfLen, double expon);

	int64_t get(size_t off, size_t rdlen, int64_t maxpen) const;

	size_t perfectLen;
	double exponent;
};

struct DescentConfig {
	DescentConfig() { reset(); }
	void reset() { extendPolicy = 0; }

	DescentConstraints ceiling;
	int extendPolicy;
};

struct DescentRoot {
	DescentRoot() { reset(); }
	void reset() { offset5p = static_cast<size_t>(-1); }

	// off5p must lie inside a read of length len.
	void init(size_t off5p, bool l2r, bool fw, size_t len, float pri);

	size_t offset5p;  // from the read's 5' end; the largest value means unset
	bool leftToRight;
	bool forward;     // false: on the reverse complement
	float priority;
};

class DescentRootSelector {
public:
	virtual ~DescentRootSelector() {}

	// Appends one configuration and one root per placed root, at matching
	// positions; qo is the mate or null.
	virtual void select(const Read& q, const Read* qo, bool nofw, bool norc,
	                    EList<DescentConfig>& confs, EList<DescentRoot>& roots) = 0;
};

// Roots every rootInterval(read length) positions from each end, on each
// allowed strand, while at least perfectLen positions remain beyond a root.
class AlignerDriverRootSelector : public DescentRootSelector {
public:
	AlignerDriverRootSelector(double expon, const SimpleFunc& rootIval, size_t perfLen)
	    : exponent(expon), rootInterval(rootIval), perfectLen(perfLen) {}

	void select(const Read& q, const Read* qo, bool nofw, bool norc,
	            EList<DescentConfig>& confs, EList<DescentRoot>& roots) override;

	double exponent;
	SimpleFunc rootInterval;
	size_t perfectLen;
};

#endif  // TOVRA_ALIGNER_ROOT_H_
