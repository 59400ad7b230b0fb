#ifndef TOVRA_VIEW_DRIVER_H_
#define TOVRA_VIEW_DRIVER_H_

// The entry and driver of tovra-inspect: locate the index, load what the
// chosen printer needs and run exactly one printer.

#include <string>

// One inspection of the index base name, on standard output.
void driver(const std::string& base);

// The whole program: parse, run, report errors; returns the exit status.
int inspectMain(int argc, char** argv);

#endif
