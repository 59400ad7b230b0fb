#ifndef TOVRA_REF_WRITE_H_
#define TOVRA_REF_WRITE_H_

// Writing the packed reference of a FASTA input: the records of its
// unambiguous stretches (".3.zr2") and their bases packed two bits each
// (".4.zr2"). The reader of these files is BitPairReference (reference.h).

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "ds.h"
#include "filebuf.h"
#include "ref_read.h"

// Scans the FASTA inputs into records (appended to szs) and, unless
// outfile is empty, writes outfile + ".3.zr2" and ".4.zr2" with the record
// words big-endian when bigEndian. Returns (bases, positions); the inputs
// come back rewound. Errors print a message and throw 1.
std::pair<uint64_t, uint64_t> szsFromFasta(EList<FileBuf*>& is, const std::string& outfile,
                                           bool bigEndian, const RefReadInParams& readParams,
                                           EList<RefRecord>& szs, bool sanity);

// Opens an index file for writing; a failure ends the build with a message
// naming the file and the system's reason (throw 1).
void openIndexFileForWriting(std::ofstream& out, const std::string& name);

#endif  // TOVRA_REF_WRITE_H_
