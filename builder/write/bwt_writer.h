#ifndef TOVRA_BWT_WRITER_H_
#define TOVRA_BWT_WRITER_H_

// Streams the sorted suffixes of a text into the body of an FM index: BWT
// sides with their occurrence counts to out1, suffix-array samples to out2
// as their rows go by, then zOff, fchr, ftab and eftab to out1. Neither the
// BWT nor the suffix array is held whole: one side, the k-mer table and its
// absorb array. index_t is the index word: uint32_t for the global index,
// uint16_t for a local one.

#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>

#include "blockwise_sa.h"
#include "ebwt_params.h"
#include "elist.h"
#include "index_word_out.h"
#include "zr2_idx.h"

// Prints the allocation-failure message with its location and rethrows.
#define TOVRA_BWT_ALLOC(stmt, msg1, msg2)                                                   \
	do {                                                                                   \
		try {                                                                              \
			stmt;                                                                          \
		} catch (std::bad_alloc&) {                                                        \
			std::cerr << msg1 << msg2 << __FILE__ << ":" << __LINE__ << std::endl;         \
			throw;                                                                         \
		}                                                                                  \
	} while (0)

template <typename index_t, typename TStr>
void writeBwtImage(InorderBlockwiseSA<TStr>& sa, const TStr& text, const EbwtParams<index_t>& eh,
                   bool bigEndianOut, bool verbose, std::ostream& out1, std::ostream& out2) {
	const uint64_t len = eh.len();
	const int ftabChars = eh.ftabChars();
	const index_t ftabLen = eh.ftabLen();
	const index_t sideSz = eh.sideSz();
	const index_t sideBwtSz = eh.sideBwtSz();
	const index_t offMask = eh.offMask();
	const uint64_t ebwtTotSz = eh.ebwtTotSz();
	assert(eh.repOk());
	assert_eq((uint64_t)sa.size(), len + 1);
	assert_eq((uint64_t)text.length(), len);
	assert(sa.suffixItrIsReset());
	auto say = [&](const char* s) {
		if (verbose) {
			std::cout << s << std::endl;
			std::cout.flush();
		}
	};

	say("Allocating ftab, absorbFtab");
	EList<index_t> ftab(1);
	EList<uint8_t> absorbFtab(1);
	TOVRA_BWT_ALLOC(
	    {
		    ftab.resizeExact(ftabLen);
		    ftab.fillZero();
		    absorbFtab.resizeExact(ftabLen);
		    absorbFtab.fillZero();
	    },
	    "Out of memory allocating ftab[] or absorbFtab[] ", "in Ebwt::buildToDisk() at ");
	EList<uint8_t> ebwtSide(1);
	TOVRA_BWT_ALLOC(ebwtSide.resizeExact(sideSz), "Out of memory allocating ebwtSide[] in ",
	                "Ebwt::buildToDisk() at ");

	index_t baseTot[5] = {0, 0, 0, 0, 0};  // BWT codes of the real rows but zOff's
	index_t occ[4] = {0, 0, 0, 0};         // codes of every row stored so far but zOff's
	index_t occSave[4] = {0, 0, 0, 0};     // occ as it stood when the side began
	uint8_t pendingShort = 0;              // short suffixes since the last full k-mer
	index_t zOff = (index_t)~(index_t)0;
	bool zSeen = false;
	uint64_t row = 0;
	uint64_t sideOff = 0;
	index_t bytePos = 0;
	say("Entering Ebwt loop");
	while (sideOff < ebwtTotSz) {
		uint8_t byte = 0;
		for (int j = 0; j < 4; j++, row++) {
			int code = 0;
			bool isZ = false;
			if (row <= len) {
				uint64_t s = sa.nextSuffix();
				if (s == 0) {
					isZ = true;
					zSeen = true;
					zOff = (index_t)row;
				} else {
					code = (int)text[s - 1];
					baseTot[code]++;
				}
				if (len - s >= (uint64_t)ftabChars) {
					uint64_t m = 0;
					for (int k = 0; k < ftabChars; k++) m = (m << 2) | (uint64_t)(int)text[s + k];
					ftab[m + 1]++;
					if (pendingShort > 0) {
						absorbFtab[m] = pendingShort;
						pendingShort = 0;
					}
				} else {
					pendingShort++;
				}
				index_t r = (index_t)row;
				if ((index_t)(r & offMask) == r) writeIndex<index_t>(out2, (index_t)s, bigEndianOut);
			}
			if (!isZ) occ[code]++;
			byte |= (uint8_t)(code << (2 * j));
		}
		ebwtSide[bytePos] = byte;
		if (++bytePos == sideBwtSz) {
			bytePos = 0;
			sideOff += sideSz;
			for (int c = 0; c < 4; c++) {
				index_t w = endianizeIndex<index_t>(occSave[c], bigEndianOut);
				memcpy(ebwtSide.ptr() + sideBwtSz + c * sizeof(index_t), &w, sizeof(index_t));
				occSave[c] = occ[c];
			}
			out1.write((const char*)ebwtSide.ptr(), sideSz);
		}
	}
	say("Exited Ebwt loop");
	assert(zSeen);
	(void)zSeen;
	if (pendingShort > 0) absorbFtab[ftabLen - 1] = pendingShort;
	writeIndex<index_t>(out1, zOff, bigEndianOut);

	// fchr: 0, #A, #A+#C, #A+#C+#G, len.
	for (int c = 1; c < 4; c++) baseTot[c] = (index_t)(baseTot[c] + baseTot[c - 1]);
	for (int c = 4; c >= 1; c--) baseTot[c] = baseTot[c - 1];
	baseTot[0] = 0;
	for (int c = 0; c < 5; c++) {
		if (verbose) std::cout << "fchr[" << "ACGT$"[c] << "]: " << baseTot[c] << std::endl;
		writeIndex<index_t>(out1, baseTot[c], bigEndianOut);
	}

	// Turn counts into first rows; entries with absorbed short suffixes are
	// escaped into eftab pairs, in increasing order.
	EList<index_t> eftab(1);
	const index_t eftabLen = (index_t)(2 * ftabChars);
	TOVRA_BWT_ALLOC(
	    {
		    eftab.resizeExact(eftabLen);
		    eftab.fillZero();
	    },
	    "Out of memory allocating eftab[] ", "in Ebwt::buildToDisk() at ");
	index_t e = 0;
	for (index_t i = 1; i < ftabLen; i++) {
		index_t lo = (index_t)(ftab[i] + Ebwt<index_t>::ftabHi(ftab.ptr(), eftab.ptr(), (index_t)len,
		                                                       ftabLen, eftabLen, (index_t)(i - 1)));
		if (absorbFtab[i] > 0) {
			assert_lt((index_t)(2 * e + 1), eftabLen);
			eftab[2 * e] = lo;
			eftab[2 * e + 1] = (index_t)(lo + absorbFtab[i]);
			ftab[i] = (index_t)~e;
			e++;
		} else {
			ftab[i] = lo;
		}
	}
	assert_eq((uint64_t)Ebwt<index_t>::ftabHi(ftab.ptr(), eftab.ptr(), (index_t)len, ftabLen,
	                                          eftabLen, (index_t)(ftabLen - 1)),
	          len + 1);
	for (index_t i = 0; i < ftabLen; i++) writeIndex<index_t>(out1, ftab[i], bigEndianOut);
	for (index_t i = 0; i < eftabLen; i++) writeIndex<index_t>(out1, eftab[i], bigEndianOut);
	say("Exiting Ebwt::buildToDisk()");
}

#undef TOVRA_BWT_ALLOC

#endif
