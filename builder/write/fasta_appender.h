#ifndef TOVRA_FASTA_APPENDER_H_
#define TOVRA_FASTA_APPENDER_H_

// The second reading of the FASTA inputs: each call reads one reference
// record, as the size scan (fastaRefReadSize) does, storing the codes of its
// stretch into the joined text and collecting the sequence name. The rules
// for '>', '#', gap and other characters are the size scan's, so both
// readings yield the same records.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "filebuf.h"
#include "ref_read.h"
#include "s2b_dna_string.h"
#include "sstring.h"

// A text that keeps no base, for a reading that wants only the records and
// the names: every position exists and nothing is stored.
struct DiscardedText {
	size_t length() const { return std::numeric_limits<size_t>::max(); }
	void set(int, size_t) {}
	void reverseWindow(size_t, size_t) {}
};

// Reads the next record of `in` into dst at dstoff (advanced by one per
// base). first: the first call on this input. name: gets the characters of
// the record's name line when it begins a sequence, or null. An input whose
// first non-blank character is not '>' prints a message and throws 1; an
// input of white space only gives an empty first record. A base that would
// land beyond dst's length prints a message and throws 1.
template <typename TStr>
RefRecord fastaRefReadAppend(FileBuf& in, bool first, TStr& dst, size_t& dstoff,
                             const RefReadInParams& rparms, std::string* name);

extern template RefRecord fastaRefReadAppend<SString<char> >(FileBuf&, bool, SString<char>&,
                                                             size_t&, const RefReadInParams&,
                                                             std::string*);
extern template RefRecord fastaRefReadAppend<S2bDnaString>(FileBuf&, bool, S2bDnaString&, size_t&,
                                                           const RefReadInParams&, std::string*);
extern template RefRecord fastaRefReadAppend<DiscardedText>(FileBuf&, bool, DiscardedText&, size_t&,
                                                            const RefReadInParams&, std::string*);

#endif
