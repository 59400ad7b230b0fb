/*
 * Splits each reference that has bases into windows starting every local_index_step positions, and
 * turns its records into per-window records whose offsets and lengths are clipped to the window.
 * windowBaseCounts then tells a builder how many bases a window holds and how far to move on in
 * the joined text. checkLocalBuildInput runs the same cutting beforehand to refuse a sample rate
 * too fine for 16-bit words.
 */
#include "hier_windows.h"

#include <iostream>

// Positions of [a, b) that lie inside [lo, hi).
static uint32_t overlap(uint64_t a, uint64_t b, uint64_t lo, uint64_t hi) {
	uint64_t s = a > lo ? a : lo;
	uint64_t e = b < hi ? b : hi;
	// Disjoint ranges must give 0 here, as the unsigned difference would wrap.
	return e > s ? (uint32_t)(e - s) : 0;
}

uint32_t cutWindows(const EList<RefRecord>& szs, AllWindowRecords& all,
                    EList<uint32_t>& refSpans) {
	all.clear();
	refSpans.clear();
	uint32_t numLocals = 0;
	uint64_t pos = 0;
	bool open = false;  // a numbered reference is being cut
	for (size_t i = 0; i < szs.size(); i++) {
		const RefRecord& r = szs[i];
		if (i == 0 && !r.first) {
			std::cerr << "First record in reference index file was not marked as "
			          << "'first'" << std::endl;
			throw 1;
		}
		if (r.first) {
			// pos still holds the previous reference's span, gaps included, so this must precede
			// the reset.
			if (open) refSpans.push_back((uint32_t)pos);
			open = refSeqHasBases(szs, i);
			pos = 0;
			if (!open) continue;
			all.expand();
			all.back().clear();
		} else if (!open) {
			continue;
		}
		uint64_t start = pos, gapEnd = pos + r.off, end = gapEnd + r.len;
		pos = end;
		if (end == start) continue;
		EList<WindowRecords>& wins = all.back();
		uint64_t k = start / local_index_step;
		// The preceding window may still reach start; one step back is enough only while
		// local_index_size is at most twice the step.
		if (k > 0) k--;
		for (; k * local_index_step < end; k++) {
			uint64_t wlo = k * local_index_step, whi = wlo + local_index_size;
			if (whi <= start) continue;
			if (k >= wins.size()) {
				assert_eq(k, wins.size());
				wins.expand();
				wins.back().clear();
				numLocals++;
			}
			WindowRecords& w = wins[k];
			w.push_back(RefRecord(overlap(start, gapEnd, wlo, whi), overlap(gapEnd, end, wlo, whi),
			                      w.empty()));
		}
	}
	if (open) refSpans.push_back((uint32_t)pos);
	return numLocals;
}

void windowBaseCounts(const WindowRecords& recs, bool lastOfRef, uint32_t& textLen,
                      uint32_t& prefixLen) {
	textLen = 0;
	prefixLen = 0;
	uint32_t p = 0;
	for (size_t i = 0; i < recs.size(); i++) {
		p += recs[i].off;
		uint32_t len = recs[i].len;
		if (lastOfRef) {
			// No window follows to take over the tail, so all its bases count.
			prefixLen += len;
		} else if (p < local_index_step && len > 0) {
			// Bases from local_index_step onwards are left to the next window: a gap of 5 followed
			// by local_index_step bases adds local_index_step - 5.
			prefixLen += (len < local_index_step - p ? len : local_index_step - p);
		}
		textLen += len;
		p += len;
	}
}

void checkLocalBuildInput(const EList<RefRecord>& szs, int32_t localOffRate) {
	AllWindowRecords all;
	EList<uint32_t> spans;
	cutWindows(szs, all, spans);
	uint64_t longest = 0;
	for (size_t i = 0; i < spans.size(); i++) {
		uint64_t w = spans[i] < local_index_size ? spans[i] : local_index_size;
		if (w > longest) longest = w;
	}
	// One sample every 2^rate of the window's rows (its positions plus one),
	// stored in 16-bit words whose byte count is a 16-bit word too.
	const uint64_t rows = longest + 1;
	// Rounds up: 10 rows at rate 2 give (10 + 3) >> 2 = 3 samples. At most 32767 samples pass the
	// check below.
	const uint64_t samples = (rows + ((uint64_t)1 << localOffRate) - 1) >> localOffRate;
	if (samples * 2 > 0xffff) {
		std::cerr << "Error: --localoffrate " << localOffRate << " is too small for a window of "
		          << longest << " positions: its samples do not fit a local index" << std::endl;
		throw 1;
	}
}
