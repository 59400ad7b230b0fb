/*
 * Reduces the alignments of a read or pair to best and second-best scores plus counts of the
 * others. The list form of init ranks pair sums and each mate's unpaired scores separately through
 * offer, then hands the results to the scalar form, which just stores them. Without any alignment
 * it falls back to reset.
 */
#include "aln_set_summ.h"

void AlnSetSumm::reset() {
	bestPaired_.invalidate();
	secbestPaired_.invalidate();
	best1_.invalidate();
	secbest1_.invalidate();
	best2_.invalidate();
	secbest2_.invalidate();
	other1_ = other2_ = 0;
	paired_ = exhausted1_ = exhausted2_ = false;
	orefid_ = orefoff_ = -1;
}

// Keeps the best and second best; an equal score becomes the second best.
static void offer(const AlnScore& s, AlnScore& best, AlnScore& secbest) {
	// The old best moves down before it is replaced. Scores 5, 9, 9 leave 9 and 9, since the
	// second 9 does not beat the best but does beat 5. An invalid score beats nothing and changes
	// neither.
	if (s > best) {
		secbest = best;
		best = s;
	} else if (s > secbest) {
		secbest = s;
	}
}

void AlnSetSumm::init(const Read* rd1, const Read* rd2,
                      const EList<AlnRes>* rs1, const EList<AlnRes>* rs2,
                      const EList<AlnRes>* rs1u, const EList<AlnRes>* rs2u,
                      bool exhausted1, bool exhausted2, int64_t orefid,
                      int64_t orefoff) {
	assert(rd1 != nullptr || rd2 != nullptr);
	(void)rd1;
	(void)rd2;
	AlnScore best[2], secbest[2], bestPaired, secbestPaired;
	size_t count[2] = {0, 0};
	bool paired = (rs1 != nullptr && rs2 != nullptr);
	assert((rs1 == nullptr) == (rs2 == nullptr));
	if (paired) {
		assert_eq(rs1->size(), rs2->size());
		assert(!rs1->empty());
		count[0] = count[1] = rs1->size();
		for (size_t i = 0; i < rs1->size(); i++) {
			// Entry i of both lists forms one pair, so the lists must stay parallel.
			AlnScore s = (*rs1)[i].score() + (*rs2)[i].score();
			offer(s, bestPaired, secbestPaired);
		}
	}
	const EList<AlnRes>* unp[2] = {rs1u, rs2u};
	for (int m = 0; m < 2; m++) {
		if (unp[m] == nullptr) continue;
		count[m] = unp[m]->size();
		for (size_t i = 0; i < unp[m]->size(); i++) {
			offer((*unp[m])[i].score(), best[m], secbest[m]);
		}
	}
	if (count[0] > 0 || count[1] > 0) {
		// The best alignment is not counted among the others: three alignments give 2. The zero
		// test keeps the unsigned count from wrapping.
		init(best[0], secbest[0], best[1], secbest[1], bestPaired,
		     secbestPaired, count[0] > 0 ? count[0] - 1 : 0,
		     count[1] > 0 ? count[1] - 1 : 0, paired, exhausted1, exhausted2,
		     orefid, orefoff);
	} else {
		reset();
		// Must follow reset, which sets both to -1.
		orefid_ = orefid;
		orefoff_ = orefoff;
	}
}

void AlnSetSumm::init(AlnScore best1, AlnScore secbest1, AlnScore best2,
                      AlnScore secbest2, AlnScore bestPaired,
                      AlnScore secbestPaired, uint64_t others1,
                      uint64_t others2, bool paired, bool exhausted1,
                      bool exhausted2, int64_t orefid, int64_t orefoff) {
	best1_ = best1;
	secbest1_ = secbest1;
	best2_ = best2;
	secbest2_ = secbest2;
	bestPaired_ = bestPaired;
	secbestPaired_ = secbestPaired;
	other1_ = others1;
	other2_ = others2;
	paired_ = paired;
	exhausted1_ = exhausted1;
	exhausted2_ = exhausted2;
	orefid_ = orefid;
	orefoff_ = orefoff;
}
