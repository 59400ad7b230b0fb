// Reading the global index files (.1.zr2, .2.zr2) into an Ebwt, or mapping
// them; included by zr2_idx.h.

#include <fcntl.h>

#include <iostream>
#include <memory>

#include "index_locate.h"
#include "timer.h"

// Opens path read-only into fd (closing what fd held); a failure is reported
// and the read goes on to fail at its first word.
inline void openIndexInput(int& fd, const std::string& path, bool progress) {
	if (fd != -1) close(fd);
	if (progress) std::cerr << "Opening \"" << path << "\"" << std::endl;
	fd = open(path.c_str(), O_RDONLY);
	// After this message fd stays negative, and readIntoMemory uses that to skip its minimum-size
	// test, so a missing file is not also called damaged.
	if (fd < 0) std::cerr << "Could not open index file " << path << std::endl;
}

// Opens an index's primary file and, when asked, its secondary file, and
// with useMm maps them (sweeping the pages with mmSweep). Sizes are those of
// the mappings, 0 when not mapped.
inline void openIndexPair(int& fd1, const std::string& name1, int& fd2, const std::string& name2,
                          bool second, bool useMm, bool mmSweep, bool progress, bool startVerbose,
                          uint8_t*& mm1, uint8_t*& mm2, uint64_t& size1, uint64_t& size2,
                          std::vector<std::pair<void*, size_t> >& mappings) {
	if (progress) {
		std::cerr << "  About to open input files: ";
		logTime(std::cerr, true);
	}
	openIndexInput(fd1, name1, progress);
	if (second) openIndexInput(fd2, name2, progress);
	if (progress) {
		std::cerr << "  Finished opening input files: ";
		logTime(std::cerr, true);
	}
	// Both pointers are cleared before the early return because a null mapping is what makes
	// IndexFileCursor::take read through the descriptor.
	mm1 = mm2 = nullptr;
	if (!useMm) return;
	for (int i = 1; i <= (second ? 2 : 1); i++) {
		if (progress) {
			std::cerr << "  Memory-mapping input file " << i << ": ";
			logTime(std::cerr, true);
		}
		uint64_t& size = i == 1 ? size1 : size2;
		uint8_t* m = mapIndexFile(i == 1 ? fd1 : fd2, i == 1 ? name1 : name2, size, mappings);
		if (mmSweep) {
			const int32_t sum = sweepMapping(m, size);
			if (startVerbose) {
				std::cerr << "  Swept the memory-mapped ebwt index file 1; checksum: " << sum << ": ";
				logTime(std::cerr, true);
			}
		}
		(i == 1 ? mm1 : mm2) = m;
	}
}

// Reads the names from fd up to a zero byte or the end of the file.
inline void readRefNamesFd(int fd, EList<std::string>& names) {
	names.clear();
	char buf[4096];
	bool done = false;
	while (!done) {
		ssize_t got = read(fd, buf, sizeof(buf));
		// A read error ends the loop just as the end of the file does, keeping the names gathered
		// so far.
		if (got <= 0) break;
		for (ssize_t i = 0; i < got; i++) {
			if (buf[i] == '\0') {
				// Cutting got to i drops the zero byte and what follows it. The descriptor already
				// stands past that point, at the end of the block read, so nothing else can be
				// read from fd until it is repositioned.
				got = i;
				done = true;
				break;
			}
		}
		appendRefNameBytes(names, buf, (size_t)got);
	}
	finishRefNames(names);
}

// Interprets the first word of an index file: false for the host's byte
// order, true for the other one; anything else is not an index file.
inline bool indexFileSwaps(uint32_t one, const std::string& path) {
	// The caller passes the word as read, without swapping. A 1 written in the other byte order
	// arrives as 0x01000000.
	if (one == 1) return false;
	if (one == 0x01000000u) return true;
	refuseIndexFile(path, "first word is neither 1 nor 1 byte-reversed");
}

