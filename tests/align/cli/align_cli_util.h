#ifndef TOVRA_TESTS_ALIGN_CLI_UTIL_H_
#define TOVRA_TESTS_ALIGN_CLI_UTIL_H_

// Running tovra-align (and tovra-build for its indexes) as a process in a
// scratch directory, each run under a generous timeout so that a hang fails
// the test instead of stalling the suite.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/other_user.h"

namespace aligncli {

const std::string kAlign = std::string(TOVRA_BIN_DIR) + "/tovra-align";
const std::string kBuild = std::string(TOVRA_BIN_DIR) + "/tovra-build";
// Status of a run that the timeout ended.
const int kTimedOut = 124;

struct Outcome {
	int status;
	std::string out, err;
};

inline std::string readAll(const std::string& path) {
	std::ifstream f(path.c_str(), std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

inline bool exists(const std::string& path) {
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

inline void writeFile(const std::string& path, const std::string& text) {
	std::ofstream f(path.c_str(), std::ios::binary);
	f << text;
}

inline std::vector<std::string> lines(const std::string& text) {
	std::vector<std::string> v;
	std::istringstream in(text);
	std::string l;
	while (std::getline(in, l)) v.push_back(l);
	return v;
}

// SAM records (lines not starting with '@').
inline std::vector<std::string> records(const std::string& sam) {
	std::vector<std::string> v;
	for (const std::string& l : lines(sam)) {
		if (!l.empty() && l[0] != '@') v.push_back(l);
	}
	return v;
}

inline std::vector<std::string> fields(const std::string& rec) {
	std::vector<std::string> v;
	size_t i = 0;
	while (true) {
		size_t j = rec.find('\t', i);
		v.push_back(rec.substr(i, j == std::string::npos ? std::string::npos : j - i));
		if (j == std::string::npos) break;
		i = j + 1;
	}
	return v;
}

// A scratch directory, removed by the destructor.
class Scratch {
public:
	Scratch() {
		char tmpl[] = "/tmp/tovra_align_cli_XXXXXX";
		if (mkdtemp(tmpl) != nullptr) dir_ = tmpl;
	}
	~Scratch() {
		if (!dir_.empty()) {
			int rc = system(("rm -rf '" + dir_ + "'").c_str());
			(void)rc;
		}
	}
	Scratch(const Scratch&) = delete;
	Scratch& operator=(const Scratch&) = delete;

	const std::string& dir() const { return dir_; }
	std::string path(const std::string& name) const { return dir_ + "/" + name; }

	// Runs a shell command line in the directory with a timeout of seconds,
	// after the shell commands `before` (such as a ulimit). A run ended by a
	// signal has the status 128 plus the signal.
	Outcome sh(const std::string& cmdline, int seconds = 300, const std::string& before = "") const {
		const std::string cmd = "cd '" + dir_ + "' && " + before + "timeout -k 10 " +
		                        std::to_string(seconds) + " " + cmdline +
		                        " > stdout.txt 2> stderr.txt";
		int st = system(cmd.c_str());
		Outcome r;
		r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
		r.out = readAll(path("stdout.txt"));
		r.err = readAll(path("stderr.txt"));
		return r;
	}

	Outcome align(const std::string& args, int seconds = 300, const std::string& before = "") const {
		return sh("'" + kAlign + "' " + args, seconds, before);
	}

	// sh() as a user that permission bits bind (support/other_user.h), who
	// must be able to write the directory.
	Outcome shAsOtherUser(const std::string& cmdline, int seconds = 300) const {
		unlink(path("stdout.txt").c_str());
		unlink(path("stderr.txt").c_str());
		const std::string cmd = "cd '" + dir_ + "' && timeout -k 10 " + std::to_string(seconds) +
		                        " " + cmdline + " > stdout.txt 2> stderr.txt";
		const int st = test_support::runAsOtherUser(cmd);
		Outcome r;
		r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
		r.out = readAll(path("stdout.txt"));
		r.err = readAll(path("stderr.txt"));
		return r;
	}

	// Builds the index base `base` of a FASTA file; true on success.
	bool buildIndex(const std::string& fasta, const std::string& base) const {
		Outcome r = sh("'" + kBuild + "' -q '" + fasta + "' '" + base + "'", 600);
		if (r.status != 0) ADD_FAILURE() << "tovra-build failed: " << r.err;
		return r.status == 0;
	}

private:
	std::string dir_;
};

const std::string kDemo = std::string(TOVRA_TEST_DATA) + "/demo";

// A suite whose tests share one scratch directory holding "idx", the index
// of the demo genome, built once for the suite.
class DemoIndexSuite : public testing::Test {
protected:
	static void SetUpTestSuite() {
		scratch_ = new Scratch();
		ok_ = scratch_->buildIndex(kDemo + "/genome.fa", "idx");
	}
	static void TearDownTestSuite() {
		delete scratch_;
		scratch_ = nullptr;
	}
	void SetUp() override { ASSERT_TRUE(ok_); }

	static std::string path(const std::string& n) { return scratch_->path(n); }

	static inline Scratch* scratch_ = nullptr;
	static inline bool ok_ = false;
};

}  // namespace aligncli

#endif  // TOVRA_TESTS_ALIGN_CLI_UTIL_H_
