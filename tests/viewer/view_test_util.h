#ifndef TOVRA_TESTS_VIEW_TEST_UTIL_H_
#define TOVRA_TESTS_VIEW_TEST_UTIL_H_

// Shared by the inspector tests: a scratch directory, indexes written from a
// FASTA text (FM index by the naive writer, packed reference by the
// reference layer), the FASTA the inspector should print, and a runner for
// the tovra-inspect binary.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alphabet.h"
#include "filebuf.h"
#include "index/naive_index_writer.h"
#include "reference/ref_fixture.h"
#include "ref_write.h"
#include "reference.h"

namespace inspect_test {

// Name line and sequence lines of every record, carriage returns dropped.
inline std::vector<naive::Ref> parseFasta(const std::string& text) {
	std::vector<naive::Ref> refs;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line)) {
		if (!line.empty() && line.back() == '\r') line.pop_back();
		if (!line.empty() && line[0] == '>') {
			refs.push_back(naive::Ref{line.substr(1), ""});
		} else if (!refs.empty()) {
			refs.back().seq += line;
		}
	}
	return refs;
}

// Upper-case ACGT stay, every other letter is N.
inline std::string normalized(const std::string& seq) {
	std::string out;
	for (char c : seq) {
		const char u = (char)toupper((unsigned char)c);
		out += (u == 'A' || u == 'C' || u == 'G' || u == 'T') ? u : 'N';
	}
	return out;
}

inline bool hasBase(const std::string& seq) { return normalized(seq).find_first_not_of('N') != std::string::npos; }

// The FASTA of every sequence with a base, lines of `lineLen` letters
// (0: the whole sequence on one line).
inline std::string expectedFasta(const std::vector<naive::Ref>& refs, uint64_t lineLen) {
	std::string out;
	for (const naive::Ref& r : refs) {
		if (!hasBase(r.seq)) continue;
		const std::string s = normalized(r.seq);
		out += ">" + r.name + "\n";
		if (lineLen == 0) {
			out += s + "\n";
			continue;
		}
		for (size_t i = 0; i < s.size(); i += lineLen) out += s.substr(i, lineLen) + "\n";
	}
	return out;
}

struct RunResult {
	int status;
	std::string out, err;
};

inline std::string quoted(const std::string& s) {
	std::string q = "'";
	for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return q + "'";
}

// Scratch directory and file helpers of the reference tests, plus indexes
// written from FASTA and a runner for the program.
class InspectDir : public ScratchDir {
protected:
	void SetUp() override {
		initializeCntLut();
		ScratchDir::SetUp();
	}

	// Writes base.1/.2/.5/.6 (and the mirror base.rev.* when asked) from the
	// FASTA text, and base.3/.4 from the same text through the FASTA scanner.
	std::vector<naive::Ref> writeIndex(const std::string& base, const std::string& fasta,
	                                   bool mirror = true, naive::Options opt = naive::Options()) {
		const std::vector<naive::Ref> refs = parseFasta(fasta);
		naive::writeIndex(base, refs, opt);
		if (mirror) {
			naive::Options rev = opt;
			rev.entireReverse = true;
			naive::writeIndex(base + ".rev", refs, rev);
		}
		std::istringstream is(fasta);
		FileBuf fb(&is);
		EList<FileBuf*> inputs;
		inputs.push_back(&fb);
		EList<RefRecord> szs;
		szsFromFasta(inputs, base, false, RefReadInParams(false, 0, false, false), szs, false);
		return refs;
	}

	// Runs tovra-inspect with the arguments in dir, with ZORLEN2_INDEXES set
	// to indexDir (unset when empty).
	RunResult runInspect(const std::string& dir, const std::vector<std::string>& args,
	                     const std::string& indexDir = "") const {
		std::string cmd = "cd " + quoted(dir) + " && ";
		cmd += indexDir.empty() ? "unset ZORLEN2_INDEXES; " : "ZORLEN2_INDEXES=" + quoted(indexDir) + " ";
		cmd += quoted(std::string(TOVRA_BIN_DIR) + "/tovra-inspect");
		for (const std::string& a : args) cmd += " " + quoted(a);
		cmd += " >" + quoted(path(".stdout")) + " 2>" + quoted(path(".stderr"));
		const int rc = system(cmd.c_str());
		RunResult r;
		r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
		r.out = readFile(path(".stdout"));
		r.err = readFile(path(".stderr"));
		return r;
	}
};

}  // namespace inspect_test

#endif
