// Construction, release and invariants of Ebwt; included by zr2_idx.h.

#include <sys/mman.h>

#include <iostream>

// Sets up the empty state: no arrays, and -1 or all ones where a descriptor, rate or $ position is
// not yet known. The destructor relies on the -1 to close nothing, and repOk on the $ position to
// recognise an index that is not in memory.
template <typename index_t>
Ebwt<index_t>::Ebwt()
    : _popcntEnabled(ProcessorSupport().POPCNTenabled()),
      _toBe(currentlyBigEndian()),
      _requestedOffRate(-1),
      _verbose(false),
      _passOnAllocFailure(false),
      _sanity(false),
      _fw(true),
      _in1(-1),
      _in2(-1),
      _zOff(ALL_ONES),
      _zByte(ALL_ONES),
      _zPair(-1),
      _nPat(0),
      _fragCount(0),
      _plen(1),
      _rstarts(1),
      _fchr(1),
      _ftab(1),
      _eftab(1),
      _offs(1),
      _ebwt(1),
      _useMm(false),
      _useShmem(false),
      _refnames(1),
      mmFile1_(nullptr),
      mmFile2_(nullptr),
      _packed(false) {}

template <typename index_t>
void Ebwt<index_t>::takeSettings(const std::string& in, const IndexLoadParams& p) {
	_requestedOffRate = p.overrideOffRate;
	_verbose = p.verbose;
	_passOnAllocFailure = p.passOnAllocFailure;
	_sanity = p.sanityCheck;
	_fw = p.fw;
	_useMm = p.useMm;
	_useShmem = p.useShmem;
	_in1Name = in + ".1.zr2";
	_in2Name = in + ".2.zr2";
}

// Delegating to the default constructor completes the object first, so if the read throws, the
// destructor still runs and gives back the descriptors and mappings held by then. With deferRead
// only the settings are taken.
template <typename index_t>
Ebwt<index_t>::Ebwt(const std::string& in, const IndexLoadParams& p) : Ebwt() {
	takeSettings(in, p);
	if (p.deferRead) return;
	readIntoMemory(p.color, p.fw ? -1 : p.requireEntireRev, p.readSamples, p.readKmerTables,
	               p.readFragments, true, &_eh, p.mmSweep, p.readNames, p.startVerbose);
	// An explicit rate wins over the increase: a loaded rate of 4 with an increase of 2 asks for
	// 6, but a requested 5 stays 5.
	if (p.offRateIncrease > 0 && _requestedOffRate == -1) {
		_requestedOffRate = _eh._offRate + p.offRateIncrease;
	}
	if (_requestedOffRate > _eh._offRate) _eh.setOffRate(_requestedOffRate);
}

template <typename index_t>
Ebwt<index_t>::~Ebwt() {
	_fchr.free();
	_ftab.free();
	_eftab.free();
	_plen.free();
	_rstarts.free();
	_offs.free();
	_ebwt.free();
	// Every descriptor held here was opened by this object.
	if (_in1 >= 0) close(_in1);
	if (_in2 >= 0) close(_in2);
	unmapAll();
}

// Clearing the list after the munmap calls makes a second call harmless to addresses that may
// since have been reused.
template <typename index_t>
void Ebwt<index_t>::unmapAll() {
	for (size_t i = 0; i < _mappings.size(); i++) munmap(_mappings[i].first, _mappings[i].second);
	_mappings.clear();
}

template <typename index_t>
void Ebwt<index_t>::evictFromMemory() {
	assert(isInMemory());
	releaseArrays();
}

// The $ byte and pair go back to their unset values together with the arrays, since repOk accepts
// only that combination. _zOff and _plen stay, and postReadInit can derive the byte and pair from
// _zOff again.
template <typename index_t>
void Ebwt<index_t>::releaseArrays() {
	_fchr.reset();
	_ftab.reset();
	_eftab.reset();
	_rstarts.reset();
	_offs.reset();
	_ebwt.reset();
	_zByte = ALL_ONES;
	_zPair = -1;
}

// Turns the $ row into a byte of the BWT array and a pair in that byte. With 192 characters and 64
// bytes a side, row 405 is character 21 of side 2, so _zPair is 1 and _zByte is 2 * 64 + 5 = 133.
template <typename index_t>
void Ebwt<index_t>::postReadInit(const EbwtParams<index_t>& eh) {
	const index_t sideNum = (index_t)(_zOff / eh._sideBwtLen);
	const index_t sideCharOff = (index_t)(_zOff % eh._sideBwtLen);
	_zPair = (int32_t)(sideCharOff & 3);
	_zByte = (index_t)(sideNum * eh._sideSz + (sideCharOff >> 2));
}

