#ifndef TOVRA_REF_JOIN_H_
#define TOVRA_REF_JOIN_H_

// The joined text of an index and the tables that describe what it leaves
// out: the sequence count and lengths, the fragment table and the names.
// A FASTA sequence without any base (empty, or gaps only) is not a sequence
// of the index: it takes no number, name, length or fragment, and its gap
// characters count towards no other sequence (refSeqHasBases).

#include <cstdint>
#include <ostream>
#include <string>

#include "ds.h"
#include "filebuf.h"
#include "index_word_out.h"
#include "ref_read.h"

// Sum of the stretch lengths, exact.
uint64_t joinedLength(const EList<RefRecord>& szs);

// The same in the index word (a 16-bit sum wraps).
template <typename index_t>
index_t joinedLen(const EList<RefRecord>& szs) {
	index_t n = 0;
	for (size_t i = 0; i < szs.size(); i++) n = (index_t)(n + szs[i].len);
	return n;
}

// Sequences of the index and fragments (records with bases) of szs.
void countSeqsAndFrags(const EList<RefRecord>& szs, uint32_t& nPat, uint32_t& nFrag);

// Length of each sequence of the index, gaps included, in input order;
// plen is resized to nPat. A length beyond 32 bits prints a message and
// throws 1.
void seqLengths(const EList<RefRecord>& szs, EList<uint32_t>& plen);

// Reads every input again, from its start, storing the joined text into
// ret (sized to joinedLength(szs) by the caller) and, when names is given,
// appending one name per sequence of the index (its number in decimal when
// the name line is empty). Records that differ from szs print a message and
// throw 1. Each input is rewound at its end.
template <typename TStr>
void readJoinedText(EList<FileBuf*>& l, const EList<RefRecord>& szs, const RefReadInParams& rp,
                    TStr& ret, EList<std::string>* names);

// The name the index gives a sequence of the index: its name line, or its
// number among the sequences of the index in decimal when that is empty.
std::string indexRefName(const std::string& nameLine, uint32_t seq);

// A sequence of the index as the inputs name it.
struct IndexRefName {
	std::string name;  // as the index stores it (indexRefName)
	bool numbered;     // its name line was empty
	size_t input;      // the input that holds it
};

// The names that readJoinedText gives, read from the inputs alone, before
// any size scan and without storing a base: one entry per sequence of the
// index, in order. Each input is read from its start and rewound at its end.
void readIndexRefNames(EList<FileBuf*>& l, const RefReadInParams& rp, EList<IndexRefName>& out);

// One fragment triple (joined offset, sequence number, offset in the
// sequence) per fragment of szs, in index words. With reverse 1, szs are
// the records of the reversed text and each triple is mirrored back to its
// forward sequence number and the forward offset of its leftmost base.
template <typename index_t>
void writeFragmentTable(const EList<RefRecord>& szs, std::ostream& os, int reverse, index_t nPat,
                        const index_t* plen, bool bigEndianOut) {
	index_t joinedOff = 0, seqOff = 0;
	index_t seqs = 0;
	bool inSeq = false;
	for (size_t i = 0; i < szs.size(); i++) {
		const RefRecord& r = szs[i];
		if (r.first) {
			inSeq = refSeqHasBases(szs, i);
			if (inSeq) {
				seqs++;
				seqOff = 0;
			}
		}
		if (!inSeq) continue;
		seqOff = (index_t)(seqOff + r.off);
		if (r.len == 0) continue;
		assert_leq(seqs, nPat);
		index_t seq = (index_t)(seqs - 1);
		index_t off = seqOff;
		if (reverse == 1) {
			seq = (index_t)(nPat - seqs);
			assert_leq((uint64_t)seqOff + r.len, (uint64_t)plen[seq]);
			off = (index_t)(plen[seq] - (seqOff + r.len));
		}
		writeIndex<index_t>(os, joinedOff, bigEndianOut);
		writeIndex<index_t>(os, seq, bigEndianOut);
		writeIndex<index_t>(os, off, bigEndianOut);
		joinedOff = (index_t)(joinedOff + r.len);
		seqOff = (index_t)(seqOff + r.len);
	}
}

#endif
