#ifndef TOVRA_REGISTERED_FILES_H_
#define TOVRA_REGISTERED_FILES_H_

// The files that the current build run has opened for writing, so that a
// failed run removes what it wrote and nothing else: a path is registered
// only once this run has opened it, never on the mere intent to write it.

#include <string>

#include "ds.h"

// Paths in order of registration; a path opened twice is listed twice.
extern EList<std::string> filesWritten;

// Records a path that this run has just opened for writing.
void registerOpenedFile(const std::string& path);

// Opens each path for writing (created or truncated), in order, registering
// every one that opened; stops at the first that cannot be opened and
// returns false (its writer reports the failure when it tries in turn).
// For files that another writer opens right afterwards.
bool claimOutputFiles(const std::string* paths, size_t n);

// Prints a "Deleting" line on stderr for every registered path and unlinks
// it; a failed removal is ignored. The registry itself is left as it is.
// The arguments are not consulted: the registry names every file.
void deleteIdxFiles(const std::string& base, bool doRef, bool justRef);

// Empties the registry and releases its storage.
void clearFilesWritten();

#endif  // TOVRA_REGISTERED_FILES_H_
