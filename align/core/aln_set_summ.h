#ifndef TOVRA_ALN_SET_SUMM_H_
#define TOVRA_ALN_SET_SUMM_H_

// Summary of a read's (or pair's) alignments: best and second-best scores of
// each mate and of the pair, how many other alignments there were, whether
// the searches were exhausted, and where the opposite mate lies when only
// one mate aligned. The mapping-quality models rate alignments from it.

#include <cstdint>

#include "aligner_result.h"
#include "ds.h"

class AlnSetSumm {
public:
	AlnSetSumm() { reset(); }

	AlnSetSumm(const Read* rd1, const Read* rd2, const EList<AlnRes>* rs1,
	           const EList<AlnRes>* rs2, const EList<AlnRes>* rs1u,
	           const EList<AlnRes>* rs2u, bool exhausted1, bool exhausted2,
	           int64_t orefid, int64_t orefoff) {
		init(rd1, rd2, rs1, rs2, rs1u, rs2u, exhausted1, exhausted2, orefid,
		     orefoff);
	}

	void reset();

	// rs1/rs2: parallel lists of concordant pairs (both or neither);
	// rs1u/rs2u: unpaired alignments of each mate (either may be null).
	void init(const Read* rd1, const Read* rd2, const EList<AlnRes>* rs1,
	          const EList<AlnRes>* rs2, const EList<AlnRes>* rs1u,
	          const EList<AlnRes>* rs2u, bool exhausted1, bool exhausted2,
	          int64_t orefid, int64_t orefoff);

	void init(AlnScore best1, AlnScore secbest1, AlnScore best2,
	          AlnScore secbest2, AlnScore bestPaired, AlnScore secbestPaired,
	          uint64_t others1, uint64_t others2, bool paired, bool exhausted1,
	          bool exhausted2, int64_t orefid, int64_t orefoff);

	AlnScore best1() const { return best1_; }
	AlnScore secbest1() const { return secbest1_; }
	AlnScore best2() const { return best2_; }
	AlnScore secbest2() const { return secbest2_; }
	AlnScore bestPaired() const { return bestPaired_; }
	AlnScore secbestPaired() const { return secbestPaired_; }
	AlnScore best(bool mate1) const { return mate1 ? best1_ : best2_; }
	AlnScore secbest(bool mate1) const { return mate1 ? secbest1_ : secbest2_; }
	AlnScore secbestMate(bool mate1) const { return secbest(mate1); }
	uint64_t other1() const { return other1_; }
	uint64_t other2() const { return other2_; }
	bool exhausted(bool mate1) const { return mate1 ? exhausted1_ : exhausted2_; }
	bool paired() const { return paired_; }
	int64_t orefid() const { return orefid_; }
	int64_t orefoff() const { return orefoff_; }

private:
	AlnScore bestPaired_;
	AlnScore secbestPaired_;
	AlnScore best1_;
	AlnScore secbest1_;
	AlnScore best2_;
	AlnScore secbest2_;
	uint64_t other1_;
	uint64_t other2_;
	bool paired_;
	bool exhausted1_;
	bool exhausted2_;
	int64_t orefid_;
	int64_t orefoff_;
};

#endif  // TOVRA_ALN_SET_SUMM_H_
