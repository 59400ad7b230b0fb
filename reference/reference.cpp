/*
 * Loads a packed reference into memory or maps it, then answers queries for base codes by
 * reference number and offset, with 4 for gaps and for positions past the end. Loading takes from
 * the records the number of packed bytes that the bases file must have, then builds the
 * byte-unpacking table and runs the optional check, which needs the finished lookups. Each query
 * walks the records of one reference, moving a text position and a packed index side by side,
 * since gaps take text positions but no packed bases.
 */
#include "reference.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "alphabet.h"
#include "fasta_lists.h"
#include "limit.h"
#include "timer.h"
#include "word_io.h"

static void printCannotOpen(const std::string& name) {
	std::cerr << "Could not open reference-string index file " << name << " for reading."
	          << std::endl
	          << "This is most likely because your index was built with an older version"
	          << std::endl
	          << "(<= 0.9.8.1) of zorlen-build.  Please re-run zorlen-build to generate a new"
	          << std::endl
	          << "index (or download one from the Zorlen website) and try again." << std::endl;
}

// isLoaded_ starts true and load clears it when an index file does not open, without throwing, so
// a constructed object may still hold no reference.
BitPairReference::BitPairReference(const std::string& base, const RefLoadParams& p)
    : packed_(nullptr),
      packedCheck_(nullptr),
      numBases_(0),
      packedBytes_(0),
      numRefs_(0),
      isLoaded_(true),
      sanity_(p.sanity),
      useMm_(p.useMm),
      useShmem_(p.useShmem),
      verbose_(p.verbose),
      startVerbose_(p.startVerbose),
      mapLen_(0) {
	try {
		load(base, p.fastaFiles, p.origs, p.filesAreSeqs, p.mmSweep);
	} catch (...) {
		// A thrown error leaves no object: release what loading took.
		releasePacked();
		throw;
	}
}

BitPairReference::~BitPairReference() { releasePacked(); }

// mapLen_ tells which way packed_ was obtained, since a mapping must not go to delete[]. Resetting
// it and the pointers makes a second call do nothing.
void BitPairReference::releasePacked() {
	if (mapLen_ > 0) {
		munmap(packed_, mapLen_);
		mapLen_ = 0;
	} else {
		delete[] packed_;
	}
	packed_ = nullptr;
	delete[] packedCheck_;
	packedCheck_ = nullptr;
}

