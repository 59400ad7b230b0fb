// The 16-bit striped kernels against a scalar affine-gap DP: profiles lane
// by lane, every E, F and H cell of local and end-to-end fills, best
// scores, flags, counters, and the candidate cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "limit.h"
#include "metric_sets.h"
#include "scoring.h"
#include "simple_func.h"
#include "align/dp/dp_oracle.h"
#include "sse_i16.h"
#include "sse_i16_profile.h"

namespace {

using namespace dptest;

// Each test builds a profile, or runs a fill through an aligner set up on a small problem, and
// reads the 16-bit lanes back as plain scores for comparison with values worked out in scalar
// code. In the fill tests the oracle is built for 8 lanes, so its spare rows line up with the
// kernel's padding. Candidates are gathered only after a fill on the same aligner, because
// gathering takes the best score that the fill returned. The random tests cycle through the same
// gap settings and use fixed seeds, so a failing iteration number can be reproduced.
Scoring makeScoring(int bonus, int rdOpen, int rdExt, int rfOpen, int rfExt, int gbar) {
	return scheme(bonus, Gaps{rdOpen, rdExt, rfOpen, rfExt, gbar});
}

// Copies the two bytes at offset 2 * k, because k is a run-time value and the extract intrinsic
// needs a constant lane. k must be 0 to 7.
int16_t laneOf(const __m128i* v, size_t k) {
	int16_t w;
	std::memcpy(&w, reinterpret_cast<const char*>(v) + 2 * k, 2);
	return w;
}

// Undoes the bias of local fills: lane -32768 is score 0 and lane 32767 is 65535.
int64_t decodeLocal(int lane) { return (int64_t)lane + 0x8000; }
// Lane 32767 is score 0 and -32767 is -65534. The lowest lane becomes kNegInf, so it compares
// equal to the oracle's unreachable cells.
int64_t decodeE2E(int lane) { return lane == -32768 ? kNegInf : (int64_t)lane - 0x7fff; }

// Plain tuple order by row, column and score, the order in which the expected lists are sorted
// too, so the aligner's own candidate order does not matter.
std::vector<std::tuple<size_t, size_t, int64_t>> sortedCands(const EList<DpBtCandidate>& l) {
	std::vector<std::tuple<size_t, size_t, int64_t>> v;
	for (size_t i = 0; i < l.size(); i++) v.emplace_back(l[i].row, l[i].col, l[i].score);
	std::sort(v.begin(), v.end());
	return v;
}

// Full-matrix 16-bit fills: 8-bit lanes are not the subject here.
struct Runner : DpRun {
	// The last two arguments select the forward strand and switch 8-bit lanes off.
	Runner(const Problem& p, const Scoring& sc, int64_t minsc) : DpRun(p, sc, minsc, true, false) {}
	SSEData& d() { return al->sseData(false); }
	// Hides DpRun::met(bool), so the tests read the 16-bit counters without passing a width.
	SSEMetrics& met() { return al->sseMet(false); }
};

struct GapCase {
	int rdOpen, rdExt, rfOpen, rfExt, gbar;
};
// Open costs include the first extension. The last entry bars gaps within 30 rows of either end,
// which covers every row of a read of up to 60 bases, so those problems align without gaps.
const GapCase kGapCases[] = {{5, 3, 5, 3, 4}, {11, 1, 7, 2, 1}, {4, 3, 20, 1, 2}, {8, 2, 8, 2, 30}};

TEST(SseI16Profile, LanesBarriersAndFields) {
	// The last base, len - 1, lies in segment (len - 1) % seglen and lane (len - 1) / seglen. For
	// 37 bases seglen is 5, and base 36 gives segment 1, lane 7.
	struct Case {
		size_t len;
		int gbar;
		size_t lastSeg, lastLane;
	} cases[] = {{1, 1, 0, 0}, {8, 2, 0, 7}, {9, 4, 0, 4}, {10, 4, 1, 4}, {37, 3, 1, 7}};
	std::mt19937 rng(7);
	for (const Case& cs : cases) {
		Scoring sc = makeScoring(2, 5, 3, 5, 3, cs.gbar);
		SwSetup::DnaStr rd;
		SwSetup::QualStr qu;
		for (size_t i = 0; i < cs.len; i++) {
			rd.append((char)(rng() % 5));
			qu.append((char)(33 + rng() % 41));
		}
		SSEData d;
		bool built = false;
		buildQueryProfileLocalSseI16(d, built, rd, qu, sc);
		EXPECT_TRUE(built);
		const size_t seglen = (cs.len + 7) / 8;
		// Five reference characters with a score and a barrier vector each make 10 vectors per
		// segment, plus 64. For 37 bases that is 5 * 10 + 64 = 114.
		ASSERT_EQ(d.profbuf_.size(), 10 * seglen + 64);
		EXPECT_EQ(d.lastSeg_, cs.lastSeg) << cs.len;
		EXPECT_EQ(d.lastLane_, cs.lastLane) << cs.len;
		int maxPen = 0, maxBonus = 0;
		for (size_t s = 0; s < 5; s++) {
			for (size_t j = 0; j < seglen; j++) {
				// Score and barrier vectors alternate, so the barrier of a segment is the vector
				// right after its scores.
				const __m128i* v = d.profbuf_.ptr() + 2 * (s * seglen + j);
				for (size_t k = 0; k < 8; k++) {
					size_t p = j + k * seglen;
					int want = 0, bar = 0;
					// Lanes past the end of the read keep score 0 and no barrier. With 9 bases in
					// 2 segments these are positions 9 to 15.
					if (p < cs.len) {
						want = sc.score(rd[p], 1 << s, (unsigned char)qu[p] - 33);
						// The subtraction cannot wrap because p < cs.len here. For 9 bases and
						// gbar 4, positions 0-3 and 5-8 are barred and only 4 is open.
						bool barred = p < (size_t)cs.gbar || cs.len - p - 1 < (size_t)cs.gbar;
						bar = barred ? -32768 : 0;
						// The penalty is kept as a positive amount. Both maxima start at 0, so a
						// read without any positive score has bonus 0.
						maxPen = std::max(maxPen, -want);
						maxBonus = std::max(maxBonus, want);
					}
					EXPECT_EQ(laneOf(v, k), want) << cs.len << " " << s << " " << p;
					EXPECT_EQ(laneOf(v + 1, k), bar) << cs.len << " " << p;
				}
			}
		}
		EXPECT_EQ(d.maxPenalty_, (size_t)maxPen);
		EXPECT_EQ(d.maxMatchBonus_, (size_t)maxBonus);
		EXPECT_EQ(d.profStride_, 2u);
		EXPECT_EQ(d.barStride_, 2u);
		// A second build for the same read leaves the profile alone, even
		// when the read changed meanwhile.
		int16_t before = laneOf(d.profbuf_.ptr(), 0);
		rd.set((rd[0] + 1) % 4, 0);
		buildQueryProfileLocalSseI16(d, built, rd, qu, sc);
		EXPECT_EQ(laneOf(d.profbuf_.ptr(), 0), before);
	}
}

TEST(SseI16Profile, EndToEndCoversOnlyTheDpRows) {
	Scoring sc = makeScoring(0, 5, 3, 5, 3, 4);
	SwSetup::DnaStr rd;
	SwSetup::QualStr qu;
	for (int i = 0; i < 20; i++) {
		rd.append((char)(i % 4));
		qu.append('I');
	}
	SSEData d;
	bool built = false;
	// Only the first 10 of the 20 bases are DP rows, so the layout has 2 segments and the barrier
	// counts back from position 9. Counted from the end of the whole read, position 9 would be
	// open.
	buildQueryProfileEnd2EndSseI16(d, built, rd, qu, 10, sc);
	EXPECT_EQ(d.profbuf_.size(), 10u * 2 + 64);
	EXPECT_EQ(d.lastSeg_, 1u);
	EXPECT_EQ(d.lastLane_, 4u);
	EXPECT_EQ(d.maxMatchBonus_, 0u);
	// Position 9, segment 1 lane 4, is the last row and thus barred.
	EXPECT_EQ(laneOf(d.profbuf_.ptr() + 2 * 1 + 1, 4), -32768);
	EXPECT_EQ(laneOf(d.profbuf_.ptr() + 2 * 0 + 1, 2), 0);  // position 4
}

TEST(SseI16Profile, MaskTables) {
	// Starts at 1 because the search for the lowest bit would not end on 0; that entry is checked
	// after the loop. Mask 12, for example, has lowest bit 2 and two bits set.
	for (int m = 1; m < 32; m++) {
		int lowest = 0;
		while (!(m & (1 << lowest))) lowest++;
		EXPECT_EQ(firsts5[m], lowest);
		EXPECT_EQ(alts5[m], __builtin_popcount(m));
	}
	EXPECT_EQ(firsts5[0], -1);
	EXPECT_EQ(alts5[0], 0);
}

// Every cell, the best score, the flag, the early stop and the candidates of
// local fills on random problems against the scalar DP.
TEST(SseI16Local, MatchesScalarDp) {
	std::mt19937 rng(11);
	for (int iter = 0; iter < 400; iter++) {
		const GapCase& g = kGapCases[iter % 4];
		Scoring sc = makeScoring(1 + iter % 3, g.rdOpen, g.rdExt, g.rfOpen, g.rfExt, g.gbar);
		Problem p = randomProblem(rng, 1, 60, 80);
		// A minimum of 0 never stops a fill early. The other iterations draw up to twice the
		// perfect score, so some minimums are out of reach and exercise the early stop.
		p.minsc = (iter % 3 == 0) ? 0 : (int64_t)(rng() % (2 * p.nrow() * sc.match(30) + 1));
		Oracle o(p, sc, true, 8);
		Runner run(p, sc, p.minsc);
		// Starts from a value that no check expects, so a fill that leaves the flag unwritten
		// fails the test.
		int flag = 7;
		int64_t got = run.al->alignNucleotidesLocalSseI16(flag, false);

		// Column maxima (spare rows included) decide the early stop.
		size_t ncolFilled = o.ncol, lastGood = 0;
		int64_t best = 0;
		std::vector<int64_t> colMax(o.ncol, 0);
		for (size_t c = 0; c < o.ncol; c++) {
			// The spare rows count towards the column maximum but not towards the best score,
			// which comes from real rows only.
			for (size_t r = 0; r < o.prow; r++) colMax[c] = std::max(colMax[c], o.at(o.H, r, c));
			for (size_t r = 0; r < o.nrow; r++) best = std::max(best, o.at(o.H, r, c));
			// A column below minsc ends the fill when a match in every remaining column could not
			// make up the difference. With minsc 50, bonus 2 and 30 columns, a maximum of 8 in
			// column 9 gives 8 + 20 * 2 = 48, so 10 columns are filled.
			if (colMax[c] >= p.minsc) {
				lastGood = c;
			} else if (colMax[c] + (int64_t)(o.ncol - c - 1) * sc.match(30) < p.minsc) {
				ncolFilled = c + 1;
				break;
			}
		}
		ASSERT_EQ(run.al->colsFilled(), ncolFilled) << iter;
		ASSERT_EQ(run.al->lastGoodCol(), lastGood) << iter;
		// A best of 0 means that nothing aligned. It needs its own case because with minsc 0 the
		// comparison below would expect flag 0.
		if (best == 0) {
			EXPECT_EQ(flag, -1);
			EXPECT_EQ(got, MIN_I64);
		} else {
			EXPECT_EQ(got, best) << iter;
			EXPECT_EQ(flag, best < p.minsc ? -1 : 0) << iter;
		}
		const SSEMatrix& m = run.d().mat_;
		// Columns after an early stop were not filled, so they are not compared.
		for (size_t c = 0; c < ncolFilled; c++) {
			EXPECT_EQ(decodeLocal(m.eltSlow(0, c, SSE_MAT_TMP)) >= 0, true);
			for (size_t r = 0; r < o.nrow; r++) {
				ASSERT_EQ(decodeLocal(m.helt(r, c)), o.at(o.H, r, c)) << iter << " " << r << "," << c;
				ASSERT_EQ(decodeLocal(m.eelt(r, c)), o.at(o.E, r, c)) << iter << " " << r << "," << c;
				ASSERT_EQ(decodeLocal(m.felt(r, c)), o.at(o.F, r, c)) << iter << " " << r << "," << c;
				ASSERT_TRUE(cellOkLocalI16(run.d(), r, c, p.mask(c), p.rd[r], p.q(r), sc));
			}
		}
		EXPECT_EQ(run.met().dps, 1u);
		// Both counters cover the whole window even after an early stop, and cells includes the
		// spare rows: a 9-base read counts 16 cells per column.
		EXPECT_EQ(run.met().cols, o.ncol);
		EXPECT_EQ(run.met().cells, o.ncol * o.prow);
		EXPECT_EQ(run.met().dpSucc + run.met().dpFail, 1u);
		if (flag != 0) continue;

		// Candidates: cells reaching minsc that hold a match and cannot be
		// extended by one along the diagonal.
		std::vector<std::tuple<size_t, size_t, int64_t>> want;
		// No filled column after lastGood reaches minsc, so the search can end there.
		for (size_t c = 0; c <= lastGood; c++) {
			if (colMax[c] < p.minsc) continue;
			for (size_t r = 0; r < o.nrow; r++) {
				int64_t h = o.at(o.H, r, c);
				// Read code 4 shifts to 16, the mask of an N, so an N over an N passes this bit
				// test.
				bool match = (p.mask(c) & (1 << p.rd[r])) != 0;
				// In the last column this reads win[rff], which every problem fills, so the base
				// just after the window can rule a candidate out. The row test comes first to keep
				// rd[r + 1] inside the read.
				bool next = r + 1 < o.nrow && (p.win[p.rfi + c + 1] & (1 << p.rd[r + 1])) != 0;
				if (h >= p.minsc && match && !next) want.emplace_back(r, c, h);
			}
		}
		std::sort(want.begin(), want.end());
		bool any = run.al->gatherCellsNucleotidesLocalSseI16(got);
		EXPECT_EQ(any, !want.empty());
		EXPECT_EQ(sortedCands(run.al->candidates()), want) << iter;
		EXPECT_EQ(run.met().gathSol, want.size());
	}
}

TEST(SseI16EndToEnd, MatchesScalarDp) {
	std::mt19937 rng(23);
	for (int iter = 0; iter < 400; iter++) {
		const GapCase& g = kGapCases[iter % 4];
		Scoring sc = makeScoring(0, g.rdOpen, g.rdExt, g.rfOpen, g.rfExt, g.gbar);
		// Without a match bonus scores can only fall from 0, which is the range that the
		// end-to-end lanes represent.
		ASSERT_TRUE(sc.monotone);
		Problem p = randomProblem(rng, 1, 60, 80);
		Oracle o(p, sc, false, 8);
		int64_t best = kNegInf;
		// Only the last row counts, since an end-to-end alignment has to use the whole read.
		for (size_t c = 0; c < o.ncol; c++) best = std::max(best, o.at(o.H, o.nrow - 1, c));
		// Sometimes a minimum between the best and the worst last-row score.
		// Sometimes a minimum just above the best, which fails the fill.
		p.minsc = (iter % 2 == 0) ? -65535 : std::max<int64_t>(-65535, best - (int64_t)(rng() % 12));
		if (iter % 5 == 4 && best > kNegInf) p.minsc = best + 1;
		Runner run(p, sc, p.minsc);
		int flag = 7;
		int64_t got = run.al->alignNucleotidesEnd2EndSseI16(flag, false);
		// This happens when gaps are barred and the window is too short: without gaps, row 9 needs
		// at least column 9, so 10 rows cannot fit in 3 columns.
		if (best == kNegInf) {
			// No alignment fits: the last row is at the bottom of the range.
			EXPECT_EQ(got, MIN_I64) << iter;
			EXPECT_EQ(flag, -2) << iter;
			EXPECT_EQ(run.met().dpSat, 1u);
			continue;
		}
		EXPECT_EQ(got, best) << iter;
		EXPECT_EQ(flag, p.minsc > best ? -1 : 0) << iter;
		const SSEMatrix& m = run.d().mat_;
		for (size_t c = 0; c < o.ncol; c++) {
			for (size_t r = 0; r < o.nrow; r++) {
				ASSERT_EQ(decodeE2E(m.helt(r, c)), o.at(o.H, r, c)) << iter << " " << r << "," << c;
				ASSERT_EQ(decodeE2E(m.eelt(r, c)), o.at(o.E, r, c)) << iter << " " << r << "," << c;
				ASSERT_EQ(decodeE2E(m.felt(r, c)), o.at(o.F, r, c)) << iter << " " << r << "," << c;
				ASSERT_TRUE(cellOkEnd2EndI16(run.d(), r, c, p.mask(c), p.rd[r], p.q(r), sc));
			}
		}
		std::vector<std::tuple<size_t, size_t, int64_t>> want;
		for (size_t c = 0; c < o.ncol; c++) {
			int64_t h = o.at(o.H, o.nrow - 1, c);
			// Unlike local candidates, a last-row cell needs no match; reaching minsc is enough.
			if (h > kNegInf && h >= p.minsc) want.emplace_back(o.nrow - 1, c, h);
		}
		if (flag != 0) continue;
		EXPECT_TRUE(run.al->gatherCellsNucleotidesEnd2EndSseI16(got));
		EXPECT_EQ(sortedCands(run.al->candidates()), want) << iter;
		EXPECT_EQ(run.met().gathSol, want.size());
		EXPECT_EQ(run.met().dpSucc, 1u);
	}
}

// Read "ACGT" repeated against a window of the same bases.
Problem perfectProblem(size_t len) {
	Problem p;
	for (size_t i = 0; i < len; i++) {
		p.rd.append((char)(i % 4));
		p.qu.append('I');
		p.win.push_back(maskOf((int)(i % 4)));
	}
	// The mask after the window is N, which matches no base of this read, so a run that reaches
	// the last column ends there.
	p.win.push_back(16);
	p.rff = len;
	return p;
}

TEST(SseI16Local, ResultFlags) {
	{  // best below minsc: the best itself, flag -1
		Problem p = perfectProblem(100);
		Scoring sc = makeScoring(2, 5, 3, 5, 3, 4);
		// Column 0 plus a match in every later column stays below 201: the
		// fill stops there, still counting every column.
		p.minsc = 201;
		Runner run(p, sc, p.minsc);
		int flag = 0;
		// The result is the best of the single filled column, one match worth 2, not the best of
		// the whole problem.
		EXPECT_EQ(run.al->alignNucleotidesLocalSseI16(flag, false), 2);
		EXPECT_EQ(flag, -1);
		EXPECT_EQ(run.al->colsFilled(), 1u);
		EXPECT_EQ(run.met().cols, 100u);
		EXPECT_EQ(run.met().dpFail, 1u);
		// Now column 0 can still reach 2 + 99 * 2 = 200, exactly the minimum, so the fill goes on
		// to the end.
		p.minsc = 200;
		Runner run200(p, sc, p.minsc);
		EXPECT_EQ(run200.al->alignNucleotidesLocalSseI16(flag, false), 200);
		EXPECT_EQ(flag, 0);
	}
	{  // a window of Ns: nothing scores
		Problem p = perfectProblem(20);
		for (auto& m : p.win) m = 16;
		Scoring sc = makeScoring(2, 5, 3, 5, 3, 4);
		Runner run(p, sc, p.minsc);
		int flag = 0;
		EXPECT_EQ(run.al->alignNucleotidesLocalSseI16(flag, false), MIN_I64);
		EXPECT_EQ(flag, -1);
	}
	{  // a read of Ns: no positive profile score, nothing scores
		Problem p = perfectProblem(20);
		for (size_t i = 0; i < p.rd.length(); i++) p.rd.set(4, i);
		Scoring sc = makeScoring(2, 5, 3, 5, 3, 4);
		Runner run(p, sc, p.minsc);
		int flag = 0;
		EXPECT_EQ(run.al->alignNucleotidesLocalSseI16(flag, false), MIN_I64);
		EXPECT_EQ(flag, -1);
	}
	{  // saturation: the fill completes, flag -2
		Problem p = perfectProblem(700);
		// 700 matches at 100 each would score 70000, above the 65535 that a lane can hold.
		Scoring sc = makeScoring(100, 5, 3, 5, 3, 4);
		Runner run(p, sc, p.minsc);
		int flag = 0;
		EXPECT_EQ(run.al->alignNucleotidesLocalSseI16(flag, false), MIN_I64);
		EXPECT_EQ(flag, -2);
		EXPECT_EQ(run.met().dpSat, 1u);
	}
}

TEST(SseI16, DebugRunsLeaveCountersAlone) {
	Problem p = perfectProblem(30);
	Scoring scl = makeScoring(2, 5, 3, 5, 3, 4);
	Scoring sce = makeScoring(0, 5, 3, 5, 3, 4);
	for (bool local : {true, false}) {
		Runner run(p, local ? scl : sce, 0);
		int flag = 1;
		int64_t got = local ? run.al->alignNucleotidesLocalSseI16(flag, true)
		                    : run.al->alignNucleotidesEnd2EndSseI16(flag, true);
		EXPECT_EQ(got, local ? 60 : 0);
		EXPECT_EQ(flag, 0);
		EXPECT_EQ(run.met().dps + run.met().dpSucc + run.met().cols + run.met().cells, 0u);
		// The matrix is filled as in a normal run; only the counters stay at 0.
		EXPECT_EQ(local ? decodeLocal(run.d().mat_.helt(29, 29)) : decodeE2E(run.d().mat_.helt(29, 29)),
		          local ? 60 : 0);
	}
}

// Local candidates: a perfect diagonal yields its last row only; a mismatch
// after a run of matches ends the run one row earlier.
TEST(SseI16Candidates, EndsOfMatchRuns) {
	Scoring sc = makeScoring(2, 5, 3, 5, 3, 4);
	Problem p = perfectProblem(12);
	p.minsc = 10;
	Runner run(p, sc, p.minsc);
	int flag = 0;
	int64_t best = run.al->alignNucleotidesLocalSseI16(flag, false);
	ASSERT_EQ(flag, 0);
	ASSERT_TRUE(run.al->gatherCellsNucleotidesLocalSseI16(best));
	bool sawEnd = false;
	for (size_t i = 0; i < run.al->candidates().size(); i++) {
		const DpBtCandidate& c = run.al->candidates()[i];
		// Earlier cells of the main diagonal are followed by another match. Other diagonals may
		// yield candidates too, because the read repeats every 4 bases.
		EXPECT_FALSE(c.row == c.col && c.row != 11) << c.row;
		if (c.row == 11 && c.col == 11) sawEnd = (c.score == 24);
	}
	EXPECT_TRUE(sawEnd);

	p.win[8] = maskOf((p.rd[8] + 1) % 4);
	Runner run2(p, sc, p.minsc);
	best = run2.al->alignNucleotidesLocalSseI16(flag, false);
	ASSERT_TRUE(run2.al->gatherCellsNucleotidesLocalSseI16(best));
	bool sawRunEnd = false;
	for (size_t i = 0; i < run2.al->candidates().size(); i++) {
		const DpBtCandidate& c = run2.al->candidates()[i];
		// This cell still scores 16 - 6 = 10, which reaches minsc, so it is the missing match that
		// keeps it out.
		EXPECT_FALSE(c.row == 8 && c.col == 8);
		if (c.row == 7 && c.col == 7) sawRunEnd = (c.score == 16);
	}
	EXPECT_TRUE(sawRunEnd);
}

}  // namespace
