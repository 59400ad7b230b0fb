/*
 * Keeps one process-wide list of output paths, which deleteIdxFiles walks to unlink them and
 * clearFilesWritten empties.
 */
#include "registered_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

EList<std::string> filesWritten;

void registerOpenedFile(const std::string& path) { filesWritten.push_back(path); }

bool claimOutputFiles(const std::string* paths, size_t n) {
	for (size_t i = 0; i < n; i++) {
		// With O_NONBLOCK, a named pipe that has no reader makes the open fail at once instead of
		// waiting for one.
		int fd = open(paths[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
		if (fd < 0) return false;
		close(fd);
		registerOpenedFile(paths[i]);
	}
	return true;
}

void deleteIdxFiles(const std::string& base, bool doRef, bool justRef) {
	(void)base;
	(void)doRef;
	(void)justRef;
	for (size_t i = 0; i < filesWritten.size(); i++) {
		std::cerr << "Deleting \"" << filesWritten[i]
		          << "\" file written during aborted indexing attempt." << std::endl;
		unlink(filesWritten[i].c_str());
	}
}

void clearFilesWritten() { filesWritten.free(); }