void BitPairReference::load(const std::string& base, EList<std::string>* fastaFiles,
                            EList<SString<char> >* origs, bool filesAreSeqs, bool mmSweep) {
	const std::string name3 = base + ".3.zr2";
	const std::string name4 = base + ".4.zr2";
	int fd3 = open(name3.c_str(), O_RDONLY);
	if (fd3 < 0) {
		printCannotOpen(name3);
		isLoaded_ = false;
		return;
	}
	int fd4 = open(name4.c_str(), O_RDONLY);
	if (fd4 < 0) {
		std::cerr << "Could not open reference-string index file " << name4 << " for reading."
		          << std::endl;
		close(fd3);
		isLoaded_ = false;
		return;
	}
	try {
		if (useMm_) {
			if (verbose_ || startVerbose_) {
				std::cerr << "  Memory-mapping reference index file " << name4 << ": ";
				logTime(std::cerr, true);
			}
			struct stat sbuf;
			if (stat(name4.c_str(), &sbuf) == -1) {
				perror("stat");
				std::cerr << "Error: Could not stat index file " << name4
				          << " prior to memory-mapping" << std::endl;
				throw 1;
			}
			size_t fileLen = (size_t)sbuf.st_size;
			if (fileLen > 0) {
				// An empty file has nothing to map; its records must have no bases.
				void* m = mmap(nullptr, fileLen, PROT_READ, MAP_SHARED, fd4, 0);
				if (m == MAP_FAILED || m == nullptr) {
					perror("mmap");
					std::cerr << "Error: Could not memory-map the index file " << name4
					          << std::endl;
					throw 1;
				}
				packed_ = (uint8_t*)m;
				mapLen_ = fileLen;
				if (mmSweep) {
					int32_t sum = 0;
					for (size_t i = 0; i < fileLen; i += 1024) sum += (int8_t)packed_[i];
					if (startVerbose_) {
						std::cerr << "  Swept the memory-mapped ref index file; checksum: " << sum
						          << ": ";
						logTime(std::cerr, true);
					}
				}
			}
		}
		readRecords(fd3, name3);
		close(fd3);
		fd3 = -1;
		if (useMm_) {
			// Never take the array from a mapping shorter than the records need.
			if (mapLen_ != packedBytes_) {
				std::cerr << "Error: Reference index file " << name4 << " has " << mapLen_
				          << " bytes, but the records of " << name3 << " call for " << packedBytes_
				          << std::endl;
				throw 1;
			}
		} else {
			// Shared-memory mode has no loader of its own: the bases are read
			// into memory as in the ordinary mode. A .4 file shorter than the
			// records call for is refused before the array is allocated: a
			// damaged record may ask for gigabytes.
			struct stat st4;
			if (fstat(fd4, &st4) == 0 && (uint64_t)st4.st_size < packedBytes_) {
				std::cerr << "Only read " << (uint64_t)st4.st_size << " bytes (out of " << packedBytes_
				          << ") from reference index file " << name4 << std::endl
				          << "Error: the records of " << name3 << " call for " << packedBytes_
				          << " bytes of bases, but " << name4 << " holds " << (uint64_t)st4.st_size
				          << std::endl;
				throw 1;
			}
			try {
				packed_ = new uint8_t[packedBytes_ > 0 ? packedBytes_ : 1];
			} catch (std::bad_alloc&) {
				std::cerr << "Error: Ran out of memory allocating space for the bitpacked "
				             "reference.  Please"
				          << std::endl
				          << "re-run on a computer with more memory." << std::endl;
				throw 1;
			}
			FILE* f4 = fopen(name4.c_str(), "rb");
			if (f4 == nullptr) {
				printCannotOpen(name4);
				// The record tables are already filled by now, so they are emptied to agree with
				// isLoaded_ being false.
				isLoaded_ = false;
				close(fd4);
				numRefs_ = 0;
				numBases_ = packedBytes_ = 0;
				records_.clear();
				refLengths_.clear();
				refBaseStarts_.clear();
				refRecordStarts_.clear();
				return;
			}
			// readPacked closes f4 itself before it throws. After it succeeds, one more readable
			// byte means the file is too long.
			readPacked(f4, name4, packed_);
			if (fgetc(f4) != EOF) {
				fclose(f4);
				std::cerr << "Error: Reference index file " << name4
				          << " is longer than the " << packedBytes_ << " bytes the records of "
				          << name3 << " call for" << std::endl;
				throw 1;
			}
			fclose(f4);
		}
		close(fd4);
		fd4 = -1;
	} catch (...) {
		if (fd3 >= 0) close(fd3);
		if (fd4 >= 0) close(fd4);
		throw;
	}
	for (uint32_t b = 0; b < 256; b++) {
		// The first base sits in the lowest two bits and must land at the lowest address. Byte
		// 0xE4 holds codes 0, 1, 2, 3, giving 0x03020100 on a little-endian machine and 0x00010203
		// on a big-endian one.
		uint32_t c0 = b & 3, c1 = (b >> 2) & 3, c2 = (b >> 4) & 3, c3 = (b >> 6) & 3;
		if (currentlyBigEndian()) {
			unpackTable_[b] = (c0 << 24) | (c1 << 16) | (c2 << 8) | c3;
		} else {
			unpackTable_[b] = c0 | (c1 << 8) | (c2 << 16) | (c3 << 24);
		}
	}
	if (sanity_) sanityCheck(fastaFiles, origs, filesAreSeqs, name4);
}

// A records file shorter than its count word, or than the records that the
// count announces (nine bytes each), is refused by name.
static void refuseShortRecords(const std::string& name3, uint64_t need, uint64_t size) {
	std::cerr << "Error: Reference index file " << name3 << " is truncated: " << size
	          << " bytes where at least " << need << " are needed" << std::endl;
	throw 1;
}

