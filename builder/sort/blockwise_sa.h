#ifndef TOVRA_BLOCKWISE_SA_H_
#define TOVRA_BLOCKWISE_SA_H_

// Suffix array of a text handed out one suffix at a time, in increasing
// suffix order (the empty suffix at position len last), while only the
// splitters, one block and the difference-cover sample are held.
//
// KarkkainenBlockwiseSA cuts the sorted order into buckets bounded by random
// splitter suffixes, balanced towards at most bucketSz() - 1 suffixes each;
// block k is every position whose suffix lies between splitters k-1 and k,
// sorted, followed by splitter k (the last block by len).

#include <cstdint>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "binary_sa_search.h"
#include "dc_guided_sort.h"
#include "diff_sample.h"
#include "elist.h"
#include "multikey_qsort.h"
#include "ptr_wrap.h"
#include "random_source.h"
#include "s2b_dna_string.h"
#include "sort_check.h"
#include "sstring.h"
#include "timer.h"
#include "zbox.h"

template <typename TStr>
class BlockwiseSA {
public:
	BlockwiseSA(const TStr& text, uint32_t bucketSz, bool sanityCheck = false,
	            bool passAllocFailures = false, bool verbose = false, std::ostream& logger = std::cout)
	    : _text(text),
	      _bucketSz(bucketSz < 2 ? 2 : bucketSz),
	      _sanityCheck(sanityCheck),
	      _passAllocFailures(passAllocFailures),
	      _verbose(verbose),
	      _curBlock(2),
	      _curBlockPos(0xffffffffu),
	      _pendingSuffix(0xffffffffu),
	      _logger(logger) {}

	virtual ~BlockwiseSA() {}
	virtual void reset() = 0;
	virtual bool isReset() = 0;
	virtual void nextBlock() = 0;
	virtual bool hasMoreBlocks() const = 0;

	// Next suffix in increasing order; throws std::out_of_range "No more
	// suffixes" once all len + 1 have been handed out.
	uint32_t nextSuffix() {
		if (_pendingSuffix != 0xffffffffu) {
			uint32_t p = _pendingSuffix;
			_pendingSuffix = 0xffffffffu;
			return p;
		}
		while (_curBlockPos >= _curBlock.size()) {
			if (!hasMoreBlocks()) throw std::out_of_range("No more suffixes");
			nextBlock();
			_curBlockPos = 0;
		}
		return _curBlock[_curBlockPos++];
	}

	bool suffixItrIsReset() {
		return _curBlock.empty() && _curBlockPos == 0xffffffffu && _pendingSuffix == 0xffffffffu &&
		       isReset();
	}

	size_t size() const { return _text.length() + 1; }
	const TStr& text() const { return _text; }
	uint32_t bucketSz() const { return _bucketSz; }
	bool sanityCheck() const { return _sanityCheck; }
	bool verbose() const { return _verbose; }
	std::ostream& log() const { return _logger; }

	void verbose(const std::string& s) const {
		if (_verbose) {
			_logger << s;
			_logger.flush();
		}
	}

protected:
	const TStr& _text;
	const uint32_t _bucketSz;
	const bool _sanityCheck;
	const bool _passAllocFailures;
	const bool _verbose;
	EList<uint32_t> _curBlock;
	uint32_t _curBlockPos;
	uint32_t _pendingSuffix;
	std::ostream& _logger;
};

// A BlockwiseSA whose blocks come in increasing suffix order.
template <typename TStr>
class InorderBlockwiseSA : public BlockwiseSA<TStr> {
public:
	InorderBlockwiseSA(const TStr& text, uint32_t bucketSz, bool sanityCheck = false,
	                   bool passAllocFailures = false, bool verbose = false,
	                   std::ostream& logger = std::cout)
	    : BlockwiseSA<TStr>(text, bucketSz, sanityCheck, passAllocFailures, verbose, logger) {}
};

