#ifndef TOVRA_REF_NAMES_H_
#define TOVRA_REF_NAMES_H_

// A reference's name as SAM records and splice-site files give it: the name
// the index stores (its FASTA name line) up to the first white space. SAM
// needs one such name per reference, so two references whose names agree
// up to there cannot both be written.

#include <cstddef>
#include <string>

#include "ds.h"

// The name up to its first white space (possibly empty).
std::string samRefName(const std::string& name);

// The first pair first < second of names whose SAM names are equal, in the
// order of second; false, leaving both as they are, when every SAM name is
// the only one of its kind.
bool findSameSamRefNames(const EList<std::string>& names, size_t& first, size_t& second);

#endif  // TOVRA_REF_NAMES_H_
