#ifndef TOVRA_REF_READ_H_
#define TOVRA_REF_READ_H_

// Reference records: a FASTA sequence described as runs of gap characters
// each followed by one stretch of unambiguous bases, and the scanner that
// produces them while streaming the bases to the packed-base writer
// (bitpair_out.h).

#include <cstdint>
#include <ostream>
#include <utility>

#include "ds.h"
#include "filebuf.h"

class BitpairOutFileBuf;

// One stretch of a reference after a gap.
struct RefRecord {
	RefRecord() : off(0), len(0), first(false) {}
	RefRecord(uint32_t off_, uint32_t len_, bool first_) : off(off_), len(len_), first(first_) {}

	// Reads one 9-byte serialized record at the descriptor's position.
	RefRecord(int fd, bool swap);

	// Writes the 9-byte serialized form with its words in the wanted order.
	void write(std::ostream& out, bool bigEndian) const;

	bool operator==(const RefRecord& o) const {
		return off == o.off && len == o.len && first == o.first;
	}
	bool operator!=(const RefRecord& o) const { return !(*this == o); }

	uint32_t off;  // gap positions before the stretch
	uint32_t len;  // bases in the stretch
	bool first;    // the record begins a new sequence
};

// How one build pass reads its references.
struct RefReadInParams {
	RefReadInParams(bool col, int32_t r, bool nsToA, bool bisulf)
	    : color(col), reverse(r), nsToAs(nsToA), bisulfite(bisulf) {}

	bool color;       // colour-space reading
	int32_t reverse;  // 0 forward, 1 whole text reversed, 2 each stretch reversed
	bool nsToAs;      // ambiguous characters inside a stretch read as A
	bool bisulfite;   // C read as T inside a stretch
};

// Reads the next record of `in`; `first` is true on the first call for an
// input. Every base of the stretch goes to `bpout` when given. Bad input
// prints a message and throws 1.
RefRecord fastaRefReadSize(FileBuf& in, const RefReadInParams& rparms, bool first,
                           BitpairOutFileBuf* bpout);

// Scans every input in order, appending its records to `recs` and adding the
// number of sequence starts to `numSeqs`; rewinds each input. Returns the
// number of bases and the number of positions (gaps included).
std::pair<uint64_t, uint64_t> fastaRefReadSizes(EList<FileBuf*>& in, EList<RefRecord>& recs,
                                                const RefReadInParams& rparms,
                                                BitpairOutFileBuf* bpout, int& numSeqs);

// Fills `dst` with the records of the reversed text of `src`: sequences in
// reverse order, each read backwards. Unless `recursive`, a checked build
// verifies that reversing again gives `src`.
void reverseRefRecords(const EList<RefRecord>& src, EList<RefRecord>& dst, bool recursive = false,
                       bool verbose = false);

// True when the sequence whose first record is src[i] has at least one base.
// Sequences without any base take no reference number anywhere.
bool refSeqHasBases(const EList<RefRecord>& recs, size_t i);

#endif
