#ifndef TOVRA_STAGED_FILES_H_
#define TOVRA_STAGED_FILES_H_

// Output files of one run written under temporary names beside their final
// names and moved into place only once the run has succeeded. A failed run,
// or one ended by an armed signal, removes its temporary files and nothing
// else, so a file already under a final name stays as it was, byte for byte.
// The registry is process-wide, since a signal handler must reach it; each
// run of a program starts it afresh.

#include <initializer_list>
#include <string>

// The most files one run stages, and the longest path it can stage.
static const size_t kMaxStagedFiles = 16;
static const size_t kMaxStagedPath = 4096;

// Forgets the files of an earlier run (they are not touched) and disarms the
// signal handler.
void resetStagedFiles();

// Registers `temp` as the temporary file that becomes `final` on commit.
// Files are renamed in the order they were added. When `run` is given,
// removing the temporary file of a failed or interrupted run says so on
// standard error: "Deleting "<temp>" file written during aborted <run>."
// False when the name is too long or the registry is full.
bool addStagedFile(const std::string& final, const std::string& temp, const char* run);

// The run has written the registered temporary file `temp`: from now on it
// must still be there at commit.
void expectStagedFile(const std::string& temp);

// The `n`th temporary name for `final`, in its folder: `final` followed by
// ".tmp-", the process id and, from n = 1 on, "-" and n. Where the folder's
// file-name limit would be passed by that name with `longestSuffix` more
// characters, the name of `final` is cut short before ".tmp-".
std::string temporaryNameBeside(const std::string& final, size_t longestSuffix, unsigned n);

// Creates an empty temporary file beside the file that `final` leads to
// (its symbolic links followed), registers it, expected, and returns its
// name; commit renames it onto that file, so a link stays a link. Returns
// `final` itself, registering nothing, when `final` leads to something other
// than a regular file or a name not yet taken (a device, a pipe, a
// directory), to a file the user may not write (opening it is then
// refused), or when no temporary file can be made there or renamed onto the
// file: such outputs are written directly. When that last case leaves an
// existing file written in place, standard error says so in one line
// naming `final`.
std::string stageBeside(const std::string& final, const char* run);

// From now on the given signals remove the temporary files before they end
// the process as they would have. While the handler runs, every armed
// signal is held back, so a second one cannot cut the clean-up short. A
// signal the process ignores (nohup, background jobs) stays ignored.
void armStagedFiles(std::initializer_list<int> signals);

// Renames every temporary file that exists to its final name, with the armed
// signals held back meanwhile, and disarms the handler. Before the first
// rename every file is checked: an expected temporary file that is gone, or
// a final name that cannot take its file (a directory there, a folder that
// cannot be written, a sticky folder and a file of another user), is
// reported and nothing is renamed. After a failure (checked, or a rename
// that fails nonetheless, reported naming both files and the system's
// reason) every complete file not moved stays under its temporary name,
// named on standard error, and the registry forgets it, so that nothing
// removes it; returns false.
bool commitStagedFiles();

// Removes every temporary file of the run that exists and disarms the
// handler.
void discardStagedFiles();

#endif  // TOVRA_STAGED_FILES_H_
