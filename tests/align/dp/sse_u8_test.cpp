// 8-bit vector DP kernels against a plain scalar DP: striped profiles, the
// local and end-to-end full-matrix fills (every cell, best score, flags,
// saturation, counters) and the candidate cells gathered from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "limit.h"
#include "metric_sets.h"
#include "simple_func.h"
#include "align/dp/dp_oracle.h"
#include "sse_u8.h"

namespace {

// Runs the vector kernels and a plain scalar DP on the same inputs and demands equal results. A
// problem is built from fixed strings or a seeded generator, then dp() turns it into the shared
// form that both ScalarDp and the aligner's DpRun take. runLocal and runE2e perform one fill and
// hand back the aligner with its score and flag, so that tests can read the matrix, the counters
// and the candidates from the same object. Gathering has to follow a fill on that aligner, because
// it works from the filled matrix. End-to-end lanes hold 255 + score, so oracle values pass
// through e2eLane before comparison.
typedef SwSetup::DnaStr DnaStr;
typedef SwSetup::QualStr QualStr;

using dptest::Gaps;
using dptest::kNegInf;
using dptest::scheme;

// One problem: read codes with Phred+33 qualities, and a window of masks
// with one valid mask past its last column.
struct Problem {
	DnaStr rd;
	QualStr qu;
	std::vector<uint8_t> rf;

	// The last mask is not a column, so rf must hold at least one entry or the subtraction wraps.
	size_t ncol() const { return rf.size() - 1; }
	int q(size_t r) const { return qu[r] - 33; }

	// The same problem in the shared test form.
	dptest::Problem dp() const {
		dptest::Problem p;
		p.rd = rd;
		p.qu = qu;
		p.win = rf;
		// The window handed over still includes the extra mask; only this end bound keeps it out
		// of the columns.
		p.rff = ncol();
		return p;
	}
};

// The last window character becomes the extra mask, which is why callers append an "A" to the
// columns they want. A window of just "A" therefore has no columns, enough for tests that build
// only a profile. A code above 3 becomes mask 16, and G (code 2) becomes 4.
Problem fixedProblem(const std::string& read, char qual, const std::string& window) {
	Problem p;
	for (char ch : read) p.rd.appendChar(ch);
	p.qu.install(std::string(read.size(), qual).c_str());
	for (char ch : window) {
		int code = asc2dna[static_cast<uint8_t>(ch)];
		p.rf.push_back(static_cast<uint8_t>(code > 3 ? 16 : 1 << code));
	}
	return p;
}

// A random read, and a window holding a mutated copy of it (substitutions,
// insertions, deletions, Ns) between random flanks.
Problem randomProblem(std::mt19937& g, size_t len, size_t flank) {
	std::uniform_int_distribution<int> base(0, 3), pct(0, 99), qual(0, 41);
	Problem p;
	std::vector<int> codes;
	for (size_t i = 0; i < len; i++) {
		int c = pct(g) < 3 ? 4 : base(g);
		codes.push_back(c);
		p.rd.append(static_cast<char>(c));
		p.qu.append(static_cast<char>(33 + qual(g)));
	}
	auto randomMask = [&]() { return static_cast<uint8_t>(pct(g) < 3 ? 16 : 1 << base(g)); };
	size_t left = std::uniform_int_distribution<size_t>(0, flank)(g);
	for (size_t i = 0; i < left; i++) p.rf.push_back(randomMask());
	for (size_t i = 0; i < len; i++) {
		// One roll picks the edit. 0-3 drops the base; 4-7 pushes a random mask and then falls
		// into the next test, which pushes a second one in place of the base; 8-13 pushes one
		// random mask, which may equal the original; 14 and up copies the base.
		int roll = pct(g);
		if (roll < 4) continue;  // deletion from the read's copy
		if (roll < 8) p.rf.push_back(randomMask());
		if (roll < 14) {
			p.rf.push_back(randomMask());
		} else {
			p.rf.push_back(static_cast<uint8_t>(codes[i] == 4 ? 16 : 1 << codes[i]));
		}
	}
	size_t right = std::uniform_int_distribution<size_t>(0, flank)(g);
	for (size_t i = 0; i < right; i++) p.rf.push_back(randomMask());
	// With empty flanks and each base dropped there would be no column at all, so one is added
	// before the extra mask.
	if (p.rf.empty()) p.rf.push_back(randomMask());
	p.rf.push_back(randomMask());
	return p;
}

// The shared scalar DP over this problem, with 8-bit striping.
struct ScalarDp : dptest::Oracle {
	ScalarDp(const Problem& p, const Scoring& sc, bool local) : Oracle(p.dp(), sc, local, 16) {}

