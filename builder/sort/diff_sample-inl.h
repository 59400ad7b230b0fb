// Member definitions of DifferenceCoverSample; included by diff_sample.h.

#include "ls.h"
#include "multikey_qsort.h"
#include "processor_support.h"
#include "ptr_wrap.h"
#include "sort_check.h"
#include "sstr_suf.h"
#include "timer.h"

namespace dcs_detail {

// True when suffixes i and j agree on their first upto characters; a suffix
// that ends before upto never agrees with a different one.
template <typename TStr>
bool suffixSameUpTo(const TStr& host, uint32_t i, uint32_t j, uint32_t upto) {
	size_t len = host.length();
	for (uint32_t c = 0; c < upto; c++) {
		// Positions are widened to size_t so that adding c cannot wrap in 32 bits. Two different
		// starts within the text never run out at the same c, so when both end together i and j
		// are equal.
		bool iEnd = (size_t)i + c >= len;
		bool jEnd = (size_t)j + c >= len;
		if (iEnd != jEnd) return false;
		if (iEnd) return true;
		if (host[(size_t)i + c] != host[(size_t)j + c]) return false;
	}
	return true;
}

}  // namespace dcs_detail

// Members initialize in the order the class declares them, not in the order listed here. _ds must
// therefore stay declared before _dmap and _d, and _vShift before _vHighMask. With v = 8 the shift
// is 3 and the mask is 0xfffffff8.
template <typename TStr>
DifferenceCoverSample<TStr>::DifferenceCoverSample(const TStr& text, uint32_t v, bool verbose,
                                                   bool sanity, std::ostream& logger)
    : _text(text),
      _v(v),
      _verbose(verbose),
      _sanity(sanity),
      _ds(getDiffCover(v, verbose, sanity)),
      _dmap(getDeltaMap(v, _ds)),
      _d((uint32_t)_ds.size()),
      _vShift(myLog2(v)),
      _vHighMask(0xffffffffu << _vShift),
      _logger(logger) {
	assert_gt(_d, 0u);
	assert_eq(1, popCount(v));
	assert_geq(v, 4u);
	assert_leq(v, 4096u);
	// Positions up to len + v must fit 32 bits; the generator refuses longer texts.
	assert_lt((uint64_t)text.length() + v, (uint64_t)0xffffffffu);
	// Inverse of _ds: maps a residue to its class number, with 0xffffffff marking residues outside
	// the cover.
	_residueIndex.resizeExact(v);
	_residueIndex.fill(0xffffffffu);
	for (uint32_t i = 0; i < _d; i++) _residueIndex[_ds[i]] = i;
}

template <typename TStr>
void DifferenceCoverSample<TStr>::buildSPrime(EList<uint32_t>& sPrime, size_t tailSlots) {
	uint32_t len = (uint32_t)_text.length();
	uint32_t q = len >> _vShift;
	uint32_t r = len & ~_vHighMask;
	assert(_doffs.empty());
	_doffs.resizeExact(_d + 1);
	uint32_t sum = 0;
	// Class i holds _ds[i] + k * v up to and including len. With len 10, v 8 and cover {0, 1, 2,
	// 4}, q is 1 and r is 2, so the classes get 2, 2, 2 and 1 entries and the offsets are 0, 2, 4,
	// 6, 7.
	for (uint32_t i = 0; i < _d; i++) {
		_doffs[i] = sum;
		sum += q + (_ds[i] <= r ? 1 : 0);
	}
	_doffs[_d] = sum;
#ifndef NDEBUG
	if (q > 0) {
		for (uint32_t i = 0; i < _d; i++) {
			uint32_t diff = _doffs[i + 1] - _doffs[i];
			assert(diff == q || diff == q + 1);
		}
	}
#endif
	sPrime.resizeExact(tailSlots + sum);
	sPrime.fill(0xffffffffu);
	for (uint32_t k = 0;; k++) {
		uint64_t base = (uint64_t)k * _v;
		if (base > len) break;
		// Stopping at the first position past len relies on _ds being ascending. In the example
		// above sPrime becomes 0, 8, 1, 9, 2, 10, 4.
		for (uint32_t i = 0; i < _d; i++) {
			uint64_t p = base + _ds[i];
			if (p > len) break;
			sPrime[_doffs[i] + k] = (uint32_t)p;
		}
	}
}

