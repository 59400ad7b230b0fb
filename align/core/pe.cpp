/*
 * Decides whether two placed mates form a concordant pair and where the mate of a placed one may
 * lie. Both questions share the length bounds from fragBounds; classification measures the actual
 * fragment and then tests overlap, order, containment and dovetailing, while the window search
 * first gets side and strand from pePolicyMateDir.
 */
#include "pe.h"

#include <algorithm>
#include <iostream>

#include "assert_helpers.h"

void pePolicyMateDir(int policy, bool is1, bool fw, bool& oppLeft, bool& oppFw) {
	switch (policy) {
		// With FF, a forward mate 1 has its mate to the right and a forward mate 2 has it to the
		// left; on the reverse strand the sides swap.
		case PE_POLICY_FF: oppLeft = (is1 != fw); oppFw = fw; break;
		case PE_POLICY_RR: oppLeft = (is1 == fw); oppFw = fw; break;
		case PE_POLICY_FR: oppLeft = !fw; oppFw = !fw; break;
		case PE_POLICY_RF: oppLeft = fw; oppFw = !fw; break;
		default:
			std::cerr << "Error: No such PE_POLICY: " << policy << std::endl;
			throw 1;
	}
}

void PairedEndPolicy::fragBounds(size_t len1, size_t len2, int64_t& maxFrag,
                                 int64_t& minFrag) const {
	maxFrag = static_cast<int64_t>(maxInsert_);
	// A mate longer than the maximum raises it: with a maximum of 500 and a mate of 600, the bound
	// becomes 600.
	if (expandToFrag_) {
		maxFrag = std::max(maxFrag, static_cast<int64_t>(len1));
		maxFrag = std::max(maxFrag, static_cast<int64_t>(len2));
	}
	minFrag = minInsert_ == 0 ? 1 : static_cast<int64_t>(minInsert_);
}

int PairedEndPolicy::peClassifyPair(int64_t off1, size_t len1, bool fw1,
                                    int64_t off2, size_t len2, bool fw2) const {
	assert_gt(len1, 0u);
	assert_gt(len2, 0u);
	int64_t maxFrag, minFrag;
	fragBounds(len1, len2, maxFrag, minFrag);
	bool oneLeft = false;
	switch (policy_) {
		case PE_POLICY_FF:
		case PE_POLICY_RR:
			if (fw1 != fw2) return PE_CLASS_DISCORD;
			oneLeft = (policy_ == PE_POLICY_FF) ? fw1 : !fw1;
			break;
		case PE_POLICY_FR:
		case PE_POLICY_RF:
			if (fw1 == fw2) return PE_CLASS_DISCORD;
			oneLeft = (policy_ == PE_POLICY_FR) ? fw1 : !fw1;
			break;
		default:
			// No orientation test; mate 1 is taken as the right mate.
			oneLeft = false;
			break;
	}
	const int64_t l1 = static_cast<int64_t>(len1), l2 = static_cast<int64_t>(len2);
	int64_t lo = std::min(off1, off2);
	// The ends here are exclusive: mates of length 50 at 100 and 250 give 300 - 100 = 200.
	int64_t hi = std::max(off1 + l1, off2 + l2);
	int64_t frag = hi - lo;
	if (frag < minFrag || frag > maxFrag) return PE_CLASS_DISCORD;
	int64_t end1 = off1 + l1 - 1, end2 = off2 + l2 - 1;
	bool containment = (off2 <= off1 && end1 <= end2) || (off1 <= off2 && end2 <= end1);
	// The first two tests look for an end of mate 2 inside mate 1; containment adds the case where
	// mate 2 reaches past both ends.
	bool olap = (off2 >= off1 && off2 <= end1) || (end2 >= off1 && end2 <= end1) ||
	            containment;
	int type = PE_CLASS_NORMAL;
	if (olap) {
		if (!olapMatesOK_) return PE_CLASS_DISCORD;
		type = PE_CLASS_OVERLAP;
	} else if (oneLeft ? off1 > off2 : off2 > off1) {
		return PE_CLASS_DISCORD;
	}
	if (containment) {
		if (!containMatesOK_) return PE_CLASS_DISCORD;
		type = PE_CLASS_CONTAIN;
	}
	// Later classes override earlier ones, and each needs its own permission. With mate 1 on the
	// left at 100-149, a mate 2 at 110-139 is contained but also ends first, so it counts as a
	// dovetail.
	bool dovetail = oneLeft ? (end2 < end1 || off2 < off1)
	                        : (end1 < end2 || off1 < off2);
	if (dovetail) {
		if (!dovetailMatesOK_) return PE_CLASS_DISCORD;
		type = PE_CLASS_DOVETAIL;
	}
	return type;
}

bool PairedEndPolicy::otherMate(bool is1, bool fw, int64_t off, int64_t maxCols,
                                int64_t, size_t len1, size_t len2,
                                bool& oppLeft, int64_t& leftMin,
                                int64_t& leftMax, int64_t& rightMin,
                                int64_t& rightMax, bool& oppFw) const {
	assert_gt(len1, 0u);
	assert_gt(len2, 0u);
	assert_gt(maxInsert_, 0u);
	assert_geq(maxInsert_, minInsert_);
	assert(maxCols == -1 || maxCols > 0);
	pePolicyMateDir(policy_, is1, fw, oppLeft, oppFw);
	const int64_t alen = static_cast<int64_t>(is1 ? len1 : len2);
	int64_t maxFrag, minFrag;
	fragBounds(len1, len2, maxFrag, minFrag);
	if (!expandToFrag_ && (len1 > maxInsert_ || len2 > maxInsert_)) return false;
	if (!oppLeft) {
		// For off 100, alen 50 and bounds 200 to 300, the right end lies in 299-399 and the left
		// end in -150 to 399. The window is not clipped to the reference.
		rightMax = off + maxFrag - 1;
		rightMin = off + minFrag - 1;
		leftMin = off + alen - maxFrag;
		leftMax = rightMax;
		// Just the first matching limit applies, strictest first; in the example, barring overlap
		// lifts leftMin to 150, barring only dovetails to 100.
		if (!olapMatesOK_) {
			leftMin = std::max(leftMin, off + alen);
			rightMin = std::max(rightMin, leftMin);
		} else if (!dovetailMatesOK_) {
			leftMin = std::max(leftMin, off);
		} else if (!flippedMatesOK_ && maxCols != -1) {
			leftMin = std::max(leftMin, off - maxCols + 1);
		}
	} else {
		// Mirror image: the fragment now ends at the anchor's right end, off + alen - 1.
		leftMin = off + alen - maxFrag;
		leftMax = off + alen - minFrag;
		rightMin = leftMin;
		rightMax = off + maxFrag - 1;
		if (!olapMatesOK_) {
			rightMax = std::min(rightMax, off - 1);
			leftMax = std::min(leftMax, rightMax);
		} else if (!dovetailMatesOK_) {
			rightMax = std::min(rightMax, off + alen - 1);
		} else if (!flippedMatesOK_ && maxCols != -1) {
			rightMax = std::min(rightMax, off + alen + maxCols - 2);
		}
	}
	assert_leq(leftMin, leftMax);
	assert_leq(rightMin, rightMax);
	assert_leq(leftMin, rightMin);
	assert_leq(leftMax, rightMax);
	return true;
}
