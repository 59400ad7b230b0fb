#ifndef TOVRA_INDEX_PASS_H_
#define TOVRA_INDEX_PASS_H_

// One pass of the builder: open and scan the reference inputs (writing the
// packed reference in the forward pass), build the hierarchical index of the
// pass and, with sanity checking, compare the text restored from it with a
// fresh join. Instantiated for the one-byte and the packed text.

#include <string>

#include "ds.h"

// infile: the reference argument as given; infiles: its comma-separated
// tokens (file names, or sequences with -c); outfile: the pass's base name;
// reverse: 0 forward, 1 whole text reversed, 2 each sequence reversed.
// Errors print a message and throw 1; an allocation failure leaves as
// std::bad_alloc when automatic memory fitting is on.
template <typename TStr>
void driver(const std::string& infile, EList<std::string>& infiles, const std::string& outfile,
            bool packed, int reverse);

#endif  // TOVRA_INDEX_PASS_H_
