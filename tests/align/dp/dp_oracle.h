#ifndef TOVRA_TESTS_DP_ORACLE_H_
#define TOVRA_TESTS_DP_ORACLE_H_

// Shared by the tests of the dynamic-programming kernels of both lane
// widths: scoring schemes, problems (fixed or random, with a known window),
// a scalar affine-gap DP written from the recurrences, the lane each
// kernel should hold for an oracle score, an aligner set up on a problem,
// and checks of finished alignments against the problem.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "aligner_sw.h"
#include "alphabet.h"
#include "limit.h"
#include "scoring.h"
#include "simple_func.h"

namespace dptest {

typedef SwSetup::DnaStr DnaStr;
typedef SwSetup::QualStr QualStr;

const int64_t kNegInf = INT64_MIN / 4;

struct Gaps {
	int rdOpen, rdExt, rfOpen, rfExt, gbar;
};

// Quality-aware mismatches (2 at Phred 0 .. 6 at Phred 40), N penalty 1,
// N ceiling 0.15 per base. Open penalties include one extension.
inline Scoring scheme(int bonus, const Gaps& g) {
	SimpleFunc smin, nceil;
	smin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.6);
	nceil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
	return Scoring(bonus, COST_MODEL_QUALITY, 6, 2, smin, nceil, COST_MODEL_CONSTANT, 1, false,
	               g.rdOpen - g.rdExt, g.rfOpen - g.rfExt, g.rdExt, g.rfExt, g.gbar, 0, 3);
}

inline uint8_t maskOf(int code) { return code > 3 ? 16 : (uint8_t)(1 << code); }

inline int lowestBase(uint8_t mask) {
	int s = 0;
	while (((mask >> s) & 1) == 0) s++;
	return s;
}

// One problem: a read (codes 0-4) with Phred+33 qualities, and a window of
// masks; the DP columns are win[rfi..rff-1] and win[rff] holds a mask too.
struct Problem {
	DnaStr rd;
	QualStr qu;
	std::vector<uint8_t> win;
	size_t rfi = 0;
	size_t rff = 0;
	int64_t minsc = 0;

	size_t nrow() const { return rd.length(); }
	size_t ncol() const { return rff - rfi; }
	int mask(size_t c) const { return win[rfi + c]; }
	int q(size_t r) const { return (unsigned char)qu[r] - 33; }
};

// A read and a window given as letters; the window gets one more N.
inline Problem fixedProblem(const std::string& read, char qual, const std::string& window) {
	Problem p;
	for (char ch : read) p.rd.appendChar(ch);
	p.qu.install(std::string(read.size(), qual).c_str());
	for (char ch : window) p.win.push_back(maskOf(asc2dna[(uint8_t)ch]));
	p.rff = p.win.size();
	p.win.push_back(16);
	return p;
}

// A random read: mostly a mutated copy of a stretch of a random window
// (mismatches, read Ns, read gaps, reference gaps), sometimes unrelated.
inline Problem randomProblem(std::mt19937& rng, size_t minRead, size_t maxRead, size_t maxRef) {
	auto rnd = [&](size_t n) { return (size_t)(rng() % n); };
	Problem p;
	size_t nref = 1 + rnd(maxRef);
	std::vector<int> ref(nref + 1);
	for (int& b : ref) b = rnd(20) == 0 ? 4 : (int)rnd(4);
	size_t nread = minRead + rnd(maxRead - minRead + 1);
	bool related = rnd(4) != 0;
	size_t pos = rnd(nref);
	while (p.rd.length() < nread) {
		int b = (int)rnd(4);
		if (related && pos < nref) {
			b = ref[pos] == 4 ? (int)rnd(4) : ref[pos];
			size_t ev = rnd(30);
			if (ev == 0) b = (b + 1 + (int)rnd(3)) % 4;  // mismatch
			if (ev == 1) b = 4;                          // read N
			if (ev == 2) pos += 1 + rnd(4);              // read gap
			if (ev == 3) pos -= std::min(pos, rnd(3));   // reference gap
			pos++;
		}
		p.rd.append((char)b);
		p.qu.append((char)(33 + rnd(41)));
	}
	p.rfi = rnd(3);
	p.win.assign(p.rfi, 1);
	for (size_t i = 0; i < nref; i++) p.win.push_back(maskOf(ref[i]));
	p.rff = p.rfi + nref;
	p.win.push_back(maskOf(ref[nref]));
	return p;
}

// Scalar affine-gap DP from the recurrences, over the read rows and the
// spare rows that the striped layout of `lanes` lanes adds below them
// (score 0, no barrier). E is the read gap (from the left), F the reference
// gap (from above); no gap opens in or passes through the gbar rows at
// either read end. Local cells floor at 0; end to end, row 0 starts from 0
// in every column and unreachable cells are kNegInf.
struct Oracle {
	size_t nrow, prow, ncol;
	bool local;
	std::vector<int64_t> E, F, H;

