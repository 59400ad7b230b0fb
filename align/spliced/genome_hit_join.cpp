// Joining two genome hits of one read across nothing, a 1-3 base insertion
// or deletion, or an intron.
//
// The read stretch from the left hit's last ungapped piece to the right
// hit's first one is re-aligned without gaps against the reference on both
// hits' diagonals; the best split (leftmost on ties) decides where the event
// sits. Every fetch stays inside the reference: a join whose windows would
// start before offset 0 or end past the reference's length is refused.

#include "genome_hit.h"

#include "genome_hit_bases.h"
#include "read.h"
#include "reference.h"
#include "scoring.h"
#include "splice_site_prob.h"

namespace {

const uint32_t kMaxIndel = 3;       // longest insertion or deletion joined
const uint32_t kMinIntron = 20;     // shortest intron
const uint32_t kMaxIntron = 500000; // longest intron
const uint32_t kWindowSlack = 16;   // the fetch may start its bases this far into a buffer
const int64_t kAcceptorMargin = 14; // right margin before a split: the acceptor's intronic bases

enum JoinKind { JOIN_NONE, JOIN_DELETION, JOIN_INSERTION, JOIN_INTRON, JOIN_REFUSED };

// The single event that explains rddif read bases against refdif reference
// bases; size is the indel or intron length.
JoinKind classify(uint32_t rddif, uint32_t refdif, uint32_t& size) {
	if (refdif == rddif) {
		size = 0;
		return JOIN_NONE;
	}
	if (rddif > refdif) {
		size = rddif - refdif;
		return size <= kMaxIndel ? JOIN_INSERTION : JOIN_REFUSED;
	}
	size = refdif - rddif;
	if (size <= kMaxIndel) return JOIN_DELETION;
	if (size >= kMinIntron && size <= kMaxIntron) return JOIN_INTRON;
	return JOIN_REFUSED;
}

bool isGapOrSplice(const Edit& e) { return e.isSpliced() || e.isReadGap() || e.isRefGap(); }

// Two-bit code of a base code, an N counting as A.
inline uint32_t code2(char b) { return b > 3 ? 0u : (uint32_t)b; }

// Dinucleotide as first * 16 + second, base codes 0-4.
inline int dinuc(char a, char b) { return a * 16 + b; }

const int GT = 0x23, AG = 0x02, CT = 0x13, AC = 0x01;

}  // namespace

template <typename index_t>
bool GenomeHit<index_t>::compatibleWith(const GenomeHit& otherHit, bool no_spliced_alignment,
                                        index_t maxIntronLen) const {
	if (&otherHit == this || _fw != otherHit._fw || _tidx != otherHit._tidx) return false;
	if (_rdoff > otherHit._rdoff) return false;
	if ((uint64_t)_rdoff + _len > (uint64_t)otherHit._rdoff + otherHit._len) return false;
	if (_toff > otherHit._toff) return false;
	index_t R1, L1, T1, R2, L2, T2;
	getRight(R1, L1, T1);
	otherHit.getLeft(R2, L2, T2);
	if (R1 > R2 || (uint64_t)R1 + L1 > (uint64_t)R2 + L2 || T1 > T2) return false;
	const index_t rddif = R2 - R1, refdif = T2 - T1;
	if (refdif == rddif) return true;
	if (rddif > refdif) return rddif - refdif <= kMaxIndel;
	if (refdif - rddif < kMinIntron) return refdif - rddif <= kMaxIndel;
	if (no_spliced_alignment) return false;
	return refdif - rddif <= maxIntronLen;
}

