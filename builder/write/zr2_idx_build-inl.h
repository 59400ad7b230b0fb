/*
 * Forwards each building step to a free function template, passing either the whole object or just
 * the fields that the step reads. The constructor runs a complete build through one call, while
 * the other members give access to single steps. Those that write from fields rely on earlier
 * initialisation: szsToDisk reads _nPat, _plen and _toBe, and buildToDisk and writeFromMemory read
 * _eh and _toBe.
 */
#ifndef TOVRA_ZR2_IDX_BUILD_INL_H_
#define TOVRA_ZR2_IDX_BUILD_INL_H_

// The building members of Ebwt, declared with the class in zr2_idx.h; each
// runs the builder function of the same step (global_index_build.h,
// build_flow.h, bwt_writer.h, index_checks.h). Included by builder code only.

#include <iostream>
#include <string>

#include "build_flow.h"
#include "bwt_writer.h"
#include "global_index_build.h"
#include "index_checks.h"
#include "ref_join.h"
#include "zr2_idx.h"

template <typename index_t>
template <typename TStr>
Ebwt<index_t>::Ebwt(TStr& s, bool packed, int color, int needEntireReverse, int32_t lineRate,
                    int32_t offRate, int32_t ftabChars, const std::string& file, bool fw,
                    bool useBlockwise, uint32_t bmax, uint32_t bmaxSqrtMult, uint32_t bmaxDivN,
                    int dcv, EList<FileBuf*>& is, EList<RefRecord>& szs, uint32_t sztot,
                    const RefReadInParams& refparams, uint32_t seed, int32_t overrideOffRate,
                    bool verbose, bool passMemExc, bool sanityCheck)
    : Ebwt() {
	// The default constructor has finished by now, so the builder receives a complete object, and
	// if it throws, the destructor still runs on whatever was filled in.
	ebwtBuildGlobal(*this, s, packed, color, needEntireReverse, lineRate, offRate, ftabChars, file,
	                fw, useBlockwise, bmax, bmaxSqrtMult, bmaxDivN, dcv, is, szs, sztot, refparams,
	                seed, overrideOffRate, verbose, passMemExc, sanityCheck);
}

template <typename index_t>
template <typename TStr>
void Ebwt<index_t>::initFromVector(TStr& s, EList<FileBuf*>& is, EList<RefRecord>& szs,
                                   uint32_t sztot, const RefReadInParams& refparams,
                                   std::ostream& out1, std::ostream& out2, bool useBlockwise,
                                   uint32_t bmax, uint32_t bmaxSqrtMult, uint32_t bmaxDivN,
                                   int dcv, uint32_t seed, bool verbose) {
	ebwtInitFromVector(*this, s, is, szs, sztot, refparams, out1, out2, useBlockwise, bmax,
	                   bmaxSqrtMult, bmaxDivN, dcv, seed, verbose);
}

template <typename index_t>
template <typename TStr>
void Ebwt<index_t>::joinToDisk(EList<FileBuf*>& l, EList<RefRecord>& szs, uint32_t sztot,
                               const RefReadInParams& refparams, TStr& ret, std::ostream& out1,
                               std::ostream& out2) {
	ebwtJoinToDisk(*this, l, szs, sztot, refparams, ret, out1, out2);
}

template <typename index_t>
void Ebwt<index_t>::szsToDisk(const EList<RefRecord>& szs, std::ostream& os, int reverse) {
	// With reverse 1 the triples are mirrored through _nPat and _plen, so both must be set first.
	// For _nPat 3, the first sequence of the reversed text becomes number 3 - 1 = 2; if _plen
	// holds 20 for it, a fragment of length 6 at offset 4 gets the forward offset 20 - (4 + 6) =
	// 10.
	writeFragmentTable<index_t>(szs, os, reverse, _nPat, _plen.get(), _toBe);
}

template <typename index_t>
index_t Ebwt<index_t>::joinedLen(const EList<RefRecord>& szs) {
	// The leading :: is needed to reach the free function, since the plain name would find this
	// member. The sum is taken in index_t: in 16 bits, 65530 + 10 comes out as 4.
	return ::joinedLen<index_t>(szs);
}

template <typename index_t>
SString<char> Ebwt<index_t>::join(EList<FileBuf*>& l, EList<RefRecord>& szs, uint32_t sztot,
                                  const RefReadInParams& refparams, uint32_t seed) {
	SString<char> s;
	// No field of the object takes part: the text is filled into a local string and returned by
	// value.
	ebwtJoin(l, szs, sztot, refparams, seed, s);
	return s;
}

template <typename index_t>
template <typename TStr>
void Ebwt<index_t>::buildToDisk(InorderBlockwiseSA<TStr>& sa, const TStr& s, std::ostream& out1,
                                std::ostream& out2) {
	// The same writer serves buildLocalIndex with uint16_t; here the word size, layout and byte
	// order come from this object.
	writeBwtImage<index_t, TStr>(sa, s, _eh, _toBe, _verbose, out1, out2);
}

// Only the header is ever written from memory: the image is streamed.
template <typename index_t>
void Ebwt<index_t>::writeFromMemory(bool justHeader, std::ostream& out1, std::ostream& out2) const {
	// Where asserts are compiled out, a false justHeader still writes just the header, and the
	// cast to void keeps the parameter used.
	assert(justHeader);
	(void)justHeader;
	writeIndexHeader(_eh, _toBe, out1, out2);
}

template <typename index_t>
void Ebwt<index_t>::sanityCheckAll(int reverse) const {
	ebwtSanityCheckAll(*this, reverse);
}

template <typename index_t>
void Ebwt<index_t>::sanityCheckUpToSide(int upToSide) const {
	// The bound is exclusive and counting restarts at side 0 on each call; with 0, only the
	// in-memory condition is checked.
	ebwtSanityCheckUpToSide(*this, upToSide);
}

template <typename index_t>
void Ebwt<index_t>::verbose(const std::string& s) const {
	if (_verbose) {
		// The text is printed as given, without a newline added, and flushed so that it shows
		// while a long step is still running.
		log() << s;
		log().flush();
	}
}

template <typename index_t>
std::ostream& Ebwt<index_t>::log() const {
	return std::cout;
}

#endif
