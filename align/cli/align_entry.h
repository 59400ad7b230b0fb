#ifndef TOVRA_ALIGN_ENTRY_H_
#define TOVRA_ALIGN_ENTRY_H_

// One complete alignment run of tovra-align: options reset and parsed, the
// version block when asked, index, reads and output taken from positional
// arguments when the options left them empty, the driver, and every error
// of the run turned into messages on standard error and an exit status.

#include <string>

// The current run's program path, as given in its first argument.
extern std::string argv0;

// argv[0] is the program path. Returns the run's status.
int tovra(int argc, const char** argv);

#endif  // TOVRA_ALIGN_ENTRY_H_