	// Largest H of the read rows of column c.
	int64_t colMax(size_t c) {
		// Covers read rows only. The kernel's own column maxima also see the spare lanes, so the
		// two can differ in a column where only a spare lane is still high.
		int64_t m = kNegInf;
		for (size_t r = 0; r < nrow; r++) m = std::max(m, h(r, c));
		return m;
	}
};

// Lane value of an end-to-end score: 255 + score, minus infinity at 0.
int e2eLane(int64_t v) { return static_cast<int>(std::max<int64_t>(0, 255 + v)); }

// Code 4 tests bit 16, so an N in the read counts as present in an N mask.
bool baseIn(uint8_t mask, int code) { return (mask & (1 << code)) != 0; }

typedef std::vector<std::tuple<size_t, size_t, int64_t>> CellList;

// Orders (row, col, score) cells as the aligner sorts its candidates.
void sortLikeAligner(CellList& cells) {
	std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
		return DpBtCandidate(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
		       DpBtCandidate(std::get<0>(b), std::get<1>(b), std::get<2>(b));
	});
}

// Sorting both the expected and the gathered cells makes the comparison independent of the order
// in which the kernel found them.
CellList sortedCands(const EList<DpBtCandidate>& l) {
	CellList out;
	for (size_t i = 0; i < l.size(); i++) out.emplace_back(l[i].row, l[i].col, l[i].score);
	sortLikeAligner(out);
	return out;
}


// The fifth value is the gap barrier. At 40 it covers reads of up to 80 bases completely: in an
// 80-base read, position 40 has 39 bases after it. That row thus tests gapless fills, except for
// the longer local reads, whose middle stays open to gaps.
const Gaps kGapTable[] = {
    {5, 3, 5, 3, 4}, {11, 4, 8, 2, 1}, {3, 1, 4, 3, 2}, {7, 6, 4, 1, 1}, {5, 3, 5, 3, 40},
};

// ---------------------------------------------------------------- profiles

uint8_t profLane(const SSEData& d, size_t vec, size_t lane) {
	// The index counts whole vectors, not bytes. For each reference code the buffer holds seglen
	// pairs, a score vector followed by its barrier vector, so the pair for code s and segment j
	// starts at 2 * (s * seglen + j).
	return reinterpret_cast<const uint8_t*>(d.profbuf_.ptr() + vec)[lane];
}

// Local profiles at quality 'I' (match 2, mismatch -6, N -1), gap barrier
// 4: the bias is the most negative real score (spare lanes, score 0, do not
// count) and every lane holds score + bias.
TEST(SseU8Profile, LocalBiasStripingAndBarrier) {
	Scoring sc = scheme(2, Gaps{5, 3, 5, 3, 4});
	struct Case {
		const char* read;
		int bias;
		// The last read position equals lastSeg + lastLane * seglen: for 17 bases, position 16 is
		// 0 + 8 * 2.
		size_t maxPen, maxBonus, lastSeg, lastLane;
	} cases[] = {
	    {"ACGTNACGTACGTACGT", 6, 6, 2, 0, 8},  // 17 positions: seglen 2
	    {"NNN", 1, 1, 0, 0, 2},                 // Ns only: -1 everywhere
	    {"ACGTACGTAC", 6, 6, 2, 0, 9},          // barrier on 0-3 and 6-9
	};
	for (const Case& cs : cases) {
		Problem p = fixedProblem(cs.read, 'I', "A");
		const size_t len = p.rd.length(), seglen = (len + 15) / 16;
		SSEData d;
		bool built = false;
		buildQueryProfileLocalSseU8(d, built, p.rd, p.qu, sc);
		EXPECT_TRUE(built);
		EXPECT_EQ(cs.bias, d.scoreBias_) << cs.read;
		EXPECT_EQ(cs.maxPen, d.maxPenalty_) << cs.read;
		EXPECT_EQ(cs.maxBonus, d.maxMatchBonus_) << cs.read;
		EXPECT_EQ(cs.lastSeg, d.lastSeg_) << cs.read;
		EXPECT_EQ(cs.lastLane, d.lastLane_) << cs.read;
		EXPECT_EQ(10 * seglen + 64, d.profbuf_.size());
		for (int s = 0; s < 5; s++) {
			for (size_t j = 0; j < seglen; j++) {
				for (size_t k = 0; k < 16; k++) {
					// Neighbouring lanes are seglen positions apart. With seglen 2, segment 1 lane
					// 3 holds position 7. Positions at or past len are spare and must hold the
					// bare bias with no barrier.
					size_t pos = j + k * seglen;
					size_t v = 2 * (s * seglen + j);
					int want = cs.bias, wantBar = 0;
					if (pos < len) {
						int code = p.rd[pos];
						// With bias 6 the stored bytes are 8 for a match, 0 for a mismatch and 5
						// when either side is N, so no lane is negative.
						want += code == 4 || s == 4 ? -1 : (code == s ? 2 : -6);
						wantBar = (pos < 4 || len - pos - 1 < 4) ? 255 : 0;
					}
					EXPECT_EQ(want, profLane(d, v, k)) << cs.read << " " << s << " " << pos;
					EXPECT_EQ(wantBar, profLane(d, v + 1, k)) << cs.read << " " << pos;
				}
			}
		}
	}
}

