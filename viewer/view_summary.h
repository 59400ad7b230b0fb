#ifndef TOVRA_VIEW_SUMMARY_H_
#define TOVRA_VIEW_SUMMARY_H_

// The printers behind -n and -s: the reference names of an index, and its
// flags, parameters and references with their lengths. Neither loads the
// BWT or the packed reference.

#include <ostream>
#include <string>

void print_index_sequence_names(const std::string& base, std::ostream& out);
void print_index_summary(const std::string& base, std::ostream& out);

#endif
