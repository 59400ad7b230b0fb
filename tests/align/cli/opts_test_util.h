#ifndef TOVRA_TESTS_OPTS_TEST_UTIL_H_
#define TOVRA_TESTS_OPTS_TEST_UTIL_H_

// Runs the aligner's option reset and parser on an argument list, capturing
// what it writes to standard output and standard error and how it ends.

#include <getopt.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aligner_opts.h"

// Swaps a stream's buffer for a string buffer for the guard's lifetime.
class StreamCapture {
public:
	explicit StreamCapture(std::ostream& s) : s_(s), old_(s.rdbuf(buf_.rdbuf())) {}
	~StreamCapture() { s_.rdbuf(old_); }
	std::string str() const { return buf_.str(); }

private:
	std::ostream& s_;
	std::ostringstream buf_;
	std::streambuf* old_;
};

// The process-wide lists keep their storage for the life of the process;
// take it before the first test so that per-test memory tallies balance.
class ProcessListsEnvironment : public testing::Environment {
public:
	void SetUp() override {
		StrList* lists[] = {&mates1, &mates2, &mates12, &queries, &qualities, &qualities1, &qualities2, &presetList};
		for (StrList* l : lists) l->ensure(0);
		extra_opts.ensure(0);
	}
};

inline testing::Environment* const kProcessListsEnvironment =
    testing::AddGlobalTestEnvironment(new ProcessListsEnvironment);

struct ParseRun {
	int status = -1;  // -1: returned normally; otherwise the thrown integer
	std::string out;
	std::string err;
	std::vector<std::string> positional;
};

inline ParseRun runParse(const std::vector<std::string>& args) {
	std::vector<std::string> store;
	store.push_back("tovra-align");
	store.insert(store.end(), args.begin(), args.end());
	std::vector<const char*> argv;
	for (const std::string& s : store) argv.push_back(s.c_str());
	argv.push_back(nullptr);
	ParseRun r;
	StreamCapture out(std::cout);
	StreamCapture err(std::cerr);
	resetOptions();
	try {
		parseOptions((int)store.size(), argv.data());
		for (int i = optind; i < (int)store.size(); i++) r.positional.push_back(argv[i]);
	} catch (int n) {
		r.status = n;
	}
	r.out = out.str();
	r.err = err.str();
	return r;
}

inline std::string readFile(const std::string& path) {
	std::ifstream in(path, std::ios::binary);
	std::ostringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

inline std::string usageGolden() {
	return readFile(std::string(TOVRA_TEST_DATA) + "/align/usage.txt");
}

// The warning printUsage adds on standard error when no wrapper is named.
inline std::string directRunWarning() {
	return "\n*** Warning ***\n'tovra-align' was run directly.  It is recommended that you run the wrapper "
	       "script 'tovra' instead.\n\n";
}

// The line every run without --quiet ends with in a build with assertions;
// a release build does not claim to run in debug mode.
inline std::string debugModeWarning() {
#ifndef NDEBUG
	return "Warning: Running in debug mode.  Please use debug mode only for diagnosing errors, and not for "
	       "typical use of TOVRA.\n";
#else
	return "";
#endif
}

#endif  // TOVRA_TESTS_OPTS_TEST_UTIL_H_
