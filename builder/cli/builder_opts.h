#ifndef TOVRA_BUILDER_OPTS_H_
#define TOVRA_BUILDER_OPTS_H_

// Command line of tovra-build: the program-wide option settings, their
// defaults, the option parser and the usage text. Every run resets the
// settings before it parses, so nothing carries over between runs.

#include <cstdint>
#include <ostream>

// The settings are tovra-build's own: they live in builder_opts so that the
// programs' libraries link together.
namespace builder_opts {

// Marker of a bucket setting that was not given.
static const uint32_t BMAX_UNSET = 0xffffffffu;

extern int verbose;           // settings, progress and stopwatch lines on stdout
extern int sanityCheck;       // extra consistency checks and the restore check
extern int format;            // 1 FASTA files, 7 sequences on the command line
extern uint32_t bmax;         // bucket bound of the suffix-array construction
extern uint32_t bmaxMultSqrt; // bucket bound as a multiple of sqrt(text length)
extern uint32_t bmaxDivN;     // bucket bound as text length / this
extern int dcv;               // difference-cover period
extern int noDc;              // no difference cover: period 0 is handed on
extern int entireSA;          // accepted; changes nothing in the index
extern int seed;
extern int showVersion;
extern int lineRate;
extern int linesPerSide;      // shown in the settings only
extern int offRate;
extern int ftabChars;
extern int localOffRate;
extern int localFtabChars;
extern int bigEndian;         // byte order of the packed reference files only
extern bool nsToAs;
extern bool autoMem;          // memory fitting and the fallback to the packed text
extern bool packed;
extern bool writeRef;
extern bool justRef;
extern bool reverseEach;      // mirror pass reverses each sequence (mode 2)

// Sets every setting to its default.
void resetOptions();

// Applies the options of argv in order. Prints the usage on stdout and
// throws 0 on -h/--help/--usage; a bad option or value prints a message and
// the usage on stderr and throws 1. The caller resets getopt beforehand.
void parseOptions(int argc, const char** argv);

// The current option argument (optarg) converted to T; below `lower` it
// prints errmsg and the usage on stderr and throws 1.
template <typename T>
T parseNumber(T lower, const char* errmsg);

void printUsage(std::ostream& out);

}  // namespace builder_opts

#endif  // TOVRA_BUILDER_OPTS_H_
