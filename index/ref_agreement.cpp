/*
 * Compares an index in memory with its packed reference, from coarse to fine: the number of
 * references, their lengths, then each stretch of bases against the fragment table. The length
 * check runs the count check itself, whereas the stretch check relies on both having passed. The
 * first disagreement prints a message and throws 1.
 */
#include "ref_agreement.h"

#include <iostream>

void checkRefCount(const Ebwt<uint32_t>& ebwt, const BitPairReference& ref,
                   const std::string& base) {
	if (ref.numRefs() == ebwt.nPat()) return;
	std::cerr << "Error: the index " << base << ".1.zr2 has " << ebwt.nPat()
	          << " references but the packed reference " << base << ".3.zr2 holds "
	          << ref.numRefs() << std::endl;
	throw 1;
}

void checkRefLengths(const Ebwt<uint32_t>& ebwt, const BitPairReference& ref,
                     const EList<std::string>& names, const std::string& base) {
	// Must come first: the loop runs over the index's references and asks ref for each by the same
	// number.
	checkRefCount(ebwt, ref, base);
	for (uint32_t i = 0; i < ebwt.nPat(); i++) {
		if (ebwt.plen()[i] != ref.approxLen(i)) {
			std::cerr << "Error: reference " << (i + 1);
			// A list with fewer names is tolerated; the message then gives the number alone.
			if (i < names.size()) std::cerr << " (" << names[i] << ")";
			std::cerr << " has length " << ebwt.plen()[i] << " in the index " << base
			          << ".1.zr2 but " << ref.approxLen(i) << " in the packed reference " << base
			          << ".3.zr2" << std::endl;
			throw 1;
		}
	}
}

void checkRefStretches(const Ebwt<uint32_t>& ebwt, const BitPairReference& ref,
                       const std::string& base) {
	// A mirror index reversed as a whole lists its fragments backwards; it
	// has no packed reference of its own.
	if (ebwt.eh().entireReverse()) return;
	const uint32_t* rs = ebwt.rstarts();
	// The fragment table must have been loaded, which a header-only read does not do.
	assert(rs != nullptr);
	const uint64_t nFrag = ebwt.fragCount();
	const uint64_t len = ebwt.eh()._len;
	// Fragments in text order, each (joined offset, reference, offset in it);
	// a fragment's length is the distance to the next one's joined offset.
	uint64_t f = 0;
	for (uint32_t t = 0; t < ref.numRefs(); t++) {
		uint64_t pos = 0;
		for (uint32_t k = 0; k < ref.recordCount(t); k++) {
			const RefRecord& r = ref.record(t, k);
			pos += r.off;
			// A record without bases still moves pos by its offset. Records (off 5, len 10), (off
			// 3, len 0), (off 2, len 4) give stretches at 5 and 20, so the table must hold (0, t,
			// 5) and (10, t, 20).
			if (r.len == 0) continue;
			// Tested before the table is read, since entry f would lie past its end.
			if (f == nFrag) {
				std::cerr << "Error: the packed reference " << base
				          << ".3.zr2 holds more stretches of bases than the index " << base
				          << ".1.zr2 has fragments (" << nFrag << ")" << std::endl;
				throw 1;
			}
			const uint64_t joined = rs[3 * f], tidx = rs[3 * f + 1], off = rs[3 * f + 2];
			// The last fragment has no successor and ends with the joined text: with len 14 and a
			// joined offset of 10 it has 4 bases.
			const uint64_t next = f + 1 < nFrag ? (uint64_t)rs[3 * f + 3] : len;
			if (tidx != t || off != pos || next - joined != r.len) {
				std::cerr << "Error: the packed reference " << base << ".3.zr2 has " << r.len
				          << " bases at offset " << pos << " of reference " << (t + 1)
				          << ", but fragment " << (f + 1) << " of the index " << base
				          << ".1.zr2 has " << (next - joined) << " at offset " << off
				          << " of reference " << (tidx + 1) << std::endl;
				throw 1;
			}
			f++;
			pos += r.len;
		}
	}
	// Surplus stretches were refused in the loop, so a difference here means fragments left
	// without a stretch.
	if (f != nFrag) {
		std::cerr << "Error: the index " << base << ".1.zr2 has " << nFrag
		          << " fragments but the packed reference " << base << ".3.zr2 holds " << f
		          << " stretches of bases" << std::endl;
		throw 1;
	}
}