TEST(SseU8Profile, EndToEndPenaltiesAndBuiltOnce) {
	Scoring sc = scheme(0, Gaps{5, 3, 5, 3, 4});
	// 16 positions: one segment, last position at lane 15; qualities '!'
	// (Phred 0) give the smallest mismatch penalty, 2.
	Problem p = fixedProblem("ACGTACGTACGTACGT", '!', "A");
	SSEData d;
	bool built = false;
	buildQueryProfileEnd2EndSseU8(d, built, p.rd, p.qu, 16, sc);
	EXPECT_EQ(0, d.scoreBias_);
	EXPECT_EQ(0u, d.maxMatchBonus_);
	EXPECT_EQ(2u, d.maxPenalty_);
	EXPECT_EQ(0u, d.lastSeg_);
	EXPECT_EQ(15u, d.lastLane_);
	for (int s = 0; s < 5; s++) {
		for (size_t k = 0; k < 16; k++) {
			int code = p.rd[k];
			// End-to-end profiles store penalties as positive numbers, so a match is 0 and no bias
			// is needed.
			int want = s == 4 ? 1 : (code == s ? 0 : 2);
			EXPECT_EQ(want, profLane(d, 2 * s, k));
			EXPECT_EQ((k < 4 || k >= 12) ? 255 : 0, profLane(d, 2 * s + 1, k));
		}
	}
	// Built already: another read must not replace the profile.
	Problem other = fixedProblem("TTTTTTTTTTTTTTTTTTTT", 'I', "A");
	// A rebuild would show in each check below: 20 bases need two segments, which puts the last
	// position 19 in lane 9, makes the buffer 20 + 64 vectors long, and turns the first lane for A
	// into a mismatch.
	buildQueryProfileEnd2EndSseU8(d, built, other.rd, other.qu, 20, sc);
	EXPECT_EQ(15u, d.lastLane_);
	EXPECT_EQ(0, profLane(d, 0, 0));
	EXPECT_EQ(10u + 64, d.profbuf_.size());
}

// -------------------------------------------------------------- local fill

// A fill of the 8-bit kernels on an aligner set up for the problem.
struct LocalRun {
	std::unique_ptr<dptest::DpRun> run;
	int64_t best;
	int flag;
	// Set by runLocal only; runE2e leaves both unset, so end-to-end tests must not read them.
	size_t ncolFilled, lastGoodCol;
	// The reference points into the aligner owned by run, so it must not outlive this struct.
	SSEData& d() { return run->al->sseData(true); }
	SSEMetrics& met() { return run->al->sseMet(true); }
};

