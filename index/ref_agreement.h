#ifndef TOVRA_REF_AGREEMENT_H_
#define TOVRA_REF_AGREEMENT_H_

// The packed reference of an index against the index itself. The builder
// writes both from the same FASTA input, so they hold the same references
// with the same lengths, and every stretch of bases in the packed reference
// is the fragment of the joined text that the index's fragment table puts at
// that place. Each file passes its own checks when loaded; a damaged one
// can still be consistent in itself and show only here, as a disagreement
// with the other. Both checks print a message naming both files and throw
// 1; they cost time linear in the number of references and fragments.

#include <string>

#include "ds.h"
#include "reference.h"
#include "zr2_idx.h"

// Number of references alone.
void checkRefCount(const Ebwt<uint32_t>& ebwt, const BitPairReference& ref,
                   const std::string& base);

// Number of references and the length of each: the header-only read of
// the index of base suffices. names are the index's reference names.
void checkRefLengths(const Ebwt<uint32_t>& ebwt, const BitPairReference& ref,
                     const EList<std::string>& names, const std::string& base);

// Every stretch of bases against the fragment table, one fragment per
// stretch in the same order, for a full read of a forward index that
// passed checkRefLengths.
void checkRefStretches(const Ebwt<uint32_t>& ebwt, const BitPairReference& ref,
                       const std::string& base);

#endif
