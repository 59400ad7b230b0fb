#include "scoring.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <type_traits>

const uint8_t qualRounds[256] = {
	0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20,
	20, 20, 20, 20, 20, 20, 20, 20, 20, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
	30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
};

[[noreturn]] static void refuse(const char* setting, long long value, const char* why) {
	std::cerr << "Error: " << setting << " (" << value << ") " << why << std::endl;
	throw 1;
}

// Fills one per-quality table for a cost model between lo and hi.
template <typename T>
static void initPens(T* pens, int type, int lo, int hi, const char* what) {
	if (type == COST_MODEL_QUALITY && (lo == 0 || hi == 0)) {
		std::cerr << "Error: quality-scaled " << what
		          << " needs non-zero lower and upper values (got " << lo
		          << " and " << hi << ")" << std::endl;
		throw 1;
	}
	for (int q = 0; q < 256; q++) {
		switch (type) {
			case COST_MODEL_ROUNDED: pens[q] = static_cast<T>(qualRounds[q]); break;
			case COST_MODEL_QUALITY: {
				float frac = static_cast<float>(q < 40 ? q : 40) / 40.0f;
				float t = frac * static_cast<float>(hi - lo);
				if constexpr (std::is_integral<T>::value) {
					// Single precision can round t above hi - lo (from 2^24 on),
					// even past the int range; the entry is held at hi.
					const double v = static_cast<double>(lo) + std::trunc(static_cast<double>(t));
					pens[q] = static_cast<T>(v < hi ? v : hi);
				} else {
					pens[q] = static_cast<T>(lo) + static_cast<T>(t);
				}
				if (pens[q] < 1) {
					std::cerr << "Error: quality-scaled " << what << " at quality "
					          << q << " would be " << pens[q]
					          << "; it must be at least 1" << std::endl;
					throw 1;
				}
				break;
			}
			case COST_MODEL_CONSTANT: pens[q] = static_cast<T>(hi); break;
			default:
				std::cerr << "Error: unknown cost model " << type << " for " << what
				          << std::endl;
				throw 1;
		}
	}
}

Scoring::Scoring(int bonusMatch_, int penMmcType_, int penMmcMax_,
                 int penMmcMin_, const SimpleFunc& scoreMin_,
                 const SimpleFunc& nCeil_, int penNType_, int penN_,
                 bool penNCatPair_, int penRdGapConst_, int penRfGapConst_,
                 int penRdGapLinear_, int penRfGapLinear_, int gapBarrier_,
                 int penCanSplice_, int penNoncanSplice_,
                 const SimpleFunc* penIntronLen_)
    : ScoringFields() {
	bonusMatchType = COST_MODEL_CONSTANT;
	bonusMatch = bonusMatch_;
	penMmcType = penMmcType_;
	penMmcMax = penMmcMax_;
	penMmcMin = penMmcMin_;
	scoreMin = scoreMin_;
	nCeil = nCeil_;
	penNType = penNType_;
	penN = penN_;
	penNCatPair = penNCatPair_;
	penRdGapConst = penRdGapConst_;
	penRfGapConst = penRfGapConst_;
	penRdGapLinear = penRdGapLinear_;
	penRfGapLinear = penRfGapLinear_;
	gapBarrier = gapBarrier_;
	penCanSplice = penCanSplice_;
	penNoncanSplice = penNoncanSplice_;
	qualityAware = (penMmcType != COST_MODEL_CONSTANT);
	monotone = (bonusMatchType == COST_MODEL_CONSTANT && bonusMatch == 0);

	if (bonusMatch < 0) refuse("Match bonus", bonusMatch, "must not be negative");
	if (bonusMatch > kMaxMatchBonus) refuse("Match bonus", bonusMatch, "must be at most 32768");
	// A mismatch or an N must never earn points, and the largest mismatch
	// penalty is a divisor in the search bounds.
	if (penMmcMax < 1) refuse("Maximum mismatch penalty", penMmcMax, "must be at least 1");
	if (penMmcMin < 0) refuse("Minimum mismatch penalty", penMmcMin, "must not be negative");
	if (penN < 0) refuse("N penalty", penN, "must not be negative");
	if (penRdGapConst <= 0) refuse("Read gap open penalty", penRdGapConst, "must be positive");
	if (penRfGapConst <= 0) refuse("Reference gap open penalty", penRfGapConst, "must be positive");
	if (penRdGapLinear <= 0) refuse("Read gap extension penalty", penRdGapLinear, "must be positive");
	if (penRfGapLinear <= 0) refuse("Reference gap extension penalty", penRfGapLinear, "must be positive");
	// The first gap position costs the open and the extension penalty together.
	const long long intMax = std::numeric_limits<int>::max();
	if ((long long)penRdGapConst + penRdGapLinear > intMax) {
		refuse("Read gap open plus extension penalty", (long long)penRdGapConst + penRdGapLinear,
		       "must be at most 2147483647");
	}
	if ((long long)penRfGapConst + penRfGapLinear > intMax) {
		refuse("Reference gap open plus extension penalty",
		       (long long)penRfGapConst + penRfGapLinear, "must be at most 2147483647");
	}

	initPens<int>(mmPenByQual, penMmcType, penMmcMin, penMmcMax, "mismatch penalty");
	initPens<int>(nPenByQual, penNType, penN, penN, "N penalty");
	initPens<float>(bonusByQual, bonusMatchType, bonusMatch, bonusMatch, "match bonus");
	if (penIntronLen_ != nullptr) penIntronLen = *penIntronLen_;
}

