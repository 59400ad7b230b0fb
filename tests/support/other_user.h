#ifndef TOVRA_TEST_OTHER_USER_H_
#define TOVRA_TEST_OTHER_USER_H_

// Permission bits hold for every user but root, and the tests often run as
// root. Cases about them run their command as a user that the bits bind: the
// tests' own user when that is not root, else "nobody" (65534), which root
// can become. The caller gives that user the files it must own (chown is
// allowed to root, and a no-op for a user on its own files).

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace test_support {

inline uid_t otherUser() { return geteuid() == 0 ? 65534 : geteuid(); }
inline gid_t otherGroup() { return geteuid() == 0 ? 65534 : getegid(); }

// Runs `cmd` with /bin/sh as otherUser(); returns the wait status. A child
// that cannot take on that user exits with 125.
inline int runAsOtherUser(const std::string& cmd) {
	const pid_t pid = fork();
	if (pid < 0) return -1;
	if (pid == 0) {
		if (geteuid() == 0 &&
		    (setgroups(0, nullptr) != 0 || setgid(otherGroup()) != 0 || setuid(otherUser()) != 0)) {
			_exit(125);
		}
		execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
		_exit(126);
	}
	int st = 0;
	if (waitpid(pid, &st, 0) != pid) return -1;
	return st;
}

// Whether otherUser() can be taken on and can run `program`.
inline bool canRunAsOtherUser(const std::string& program) {
	const int st = runAsOtherUser("test -x '" + program + "'");
	return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

}  // namespace test_support

#endif  // TOVRA_TEST_OTHER_USER_H_
