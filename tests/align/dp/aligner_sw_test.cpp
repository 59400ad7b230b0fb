// The DP aligner as a whole: every fill of both lane widths (full matrix
// and checkpointed, local and end to end) against the shared scalar
// oracle, the fall-back from saturated 8-bit lanes, the alignments that
// nextAlignment draws (full-matrix, triangle and square backtraces) checked
// against their problems, and the counters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "align/dp/dp_oracle.h"
#include "aligner_sw.h"
#include "limit.h"

namespace {

using namespace dptest;

// Which fill of the aligner to run.
struct FillKind {
	bool is8, local, ckpt;
};

const FillKind kFills[] = {
    {false, true, false}, {false, false, false}, {true, true, false}, {true, false, false},
    {false, true, true},  {false, false, true},  {true, true, true},  {true, false, true},
};

std::string kindName(const FillKind& k) {
	return std::string(k.is8 ? "8-bit " : "16-bit ") + (k.local ? "local " : "end-to-end ") +
	       (k.ckpt ? "checkpointed" : "full");
}

int64_t runFill(SwAligner& al, const FillKind& k, int& flag) {
	if (k.ckpt) {
		if (k.is8) return k.local ? al.alignGatherLoc8(flag, false) : al.alignGatherEE8(flag, false);
		return k.local ? al.alignGatherLoc16(flag, false) : al.alignGatherEE16(flag, false);
	}
	if (k.is8) {
		return k.local ? al.alignNucleotidesLocalSseU8(flag, false)
		               : al.alignNucleotidesEnd2EndSseU8(flag, false);
	}
	return k.local ? al.alignNucleotidesLocalSseI16(flag, false)
	               : al.alignNucleotidesEnd2EndSseI16(flag, false);
}

// Raw lane of kind v (0 E, 1 F, 2 H) of a full matrix.
int matLane(SSEMatrix& m, size_t r, size_t c, size_t v) { return m.elt(r, c, v); }

// One case of the fill table.
struct FillCase {
	size_t len;      // read length
	size_t ncol;     // window columns (0: the read's copy with flanks)
	int gbar;        // gap barrier
	bool ns;         // Ns in read and window
	int minscShift;  // minimum = oracle best + shift (0 or 1); local never below 0
};

Problem tableProblem(std::mt19937& rng, const FillCase& fc) {
	auto rnd = [&](size_t n) { return (size_t)(rng() % n); };
	Problem p;
	std::vector<int> read;
	for (size_t i = 0; i < fc.len; i++) read.push_back(fc.ns && rnd(9) == 0 ? 4 : (int)rnd(4));
	for (int b : read) {
		p.rd.append((char)b);
		p.qu.append((char)(33 + rnd(41)));
	}
	if (fc.ncol > 0) {
		for (size_t i = 0; i < fc.ncol; i++) {
			int b = i < read.size() && rnd(5) != 0 ? read[i] : (int)rnd(4);
			if (b == 4 || (fc.ns && rnd(12) == 0)) b = 4;
			p.win.push_back(maskOf(b));
		}
	} else {
		for (int i = 0; i < 5; i++) p.win.push_back(maskOf((int)rnd(4)));
		for (size_t i = 0; i < read.size(); i++) {
			size_t ev = rnd(25);
			if (ev == 0) continue;                          // read base missing: reference gap
			if (ev == 1) p.win.push_back(maskOf((int)rnd(4)));  // read gap
			int b = read[i] == 4 ? (int)rnd(4) : read[i];
			if (ev == 2) b = (b + 1) % 4;
			if (fc.ns && rnd(30) == 0) b = 4;
			p.win.push_back(maskOf(b));
		}
		for (int i = 0; i < 5; i++) p.win.push_back(maskOf((int)rnd(4)));
	}
	p.rff = p.win.size();
	p.win.push_back(maskOf((int)rnd(4)));
	return p;
}

// Every fill against the oracle on the table: flag and score, and every
// H, E and F of the full matrices and of the checkpointed fills' column
// images (which include the spare rows).
TEST(SwAlignerFills, AllEightAgreeWithOracle) {
	std::mt19937 rng(2027);
	const size_t lens[] = {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 150};
	int checked = 0;
	for (size_t len : lens) {
		for (size_t ncol : {(size_t)1, (size_t)3, (size_t)0}) {
			for (int gbar : {1, 4, 200}) {
				for (bool ns : {false, true}) {
					for (int shift : {0, 1}) {
						FillCase fc{len, ncol, gbar, ns, shift};
						Problem p = tableProblem(rng, fc);
						for (const FillKind& k : kFills) {
							Scoring sc = scheme(k.local ? 2 : 0, Gaps{5, 3, 6, 2, gbar});
							const size_t lanes = k.is8 ? 16 : 8;
							Oracle o(p, sc, k.local, lanes);
							int64_t best = o.best();
							int64_t minsc = best + shift;
							if (k.local) minsc = std::max<int64_t>(minsc, 0);
							if (!k.local && best <= -255 && k.is8) continue;  // beyond 8-bit lanes
							if (!k.local && best <= kNegInf / 2) continue;
							if (!k.local && k.is8 && minsc < -254) minsc = -254;
							if (k.is8 && k.local && best + 6 >= 255) continue;  // saturates
							DpRun run(p, sc, minsc, true, k.is8, k.ckpt ? 1 : MAX_SIZE_T, 3,
							          len % 2 == 0);
							int flag = 7;
							int64_t got = runFill(*run.al, k, flag);
							const std::string what = kindName(k) + " len " + std::to_string(len) +
							                         " cols " + std::to_string(p.ncol()) +
							                         " gbar " + std::to_string(gbar);
							int wantFlag = best >= minsc && (!k.local || best > 0) ? 0 : -1;
							ASSERT_EQ(wantFlag, flag) << what;
							if (k.local && best == 0) {
								EXPECT_EQ(k.is8 ? 0 : MIN_I64, got) << what;
							} else if (k.local && flag == -1) {
								// A local fill may stop early once minsc is out of
								// reach: the best of the columns filled.
								EXPECT_LE(got, best) << what;
							} else {
								EXPECT_EQ(best, got) << what;
							}
							// Cells: the full matrix, or the full copy of every
							// committed column.
							for (size_t c = 0; c < p.ncol(); c++) {
								if (k.local && !k.ckpt && c >= run.al->colsFilled()) break;
								if (k.ckpt && c > run.al->checkpointer().hicol()) break;
								for (size_t r = 0; r < p.nrow(); r++) {
									for (size_t v = 0; v < 3; v++) {
										int64_t want = v == 0 ? o.e(r, c) : (v == 1 ? o.f(r, c) : o.h(r, c));
										int wantLane = laneFor(want, k.is8, k.local);
										if (k.ckpt) {
											int64_t cell = run.al->checkpointer().debugCell(r, c, v);
											int64_t wantScore = want;
											if (!k.local && (k.is8 ? want <= -255 : want <= -65535)) {
												wantScore = MIN_I64;
											}
											ASSERT_EQ(wantScore, cell) << what << " cell " << r << "," << c << " v" << v;
										} else {
											ASSERT_EQ(wantLane, matLane(run.mat(k.is8), r, c, v))
											    << what << " cell " << r << "," << c << " v" << v;
										}
									}
								}
							}
							checked++;
						}
					}
				}
			}
		}
	}
	EXPECT_GT(checked, 1000);
}


// How align and nextAlignment are asked to work on a problem.
struct Mode {
	bool local, allow8, ckpt, tri, fw;
};

std::string modeName(const Mode& m) {
	return std::string(m.local ? "local" : "end-to-end") + (m.allow8 ? " 8-bit" : " 16-bit") +
	       (m.ckpt ? (m.tri ? " triangles" : " squares") : " full") + (m.fw ? " fw" : " rc");
}

// Draws every alignment of one problem and checks each against the
// problem; returns how many there were.
size_t drawAll(const Problem& p, const Scoring& sc, const Mode& m, int64_t minsc,
               size_t ckptPow2, const std::string& what) {
	DpRun run(p, sc, minsc, m.fw, m.allow8, m.ckpt ? 1 : MAX_SIZE_T, ckptPow2, m.tri);
	SwAligner& al = *run.al;
	Oracle o(p, sc, m.local, 8);
	const int64_t best = o.best();
	RandomSource rnd;
	rnd.init(11);
	int64_t got = 0;
	const bool any = al.align(rnd, got);
	if (best < minsc || (m.local && best == 0)) {
		EXPECT_FALSE(any) << what;
		EXPECT_TRUE(al.done()) << what;
		SwResult res;
		EXPECT_FALSE(al.nextAlignment(res, minsc, rnd)) << what;
		return 0;
	}
	EXPECT_EQ(best, got) << what;
	EXPECT_TRUE(any) << what;
	// Candidates: sorted, each at least minsc and holding its cell's score.
	const EList<DpBtCandidate>& cands = al.candidates();
	for (size_t i = 0; i < cands.size(); i++) {
		EXPECT_GE(cands[i].score, minsc) << what;
		EXPECT_EQ(o.h(cands[i].row, cands[i].col), cands[i].score) << what;
		if (i > 0) {
			EXPECT_FALSE(cands[i] < cands[i - 1]) << what;
		}
	}
	std::set<std::pair<size_t, size_t>> used;
	size_t n = 0, lastCand = 0;
	SwResult res;
	while (al.nextAlignment(res, minsc, rnd)) {
		// The candidate it came from is the last one marked as succeeded.
		size_t k = n == 0 ? 0 : lastCand + 1;
		while (k < cands.size() && cands[k].fate != BT_CAND_FATE_SUCCEEDED) k++;
		EXPECT_LT(k, cands.size()) << what;
		if (k >= cands.size()) break;
		lastCand = k;
		const int64_t score = res.alres.score().score();
		EXPECT_EQ(cands[k].score, score) << what;
		// The best candidate gives an optimal alignment unless it overlaps
		// too many Ns. (A local full-matrix gather passes over a best cell
		// whose diagonal goes on matching into the position after the
		// window.)
		if (k == 0 && (m.ckpt || !m.local)) {
			EXPECT_EQ(best, score) << what << ": the first alignment is an optimal one";
		}
		const size_t off = (size_t)(res.alres.refoff() - run.rect.refl) - p.rfi;
		AlnCheck chk = checkAlignment(p, sc, res.alres, m.fw, off);
		EXPECT_TRUE(chk.ok) << what << ": " << chk.why;
		EXPECT_EQ(score, chk.score) << what << ": re-scoring the edits";
		EXPECT_EQ(cands[k].col, chk.lastCol) << what;
		if (!m.local) {
			EXPECT_EQ(0u, res.alres.trimmed5p(true) + res.alres.trimmed3p(true)) << what;
		}
		for (const auto& cell : chk.cells) {
			EXPECT_TRUE(used.insert(cell).second)
			    << what << ": cell " << cell.first << "," << cell.second << " shared";
		}
		n++;
	}
	EXPECT_TRUE(al.done()) << what;
	EXPECT_FALSE(al.nextAlignment(res, minsc, rnd)) << what;
	// Dominance, local only: a candidate is passed over exactly when one
	// backtraced before it lies within dpRows / 16 (at least 1) rows and
	// columns.
	const size_t win = std::max<size_t>(1, p.nrow() >> 4);
	for (size_t i = 0; i < cands.size(); i++) {
		const int fate = cands[i].fate;
		EXPECT_NE(0, fate) << what;
		if (fate != BT_CAND_FATE_SUCCEEDED && fate != BT_CAND_FATE_FAILED &&
		    fate != BT_CAND_FATE_FILT_DOMINATED) {
			continue;
		}
		bool near = false;
		for (size_t j = 0; j < i && m.local; j++) {
			if (cands[j].fate != BT_CAND_FATE_SUCCEEDED && cands[j].fate != BT_CAND_FATE_FAILED) {
				continue;
			}
			const size_t dr = std::max(cands[i].row, cands[j].row) - std::min(cands[i].row, cands[j].row);
			const size_t dc = std::max(cands[i].col, cands[j].col) - std::min(cands[i].col, cands[j].col);
			near = near || (dr <= win && dc <= win);
		}
		EXPECT_EQ(near, fate == BT_CAND_FATE_FILT_DOMINATED) << what << " candidate " << i;
	}
	return n;
}

TEST(SwAlignerAlignments, EveryModeGivesValidDisjointAlignments) {
	std::mt19937 rng(99);
	const Mode modes[] = {
	    {true, true, false, false, true},  {true, false, false, false, true},
	    {false, true, false, false, true}, {false, false, false, false, true},
	    {true, true, true, true, true},    {true, false, true, false, true},
	    {false, true, true, true, true},   {false, false, true, false, true},
	    {true, true, false, false, false}, {false, false, true, true, false},
	    {true, false, true, false, false}, {false, true, false, false, false},
	};
	const Gaps gaps[] = {{5, 3, 5, 3, 4}, {11, 1, 7, 2, 1}, {4, 3, 20, 1, 2}};
	for (const Mode& m : modes) {
		size_t total = 0;
		for (int iter = 0; iter < 60; iter++) {
			const Gaps& g = gaps[iter % 3];
			Scoring sc = scheme(m.local ? 2 : 0, g);
			Problem p = randomProblem(rng, 10, 120, 220);
			Oracle o(p, sc, m.local, 8);
			const int64_t best = o.best();
			int64_t minsc;
			if (m.local) {
				minsc = std::max<int64_t>(iter % 5 == 0 ? 0 : 1, best * 6 / 10);
			} else {
				if (best <= kNegInf / 2) continue;
				minsc = std::max<int64_t>(-254, best - 30);
			}
			const std::string what = modeName(m) + " iter " + std::to_string(iter);
			total += drawAll(p, sc, m, minsc, 1 + iter % 4, what);
		}
		EXPECT_GT(total, 20u) << modeName(m);
	}
}


// A read that matches its window exactly scores 2 per base: 150 bases
// saturate 8-bit lanes (bias 6), and align falls back to 16-bit lanes.
TEST(SwAlignerAlignments, SaturatedEightBitLanesFallBackToSixteen) {
	std::mt19937 rng(5);
	std::string read;
	for (int i = 0; i < 150; i++) read += "ACGT"[rng() % 4];
	Problem p = fixedProblem(read, 'I', "GATTACA" + read + "TTGCA");
	Scoring sc = scheme(2, Gaps{5, 3, 5, 3, 4});
	for (bool ckpt : {false, true}) {
		DpRun direct(p, sc, 100, true, true, ckpt ? 1 : MAX_SIZE_T, 3, true);
		int flag = 0;
		EXPECT_EQ(MIN_I64, ckpt ? direct.al->alignGatherLoc8(flag, false)
		                        : direct.al->alignNucleotidesLocalSseU8(flag, false));
		EXPECT_EQ(-2, flag);
		EXPECT_EQ(1u, direct.met(true).dpSat);

		DpRun run(p, sc, 100, true, true, ckpt ? 1 : MAX_SIZE_T, 3, true);
		RandomSource rnd;
		rnd.init(1);
		int64_t best = 0;
		ASSERT_TRUE(run.al->align(rnd, best));
		EXPECT_EQ(300, best);
		EXPECT_FALSE(run.al->sse8succ());
		EXPECT_TRUE(run.al->sse16succ());
		EXPECT_EQ(1u, run.met(true).dpSat);
		EXPECT_EQ(1u, run.met(false).dpSucc);
		SwResult res;
		ASSERT_TRUE(run.al->nextAlignment(res, 100, rnd));
		EXPECT_EQ(300, res.alres.score().score());
		EXPECT_EQ(0u, res.alres.ned().size());
		EXPECT_EQ(run.rect.refl + 7, res.alres.refoff());
	}
}

// Candidates below the caller's minimum are passed over and counted, and
// after the last candidate nothing more comes; the counters go to the
// caller once per merge.
TEST(SwAlignerAlignments, FiltersOrderAndCounters) {
	std::mt19937 rng(17);
	Scoring sc = scheme(2, Gaps{5, 3, 5, 3, 4});
	Problem p = randomProblem(rng, 60, 60, 120);
	while (Oracle(p, sc, true, 8).best() < 40) p = randomProblem(rng, 60, 60, 120);
	DpRun run(p, sc, 10, true, true);
	RandomSource rnd;
	rnd.init(3);
	int64_t best = 0;
	ASSERT_TRUE(run.al->align(rnd, best));
	const size_t n = run.al->candidates().size();
	SwResult res;
	EXPECT_FALSE(run.al->nextAlignment(res, best + 1, rnd));
	EXPECT_TRUE(run.al->done());
	EXPECT_EQ(n, run.al->nFiltScore());
	for (size_t i = 0; i < n; i++) EXPECT_EQ(BT_CAND_FATE_FILT_SCORE, run.al->candidates()[i].fate);
	EXPECT_FALSE(run.al->nextAlignment(res, 0, rnd));

	// A second problem on the aligner: alignments come in candidate order,
	// best first, each candidate examined once.
	run.al->initRef(true, 0, run.rect, run.p.win.data(), run.p.rfi, run.p.rff, 1000000, sc, 10,
	                true, MAX_SIZE_T, 4, true, true);
	ASSERT_TRUE(run.al->align(rnd, best));
	int64_t last = best;
	size_t got = 0;
	while (run.al->nextAlignment(res, 10, rnd)) {
		EXPECT_LE(res.alres.score().score(), last);
		last = res.alres.score().score();
		got++;
	}
	EXPECT_GT(got, 0u);
	size_t fates[6] = {0, 0, 0, 0, 0, 0};
	for (size_t i = 0; i < run.al->candidates().size(); i++) fates[run.al->candidates()[i].fate]++;
	EXPECT_EQ(0u, fates[0]);
	EXPECT_EQ(got, fates[BT_CAND_FATE_SUCCEEDED]);
	EXPECT_EQ(run.al->nFiltStart(), fates[BT_CAND_FATE_FILT_START]);
	EXPECT_EQ(run.al->nFiltDom(), fates[BT_CAND_FATE_FILT_DOMINATED]);
	EXPECT_EQ(n, run.al->nFiltScore());

	SSEMetrics u8e, u8m, i16e, i16m;
	uint64_t fs = 0, fsc = 0, fd = 0;
	run.al->merge(u8e, u8m, i16e, i16m, fs, fsc, fd);
	EXPECT_EQ(2u, u8e.dps);
	EXPECT_EQ(0u, u8m.dps + i16e.dps + i16m.dps);
	EXPECT_EQ(got, u8e.btSucc);
	EXPECT_EQ(n, fsc);
	EXPECT_EQ(run.al->nFiltStart(), fs);
	run.al->merge(u8e, u8m, i16e, i16m, fs, fsc, fd);
	EXPECT_EQ(4u, u8e.dps);  // no reset in between: counted again
	run.al->resetCounters();
	run.al->merge(u8e, u8m, i16e, i16m, fs, fsc, fd);
	EXPECT_EQ(4u, u8e.dps);
	EXPECT_EQ(2 * n, fsc);
}

// A problem in which no cell reaches the minimum: align fails, nothing is
// left to draw.
TEST(SwAlignerAlignments, NoCandidateMeansDoneAtOnce) {
	Scoring sc = scheme(2, Gaps{5, 3, 5, 3, 4});
	Problem p = fixedProblem("AAAAAAAAAAAAAAAAAAAA", 'I', "CCCCCCCCCCCCCCCCCCCCCCCCC");
	for (bool ckpt : {false, true}) {
		DpRun run(p, sc, 10, true, true, ckpt ? 1 : MAX_SIZE_T);
		RandomSource rnd;
		rnd.init(1);
		int64_t best = 7;
		EXPECT_FALSE(run.al->align(rnd, best));
		EXPECT_TRUE(run.al->candidates().empty());
		EXPECT_TRUE(run.al->done());
		SwResult res;
		EXPECT_FALSE(run.al->nextAlignment(res, 10, rnd));
	}
}

// An N in the read and one in the window under the alignment: mismatch
// edits with the N penalty, the reference N counted; with a ceiling of
// one N the alignment is rejected, in every backtrace.
TEST(SwAlignerAlignments, NsAndTheNCeiling) {
	const std::string read = "ACGTTGCAAGCTTACGGATC";
	std::string withN = read;
	withN[5] = 'N';
	std::string win = "TT" + read + "GG";
	win[2 + 12] = 'N';
	for (bool ckpt : {false, true}) {
		for (bool local : {true, false}) {
			Scoring sc = scheme(local ? 2 : 0, Gaps{5, 3, 5, 3, 4});
			Problem p = fixedProblem(withN, 'I', win);
			// nceil 0.15 per base: 3 for 20 bases.
			DpRun run(p, sc, local ? 10 : -30, true, true, ckpt ? 1 : MAX_SIZE_T);
			RandomSource rnd;
			rnd.init(2);
			int64_t best = 0;
			ASSERT_TRUE(run.al->align(rnd, best));
			SwResult res;
			ASSERT_TRUE(run.al->nextAlignment(res, local ? 10 : -30, rnd));
			EXPECT_EQ(2, res.alres.score().ns());
			EXPECT_EQ(1u, res.alres.refNs());
			EXPECT_EQ(2u, res.alres.ned().size());
			EXPECT_EQ(local ? 18 * 2 - 2 : -2, res.alres.score().score());
			AlnCheck chk = checkAlignment(p, sc, res.alres, true, 2);
			EXPECT_TRUE(chk.ok) << chk.why;

			// A ceiling of one N: no alignment with both Ns is given.
			SimpleFunc smin, nceil;
			smin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.6);
			nceil.init(SIMPLE_FUNC_CONST, 1.0, 0.0);
			Scoring tight(local ? 2 : 0, COST_MODEL_QUALITY, 6, 2, smin, nceil, COST_MODEL_CONSTANT,
			              1, false, 2, 2, 3, 3, 4, 0, 3);
			DpRun run1(p, tight, local ? 10 : -30, true, true, ckpt ? 1 : MAX_SIZE_T);
			ASSERT_TRUE(run1.al->align(rnd, best));
			while (run1.al->nextAlignment(res, local ? 10 : -30, rnd)) {
				EXPECT_LE(res.alres.score().ns(), 1);
			}
			if (!ckpt) {
				EXPECT_GE(run1.met(true).nRej, 1u);
			}
		}
	}
}

