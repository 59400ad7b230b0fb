// Recursive closing of read ends: a hit grows, one end per call, through
// known splice sites, the local and global indexes (closing_index_stages.cpp),
// and last by a soft clip, a mismatch extension or a jump over unmatched read
// bases, until it covers the read and is reported.
#include <algorithm>
#include <limits>

#include "assert_helpers.h"
#include "spliced_aligner.h"

namespace {

// Largest end that is soft-clipped instead of extended.
const uint32_t MAX_SOFT_CLIP = 5;
// Largest intron, and the distance passed to every compatibility test.
const uint32_t MAX_JOIN_DISTANCE = 500000;

}  // namespace

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::hybridSearch_recur(
    const Scoring& sc, const THierEbwt& ebwtFw, const THierEbwt* ebwtBw,
    const BitPairReference& ref, SwAligner& swa, SpliceSiteDB& ssdb, index_t rdi,
    const TGenomeHit& hit, index_t hitoff, index_t hitlen, WalkMetrics& wlm, PerReadMetrics& prm,
    SwMetrics& swm, HIMetrics& him, RandomSource& rnd, AlnSinkWrap& sink, index_t dep) {
	assert_lt(rdi, 2u);
	assert(_rds[rdi] != nullptr);
	him.localsearchrecur++;
	const Read& rd = *_rds[rdi];
	const index_t rdlen = (index_t)rd.length();
	assert_leq(hitoff + hitlen, rdlen);
	if (hit.score() < _minsc[rdi]) return;

	// A hit is closed once; a window widened by jumps is not a new hit.
	if (hitoff == hit.rdoff() - hit.trim5() && hitlen == hit.len() + hit.trim5() + hit.trim3()) {
		if (isSearched(hit, rdi)) return;
		addSearched(hit, rdi);
	}

	while (_coords.size() <= dep) {
		_coords.expand();
		_localHits.expand();
		_sites.expand();
	}

	if (hitoff == 0 && hitlen == rdlen) {
		if (!redundant(sink, rdi, hit)) reportHit(sc, ebwtFw, ref, sink, rdi, hit);
		return;
	}

	// The end with the smaller remainder; the right one on ties.
	const bool left = hitoff > 0 && (hitoff + hitlen == rdlen || 2 * hitoff < rdlen - hitlen);
	ClosingCall call(sc, ebwtFw, ebwtBw, ref, swa, ssdb, rdi, wlm, prm, swm, him, rnd, sink);
	knownSiteStage(call, hit, hitoff, hitlen, dep, left);
	// A spent local-index budget ends the index stages only: the soft clip
	// and the extension of the last stage search no index.
	const LocalStageEnd local = localIndexStage(call, hit, hitoff, hitlen, dep, left);
	if (local == LOCAL_SUCCESS) return;
	if (local == LOCAL_UNCLOSED) globalIndexStage(call, hit, hitoff, hitlen, dep, left);
	lastStage(call, hit, hitoff, hitlen, dep, left);
}

