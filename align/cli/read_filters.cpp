/*
 * Decides for each mate whether it passes the filters and which strands are barred. Both slots get
 * start values first, because the minimum-score and length loops visit only the mates present. The
 * order matters: the score filter needs the corrected minimum scores, pass needs all four filters,
 * and the random seed needs pass. The seed mixes both mates' seeds only when both pass; otherwise
 * it is mate 1's, even if only mate 2 passes.
 */
#include "read_filters.h"

#include <cmath>
#include <limits>

#include "aligner_opts.h"
#include "read_warnings.h"

namespace {

// The larger of a fixed threshold and one that depends on the logarithm of the length, both scaled
// by sc.match(30); the cast drops the fraction, so 37.9 gives 37.
int64_t bwaSwMinScore(const Scoring& sc, uint64_t len) {
	const float a = (float)sc.match(30);
	const float x = a * bwaSwLikeT;
	const float y = (float)((double)(a * bwaSwLikeC) * std::log((double)len));
	const float m = y > x ? y : x;  // x when equal or y is not a number
	return (int64_t)m;
}

}  // namespace

void prepareMates(const PatternSourcePerThread& ps, bool paired, const Scoring& sc,
                  RandomSource& rnd, MateFilters& f) {
	const Read* rds[2] = {&ps.bufa(), &ps.bufb()};
	const int nmates = paired ? 2 : 1;
	for (int m = 0; m < 2; m++) {
		f.len[m] = rds[m]->length();
		// An absent mate 2 keeps this largest value, and the score filter is called with it.
		f.minsc[m] = std::numeric_limits<int64_t>::max();
		f.maxpen[m] = 0;
		f.nfilt[m] = f.scfilt[m] = false;
		f.lenfilt[m] = f.qcfilt[m] = true;
		f.pass[m] = false;
		f.nofw[m] = f.norc[m] = false;
	}
	const bool warn = gQuiet == 0;
	// Minimum scores.
	for (int m = 0; m < nmates; m++) {
		if (bwaSwLike) {
			f.minsc[m] = bwaSwMinScore(sc, f.len[m]);
		} else {
			f.minsc[m] = boundedMinScore(scoreMin.f<int64_t>((double)f.len[m]));
		}
	}
	if (!bwaSwLike) {
		for (int m = 0; m < nmates; m++) {
			// A local minimum of -5 becomes 0, as does an end-to-end minimum of 3.
			if (localAlign && f.minsc[m] < 0) {
				if (warn) printLocalScoreMsg(ps, paired, m == 0);
				f.minsc[m] = 0;
			} else if (!localAlign && f.minsc[m] > 0) {
				if (warn) printEEScoreMsg(ps, paired, m == 0);
				f.minsc[m] = 0;
			}
		}
	}
	// N filter.
	size_t ns[2] = {0, 0};
	sc.nFilterPair(&rds[0]->patFw, paired ? &rds[1]->patFw : nullptr, ns[0], ns[1], f.nfilt[0],
	               f.nfilt[1]);
	// Score filter.
	for (int m = 0; m < 2; m++) f.scfilt[m] = sc.scoreFilter(f.minsc[m], f.len[m]);
	// Length filter.
	const uint64_t mms = (uint64_t)(int64_t)multiseedMms;
	for (int m = 0; m < nmates; m++) {
		// With 0 seed mismatches only an empty read fails here; it also fails the next check, so
		// it draws two warnings.
		if (f.len[m] <= mms) {
			if (warn) printMmsSkipMsg(ps, paired, m == 0, multiseedMms);
			f.lenfilt[m] = false;
		}
	}
	for (int m = 0; m < nmates; m++) {
		if (f.len[m] < 2) {
			if (warn) printLenSkipMsg(ps, paired, m == 0);
			f.lenfilt[m] = false;
		}
	}
	for (int m = 0; m < nmates; m++) {
		if (f.len[m] > kMaxAlignableReadLen) {
			if (warn) printLongSkipMsg(ps, paired, m == 0, kMaxAlignableReadLen);
			f.lenfilt[m] = false;
		}
	}
	// Quality filter.
	if (qcFilter) {
		for (int m = 0; m < 2; m++) f.qcfilt[m] = rds[m]->filter != '0';
	}
	// Passes.
	for (int m = 0; m < 2; m++) {
		f.pass[m] = f.nfilt[m] && f.scfilt[m] && f.lenfilt[m] && f.qcfilt[m];
	}
	// Strand limits: a mate expected reverse-complemented has them exchanged.
	if (!paired) {
		f.nofw[0] = f.nofw[1] = gNofw;
		f.norc[0] = f.norc[1] = gNorc;
	} else {
		const bool expectFw[2] = {gMate1fw, gMate2fw};
		for (int m = 0; m < 2; m++) {
			// With gNofw alone set, a mate expected reverse-complemented gets norc true and nofw
			// false.
			f.nofw[m] = expectFw[m] ? gNofw : gNorc;
			f.norc[m] = expectFw[m] ? gNorc : gNofw;
		}
	}
	// Per-read seed.
	rnd.init(f.pass[0] && f.pass[1] ? (rds[0]->seed ^ rds[1]->seed) : rds[0]->seed);
}
