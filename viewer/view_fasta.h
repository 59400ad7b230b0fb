#ifndef TOVRA_VIEW_FASTA_H_
#define TOVRA_VIEW_FASTA_H_

// Every reference of an index as a FASTA record, `across` letters a line:
// from the packed reference (default) or rebuilt from the global FM index.
// Either way a record has the reference's stored length, gaps as N.

#include <cstdint>
#include <ostream>
#include <string>

#include "ds.h"
#include "hier_idx.h"
#include "reference.h"

// Loads the packed reference of base and prints every reference, each as
// long as the loaded global index ebwt says; names come from the index. The
// packed reference must agree with the index (ref_agreement.h).
void print_ref_sequences(std::ostream& out, bool color, const EList<std::string>& names,
                         const Ebwt<uint32_t>& ebwt, const std::string& base);

// Prints reference `index` of a loaded packed reference, fetched chunk by chunk.
void print_ref_sequence(std::ostream& out, const BitPairReference& ref, const std::string& name,
                        size_t index, uint64_t length);

// Rebuilds and prints every reference from a loaded global index.
void print_index_sequences(std::ostream& out, const Ebwt<uint32_t>& ebwt);

void print_fasta_record(std::ostream& out, const std::string& name, const std::string& seq);

#endif