// The branch-and-bound mode of the checkpoint backtracer on a read that
// lacks two bases of its window: it finds the path with the read gap, with
// and without checkpoint pruning, and never the same path twice. Its
// offshoots branch off matching cells only, so the gap lies in a run of
// equal bases.
TEST(BtBranchTracer, BranchModeFindsTheGappedPath) {
	std::mt19937 rng(8);
	std::string win;
	for (int i = 0; i < 60; i++) win += "ACGT"[rng() % 4];
	win[29] = win[30] = win[31] = 'A';
	win[28] = win[32] = 'C';
	const std::string read = win.substr(10, 20) + win.substr(32, 20);
	for (bool local : {false, true}) {
		for (bool usecp : {false, true}) {
			SCOPED_TRACE(std::string(local ? "local" : "end-to-end") + (usecp ? " pruned" : ""));
			Scoring sc = scheme(local ? 2 : 0, Gaps{5, 3, 5, 3, 4});
			Problem p = fixedProblem(read, 'I', win);
			const int64_t target = local ? 80 - 8 : -8;
			DpRun run(p, sc, target, true, false, 1, 2, true);
			RandomSource rnd;
			rnd.init(4);
			int64_t best = 0;
			ASSERT_TRUE(run.al->align(rnd, best));
			ASSERT_EQ(target, best);
			const DpBtCandidate c = run.al->candidates()[0];
			SwResult res;
			size_t off = 0, niter = 0;
			const bool found =
			    run.al->backtrace(c.score, false, usecp, res, off, c.row, c.col, 1000, niter, rnd);
			// Pruning by checkpoints cuts a run before a cell whose diagonal
			// cannot reach the target, also when a gap from that cell could:
			// here it loses the last match before the gap.
			if (usecp) {
				EXPECT_FALSE(found);
				continue;
			}
			ASSERT_TRUE(found);
			EXPECT_GT(niter, 0u);
			EXPECT_EQ(10u, off);
			EXPECT_EQ(target, res.alres.score().score());
			AlnCheck chk = checkAlignment(p, sc, res.alres, true, off);
			EXPECT_TRUE(chk.ok) << chk.why;
			EXPECT_EQ(target, chk.score);
			EXPECT_EQ(2u, res.alres.ned().size());
			// The same candidate again: its spans are taken.
			SwResult again;
			EXPECT_FALSE(run.al->backtrace(c.score, false, usecp, again, off, c.row, c.col, 1000,
			                               niter, rnd));
		}
	}
}

