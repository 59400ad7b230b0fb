#include "output_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace {

// The links of /proc/<pid>/fd and the like read as paths but reopen an open
// file (a pipe, a terminal, a file since renamed or removed).
bool onProcessFileSystem(const std::string& folder) {
#ifdef __linux__
	const long kProcSuperMagic = 0x9fa0;
	struct statfs fs;
	return statfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && (long)fs.f_type == kProcSuperMagic;
#else
	(void)folder;
	return false;
#endif
}

}  // namespace

std::string folderOf(const std::string& path) {
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string outputTarget(const std::string& path) {
	std::string p = path;
	for (int links = 0; links < 40; links++) {
		struct stat st;
		if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
		const std::string folder = folderOf(p);
		if (onProcessFileSystem(folder)) return path;
		char buf[PATH_MAX];
		const ssize_t n = readlink(p.c_str(), buf, sizeof(buf));
		if (n <= 0 || (size_t)n == sizeof(buf)) return path;
		const std::string to(buf, (size_t)n);
		p = to[0] == '/' ? to : folder + to;
	}
	return path;
}