LocalRun runLocal(const Problem& p, const Scoring& sc, int64_t minsc) {
	LocalRun out;
	out.run.reset(new dptest::DpRun(p.dp(), sc, minsc));
	out.flag = 0;
	out.best = out.run->al->alignNucleotidesLocalSseU8(out.flag, false);
	// Copied right after the fill, so that a later fill on the same aligner cannot change what the
	// test compares.
	out.ncolFilled = out.run->al->colsFilled();
	out.lastGoodCol = out.run->al->lastGoodCol();
	return out;
}

uint64_t counterSum(const SSEMetrics& m) {
	return m.dps + m.dpSat + m.dpFail + m.dpSucc + m.cols + m.cells + m.inner + m.fixup +
	       m.gathSol;
}

TEST(SseU8Local, RandomProblemsMatchScalarDp) {
	std::mt19937 g(81);
	// Indexed by the negated flag: 0 for success, 1 for no good score, 2 for saturation.
	int seen[3] = {0, 0, 0};
	for (const Gaps& gaps : kGapTable) {
		Scoring sc = scheme(2, gaps);
		for (int trial = 0; trial < 120; trial++) {
			// Reads of up to 60 bases score at most 120 and cannot saturate, so every fourth trial
			// allows longer ones; 125 matches are needed to reach 255 with a bias of 6.
			size_t len = std::uniform_int_distribution<size_t>(1, trial % 4 == 0 ? 240 : 60)(g);
			Problem p = randomProblem(g, len, 20);
			ScalarDp dp(p, sc, true);
			int64_t minsc = std::uniform_int_distribution<int64_t>(0, 2 * len)(g);
			LocalRun run = runLocal(p, sc, minsc);
			SSEData& d = run.d();
			const int bias = d.scoreBias_;
			int64_t allBest = 0;
			for (size_t c = 0; c < p.ncol(); c++) allBest = std::max(allBest, dp.colMax(c));
			EXPECT_EQ(1u, run.met().dps);
			seen[-run.flag]++;
			if (run.flag == -2) {
				// A saturated fill gives no usable score and leaves the column counter alone, so
				// the cell checks are skipped.
				EXPECT_EQ(MIN_I64, run.best);
				EXPECT_GE(allBest + bias, 255);
				EXPECT_EQ(1u, run.met().dpSat);
				EXPECT_EQ(0u, run.met().cols);
				continue;
			}
			// Exact cells in every filled column; nothing later reaches minsc.
			ASSERT_LE(run.ncolFilled, p.ncol());
			// The kernel may stop early, so its score is the best of the filled columns. That
			// equals the overall best whenever minsc is reached, but on a failed fill it may be
			// lower.
			int64_t filledBest = 0;
			for (size_t c = 0; c < p.ncol(); c++) {
				if (c >= run.ncolFilled) {
					EXPECT_LT(dp.colMax(c), minsc) << "early stop lost column " << c;
					continue;
				}
				filledBest = std::max(filledBest, dp.colMax(c));
				for (size_t r = 0; r < dp.nrow; r++) {
					ASSERT_EQ(dp.h(r, c), d.mat_.helt(r, c)) << r << "," << c;
					ASSERT_EQ(dp.e(r, c), d.mat_.eelt(r, c)) << r << "," << c;
					ASSERT_EQ(dp.f(r, c), d.mat_.felt(r, c)) << r << "," << c;
					ASSERT_TRUE(cellOkLocalU8(d, r, c, p.rf[c], p.rd[r], p.q(r), sc));
				}
			}
			EXPECT_LT(filledBest + bias, 255);
			EXPECT_EQ(filledBest, run.best);
			// A best of 0 fails even when minsc is 0, because an empty local alignment is no hit.
			bool ok = allBest > 0 && allBest >= minsc;
			EXPECT_EQ(ok ? 0 : -1, run.flag) << allBest << " vs " << minsc;
			if (ok) {
				EXPECT_EQ(allBest, run.best);
			}
			EXPECT_EQ(p.ncol(), run.met().cols);
			// Cells include the spare lanes: a 17-base read counts 2 * 16 = 32 per column.
			EXPECT_EQ(p.ncol() * ((len + 15) / 16) * 16, run.met().cells);
			EXPECT_EQ(ok ? 1u : 0u, run.met().dpSucc);
			EXPECT_EQ(ok ? 0u : 1u, run.met().dpFail);

			// The same fill in debug mode: same answer, no counter moves.
			const uint64_t before = counterSum(run.met());
			// 7 is no valid result, so a kernel that forgot to write the flag would be caught.
			int dbgFlag = 7;
			EXPECT_EQ(run.best, run.run->al->alignNucleotidesLocalSseU8(dbgFlag, true));
			EXPECT_EQ(run.flag, dbgFlag);
			EXPECT_EQ(before, counterSum(run.met()));
		}
	}
	// The random mix must exercise all three outcomes.
	EXPECT_GT(seen[0], 0);
	EXPECT_GT(seen[1], 0);
	EXPECT_GT(seen[2], 0);
}

