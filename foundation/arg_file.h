#ifndef TOVRA_ARG_FILE_H_
#define TOVRA_ARG_FILE_H_

// Argument files: "-A <file>" as the first arguments runs the program once
// per line of the file, the line's blank- or tab-separated words following
// the program name.

#include <functional>

// Runs `run` once per non-blank line of the argument file named by argv[2]
// when argv[1] is exactly "-A" (and argc >= 3), else once over argv itself.
// Reading stops at the end of the file, at a read error and at a line of
// more than 4,094 characters (it and later lines are not run). Before each
// line's run `beforeLine` is called when given (the builder empties its
// registry of written files there). Returns the status of the last run;
// with no run from the file, warns and returns 0.
int runWithArgFile(int argc, const char** argv,
                   const std::function<int(int, const char**)>& run,
                   const std::function<void()>& beforeLine = nullptr);

#endif  // TOVRA_ARG_FILE_H_
