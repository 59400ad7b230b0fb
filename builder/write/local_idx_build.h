#ifndef TOVRA_LOCAL_IDX_BUILD_H_
#define TOVRA_LOCAL_IDX_BUILD_H_

// Building one local index: the 16-bit FM index of one genome window,
// appended as a record to the open .5.zr2 stream with its suffix-array
// samples to the .6.zr2 stream. The window's suffixes are sorted as one
// block; the object keeps only its parameters, counts and sequence length.

#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>

#include "blockwise_sa.h"
#include "bwt_writer.h"
#include "ds.h"
#include "hier_idx.h"
#include "index_build_params.h"
#include "index_word_out.h"
#include "ref_join.h"
#include "ref_read.h"

typedef LocalEbwt<uint16_t, uint32_t> LocalEbwt16;

// The parameters of a local index, derived from its window's records: what
// a local index holds before anything is written. bp's offRate and
// ftabChars are the local index's own.
inline void initLocalParams(LocalEbwt16& e, const EList<RefRecord>& szs, const RefReadInParams& rp,
                            const IndexBuildParams& bp) {
	e._toBe = currentlyBigEndian();
	e._requestedOffRate = bp.overrideOffRate;
	e._verbose = bp.verbose;
	e._passOnAllocFailure = bp.autoMem;
	e._sanity = bp.sanityCheck;
	e._fw = bp.fw;
	e._eh.init(joinedLen<uint16_t>(szs), bp.lineRate, bp.offRate, bp.ftabChars, bp.color != 0,
	           rp.reverse == 1);
	e._packed = bp.packed;
}

// Flushes both local index streams; a failed one prints the disk-full
// message and throws 1.
inline void checkLocalStreams(std::ostream& out5, std::ostream& out6) {
	out5.flush();
	out6.flush();
	if (out5.fail() || out6.fail()) {
		std::cerr << "An error occurred writing the index to disk.  Please check if the disk is full."
		          << std::endl;
		throw 1;
	}
}

// Builds the local index of one window into `e` (a fresh object) and
// appends its record to out5 and its samples to out6. text: the window's
// bases (reversed in a whole-text mirror pass); szs: the window's records,
// the first marked first; bp's offRate and ftabChars are the local index's.
// Write failures print a message and throw 1; allocation failures leave as
// std::bad_alloc when bp.autoMem is set.
template <typename TStr>
void buildLocalIndex(LocalEbwt16& e, const TStr& text, uint32_t tidx, uint32_t windowStart,
                     const EList<RefRecord>& szs, const RefReadInParams& rp, std::ostream& out5,
                     std::ostream& out6, const IndexBuildParams& bp) {
	const bool verbose = bp.verbose;
	initLocalParams(e, szs, rp, bp);
	e._tidx = tidx;
	e._windowStart = windowStart;
	assert(e._eh.repOk());
	assert(out5.good());
	assert(out6.good());
	const bool be = e._toBe;
	const uint16_t len = e._eh.len();
	assert_eq((size_t)len, text.length());
	writeU32(out5, tidx, be);
	writeU32(out5, windowStart, be);
	writeU32(out5, (uint32_t)len, be);
	if (len > 0) {
		uint32_t nPat = 0, nFrag = 0;
		countSeqsAndFrags(szs, nPat, nFrag);
		assert_eq(1u, nPat);
		assert_geq(nFrag, nPat);
		// One sequence: its length is every position of the window.
		uint32_t plen = 0;
		for (size_t i = 0; i < szs.size(); i++) plen += szs[i].off + szs[i].len;
		assert_leq(plen, local_index_size);
		e._nPat = 1;
		e._fragCount = (uint16_t)nFrag;
		e._plen.init(new uint16_t[1], 1, true);
		e._plen.get()[0] = (uint16_t)plen;
		writeIndex<uint16_t>(out5, 1, be);
		writeIndex<uint16_t>(out5, (uint16_t)plen, be);
		writeIndex<uint16_t>(out5, (uint16_t)nFrag, be);
		if (rp.reverse == 1) {
			EList<RefRecord> rev(1);
			reverseRefRecords(szs, rev, false, verbose);
			writeFragmentTable<uint16_t>(rev, out5, 1, 1, e._plen.get(), be);
		} else {
			writeFragmentTable<uint16_t>(szs, out5, rp.reverse, 1, e._plen.get(), be);
		}
		if (verbose) std::cout << "Constructing suffix-array element generator" << std::endl;
		// One bucket larger than the text: no splitters, the whole
		// suffix array as a single block.
		KarkkainenBlockwiseSA<TStr> sa(text, (uint32_t)len + 1, (uint32_t)bp.dcv, bp.seed,
		                               bp.sanityCheck, bp.autoMem, verbose, std::cout);
		assert(sa.suffixItrIsReset());
		assert_eq(sa.size(), (size_t)len + 1);
		if (verbose) std::cout << "Converting suffix-array elements to index image" << std::endl;
		writeBwtImage<uint16_t, TStr>(sa, text, e._eh, be, verbose, out5, out6);
	}
	checkLocalStreams(out5, out6);
}

#endif  // TOVRA_LOCAL_IDX_BUILD_H_
