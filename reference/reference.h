#ifndef TOVRA_REFERENCE_H_
#define TOVRA_REFERENCE_H_

// The packed reference: the unambiguous stretches of every reference packed
// two bits per base (base name + ".4.zr2"), with the records that place each
// stretch behind its gap (base name + ".3.zr2"). Loaded once, then read by
// any number of threads without locks.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "ds.h"
#include "filebuf.h"
#include "ref_load_params.h"
#include "ref_read.h"
#include "sstring.h"

class BitPairReference {
public:
	explicit BitPairReference(const std::string& base, const RefLoadParams& p = RefLoadParams());
	~BitPairReference();

	BitPairReference(const BitPairReference&) = delete;
	BitPairReference& operator=(const BitPairReference&) = delete;

	// Code 0-3 of the base at toff of reference tidx; 4 in a gap or beyond.
	int getBase(uint64_t tidx, uint64_t toff) const;

	// Codes of positions toff .. toff+count-1, one byte each, starting at the
	// returned byte offset of dest (at most 7; every byte before it is N).
	// dest needs room for count + 7 bytes. scratch serves a sampled self-check.
	int getStretch(uint32_t* dest, uint64_t tidx, uint64_t toff, uint64_t count,
	               SStringExpandable<uint32_t, 1024, 2>& scratch) const;

	// The same codes from byte 0 of dest, base by base; returns 0.
	int getStretchNaive(uint32_t* dest, uint64_t tidx, uint64_t toff, uint64_t count) const;

	bool loaded() const { return isLoaded_; }
	uint32_t numRefs() const { return numRefs_; }

	// Length of reference tidx, gaps included.
	uint32_t approxLen(uint64_t tidx) const {
		assert_lt(tidx, numRefs_);
		return refLengths_[tidx];
	}

	// The records of reference tidx in order, k below recordCount(tidx).
	uint32_t recordCount(uint64_t tidx) const {
		assert_lt(tidx, numRefs_);
		return refRecordStarts_[tidx + 1] - refRecordStarts_[tidx];
	}
	const RefRecord& record(uint64_t tidx, uint32_t k) const {
		assert_lt(k, recordCount(tidx));
		return records_[refRecordStarts_[tidx] + k];
	}

private:
	void load(const std::string& base, EList<std::string>* fastaFiles,
	          EList<SString<char> >* origs, bool filesAreSeqs, bool mmSweep);
	void releasePacked();
	void readRecords(int fd3, const std::string& name3);
	void readPacked(FILE* f, const std::string& name4, uint8_t* dst);
	void sanityCheck(EList<std::string>* fastaFiles, EList<SString<char> >* origs,
	                 bool filesAreSeqs, const std::string& name4);

	uint32_t unpackTable_[256];         // packed byte -> its four codes in memory order
	EList<RefRecord> records_;          // records of the numbered references
	EList<uint32_t> refLengths_;        // per reference: sum of off + len
	EList<uint32_t> refBaseStarts_;     // per reference + 1: index of its first packed base
	EList<uint32_t> refRecordStarts_;   // per reference + 1: index of its first record
	uint8_t* packed_;                   // owned array, or the read-only mapping
	uint8_t* packedCheck_;              // sanity copy of a mapped file; owned
	uint32_t numBases_;
	uint32_t packedBytes_;
	uint32_t numRefs_;
	bool isLoaded_;
	bool sanity_;
	bool useMm_;
	bool useShmem_;
	bool verbose_;
	bool startVerbose_;
	size_t mapLen_;  // length of the mapping, 0 when none
};

#endif