// A perfect match of len bases with bonus 2 and bias 6 scores 2 * len:
// 248 fits (248 + 6 < 255), 250 saturates.
TEST(SseU8Local, SaturationBound) {
	Scoring sc = scheme(2, Gaps{5, 3, 5, 3, 4});
	struct Case {
		size_t len;
		int flag;
		int64_t best;
	} cases[] = {{124, 0, 248}, {125, -2, MIN_I64}};
	for (const Case& cs : cases) {
		std::string read;
		for (size_t i = 0; i < cs.len; i++) read += "ACGT"[(i * 7 + i / 3) % 4];
		// The final "A" is only the extra mask; the Cs are real columns after the match.
		Problem p = fixedProblem(read, 'I', "GG" + read + "CCCCCCCCCCCCCCCCCCCC" + "A");
		LocalRun run = runLocal(p, sc, 10);
		SSEData& d = run.d();
		EXPECT_EQ(6, d.scoreBias_);
		EXPECT_EQ(cs.flag, run.flag) << cs.len;
		EXPECT_EQ(cs.best, run.best) << cs.len;
		if (cs.flag == -2) {
			EXPECT_EQ(1u, run.met().dpSat);
			EXPECT_EQ(0u, run.met().cols + run.met().cells + run.met().inner + run.met().fixup);
		} else {
			EXPECT_EQ(1u, run.met().dpSucc);
		}
	}
}

TEST(SseU8Local, NothingScoresGivesZeroNotMinI64) {
	Scoring sc = scheme(2, Gaps{5, 3, 5, 3, 4});
	// The two literals join, and the only A is the extra mask, so no column matches the read and
	// every cell stays at 0.
	Problem p = fixedProblem("AAAAAAAA", 'I', "CCCCCCCCCCNNNN" "A");
	LocalRun run = runLocal(p, sc, 0);
	EXPECT_EQ(-1, run.flag);
	EXPECT_EQ(0, run.best);
	EXPECT_EQ(1u, run.met().dpFail);
}

TEST(SseU8Local, EarlyStopKeepsFullColumnCount) {
	Scoring sc = scheme(2, Gaps{5, 3, 5, 3, 4});
	const std::string read = "ACGTTGCAACGTGGCATCGA";
	Problem p = fixedProblem(read, 'I', read + std::string(40, 'N') + "A");
	ScalarDp dp(p, sc, true);
	// 40 is the perfect score of the 20-base read, so the run of Ns can add nothing and the fill
	// may stop before column 60.
	LocalRun run = runLocal(p, sc, 40);
	SSEData& d = run.d();
	EXPECT_EQ(0, run.flag);
	EXPECT_EQ(40, run.best);
	// Spare rows 20..31 carry the diagonal's 40 on (profile score 0), so the
	// column maxima stay good up to column 31.
	EXPECT_EQ(31u, run.lastGoodCol);
	EXPECT_LT(run.ncolFilled, p.ncol());
	EXPECT_GT(run.ncolFilled, 20u);
	EXPECT_EQ(p.ncol(), run.met().cols);
	for (size_t c = 0; c < run.ncolFilled; c++) {
		for (size_t r = 0; r < dp.nrow; r++) ASSERT_EQ(dp.h(r, c), d.mat_.helt(r, c));
	}
}

// --------------------------------------------------------- end-to-end fill

typedef LocalRun E2eRun;

E2eRun runE2e(const Problem& p, const Scoring& sc, int64_t minsc) {
	E2eRun out;
	out.run.reset(new dptest::DpRun(p.dp(), sc, minsc));
	out.flag = 0;
	out.best = out.run->al->alignNucleotidesEnd2EndSseU8(out.flag, false);
	return out;
}

