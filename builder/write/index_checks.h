#ifndef TOVRA_INDEX_CHECKS_H_
#define TOVRA_INDEX_CHECKS_H_

// Consistency checks of an index read back into memory: k-mer table order,
// distinct in-range samples, fragment order and the stored side counts. They
// run on request (the builder's sanity option), so they work in every build;
// a violation is a construction fault, reported as an internal error that
// throws 1.

#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>

#include "alphabet.h"
#include "sort_check.h"
#include "zr2_idx.h"

#define INDEX_CHECK(cond) selfCheck((cond), "index", #cond, __FILE__, __LINE__)

// Recounts the codes of sides 0 to upToSide - 1 and compares each side's
// stored counts with the codes of all earlier sides (A may be one lower:
// the row of the whole text holds an A that no count includes).
template <typename index_t>
void ebwtSanityCheckUpToSide(const Ebwt<index_t>& e, int upToSide) {
	INDEX_CHECK(e.isInMemory());
	const EbwtParams<index_t>& eh = e.eh();
	const uint8_t* ebwt = e.ebwt();
	index_t occ[4] = {0, 0, 0, 0};
	index_t occSave[4] = {0, 0, 0, 0};
	const uint64_t end = (uint64_t)upToSide * eh.sideSz();
	for (uint64_t off = 0; off < end; off += eh.sideSz()) {
		INDEX_CHECK(off + eh.sideSz() <= (uint64_t)eh.ebwtTotLen());
		for (index_t i = 0; i < eh.sideBwtSz(); i++) {
			uint8_t b = ebwt[off + i];
			for (int j = 0; j < 4; j++) occ[unpack_2b_from_8b(b, j)]++;
		}
		index_t stored[4];
		memcpy(stored, ebwt + off + eh.sideBwtSz(), sizeof(stored));
		index_t as = stored[0];
		INDEX_CHECK(as == occSave[0] || as == (index_t)(occSave[0] - 1));
		INDEX_CHECK(stored[1] == occSave[1]);
		INDEX_CHECK(stored[2] == occSave[2]);
		INDEX_CHECK(stored[3] == occSave[3]);
		for (int c = 0; c < 4; c++) occSave[c] = occ[c];
	}
}

// The whole check; reverse is the reading mode of the index's text (1: the
// whole text reversed, so text ids fall along the fragment table).
template <typename index_t>
void ebwtSanityCheckAll(const Ebwt<index_t>& e, int reverse) {
	INDEX_CHECK(e.isInMemory());
	const EbwtParams<index_t>& eh = e.eh();
	const uint64_t bwtLen = eh.bwtLen();
	for (uint64_t i = 1; i < eh.ftabLen(); i++) {
		INDEX_CHECK(e.ftabHi((index_t)i) >= e.ftabLo((index_t)(i - 1)));
		INDEX_CHECK(e.ftabLo((index_t)i) >= e.ftabHi((index_t)(i - 1)));
		INDEX_CHECK((uint64_t)e.ftabHi((index_t)i) <= bwtLen + 1);
	}
	INDEX_CHECK((uint64_t)e.ftabHi((index_t)(eh.ftabLen() - 1)) == bwtLen);

	uint32_t* seen = nullptr;
	const size_t seenWords = (size_t)((bwtLen + 31) / 32);
	try {
		seen = new uint32_t[seenWords]();
	} catch (std::bad_alloc&) {
		std::cerr << "Out of memory allocating seen[] at " << __FILE__ << ":" << __LINE__
		          << std::endl;
		throw;
	}
	bool samplesOk = true;
	for (uint64_t i = 0; samplesOk && i < eh.offsLen(); i++) {
		uint64_t p = e.offs()[i];
		samplesOk = p < bwtLen && ((seen[p >> 5] >> (p & 31)) & 1u) == 0;
		if (samplesOk) seen[p >> 5] |= 1u << (p & 31);
	}
	delete[] seen;
	// Each sample a distinct row below bwtLen.
	INDEX_CHECK(samplesOk);

	INDEX_CHECK(e.nPat() > 0);
	if (e.rstarts() != nullptr) {
		const index_t* rs = e.rstarts();
		for (uint64_t i = 0; i + 1 < e.fragCount(); i++) {
			INDEX_CHECK(rs[(i + 1) * 3] > rs[i * 3]);
			if (reverse == 1) {
				INDEX_CHECK(rs[(i * 3) + 1] >= rs[((i + 1) * 3) + 1]);
			} else {
				INDEX_CHECK(rs[(i * 3) + 1] <= rs[((i + 1) * 3) + 1]);
			}
		}
	}
	ebwtSanityCheckUpToSide(e, (int)eh.numSides());
	if (e.verbose()) {
		std::cout << "Ebwt::sanityCheck passed" << std::endl;
		std::cout.flush();
	}
}

#endif