template <typename index_t>
bool GenomeHit<index_t>::combineWith(const GenomeHit& otherHit, const Read& rd,
                                     const BitPairReference& ref, const SpliceSiteDB& ssdb,
                                     const Scoring& sc, int64_t minsc, RandomSource& /*rnd*/,
                                     index_t minK_local, index_t minAnchorLen,
                                     index_t minAnchorLen_noncan, bool skipKnownLookup,
                                     bool no_spliced_alignment) {
	if (&otherHit == this) return false;
	assert(inited() && otherHit.inited());
	assert(_sharedVars != nullptr);
	if (_fw != otherHit._fw || _tidx != otherHit._tidx || _tidx >= ref.numRefs()) return false;
	index_t R1, L1, T1, R2, L2, T2;
	int64_t S1 = 0, S2 = 0;
	getRight(R1, L1, T1, &S1, &rd, &sc);
	otherHit.getLeft(R2, L2, T2, &S2, &rd, &sc);
	// Geometry that compatibleWith guarantees; tested so that no difference
	// below wraps around.
	if (R1 > R2 || T1 > T2) return false;
	if ((uint64_t)R1 + L1 >= (uint64_t)R2 + L2) return false;
	const index_t n = R2 - R1 + L2;
	const uint64_t reflen = ref.approxLen(_tidx);
	if ((uint64_t)T1 + n > reflen) return false;
	// The joined hit ends where the right hit ends: never past the reference.
	if ((uint64_t)otherHit.getRightOff() > reflen) return false;
	const index_t rddif = R2 - R1, refdif = T2 - T1;
	uint32_t evSize = 0;
	const JoinKind kind = classify(rddif, refdif, evSize);
	if (kind == JOIN_REFUSED) return false;
	if (kind == JOIN_INTRON && no_spliced_alignment) return false;

	const ReadDna& seq = hitSeq(rd, _fw);
	EditList& ed = *_edits;
	const index_t shift = otherHit._rdoff - _rdoff;  // right-hit positions into this hit's frame

	if (kind == JOIN_NONE && (uint64_t)R1 + L1 == R2) {
		const EditList& oed = *otherHit._edits;
		for (size_t i = 0; i < oed.size(); i++) {
			ed.push_back(oed[i]);
			ed.back().pos += shift;
		}
		_len += otherHit._len;
		_score = calculateScore(rd, ssdb, sc, minK_local, ref, skipKnownLookup);
		_trim3 = otherHit._trim3;
		return true;
	}

	// Lowest total of mismatch scores the re-aligned stretch may have.
	int64_t b = minsc - (_score - S1) - (otherHit._score - S2);
	if (b > 0) b = 0;
	int64_t g = 0;  // read gaps affordable within the budget widen an intron's windows
	if (kind == JOIN_INTRON) {
		const int64_t bar = b + sc.canSpl(0, 100, 0.0f);
		if (bar <= sc.perfectScore(rd.length())) {
			g = sc.maxReadGaps(bar, rd.length());
			if (g < 0) g = 0;
		}
	}
	int64_t e1 = g + (kind == JOIN_INTRON ? (int64_t)intronic_len : 0);
	if ((uint64_t)T1 + n + e1 > reflen) e1 = (int64_t)(reflen - T1 - n);
	Shared& sv = *_sharedVars;
	sv.raw_refbuf.resize(n + e1 + kWindowSlack);
	const int off1 = ref.getStretch(reinterpret_cast<uint32_t*>(sv.raw_refbuf.wbuf()), _tidx,
	                                T1, n + e1, sv.destU32);
	const char* lw = sv.raw_refbuf.wbuf() + off1;  // lw[i]: offset T1 + i, 0 <= i < n + e1

	int64_t m = -1;  // chosen split: last stretch position of the left part
	uint8_t dir = SPL_UNKNOWN;
	uint32_t donor = 0, acceptor = 0;
	const char* rw = nullptr;  // rw[i]: offset T2 - rddif + i, -e2 <= i < n
	if (kind != JOIN_NONE) {
		if (T2 < rddif) return false;  // the right diagonal would start before the reference
		const index_t rdiag = T2 - rddif;
		if ((uint64_t)rdiag + n > reflen) return false;
		int64_t e2 = g + kAcceptorMargin;
		if ((int64_t)rdiag < e2) e2 = rdiag;
		sv.raw_refbuf2.resize(n + e2 + kWindowSlack);
		const int off2 = ref.getStretch(reinterpret_cast<uint32_t*>(sv.raw_refbuf2.wbuf()), _tidx,
		                                rdiag - e2, n + e2, sv.destU32);
		rw = sv.raw_refbuf2.wbuf() + off2 + e2;
		sv.temp_scores.resize(n);
		sv.temp_scores2.resize(n);
		int64_t* F = sv.temp_scores.ptr();
		int64_t* B = sv.temp_scores2.ptr();
		const bool intron = kind == JOIN_INTRON;
		const int64_t kin = kind == JOIN_INSERTION ? evSize : 0;
		int64_t gamma = 0;
		if (kind == JOIN_INSERTION) {
			gamma = -(sc.refGapOpen() + (int64_t)sc.refGapExtend() * (evSize - 1));
		} else if (kind == JOIN_DELETION) {
			gamma = -(sc.readGapOpen() + (int64_t)sc.readGapExtend() * (evSize - 1));
		}
		if (gamma < b) return false;
		// Forward sums on the left diagonal, backward sums on the right one,
		// each stopping once it falls below the budget.
		int64_t a = n;
		for (int64_t i = 0, run = 0; i < (int64_t)n; i++) {
			const int x = seq[R1 + i];
			run += stretchMismatchScore(sc, x, lw[i], hitQualAt(rd, _fw, R1 + i));
			F[i] = run;
			if (run + gamma < b) {
				a = i;
				break;
			}
		}
		int64_t c = -1;
		for (int64_t j = (int64_t)n - 1, run = 0; j >= 0; j--) {
			const int x = seq[R1 + j];
			run += stretchMismatchScore(sc, x, rw[j], hitQualAt(rd, _fw, R1 + j));
			B[j] = run;
			if (run + gamma < b) {
				c = j;
				break;
			}
		}
		bool examined = false;
		int64_t best = 0;
		if (intron) {
			const int64_t canPen = sc.canSpl(0, 100, 0.0f);
			const int64_t noncanPen = sc.noncanSpl(0, 100, 0.0f);
			for (int64_t s = c > 0 ? c : 0; s < a && s + 1 < (int64_t)n; s++) {
				int64_t score = F[s] + B[s + 1];
				uint8_t d = SPL_UNKNOWN;
				if (s + 2 < (int64_t)n + e1 && s - 1 >= -e2) {
					const int don = dinuc(lw[s + 1], lw[s + 2]);
					const int acc = dinuc(rw[s - 1], rw[s]);
					if (don == GT && acc == AG) {
						d = SPL_FW;
					} else if (don == CT && acc == AC) {
						d = SPL_RC;
					}
				}
				score -= d == SPL_UNKNOWN ? noncanPen : canPen;
				if (!examined || score > best) {
					examined = true;
					best = score;
					m = s;
					dir = d;
					donor = acceptor = 0;
					if (d == SPL_FW && s >= 2 && s + 6 < (int64_t)n + e1 && s - 13 >= -e2) {
						for (int64_t p = s - 2; p <= s + 6; p++) donor = (donor << 2) | code2(lw[p]);
						for (int64_t p = s - 13; p <= s + 1; p++) {
							acceptor = (acceptor << 2) | code2(rw[p]);
						}
					} else if (d == SPL_RC && s + 14 < (int64_t)n + e1 && s - 5 >= -e2 &&
					           s + 3 < (int64_t)n) {
						for (int64_t p = s + 3; p >= s - 5; p--) {
							donor = (donor << 2) | (code2(rw[p]) ^ 3u);
						}
						for (int64_t p = s + 14; p >= s; p--) {
							acceptor = (acceptor << 2) | (code2(lw[p]) ^ 3u);
						}
					}
				}
			}
		} else {
			for (int64_t s = c < kin ? 0 : c - kin; s < a && s + 1 + kin < (int64_t)n; s++) {
				const int64_t score = F[s] + B[s + 1 + kin] + gamma;
				if (!examined || score > best) {
					examined = true;
					best = score;
					m = s;
				}
			}
		}
		if (!examined) return false;
		if (intron) {
			const index_t need = dir == SPL_UNKNOWN ? minAnchorLen_noncan : minAnchorLen;
			if ((uint64_t)(m + 1) < need || (uint64_t)(n - m - 1) < need) return false;
		}
		if (best < b) return false;
	}

	// Keep the left hit's edits through its last gap or splice; the stretch
	// re-derives the mismatches after it.
	size_t keep = 0;
	for (size_t i = ed.size(); i-- > 0;) {
		if (isGapOrSplice(ed[i])) {
			keep = i + 1;
			break;
		}
	}
	ed.resize(keep);
	const index_t o = R1 - _rdoff;
	for (int64_t i = 0; i < (int64_t)n; i++) {
		const int x = seq[R1 + i];
		const int y = (m < 0 || i <= m) ? lw[i] : rw[i];
		if (x != y) ed.push_back(Edit(o + (index_t)i, y, x, EDIT_TYPE_MM, false));
		if (i != m) continue;
		if (kind == JOIN_INTRON) {
			ed.push_back(Edit(o + (index_t)m + 1, 0, 0, EDIT_TYPE_SPL, evSize, dir, false));
			ed.back().donorFlank = donor;
			ed.back().acceptorFlank = acceptor;
		} else if (kind == JOIN_DELETION) {
			for (uint32_t t = 0; t < evSize; t++) {
				const int64_t w = m + 1 + t;
				const int base = w < (int64_t)n ? lw[w] : ref.getBase(_tidx, T1 + w);
				ed.push_back(Edit(o + (index_t)m + 1, "ACGTN"[base], '-', EDIT_TYPE_READ_GAP, true));
			}
		} else if (kind == JOIN_INSERTION) {
			for (uint32_t t = 0; t < evSize; t++) {
				const int q = seq[R1 + m + 1 + t];
				ed.push_back(Edit(o + (index_t)(m + 1 + t), '-', "ACGTN"[q], EDIT_TYPE_REF_GAP, true));
			}
			i += evSize;  // the inserted bases face no reference base
		}
	}
	const EditList& oed = *otherHit._edits;
	size_t first = oed.size();
	for (size_t i = 0; i < oed.size(); i++) {
		if (isGapOrSplice(oed[i])) {
			first = i;
			break;
		}
	}
	for (size_t i = first; i < oed.size(); i++) {
		ed.push_back(oed[i]);
		ed.back().pos += shift;
	}
	if (kind == JOIN_INSERTION || kind == JOIN_DELETION) leftAlign(rd);
	_len = otherHit._rdoff + otherHit._len - _rdoff;
	_score = calculateScore(rd, ssdb, sc, minK_local, ref, skipKnownLookup);
	_trim3 = otherHit._trim3;
	return true;
}

template bool GenomeHit<uint32_t>::compatibleWith(const GenomeHit<uint32_t>&, bool, uint32_t) const;
template bool GenomeHit<uint32_t>::combineWith(const GenomeHit<uint32_t>&, const Read&,
                                               const BitPairReference&, const SpliceSiteDB&,
                                               const Scoring&, int64_t, RandomSource&, uint32_t,
                                               uint32_t, uint32_t, bool, bool);
