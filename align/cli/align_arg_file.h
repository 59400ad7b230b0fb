#ifndef TOVRA_ALIGN_ARG_FILE_H_
#define TOVRA_ALIGN_ARG_FILE_H_

// Argument-file mode of tovra-align: "-A <file>" as the first arguments runs
// one alignment per line of the file, the line's blank- or tab-separated
// words following the program path. Lines are independent runs: one that
// fails does not stop the next.

#include <functional>

typedef std::function<int(int, const char**)> AlignRun;

// With argc >= 3 and argv[1] exactly "-A": the runs of the file argv[2]
// (further arguments unused); otherwise run(argc, argv). Returns the status
// of the last line; a line of more than kMaxArgLine characters fails with
// status 1 and a message naming it, and the next lines still run. A file
// that cannot be opened is an error (status 1); a file without any run
// warns and returns 0.
int runArgFile(int argc, const char** argv, const AlignRun& run);

static const size_t kMaxArgLine = 4094;

#endif  // TOVRA_ALIGN_ARG_FILE_H_
