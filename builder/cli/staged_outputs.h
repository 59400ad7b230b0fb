#ifndef TOVRA_STAGED_OUTPUTS_H_
#define TOVRA_STAGED_OUTPUTS_H_

// The index files of one build run are written under temporary names in the
// output's folder and moved into place together, only once the whole run
// (both passes) has succeeded. A failed or interrupted run (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ) removes its temporary files and nothing
// else, so an index already under the final names stays as it was, byte for
// byte.

#include <string>

// Prepares the run for the final base name `base`: picks a temporary base
// name in the same folder that no index file uses yet (cut short where the
// folder's file-name limit asks for it), and arms the signal handler that
// removes the temporary files. Returns the temporary base name, under which
// the passes write. When no file can be made in the folder, returns `base`
// itself with nothing staged: the files are written in place, which a
// warning line says when an earlier index file is at stake. Throws 1 after
// a message when a final name cannot take a file (a directory) or the name
// is too long to stage.
std::string beginStagedOutputs(const std::string& base);

// Renames every temporary file of the run to its final name, with the armed
// signals held back meanwhile, and disarms the handler. When a file the run
// wrote is gone or a final name cannot take its file, nothing is renamed:
// the complete files stay under their temporary names, named on standard
// error, the registry of written files is emptied so that none is deleted,
// and it throws 1.
void commitStagedOutputs();

// Removes every temporary file of the run that exists and disarms the handler.
void discardStagedOutputs();

#endif  // TOVRA_STAGED_OUTPUTS_H_