// Branch mode over both kinds of checkpoints, with and without pruning by
// them, on random problems: every kept H score the pruning reads is the
// scalar DP's, and every alignment found is a valid path of the
// candidate's score, which is the scalar DP's score of the cell.
TEST(BtBranchTracer, BranchModeInBothCheckpointModes) {
	std::mt19937 rng(21);
	size_t found[2][2] = {{0, 0}, {0, 0}};
	for (int i = 0; i < 24; i++) {
		const bool local = i % 2 == 0;
		Problem p = randomProblem(rng, 20, 48, 70);
		Scoring sc = scheme(local ? 2 : 0, Gaps{5, 3, 5, 3, 2});
		Oracle o(p, sc, local, 8);
		const int64_t minsc = local ? std::max<int64_t>(o.best() - 6, 1) : o.best() - 6;
		for (bool tri : {true, false}) {
			for (bool usecp : {false, true}) {
				SCOPED_TRACE("problem " + std::to_string(i) + (tri ? " triangles" : " squares") +
				             (usecp ? " pruned" : ""));
				DpRun run(p, sc, minsc, true, false, 1, 2, tri);
				RandomSource rnd;
				rnd.init(5);
				int64_t best = 0;
				if (!run.al->align(rnd, best)) continue;
				const Checkpointer& cp = run.al->checkpointer();
				ASSERT_EQ(tri, cp.triangle());
				size_t kept = 0;
				for (size_t r = 0; r < p.nrow(); r++) {
					for (size_t c = cp.locol(); c <= cp.hicol(); c++) {
						if (!cp.keeps(r, c, CP_H)) continue;
						kept++;
						const int64_t want = o.h(r, c) <= kNegInf / 2 ? MIN_I64 : o.h(r, c);
						ASSERT_EQ(want, cp.keptScore(r, c, CP_H)) << r << "," << c;
					}
				}
				EXPECT_GT(kept, 0u);
				const EList<DpBtCandidate>& cands = run.al->candidates();
				for (size_t k = 0; k < cands.size() && k < 3; k++) {
					const DpBtCandidate c = cands[k];
					ASSERT_EQ(o.h(c.row, c.col), c.score);
					SwResult res;
					size_t off = 0, niter = 0;
					if (!run.al->backtrace(c.score, false, usecp, res, off, c.row, c.col, 500, niter, rnd)) {
						continue;
					}
					found[tri][usecp]++;
					EXPECT_EQ(c.score, res.alres.score().score());
					AlnCheck chk = checkAlignment(p, sc, res.alres, true, off);
					EXPECT_TRUE(chk.ok) << chk.why;
					EXPECT_EQ(c.score, chk.score);
					EXPECT_EQ(c.col, chk.lastCol);
				}
			}
		}
	}
	for (bool tri : {true, false}) {
		for (bool usecp : {false, true}) EXPECT_GT(found[tri][usecp], 0u) << tri << usecp;
	}
}

