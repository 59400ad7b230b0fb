#ifndef TOVRA_VIEW_OPTS_H_
#define TOVRA_VIEW_OPTS_H_

// Settings and command line of tovra-inspect: the option table, the parser,
// the usage text and the version block.

#include <cstdint>
#include <ostream>
#include <string>

// The settings are tovra-inspect's own: they live in view_opts so that the
// programs' libraries link together.
namespace view_opts {

extern int32_t across;      // characters per FASTA line; below 1: unbroken forms
extern int names_only;      // -n: print the reference names only
extern int summarize_only;  // -s: print the summary only
extern bool refFromEbwt;    // -e: rebuild the sequences from the FM index
extern int verbose;         // -v: diagnostics, also handed to the loaders
extern bool showVersion;    // --version: print the version block and stop
extern std::string argv0;   // the program name as invoked

extern const char* short_options;

// Sets the settings from the options; throws 0 after the usage on standard
// output (-h, --help, --usage), 1 after the usage on standard error.
void parseOptions(int argc, char** argv);

void printUsage(std::ostream& out);

// The current option argument as a 32-bit integer of at least lower; else
// prints errmsg and the usage on standard error and throws 1.
int32_t parseInt(int32_t lower, const char* errmsg);

}  // namespace view_opts

#endif
