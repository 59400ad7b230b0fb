/*
 * Scores a read against the reference along a single diagonal and records the mismatches as edits.
 * The free function first settles the overhang, then fetches the bases and pads them with Ns so
 * that rf[i] faces rd[i], then scores, and builds the alignment only once a stretch is accepted.
 * The member function runs it on the aligner's own reference buffers.
 */
#include "ungapped.h"

#include <algorithm>

#include "aligner_sw.h"
#include "assert_helpers.h"
#include "edit.h"
#include "limit.h"

int ungappedAlign(const ReadDna& rd, const ReadStr& qu, const Coord& coord,
                  const BitPairReference& refs, size_t tlen, const Scoring& sc, bool ohang,
                  int64_t minsc, AlnRes& res, EList<uint32_t>& refWords,
                  SStringExpandable<uint32_t, 1024, 2>& refScratch, char*& rf) {
	const size_t len = rd.length();
	assert_gt(len, 0u);
	assert_eq(len, qu.length());
	assert(res.hasEditLists());
	const int nceil = sc.nCeil.f<int>(static_cast<double>(len));
	const int64_t rfi = coord.off();
	const int64_t rff = rfi + static_cast<int64_t>(len);
	const int64_t ilen = static_cast<int64_t>(len);
	const int64_t itlen = static_cast<int64_t>(tlen);

	// Overhang: positions off either end face Ns and count against nceil.
	int64_t leftShift = 0, rightShift = 0;
	if (rfi < 0) {
		if (!ohang) return 0;
		leftShift = -rfi;
	}
	if (rff > itlen) {
		if (!ohang) return 0;
		rightShift = rff - itlen;
	}
	// Overhanging positions are Ns for certain, so too many of them reject the read before the
	// fetch. Returns up to here leave res and rf untouched.
	if (leftShift + rightShift > nceil) return 0;
	// A read that misses the reference altogether faces nothing to fetch.
	if (leftShift + rightShift >= ilen) return 0;

	const int64_t rflen = ilen - leftShift - rightShift;
	// Room for the read plus a start offset of up to 16 bytes: 50 bases give 18 words, or 72
	// bytes.
	refWords.resizeNoCopy((len + 16 + 3) / 4 + 1);
	const int boff = refs.getStretch(refWords.ptr(), static_cast<uint64_t>(coord.ref()),
	                                 static_cast<uint64_t>(std::max<int64_t>(rfi, 0)),
	                                 static_cast<uint64_t>(rflen), refScratch);
	rf = reinterpret_cast<char*>(refWords.ptr()) + boff;
	assert_leq(static_cast<size_t>(boff) + len, refWords.size() * 4);
	if (leftShift > 0) {
		// Copies from the back, because a forward copy would overwrite bases not yet moved.
		for (int64_t i = rflen - 1; i >= 0; i--) rf[i + leftShift] = rf[i];
		for (int64_t i = 0; i < leftShift; i++) rf[i] = 4;
	}
	for (int64_t i = leftShift + rflen; i < ilen; i++) rf[i] = 4;

	res.reset();
	int ns = 0;
	size_t rowi = 0, rowf = len - 1;
	int64_t score = 0;
	auto posScore = [&](size_t i) {
		int q = static_cast<unsigned char>(qu[i]) - 33;
		q = std::min(std::max(q, 0), 255);
		return sc.score(rd[i], 1 << rf[i], q, ns);
	};
	if (sc.monotone) {
		for (size_t i = 0; i < len; i++) {
			score += posScore(i);
			// Stopping early relies on no later position raising the score again.
			if (score < minsc || ns > nceil) return 0;
		}
	} else {
		// Kadane: the best-scoring stretch, counting how many distinct starts
		// reached the best score.
		int64_t best = 0;
		size_t lastFloor = 0;
		size_t nStarts = 0;
		rowi = MAX_SIZE_T;
		for (size_t i = 0; i < len; i++) {
			score += posScore(i);
			if (score >= minsc && score >= best) {
				best = score;
				rowf = i;
				if (rowi != lastFloor) {
					rowi = lastFloor;
					nStarts++;
				}
			}
			// A sum of 0 or less cannot help what follows, so the next stretch starts after it.
			// Scores 2, -6, 2, 2 with minsc 3 drop to 0 at position 1, and the stretch found is 2
			// to 3 with score 4.
			if (score <= 0) {
				score = 0;
				lastFloor = i + 1;
			}
		}
		// Every position was scored above, so ns covers the ends that will be trimmed as well.
		if (ns > nceil) return 0;
		if (best < minsc || nStarts == 0) return 0;
		if (nStarts > 1) return -1;
		score = best;
	}
	res.setScore(AlnScore(score, ns, 0, 0));

	const bool fw = coord.fw();
	const size_t trimEnd = len - 1 - rowf;
	// Rows run along the aligned strand, so on the reverse strand the rows after rowf are the
	// read's 5' end.
	const size_t trim5p = fw ? rowi : trimEnd;
	const size_t trim3p = fw ? trimEnd : rowi;
	// setShape takes the 5' trim off every edit position. On the reverse
	// strand that trim lies at the far end of rd, so positions are stored such
	// that they come out relative to rowi, as inverting them expects.
	size_t refns = 0;
	for (size_t i = rowi; i <= rowf; i++) {
		const int r = rf[i];
		// A reference N is recorded as an edit even where the read has N too.
		if (r == 4 || r != rd[i]) {
			// On the reverse strand with len 50, rowi 2 and rowf 44, trim5p is 5. A mismatch at
			// row 10 is stored as 13, and setShape brings it to 8, its distance from rowi.
			res.ned().push_back(Edit(static_cast<uint32_t>(i - rowi + trim5p), r, rd[i],
			                         EDIT_TYPE_MM, false));
		}
		if (r == 4) refns++;
	}
	res.setShape(coord.ref(), coord.off() + static_cast<int64_t>(rowi), itlen, fw, len, true,
	             0, 0, true, trim5p, trim3p);
	res.setRefNs(refns);
	if (!fw) res.invertEdits();
	return 1;
}

// Replaces the contents of refWords_, so a window fetched there earlier is lost once the reference
// is read. rf_ then points at base codes, not masks; a call that returns before the fetch leaves
// rf_ as it was.
int SwAligner::ungappedAlign(const ReadDna& rd, const ReadStr& qu, const Coord& coord,
                             const BitPairReference& refs, size_t tlen, const Scoring& sc, bool ohang,
                             int64_t minsc, SwResult& res) {
	char* rf = reinterpret_cast<char*>(rf_);
	const int ret = ::ungappedAlign(rd, qu, coord, refs, tlen, sc, ohang, minsc, res.alres, refWords_,
	                                refScratch_, rf);
	rf_ = reinterpret_cast<uint8_t*>(rf);
	return ret;
}
