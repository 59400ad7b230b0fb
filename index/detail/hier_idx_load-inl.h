// Reading the local index files (.5.zr2 window records, .6.zr2 samples) into
// the table of a HierEbwt; included by hier_idx.h.

#include <algorithm>
#include <memory>

// Builds one window by reading the next record at the positions that src shares. Each construction
// moves them on, so windows have to be built one after another in file order.
template <typename index_t, typename full_index_t>
LocalEbwt<index_t, full_index_t>::LocalEbwt(const std::string& in, const LocalWindowSource& src,
                                            const IndexLoadParams& p)
    : PARENT(),
      _tidx(0),
      _windowStart(0) {
	// The window reads itself from the open local files: the base part only
	// takes the run's settings and reads nothing by name.
	this->takeSettings(in, p);
	// A window is read from the hierarchical index's .5 and .6 files, which
	// messages about it name.
	this->_in1Name = in + ".5.zr2";
	this->_in2Name = in + ".6.zr2";
	full_index_t tidx = 0, localOffset = 0;
	readIntoMemory(src.in5, src.in6, src.mmFile5, src.mmFile6, tidx, localOffset, src.switchEndian,
	               *src.mmPos5, *src.mmPos6, p.color, p.requireEntireRev, p.readSamples,
	               p.readKmerTables, p.readFragments, false, src.lineRate, src.offRate,
	               src.ftabChars, p.mmSweep, p.readNames, p.startVerbose);
	_tidx = tidx;
	_windowStart = localOffset;
	if (p.offRateIncrease > 0 && this->_requestedOffRate == -1) {
		this->_requestedOffRate = this->_eh._offRate + p.offRateIncrease;
	}
	// The header takes the coarser rate only after the read, because readIntoMemory sizes and
	// thins the sample array from the rate stored in the file.
	if (this->_requestedOffRate > this->_eh._offRate) this->_eh.setOffRate(this->_requestedOffRate);
}