TEST(Checkpointer, KeptCellsAndLaneConversions) {
	Checkpointer cp;
	// Interval 2: every anti-diagonal is kept.
	cp.init(5, 6, 1, 10, false, true, true, true);
	for (size_t c = 0; c < 6; c++) {
		std::vector<int16_t> lanes(8 * 4, 0);
		__m128i img[4];
		for (size_t r = 0; r < 5; r++) {
			lanes[(size_t)SSE_MAT_H * 8 + r] = (int16_t)(r + c - 32768);
			lanes[(size_t)SSE_MAT_E * 8 + r] = (int16_t)(r - 32768);
			lanes[(size_t)SSE_MAT_F * 8 + r] = (int16_t)(c - 32768);
		}
		std::memcpy(img, lanes.data(), sizeof(img));
		cp.commitColumn(img, c);
	}
	for (size_t r = 0; r < 5; r++) {
		for (size_t c = 0; c < 6; c++) {
			ASSERT_TRUE(cp.isCheckpointed(r, c));
			EXPECT_EQ((int64_t)(r + c), cp.scoreTriangle(r, c, 0));
			EXPECT_EQ((int64_t)r, cp.scoreTriangle(r, c, 1));
			EXPECT_EQ((int64_t)c, cp.scoreTriangle(r, c, 2));
			EXPECT_EQ((int64_t)(r + c), cp.debugCell(r, c, SSE_MAT_H));
		}
	}
	// Interval 4, square mode, 8-bit end to end: rows 3 and 7 and column 3
	// kept; lane 0 is no score, 255 is 0.
	cp.init(9, 5, 2, 0, true, false, false, true);
	for (size_t c = 0; c < 5; c++) {
		std::vector<uint8_t> lanes(16 * 4, 0);
		__m128i img[4];
		for (size_t r = 0; r < 9; r++) {
			lanes[(size_t)SSE_MAT_H * 16 + r] = (uint8_t)(255 - r - c);
			lanes[(size_t)SSE_MAT_E * 16 + r] = r == 7 ? 0 : (uint8_t)(250 - r);
			lanes[(size_t)SSE_MAT_F * 16 + r] = (uint8_t)(240 - c);
		}
		std::memcpy(img, lanes.data(), sizeof(img));
		cp.commitColumn(img, c);
	}
	EXPECT_EQ(-(int64_t)(3 + 1), cp.scoreSquare(3, 1, 0));
	EXPECT_EQ(-15 - 4, cp.scoreSquare(7, 4, 2));
	EXPECT_EQ(-(int64_t)(5 + 3), cp.scoreSquare(5, 3, 0));
	EXPECT_EQ(-5 - 5, cp.scoreSquare(5, 3, 1));
	EXPECT_EQ(MIN_I64, cp.scoreSquare(7, 3, 1));
	EXPECT_EQ(-(int64_t)(7 + 3), cp.scoreSquare(7, 3, 0));  // H of a kept row
	EXPECT_FALSE(cp.isCheckpointed(0, 1));
	EXPECT_TRUE(cp.isCheckpointed(0, 2));
	EXPECT_TRUE(cp.isCheckpointed(1, 2));
	EXPECT_FALSE(cp.isCheckpointed(2, 2));
	EXPECT_EQ(0u, cp.locol());
	EXPECT_EQ(4u, cp.hicol());
}