void BitPairReference::readRecords(int fd3, const std::string& name3) {
	struct stat st;
	const uint64_t size3 = fstat(fd3, &st) == 0 ? (uint64_t)st.st_size : 0;
	if (size3 < 8) refuseShortRecords(name3, 8, size3);
	uint32_t one = readU32(fd3, false);
	bool swap = false;
	if (one != 1) {
		// The word 1 stored in the other byte order reads as 0x01000000.
		if (one != 0x01000000u) {
			std::cerr << "Error: Reference index file " << name3
			          << " does not begin with the byte-order word 1; it is damaged or not a "
			             "reference index file"
			          << std::endl;
			throw 1;
		}
		if (useMm_) {
			std::cerr << "Error: Can't use memory-mapped files when the index is the opposite "
			             "endianness"
			          << std::endl;
			throw 1;
		}
		swap = true;
	}
	uint32_t sz = readU32(fd3, swap);
	if (sz == 0) {
		std::cerr << "Error: number of reference records is 0 in " << name3 << std::endl;
		throw 1;
	}
	// Two header words and nine bytes a record: three records need 35 bytes. The 64-bit product
	// cannot wrap, even for a damaged count.
	if (size3 < 8 + 9 * (uint64_t)sz) refuseShortRecords(name3, 8 + 9 * (uint64_t)sz, size3);
	// All records are held first because refSeqHasBases has to look ahead to later records of a
	// sequence.
	EList<RefRecord> all;
	for (uint32_t k = 0; k < sz; k++) {
		all.push_back(RefRecord(fd3, swap));
		if (k == 0 && !all.back().first) {
			std::cerr << "First record in reference index file was not marked as "
			          << "'first'" << std::endl
			          << "Error: Reference index file " << name3 << " is damaged" << std::endl;
			throw 1;
		}
	}
	// A sequence without any base takes no reference number: its records
	// are left out, and its gaps count towards no other reference.
	uint64_t bases = 0, length = 0;
	bool keep = false;
	for (uint32_t k = 0; k < sz; k++) {
		const RefRecord& r = all[k];
		if (r.first) {
			// A length is known only when the next sequence begins, so the kept one is stored here
			// and the last one after the loop.
			if (keep) refLengths_.push_back((uint32_t)length);
			keep = refSeqHasBases(all, k);
			if (!keep) continue;
			refRecordStarts_.push_back((uint32_t)records_.size());
			refBaseStarts_.push_back((uint32_t)bases);
			length = 0;
			numRefs_++;
		}
		if (!keep) continue;
		records_.push_back(r);
		bases += r.len;
		length += (uint64_t)r.off + r.len;
		if (bases > MAX_U32 || length > MAX_U32) {
			std::cerr << "Error: Reference index file " << name3
			          << " describes more than 2^32-1 positions; it is damaged" << std::endl;
			throw 1;
		}
	}
	if (keep) refLengths_.push_back((uint32_t)length);
	if (verbose_ || startVerbose_) {
		std::cerr << "Read " << numRefs_ << " reference strings from " << sz << " records: ";
		logTime(std::cerr, true);
	}
	// A closing entry lets tidx + 1 bound the last reference. Records (2,5), (3,4) of one sequence
	// and (0,6) of the next give record starts 0, 2, 3, base starts 0, 9, 15, lengths 14 and 6,
	// and 4 packed bytes for 15 bases.
	refRecordStarts_.push_back((uint32_t)records_.size());
	refBaseStarts_.push_back((uint32_t)bases);
	numBases_ = (uint32_t)bases;
	packedBytes_ = (uint32_t)((bases + 3) / 4);
}

// Reads exactly packedBytes_ bytes, repeating after short reads. On success f stays open for the
// caller; on failure it is closed here.
void BitPairReference::readPacked(FILE* f, const std::string& name4, uint8_t* dst) {
	size_t got = 0;
	while (got < packedBytes_) {
		size_t r = fread(dst + got, 1, packedBytes_ - got, f);
		if (r == 0) break;
		got += r;
	}
	if (got != packedBytes_) {
		fclose(f);
		std::cerr << "Only read " << got << " bytes (out of " << packedBytes_
		          << ") from reference index file " << name4 << std::endl;
		throw 1;
	}
}

// Code of the base with packed index p.
static inline int packedCode(const uint8_t* packed, uint64_t p) {
	return (packed[p >> 2] >> ((p & 3) << 1)) & 3;
}

// Moves p to the packed index of toff when toff lies in r's stretch, else
// past the stretch; end becomes the stretch's end.
static inline void enterStretch(const RefRecord& r, uint64_t toff, uint64_t& end, uint64_t& p) {
	// Needs end at the start of the stretch and toff not before it, or the subtraction would wrap.
	// With end 10 and length 5, toff 12 moves p by 2 and toff 20 by 5; end becomes 15 in both
	// cases.
	p += toff < end + r.len ? toff - end : r.len;
	end += r.len;
}