// Gap positions affordable between the perfect score of rdlen bases and
// minsc when the first position costs `open` and each further one `extend`
// (all positive): one step per position, counted by division so that any
// score range finishes at once; capped at the largest int.
static int affordableGaps(int64_t minsc, size_t rdlen, int64_t match, int64_t open,
                          int64_t extend) {
	const int64_t top = static_cast<int64_t>(rdlen) * match;
	if (top < minsc) return -1;
	// top >= minsc, so the difference is non-negative and fits 64 unsigned bits.
	const uint64_t budget = static_cast<uint64_t>(top) - static_cast<uint64_t>(minsc);
	if (budget < static_cast<uint64_t>(open)) return 0;
	const uint64_t gaps = 1 + (budget - static_cast<uint64_t>(open)) / static_cast<uint64_t>(extend);
	const uint64_t cap = static_cast<uint64_t>(std::numeric_limits<int>::max());
	return static_cast<int>(gaps < cap ? gaps : cap);
}

int Scoring::maxReadGaps(int64_t minsc, size_t rdlen) const {
	return affordableGaps(minsc, rdlen, match(30),
	                      static_cast<int64_t>(penRdGapConst) + penRdGapLinear, penRdGapLinear);
}

int Scoring::maxRefGaps(int64_t minsc, size_t rdlen) const {
	// A read base in a reference gap also loses its match bonus.
	const int64_t m = match(30);
	return affordableGaps(minsc, rdlen, m, static_cast<int64_t>(penRfGapConst) + penRfGapLinear + m,
	                      static_cast<int64_t>(penRfGapLinear) + m);
}

int Scoring::intronPenalty(int intronLen) const {
	if (intronLen <= 0) return 0;
	int ip = penIntronLen.f<int>(static_cast<double>(intronLen));
	return ip < 0 ? 0 : ip;
}

// The intron term plus a splice's constant penalty, both at most the int
// limit; a sum past it is held there (the splice is ruled out either way).
static int splicePenalty(int intronTerm, int constant) {
	const int64_t sum = static_cast<int64_t>(intronTerm) + constant;
	const int64_t top = std::numeric_limits<int>::max();
	return static_cast<int>(sum < top ? sum : top);
}

int Scoring::canSpl(int intronLen, int anchorLen, float prob) const {
	if (anchorLen < 10) {
		float bar = static_cast<float>((10 - anchorLen) - 24);
		if (prob < bar) return 10000;
	}
	return splicePenalty(intronPenalty(intronLen), penCanSplice);
}

int Scoring::noncanSpl(int intronLen, int anchorLen, float) const {
	if (anchorLen < 14) return 10000;
	return splicePenalty(intronPenalty(intronLen), penNoncanSplice);
}

bool Scoring::nFilter(const DnaString& rd, size_t& ns) const {
	size_t len = rd.length();
	size_t ceil = nCeil.f<unsigned long>(static_cast<double>(len));
	for (size_t i = 0; i < len; i++) {
		if (rd[i] == 4) {
			ns++;
			if (ns > ceil) return false;
		}
	}
	return true;
}

void Scoring::nFilterPair(const DnaString* rd1, const DnaString* rd2,
                          size_t& ns1, size_t& ns2, bool& filt1,
                          bool& filt2) const {
	filt1 = filt2 = false;
	if (rd1 != nullptr && rd2 != nullptr && penNCatPair) {
		size_t ceil = nCeil.f<unsigned long>(
		    static_cast<double>(rd1->length() + rd2->length()));
		const DnaString* rds[2] = {rd1, rd2};
		size_t* counts[2] = {&ns1, &ns2};
		for (int m = 0; m < 2; m++) {
			for (size_t i = 0; i < rds[m]->length(); i++) {
				if ((*rds[m])[i] == 4) {
					(*counts[m])++;
					if (*counts[m] > ceil) return;
				}
			}
		}
		filt1 = filt2 = true;
		return;
	}
	if (rd1 != nullptr) filt1 = nFilter(*rd1, ns1);
	if (rd2 != nullptr) filt2 = nFilter(*rd2, ns2);
}