// The descriptors belong to the hierarchical index: they are read here but
// never stored in _in1/_in2, so this object never closes them.
template <typename index_t, typename full_index_t>
void LocalEbwt<index_t, full_index_t>::readIntoMemory(
    int in5, int in6, uint8_t* mmFile5, uint8_t* mmFile6, full_index_t& tidx, full_index_t& localOffset,
    bool switchEndian, uint64_t& mmPos5, uint64_t& mmPos6, int color, int needEntireRev,
    bool loadSASamp, bool loadFtab, bool loadRstarts, bool justHeader, int32_t lineRate,
    int32_t offRate, int32_t ftabChars, bool /*mmSweep*/, bool /*loadNames*/, bool /*startVerbose*/) {
	const bool useMm = this->_useMm;
	// The cursor gets the address of the caller's position, so the next window can go on where
	// this record ends.
	IndexFileCursor c5{in5, &this->_in1Name, useMm ? mmPos5 + (uint64_t)0 : 0,
	                   useMm ? mmFile5 : nullptr, &mmPos5, switchEndian};
	c5.size = fdFileSize(in5);
	tidx = c5.u32();
	localOffset = c5.u32();
	const uint32_t len = c5.u32();
	// A text of len characters has len + 1 rows, and ALL_ONES is kept free as the "none" value.
	// The sum is made in 64 bits: a len of 4294967295 would otherwise wrap to 0 and pass. The test
	// also makes the narrowing to index_t below lossless.
	if ((uint64_t)len + 1 > (uint64_t)PARENT::ALL_ONES) refuseIndexFile(this->_in1Name, "window text too long");
	try {
		this->_eh.init((index_t)len, lineRate, offRate, ftabChars, color != 0, needEntireRev != 0);
	} catch (int) {
		refuseIndexFile(this->_in1Name, "its header holds invalid local index parameters");
	}
	// The record of an empty window ends after its length, so reading on would eat into the next
	// record. _plen is not filled, hence callers test empty() before they use plen().
	if (len == 0) return;
	// How much coarser the samples are to be than in the file: a file rate of 3 with 5 asked for
	// gives 2. A request at or below the file's rate, or none (-1), gives 0 and keeps every
	// sample.
	const int shift = this->_requestedOffRate > offRate ? this->_requestedOffRate - offRate : 0;
	if (this->_requestedOffRate >= 32) {
		std::cerr << "Error: the sample rate asked for (" << this->_requestedOffRate << ") must be below 32" << std::endl;
		throw 1;
	}
	const uint64_t offsLen = this->_eh._offsLen;
	const uint64_t kept = keptSampleCount(offsLen, shift);
	if (useMm && shift != 0) {
		std::cerr << "Error: Can't use memory-mapped files when the offrate is overridden" << std::endl;
		throw 1;
	}
	this->_nPat = c5.word<index_t>();
	// Later code takes plen()[0] as the size of the whole window, which holds only with a single
	// sequence.
	if (this->_nPat != 1) refuseIndexFile(this->_in1Name, "a window must hold exactly one sequence");
	c5.take(this->_plen, this->_nPat, "_plen[]", IndexAllocFail::PLEN, switchEndian);
	if (this->_plen.get()[0] > local_index_size) refuseIndexFile(this->_in1Name, "window longer than a window");
	if (justHeader) return;
	this->_fragCount = c5.word<index_t>();
	if (this->_fragCount < this->_nPat) refuseIndexFile(this->_in1Name, "fewer fragments than sequences");
	if (loadRstarts) {
		c5.take(this->_rstarts, 3 * (uint64_t)this->_fragCount, "_rstarts[]", IndexAllocFail::RSTARTS, switchEndian);
	} else {
		this->_rstarts.reset();
		// Unwanted arrays must still be passed over by their exact size, or all later fields would
		// be read from the wrong place. Two fragments of 2-byte words make 3 * 2 * 2 = 12 bytes.
		c5.skip(3 * (uint64_t)this->_fragCount * sizeof(index_t), "_rstarts[]");
	}
	// Read without swapping even from a file of the other byte order, as the array is made of
	// bytes; swapSideCounts then turns just the counts held inside it.
	c5.take(this->_ebwt, this->_eh._ebwtTotLen, "_ebwt[]", IndexAllocFail::EBWT, false);
	if (switchEndian) swapSideCounts(this->_ebwt.get(), this->_eh);
	this->_zOff = c5.word<index_t>();
	c5.take(this->_fchr, 5, "_fchr[]", IndexAllocFail::TABLES, switchEndian);
	if (loadFtab) {
		c5.take(this->_ftab, this->_eh._ftabLen, "_ftab[]", IndexAllocFail::TABLES, switchEndian);
		c5.take(this->_eftab, this->_eh._eftabLen, "_eftab[]", IndexAllocFail::TABLES, switchEndian);
		// ftabEntry reads its low and high values from pairs of this table, so their order is
		// checked before any lookup.
		checkEftabOrder(this->_eftab.get(), this->_eh._eftabLen, this->_in1Name);
	} else {
		this->_ftab.reset();
		this->_eftab.reset();
		c5.skip(((uint64_t)this->_eh._ftabLen + this->_eh._eftabLen) * sizeof(index_t), "_ftab[]");
	}
	this->_offs.reset();
	if (loadSASamp) {
		IndexFileCursor c6{in6, &this->_in2Name, fdFileSize(in6), useMm ? mmFile6 : nullptr, &mmPos6,
		                   switchEndian};
		// A plain take neither swaps nor drops samples here, so either need goes through
		// readThinnedSamples, with a shift of 0 when only the byte order differs.
		if (switchEndian || shift > 0) {
			readThinnedSamples(c6, this->_offs, offsLen, shift);
		} else {
			c6.take(this->_offs, offsLen, "_offs[]", IndexAllocFail::OFFS, false);
		}
	}
	this->postReadInit(this->_eh);
	// The expected count is the one left after thinning, not the file's _offsLen, and 0 when no
	// samples were asked for.
	this->validateLoaded(this->_eh, loadSASamp ? kept : 0);
}

