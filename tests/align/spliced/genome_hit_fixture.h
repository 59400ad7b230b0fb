// A packed reference built from given sequences, the aligner's default
// scoring scheme, an empty splice-site database and read and hit builders,
// shared by the genome-hit tests.
#ifndef TOVRA_TESTS_GENOME_HIT_FIXTURE_H_
#define TOVRA_TESTS_GENOME_HIT_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "genome_hit.h"
#include "per_read_metrics.h"
#include "random_source.h"
#include "read.h"
#include "ref_write.h"
#include "reference.h"
#include "reference/ref_fixture.h"
#include "scoring.h"
#include "splice_site.h"
#include "splice_site_prob.h"

typedef GenomeHit<uint32_t> Hit;

// Packed reference of named sequences (letters ACGTN) in a scratch directory.
class TestGenome {
public:
	explicit TestGenome(const std::vector<std::pair<std::string, std::string> >& seqs) {
		char tmpl[] = "/tmp/tovra_ghit_XXXXXX";
		if (mkdtemp(tmpl) == nullptr) abort();
		dir_ = tmpl;
		std::string fasta;
		for (const auto& s : seqs) {
			fasta += ">" + s.first + "\n";
			for (size_t i = 0; i < s.second.size(); i += 60) fasta += s.second.substr(i, 60) + "\n";
			names_.push_back(s.first);
			seqs_.push_back(s.second);
		}
		FastaInputs in({fasta});
		EList<RefRecord> szs;
		szsFromFasta(in.list(), dir_ + "/g", false,
		                               RefReadInParams(false, 0, false, false), szs, false);
		ref_.reset(new BitPairReference(dir_ + "/g"));
	}

	~TestGenome() {
		ref_.reset();
		std::string cmd = "rm -rf '" + dir_ + "'";
		if (system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
	}

	const BitPairReference& ref() const { return *ref_; }
	const EList<std::string>& names() const { return names_; }
	const std::string& seq(size_t i) const { return seqs_[i]; }

private:
	std::string dir_;
	EList<std::string> names_;
	std::vector<std::string> seqs_;
	std::unique_ptr<BitPairReference> ref_;
};

// The aligner's default end-to-end scheme: mismatches 6..2 by quality, N 1,
// gaps 5+3k on both sides, splices 0 and 3 plus the log intron penalty.
inline Scoring defaultScoring(int penCanSplice = 0, int penNoncanSplice = 3) {
	SimpleFunc scoreMin, nCeil, intron;
	scoreMin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.2);
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
	intron.init(SIMPLE_FUNC_LOG, -8.0, 1.0);
	return Scoring(0, COST_MODEL_QUALITY, 6, 2, scoreMin, nCeil, COST_MODEL_CONSTANT, 1, false, 5,
	               5, 3, 3, 4, penCanSplice, penNoncanSplice, &intron);
}

// Edits as a hit holds them, letters for the characters.
inline Edit mmEdit(uint32_t p, char ref, char rd) { return Edit(p, ref, rd, EDIT_TYPE_MM, true); }
inline Edit readGapEdit(uint32_t p, char ref) { return Edit(p, ref, '-', EDIT_TYPE_READ_GAP, true); }
inline Edit refGapEdit(uint32_t p, char rd) { return Edit(p, '-', rd, EDIT_TYPE_REF_GAP, true); }
inline Edit spliceEdit(uint32_t p, uint32_t len, uint8_t dir = SPL_FW, uint32_t donor = 0,
                       uint32_t acceptor = 0) {
	Edit e(p, 0, 0, EDIT_TYPE_SPL, len, dir, false);
	e.donorFlank = donor;
	e.acceptorFlank = acceptor;
	return e;
}

inline EditList editList(const std::vector<Edit>& v) {
	EditList l;
	for (const Edit& e : v) l.push_back(e);
	return l;
}

// A read of the given letters with quality quals (all 'I' when empty).
inline void makeRead(Read& rd, const std::string& bases, const std::string& quals = "") {
	rd.reset();
	rd.patFw.installChars(bases);
	const std::string q = quals.empty() ? std::string(bases.size(), 'I') : quals;
	rd.qual.install(q.c_str(), q.size());
	rd.finalize();
}

inline std::string revcomp(const std::string& s) {
	std::string r(s.rbegin(), s.rend());
	for (char& c : r) {
		switch (c) {
			case 'A': c = 'T'; break;
			case 'C': c = 'G'; break;
			case 'G': c = 'C'; break;
			case 'T': c = 'A'; break;
			default: break;
		}
	}
	return r;
}

// Two-bit code of a string of ACGT, first base highest.
inline uint32_t flankCode(const std::string& s) {
	uint32_t c = 0;
	for (char ch : s) c = (c << 2) | (uint32_t)std::string("ACGT").find(ch);
	return c;
}

// The reference a hit's edits imply, spelled from its read bases and edits,
// as letters; splices contribute nothing. An oracle independent of repOk.
inline std::string impliedReference(const Hit& h, const Read& rd) {
	const ReadDna& seq = h.fw() ? rd.patFw : rd.patRc;
	std::string out;
	const EditList& ed = h.edits();
	size_t ei = 0;
	for (uint32_t p = 0; p < h.len(); p++) {
		bool inserted = false, mismatched = false;
		while (ei < ed.size() && ed[ei].pos == p) {
			const Edit& e = ed[ei++];
			if (e.isReadGap()) out += (char)e.chr;
			if (e.isRefGap()) inserted = true;
			if (e.isMismatch()) {
				out += (char)e.chr;
				mismatched = true;
			}
		}
		if (!inserted && !mismatched) out += "ACGTN"[(int)seq[h.rdoff() + p]];
	}
	return out;
}

// The reference bases a hit covers, its introns skipped.
inline std::string coveredReference(const Hit& h, const std::string& refSeq) {
	std::string out;
	uint64_t pieceStart = h.refoff();
	const EditList& ed = h.edits();
	int64_t delta = 0;  // read gaps minus reference gaps so far
	uint64_t intronSum = 0;
	for (size_t i = 0; i < ed.size(); i++) {
		if (ed[i].isReadGap()) delta++;
		if (ed[i].isRefGap()) delta--;
		if (ed[i].isSpliced()) {
			uint64_t end = h.refoff() + ed[i].pos + delta + intronSum;
			out += refSeq.substr(pieceStart, end - pieceStart);
			intronSum += ed[i].splLen;
			pieceStart = end + ed[i].splLen;
		}
	}
	uint64_t end = h.refoff() + h.len() + delta + intronSum;
	out += refSeq.substr(pieceStart, end - pieceStart);
	return out;
}

#endif  // TOVRA_TESTS_GENOME_HIT_FIXTURE_H_