template <typename index_t>
bool Ebwt<index_t>::inMemoryRepOk(const EbwtParams<index_t>& eh) const {
	return _fchr.get() != nullptr && _zByte != ALL_ONES && _zPair >= 0 && _zPair < 4 &&
	       _zByte < eh._ebwtTotSz && _zOff < eh._bwtLen && _fragCount >= _nPat;
}

template <typename index_t>
bool Ebwt<index_t>::repOk(const EbwtParams<index_t>& eh) const {
	// The sizes in eh come first because the in-memory test measures the $ position against them.
	if (!eh.repOk()) return false;
	if (isInMemory()) return inMemoryRepOk(eh);
	return _ftab.get() == nullptr && _eftab.get() == nullptr && _fchr.get() == nullptr &&
	       _offs.get() == nullptr && _rstarts.get() == nullptr && _zByte == ALL_ONES && _zPair == -1;
}

template <typename index_t>
static inline index_t loadIndexWord(const uint8_t* p) {
	index_t v;
	memcpy(&v, p, sizeof(index_t));
	return v;
}


// Needs _zByte and _zPair from postReadInit. The order of tests matters, as later ones index with
// values that earlier ones have bounded, such as plen[tidx] after tidx is compared with _nPat.
template <typename index_t>
void Ebwt<index_t>::validateLoaded(const EbwtParams<index_t>& eh, uint64_t nOffs) const {
	const std::string& path = _in1Name;
	const uint64_t len = eh._len;
	// Row len is the suffix made of $ alone, and its BWT character is the last of the text. So $
	// can be the character of that row only when the text is empty.
	if (!(_zOff < len || (len == 0 && _zOff == 0))) refuseIndexFile(path, "end-marker row out of range");
	const index_t* fchr = _fchr.get();
	if (fchr[0] != 0 || fchr[4] != len) refuseIndexFile(path, "first-row array does not span the text");
	for (int c = 0; c < 4; c++) {
		// This also keeps the differences taken from fchr below from wrapping.
		if (fchr[c] > fchr[c + 1]) refuseIndexFile(path, "first-row array decreases");
	}
	// Side counts: every side's stored counts must be the characters of the
	// sides before it, and the totals must be what fchr says, so that every
	// LF image stays within rows 0..len.
	const uint8_t* ebwt = _ebwt.get();
	const uint64_t numSides = eh._numSides, sideSz = eh._sideSz, sideBwtSz = eh._sideBwtSz;
	const uint64_t sideBwtLen = eh._sideBwtLen;
	if (((ebwt[_zByte] >> (2 * _zPair)) & 3) != 0) refuseIndexFile(path, "end-marker row not stored as A");
	uint64_t tot[4] = {0, 0, 0, 0};
	for (uint64_t s = 0; s < numSides; s++) {
		const uint8_t* side = ebwt + s * sideSz;
		for (int c = 0; c < 4; c++) {
			if ((uint64_t)loadIndexWord<index_t>(side + sideBwtSz + c * sizeof(index_t)) != tot[c]) {
				refuseIndexFile(path, "side counts disagree with the BWT");
			}
		}
		const uint64_t firstRow = s * sideBwtLen;
		// Sides before the last are full and can be counted a word at a time. The last one is
		// counted only up to row len, because what follows in it belongs to no row.
		if (s + 1 < numSides) {
			for (uint64_t i = 0; i < sideBwtSz; i += 8) {
				uint64_t w;
				memcpy(&w, side + i, 8);
				if (_toBe) w = __builtin_bswap64(w);
				for (int c = 0; c < 4; c++) tot[c] += countInU64<USE_POPCNT_GENERIC>(c, w);
			}
		} else {
			for (uint64_t r = firstRow; r <= len; r++) {
				const uint64_t k = r - firstRow;
				tot[(side[k >> 2] >> (2 * (k & 3))) & 3]++;
			}
		}
		// The $ was counted as an A. If a single side holds four A fields, one of them the $,
		// tot[0] becomes 3, and fchr[1] - fchr[0] must be 3 too.
		if (_zOff >= firstRow && _zOff < firstRow + sideBwtLen) tot[0]--;
	}
	for (int c = 0; c < 4; c++) {
		if (tot[c] != (uint64_t)(fchr[c + 1] - fchr[c])) refuseIndexFile(path, "first-row array disagrees with the BWT");
	}
	// Fragments: increasing joined offsets from 0 below len, each inside its
	// reference, the references in order without one left out and, within a
	// reference, the fragments in order of their offsets, none overlapping.
	// A text reversed as a whole lists everything backwards.
	const index_t* rs = _rstarts.get();
	if (rs != nullptr) {
		const index_t* plen = _plen.get();
		const bool backwards = eh._entireReverse;
		uint64_t prevTidx = 0, prevOff = 0, prevEnd = 0;
		for (uint64_t f = 0; f < _fragCount; f++) {
			const uint64_t joined = rs[3 * f], tidx = rs[3 * f + 1], off = rs[3 * f + 2];
			const uint64_t next = f + 1 < _fragCount ? (uint64_t)rs[3 * f + 3] : len;
			// The last fragment ends at len, and an empty fragment is refused as well. The binary
			// search in joinedToTextOff depends on this order.
			if ((f == 0 && joined != 0) || joined >= next) refuseIndexFile(path, "fragment offsets not increasing");
			if (tidx >= _nPat) refuseIndexFile(path, "fragment names a reference that does not exist");
			const uint64_t end = off + (next - joined);
			if (end > plen[tidx]) refuseIndexFile(path, "fragment runs past its reference");
			const uint64_t firstTidx = backwards ? (uint64_t)_nPat - 1 : 0;
			if (f == 0) {
				if (tidx != firstTidx) refuseIndexFile(path, "fragments do not start with the first reference");
			} else if (tidx == prevTidx) {
				// After a fragment covering 10 to 60 of its reference, the next one must start at
				// 60 or later, or, when backwards, end at 10 or earlier.
				if (backwards ? end > prevOff : off < prevEnd) {
					refuseIndexFile(path, "fragments of a reference out of order");
				}
			} else if (tidx != (backwards ? prevTidx - 1 : prevTidx + 1)) {
				refuseIndexFile(path, "fragments not ordered by reference");
			}
			prevTidx = tidx;
			prevOff = off;
			prevEnd = end;
		}
		const uint64_t lastTidx = backwards ? 0 : (uint64_t)_nPat - 1;
		// References change in steps of one, so a right first and last one prove that none is left
		// out.
		if (_fragCount > 0 && prevTidx != lastTidx) refuseIndexFile(path, "a reference has no fragment");
	}
	// k-mer tables: escaped entries name a pair of the extended table, and
	// every range bound stays a row.
	const index_t* ftab = _ftab.get();
	const index_t* eftab = _eftab.get();
	if (ftab != nullptr) {
		for (uint64_t i = 0; i < eh._eftabLen; i++) {
			if (eftab[i] > len + 1) refuseIndexFile(path, "extended k-mer table entry out of range");
		}
		const uint64_t ftabLen = eh._ftabLen;
		for (uint64_t i = 0; i < ftabLen; i++) {
			const index_t v = ftab[i];
			if (v <= len) continue;
			// A value above len is an escape counted down from all ones: ALL_ONES - 2 gives e = 2,
			// the pair at 4 and 5, so the extended table needs at least 6 entries.
			const uint64_t e = (uint64_t)(index_t)(ALL_ONES - v);
			if (2 * e + 1 >= eh._eftabLen) refuseIndexFile(path, "k-mer table escape out of range");
			// Entry i opens range i with the second half of its pair and closes range i - 1 with
			// the first. The last entry opens no range and the first closes none, so those halves
			// are not held to len.
			if ((i + 1 < ftabLen && eftab[2 * e + 1] > len) || (i > 0 && eftab[2 * e] > len)) {
				refuseIndexFile(path, "k-mer table range out of range");
			}
		}
		if (ftab[0] != 0) refuseIndexFile(path, "k-mer table does not start at row 0");
	}
	const index_t* offs = _offs.get();
	if (offs != nullptr) {
		for (uint64_t i = 0; i < nOffs; i++) {
			// len itself is allowed, being the offset of the suffix that is $ alone.
			if (offs[i] > len) refuseIndexFile(_in2Name, "suffix-array sample out of range");
		}
	}
}
