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

// Builds the global index of the joined text of the inputs (sztot bases in
// the records szs) into `e`, a fresh object, and base file's .1/.2 files;
// s, an empty text, is left holding the joined text.
template <typename TStr>
void ebwtBuildGlobal(Ebwt<uint32_t>& e, TStr& s, const std::string& file, EList<FileBuf*>& is,
                     EList<RefRecord>& szs, uint32_t sztot, const RefReadInParams& refparams,
                     const IndexBuildParams& bp) {
	checkGlobalBuildInput(szs, bp.offRate, bp.dcv);
	e._toBe = currentlyBigEndian();
	e._requestedOffRate = bp.overrideOffRate;
	e._verbose = bp.verbose;
	e._passOnAllocFailure = bp.autoMem;
	e._sanity = bp.sanityCheck;
	e._fw = bp.fw;
	e._zOff = e._zByte = 0xffffffffu;
	e._zPair = -1;
	e._nPat = e._fragCount = 0;
	e._eh.init(joinedLen<uint32_t>(szs), bp.lineRate, bp.offRate, bp.ftabChars, bp.color != 0,
	           refparams.reverse == 1);
	e._popcntEnabled = ProcessorSupport().POPCNTenabled();
	e._in1Name = file + ".1.zr2";
	e._in2Name = file + ".2.zr2";
	e._packed = bp.packed;
	std::ofstream fout1, fout2;
	openIndexFileForWriting(fout1, e._in1Name);
	openIndexFileForWriting(fout2, e._in2Name);

	ebwtInitFromVector(e, s, is, szs, sztot, refparams, fout1, fout2, bp);

	closeAndCheckIndexFiles(e, fout1, e._in1Name, fout2, e._in2Name);
	ebwtSay(e, "Re-opening _in1 and _in2 as input streams");
	if (e._sanity) {
		ebwtSay(e, "Sanity-checking Zr2");
		assert(!e.isInMemory());
		// Either state of the entire-reverse bit is accepted: a mirror index
		// made by reversing each sequence carries none.
		e.readIntoMemory(bp.color, -1, true, true, true, false, nullptr, false, true, false);
		e.evictFromMemory();
		assert(!e.isInMemory());
	}
	ebwtSay(e, "Returning from Ebwt constructor");
}

#endif
