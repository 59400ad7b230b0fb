#ifndef TOVRA_RUN_OUTPUTS_H_
#define TOVRA_RUN_OUTPUTS_H_

// The files one alignment run writes (the SAM output, the metrics file and
// the novel splice-site file) never take the place of a file the run reads
// or of one another, and a regular file among them keeps its earlier
// contents until the run has succeeded: it is written under a temporary
// name beside its final one and renamed into place at the end.

#include <string>

// Refuses, with a message naming both paths and the integer 1 thrown, an
// output of the run that is the same file as a read file, a file of the
// index `indexBase` (as given or under ZORLEN2_INDEXES), a splice-site input,
// the argument file being run or another output. Without `samOut` the SAM
// goes to standard output, which counts as the alignment output when it is
// a regular file; a read file "-" is standard input, which counts when it
// is one. Same file: the same device and inode when both exist, the same
// path (folder and links resolved, a dangling link to its end) when neither
// does. Outputs that exist and are not regular files (devices, pipes) are
// not compared.
void refuseAliasedOutputs(const std::string& indexBase, const std::string& samOut);

// The path under which an output file named `name` is written: a temporary
// file beside the file it leads to when that is or would be a regular file,
// else `name`.
std::string stagedOutputPath(const std::string& name);

// Forgets the staged files of an earlier run and arms SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE and SIGXFSZ to remove those of this run.
void beginRunOutputs();

// Gives every staged file its final name, or none of them: a failure
// keeps the complete files under their temporary names and throws 1.
void commitRunOutputs();

// Removes the staged files of a failed run, saying so on standard error.
void discardRunOutputs();

#endif  // TOVRA_RUN_OUTPUTS_H_
