#ifndef TOVRA_BUILDER_RUN_H_
#define TOVRA_BUILDER_RUN_H_

// One complete run of tovra-build: options, version request, positional
// arguments, settings printout, the forward and the mirror pass (with the
// fallback to the packed text when memory runs out), and the error report
// with the removal of the files the run wrote.

#include <ostream>
#include <string>

#include "ds.h"

// Runs one build over argv (program name first). Never throws: returns 0 on
// success and after the usage screen, the thrown number after a reported
// error, 1 after any other exception.
int tovra_build(int argc, const char** argv);

// The settings block, for the output base name and the reference tokens.
void printSettings(std::ostream& out, const std::string& outfile,
                   const EList<std::string>& infiles);

#endif  // TOVRA_BUILDER_RUN_H_
