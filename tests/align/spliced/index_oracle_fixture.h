// A hierarchical index and its packed reference over given sequences, written
// by the test-only index writer, with brute-force oracles over the same text:
// shared by the spliced-aligner tests.
#ifndef TOVRA_TESTS_INDEX_ORACLE_FIXTURE_H_
#define TOVRA_TESTS_INDEX_ORACLE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "align/spliced/genome_hit_fixture.h"
#include "alphabet.h"
#include "hier_idx.h"
#include "index/index_test_util.h"
#include "ref_write.h"
#include "spliced_aligner.h"

typedef SplicedAligner<uint32_t, uint16_t> Aligner;

// The index files (global, and local windows unless told otherwise) and the
// packed reference of one base name in a scratch directory.
class IndexedGenome {
public:
	IndexedGenome(const std::vector<naive::Ref>& refs, int ftabChars, bool locals = true,
	              int localFtabChars = 6, int offRate = 3) {
		initializeCntLut();
		char tmpl[] = "/tmp/tovra_spliced_XXXXXX";
		if (mkdtemp(tmpl) == nullptr) abort();
		dir_ = tmpl;
		const std::string base = dir_ + "/g";
		naive::Options opt;
		opt.ftabChars = ftabChars;
		opt.localFtabChars = localFtabChars;
		opt.offRate = offRate;
		opt.locals = locals;
		written_ = naive::writeIndex(base, refs, opt);
		std::string fasta;
		for (const naive::Ref& r : refs) {
			fasta += ">" + r.name + "\n";
			for (size_t i = 0; i < r.seq.size(); i += 60) fasta += r.seq.substr(i, 60) + "\n";
			seqs_.push_back(r.seq);
		}
		FastaInputs in({fasta});
		EList<RefRecord> szs;
		szsFromFasta(in.list(), base, false, RefReadInParams(false, 0, false, false), szs, false);
		ref_.reset(new BitPairReference(base, false, false, nullptr, nullptr, false, false, false,
		                                false, false, false));
		if (locals) {
			hier_.reset(new HierEbwt<>(base, IndexLoadParams()));
			hier_->loadIntoMemory(0, -1, true, true, true, true, false);
		} else {
			IndexLoadParams lp;
			lp.color = -1;
			global_.reset(new Ebwt<uint32_t>(base, lp));
			global_->readIntoMemory(-1, -1, true, true, true, false, nullptr, false, true, false);
		}
	}

	~IndexedGenome() {
		hier_.reset();
		global_.reset();
		ref_.reset();
		std::string cmd = "rm -rf '" + dir_ + "'";
		if (system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
	}

	const Ebwt<uint32_t>& global() const {
		return hier_ ? static_cast<const Ebwt<uint32_t>&>(*hier_) : *global_;
	}
	const HierEbwt<>& hier() const { return *hier_; }
	const BitPairReference& ref() const { return *ref_; }
	const std::string& seq(size_t i) const { return seqs_[i]; }
	const naive::Written& written() const { return written_; }

private:
	std::string dir_;
	naive::Written written_;
	std::vector<std::string> seqs_;
	std::unique_ptr<BitPairReference> ref_;
	std::unique_ptr<HierEbwt<> > hier_;
	std::unique_ptr<Ebwt<uint32_t> > global_;
};

// Every offset at which pat occurs in s (overlaps included).
inline std::vector<size_t> occurrences(const std::string& s, const std::string& pat) {
	std::vector<size_t> out;
	if (pat.empty()) return out;
	for (size_t p = s.find(pat); p != std::string::npos; p = s.find(pat, p + 1)) out.push_back(p);
	return out;
}

// Occurrences of pat in all sequences, not crossing an N.
inline size_t countIn(const std::vector<std::string>& seqs, const std::string& pat) {
	size_t n = 0;
	for (const std::string& s : seqs) n += occurrences(s, pat).size();
	return n;
}

// Letters of a base-code string.
inline std::string letters(const ReadDna& d) {
	std::string s;
	for (size_t i = 0; i < d.length(); i++) s += "ACGTN"[(int)d[i]];
	return s;
}

// The counters the searches add to, with a random source.
struct SearchCounters {
	WalkMetrics wlm;
	PerReadMetrics prm;
	HIMetrics him;
	RandomSource rnd;
	SearchCounters() { rnd.init(7); }
};

#endif  // TOVRA_TESTS_INDEX_ORACLE_FIXTURE_H_