// Samples kept when the rate is raised by shift: ceil(offsLen / 2^shift).
inline uint64_t keptSampleCount(uint64_t offsLen, int shift) {
	// With 10 samples and shift 2, 10 >> 2 gives 2 and the remainder 10 & 3 is not zero, so 3 are
	// kept: numbers 0, 4 and 8.
	return (offsLen >> shift) + ((offsLen & (((uint64_t)1 << shift) - 1)) != 0 ? 1 : 0);
}

// Reads offsLen stored samples from c, keeping every 2^shift-th, byte-reversed
// when the cursor swaps, into offs (keptSampleCount entries). Used when the
// stored words cannot be taken as they are.
template <typename index_t>
void readThinnedSamples(IndexFileCursor& c, APtrWrap<index_t>& offs, uint64_t offsLen, int shift) {
	const uint64_t bytes = offsLen * sizeof(index_t);
	// The size is tested before anything is allocated, so a false length in a short file cannot
	// ask for a huge array.
	if (bytes > c.remaining()) {
		std::cerr << "Error reading block of _offs[] array: " << c.remaining() << ", " << bytes << std::endl;
		std::cerr << "Error: index file " << *c.path << " is truncated" << std::endl;
		throw 1;
	}
	const uint64_t kept = keptSampleCount(offsLen, shift);
	offs.reset();
	index_t* dst = allocIndexArray<index_t>(kept, IndexAllocFail::OFFS);
	// The array is handed to offs before the first read, so a throw further down leaves it owned
	// instead of leaked.
	offs.init(dst, kept, true);
	// Blocks are 2 MiB, or 524,288 words of four bytes, so the full stored array is never held in
	// memory beside the thinned one.
	const uint64_t blockWords = (2u << 20) / sizeof(index_t);
	std::unique_ptr<index_t[]> buf;
	try {
		buf.reset(new index_t[blockWords]);
	} catch (std::bad_alloc& e) {
		std::cerr << "Error: Out of memory allocating part of _offs array: '" << e.what() << "'" << std::endl;
		throw;
	}
	// p counts samples over the whole file, not within a block, so the spacing holds across block
	// borders. With shift 2 the mask is 3, and sample 8 lands in dst[2]. With shift 0 the mask is
	// 0 and every sample is kept, which serves files that only need byte reversal.
	const uint64_t mask = ((uint64_t)1 << shift) - 1;
	for (uint64_t done = 0; done < offsLen;) {
		const uint64_t n = std::min(blockWords, offsLen - done);
		const size_t got = readFully(c.fd, buf.get(), n * sizeof(index_t));
		if (got != n * sizeof(index_t)) {
			std::cerr << "Error reading block of _offs[] array: " << got << ", " << n * sizeof(index_t) << std::endl;
			throw 1;
		}
		for (uint64_t i = 0; i < n; i++) {
			const uint64_t p = done + i;
			if ((p & mask) != 0) continue;
			index_t w = buf[i];
			if (c.swap) w = endianSwapIndex(w);
			dst[p >> shift] = w;
		}
		done += n;
		*c.pos += n * sizeof(index_t);
	}
}

// Byte-reverses the four count words that end every side.
template <typename index_t>
void swapSideCounts(uint8_t* ebwt, const EbwtParams<index_t>& eh) {
	// Only the counts have a byte order; the packed characters before them are plain bytes. With
	// 32-bit words a side of 64 bytes holds 48 bytes of characters, and its counts start at bytes
	// 48, 52, 56 and 60.
	for (uint64_t s = 0; s < eh._numSides; s++) {
		uint8_t* cnt = ebwt + s * eh._sideSz + eh._sideBwtSz;
		for (int c = 0; c < 4; c++) {
			index_t w;
			memcpy(&w, cnt + c * sizeof(index_t), sizeof(index_t));
			w = endianSwapIndex(w);
			memcpy(cnt + c * sizeof(index_t), &w, sizeof(index_t));
		}
	}
}