// Which fill align runs: checkpointed from ckptMinRows rows on; end to end
// in 8-bit lanes down to a minimum of -254 when they are allowed.
TEST(SwAlignerAlignments, FillChoice) {
	std::mt19937 rng(3);
	std::string read;
	for (int i = 0; i < 40; i++) read += "ACGT"[rng() % 4];
	Problem p = fixedProblem(read, 'I', "TT" + read + "GG");
	struct Case {
		bool local;
		int64_t minsc;
		bool allow8;
		size_t ckptMinRows;
		bool want8, wantCkpt;
	} cases[] = {
	    {true, 20, true, 40, true, true},      {true, 20, true, 41, true, false},
	    {true, 20, false, 40, false, true},    {false, -254, true, 41, true, false},
	    {false, -255, true, 41, false, false}, {false, -254, false, 40, false, true},
	};
	for (const Case& cs : cases) {
		Scoring sc = scheme(cs.local ? 2 : 0, Gaps{5, 3, 5, 3, 4});
		DpRun run(p, sc, cs.minsc, true, cs.allow8, cs.ckptMinRows, 3, true);
		RandomSource rnd;
		rnd.init(1);
		int64_t best = 0;
		ASSERT_TRUE(run.al->align(rnd, best));
		EXPECT_EQ(cs.local ? 80 : 0, best);
		EXPECT_EQ(cs.want8, run.al->sse8succ());
		EXPECT_EQ(!cs.want8, run.al->sse16succ());
		EXPECT_EQ(1u, run.met(cs.want8).dps);
		EXPECT_EQ(0u, run.met(!cs.want8).dps);
		// A checkpointed fill commits its columns; a full one leaves the
		// checkpointer as it was constructed.
		EXPECT_EQ(cs.wantCkpt, run.al->checkpointer().nrow() == 40);
		SwResult res;
		ASSERT_TRUE(run.al->nextAlignment(res, cs.minsc, rnd));
		EXPECT_EQ(best, res.alres.score().score());
		EXPECT_EQ(run.rect.refl + 2, res.alres.refoff());
	}
}

