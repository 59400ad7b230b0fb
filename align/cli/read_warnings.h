#ifndef TOVRA_READ_WARNINGS_H_
#define TOVRA_READ_WARNINGS_H_

// Warnings about one read, or one mate of a pair, that the per-read
// preparation prints. Each writes its whole line to standard error in one
// output operation, so lines of different workers never interleave. paired
// picks the wording for a mate; mate1 picks bufa (true) or bufb (false).

#include "pat.h"

// The minimum score was negative in local mode; 0 is used.
void printLocalScoreMsg(const PatternSourcePerThread& ps, bool paired, bool mate1);
// The minimum score was positive in end-to-end mode; 0 is used.
void printEEScoreMsg(const PatternSourcePerThread& ps, bool paired, bool mate1);
// Skipped: the length does not exceed the number of seed mismatches.
void printMmsSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1, int seedmms);
// Skipped: shorter than 2 characters.
void printLenSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1);
// Skipped: longer than the local indexes can address (maxLen bases).
void printLongSkipMsg(const PatternSourcePerThread& ps, bool paired, bool mate1, size_t maxLen);

#endif  // TOVRA_READ_WARNINGS_H_
