#ifndef TOVRA_FASTA_LISTS_H_
#define TOVRA_FASTA_LISTS_H_

// FASTA files read whole into parallel lists of names and sequences, for
// checks against what an index or packed reference was built from. Records
// without sequence characters are left out of all lists. The lists are
// appended to, never cleared. A file that cannot be opened prints
// "Could not open sequence file" and throws 1.

#include <cstdint>
#include <string>

#include "ds.h"
#include "sstring.h"

void parseFastaLens(const std::string& file, EList<uint64_t>& nameLens, EList<uint64_t>& seqLens);

void parseFasta(const std::string& file, EList<SString<char> >& names, EList<uint64_t>& nameLens,
                EList<SString<char> >& seqs, EList<uint64_t>& seqLens);

void parseFastas(const EList<std::string>& files, EList<SString<char> >& names,
                 EList<uint64_t>& nameLens, EList<SString<char> >& seqs, EList<uint64_t>& seqLens);

#endif
