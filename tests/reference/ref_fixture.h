// Scratch directory, file helpers and a FASTA scanner driver shared by the
// packed-reference tests.
#ifndef TOVRA_TESTS_REF_FIXTURE_H_
#define TOVRA_TESTS_REF_FIXTURE_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "ds.h"
#include "filebuf.h"
#include "ref_read.h"
#include "support/temp_dir.h"

// The shared scratch-directory fixture, under the name these tests use.
typedef test_support::TempDirTest ScratchDir;

// FileBufs over in-memory FASTA texts, owned together with their streams.
class FastaInputs {
public:
	explicit FastaInputs(const std::vector<std::string>& texts) {
		for (const std::string& t : texts) streams_.push_back(new std::istringstream(t));
		for (std::istringstream* s : streams_) {
			bufs_.push_back(new FileBuf(s));
			list_.push_back(bufs_.back());
		}
	}
	~FastaInputs() {
		for (FileBuf* b : bufs_) delete b;
		for (std::istringstream* s : streams_) delete s;
	}
	EList<FileBuf*>& list() { return list_; }

private:
	std::vector<std::istringstream*> streams_;
	std::vector<FileBuf*> bufs_;
	EList<FileBuf*> list_;
};

inline std::vector<RefRecord> toVector(const EList<RefRecord>& l) {
	std::vector<RefRecord> v;
	for (size_t i = 0; i < l.size(); i++) v.push_back(l[i]);
	return v;
}

inline void fromVector(const std::vector<RefRecord>& v, EList<RefRecord>& l) {
	l.clear();
	for (const RefRecord& r : v) l.push_back(r);
}

inline std::ostream& operator<<(std::ostream& o, const RefRecord& r) {
	return o << "(" << r.off << ", " << r.len << ", " << (r.first ? "first" : "-") << ")";
}

// A random FASTA text: gaps at both ends and inside, empty and all-gap
// sequences, lower case, IUPAC letters, CRLF line ends.
inline std::string randomFasta(std::mt19937& rng, int nseq) {
	const char* bases = "ACGTacgt";
	const char* gaps = "NnRYKMSWBDHVX-";
	std::string s;
	for (int i = 0; i < nseq; i++) {
		const char* nl = rng() % 3 == 0 ? "\r\n" : "\n";
		s += ">seq" + std::to_string(i) + nl;
		int kind = rng() % 6;
		if (kind == 0) continue;  // empty sequence
		int len = 1 + rng() % 400;
		for (int j = 0; j < len; j++) {
			if (kind == 1 || rng() % 6 == 0) {  // kind 1: gaps only
				int run = 1 + rng() % 15;
				for (int k = 0; k < run; k++) s += gaps[rng() % 14];
			} else {
				s += bases[rng() % 8];
			}
			if (rng() % 50 == 0) s += nl;
		}
		s += nl;
	}
	return s;
}

#endif