// Only names the local files; their windows are loaded by readIntoMemory. A descriptor of -1 means
// not open, which the destructor relies on.
template <typename index_t, typename local_index_t>
HierEbwt<index_t, local_index_t>::HierEbwt(const std::string& in, const IndexLoadParams& p)
    : PARENT(in, p),
      _numRefs(0),
      _refSpans(1),
      _localEbwts(1),
      _localCount(0),
      _in5(-1),
      _in6(-1),
      _in5Name(in + ".5.zr2"),
      _in6Name(in + ".6.zr2"),
      mmFile5_(nullptr),
      mmFile6_(nullptr) {}

template <typename index_t, typename local_index_t>
HierEbwt<index_t, local_index_t>::~HierEbwt() {
	clearLocalEbwts();
	if (_in5 >= 0) close(_in5);
	if (_in6 >= 0) close(_in6);
}

// The table owns its windows through plain pointers, so each is deleted before its list is
// emptied. Afterwards the table is empty, and a second call, as from the destructor after an
// eviction, finds nothing to delete.
template <typename index_t, typename local_index_t>
void HierEbwt<index_t, local_index_t>::clearLocalEbwts() {
	for (size_t i = 0; i < _localEbwts.size(); i++) {
		for (size_t j = 0; j < _localEbwts[i].size(); j++) {
			assert(_localEbwts[i][j] != nullptr);
			delete _localEbwts[i][j];
		}
		_localEbwts[i].clear();
	}
	_localEbwts.clear();
}

template <typename index_t, typename local_index_t>
void HierEbwt<index_t, local_index_t>::evictFromMemory() {
	assert(this->isInMemory());
	clearLocalEbwts();
	PARENT::evictFromMemory();
}

template <typename index_t, typename local_index_t>
void HierEbwt<index_t, local_index_t>::loadIntoMemory(int color, int needEntireReverse, bool loadSASamp,
                                                      bool loadFtab, bool loadRstarts, bool loadNames,
                                                      bool verbose) {
	readIntoMemory(color, needEntireReverse, loadSASamp, loadFtab, loadRstarts, false, nullptr, false,
	               loadNames, verbose);
}

