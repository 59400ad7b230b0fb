#include "staged_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "output_target.h"

namespace {

// One staged file. The handler reads only the plain character copies, and
// only while armed is set; the note is the whole line it writes.
struct Entry {
	char temp[kMaxStagedPath];
	char note[kMaxStagedPath + 64];
	size_t noteLen;
	bool expected;  // the temporary file was made: it must be there at commit
	std::string tempName, finalName;
};

Entry entries[kMaxStagedFiles];
volatile sig_atomic_t count = 0;
volatile sig_atomic_t armed = 0;
sigset_t armedSignals;
bool handled[NSIG];
// Set by the first armed signal, which cleans up and ends the process.
std::atomic<int> dying{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

// Removes the temporary files that exist, saying so where asked; safe in a
// signal handler.
void removeAll() {
	for (sig_atomic_t i = 0; i < count; i++) {
		if (unlink(entries[i].temp) == 0 && entries[i].noteLen > 0) {
			ssize_t rc = write(STDERR_FILENO, entries[i].note, entries[i].noteLen);
			(void)rc;
		}
	}
}

// Every armed signal is held back on this thread while it runs. One that
// reaches another thread meanwhile waits there for this one to end the
// process, so the clean-up always runs to its end.
extern "C" void removeTemporariesAndDie(int sig) {
	if (dying.exchange(1) != 0) {
		for (;;) pause();
	}
	if (armed) removeAll();
	armed = 0;
	// End as the signal would have: its default action, delivered once it is
	// let through.
	struct sigaction dfl;
	memset(&dfl, 0, sizeof(dfl));
	dfl.sa_handler = SIG_DFL;
	sigemptyset(&dfl.sa_mask);
	sigaction(sig, &dfl, nullptr);
	raise(sig);
	sigset_t only;
	sigemptyset(&only);
	sigaddset(&only, sig);
	pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
	_exit(128 + sig);
}

// The armed signals wait while the registry changes, so that the handler
// never sees a file half registered or half renamed.
class HoldSignals {
public:
	HoldSignals() { pthread_sigmask(SIG_BLOCK, &armedSignals, &old_); }
	~HoldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
	HoldSignals(const HoldSignals&) = delete;
	HoldSignals& operator=(const HoldSignals&) = delete;

private:
	sigset_t old_;
};

bool present(const std::string& path) {
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

}  // namespace

void resetStagedFiles() {
	armed = 0;
	count = 0;
	sigemptyset(&armedSignals);
}

bool addStagedFile(const std::string& final, const std::string& temp, const char* run) {
	if (count == (sig_atomic_t)kMaxStagedFiles || temp.size() >= kMaxStagedPath) return false;
	if (run != nullptr && temp.size() + strlen(run) + 48 >= sizeof(Entry::note)) return false;
	Entry& e = entries[count];
	e.tempName = temp;
	e.finalName = final;
	e.expected = false;
	memcpy(e.temp, temp.c_str(), temp.size() + 1);
	e.noteLen = 0;
	if (run != nullptr) {
		const std::string note =
		    "Deleting \"" + temp + "\" file written during aborted " + run + ".\n";
		memcpy(e.note, note.c_str(), note.size() + 1);
		e.noteLen = note.size();
	}
	count = count + 1;
	return true;
}

void expectStagedFile(const std::string& temp) {
	for (sig_atomic_t i = 0; i < count; i++) {
		if (entries[i].tempName == temp) entries[i].expected = true;
	}
}

std::string temporaryNameBeside(const std::string& final, size_t longestSuffix, unsigned n) {
	std::string tag = ".tmp-" + std::to_string((long)getpid());
	if (n > 0) tag += "-" + std::to_string(n);
	const std::string folder = folderOf(final);
	std::string name = final.substr(folder.size());
	long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
	if (limit <= 0) limit = NAME_MAX;
	const size_t taken = tag.size() + longestSuffix;
	const size_t room = (size_t)limit > taken ? (size_t)limit - taken : 0;
	if (name.size() > room) name.resize(room);
	return folder + name + tag;
}

namespace {

// Why a file renamed onto `final` now would be refused, as far as lstat and
// access tell; empty when nothing stands in the way.
std::string renameObstacle(const std::string& final) {
	struct stat st;
	const bool exists = lstat(final.c_str(), &st) == 0;
	if (exists && S_ISDIR(st.st_mode)) return "it is a directory";
	const std::string folder = folderOf(final);
	const char* f = folder.empty() ? "." : folder.c_str();
	if (faccessat(AT_FDCWD, f, W_OK | X_OK, AT_EACCESS) != 0) {
		return std::string("its folder cannot be written (") + strerror(errno) + ")";
	}
	struct stat fs;
	const uid_t me = geteuid();
	if (exists && stat(f, &fs) == 0 && (fs.st_mode & S_ISVTX) != 0 && me != 0 && me != st.st_uid &&
	    me != fs.st_uid) {
		return "its folder is sticky and the file belongs to another user";
	}
	return std::string();
}

// Creates `temp` for `final`, which has the mode bits `mode` when it exists
// (else -1), and registers it; -1 when the name is taken, 0 when no file can
// be made (the reason in `err`), 1 when it is staged.
int createStaged(const std::string& final, const std::string& temp, int mode, const char* run,
                 int& err) {
	HoldSignals hold;
	// Created exclusively, so that no file of anyone else is taken over.
	const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
	if (fd < 0) {
		err = errno;
		return errno == EEXIST ? -1 : 0;
	}
	// The new file takes the place of the old one with its permissions.
	if (mode >= 0) fchmod(fd, (mode_t)mode);
	close(fd);
	if (!addStagedFile(final, temp, run)) {
		unlink(temp.c_str());
		err = ENAMETOOLONG;
		return 0;
	}
	expectStagedFile(temp);
	return 1;
}

}  // namespace

std::string stageBeside(const std::string& final, const char* run) {
	const std::string target = outputTarget(final);
	struct stat st;
	int mode = -1;
	if (lstat(target.c_str(), &st) == 0) {
		if (!S_ISREG(st.st_mode)) return final;
		// A file the user may not write is not replaced either: opening it
		// is refused.
		if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return final;
		mode = (int)(st.st_mode & 07777);
	} else if (errno != ENOENT) {
		return final;
	}
	std::string why = mode >= 0 ? renameObstacle(target) : std::string();
	if (why.empty()) {
		int err = 0;
		for (unsigned n = 0; n < 1000; n++) {
			const std::string temp = temporaryNameBeside(target, 0, n);
			const int made = createStaged(target, temp, mode, run, err);
			if (made == 1) return temp;
			if (made == 0) break;
		}
		why = err == EEXIST ? std::string("every temporary name is taken")
		                    : std::string("no file can be made in its folder (") + strerror(err) + ")";
	}
	// Only an earlier file is at stake; where none is, opening the output
	// reports what is wrong.
	if (mode >= 0) {
		std::cerr << "Warning: \"" << final << "\" is written in place, not under a temporary name: "
		          << why << std::endl;
	}
	return final;
}

void armStagedFiles(std::initializer_list<int> signals) {
	for (int sig : signals) sigaddset(&armedSignals, sig);
	for (int sig : signals) {
		if (handled[sig]) continue;
		handled[sig] = true;
		struct sigaction old;
		if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
		struct sigaction sa;
		memset(&sa, 0, sizeof(sa));
		sa.sa_handler = removeTemporariesAndDie;
		sa.sa_mask = armedSignals;
		sigaction(sig, &sa, nullptr);
	}
	armed = 1;
}

bool commitStagedFiles() {
	HoldSignals hold;
	bool ok = true;
	for (sig_atomic_t i = 0; i < count; i++) {
		const Entry& e = entries[i];
		if (!present(e.tempName)) {
			if (e.expected) {
				std::cerr << "Error: the temporary file \"" << e.tempName << "\" of \"" << e.finalName
				          << "\" is gone (removed during the run)" << std::endl;
				ok = false;
			}
			continue;
		}
		const std::string why = renameObstacle(e.finalName);
		if (!why.empty()) {
			std::cerr << "Error: \"" << e.finalName << "\" cannot take its new file: " << why
			          << std::endl;
			ok = false;
		}
	}
	if (!ok) std::cerr << "Error: no output takes its final name" << std::endl;
	for (sig_atomic_t i = 0; i < count && ok; i++) {
		const Entry& e = entries[i];
		if (!present(e.tempName)) continue;
		if (rename(e.tempName.c_str(), e.finalName.c_str()) != 0) {
			std::cerr << "Error: could not move " << e.tempName << " to " << e.finalName << ": "
			          << strerror(errno) << std::endl;
			ok = false;
		}
	}
	if (!ok) {
		// What the run completed is never thrown away at this point.
		for (sig_atomic_t i = 0; i < count; i++) {
			const Entry& e = entries[i];
			if (!present(e.tempName)) continue;
			std::cerr << "Kept complete under its temporary name: \"" << e.tempName << "\" (for \""
			          << e.finalName << "\")" << std::endl;
		}
		count = 0;
	}
	armed = 0;
	return ok;
}

void discardStagedFiles() {
	armed = 0;
	removeAll();
}