// Walks the records from the start of the reference, so the cost grows with the stretches before
// toff. With records (2,5) and (3,4), offset 8 lies in the second gap and gives 4, while offset 11
// gives the seventh base.
int BitPairReference::getBase(uint64_t tidx, uint64_t toff) const {
	assert_lt(tidx, numRefs_);
	uint64_t end = 0;
	uint64_t p = refBaseStarts_[tidx];
	for (uint32_t i = refRecordStarts_[tidx]; i < refRecordStarts_[tidx + 1]; i++) {
		const RefRecord& r = records_[i];
		end += r.off;
		if (toff < end) return 4;
		if (toff < end + r.len) return packedCode(packed_, p + (toff - end));
		p += r.len;
		end += r.len;
	}
	return 4;
}

// Writes count codes as bytes from the start of dest, one at a time, and so returns offset 0. In
// checked builds getStretch compares samples of its faster result with this one.
int BitPairReference::getStretchNaive(uint32_t* dest, uint64_t tidx, uint64_t toff,
                                      uint64_t count) const {
	assert_lt(tidx, numRefs_);
	uint8_t* d = (uint8_t*)dest;
	uint64_t cur = 0;
	uint64_t end = 0;
	uint64_t p = refBaseStarts_[tidx];
	for (uint32_t i = refRecordStarts_[tidx]; i < refRecordStarts_[tidx + 1] && count > 0; i++) {
		const RefRecord& r = records_[i];
		end += r.off;
		for (; toff < end && count > 0; toff++, count--) d[cur++] = 4;
		if (count == 0) break;
		enterStretch(r, toff, end, p);
		for (; toff < end && count > 0; toff++, count--) d[cur++] = (uint8_t)packedCode(packed_, p++);
	}
	for (; count > 0; count--) d[cur++] = 4;
	return 0;
}

// Fills dest with one code a byte and returns the byte offset of the first requested code, between
// 1 and 7, or 0 with dest untouched when count is 0. Output can therefore reach count + 7 bytes
// into dest, and the caller must provide that room. scratch serves only the self-check.
int BitPairReference::getStretch(uint32_t* dest, uint64_t tidx, uint64_t toff, uint64_t count,
                                 SStringExpandable<uint32_t, 1024, 2>& scratch) const {
	assert_lt(tidx, numRefs_);
	if (count == 0) return 0;
	uint8_t* d = (uint8_t*)dest;
#ifndef NDEBUG
	// Sampled self-check against the base-by-base fetch.
	const uint64_t count0 = count;
	scratch.clear();
	const bool check = rand() % 10 == 0;
	if (check) {
		scratch.resize(count / 4 + 2);
		getStretchNaive(scratch.wbuf(), tidx, toff, count);
	}
#else
	(void)scratch;
#endif
	dest[0] = 0x04040404u;
	uint64_t cur = 4;
	int result = 4;
	bool firstCopy = true;
	uint64_t end = 0;
	uint64_t p = refBaseStarts_[tidx];
	for (uint32_t i = refRecordStarts_[tidx]; i < refRecordStarts_[tidx + 1] && count > 0; i++) {
		const RefRecord& r = records_[i];
		end += r.off;
		if (toff < end) {
			uint64_t n = count < end - toff ? count : end - toff;
			memset(d + cur, 4, n);
			count -= n;
			toff += n;
			cur += n;
			if (count == 0) break;
		}
		enterStretch(r, toff, end, p);
		if (toff >= end) continue;
		// Only gap Ns lie before cur while firstCopy holds, so the output may
		// move within the leading word of Ns to make word stores aligned.
		if (firstCopy && toff + 8 < end && count > 8) {
			// Steps the output back to a word boundary. With two gap Ns written cur is 6, so
			// output resumes at byte 4 and result drops to 2; the Ns are then those at bytes 2 and
			// 3.
			uint64_t c = cur & 3;
			result -= (int)c;
			uint64_t w = cur >> 2;
			uint64_t rm = p & 3;
			// Here p starts inside a packed byte: the whole byte is unpacked, its rm earlier bases
			// become Ns, and result moves up by as many. For rm 1 and result 4, the answer starts
			// at byte 5 and three bases are taken.
			if (rm != 0) {
				dest[w] = unpackTable_[packed_[p >> 2]];
				for (uint64_t j = 0; j < rm; j++) d[(w << 2) + j] = 4;
				w++;
				result += (int)rm;
				count -= 4 - rm;
				p += 4 - rm;
				toff += 4 - rm;
			}
			uint64_t n = count / 4;
			// The extra 4 keeps the word copy short of the stretch's end: 21 bases left allow 4
			// packed bytes, and the loop below copies the other 5. The entry test left more than 4
			// bases here, so the subtraction cannot wrap.
			uint64_t m = (end - (toff + 4)) / 4;
			if (m < n) n = m;
			const uint8_t* src = packed_ + (p >> 2);
			for (uint64_t j = 0; j < n; j++) dest[w + j] = unpackTable_[src[j]];
			toff += 4 * n;
			count -= 4 * n;
			p += 4 * n;
			cur = 4 * (w + n);
		}
		for (; toff < end && count > 0; toff++, count--) d[cur++] = (uint8_t)packedCode(packed_, p++);
		// Bases now lie before cur, so the output can no longer shift and later stretches are
		// copied one by one.
		firstCopy = false;
	}
	for (; count > 0; count--) d[cur++] = 4;
#ifndef NDEBUG
	if (check) {
		const uint8_t* naive = (const uint8_t*)scratch.wbuf();
		for (uint64_t k = 0; k < count0; k++) assert_eq((int)naive[k], (int)d[result + k]);
	}
#endif
	return result;
}

