#include "staged_outputs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// 0 when a file can be made under `path` (it is removed again), else the
// system's reason.
int probeCreate(const std::string& path) {
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
	if (fd < 0) return errno;
	close(fd);
	unlink(path.c_str());
	return 0;
}

}  // namespace

std::string beginStagedOutputs(const std::string& base) {
	resetStagedFiles();
	size_t longest = 0;
	for (size_t i = 0; i < kIndexFiles; i++) {
		if (refuseDirectory(base + kIndexFileSuffixes[i])) throw 1;
		longest = std::max(longest, strlen(kIndexFileSuffixes[i]));
	}
	// The same folder as the final names (so that rename moves them), and a
	// name under which no index file exists yet.
	std::string tmp;
	for (unsigned n = 0;; n++) {
		tmp = temporaryNameBeside(base, longest, n);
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
	// The probe is a registered name, so a signal meanwhile removes it too.
	const int err = probeCreate(tmp + kIndexFileSuffixes[0]);
	if (err == 0) return tmp;
	resetStagedFiles();
	bool atStake = false;
	for (size_t i = 0; i < kIndexFiles && !atStake; i++) {
		const std::string f = base + kIndexFileSuffixes[i];
		atStake = exists(f) && faccessat(AT_FDCWD, f.c_str(), W_OK, AT_EACCESS) == 0;
	}
	if (atStake) {
		std::cerr << "Warning: the index files \"" << base
		          << ".*.zr2\" are written in place, not under temporary names: no file can be "
		             "made in their folder ("
		          << strerror(err) << ")" << std::endl;
	}
	return base;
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
