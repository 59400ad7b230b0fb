#ifndef TOVRA_PE_H_
#define TOVRA_PE_H_

// What a concordant placement of two mates looks like: their strands and
// order, the fragment-length bounds, and whether they may overlap, contain
// one another or dovetail. Classifies placed pairs and computes the window
// in which the other mate of a placed one must lie.

#include <cstddef>
#include <cstdint>

enum {
	PE_POLICY_FF = 1,
	PE_POLICY_RR,
	PE_POLICY_FR,
	PE_POLICY_RF
};

enum {
	PE_CLASS_NORMAL = 1,
	PE_CLASS_OVERLAP,
	PE_CLASS_CONTAIN,
	PE_CLASS_DOVETAIL,
	PE_CLASS_DISCORD
};

// Where the other mate lies (to the left?) and on which strand, given the
// anchor. Throws 1 for an unknown policy code.
void pePolicyMateDir(int policy, bool is1, bool fw, bool& oppLeft, bool& oppFw);

class PairedEndPolicy {
public:
	PairedEndPolicy() { init(PE_POLICY_FR, 500, 0, false, false, false, true, true, true); }

	PairedEndPolicy(int policy, uint64_t maxInsert, uint64_t minInsert,
	                bool localAlign, bool flippedMatesOK, bool dovetailMatesOK,
	                bool containMatesOK, bool olapMatesOK, bool expandToFrag) {
		init(policy, maxInsert, minInsert, localAlign, flippedMatesOK,
		     dovetailMatesOK, containMatesOK, olapMatesOK, expandToFrag);
	}

	void init(int policy, uint64_t maxInsert, uint64_t minInsert,
	          bool localAlign, bool flippedMatesOK, bool dovetailMatesOK,
	          bool containMatesOK, bool olapMatesOK, bool expandToFrag) {
		policy_ = policy;
		maxInsert_ = maxInsert;
		minInsert_ = minInsert;
		localAlign_ = localAlign;
		flippedMatesOK_ = flippedMatesOK;
		dovetailMatesOK_ = dovetailMatesOK;
		containMatesOK_ = containMatesOK;
		olapMatesOK_ = olapMatesOK;
		expandToFrag_ = expandToFrag;
	}

	// Class code of two placed mates (offset, length > 0, strand).
	int peClassifyPair(int64_t off1, size_t len1, bool fw1, int64_t off2,
	                   size_t len2, bool fw2) const;

	// Window of the other mate's leftmost and rightmost positions; false when
	// none exists. maxCols is -1 for no limit; refLen is not used.
	bool otherMate(bool is1, bool fw, int64_t off, int64_t maxCols,
	               int64_t refLen, size_t len1, size_t len2, bool& oppLeft,
	               int64_t& leftMin, int64_t& leftMax, int64_t& rightMin,
	               int64_t& rightMax, bool& oppFw) const;

	int policy() const { return policy_; }
	bool localAlign() const { return localAlign_; }
	uint64_t maxFragLen() const { return maxInsert_; }
	uint64_t minFragLen() const { return minInsert_; }

private:
	// Fragment bounds for mates of these lengths.
	void fragBounds(size_t len1, size_t len2, int64_t& maxFrag, int64_t& minFrag) const;

	bool localAlign_;
	int policy_;
	bool flippedMatesOK_;
	bool dovetailMatesOK_;
	bool containMatesOK_;
	bool olapMatesOK_;
	bool expandToFrag_;
	uint64_t maxInsert_;
	uint64_t minInsert_;
};

#endif  // TOVRA_PE_H_