// Loads the global index first, because the window checks below need its _nPat and reference
// lengths. Then it reads the local header and all window records in one forward pass.
template <typename index_t, typename local_index_t>
void HierEbwt<index_t, local_index_t>::readIntoMemory(int color, int needEntireRev, bool loadSASamp,
                                                      bool loadFtab, bool loadRstarts, bool justHeader,
                                                      EbwtParams<index_t>* params, bool mmSweep,
                                                      bool loadNames, bool startVerbose) {
	PARENT::readIntoMemory(color, needEntireRev, loadSASamp, loadFtab, loadRstarts,
	                       justHeader || needEntireRev == 1, params, mmSweep, loadNames, startVerbose);
	// A mirror index is used only through its header; no local indexes
	// without a loaded global part.
	if (needEntireRev == 1 || justHeader) return;
	const bool progress = this->_verbose || startVerbose;
	uint64_t size5 = 0, size6 = 0;
	openIndexPair(_in5, _in5Name, _in6, _in6Name, loadSASamp, this->_useMm, mmSweep, progress,
	              startVerbose, mmFile5_, mmFile6_, size5, size6, this->_mappings);
	if (progress) {
		std::cerr << "  Reading header: ";
		logTime(std::cerr, true);
	}
	// The header is seven 32-bit words, 28 bytes, read in order below; the sample file starts with
	// a single word of 4 bytes. The window positions start just past them.
	if (_in5 >= 0 && fdFileSize(_in5) < 28) refuseIndexFile(_in5Name, "shorter than its header");
	if (loadSASamp && _in6 >= 0 && fdFileSize(_in6) < 4) refuseIndexFile(_in6Name, "shorter than its header");
	// Both first words are read unswapped, since how this word comes out is what tells the byte
	// order; every later read depends on the answer.
	const uint32_t one = readU32(_in5, false);
	if (loadSASamp && readU32(_in6, false) != one) {
		refuseIndexFile(_in6Name, "byte order differs from that of " + _in5Name);
	}
	const bool swap = indexFileSwaps(one, _in5Name);
	if (swap && this->_useMm) {
		std::cerr << "Error: Can't use memory-mapped files when the index is the opposite endianness" << std::endl;
		throw 1;
	}
	const int32_t count = readI32(_in5, swap);
	const int32_t lineRate = readI32(_in5, swap);
	readI32(_in5, swap);  // written as 2, not used
	const int32_t offRate = readI32(_in5, swap);
	const int32_t ftabChars = readI32(_in5, swap);
	// The flags are stored negated: -5 gives 5, which has bit 4 set, while -3 gives 3, which has
	// not. Widening before the negation keeps the smallest 32-bit value from overflowing.
	const int32_t flags = readI32(_in5, swap);
	// Windows of a text reversed as a whole list their fragments backwards.
	const int windowsReversed = flags < 0 && ((-(int64_t)flags) & 4) != 0 ? 1 : 0;
	if (count < 0) refuseIndexFile(_in5Name, "negative number of local indexes");
	_localCount = (uint32_t)count;
	if (progress) {
		std::cerr << "    number of local indexes: " << _localCount << std::endl
		          << "    local offRate: " << offRate << std::endl;
		// The bound keeps the shifts within 32 bits: 15 gives at most 2 << 30, while 16 would
		// shift by 32, which is undefined. For 6 the lines show 4096 and 8192.
		if (ftabChars >= 0 && ftabChars < 16) {
			std::cerr << "    local ftabLen: " << (1u << (2 * ftabChars)) << std::endl
			          << "    local ftabSz: " << (2u << (2 * ftabChars)) << std::endl;
		}
	}
	// Windows of an earlier load must go first, as the order checks below compare each record with
	// the current size of the table.
	clearLocalEbwts();
	uint64_t pos5 = 28, pos6 = 4;
	LocalWindowSource src;
	src.in5 = _in5;
	src.in6 = _in6;
	src.mmFile5 = mmFile5_;
	src.mmFile6 = mmFile6_;
	// Passed by address, so all windows advance the same two positions.
	src.mmPos5 = &pos5;
	src.mmPos6 = &pos6;
	src.switchEndian = swap;
	src.lineRate = lineRate;
	src.offRate = offRate;
	src.ftabChars = ftabChars;
	IndexLoadParams wp;
	wp.color = color;
	// Taken from the local file's own flags, not from the caller's needEntireRev.
	wp.requireEntireRev = windowsReversed;
	wp.fw = this->fw();
	wp.useMm = this->_useMm;
	wp.useShmem = this->_useShmem;
	wp.mmSweep = mmSweep;
	wp.readNames = loadNames;
	wp.readSamples = loadSASamp;
	wp.readKmerTables = loadFtab;
	wp.readFragments = loadRstarts;
	wp.passOnAllocFailure = this->_passOnAllocFailure;
	wp.sanityCheck = this->_sanity;
	const index_t* plen = this->plen();
	// The window constructor appends the suffixes itself, so it needs the bare name: "x.5.zr2"
	// becomes "x".
	const std::string base = _in5Name.substr(0, _in5Name.size() - std::string(".5.zr2").size());
	for (uint32_t i = 0; i < _localCount; i++) {
		// The pointer owns the window until it enters the table, so an exception from a check
		// below frees it.
		std::unique_ptr<LocalEbwt<local_index_t, index_t> > le(
		    new LocalEbwt<local_index_t, index_t>(base, src, wp));
		// Windows use the global numbering, grouped by reference from 0
		// without gaps; window k of a reference starts at k * step.
		if (le->_tidx >= this->_nPat) refuseIndexFile(_in5Name, "window of a reference that does not exist");
		// With two references in the table, a record for 1 joins the last list, one for 2 opens a
		// new list, 3 is refused as a skip, and 0 is refused below as out of order.
		if (le->_tidx >= _localEbwts.size()) {
			if (le->_tidx != _localEbwts.size()) refuseIndexFile(_in5Name, "window records skip a reference");
			_localEbwts.expand();
			// Cleared so that window numbers start at 0, whatever the new slot held.
			_localEbwts.back().clear();
		}
		if (le->_tidx + 1 != _localEbwts.size()) refuseIndexFile(_in5Name, "window records out of order");
		const uint64_t k = _localEbwts.back().size();
		// The start must also lie inside the reference, which keeps the subtraction in
		// checkWindowsCoverReferences from wrapping.
		if ((uint64_t)le->_windowStart != k * local_index_step || le->_windowStart >= plen[le->_tidx]) {
			refuseIndexFile(_in5Name, "window does not start where its number says");
		}
		_localEbwts.back().push_back(le.release());
	}
	// Missing windows at the end of a reference, or missing last references, show only once all
	// records are in.
	checkWindowsCoverReferences();
	if (_in5 >= 0) lseek(_in5, 0, SEEK_SET);
	if (_in6 >= 0) lseek(_in6, 0, SEEK_SET);
}

