#include "staged_outputs.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

// Every file that a run may write, by suffix of the base name. The forward
// primary file, which readers look for first, is moved into place last.
const char* const kSuffixes[] = {".3.zr2",     ".4.zr2",     ".2.zr2",     ".5.zr2",
                                 ".6.zr2",     ".rev.1.zr2", ".rev.2.zr2", ".rev.5.zr2",
                                 ".rev.6.zr2", ".1.zr2"};
const size_t kFiles = sizeof(kSuffixes) / sizeof(kSuffixes[0]);
const size_t kPathMax = 4096;

// The run's temporary and final paths. The handler reads only the plain
// character copies, and only while armed is set.
char tempPaths[kFiles][kPathMax];
std::string tempNames[kFiles];
std::string finalNames[kFiles];
volatile sig_atomic_t armed = 0;

extern "C" void removeTemporariesAndDie(int sig) {
	if (armed) {
		for (size_t i = 0; i < kFiles; i++) unlink(tempPaths[i]);
	}
	// The default disposition is back (SA_RESETHAND): end as the signal would.
	raise(sig);
}

// Installs the handler for SIGINT and SIGTERM, once, leaving a signal that
// the caller ignores (nohup, background jobs) ignored.
void installHandler() {
	static bool installed = false;
	if (installed) return;
	installed = true;
	for (int sig : {SIGINT, SIGTERM}) {
		struct sigaction old;
		if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
		struct sigaction sa;
		memset(&sa, 0, sizeof(sa));
		sa.sa_handler = removeTemporariesAndDie;
		sigemptyset(&sa.sa_mask);
		sa.sa_flags = SA_RESETHAND | SA_NODEFER;
		sigaction(sig, &sa, nullptr);
	}
}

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

void removeTemporaries() {
	for (size_t i = 0; i < kFiles; i++) {
		if (!tempNames[i].empty()) unlink(tempNames[i].c_str());
	}
}

}  // namespace

std::string beginStagedOutputs(const std::string& base) {
	armed = 0;
	for (size_t i = 0; i < kFiles; i++) tempNames[i].clear();
	for (size_t i = 0; i < kFiles; i++) {
		if (refuseDirectory(base + kSuffixes[i])) throw 1;
	}
	// The same folder as the final names (so that rename moves them), and a
	// name under which no index file exists yet.
	std::string tmp;
	for (unsigned n = 0;; n++) {
		tmp = base + ".tmp-" + std::to_string((long)getpid());
		if (n > 0) tmp += "-" + std::to_string(n);
		bool clash = false;
		for (size_t i = 0; i < kFiles && !clash; i++) clash = exists(tmp + kSuffixes[i]);
		if (!clash) break;
	}
	for (size_t i = 0; i < kFiles; i++) {
		finalNames[i] = base + kSuffixes[i];
		tempNames[i] = tmp + kSuffixes[i];
		if (tempNames[i].size() >= kPathMax) {
			std::cerr << "Error: the output name is too long: " << base << std::endl;
			tempNames[i].clear();
			throw 1;
		}
		memcpy(tempPaths[i], tempNames[i].c_str(), tempNames[i].size() + 1);
	}
	installHandler();
	armed = 1;
	return tmp;
}

void commitStagedOutputs() {
	sigset_t block, old;
	sigemptyset(&block);
	sigaddset(&block, SIGINT);
	sigaddset(&block, SIGTERM);
	sigprocmask(SIG_BLOCK, &block, &old);
	// Every final name is checked before the first rename, so that the
	// files are replaced all together or not at all.
	bool ok = true;
	for (size_t i = 0; i < kFiles && ok; i++) {
		if (exists(tempNames[i]) && refuseDirectory(finalNames[i])) ok = false;
	}
	for (size_t i = 0; i < kFiles && ok; i++) {
		if (!exists(tempNames[i])) continue;
		if (rename(tempNames[i].c_str(), finalNames[i].c_str()) != 0) {
			std::cerr << "Error: could not move " << tempNames[i] << " to " << finalNames[i] << ": "
			          << strerror(errno) << std::endl;
			ok = false;
		}
	}
	if (ok) armed = 0;
	sigprocmask(SIG_SETMASK, &old, nullptr);
	if (!ok) throw 1;
}

void discardStagedOutputs() {
	armed = 0;
	removeTemporaries();
}
