#ifndef TOVRA_ARG_FILE_H_
#define TOVRA_ARG_FILE_H_

// Argument files: "-A <file>" as the first arguments runs the program once
// per line of the file, the line's blank- or tab-separated words following
// the program name. A line ends at a line feed, or at a carriage return and
// a line feed. Lines are independent runs: one that fails does not stop the
// next.

#include <cstddef>
#include <functional>

// The longest line of an argument file, line end (LF or CR LF) not counted.
static const size_t kMaxArgLine = 4094;

// Runs `run` once per non-blank line of the argument file named by argv[2]
// when argv[1] is exactly "-A" (and argc >= 3; further arguments unused),
// else once over argv itself. Before each line's run `beforeLine` is called
// when given (the builder empties its registry of written files there).
// Returns the status of the last line. A line of more than kMaxArgLine
// characters is not run: it fails with status 1 and a message naming it,
// and the next lines still run. A file that cannot be opened or read (a
// directory) is an error (status 1); a file without any run warns and
// returns 0.
int runWithArgFile(int argc, const char** argv,
                   const std::function<int(int, const char**)>& run,
                   const std::function<void()>& beforeLine = nullptr);

// The argument file whose line is running, or none outside argument-file
// mode: a run must not write over the file that the next lines come from.
const char* currentArgFile();

#endif  // TOVRA_ARG_FILE_H_
