/*
 * Turns the best and second-best scores of a read into a mapping quality under one of three
 * models, picked by new_mapq. Each model asks the summary for the scores, builds a score range
 * from the perfect and minimum scores for the read length, and places the best score, and its gap
 * to the runner-up, within that range. The models hold no state that changes between calls, so a
 * result depends just on the arguments, the minimum-score function and the scoring scheme.
 */
#include "mapq.h"

#include <cstdlib>

const int64_t ZorlenMapq3::unp_nosec_perf = 44;
const int64_t ZorlenMapq3::pair_nosec_perf = 44;
const int64_t ZorlenMapq3::unp_nosec[11] = {43, 42, 41, 36, 32, 27, 20, 11, 4, 1, 0};
const int64_t ZorlenMapq3::unp_sec_perf[11] = {2, 16, 23, 30, 31, 32, 34, 36, 38, 40, 42};
// Rows are the bin of the gap between best and second best, columns the bin of the best score's
// loss against perfect. Swapping the two indexes stays in bounds but gives wrong qualities.
const int64_t ZorlenMapq3::unp_sec[11][11] = {
	{2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0},
	{20, 14, 7, 3, 2, 1, 0, 0, 0, 0, 0},
	{20, 16, 10, 6, 3, 1, 0, 0, 0, 0, 0},
	{20, 17, 13, 9, 3, 1, 1, 0, 0, 0, 0},
	{21, 19, 15, 9, 5, 2, 2, 0, 0, 0, 0},
	{22, 21, 16, 11, 10, 5, 0, 0, 0, 0, 0},
	{23, 22, 19, 16, 11, 0, 0, 0, 0, 0, 0},
	{24, 25, 21, 30, 0, 0, 0, 0, 0, 0, 0},
	{30, 26, 29, 0, 0, 0, 0, 0, 0, 0, 0},
	{30, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	{30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Minimum score of a length; the length goes through single precision.
static int64_t minScore(const SimpleFunc& f, size_t len) {
	return boundedMinScore(f.f<long long>(static_cast<double>(static_cast<float>(len))));
}

// x is at least t of the range; t is a single-precision constant widened to
// double, as the thresholds were tuned that way.
static bool atLeast(int64_t x, int64_t range, float t) {
	// The widening decides exact ties: 0.8f becomes slightly more than 0.8, so 8 of a range of 10
	// fails that step, while 0.7f becomes slightly less than 0.7, so 7 of 10 passes. Writing the
	// constants as doubles would move such reads to another quality.
	return static_cast<double>(x) >=
	       static_cast<double>(range) * static_cast<double>(t);
}

static int64_t absDiffOfAbs(int64_t a, int64_t b) {
	// Signs are dropped before subtracting, so -6 and -10 give 4 in either order.
	int64_t aa = a < 0 ? -a : a;
	int64_t bb = b < 0 ? -b : b;
	return aa > bb ? aa - bb : bb - aa;
}

Mapq* new_mapq(int version, const SimpleFunc& scoreMin, const Scoring& sc) {
	if (version == 3) return new ZorlenMapq3(scoreMin, sc);
	if (version == 2) return new ZorlenMapq2(scoreMin, sc);
	return new ZorlenMapq(scoreMin, sc);
}

int64_t ZorlenMapq2::mapq(const AlnSetSumm& summ, const AlnFlags& flags,
                          bool mate1, size_t rdlen, size_t ordlen,
                          char*) const {
	bool paired = summ.paired();
	AlnScore best = paired ? summ.bestPaired() : summ.best(mate1);
	AlnScore sec = paired ? summ.secbestPaired() : summ.secbest(mate1);
	bool hasSec = sec.valid();
	// With no second score and a search that neither hit a limit nor ran out, nothing shows that
	// the hit is unique; 255 is SAM's value for an unavailable quality.
	if (!flags.canMax() && !summ.exhausted(mate1) && !hasSec) return 255;

	int64_t perfect = sc_.perfectScore(rdlen);
	int64_t minimum = minScore(scoreMin_, rdlen);
	// A pair's score covers both mates, so both ends of the range must grow by the other mate's
	// length as well.
	if (paired) {
		perfect += sc_.perfectScore(ordlen);
		minimum += minScore(scoreMin_, ordlen);
	}
	int64_t range = perfect - minimum;
	int64_t bestOver = best.score() - minimum;
	bool mono = sc_.monotone;

	if (!hasSec) {
		// Values at 0.8, 0.7, 0.6, 0.5, 0.4 and 0.3 of the range, then below.
		static const float steps[6] = {0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f};
		static const int local[7] = {44, 42, 41, 36, 28, 24, 22};
		static const int endToEnd[7] = {42, 40, 24, 23, 8, 3, 0};
		const int* vals = mono ? endToEnd : local;
		// With a range of 30 and a best score 20 above the minimum, 0.8 and 0.7 fail and 0.6
		// passes, so k is 2 and the result is 24 when monotone, 41 otherwise. If no step passes, k
		// is 6 and picks the last entry.
		int k = 0;
		while (k < 6 && !atLeast(bestOver, range, steps[k])) k++;
		return vals[k];
	}

	int64_t bestDiff = absDiffOfAbs(best.score(), sec.score());
	bool top = bestOver == range;
	// Bands of bestDiff, from the top.
	struct Band {
		float diff;
		int nmTop, nmHalf, nmLow;      // not monotone
		int mTop, mFirst, mSecond, mLow;  // monotone
		float t1, t2;                  // monotone thresholds on bestOver
	};
	static const Band bands[] = {
		{0.9f, 40, 40, 40, 39, 33, 33, 33, 0.0f, 0.0f},
		{0.8f, 39, 39, 39, 38, 27, 27, 27, 0.0f, 0.0f},
		{0.7f, 38, 38, 38, 37, 26, 26, 26, 0.0f, 0.0f},
		{0.6f, 37, 37, 37, 36, 22, 22, 22, 0.0f, 0.0f},
		{0.5f, 35, 25, 20, 35, 25, 16, 5, 0.84f, 0.68f},
		{0.4f, 34, 21, 19, 34, 21, 14, 4, 0.84f, 0.68f},
		{0.3f, 33, 18, 16, 32, 18, 15, 3, 0.88f, 0.67f},
		{0.2f, 32, 17, 12, 31, 17, 11, 0, 0.88f, 0.67f},
		{0.1f, 31, 14, 9, 30, 12, 7, 0, 0.88f, 0.67f},
	};
	// Bands run from the widest gap down and the first match wins, so their order matters.
	// Monotone example with range 30, best 27 above the minimum and a gap of 10: the 0.4 band
	// needs 12, the 0.3 band about 9, and 27 passes 0.88 of the range, giving 18. With the best at
	// 21 instead, just 0.67 passes, giving 15.
	for (const Band& b : bands) {
		if (!atLeast(bestDiff, range, b.diff)) continue;
		if (!mono) {
			if (top) return b.nmTop;
			return atLeast(bestOver, range, 0.5f) ? b.nmHalf : b.nmLow;
		}
		if (top) return b.mTop;
		if (b.t1 == 0.0f) return b.mFirst;  // top bands: one value below the range
		if (atLeast(bestOver, range, b.t1)) return b.mFirst;
		if (atLeast(bestOver, range, b.t2)) return b.mSecond;
		return b.mLow;
	}
	// Here the gap is under a tenth of the range. A tie between best and second best never scores
	// above 1.
	if (!mono) {
		if (bestDiff >= 1) return atLeast(bestOver, range, 0.5f) ? 11 : 2;
		return atLeast(bestOver, range, 0.5f) ? 1 : 0;
	}
	if (bestDiff >= 1) return atLeast(bestOver, range, 0.67f) ? 6 : 2;
	return atLeast(bestOver, range, 0.67f) ? 1 : 0;
}

// Unlike version 2, this judges each mate on its own scores and length, even inside a pair.
int64_t ZorlenMapq::mapq(const AlnSetSumm& summ, const AlnFlags& flags,
                         bool mate1, size_t rdlen, size_t, char*) const {
	AlnScore sec = summ.secbest(mate1);
	bool hasSec = sec.valid();
	if (!flags.canMax() && !summ.exhausted(mate1) && !hasSec) return 255;
	int64_t perfect = sc_.perfectScore(rdlen);
	int64_t minimum = minScore(scoreMin_, rdlen);
	int64_t range = perfect - minimum;
	int64_t best = summ.best(mate1).score();
	if (!hasSec) {
		const double s = static_cast<double>(0.1666f);
		// The cutoffs lie two and three sixths of the range below perfect. For perfect 0 and
		// minimum -18 they are about -5.998 and -8.996, so -5 gives 37, -6 gives 25 and -9 gives
		// 10.
		float t2 = static_cast<float>(static_cast<double>(perfect) -
		                              static_cast<double>(range) * s * 2.0);
		float t3 = static_cast<float>(static_cast<double>(perfect) -
		                              static_cast<double>(range) * s * 3.0);
		float b = static_cast<float>(best);
		if (b >= t2) return 37;
		if (b >= t3) return 25;
		return 10;
	}
	double bestDiff = static_cast<double>(absDiffOfAbs(best, sec.score()));
	// Counts how many sixths of the range the gap spans, from five down, and adds one. A gap of 6
	// in a range of 18 reaches two sixths and returns 3; less than one sixth falls through to 1.
	for (int k = 5; k >= 1; k--) {
		if (bestDiff >= static_cast<double>(range) * 0.1666 * k) return k + 1;
	}
	return 1;
}

// Bin 0-10 of a distance over the score range; a zero range gives bin 0.
static size_t scoreBin(int64_t dist, int64_t range) {
	if (range <= 0) return 0;
	// Adding 0.5 before the cast rounds to the nearest bin: a distance of 5 in a range of 30 is
	// 1.67 tenths and lands in bin 2.
	double d = static_cast<double>(dist) * (10.0 / static_cast<double>(range)) + 0.5;
	// Must come before the cast, because converting a negative double to an unsigned type is
	// undefined. The cap at 10 below keeps the bin inside the 11-entry tables.
	if (d < 0.0) return 0;
	size_t bin = static_cast<size_t>(d);
	return bin > 10 ? 10 : bin;
}

int64_t ZorlenMapq3::mapq(const AlnSetSumm& summ, const AlnFlags& flags,
                          bool mate1, size_t rdlen, size_t, char*) const {
	// Pairs get a fixed quality here, whatever their scores are.
	if (summ.paired()) return pair_nosec_perf;
	AlnScore sec = summ.secbest(mate1);
	bool hasSec = sec.valid();
	if (!flags.canMax() && !summ.exhausted(mate1) && !hasSec) return 255;
	int64_t perfect = sc_.perfectScore(rdlen);
	int64_t minimum = minScore(scoreMin_, rdlen);
	int64_t best = summ.best(mate1).score();
	int64_t dist = perfect - best;
	size_t bestBin = scoreBin(dist, perfect - minimum);
	if (!hasSec) {
		return best == 0 ? unp_nosec_perf : unp_nosec[bestBin];
	}
	// For perfect 0, minimum -30, best -6 and second best -15, the loss falls in bin 2 and the gap
	// of 9 in bin 3, so the table gives 13.
	size_t diffBin = scoreBin(best - sec.score(), perfect - minimum);
	if (best == 0) return unp_sec_perf[bestBin];
	return unp_sec[diffBin][bestBin];
}
