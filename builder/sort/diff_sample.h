#ifndef TOVRA_DIFF_SAMPLE_H_
#define TOVRA_DIFF_SAMPLE_H_

// DifferenceCoverSample ranks, once per text, the suffixes starting at the
// positions whose residue mod v lies in a difference cover of v. Any two
// positions reach sample positions after one common shift below v, so two
// suffixes known to agree on that many characters are then ordered in
// constant time by the two sample ranks.
//
// Sample order: residue class by class in cover order, inside a class by
// increasing position; position len (the empty suffix) is a sample when its
// residue is in the cover.

#include <cstdint>
#include <iostream>
#include <string>

#include "difference_cover.h"
#include "elist.h"

template <typename TStr>
class DifferenceCoverSample {
public:
	// v must be a power of two between 4 and 4096.
	DifferenceCoverSample(const TStr& text, uint32_t v, bool verbose, bool sanity,
	                      std::ostream& logger = std::cout);

	// Computes the class offsets and the ranks; run once, right after
	// construction.
	void build();

	// Memory probe: commits and frees a little more than build needs at its
	// peak; returns the bytes the built sample keeps (its rank array).
	static size_t simulateAllocs(const TStr& text, uint32_t v);

	// Fills _doffs and lists the sample positions in sample order, followed
	// by tailSlots spare entries holding 0xffffffff.
	void buildSPrime(EList<uint32_t>& sPrime, size_t tailSlots);

	// Shift s < v after which i + s and j + s are both sample positions;
	// 0xffffffff when the characters at i and j differ. May reach past the
	// end of the text: callers check.
	uint32_t tieBreakOff(uint32_t i, uint32_t j) const;

	// Rank difference of two sample positions: < 0 when suffix i is smaller.
	int64_t breakTie(uint32_t i, uint32_t j) const;

	bool isCovered(uint32_t i) const { return _residueIndex[modv(i)] != 0xffffffffu; }

	// Sanity mode: the ranks form a permutation and agree with direct
	// comparison of neighbouring sample suffixes.
	void doBuiltSanityCheck() const;

	uint32_t v() const { return _v; }
	uint32_t d() const { return _d; }
	const EList<uint32_t>& ds() const { return _ds; }
	const EList<uint32_t>& dmap() const { return _dmap; }
	const TStr& text() const { return _text; }
	std::ostream& log() const { return _logger; }
	bool verbose() const { return _verbose; }
	bool sanityCheck() const { return _sanity; }
	uint32_t modv(uint32_t p) const { return p & ~_vHighMask; }
	uint32_t divv(uint32_t p) const { return p >> _vShift; }
	bool built() const { return !_isaPrime.empty(); }

	void verbose(const std::string& s) const {
		if (_verbose) {
			_logger << s;
			_logger.flush();
		}
	}

	// Read-only views for tests and checks.
	const EList<uint32_t>& doffs() const { return _doffs; }
	const EList<uint32_t>& isaPrime() const { return _isaPrime; }

private:
	const TStr& _text;
	uint32_t _v;
	bool _verbose;
	bool _sanity;
	EList<uint32_t> _ds;
	EList<uint32_t> _dmap;
	uint32_t _d;
	EList<uint32_t> _doffs;
	EList<uint32_t> _isaPrime;
	EList<uint32_t> _residueIndex;
	uint32_t _vShift;
	uint32_t _vHighMask;
	std::ostream& _logger;
};

#include "diff_sample-inl.h"

#endif  // TOVRA_DIFF_SAMPLE_H_
