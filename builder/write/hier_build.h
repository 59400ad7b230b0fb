#ifndef TOVRA_HIER_BUILD_H_
#define TOVRA_HIER_BUILD_H_

// Building the hierarchical index of one pass: the global index (.1/.2),
// then one local index per window of every reference into .5.zr2 and
// .6.zr2, with the size checks on disk and, with sanity checking, a read-back
// of everything with its consistency checks.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "global_index_build.h"
#include "hier_idx.h"
#include "hier_windows.h"
#include "index_checks.h"
#include "index_word_out.h"
#include "local_idx_build.h"
#include "registered_files.h"

typedef HierEbwt<uint32_t, uint16_t> HierEbwt32;

static inline void openLocalIndexFile(std::ofstream& out, const std::string& name) {
	openIndexFileForWriting(out, name);
	registerOpenedFile(name);
}

// The consistency checks of the global index and of every non-empty local
// index, all in memory.
inline void hierSanityCheckAll(const HierEbwt32& h, int reverse) {
	ebwtSanityCheckAll(h, reverse);
	for (size_t r = 0; r < h._localEbwts.size(); r++) {
		for (size_t k = 0; k < h._localEbwts[r].size(); k++) {
			const LocalEbwt16* le = h._localEbwts[r][k];
			if (le->_eh._len > 0) ebwtSanityCheckAll(*le, reverse);
		}
	}
}

// Copies the window's bases out of the pass's joined text: positions
// [off, off + n), or with whole-text reversal the same bases counted from
// the end of the reversed text.
template <typename TStr>
void cutWindowText(const TStr& joined, uint64_t joinedLen, uint64_t off, uint32_t n, bool reversed,
                   TStr& dst) {
	dst.resize(n);
	uint64_t from = reversed ? joinedLen - off - n : off;
	assert_leq(from + n, (uint64_t)joined.length());
	for (uint32_t i = 0; i < n; i++) dst.set((int)joined.get(from + i), i);
}

// Builds the pass's hierarchical index into h, an object made with its
// reading deferred. s: an empty text, left holding the pass's joined text.
// Failures report their message and throw 1; allocation failures leave as
// std::bad_alloc when bp.autoMem is set. The .5/.6 files are registered for
// removal once opened.
template <typename TStr>
void hierEbwtBuild(HierEbwt32& h, TStr& s, const std::string& file, EList<FileBuf*>& is,
                   EList<RefRecord>& szs, uint32_t sztot, const RefReadInParams& refparams,
                   const IndexBuildParams& bp) {
	ebwtBuildGlobal(h, s, file, is, szs, sztot, refparams, bp);
	// Every window's index: the local sample rate and k-mer length, quiet.
	IndexBuildParams local = bp;
	local.offRate = bp.localOffRate;
	local.ftabChars = bp.localFtabChars;
	local.overrideOffRate = -1;
	local.verbose = false;
	h.clearLocalEbwts();
	h._refSpans.clear();
	h._in5 = h._in6 = -1;
	h._in5Name = file + ".5.zr2";
	h._in6Name = file + ".6.zr2";
	std::ofstream fout5, fout6;
	openLocalIndexFile(fout5, h._in5Name);
	openLocalIndexFile(fout6, h._in6Name);

	AllWindowRecords all;
	h._localCount = cutWindows(szs, all, h._refSpans);
	h._numRefs = (uint32_t)h._refSpans.size();

	const bool be = h.toBe();
	const EbwtParams<uint32_t>& eh = h.eh();
	writeI32(fout5, 1, be);
	writeI32(fout6, 1, be);
	writeI32(fout5, (int32_t)h._localCount, be);
	writeI32(fout5, eh._lineRate, be);
	writeI32(fout5, 2, be);
	writeI32(fout5, bp.localOffRate, be);
	writeI32(fout5, bp.localFtabChars, be);
	int32_t flags = 1;
	if (eh._color) flags |= 2;
	if (eh._entireReverse) flags |= 4;
	writeI32(fout5, -flags, be);

	const bool reversed = refparams.reverse == 1;
	uint64_t joinedOff = 0;
	EList<RefRecord> recs;  // the current window's records, reused
	TStr wtext;             // the current window's bases, reused
	for (size_t r = 0; r < all.size(); r++) {
		h._localEbwts.expand();
		h._localEbwts.back().clear();
		for (size_t k = 0; k < all[r].size(); k++) {
			const WindowRecords& w = all[r][k];
			recs.clear();
			for (size_t i = 0; i < w.size(); i++) recs.push_back(w[i]);
			uint32_t textLen, prefixLen;
			windowBaseCounts(w, k + 1 == all[r].size(), textLen, prefixLen);
			cutWindowText(s, sztot, joinedOff, textLen, reversed, wtext);
			// Owned by the list before it is built, so a failure frees it.
			LocalEbwt16* le = new LocalEbwt16();
			h._localEbwts.back().push_back(le);
			buildLocalIndex(*le, wtext, (uint32_t)r, (uint32_t)(k * local_index_step), recs, refparams,
			                fout5, fout6, local);
			joinedOff += prefixLen;
		}
	}
	assert_eq(joinedOff, (uint64_t)sztot);

	fout5.put(0);
	checkLocalStreams(fout5, fout6);
	ebwtSay(h, "Returning from initFromVector");
	closeAndCheckIndexFiles(h, fout5, h._in5Name, fout6, h._in6Name);
	ebwtSay(h, "Re-opening _in5 and _in5 as input streams");
	if (h._sanity) {
		ebwtSay(h, "Sanity-checking Zr2");
		h.readIntoMemory(bp.color, -1, true, true, true, false, nullptr, false, true, false);
		hierSanityCheckAll(h, refparams.reverse);
		h.evictFromMemory();
		assert(!h.isInMemory());
	}
	ebwtSay(h, "Returning from HierEbwt constructor");
}

#endif  // TOVRA_HIER_BUILD_H_