TEST(SseU8End2End, RandomProblemsMatchScalarDp) {
	std::mt19937 g(8);
	// Two slots suffice: end-to-end scores bottom out at lane 0 instead of overflowing, so the
	// flag is only 0 or -1.
	int seen[2] = {0, 0};
	for (const Gaps& gaps : kGapTable) {
		Scoring sc = scheme(0, gaps);
		for (int trial = 0; trial < 120; trial++) {
			size_t len = std::uniform_int_distribution<size_t>(1, 80)(g);
			Problem p = randomProblem(g, len, 15);
			ScalarDp dp(p, sc, false);
			// -254 is the lowest usable minimum, since -255 is lane 0 and stands for minus
			// infinity.
			int64_t minsc = std::uniform_int_distribution<int64_t>(-254, 0)(g);
			E2eRun run = runE2e(p, sc, minsc);
			SSEData& d = run.d();
			int bestLane = 0;
			for (size_t c = 0; c < p.ncol(); c++) {
				bestLane = std::max(bestLane, e2eLane(dp.h(dp.nrow - 1, c)));
				for (size_t r = 0; r < dp.nrow; r++) {
					ASSERT_EQ(e2eLane(dp.h(r, c)), d.mat_.helt(r, c)) << r << "," << c;
					ASSERT_EQ(e2eLane(dp.e(r, c)), d.mat_.eelt(r, c)) << r << "," << c;
					ASSERT_EQ(e2eLane(dp.f(r, c)), d.mat_.felt(r, c)) << r << "," << c;
					ASSERT_TRUE(cellOkEnd2EndU8(d, r, c, p.rf[c], p.rd[r], p.q(r), sc));
				}
			}
			// If no cell of the last row is reachable, bestLane stays 0 and the score is -255,
			// below any minsc drawn here.
			int64_t want = bestLane - 255;
			EXPECT_EQ(want, run.best);
			EXPECT_EQ(want < minsc ? -1 : 0, run.flag);
			seen[-run.flag]++;
			EXPECT_EQ(1u, run.met().dps);
			EXPECT_EQ(run.flag == 0 ? 1u : 0u, run.met().dpSucc);
			EXPECT_EQ(p.ncol(), run.met().cols);

			const uint64_t before = counterSum(run.met());
			int dbgFlag = 7;
			EXPECT_EQ(run.best, run.run->al->alignNucleotidesEnd2EndSseU8(dbgFlag, true));
			EXPECT_EQ(run.flag, dbgFlag);
			EXPECT_EQ(before, counterSum(run.met()));
		}
	}
	EXPECT_GT(seen[0], 0);
	EXPECT_GT(seen[1], 0);
}

TEST(SseU8End2End, ScoreBoundaryAtMinus254) {
	// No gaps (the barrier covers the read), one diagonal: the score is the
	// sum of the mismatch penalties, 6 at 'I' and 2 at '!'.
	Scoring sc = scheme(0, Gaps{5, 3, 5, 3, 40});
	struct Case {
		size_t nMis;      // leading mismatches at 'I'
		bool lastLowMis;  // the last base a mismatch at '!'
		// 42 mismatches cost 252, and one more at '!' makes 254, which still fits in lane 1. 43
		// would cost 258, so the lane clamps to 0 and reads back as -255.
		int64_t best;
		int flag;
	} cases[] = {{42, false, -252, 0}, {42, true, -254, 0}, {43, false, -255, -1}};
	for (const Case& cs : cases) {
		std::string read(60, 'A'), window(60, 'A');
		for (size_t i = 0; i < cs.nMis; i++) window[i] = 'C';
		if (cs.lastLowMis) window[59] = 'G';
		Problem p = fixedProblem(read, 'I', window + "A");
		if (cs.lastLowMis) p.qu[59] = '!';
		E2eRun run = runE2e(p, sc, -254);
		EXPECT_EQ(cs.best, run.best) << cs.nMis;
		EXPECT_EQ(cs.flag, run.flag) << cs.nMis;
		if (run.flag == 0) {
			EXPECT_TRUE(run.run->al->gatherCellsNucleotidesEnd2EndSseU8(run.best));
			const EList<DpBtCandidate>& cands = run.run->al->candidates();
			// Without gaps a 60-base read can reach its last row only in column 59 of the 60
			// columns, hence a single candidate.
			ASSERT_EQ(1u, cands.size());
			EXPECT_EQ(59u, cands[0].row);
			EXPECT_EQ(59u, cands[0].col);
			EXPECT_EQ(run.best, cands[0].score);
		}
	}
}

