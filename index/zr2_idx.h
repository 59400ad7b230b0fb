#ifndef TOVRA_ZR2_IDX_H_
#define TOVRA_ZR2_IDX_H_

// Ebwt: the in-memory FM index of one joined text: parameters, reference
// lengths, fragment table, BWT sides, first-row array, k-mer tables,
// suffix-array samples and reference names. index_t is the index word:
// uint32_t for the global index, uint16_t for a local one. The queries are
// members defined in their own headers under detail/, included at the end
// of this one (they are valid only there).

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "alphabet.h"
#include "assert_helpers.h"
#include "ebwt_params.h"
#include "elist.h"
#include "index_file_cursor.h"
#include "index_load_params.h"
#include "index_words.h"
#include "processor_support.h"
#include "ptr_wrap.h"
#include "side_locus.h"
#include "sstring.h"


template <typename index_t>
class Ebwt {
public:
	static constexpr index_t ALL_ONES = std::numeric_limits<index_t>::max();

	// Reading constructor: unless p.deferRead, reads the header, the number of
	// references and their lengths (the arrays come with readIntoMemory).
	Ebwt(const std::string& in, const IndexLoadParams& p);

	// The settings of p that outlive the construction, and the file names of
	// base `in`; reads nothing.
	void takeSettings(const std::string& in, const IndexLoadParams& p);

	// Field defaults of an object that has read nothing: no files, no arrays,
	// unset parameters. Building constructors start from here too.
	Ebwt();

	~Ebwt();

	Ebwt(const Ebwt&) = delete;
	Ebwt& operator=(const Ebwt&) = delete;

	// Header-only or full read of the .1/.2 files (see detail/zr2_idx_load-inl.h).
	void readIntoMemory(int color, int requireEntireRev, bool readSamples, bool readKmerTables,
	                    bool readFragments, bool headerOnly, EbwtParams<index_t>* params,
	                    bool mmSweep, bool readNames, bool startVerbose);

	// Releases every array but the reference lengths; the object can be read again.
	void evictFromMemory();
	// Releases the arrays of a full read and forgets the $ row's locus.
	void releaseArrays();
	bool isInMemory() const { return _ebwt.get() != nullptr; }

	// Derives _zByte and _zPair from _zOff.
	void postReadInit(const EbwtParams<index_t>& eh);

	bool repOk() const { return repOk(_eh); }
	bool repOk(const EbwtParams<index_t>& eh) const;
	bool inMemoryRepOk(const EbwtParams<index_t>& eh) const;
	void print(std::ostream& out, const EbwtParams<index_t>& eh) const { eh.print(out); }

	// Flag word of the header of base's .1.zr2 file.
	static int32_t readFlags(const std::string& base);

	// Accessors.
	index_t nPat() const { return _nPat; }
	index_t fragCount() const { return _fragCount; }
	index_t* plen() { return _plen.get(); }
	const index_t* plen() const { return _plen.get(); }
	index_t* rstarts() { return _rstarts.get(); }
	const index_t* rstarts() const { return _rstarts.get(); }
	index_t* fchr() { return _fchr.get(); }
	const index_t* fchr() const { return _fchr.get(); }
	index_t* ftab() { return _ftab.get(); }
	const index_t* ftab() const { return _ftab.get(); }
	index_t* eftab() { return _eftab.get(); }
	const index_t* eftab() const { return _eftab.get(); }
	index_t* offs() { return _offs.get(); }
	const index_t* offs() const { return _offs.get(); }
	uint8_t* ebwt() { return _ebwt.get(); }
	const uint8_t* ebwt() const { return _ebwt.get(); }
	const EbwtParams<index_t>& eh() const { return _eh; }
	bool fw() const { return _fw; }
	bool toBe() const { return _toBe; }
	bool verbose() const { return _verbose; }
	bool isPacked() const { return _packed; }
	EList<std::string>& refnames() { return _refnames; }
	const EList<std::string>& refnames() const { return _refnames; }

	// ---- Occurrence counting (detail/occ_count.h) ----
	index_t countUpTo(const SideLocus<index_t>& l, int c) const;
	void countUpToEx(const SideLocus<index_t>& l, index_t* charCounts) const;
	index_t countZr2Side(const SideLocus<index_t>& l, int c) const;
	void countZr2SideEx(const SideLocus<index_t>& l, index_t* charCounts) const;
	void addEarlierSides(const SideLocus<index_t>& l, index_t* charCounts) const;

	// ---- LF mapping of single rows (detail/lf_map.h) ----
	int rowL(const SideLocus<index_t>& l) const;
	void crossCheckLF(const SideLocus<index_t>& l, int c, index_t image) const;
	index_t mapLF(const SideLocus<index_t>& l, bool overrideSanity = false) const;
	index_t mapLF(const SideLocus<index_t>& l, int c, bool overrideSanity = false) const;
	int mapLF1(index_t& row, const SideLocus<index_t>& l, bool overrideSanity = false) const;
	index_t mapLF1(index_t row, const SideLocus<index_t>& l, int c, bool overrideSanity = false) const;
	void mapLFEx(const SideLocus<index_t>& l, index_t* arr, bool overrideSanity = false) const;
	void mapLFEx(const SideLocus<index_t>& ltop, const SideLocus<index_t>& lbot, index_t* tops,
	             index_t* bots, bool overrideSanity = false) const;
	void mapLFEx(index_t top, index_t bot, index_t* tops, index_t* bots,
	             bool overrideSanity = false) const;

