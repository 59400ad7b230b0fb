#ifndef TOVRA_TESTS_PAT_TEST_UTIL_H_
#define TOVRA_TESTS_PAT_TEST_UTIL_H_

// Helpers for the read-input tests: temporary read files, building sources
// from std::vector lists, draining a pair source into plain records, and
// checking that a call fails with the integer 1 and a message.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pat.h"
#include "support/temp_dir.h"

struct Got {
	std::string name, seq, qual;
	std::string name2, seq2, qual2;
	uint64_t id = 0;
	int mate = 0;
	bool paired = false;
	char filter = '?';
	std::string raw;
};

inline std::string dnaLetters(const ReadDna& s) {
	std::string out;
	for (size_t i = 0; i < s.length(); i++) out += "ACGTN"[(int)s[i]];
	return out;
}

inline std::string str(const ReadStr& s) {
	return std::string(s.buf() == nullptr ? "" : s.buf(), s.length());
}

// Writes content to a fresh file of the program's scratch directory (gone
// when the program ends) and returns its path.
inline std::string tmpFile(const std::string& content) {
	static test_support::TempDir dir("tovra_reads");
	static std::atomic<int> count(0);
	const std::string path = dir.path(std::to_string(count++));
	test_support::writeFile(path, content);
	return path;
}

inline EList<std::string> elist(const std::vector<std::string>& v) {
	EList<std::string> l;
	for (const auto& s : v) l.push_back(s);
	return l;
}

inline PairedPatternSource* setupSources(const PatternParams& p, const std::vector<std::string>& singles,
                                         const std::vector<std::string>& m1 = {},
                                         const std::vector<std::string>& m2 = {},
                                         const std::vector<std::string>& m12 = {}) {
	EList<std::string> none;
	return PairedPatternSource::setupPatternSources(elist(singles), elist(m1), elist(m2), elist(m12), none, none,
	                                                none, p, false);
}

inline Got toGot(const PatternSourcePerThread& ps, bool paired) {
	Got g;
	g.name = str(ps.bufa().name);
	g.seq = dnaLetters(ps.bufa().patFw);
	g.qual = str(ps.bufa().qual);
	g.name2 = str(ps.bufb().name);
	g.seq2 = dnaLetters(ps.bufb().patFw);
	g.qual2 = str(ps.bufb().qual);
	g.id = ps.rdid();
	g.mate = ps.bufa().mate;
	g.paired = paired;
	g.filter = ps.bufa().filter;
	g.raw = str(ps.bufa().rawRecord);
	return g;
}

// Every record of the source, in order, through one per-thread source.
inline std::vector<Got> drain(PairedPatternSource& src) {
	std::vector<Got> out;
	WrappedPatternSourcePerThread ps(src);
	while (true) {
		bool success = false, done = false, paired = false;
		ps.nextReadPair(success, done, paired, false);
		if (!success && done) break;
		if (success) out.push_back(toGot(ps, paired));
	}
	return out;
}

inline std::vector<Got> readAll(const PatternParams& p, const std::vector<std::string>& singles,
                                const std::vector<std::string>& m1 = {}, const std::vector<std::string>& m2 = {},
                                const std::vector<std::string>& m12 = {}) {
	std::unique_ptr<PairedPatternSource> src(setupSources(p, singles, m1, m2, m12));
	return drain(*src);
}

// Runs f, expects it to throw 1, and returns what it wrote to stderr.
inline std::string errorOf(const std::function<void()>& f) {
	testing::internal::CaptureStderr();
	bool threw = false;
	try {
		f();
	} catch (int e) {
		threw = (e == 1);
	}
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(threw) << "no error; stderr: " << err;
	return err;
}

// Runs f and returns what it wrote to stderr.
inline std::string stderrOf(const std::function<void()>& f) {
	testing::internal::CaptureStderr();
	f();
	return testing::internal::GetCapturedStderr();
}

#endif  // TOVRA_TESTS_PAT_TEST_UTIL_H_