// -------------------------------------------------------------- candidates

TEST(SseU8Candidates, LocalMatchesScalarEnumeration) {
	std::mt19937 g(1981);
	int nonEmpty = 0;
	for (const Gaps& gaps : kGapTable) {
		Scoring sc = scheme(2, gaps);
		for (int trial = 0; trial < 80; trial++) {
			size_t len = std::uniform_int_distribution<size_t>(1, 60)(g);
			Problem p = randomProblem(g, len, 20);
			// Capping minsc at half the perfect score lets enough fills succeed to have cells to
			// gather.
			int64_t minsc = std::uniform_int_distribution<int64_t>(0, len)(g);
			LocalRun run = runLocal(p, sc, minsc);
			SSEData& d = run.d();
			if (run.flag != 0) continue;
			ScalarDp dp(p, sc, true);
			CellList want;
			for (size_t c = 0; c < p.ncol(); c++) {
				for (size_t r = 0; r < dp.nrow; r++) {
					if (dp.h(r, c) < minsc || !baseIn(p.rf[c], p.rd[r])) continue;
					// A cell whose diagonal successor also matches is left out, since the
					// alignment could be extended there. In the last column the successor is
					// looked up in the extra mask; the last row has none, so its cells stay.
					if (r + 1 < dp.nrow && baseIn(p.rf[c + 1], p.rd[r + 1])) continue;
					want.emplace_back(r, c, dp.h(r, c));
				}
			}
			sortLikeAligner(want);
			const uint64_t gathBefore = run.met().gathSol;
			bool any = run.run->al->gatherCellsNucleotidesLocalSseU8(run.best);
			const EList<DpBtCandidate>& cands = run.run->al->candidates();
			EXPECT_EQ(!want.empty(), any);
			EXPECT_EQ(want, sortedCands(cands));
			EXPECT_EQ(want.size(), run.met().gathSol - gathBefore);
			if (any && !want.empty()) {
				nonEmpty++;
				// Not an equality: the best cell may lie in the last column and be left out
				// because the extra mask matches the next read base.
				EXPECT_LE(std::get<2>(want.front()), run.best);
				EXPECT_FALSE(d.mat_.isReset(0));
			}
		}
	}
	// Guards against passing with nothing compared.
	EXPECT_GT(nonEmpty, 20);
}

TEST(SseU8Candidates, EndToEndLastRowCells) {
	std::mt19937 g(4242);
	Scoring sc = scheme(0, Gaps{5, 3, 5, 3, 4});
	for (int trial = 0; trial < 150; trial++) {
		size_t len = std::uniform_int_distribution<size_t>(1, 70)(g);
		Problem p = randomProblem(g, len, 10);
		int64_t minsc = std::uniform_int_distribution<int64_t>(-254, 0)(g);
		E2eRun run = runE2e(p, sc, minsc);
		if (run.flag != 0) continue;
		ScalarDp dp(p, sc, false);
		CellList want;
		for (size_t c = 0; c < p.ncol(); c++) {
			// Going through the lane clamps deep scores to -255, which is below every minsc here
			// and so never listed.
			int64_t s = e2eLane(dp.h(len - 1, c)) - 255;
			if (s >= minsc) want.emplace_back(len - 1, c, s);
		}
		sortLikeAligner(want);
		EXPECT_TRUE(run.run->al->gatherCellsNucleotidesEnd2EndSseU8(run.best));
		EXPECT_EQ(want, sortedCands(run.run->al->candidates()));
		// This is the first gather on a fresh aligner, so the counter is compared without
		// subtracting an earlier value.
		EXPECT_EQ(want.size(), run.met().gathSol);
		ASSERT_FALSE(want.empty());
		// Last-row cells need only reach minsc, with no test for a matching base or a successor,
		// so the best cell is always listed and the scores must be equal.
		EXPECT_EQ(run.best, std::get<2>(want.front()));
	}
}

}  // namespace