	// ---- LF mapping of row ranges (detail/lf_range.h) ----
	void mapLFRange(SideLocus<index_t>& ltop, SideLocus<index_t>& lbot, index_t num,
	                index_t* cntsUpto, index_t* cntsIn, EList<bool>* masks,
	                bool overrideSanity = false) const;
	void countZr2SideRange(const SideLocus<index_t>& l, index_t num, index_t* cntsUpto,
	                       index_t* cntsIn, EList<bool>* masks) const;
	index_t countZr2SideRange2(const SideLocus<index_t>& l, bool startAtLocus, index_t num,
	                           index_t* charCounts, EList<bool>* masks, index_t maskOff) const;

	// ---- k-mer table (detail/ftab_lookup.h) ----
	template <typename TStr>
	index_t ftabSeqToInt(const TStr& seq, index_t off, bool rev) const;
	static index_t ftabEntry(const index_t* ftab, const index_t* eftab, index_t len, index_t ftabLen,
	                         index_t eftabLen, index_t i, int hiWord);
	index_t ftabHi(index_t i) const;
	index_t ftabLo(index_t i) const;
	static index_t ftabHi(const index_t* ftab, const index_t* eftab, index_t len, index_t ftabLen,
	                      index_t eftabLen, index_t i);
	static index_t ftabLo(const index_t* ftab, const index_t* eftab, index_t len, index_t ftabLen,
	                      index_t eftabLen, index_t i);
	template <typename TStr>
	bool ftabLoHi(const TStr& seq, index_t off, bool rev, index_t& top, index_t& bot) const;

	// ---- Suffix-array offsets (detail/sa_offsets.h) ----
	index_t tryOffset(index_t row) const;
	index_t getOffset(index_t row) const;
	index_t walkLeft(index_t row, index_t steps) const;

	// ---- Joined-text offsets to reference coordinates (detail/joined_to_text.h) ----
	void joinedToTextOff(index_t qlen, index_t off, index_t& tidx, index_t& textoff,
	                     index_t& tlen, bool rejectStraddle, bool& straddled) const;

	// ---- Restoring the text (detail/zr2_restore.h) ----
	void restore(SString<char>& s) const;
	void checkOrigs(const EList<SString<char> >& origs, bool color, bool mirror) const;

	// Fields, in declaration order.
	bool _popcntEnabled;        // count with the population-count instruction
	bool _toBe;                 // host is big-endian
	int32_t _requestedOffRate;  // sample-rate override, -1 for none
	bool _verbose;
	bool _passOnAllocFailure;
	bool _sanity;               // queries cross-check themselves
	bool _fw;                   // forward (true) or mirror index
	int _in1;                   // .1.zr2 descriptor, -1 when closed
	int _in2;                   // .2.zr2 descriptor, -1 when closed
	std::string _in1Name;
	std::string _in2Name;
	index_t _zOff;              // row of the whole text (its BWT character is $)
	index_t _zByte;             // byte of the side array holding _zOff's character
	int32_t _zPair;             // two-bit field of that byte; -1 when not loaded
	index_t _nPat;              // number of references
	index_t _fragCount;         // number of fragments of the joined text
	APtrWrap<index_t> _plen;
	APtrWrap<index_t> _rstarts; // per fragment: joined offset, reference, offset in it
	APtrWrap<index_t> _fchr;
	APtrWrap<index_t> _ftab;
	APtrWrap<index_t> _eftab;
	APtrWrap<index_t> _offs;
	APtrWrap<uint8_t> _ebwt;
	bool _useMm;
	bool _useShmem;
	EList<std::string> _refnames;
	uint8_t* mmFile1_;
	uint8_t* mmFile2_;
	EbwtParams<index_t> _eh;
	bool _packed;

	// Every mapping made by this object; unmapped when it is destroyed, after
	// the arrays that borrow from them are released.
	std::vector<std::pair<void*, size_t> > _mappings;

	// Checks, after a full read, what the queries trust without testing:
	// first-row array, side counts, fragment table, k-mer tables, samples.
	// nOffs samples are loaded. Prints a message naming the file at fault
	// (the secondary file for the samples, else the primary) and throws 1 on
	// the first violation.
	void validateLoaded(const EbwtParams<index_t>& eh, uint64_t nOffs) const;

	void unmapAll();

	// The arrays after the reference lengths, for a full read.
	void readBody(IndexFileCursor& c1, const EbwtParams<index_t>& eh, bool swap, bool loadSASamp,
	              bool loadFtab, bool loadRstarts, bool loadNames, bool progress, uint64_t size2,
	              const uint8_t* mm2, uint64_t offsLen, int offRateShift, uint64_t keptSamples);
};

#include "detail/occ_count.h"
#include "detail/zr2_idx-inl.h"
#include "detail/zr2_idx_load-inl.h"
#include "detail/lf_map.h"
#include "detail/lf_range.h"
#include "detail/ftab_lookup.h"
#include "detail/sa_offsets.h"
#include "detail/joined_to_text.h"
#include "detail/zr2_restore.h"

#endif