// The extended k-mer table's used pairs come first and never decrease.
template <typename index_t>
void checkEftabOrder(const index_t* eftab, uint64_t n, const std::string& path) {
	// Zero entries are skipped wherever they stand, so only the nonzero ones are compared. 3, 3,
	// 7, 0, 0 passes, while 7, 3 is refused.
	index_t last = 0;
	for (uint64_t i = 0; i < n; i++) {
		if (eftab[i] == 0) continue;
		if (eftab[i] < last) refuseIndexFile(path, "extended k-mer table decreases");
		last = eftab[i];
	}
}

// Opens or maps the files, settles the byte order, decodes the header and derives the sizes
// through EbwtParams::init, then lets readBody load the arrays unless justHeader is set. The
// cursor c1 goes along by reference, so readBody continues at the byte where the header and _plen
// end.
template <typename index_t>
void Ebwt<index_t>::readIntoMemory(int color, int needEntireRev, bool loadSASamp, bool loadFtab,
                                   bool loadRstarts, bool justHeader, EbwtParams<index_t>* params,
                                   bool mmSweep, bool loadNames, bool startVerbose) {
	const bool progress = _verbose || startVerbose;
	uint64_t size1 = 0, size2 = 0;
	uint8_t* mm1 = nullptr;
	uint8_t* mm2 = nullptr;
	if (!_in1Name.empty()) {
		openIndexPair(_in1, _in1Name, _in2, _in2Name, loadSASamp, _useMm, mmSweep, progress,
		              startVerbose, mm1, mm2, size1, size2, _mappings);
		if (_useMm) {
			mmFile1_ = mm1;
			mmFile2_ = mm2;
		}
	}
	// For mapped files mapIndexFile has already set the sizes; otherwise they come from the open
	// descriptors.
	if (!_useMm) {
		size1 = fdFileSize(_in1);
		if (loadSASamp) size2 = fdFileSize(_in2);
	}
	if (progress) {
		std::cerr << "  Reading header: ";
		logTime(std::cerr, true);
	}
	uint64_t pos1 = 0;
	IndexFileCursor c1{_in1, &_in1Name, size1, mm1, &pos1, false};
	// 28 bytes are the seven four-byte words read below: the byte-order word, length, line rate,
	// an unused word, sample rate, k-mer length and flags.
	if (_in1 >= 0 && size1 < 28) refuseIndexFile(_in1Name, "shorter than its header");
	if (loadSASamp && _in2 >= 0 && size2 < 4) refuseIndexFile(_in2Name, "shorter than its header");
	const uint32_t one = readU32(_in1, false);
	// The first word is read around the cursor, since the byte order is not known yet, so the
	// offset has to be moved by hand to stay in step with the descriptor.
	pos1 = 4;
	if (loadSASamp) {
		const uint32_t one2 = readU32(_in2, false);
		// One swap flag serves both files, so their first words must be identical.
		if (one2 != one) refuseIndexFile(_in2Name, "byte order differs from that of " + _in1Name);
	}
	const bool swap = indexFileSwaps(one, _in1Name);
	// Mapped arrays are borrowed from read-only pages and cannot be reversed in place.
	if (swap && _useMm) {
		std::cerr << "Error: Can't use memory-mapped files when the index is the opposite endianness" << std::endl;
		throw 1;
	}
	c1.swap = swap;
	const uint32_t len = c1.u32();
	const int32_t lineRate = c1.i32();
	c1.i32();  // written as 2, not used
	const int32_t offRate = c1.i32();
	const int32_t ftabChars = c1.i32();
	const int32_t flags = c1.i32();
	bool entireReverse = true;
	// Flags are stored negated: bit 2 marks colorspace and bit 4 an entirely reversed text. For
	// -5, 5 & 2 is 0 and 5 & 4 is 4, so the index is not colorspace and entireReverse stays true.
	// A value of zero or more carries no bits and leaves the defaults.
	if (flags < 0 && (((-flags) & 2) != 0)) {
		if (color == 0) {
			std::cerr << "Error: -C was not specified when running zorlen, but index is in colorspace.  If" << std::endl
			          << "your reads are in colorspace, please use the -C option.  If your reads are not" << std::endl
			          << "in colorspace, please use a normal index (one built without specifying -C to" << std::endl
			          << "zorlen-build)." << std::endl;
			throw 1;
		}
		color = 1;
	} else if (flags < 0) {
		// A color of -1 accepts either kind of index and takes on the kind found in the file.
		if (color != -1 && color != 0) {
			std::cerr << "Error: -C was specified when running zorlen, but index is not in colorspace.  If" << std::endl
			          << "your reads are in colorspace, please use a colorspace index (one built using" << std::endl
			          << "zorlen-build -C).  If your reads are not in colorspace, don't specify -C when" << std::endl
			          << "running zorlen." << std::endl;
			throw 1;
		}
		color = 0;
	}
	if (flags < 0 && ((-flags) & 4) == 0) {
		entireReverse = false;
		if (needEntireRev != -1 && needEntireRev != 0) {
			std::cerr << "Error: This index is compatible with 0.* versions of Zorlen, but not with 2.*" << std::endl
			          << "versions.  Please build or download a version of the index that is compitble" << std::endl
			          << "with Zorlen 2.* (i.e. built with zorlen-build 2.* or later)" << std::endl;
			throw 1;
		}
	}
	if ((uint64_t)len > (uint64_t)ALL_ONES) refuseIndexFile(_in1Name, "text too long for the index word");
	EbwtParams<index_t> tmp;
	EbwtParams<index_t>* eh = params != nullptr ? params : &tmp;
	try {
		eh->init((index_t)len, lineRate, offRate, ftabChars, color != 0, entireReverse);
	} catch (int) {
		refuseIndexFile(_in1Name, "its header holds invalid index parameters");
	}
	if (params != nullptr && progress) params->print(std::cerr);
	if (_requestedOffRate >= 32) {
		std::cerr << "Error: the sample rate asked for (" << _requestedOffRate << ") must be below 32" << std::endl;
		throw 1;
	}
	const uint64_t offsLen = eh->_offsLen;
	// The rate can only be raised, because samples absent from the file cannot be made here. A
	// file rate of 4 and a request of 6 give shift 2, keeping one stored sample in four; a request
	// of 3 gives shift 0.
	const int offRateShift = _requestedOffRate > offRate ? _requestedOffRate - offRate : 0;
	const uint64_t keptSamples = keptSampleCount(offsLen, offRateShift);
	if (_useMm && offRateShift != 0) {
		std::cerr << "Error: Can't use memory-mapped files when the offrate is overridden" << std::endl;
		throw 1;
	}
	_nPat = c1.word<index_t>();
	if (progress && !_useMm) {
		std::cerr << "Reading plen (" << (uint64_t)_nPat << "): ";
		logTime(std::cerr, true);
	}
	c1.take(_plen, _nPat, "_plen[]", IndexAllocFail::PLEN, swap);
	if (!justHeader) {
		try {
			readBody(c1, *eh, swap, loadSASamp, loadFtab, loadRstarts, loadNames, progress, size2, mm2,
			         offsLen, offRateShift, keptSamples);
		} catch (...) {
			// A damaged file leaves no half-loaded arrays behind.
			releaseArrays();
			throw;
		}
	}
	// Rewinding lets a later call that has no file name, and so keeps these descriptors, start
	// again at the first word.
	if (_in1 >= 0) lseek(_in1, 0, SEEK_SET);
	if (_in2 >= 0) lseek(_in2, 0, SEEK_SET);
}