// A local alignment of the reverse-complement strand with more rows
// trimmed above it than below: its mismatch lands at the right place of
// the forward read, for the full-matrix and the checkpoint backtraces.
TEST(SwAlignerAlignments, ReverseStrandTrimsAndEditPositions) {
	const std::string x = "ACGTTGCAAGCTTACGGATCAGGT";
	std::string xm = x;
	xm[10] = 'A';  // x[10] is 'C'
	const std::string read = "GGGGGGG" + xm + "TTT";
	Scoring sc = scheme(2, Gaps{5, 3, 5, 3, 4});
	Problem p = fixedProblem(read, 'I', "CCCC" + x + "CCCC");
	for (bool ckpt : {false, true}) {
		DpRun run(p, sc, 20, false, true, ckpt ? 1 : MAX_SIZE_T, 2, false);
		RandomSource rnd;
		rnd.init(4);
		int64_t best = 0;
		ASSERT_TRUE(run.al->align(rnd, best));
		SwResult res;
		ASSERT_TRUE(run.al->nextAlignment(res, 20, rnd));
		EXPECT_EQ(23 * 2 - 6, res.alres.score().score());
		EXPECT_EQ(3u, res.alres.trimmed5p(true));  // the forward read's 5' end
		EXPECT_EQ(7u, res.alres.trimmed3p(true));
		ASSERT_EQ(1u, res.alres.ned().size());
		EXPECT_EQ(24u - 1 - 10, res.alres.ned()[0].pos);
		EXPECT_EQ(run.rect.refl + 4, res.alres.refoff());
	}
}

TEST(SwAlignerAlignments, NewAlignerMergesZeros) {
	SwAligner al;
	SSEMetrics a, b, c, d;
	a.dps = 5;
	uint64_t fs = 1, fsc = 2, fd = 3;
	al.merge(a, b, c, d, fs, fsc, fd);
	EXPECT_EQ(5u, a.dps);
	EXPECT_EQ(0u, b.dps + c.dps + d.dps + b.bt + c.btSucc + d.cells);
	EXPECT_EQ(1u, fs);
	EXPECT_EQ(2u, fsc);
	EXPECT_EQ(3u, fd);
}
}  // namespace
