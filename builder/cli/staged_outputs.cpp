#include "staged_outputs.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "index_locate.h"
#include "registered_files.h"
#include "staged_files.h"

namespace {

bool exists(const std::string& path) {
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
	struct stat st;
	return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A final name that a file cannot be renamed onto.
bool refuseDirectory(const std::string& path) {
	if (!isDirectory(path)) return false;
	std::cerr << "Error: " << path << " is a directory; the index file cannot be put there"
	          << std::endl;
	return true;
}

}  // namespace

std::string beginStagedOutputs(const std::string& base) {
	resetStagedFiles();
	for (size_t i = 0; i < kIndexFiles; i++) {
		if (refuseDirectory(base + kIndexFileSuffixes[i])) throw 1;
	}
	// The same folder as the final names (so that rename moves them), and a
	// name under which no index file exists yet.
	std::string tmp;
	for (unsigned n = 0;; n++) {
		tmp = base + ".tmp-" + std::to_string((long)getpid());
		if (n > 0) tmp += "-" + std::to_string(n);
		bool clash = false;
		for (size_t i = 0; i < kIndexFiles && !clash; i++) clash = exists(tmp + kIndexFileSuffixes[i]);
		if (!clash) break;
	}
	for (size_t i = 0; i < kIndexFiles; i++) {
		if (!addStagedFile(base + kIndexFileSuffixes[i], tmp + kIndexFileSuffixes[i], nullptr)) {
			std::cerr << "Error: the output name is too long: " << base << std::endl;
			resetStagedFiles();
			throw 1;
		}
	}
	armStagedFiles({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ});
	return tmp;
}

void commitStagedOutputs() {
	// Every file the run has opened must still be there.
	for (size_t i = 0; i < filesWritten.size(); i++) expectStagedFile(filesWritten[i]);
	if (!commitStagedFiles()) {
		// The complete files stay under their temporary names; the failed
		// run deletes none of them.
		clearFilesWritten();
		throw 1;
	}
}

void discardStagedOutputs() { discardStagedFiles(); }