// Reads the rest of the primary file strictly in its stored order, then the samples from the
// secondary one. An array that is not wanted must still be skipped, or every later read would
// start at the wrong byte.
template <typename index_t>
void Ebwt<index_t>::readBody(IndexFileCursor& c1, const EbwtParams<index_t>& ehr, bool swap,
                             bool loadSASamp, bool loadFtab, bool loadRstarts, bool loadNames,
                             bool progress, uint64_t size2, const uint8_t* mm2, uint64_t offsLen,
                             int offRateShift, uint64_t keptSamples) {
	const EbwtParams<index_t>* eh = &ehr;
	{
		_fragCount = c1.word<index_t>();
		if (progress) {
			std::cerr << "Reading rstarts (" << 3 * (uint64_t)_fragCount << "): ";
			logTime(std::cerr, true);
		}
		if (_fragCount < _nPat) refuseIndexFile(_in1Name, "fewer fragments than references");
		if (loadRstarts) {
			// The count is widened before the multiplication: 1,500,000,000 fragments need
			// 4,500,000,000 words, which would wrap in 32 bits.
			c1.take(_rstarts, 3 * (uint64_t)_fragCount, "_rstarts[]", IndexAllocFail::RSTARTS, swap);
		} else {
			_rstarts.reset();
			c1.skip(3 * (uint64_t)_fragCount * sizeof(index_t), "_rstarts[]");
		}
		if (progress) {
			std::cerr << "Reading ebwt (" << (uint64_t)eh->_ebwtTotLen << "): ";
			logTime(std::cerr, true);
		}
		// Passed without swapping because the elements are bytes; the counts inside the sides are
		// reversed separately on the next line. That never writes to a mapping, since swapping and
		// mapping together were refused earlier.
		c1.take(_ebwt, eh->_ebwtTotLen, "_ebwt[]", IndexAllocFail::EBWT, false);
		if (swap) swapSideCounts(_ebwt.get(), *eh);
		_zOff = c1.word<index_t>();
		if (progress) std::cerr << "Reading fchr (5)" << std::endl;
		c1.take(_fchr, 5, "_fchr[]", IndexAllocFail::TABLES, swap);
		if (loadFtab) {
			if (progress) {
				std::cerr << "Reading ftab (" << (uint64_t)eh->_ftabLen << "): ";
				logTime(std::cerr, true);
			}
			c1.take(_ftab, eh->_ftabLen, "_ftab[]", IndexAllocFail::TABLES, swap);
			if (progress) {
				std::cerr << "Reading eftab (" << (uint64_t)eh->_eftabLen << "): ";
				logTime(std::cerr, true);
			}
			c1.take(_eftab, eh->_eftabLen, "_eftab[]", IndexAllocFail::TABLES, swap);
			checkEftabOrder(_eftab.get(), eh->_eftabLen, _in1Name);
		} else {
			if (progress) std::cerr << "Skipping ftab (" << (uint64_t)eh->_ftabLen << "): ";
			_ftab.reset();
			c1.skip((uint64_t)eh->_ftabLen * sizeof(index_t), "_ftab[]");
			if (progress) std::cerr << "Skipping eftab (" << (uint64_t)eh->_eftabLen << "): ";
			_eftab.reset();
			c1.skip((uint64_t)eh->_eftabLen * sizeof(index_t), "_eftab[]");
		}
		// This reads the descriptor directly and leaves the cursor's offset behind, so it has to
		// be the last read from the primary file. It works for mapped files too, because take and
		// skip also move the descriptor.
		if (loadNames) readRefNamesFd(_in1, _refnames);
		_offs.reset();
		if (loadSASamp) {
			// The byte-order word of the secondary file was consumed in readIntoMemory, so the
			// samples start at byte 4.
			uint64_t pos2 = 4;
			IndexFileCursor c2{_in2, &_in2Name, size2, mm2, &pos2, swap};
			if (progress) {
				std::cerr << "Reading offs (" << keptSamples << " 32-bit words): ";
				logTime(std::cerr, true);
			}
			if (swap || offRateShift > 0) {
				readThinnedSamples(c2, _offs, offsLen, offRateShift);
			} else {
				// Mapped samples always come this way, as both swapping and thinning are refused
				// for mappings, and take can then borrow them in place.
				c2.take(_offs, offsLen, "_offs[]", IndexAllocFail::OFFS, false);
			}
		}
		postReadInit(*eh);
		// The count passed is the one after thinning, or 0 when no samples were loaded.
		validateLoaded(*eh, loadSASamp ? keptSamples : 0);
		if (progress) print(std::cerr, *eh);
	}
}

template <typename index_t>
int32_t Ebwt<index_t>::readFlags(const std::string& base) {
	return readIndexFlags(base);
}
