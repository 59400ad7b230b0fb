/*
 * Turns the records of a size scan into counts and lengths, and reads the inputs themselves for
 * the joined text and the names. Numbering agrees between the functions because a sequence takes a
 * number only if it has a base: those working from records ask refSeqHasBases, while
 * readIndexRefNames, which has no records to look ahead in, waits for the first stretch with
 * bases. readJoinedText steps through the scanned records beside the inputs, so that a record that
 * differs throws before the text and the tables can drift apart.
 */
#include "ref_join.h"

#include <iostream>

#include "fasta_appender.h"
#include "s2b_dna_string.h"
#include "sstring.h"

uint64_t joinedLength(const EList<RefRecord>& szs) {
	uint64_t n = 0;
	for (size_t i = 0; i < szs.size(); i++) n += szs[i].len;
	return n;
}

void countSeqsAndFrags(const EList<RefRecord>& szs, uint32_t& nPat, uint32_t& nFrag) {
	nPat = nFrag = 0;
	for (size_t i = 0; i < szs.size(); i++) {
		if (szs[i].first && refSeqHasBases(szs, i)) nPat++;
		if (szs[i].len > 0) nFrag++;
	}
}

void seqLengths(const EList<RefRecord>& szs, EList<uint32_t>& plen) {
	plen.clear();
	uint64_t cur = 0;
	bool inSeq = false;
	for (size_t i = 0; i < szs.size(); i++) {
		const RefRecord& r = szs[i];
		if (r.first) {
			// A sequence's length is complete only when the next one begins, so it is stored here,
			// and after the loop for the last. Records (off 2, len 5, first) and (off 3, len 4)
			// give 2 + 5 + 3 + 4 = 14.
			if (inSeq) plen.push_back((uint32_t)cur);
			inSeq = refSeqHasBases(szs, i);
			cur = 0;
		}
		if (!inSeq) continue;
		cur += (uint64_t)r.off + r.len;
		// The sum is kept in 64 bits so that an excess is caught here; the casts to 32 bits would
		// silently wrap it.
		if (cur > 0xffffffffu) {
			std::cerr << "Error: Reference sequence has more than 2^32-1 characters!" << std::endl;
			throw 1;
		}
	}
	if (inSeq) plen.push_back((uint32_t)cur);
}

static void recordMismatch(size_t input, size_t rec, const RefRecord& got, const RefRecord* want) {
	std::cerr << "Error: the second reading of reference input " << (input + 1)
	          << " disagrees with its size scan at record " << (rec + 1) << ": read (" << got.off
	          << ", " << got.len << (got.first ? ", first)" : ")");
	if (want != nullptr) {
		std::cerr << ", scanned (" << want->off << ", " << want->len
		          << (want->first ? ", first)" : ")");
	} else {
		std::cerr << ", scanned nothing more";
	}
	std::cerr << ". Were the inputs changed while being indexed?" << std::endl;
	throw 1;
}

std::string indexRefName(const std::string& nameLine, uint32_t seq) {
	return nameLine.empty() ? std::to_string(seq) : nameLine;
}

void readIndexRefNames(EList<FileBuf*>& l, const RefReadInParams& rp, EList<IndexRefName>& out) {
	const RefReadInParams rparms = rp;
	DiscardedText none;
	size_t dstoff = 0;
	uint32_t seqs = 0;
	std::string line, seqLine;
	for (size_t i = 0; i < l.size(); i++) {
		bool first = true;
		// The FASTA sequence being read has not yet shown a base: it becomes a
		// sequence of the index at its first one.
		bool pending = false;
		while (!l[i]->eof()) {
			line.clear();
			RefRecord rec = fastaRefReadAppend(*l[i], first, none, dstoff, rparms, &line);
			first = false;
			if (rec.first) {
				pending = true;
				// The name line is kept apart because line is cleared for each record, and the
				// first base may come only in a later record than the one that begins the
				// sequence.
				seqLine = line;
			}
			if (pending && rec.len > 0) {
				IndexRefName n;
				n.name = indexRefName(seqLine, seqs++);
				n.numbered = seqLine.empty();
				n.input = i;
				out.push_back(n);
				pending = false;
			}
		}
		l[i]->reset();
	}
}

template <typename TStr>
void readJoinedText(EList<FileBuf*>& l, const EList<RefRecord>& szs, const RefReadInParams& rp,
                    TStr& ret, EList<std::string>* names) {
	const RefReadInParams rparms = rp;
	size_t dstoff = 0;
	size_t k = 0;  // next record of szs
	uint32_t seqs = 0;
	std::string name;
	for (size_t i = 0; i < l.size(); i++) {
		bool first = true;
		while (!l[i]->eof()) {
			name.clear();
			RefRecord rec =
			    fastaRefReadAppend(*l[i], first, ret, dstoff, rparms, names ? &name : nullptr);
			first = false;
			// The size scan drops records holding nothing that begin no sequence.
			if (rec.off == 0 && rec.len == 0 && !rec.first) continue;
			if (k >= szs.size()) recordMismatch(i, k, rec, nullptr);
			if (rec != szs[k]) recordMismatch(i, k, rec, &szs[k]);
			if (rec.first && refSeqHasBases(szs, k)) {
				if (names != nullptr) names->push_back(indexRefName(name, seqs));
				seqs++;
			}
			// Records skipped above do not get here, so szs[k] stays the partner of the next
			// record that counts.
			k++;
		}
		l[i]->reset();
	}
	// Inputs that end early can match the scan in every record they still have; only the count
	// shows the loss.
	if (k != szs.size()) {
		std::cerr << "Error: the second reading of the reference inputs ended after " << k
		          << " records, but their size scan found " << szs.size()
		          << ". Were the inputs changed while being indexed?" << std::endl;
		throw 1;
	}
	if (dstoff != ret.length()) {
		std::cerr << "Error: the second reading of the reference inputs gave " << dstoff
		          << " bases, but their size scan counted " << ret.length() << std::endl;
		throw 1;
	}
}

// The template's body is in this source file, so other files can link only to the text types
// instantiated here.
template void readJoinedText<SString<char> >(EList<FileBuf*>&, const EList<RefRecord>&,
                                             const RefReadInParams&, SString<char>&,
                                             EList<std::string>*);
template void readJoinedText<S2bDnaString>(EList<FileBuf*>&, const EList<RefRecord>&,
                                           const RefReadInParams&, S2bDnaString&,
                                           EList<std::string>*);