template <typename TStr>
class KarkkainenBlockwiseSA : public InorderBlockwiseSA<TStr> {
public:
	// Z-array length when there is no difference cover (period 0).
	static const uint32_t NO_DC_Z_LEN = 1024;

	// dcPeriod: 0 for none, else a power of two from 4 to 4096. A text too
	// long for 32-bit offsets is refused (message, throw 1) before any work.
	KarkkainenBlockwiseSA(const TStr& text, uint32_t bucketSz, uint32_t dcPeriod, uint32_t seed = 0,
	                      bool sanityCheck = false, bool passAllocFailures = false,
	                      bool verbose = false, std::ostream& logger = std::cout)
	    : InorderBlockwiseSA<TStr>(text, bucketSz, sanityCheck, passAllocFailures, verbose, logger),
	      _splitters(2),
	      _blockIdx(0),
	      _dcPeriod(dcPeriod),
	      _dc(2),
	      _built(false) {
		assert(dcPeriod == 0 || (popCount(dcPeriod) == 1 && dcPeriod >= 4 && dcPeriod <= 4096));
		if (!textFits(text.length(), dcPeriod)) {
			std::cerr << "Error: the text has " << text.length()
			          << " bases, more than 32-bit suffix offsets allow (at most "
			          << maxTextLength(dcPeriod) << " with difference-cover period " << dcPeriod
			          << ")" << std::endl;
			throw 1;
		}
		_rnd.init(seed);
		reset();
	}

	virtual ~KarkkainenBlockwiseSA() {}

	// Longest text whose positions, past-the-end reads (up to a period or 16
	// beyond) and the 0xffffffff marker all fit 32 bits.
	static uint64_t maxTextLength(uint32_t dcPeriod) {
		uint32_t slack = dcPeriod > 16 ? dcPeriod : 16;
		return (uint64_t)0xffffffffu - slack;
	}
	static bool textFits(uint64_t len, uint32_t dcPeriod) { return len <= maxTextLength(dcPeriod); }

	virtual void reset() {
		if (!_built) build();
		_blockIdx = 0;
	}
	virtual bool isReset() { return _blockIdx == 0; }
	virtual bool hasMoreBlocks() const { return _blockIdx <= _splitters.size(); }
	virtual void nextBlock();

	// Sorts positions (distinct, below len) into increasing suffix order.
	virtual void qsort(EList<uint32_t>& s);

	// Memory probe for bucket bound b; returns b.
	static uint32_t simulateAllocs(const TStr& text, uint32_t b) {
		uint64_t len = text.length();
		uint32_t d = b - 1;
		if (d < 1) d = 1;
		uint64_t n = len / d + b + 1048576;
		AutoArray<uint32_t> probe(n, 1);
		return b;
	}

	// True when suffix i is below the splitter's suffix cmp; j, k and
	// kInexact carry the match window from one (increasing) i to the next.
	bool suffixCmp(uint32_t cmp, uint32_t i, int64_t& j, int64_t& k, bool& kInexact,
	               const EList<uint32_t>& z);

	// True when suffix a is below suffix b, comparing at most up to their
	// tie-break offset and then by sample ranks; lcp gets the prefix length
	// compared (a lower bound when lcpInexact).
	bool tieBreakingLcp(uint32_t a, uint32_t b, uint32_t& lcp, bool& lcpInexact);

	const EList<uint32_t>& splitters() const { return _splitters; }
	const DifferenceCoverSample<TStr>* dc() const { return _dc.get(); }

private:
	void build();
	void buildSamples();

	// Runs an allocation, turning a failure into the advice and throw 1
	// unless failures are to be passed on.
	template <typename F>
	void guarded(F f, const std::string& msg, bool advice);

	EList<uint32_t> _splitters;
	uint32_t _blockIdx;
	uint32_t _dcPeriod;
	mutable PtrWrap<DifferenceCoverSample<TStr>> _dc;  // get() is not const
	bool _built;
	RandomSource _rnd;
};

#include "blockwise_sa-inl.h"

#endif  // TOVRA_BLOCKWISE_SA_H_
