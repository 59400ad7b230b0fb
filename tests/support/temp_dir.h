#ifndef TOVRA_TEST_TEMP_DIR_H_
#define TOVRA_TEST_TEMP_DIR_H_

// Scratch space of the tests: a fresh directory under /tmp that goes away
// with everything in it, and the fixture that gives every test one, with
// the small file helpers the tests share.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <set>
#include <string>

namespace test_support {

class TempDir {
public:
	explicit TempDir(const std::string& prefix = "tovra") {
		std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
		if (mkdtemp(&tmpl[0]) == nullptr) throw std::runtime_error("cannot create " + tmpl);
		dir_ = tmpl;
	}
	~TempDir() {
		std::error_code ec;
		std::filesystem::remove_all(dir_, ec);
	}
	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;

	const std::string& dir() const { return dir_; }
	std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
	std::string dir_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
	std::ofstream o(path.c_str(), std::ios::binary);
	o.write(bytes.data(), (std::streamsize)bytes.size());
}

inline std::string readFile(const std::string& path) {
	std::ifstream i(path.c_str(), std::ios::binary);
	std::stringstream ss;
	ss << i.rdbuf();
	return ss.str();
}

inline bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Every file of a directory by name with its bytes (a directory, a pipe or a
// device as empty), leaving out the names in `skip`: what a run must leave
// as it was.
typedef std::map<std::string, std::string> DirFiles;
inline DirFiles snapshotDir(const std::string& dir, const std::set<std::string>& skip = {}) {
	DirFiles files;
	for (const auto& e : std::filesystem::directory_iterator(dir)) {
		const std::string name = e.path().filename().string();
		if (skip.count(name) > 0) continue;
		files[name] = e.is_regular_file() ? readFile(e.path().string()) : "";
	}
	return files;
}

// A fresh file holding the given bytes, removed with the object.
class TempFile {
public:
	explicit TempFile(const std::string& data = "") : dir_("tovra_file"), path_(dir_.path("f")) {
		writeFile(path_, data);
	}
	const std::string& path() const { return path_; }
	std::string contents() const { return readFile(path_); }

private:
	TempDir dir_;
	std::string path_;
};

// A read-write descriptor over the given bytes, positioned at the start, of
// a file that has no name any more; -1 when it cannot be made. The caller
// closes it.
inline int descriptorWith(const std::string& bytes) {
	char tmpl[] = "/tmp/tovra_fd_XXXXXX";
	const int fd = mkstemp(tmpl);
	if (fd < 0) return -1;
	unlink(tmpl);
	if (write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size() || lseek(fd, 0, SEEK_SET) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

// A fresh directory for every test, removed when the test ends.
class TempDirTest : public testing::Test {
protected:
	void SetUp() override {
		tmp_.reset(new TempDir());
		dir_ = tmp_->dir();
	}
	void TearDown() override { tmp_.reset(); }

	std::string path(const std::string& name) const { return dir_ + "/" + name; }

	static void writeFile(const std::string& p, const std::string& bytes) { test_support::writeFile(p, bytes); }
	static std::string readFile(const std::string& p) { return test_support::readFile(p); }
	static bool exists(const std::string& p) { return fileExists(p); }

	std::string dir_;

private:
	std::unique_ptr<TempDir> tmp_;
};

}  // namespace test_support

#endif  // TOVRA_TEST_TEMP_DIR_H_