template <typename index_t, typename local_index_t>
int64_t SplicedAligner<index_t, local_index_t>::closingBar(const ClosingCall& c) const {
	return std::max(_minsc[c.rdi], bestUnp(c.sink, c.rdi));
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::recur(const ClosingCall& c, const TGenomeHit& hit,
                                                   index_t hitoff, index_t hitlen, index_t dep) {
	hybridSearch_recur(c.sc, c.ebwtFw, c.ebwtBw, c.ref, c.swa, c.ssdb, c.rdi, hit, hitoff, hitlen,
	                   c.wlm, c.prm, c.swm, c.him, c.rnd, c.sink, dep);
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::recurThroughSite(const ClosingCall& c,
                                                              const SpliceSite& site,
                                                              const TGenomeHit& joined,
                                                              index_t hitoff, index_t hitlen,
                                                              index_t dep) {
	const uint64_t budget = _max_localindexatts, spent = c.him.localindexatts;
	const uint64_t refundLeft = _siteRefundLeft;
	const size_t reported = unpList(c.sink, c.rdi).size();
	recur(c, joined, hitoff, hitlen, dep + 1);
	// A branch through a site of a file that reports nothing gives back the
	// local-index searches it made, its nested site branches' included, up to
	// what is left to give: the file adds branches to the closing and never
	// leaves the ones the read has without it short of the budget. Branches
	// through learned sites, which a run without the file has too, stay
	// charged.
	if (site._fromFile && unpList(c.sink, c.rdi).size() == reported) {
		const uint64_t refund = std::min(c.him.localindexatts - spent, refundLeft);
		_siteRefundLeft = refundLeft - refund;
		_max_localindexatts = budget + refund;
	}
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::knownSiteStage(const ClosingCall& c,
                                                            const TGenomeHit& hit, index_t hitoff,
                                                            index_t, index_t dep, bool left) {
	if (_no_spliced_alignment) return;
	const Read& rd = *_rds[c.rdi];
	const int64_t rdlen = (int64_t)rd.length();
	const int64_t reflen = (int64_t)c.ref.approxLen(hit.ref());
	const index_t minK_local = (index_t)_minK_local;
	index_t R = 0, L = 0, T = 0;
	if (left) {
		hit.getLeft(R, L, T);
		if (L < minK_local || T < minK_local) return;
	} else {
		hit.getRight(R, L, T);
		if (L < minK_local) return;
	}
	EList<SpliceSite>& sites = _sites[dep];
	sites.clear();
	if (left) {
		c.ssdb.getLeftSpliceSites(hit.ref(), T + minK_local, 2 * minK_local, sites);
	} else {
		c.ssdb.getRightSpliceSites(hit.ref(), T + L - minK_local, 2 * minK_local, sites);
	}
	TGenomeHit tempHit;
	for (size_t i = 0; i < sites.size(); i++) {
		const SpliceSite& site = sites[i];
		if (!c.ssdb.usable(site, rd.rdid)) continue;
		// A site must describe an intron inside the reference; the database
		// refuses others when it reads them, this keeps any from making a hit.
		const int64_t sl = site.left(), sr = site.right();
		if (sl >= sr || sr >= reflen) continue;
		int64_t pieceOff, pieceRdoff, pieceLen;
		if (left) {
			if (sr > (int64_t)T + L - 1) continue;
			const int64_t P = sl - (sr - (int64_t)T);
			if (P + 1 < (int64_t)hitoff) continue;
			pieceRdoff = 0;
			pieceLen = hitoff;
			pieceOff = P + 1 - (int64_t)hitoff;
		} else {
			if (sl < (int64_t)T) continue;
			pieceRdoff = (int64_t)R + L;
			pieceLen = rdlen - pieceRdoff;
			pieceOff = sr - sl + (int64_t)T + L - 1;
		}
		if (pieceLen <= 0 || pieceOff < 0 || pieceOff + pieceLen > reflen) continue;
		tempHit.init(hit.fw(), (index_t)pieceRdoff, (index_t)pieceLen, 0, 0, hit.ref(),
		             (index_t)pieceOff, _sharedVars, nullptr, 0, 0.0);
		if (left) {
			if (!tempHit.compatibleWith(hit, _no_spliced_alignment, MAX_JOIN_DISTANCE)) continue;
			if (!tempHit.combineWith(hit, rd, c.ref, c.ssdb, c.sc, _minsc[c.rdi], c.rnd,
			                         minK_local, 1, 1, false, false)) {
				continue;
			}
			if (tempHit.score() < closingBar(c)) continue;
			assert_eq(tempHit.rdoff(), 0u);
			recurThroughSite(c, site, tempHit, tempHit.rdoff(), tempHit.len() + tempHit.trim3(),
			                 dep);
		} else {
			if (!hit.compatibleWith(tempHit, _no_spliced_alignment, MAX_JOIN_DISTANCE)) continue;
			TGenomeHit joined(hit);
			if (!joined.combineWith(tempHit, rd, c.ref, c.ssdb, c.sc, _minsc[c.rdi], c.rnd,
			                        minK_local, 1, 1, false, false)) {
				continue;
			}
			if (joined.score() < closingBar(c)) continue;
			recurThroughSite(c, site, joined, joined.rdoff() - joined.trim5(),
			                 joined.len() + joined.trim5(), dep);
		}
	}
}

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::lastStage(const ClosingCall& c, const TGenomeHit& hit,
                                                       index_t hitoff, index_t hitlen, index_t dep,
                                                       bool left) {
	const Read& rd = *_rds[c.rdi];
	const index_t rdlen = (index_t)rd.length();
	const index_t minK_local = (index_t)_minK_local;
	const index_t minK = (index_t)_minK;
	const int64_t mmpMax = c.sc.mmpMax;
	assert_gt(mmpMax, 0);
	const index_t ALL = std::numeric_limits<index_t>::max();
	TGenomeHit tempHit(hit);
	// Mismatches the hit's margin over the minimum score can pay for.
	const index_t mm = (index_t)((hit.score() - _minsc[c.rdi]) / mmpMax);
	if (left) {
		if (hit.rdoff() <= MAX_SOFT_CLIP) {
			tempHit.trim5(hit.rdoff());
			recur(c, tempHit, 0, tempHit.len() + tempHit.trim5() + tempHit.trim3(), dep + 1);
			return;
		}
		const index_t num_mm = hitoff <= minK_local ? std::min(hit.rdoff(), mm) : 1;
		c.him.localextatts++;
		index_t leftext = ALL, rightext = 0;
		tempHit.extend(rd, c.ref, c.ssdb, c.prm, c.sc, _minsc[c.rdi], c.rnd, minK_local, leftext,
		               rightext, num_mm);
		if (tempHit.score() >= closingBar(c) && leftext >= std::min(minK_local, hit.rdoff())) {
			recur(c, tempHit, tempHit.rdoff(), tempHit.len() + tempHit.trim3(), dep + 1);
		} else if (hitoff > minK_local) {
			// Jump over read bases that match nowhere near; each jump is
			// charged one mismatch in advance.
			const index_t J = hitoff > minK ? minK : minK_local;
			const index_t jumps = (hit.rdoff() - hitoff) / J;
			const int64_t expected =
			    hit.score() - (int64_t)(uint32_t)(jumps * (uint32_t)mmpMax) - mmpMax;
			if (expected >= closingBar(c)) recur(c, hit, hitoff - J, hitlen + J, dep + 1);
		}
		return;
	}
	const index_t r = rdlen - hitoff - hit.len() - hit.trim5();
	if (r <= MAX_SOFT_CLIP) {
		tempHit.trim3(r);
		recur(c, tempHit, tempHit.rdoff() - tempHit.trim5(),
		      tempHit.len() + tempHit.trim5() + tempHit.trim3(), dep + 1);
		return;
	}
	const index_t hitRest = rdlen - hit.rdoff() - hit.len();
	const index_t num_mm = rdlen - hitoff - hitlen <= minK_local ? std::min(hitRest, mm) : 1;
	c.him.localextatts++;
	index_t leftext = 0, rightext = ALL;
	tempHit.extend(rd, c.ref, c.ssdb, c.prm, c.sc, _minsc[c.rdi], c.rnd, minK_local, leftext,
	               rightext, num_mm);
	if (tempHit.score() >= closingBar(c) && rightext >= std::min(minK_local, hitRest)) {
		recur(c, tempHit, tempHit.rdoff() - tempHit.trim5(), tempHit.len() + tempHit.trim5(),
		      dep + 1);
	} else if (hitoff + hitlen + minK_local < rdlen) {
		const index_t J = hitoff + hitlen + minK < rdlen ? minK : minK_local;
		const index_t jumps = (hitlen - hit.len()) / J;
		const int64_t expected =
		    hit.score() - (int64_t)(uint32_t)(jumps * (uint32_t)mmpMax) - mmpMax;
		if (expected >= closingBar(c)) recur(c, hit, hitoff, hitlen + J, dep + 1);
	}
}

template void SplicedAligner<uint32_t, uint16_t>::hybridSearch_recur(
    const Scoring&, const THierEbwt&, const THierEbwt*, const BitPairReference&, SwAligner&,
    SpliceSiteDB&, uint32_t, const TGenomeHit&, uint32_t, uint32_t, WalkMetrics&, PerReadMetrics&,
    SwMetrics&, HIMetrics&, RandomSource&, AlnSinkWrap&, uint32_t);
template int64_t SplicedAligner<uint32_t, uint16_t>::closingBar(const ClosingCall&) const;
template void SplicedAligner<uint32_t, uint16_t>::recur(const ClosingCall&, const TGenomeHit&,
                                                        uint32_t, uint32_t, uint32_t);
template void SplicedAligner<uint32_t, uint16_t>::recurThroughSite(const ClosingCall&,
                                                                   const SpliceSite&,
                                                                   const TGenomeHit&, uint32_t,
                                                                   uint32_t, uint32_t);
template void SplicedAligner<uint32_t, uint16_t>::knownSiteStage(const ClosingCall&,
                                                                 const TGenomeHit&, uint32_t,
                                                                 uint32_t, uint32_t, bool);
template void SplicedAligner<uint32_t, uint16_t>::lastStage(const ClosingCall&,
                                                            const TGenomeHit&, uint32_t,
                                                            uint32_t, uint32_t, bool);
