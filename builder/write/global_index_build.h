#ifndef TOVRA_GLOBAL_INDEX_BUILD_H_
#define TOVRA_GLOBAL_INDEX_BUILD_H_

// Building a global index into base.1.zr2 and base.2.zr2: the object is set
// up from the reference records, both files are opened, the construction
// flow writes them, and their sizes on disk are checked against what was
// written. With sanity checking on, the index is read back and released.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "build_flow.h"
#include "ref_join.h"
#include "zr2_idx.h"

// Longest joined text that a 32-bit index can hold with sample rate offRate
// and any difference-cover period the memory fitting may reach.
uint64_t maxGlobalTextLength(int32_t offRate);

// Refuses, with a message and throw 1, a joined text that is empty or too
// long for a 32-bit index, and a difference-cover period that is neither 0
// nor a power of two of at least 4 (periods above 4096 are lowered to it).
void checkGlobalBuildInput(const EList<RefRecord>& szs, int32_t offRate, int dcv);

template <typename TStr>
void ebwtBuildGlobal(Ebwt<uint32_t>& e, TStr& s, bool packed, int color, int needEntireReverse,
                     int32_t lineRate, int32_t offRate, int32_t ftabChars, const std::string& file,
                     bool fw, bool useBlockwise, uint32_t bmax, uint32_t bmaxSqrtMult,
                     uint32_t bmaxDivN, int dcv, EList<FileBuf*>& is, EList<RefRecord>& szs,
                     uint32_t sztot, const RefReadInParams& refparams, uint32_t seed,
                     int32_t overrideOffRate, bool verbose, bool passMemExc, bool sanityCheck) {
	(void)needEntireReverse;
	checkGlobalBuildInput(szs, offRate, dcv);
	e._toBe = currentlyBigEndian();
	e._requestedOffRate = overrideOffRate;
	e._verbose = verbose;
	e._passOnAllocFailure = passMemExc;
	e._sanity = sanityCheck;
	e._fw = fw;
	e._zOff = e._zByte = 0xffffffffu;
	e._zPair = -1;
	e._nPat = e._fragCount = 0;
	e._eh.init(joinedLen<uint32_t>(szs), lineRate, offRate, ftabChars, color != 0,
	           refparams.reverse == 1);
	e._popcntEnabled = ProcessorSupport().POPCNTenabled();
	e._in1Name = file + ".1.zr2";
	e._in2Name = file + ".2.zr2";
	e._packed = packed;
	std::ofstream fout1, fout2;
	openIndexFileForWriting(fout1, e._in1Name);
	openIndexFileForWriting(fout2, e._in2Name);

	ebwtInitFromVector(e, s, is, szs, sztot, refparams, fout1, fout2, useBlockwise, bmax,
	                   bmaxSqrtMult, bmaxDivN, dcv, seed, verbose);

	closeAndCheckIndexFiles(e, fout1, e._in1Name, fout2, e._in2Name);
	ebwtSay(e, "Re-opening _in1 and _in2 as input streams");
	if (e._sanity) {
		ebwtSay(e, "Sanity-checking Zr2");
		assert(!e.isInMemory());
		// Either state of the entire-reverse bit is accepted: a mirror index
		// made by reversing each sequence carries none.
		e.readIntoMemory(color, -1, true, true, true, false, nullptr, false, true, false);
		e.evictFromMemory();
		assert(!e.isInMemory());
	}
	ebwtSay(e, "Returning from Ebwt constructor");
}

#endif
