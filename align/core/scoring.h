#ifndef TOVRA_SCORING_H_
#define TOVRA_SCORING_H_

// The scoring scheme of an alignment run: per-quality tables for the match
// bonus and the mismatch and N penalties, gap and splice penalties, and the
// read-length functions for the minimum score and the N ceiling. Built once
// by the driver, then shared read-only by every worker.

#include <cstddef>
#include <cstdint>

#include "simple_func.h"
#include "sstring.h"

// Cost models of the per-quality tables.
enum {
	COST_MODEL_ROUNDED = 1,
	COST_MODEL_QUALITY = 2,
	COST_MODEL_CONSTANT = 3
};

// Longest read the local indexes (16-bit offsets) can address; longer ones
// fail the length filter with a warning instead of aligning wrongly.
static const size_t kMaxAlignableReadLen = 65535;

// Largest match bonus: the perfect score of the longest read stays within
// the 32-bit range of the scores SAM records carry (AS:i, XS:i, YS:i).
static const int kMaxMatchBonus = 2147483647 / (int)kMaxAlignableReadLen;

// A minimum score of a read (its value of the minimum-score function) held
// within the 32-bit range of SAM scores: an alignment scoring below it could
// not be written, and with the match bonus bound none scores above it.
inline int64_t boundedMinScore(int64_t minsc) {
	const int64_t bound = 2147483647;
	return minsc < -bound ? -bound : (minsc > bound ? bound : minsc);
}

// Rounded qualities: 0 for 0-4, 10 for 5-14, 20 for 15-24, 30 above.
extern const uint8_t qualRounds[256];

// The settings and tables proper, kept apart so that Scoring can alias some
// of them under the names other parts of the aligner use.
struct ScoringFields {
	int bonusMatchType;
	int bonusMatch;
	int penMmcType;
	int penMmcMax;
	int penMmcMin;
	SimpleFunc scoreMin;
	SimpleFunc nCeil;
	int penNType;
	int penN;
	bool penNCatPair;
	int penRdGapConst;
	int penRfGapConst;
	int penRdGapLinear;
	int penRfGapLinear;
	int gapBarrier;
	bool monotone;
	float bonusByQual[256];
	int mmPenByQual[256];
	int nPenByQual[256];
	int penCanSplice;
	int penNoncanSplice;
	SimpleFunc penIntronLen;
	bool qualityAware;
};

class Scoring : public ScoringFields {
public:
	typedef SDnaStringExpandable<1024, 2> DnaString;

	// Throws 1, after a message naming the setting, for a scheme that would
	// reward mismatches or Ns, has no positive mismatch penalty, or breaks
	// the gap and quality-model invariants.
	Scoring(int bonusMatch, int penMmcType, int penMmcMax, int penMmcMin,
	        const SimpleFunc& scoreMin, const SimpleFunc& nCeil, int penNType,
	        int penN, bool penNCatPair, int penRdGapConst, int penRfGapConst,
	        int penRdGapLinear, int penRfGapLinear, int gapBarrier,
	        int penCanSplice, int penNoncanSplice,
	        const SimpleFunc* penIntronLen = nullptr);

	// Aliases bind to this object's own fields, never to the source's.
	Scoring(const Scoring& o) : ScoringFields(o) {}
	Scoring& operator=(const Scoring& o) {
		ScoringFields::operator=(o);
		return *this;
	}

	// Other names of two fields: the largest mismatch penalty and the gap
	// barrier.
	int& mmpMax = penMmcMax;
	int& gbar = gapBarrier;

	// Score of read code rdc against reference mask refm at quality q (0-255).
	int score(int rdc, int refm, int q) const {
		if (rdc > 3 || refm > 15) return -nPenByQual[q];
		if ((refm & (1 << rdc)) != 0) return static_cast<int>(bonusByQual[q]);
		return -mmPenByQual[q];
	}

	int score(int rdc, int refm, int q, int& ns) const {
		if (rdc > 3 || refm > 15) {
			ns++;
			return -nPenByQual[q];
		}
		if ((refm & (1 << rdc)) != 0) return static_cast<int>(bonusByQual[q]);
		return -mmPenByQual[q];
	}

	// Positive penalty of a mismatch or N; does not test for a match.
	int mm(int rdc, int refm, int q) const {
		return (rdc > 3 || refm > 15) ? nPenByQual[q] : mmPenByQual[q];
	}

	int n(int q) const { return nPenByQual[q < 255 ? q : 255]; }

	// Match bonus at q, rounded to nearest.
	int64_t match(int q) const {
		return static_cast<int64_t>(bonusByQual[q < 255 ? q : 255] + 0.5);
	}
	int64_t match() const { return match(30); }

	int64_t perfectScore(size_t rdlen) const {
		return monotone ? 0 : static_cast<int64_t>(rdlen) * match(30);
	}

	bool scoreFilter(int64_t minsc, size_t rdlen) const {
		return static_cast<int64_t>(rdlen) * match(30) >= minsc;
	}

	int readGapOpen() const { return penRdGapConst + penRdGapLinear; }
	int readGapExtend() const { return penRdGapLinear; }
	int refGapOpen() const { return penRfGapConst + penRfGapLinear; }
	int refGapExtend() const { return penRfGapLinear; }

	// Gap positions that fit between the perfect score and minsc.
	int maxReadGaps(int64_t minsc, size_t rdlen) const;
	int maxRefGaps(int64_t minsc, size_t rdlen) const;

	// Penalties of a canonical and a non-canonical splice.
	int canSpl(int intronLen, int anchorLen, float prob) const;
	int noncanSpl(int intronLen, int anchorLen, float prob) const;

	// False as soon as the N count exceeds the ceiling for the read's length;
	// ns is added to, not reset.
	bool nFilter(const DnaString& rd, size_t& ns) const;

	// Either read may be null; pass flags start false.
	void nFilterPair(const DnaString* rd1, const DnaString* rd2, size_t& ns1,
	                 size_t& ns2, bool& filt1, bool& filt2) const;

	bool qualitiesMatter() const { return qualityAware; }

private:
	int intronPenalty(int intronLen) const;
};

#endif  // TOVRA_SCORING_H_