// Sorts the samples by their first v characters, gives equal prefixes one shared rank, then lets
// Larsson-Sadakane split the ties using the ranks that follow. That works because the slot after a
// sample holds the position v further on. The last sample of a class has fewer than v characters
// left, so its rank is already unique and no tie needs to look into the next class.
template <typename TStr>
void DifferenceCoverSample<TStr>::build() {
	verbose("Building DifferenceCoverSample\n");
	assert_gt(_v, 2u);
	verbose("  Building sPrime\n");
	EList<uint32_t> sPrime;
	buildSPrime(sPrime, 1);
	size_t n = sPrime.size() - 1;
	assert_geq(n, 1u);
	assert_leq(n, (size_t)_text.length() + 1);
	{
		verbose("  Building sPrimeOrder\n");
		EList<uint32_t> sPrimeOrder;
		sPrimeOrder.resizeExact(n);
		// Permuted together with sPrime by the sort, so that sPrimeOrder[i] afterwards names the
		// original slot of the i-th smallest sample.
		for (size_t i = 0; i < n; i++) sPrimeOrder[i] = (uint32_t)i;
		{
			Timer timer(std::cout, "  V-Sorting samples time: ", _verbose);
			verbose("  V-Sorting samples\n");
			mkeyQSortSuf2(_text, sPrime.ptr(), n, sPrimeOrder.ptr(), 4, _verbose, _sanity, _v);
		}
		verbose("  Allocating rank array\n");
		_isaPrime.resizeExact(n + 1);
		_isaPrime.fill(0xffffffffu);
		{
			Timer timer(std::cout, "  Ranking v-sort output time: ", _verbose);
			verbose("  Ranking v-sort output\n");
			uint32_t rank = 0;
			// The rank grows only where neighbours differ within v characters. The last sample has
			// no successor and is ranked after the loop, which also handles an empty text, where n
			// is 1.
			for (size_t i = 0; i + 1 < n; i++) {
				_isaPrime[sPrimeOrder[i]] = rank;
				if (!dcs_detail::suffixSameUpTo(_text, sPrime[i], sPrime[i + 1], _v)) rank++;
			}
			_isaPrime[sPrimeOrder[n - 1]] = rank;
		}
	}
	// The spare slot serves as the end marker behind the n ranks that the suffix sorter works on.
	_isaPrime[n] = (uint32_t)n;
	sPrime[n] = (uint32_t)n;
	{
		Timer timer(std::cout, "  Invoking Larsson-Sadakane on ranks time: ", _verbose);
		verbose("  Invoking Larsson-Sadakane on ranks\n");
		if (sPrime.size() >= 0x10000000u) {
			std::cerr << "Error; sPrime array has so many elements that it can't be converted to a "
			             "signed array without overflow."
			          << std::endl;
			throw 1;
		}
		LarssonSadakane<int> ls;
		ls.suffixsort(reinterpret_cast<int*>(_isaPrime.ptr()), reinterpret_cast<int*>(sPrime.ptr()),
		              (int)n, (int)(n + 1), 0);
	}
	// The end marker sorts first and takes rank 0, leaving 1..n for the samples. Its slot is
	// dropped and the rest shift down to 0..n-1.
	_isaPrime.resizeExact(n);
	for (size_t i = 0; i < n; i++) _isaPrime[i]--;
	verbose("  Sanity-checking and returning\n");
	if (_sanity) doBuiltSanityCheck();
}

template <typename TStr>
size_t DifferenceCoverSample<TStr>::simulateAllocs(const TStr& text, uint32_t v) {
	EList<uint32_t> ds = getDiffCover(v, false, false);
	// Estimated sample count, ignoring the partial last period. build holds three arrays of about
	// this size at once (sPrime, sPrimeOrder and _isaPrime), hence the factor 3 below; the fixed
	// extra absorbs the remainder.
	size_t x = (size_t)(text.length() / v) * ds.size();
	{
		AutoArray<uint32_t> probe(3 * x + 0x100000, 1);
	}
	return 4 * x;
}

template <typename TStr>
uint32_t DifferenceCoverSample<TStr>::tieBreakOff(uint32_t i, uint32_t j) const {
	assert(built());
	assert_lt(i, _text.length());
	assert_lt(j, _text.length());
	if (_text[i] != _text[j]) return 0xffffffffu;
	assert_neq(i, j);
	uint32_t ri = modv(i), rj = modv(j);
	// _dmap[d] is a cover member x for which x + d is also in the cover. Shifting i to residue xL
	// puts j on xL + dL, and the mirrored choice shifts j to xR. With v 8, cover {0, 1, 2, 4}, i =
	// 3 and j = 7, sL is 5 and sR is 1, so the shorter shift 1 lands on 4 and 8.
	uint32_t dL = modv(rj - ri);
	uint32_t dR = modv(ri - rj);
	uint32_t xL = _dmap[dL], xR = _dmap[dR];
	uint32_t sL = modv(xL - ri);
	uint32_t sR = modv(xR - rj);
	assert(isCovered(i + sL) && isCovered(j + sL));
	assert(isCovered(i + sR) && isCovered(j + sR));
	return sL <= sR ? sL : sR;
}

template <typename TStr>
int64_t DifferenceCoverSample<TStr>::breakTie(uint32_t i, uint32_t j) const {
	assert(built());
	assert_neq(i, j);
	uint32_t ci = _residueIndex[modv(i)], cj = _residueIndex[modv(j)];
	assert_neq(ci, 0xffffffffu);
	assert_neq(cj, 0xffffffffu);
	// A sample's slot is its class offset plus its period number: with the offsets 0, 2, 4, 6, 7
	// and v 8, position 9 is class 1, period 1, slot 3.
	uint32_t ri = _isaPrime[_doffs[ci] + divv(i)];
	uint32_t rj = _isaPrime[_doffs[cj] + divv(j)];
	// Widened first, because an unsigned difference could never be negative.
	return (int64_t)ri - (int64_t)rj;
}

template <typename TStr>
void DifferenceCoverSample<TStr>::doBuiltSanityCheck() const {
	verbose("  Doing sanity check\n");
	size_t n = _isaPrime.size();
	EList<uint32_t> sorted;
	sorted.resizeExact(n);
	sorted.fill(0xffffffffu);
	size_t placed = 0;
	for (uint32_t c = 0; c < _d; c++) {
		for (uint32_t k = 0; _doffs[c] + k < _doffs[c + 1]; k++) {
			uint32_t rank = _isaPrime[_doffs[c] + k];
			// The range test must come first, as it guards the index into sorted. A slot that is
			// already filled means two samples share a rank.
			SORT_CHECK(rank < n && sorted[rank] == 0xffffffffu);
			sorted[rank] = _v * k + _ds[c];
			placed++;
		}
	}
	SORT_CHECK(placed == n);
	// Comparing neighbours is enough, since the order is transitive.
	for (size_t i = 0; i + 1 < n; i++) {
		SORT_CHECK(sstr_suf_lt(_text, sorted[i], _text, sorted[i + 1], false));
	}
}
