/*
 * Places the starting points of a descent search and computes the penalty allowed at a given
 * distance from one. The selector works inward from both ends of the read on each allowed strand,
 * appending a configuration and a root together so that equal indexes match.
 */
#include "aligner_root.h"

#include <cmath>

#include "assert_helpers.h"

void DescentConstraints::init(size_t perfLen, double expon) {
	assert_geq(expon, 0.0);
	perfectLen = perfLen == 0 ? 1 : perfLen;
	exponent = expon;
}

int64_t DescentConstraints::get(size_t off, size_t rdlen, int64_t maxpen) const {
	// The second test also keeps the divisor below from being zero or wrapping.
	if (off < perfectLen || perfectLen >= rdlen) return 0;
	double x = static_cast<double>(off - perfectLen) / static_cast<double>(rdlen - perfectLen);
	if (std::fabs(exponent - 1.0) > 0.00001) {
		if (std::fabs(exponent - 2.0) < 0.00001) x = x * x;
		else x = std::pow(x, exponent);
	}
	// Adding 0.5 rounds to nearest: perfectLen 5, rdlen 25, exponent 2 and maxpen 30 give 7.5 at
	// offset 15, so 8.
	return static_cast<int64_t>(x * static_cast<double>(maxpen) + 0.5);
}

void DescentRoot::init(size_t off5p, bool l2r, bool fw, size_t len, float pri) {
	assert_lt(off5p, len);
	(void)len;
	offset5p = off5p;
	leftToRight = l2r;
	forward = fw;
	priority = pri;
}

void AlignerDriverRootSelector::select(const Read& q, const Read* qo, bool nofw, bool norc,
                                       EList<DescentConfig>& confs,
                                       EList<DescentRoot>& roots) {
	const size_t len = q.length();
	if (len == 0) return;  // no position to root at
	int interval = rootInterval.f<int>(static_cast<double>(len));
	if (qo != nullptr) interval = static_cast<int>(interval * 1.2 + 0.5);
	if (interval < 1) interval = 1;  // the loops below must advance
	const size_t step = static_cast<size_t>(interval);

	auto place = [&](size_t off, bool l2r, bool fw) {
		confs.expand();
		confs.back().reset();
		confs.back().ceiling.init(perfectLen, exponent);
		roots.expand();
		roots.back().init(off, l2r, fw, len, 0.0f);
	};
	// A further root needs perfectLen positions beyond it, and must lie in
	// the read even when perfectLen is 0.
	auto fits = [&](size_t d) { return d < len && d + perfectLen <= len; };

	for (int strand = 0; strand < 2; strand++) {
		const bool fw = strand == 0;
		if (fw ? nofw : norc) continue;
		// With len 20, perfectLen 5 and step 10 this roots at 0 and 10, the next loop at 19 and 9.
		for (size_t off = 0; off == 0 || fits(off); off += step) place(off, true, fw);
		for (size_t t = 0; t == 0 || fits(t); t += step) place(len - t - 1, false, fw);
	}
}
