#ifndef TOVRA_ALIGNER_USAGE_H_
#define TOVRA_ALIGNER_USAGE_H_

// The usage screen of tovra-align and the machine-readable argument
// description for wrapper scripts.

#include <ostream>

extern const char* tovra_version;

// The usage screen, grouped by topic with defaults in parentheses. Without a
// --wrapper setting a warning to run the wrapper follows on standard error.
void printUsage(std::ostream& out);

// Every long option as "name\t0|1" on out, then every short option letter
// the same way on standard output.
void printArgDesc(std::ostream& out);

#endif  // TOVRA_ALIGNER_USAGE_H_