	int64_t& at(std::vector<int64_t>& m, size_t r, size_t c) { return m[r * ncol + c]; }
	int64_t e(size_t r, size_t c) { return at(E, r, c); }
	int64_t f(size_t r, size_t c) { return at(F, r, c); }
	int64_t h(size_t r, size_t c) { return at(H, r, c); }

	Oracle(const Problem& p, const Scoring& sc, bool loc, size_t lanes)
	    : nrow(p.nrow()), prow(lanes * ((p.nrow() + lanes - 1) / lanes)), ncol(p.ncol()),
	      local(loc) {
		E.assign(prow * ncol, 0);
		F = E;
		H = E;
		const int64_t floor = local ? 0 : kNegInf;
		const size_t gbar = (size_t)sc.gbar;
		for (size_t c = 0; c < ncol; c++) {
			for (size_t r = 0; r < prow; r++) {
				bool real = r < nrow;
				bool barred = real && (r < gbar || nrow - r - 1 < gbar);
				int64_t ev = floor, fv = floor;
				if (!barred && c > 0) {
					ev = std::max({ev, at(E, r, c - 1) - sc.readGapExtend(),
					               at(H, r, c - 1) - sc.readGapOpen()});
				}
				if (!barred && r > 0) {
					fv = std::max({fv, at(F, r - 1, c) - sc.refGapExtend(),
					               at(H, r - 1, c) - sc.refGapOpen()});
				}
				int64_t diag = r == 0 ? 0 : (c == 0 ? floor : at(H, r - 1, c - 1));
				int64_t s = real ? sc.score(p.rd[r], 1 << lowestBase(p.mask(c)), p.q(r)) : 0;
				int64_t hv = diag <= kNegInf / 2 ? kNegInf : diag + s;
				hv = std::max({hv, floor, ev, fv});
				if (!local) {
					if (ev <= kNegInf / 2) ev = kNegInf;
					if (fv <= kNegInf / 2) fv = kNegInf;
					if (hv <= kNegInf / 2) hv = kNegInf;
				}
				at(E, r, c) = ev;
				at(F, r, c) = fv;
				at(H, r, c) = hv;
			}
		}
	}

	// Best score of the real rows (local) or of the last row (end to end).
	int64_t best() {
		int64_t b = local ? 0 : kNegInf;
		for (size_t c = 0; c < ncol; c++) {
			if (local) {
				for (size_t r = 0; r < nrow; r++) b = std::max(b, h(r, c));
			} else {
				b = std::max(b, h(nrow - 1, c));
			}
		}
		return b;
	}

	// Column maximum including the spare rows, as the local fills see it.
	int64_t colMax(size_t c) {
		int64_t m = 0;
		for (size_t r = 0; r < prow; r++) m = std::max(m, h(r, c));
		return m;
	}
};

// The raw lane a kernel holds for an exact score v: 16-bit local v - 32768
// (exact up to 65535), end to end v + 32767 (-32768 for -65535 and less);
// 8-bit local v, end to end 255 + v (0 for -255 and less).
inline int laneFor(int64_t v, bool is8, bool local) {
	if (is8) return local ? (int)v : (int)std::max<int64_t>(0, 255 + v);
	if (local) return (int)(v - 32768);
	return v <= -65535 ? -32768 : (int)(v + 32767);
}

// Every cell reaches (when the problem is not fully core) a core diagonal.
inline DPRect wideRect(int64_t refl = 0, int64_t ncol = 1) {
	DPRect r;
	r.refl = refl;
	r.refr = refl + ncol - 1;
	r.triml = 1 << 20;
	r.corel = 0;
	r.corer = int64_t(1) << 40;
	return r;
}

// An aligner set up on one problem: read strand fw (the problem's read is
// that strand), window as given, the other settings as passed.
struct DpRun {
	Problem p;
	DnaStr other;
	QualStr otherQu;
	Scoring sc;
	DPRect rect;
	std::unique_ptr<SwAligner> al;

	DpRun(const Problem& prob, const Scoring& s, int64_t minsc, bool fw = true,
	      bool allow8 = true, size_t ckptMinRows = MAX_SIZE_T, size_t ckptPow2 = 4,
	      bool tri = true, bool extend = true)
	    : p(prob), sc(s), al(new SwAligner()) {
		// The other strand: reverse complement of the problem's read.
		for (size_t i = 0; i < p.nrow(); i++) {
			int c = p.rd[p.nrow() - 1 - i];
			other.append((char)(c > 3 ? 4 : c ^ 3));
			otherQu.append(p.qu[p.nrow() - 1 - i]);
		}
		rect = wideRect(100, (int64_t)p.ncol());
		if (fw) al->initRead(p.rd, other, p.qu, otherQu, 0, p.nrow(), sc);
		else al->initRead(other, p.rd, otherQu, p.qu, 0, p.nrow(), sc);
		al->initRef(fw, 0, rect, p.win.data(), p.rfi, p.rff, 1000000, sc, minsc, allow8,
		            ckptMinRows, ckptPow2, tri, extend);
	}