template <typename index_t, typename local_index_t>
void HierEbwt<index_t, local_index_t>::checkWindowsCoverReferences() const {
	const index_t* plen = this->plen();
	const std::string why = "its windows disagree with the reference lengths of " + this->_in1Name;
	for (uint64_t r = 0; r < this->_nPat; r++) {
		// References past the end of the table count as having no windows, so a file that stops
		// early is caught as well.
		const uint64_t n = r < _localEbwts.size() ? _localEbwts[r].size() : 0;
		// Rounds up: a reference of two steps and one position needs three windows, one of length
		// 0 needs none.
		if (n != ((uint64_t)plen[r] + local_index_step - 1) / local_index_step) refuseIndexFile(_in5Name, why);
		for (uint64_t k = 0; k < n; k++) {
			const LocalEbwt<local_index_t, index_t>* le = _localEbwts[r][k];
			// A window without bases stores no size.
			if (le->empty()) continue;
			// A window is full size unless the reference ends sooner; the last ones hold just what
			// remains.
			const uint64_t size = std::min<uint64_t>(plen[r] - le->_windowStart, local_index_size);
			if ((uint64_t)le->plen()[0] != size) refuseIndexFile(_in5Name, why);
		}
	}
}

// Finds a window by division, which works because window k starts at k * local_index_step. Gives
// null for an unknown reference or an offset past its last window. The table keeps ownership, so
// the pointer is dead after clearLocalEbwts.
template <typename index_t, typename local_index_t>
const LocalEbwt<local_index_t, index_t>* HierEbwt<index_t, local_index_t>::getLocalEbwt(index_t tidx,
                                                                                       index_t offset) const {
	if (tidx >= _localEbwts.size()) return nullptr;
	const EList<LocalEbwt<local_index_t, index_t>*>& wins = _localEbwts[tidx];
	const uint32_t k = offset / local_index_step;
	return k < wins.size() ? wins[k] : nullptr;
}

template <typename index_t, typename local_index_t>
const LocalEbwt<local_index_t, index_t>* HierEbwt<index_t, local_index_t>::prevLocalEbwt(
    const LocalEbwt<local_index_t, index_t>* cur) const {
	assert(cur != nullptr);
	// Tested before the subtraction, since an unsigned start would wrap to a huge offset for the
	// first window.
	if (cur->_windowStart < local_index_step) return nullptr;
	return getLocalEbwt(cur->_tidx, cur->_windowStart - local_index_step);
}

template <typename index_t, typename local_index_t>
const LocalEbwt<local_index_t, index_t>* HierEbwt<index_t, local_index_t>::nextLocalEbwt(
    const LocalEbwt<local_index_t, index_t>* cur) const {
	assert(cur != nullptr);
	// No end test is needed: past the last window, getLocalEbwt gives null.
	return getLocalEbwt(cur->_tidx, cur->_windowStart + local_index_step);
}
