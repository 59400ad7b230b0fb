#ifndef TOVRA_HIER_IDX_H_
#define TOVRA_HIER_IDX_H_

// The hierarchical index: the global FM index (32-bit words) with one local
// FM index (16-bit words) per window of every reference. Windows of a
// reference start every local_index_step positions.

#include <cstdint>
#include <string>

#include "index_load_params.h"
#include "local_window_source.h"
#include "zr2_idx.h"

static const uint32_t local_index_step = 64256;
static const uint32_t local_index_size = 65280;

// One window's FM index: its reference and where the window starts in it.
template <typename index_t = uint16_t, typename full_index_t = uint32_t>
class LocalEbwt : public Ebwt<index_t> {
	typedef Ebwt<index_t> PARENT;

public:
	// Reads one window record from src (its samples from src.in6), leaving
	// both files at the next record. Of p, the base settings apply and color,
	// requireEntireRev, offRateIncrease and the read* flags shape the read.
	LocalEbwt(const std::string& in, const LocalWindowSource& src, const IndexLoadParams& p);

	// Builders start from a parameters-free object of their own.
	LocalEbwt() : PARENT(), _tidx(0), _windowStart(0) {}

	void readIntoMemory(int in5, int in6, uint8_t* mmFile5, uint8_t* mmFile6, full_index_t& tidx,
	                    full_index_t& localOffset, bool switchEndian, uint64_t& mmPos5,
	                    uint64_t& mmPos6, int color, int needEntireRev, bool loadSASamp,
	                    bool loadFtab, bool loadRstarts, bool justHeader, int32_t lineRate,
	                    int32_t offRate, int32_t ftabChars, bool mmSweep, bool loadNames,
	                    bool startVerbose);

	bool empty() const { return this->_eh._len == 0; }

	full_index_t _tidx;         // reference id of the window (global numbering)
	full_index_t _windowStart;  // offset of the window in that reference
};

template <typename index_t = uint32_t, typename local_index_t = uint16_t>
class HierEbwt : public Ebwt<index_t> {
	typedef Ebwt<index_t> PARENT;

public:
	// Reads the global index's header unless p.deferRead; the local indexes
	// come with loadIntoMemory or readIntoMemory.
	HierEbwt(const std::string& in, const IndexLoadParams& p);

	~HierEbwt();

	void loadIntoMemory(int color, int needEntireReverse, bool loadSASamp, bool loadFtab,
	                    bool loadRstarts, bool loadNames, bool verbose);

	void readIntoMemory(int color, int needEntireRev, bool loadSASamp, bool loadFtab,
	                    bool loadRstarts, bool justHeader, EbwtParams<index_t>* params,
	                    bool mmSweep, bool loadNames, bool startVerbose);

	void evictFromMemory();
	void clearLocalEbwts();

	// Every reference has the windows its length asks for, each of the size
	// that the length gives it; refuses the .5 file otherwise.
	void checkWindowsCoverReferences() const;

	// The window of reference tidx holding offset, or null past its windows
	// (or for a reference without windows).
	const LocalEbwt<local_index_t, index_t>* getLocalEbwt(index_t tidx, index_t offset) const;
	const LocalEbwt<local_index_t, index_t>* prevLocalEbwt(const LocalEbwt<local_index_t, index_t>* cur) const;
	const LocalEbwt<local_index_t, index_t>* nextLocalEbwt(const LocalEbwt<local_index_t, index_t>* cur) const;

	uint32_t _numRefs;            // references, set by the builder
	EList<uint32_t> _refSpans;    // span of each reference, set by the builder
	EList<EList<LocalEbwt<local_index_t, index_t>*> > _localEbwts;
	uint32_t _localCount;         // window records announced by .5.zr2
	int _in5;                     // .5.zr2 descriptor, -1 when closed
	int _in6;                     // .6.zr2 descriptor, -1 when closed
	std::string _in5Name;
	std::string _in6Name;
	uint8_t* mmFile5_;
	uint8_t* mmFile6_;
};

#include "detail/hier_idx_load-inl.h"

#endif
