#ifndef TOVRA_ALIGN_DRIVER_H_
#define TOVRA_ALIGN_DRIVER_H_

// The body of one alignment run: builds, on the main thread and in a fixed
// order, every object the run shares (read source, output, index and mirror
// index, output queue, scoring, SAM settings, packed reference, splice-site
// database, sink, metrics output), writes the SAM header, runs the search,
// then prints the summary, writes the splice sites, flushes the output and
// frees what it built. Every failure is thrown as the integer 1.

#include <string>

// outfile empty: standard output.
void driver(const std::string& indexBase, const std::string& outfile);

#endif  // TOVRA_ALIGN_DRIVER_H_