// Code of a comparison-sequence element: letters by class, or a code 0-4 as
// is; -1 for characters that occupy no position.
static int comparisonCode(int c) {
	int cat = asc2dnacat[(unsigned char)c];
	if (cat == 1) return asc2dna[(unsigned char)c];
	if (cat >= 2) return 4;
	if (c >= 0 && c <= 4) return c;
	return -1;
}

// Compares the packed reference with its sources through both getStretch and getBase, and throws 1
// at the first difference. In mapped mode the mapping is first compared with an ordinary read of
// the file.
void BitPairReference::sanityCheck(EList<std::string>* fastaFiles, EList<SString<char> >* origs,
                                   bool filesAreSeqs, const std::string& name4) {
	if (useMm_) {
		packedCheck_ = new uint8_t[packedBytes_ > 0 ? packedBytes_ : 1];
		FILE* f4 = fopen(name4.c_str(), "rb");
		if (f4 == nullptr) {
			printCannotOpen(name4);
			throw 1;
		}
		readPacked(f4, name4, packedCheck_);
		fclose(f4);
		if (memcmp(packedCheck_, packed_, packedBytes_) != 0) {
			std::cerr << "Error: memory-mapped reference bases differ from the file " << name4
			          << std::endl;
			throw 1;
		}
	}
	EList<SString<char> > seqs;
	const EList<SString<char> >* cmp = origs;
	if (fastaFiles != nullptr) {
		if (filesAreSeqs) {
			for (size_t i = 0; i < fastaFiles->size(); i++) {
				const std::string& s = (*fastaFiles)[i];
				seqs.expand();
				seqs.back() = (!s.empty() && s[0] == '\\') ? s.substr(1) : s;
			}
		} else {
			EList<SString<char> > names;
			EList<uint64_t> nameLens, seqLens;
			parseFastas(*fastaFiles, names, nameLens, seqs, seqLens);
		}
		cmp = &seqs;
	}
	if (cmp == nullptr) return;
	// Comparison sequences without any base have no reference number.
	uint32_t tidx = 0;
	EList<uint8_t> codes;
	SStringExpandable<uint32_t, 1024, 2> scratch;
	EList<uint32_t> buf;
	for (size_t i = 0; i < cmp->size(); i++) {
		const SString<char>& s = (*cmp)[i];
		codes.clear();
		bool hasBase = false;
		for (size_t j = 0; j < s.length(); j++) {
			int c = comparisonCode(s[j]);
			if (c < 0) continue;
			codes.push_back((uint8_t)c);
			if (c < 4) hasBase = true;
		}
		// Matches readRecords, which gives such sequences no number, so tidx stays aligned.
		if (!hasBase) continue;
		if (tidx >= numRefs_) {
			std::cerr << "Error: more comparison sequences than references in the packed "
			             "reference"
			          << std::endl;
			throw 1;
		}
		// Covers getStretch's shifted start: 16 codes get 8 words, 32 bytes, where at most 23 are
		// used.
		buf.resize((codes.size() + 12) / 4 + 1);
		int off = getStretch(buf.ptr(), tidx, 0, codes.size(), scratch);
		const uint8_t* got = (const uint8_t*)buf.ptr() + off;
		for (size_t j = 0; j < codes.size(); j++) {
			if (got[j] != codes[j] || getBase(tidx, j) != codes[j]) {
				std::cerr << "Error: packed reference " << tidx << " differs from its sequence at "
				          << "position " << j << std::endl;
				throw 1;
			}
		}
		tidx++;
	}
}