	SSEMatrix& mat(bool is8) { return al->sseData(is8).mat_; }
	SSEMetrics& met(bool is8) { return al->sseMet(is8); }
};

typedef std::vector<std::tuple<size_t, size_t, int64_t>> CellList;

// Cells in the order the aligner sorts its candidates.
inline CellList sortedCells(CellList cells) {
	std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
		return DpBtCandidate(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
		       DpBtCandidate(std::get<0>(b), std::get<1>(b), std::get<2>(b));
	});
	return cells;
}

inline CellList cellsOf(const EList<DpBtCandidate>& l) {
	CellList out;
	for (size_t i = 0; i < l.size(); i++) out.emplace_back(l[i].row, l[i].col, l[i].score);
	return sortedCells(out);
}

inline bool countersZero(const SSEMetrics& m) {
	return m.dps == 0 && m.dpSat == 0 && m.dpFail == 0 && m.dpSucc == 0 && m.cols == 0 &&
	       m.cells == 0 && m.inner == 0 && m.fixup == 0 && m.gathSol == 0;
}

// What an alignment claims, checked against its problem (the read as the
// aligned strand): the edits applied to the aligned rows reproduce the
// window's bases from the alignment's first column, re-scoring the edits
// and the trims reproduces the score, and the cells it passes through.
struct AlnCheck {
	bool ok = true;
	std::string why;
	int64_t score = 0;
	size_t firstCol = 0, lastCol = 0;
	std::vector<std::pair<size_t, size_t>> cells;  // (row, col) on the path
};

// res: a finished alignment of the problem on strand fw (edits in the
// forward read's orientation when fw is false, as nextAlignment gives
// them); off is the alignment's first column.
inline AlnCheck checkAlignment(const Problem& p, const Scoring& sc, const AlnRes& res,
                               bool fw, size_t off) {
	AlnCheck out;
	auto fail = [&](const char* why) {
		if (out.ok) out.why = why;
		out.ok = false;
	};
	const size_t n = p.nrow();
	// Back to rows of the aligned strand.
	EditList ned = res.ned();
	const size_t trimBeg = fw ? res.trimmed5p(true) : res.trimmed3p(true);
	const size_t trimEnd = fw ? res.trimmed3p(true) : res.trimmed5p(true);
	const size_t ext = n - trimBeg - trimEnd;
	if (!fw) Edit::invertPoss(ned, ext, false);
	for (size_t i = 0; i < ned.size(); i++) {
		ned[i].pos += (uint32_t)trimBeg;
		if (i > 0 && ned[i].pos < ned[i - 1].pos) fail("edits out of order");
	}
	size_t e = 0, col = off;
	int64_t score = 0;
	bool prevRefGap = false;
	for (size_t r = trimBeg; r < n - trimEnd; r++) {
		bool first = true;
		for (; e < ned.size() && ned[e].pos == r && ned[e].isReadGap(); e++) {
			if (r == trimBeg) fail("read gap before the first row");
			if (col >= p.ncol() || mask2dna[p.mask(col)] != ned[e].chr) fail("read gap base");
			score -= first ? sc.readGapOpen() : sc.readGapExtend();
			first = false;
			out.cells.emplace_back(r - 1, col);
			col++;
			prevRefGap = false;
		}
		bool refGap = false, mm = false;
		for (; e < ned.size() && ned[e].pos == r; e++) {
			if (ned[e].isRefGap()) refGap = true;
			else if (ned[e].isMismatch()) mm = true;
			if (ned[e].qchr != "ACGTN"[(int)p.rd[r]]) fail("read character of an edit");
		}
		if (refGap) {
			if (r == trimBeg || col == 0) fail("reference gap at the first row");
			score -= prevRefGap ? sc.refGapExtend() : sc.refGapOpen();
			prevRefGap = true;
			out.cells.emplace_back(r, col - 1);
			continue;
		}
		prevRefGap = false;
		if (col >= p.ncol()) {
			fail("alignment runs past the window");
			return out;
		}
		const int rc = p.rd[r];
		const int m = p.mask(col);
		const bool match = rc <= 3 && m <= 15 && ((m >> rc) & 1);
		if (match == mm) fail("mismatch edit where the bases match, or none where they do not");
		if (mm && mask2dna[m] != ned[e - 1].chr) fail("mismatch reference character");
		score += sc.score(rc, m, p.q(r));
		out.cells.emplace_back(r, col);
		col++;
	}
	if (e != ned.size()) fail("edits outside the aligned rows");
	out.score = score;
	out.firstCol = off;
	out.lastCol = col - 1;
	return out;
}

}  // namespace dptest

#endif  // TOVRA_TESTS_DP_ORACLE_H_
