// Scoring of a genome hit and the intron-length limits of new splices.
//
// A new splice whose short side (its anchor) is short must satisfy an
// intron-length limit that grows with the anchor, and, when canonical, a
// junction probability that grows with the intron length; its short side
// must be free of other edits and of soft trimming. Junctions found in the
// splice-site database that the read may use (SpliceSiteDB::usable) are
// exempt from the rules and from the penalty, and stay so once found.

#include "genome_hit.h"

#include "genome_hit_bases.h"
#include "read.h"
#include "scoring.h"
#include "splice_site.h"

namespace {

// Only limits below this apply the rules; longer anchors are trusted.
const uint32_t kRuleLimit = 500000;

// 2^s with s clamped to 13..30.
uint32_t clampedPow2(int64_t s) {
	if (s < 13) s = 13;
	if (s > 30) s = 30;
	return (uint32_t)1 << s;
}

// Least junction probability of a canonical new splice by intron length.
float probThreshold(uint32_t intronLen) {
	if (intronLen < 4096) return 0.8f;
	if (intronLen < 8192) return 0.88f;
	if (intronLen < 16384) return 0.91f;
	if (intronLen < 32768) return 0.94f;
	if (intronLen < 65536) return 0.97f;
	return 0.99f;
}

bool isGapOrMismatch(const Edit& e) { return e.isMismatch() || e.isReadGap() || e.isRefGap(); }

}  // namespace

uint32_t MaxIntronLen(uint32_t anchor) {
	if (anchor < 7) return 0;
	return clampedPow2(2 * (int64_t)anchor - 4);
}

uint32_t MaxIntronLen_noncan(uint32_t anchor) {
	if (anchor < 14) return 0;
	return clampedPow2(2 * (int64_t)anchor - 10);
}

template <typename index_t>
int64_t GenomeHit<index_t>::calculateScore(const Read& rd, const SpliceSiteDB& ssdb,
                                           const Scoring& sc, index_t /*minK_local*/,
                                           const BitPairReference& /*ref*/,
                                           bool skipKnownLookup) {
	assert(inited());
	EditList& ed = *_edits;
	const index_t L = (index_t)rd.length();
	index_t t = _toff;
	int64_t s = 0;
	index_t m = 0;
	index_t n = 0;
	double S = 0.0;
	for (size_t i = 0; i < ed.size(); i++) {
		const Edit& e = ed[i];
		if (e.isMismatch()) {
			s += editMismatchScore(sc, e, hitQualAt(rd, _fw, _rdoff + e.pos));
			m++;
		} else if (e.isReadGap()) {
			bool open = !(i > 0 && ed[i - 1].isReadGap() && ed[i - 1].pos == e.pos);
			s -= open ? sc.readGapOpen() : sc.readGapExtend();
			t++;
		} else if (e.isRefGap()) {
			bool open = !(i > 0 && ed[i - 1].isRefGap() && ed[i - 1].pos + 1 == e.pos);
			s -= open ? sc.refGapOpen() : sc.refGapExtend();
			t--;
		} else if (e.isSpliced()) {
			const index_t left = t + e.pos - 1;
			const index_t right = left + e.splLen + 1;
			// A splice once found in the database stays known: rescoring
			// without the lookup (extension, later joins) must not judge it
			// again as a new one.
			bool known = e.knownSpl;
			if (!known && !skipKnownLookup) {
				SpliceSite ss(_tidx, left, right, e.splDir == SPL_UNKNOWN || e.splDir == SPL_FW,
				              e.splDir != SPL_UNKNOWN);
				known = ssdb.getSpliceSite(ss) && ssdb.usable(ss, rd.rdid);
				ed[i].knownSpl = known;
			}
			if (!known) {
				const bool canonical = e.splDir != SPL_UNKNOWN;
				const index_t aLeft = _rdoff + e.pos;
				const index_t aRight = L - aLeft;
				const bool shortLeft = aLeft <= aRight;
				const index_t a = shortLeft ? aLeft : aRight;
				const uint32_t maxI = canonical ? MaxIntronLen(a) : MaxIntronLen_noncan(a);
				if (maxI < kRuleLimit) {
					if (e.splLen > maxI) return GENOME_HIT_REJECTED;
					if (canonical) {
						float p = SpliceSiteDB::probscore((int32_t)e.donorFlank,
						                                  (int32_t)e.acceptorFlank);
						if (p < probThreshold(e.splLen)) return GENOME_HIT_REJECTED;
					}
					if (shortLeft) {
						if (_trim5 > 0) return GENOME_HIT_REJECTED;
						for (size_t j = 0; j < i; j++) {
							if (isGapOrMismatch(ed[j])) return GENOME_HIT_REJECTED;
						}
					} else {
						if (_trim3 > 0) return GENOME_HIT_REJECTED;
						for (size_t j = i + 1; j < ed.size(); j++) {
							if (isGapOrMismatch(ed[j])) return GENOME_HIT_REJECTED;
						}
					}
				}
				s -= canonical ? sc.canSpl((int)e.splLen, 100, 0.0f)
				               : sc.noncanSpl((int)e.splLen, 100, 0.0f);
				if (a <= 15) {
					n++;
					S += e.splLen;
				}
			}
			t += e.splLen;
		}
	}
	if (n > 1) S /= n;
	s += (int64_t)(_len - m) * sc.match();
	_score = s;
	_splicescore = S;
	return s;
}

template int64_t GenomeHit<uint32_t>::calculateScore(const Read&, const SpliceSiteDB&,
                                                     const Scoring&, uint32_t,
                                                     const BitPairReference&, bool);
