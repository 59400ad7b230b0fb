#ifndef TOVRA_GROUP_WALK_H_
#define TOVRA_GROUP_WALK_H_

// The group walk: turns a range of BWT rows [top, bot) into the text offsets
// of their suffixes. Rows that stay consecutive are LF-stepped together with
// one range operation; a group splits by preceding character, and a group of
// one row takes single-row steps. Resolution is lazy: a request advances only
// the group holding the requested element. T is the index word (uint32_t for
// the global index, uint16_t for a local one); all-ones marks an unset offset.
//
// Every list here is tallied under memory category 4 and keeps its storage
// from walk to walk, so a warm walk allocates only for a larger range.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "assert_helpers.h"
#include "elist.h"
#include "elist_slice.h"
#include "random_source.h"
#include "side_locus.h"
#include "walk_metrics.h"
#include "zr2_idx.h"

class BitPairReference;

// Category under which the walk's lists are tallied (reported as ResolveMemPeak).
static const int GW_CAT = 4;

// The range being resolved: its first row, the length of the string it
// stands for, and one slot per row (owned by the caller; all-ones unresolved).
template <typename TSlice>
struct SARangeWithOffs {
	SARangeWithOffs() { reset(); }

	void reset() { topRow = std::numeric_limits<uint32_t>::max(); }

	void init(uint32_t tr, size_t len, const TSlice& o) {
		topRow = tr;
		length = len;
		offs = o;
	}

	size_t size() const { return offs.size(); }

	uint32_t topRow;  // first row; all-ones when not initialised
	size_t length;    // string length, copied into every result
	TSlice offs;      // slot k: text offset of row topRow + k
};

// One element of a resolved range.
template <typename T>
struct GWElt {
	GWElt() { reset(); }

	void reset() {
		originIndex = originRange = element = length = std::numeric_limits<T>::max();
		originForward = false;
	}

	void init(T oi, bool ofw, T ore, T elt, T len) {
		originIndex = oi;
		originForward = ofw;
		originRange = ore;
		element = elt;
		length = len;
	}

	T originIndex;
	bool originForward;
	T originRange;
	T element;  // row index within the range
	T length;   // the range's string length
};

// What the walk delivers for one element.
template <typename T>
struct WalkResult {
	WalkResult() { reset(); }

	void reset() {
		origin.reset();
		bwRow = textOffset = std::numeric_limits<T>::max();
	}

	// The row comes before the length here, unlike in the fields.
	void init(T oi, bool ofw, T ore, T elt, T row, T len, T toff) {
		origin.init(oi, ofw, ore, elt, len);
		bwRow = row;
		textOffset = toff;
	}

	GWElt<T> origin;
	T bwRow;       // the element's starting row
	T textOffset;  // its resolved offset; all-ones when it could not be resolved
};

// Per-element bookkeeping of the current range: which state holds each
// unresolved element (state index, position in its map), and which elements
// have been delivered.
template <typename T, typename TSlice>
class GWHit {
public:
	GWHit() : fmap(GW_CAT), reported_(GW_CAT), reportedCount(0) {}

	void init(const SARangeWithOffs<TSlice>& range) {
		const size_t n = range.size();
		fmap.resize(n);
		fmap.fill(std::make_pair(std::numeric_limits<T>::max(), std::numeric_limits<T>::max()));
		reported_.resize(n);
		reported_.fill(false);
		reportedCount = 0;
	}

	bool reported(size_t e) const { return reported_[e]; }

	void setReported(size_t e) {
		assert(!reported_[e]);
		reported_[e] = true;
		reportedCount++;
	}

	EList<std::pair<T, T>, 16> fmap;
	EList<bool, 16> reported_;
	T reportedCount;
};

// Scratch for stepping a state, owned by the caller and reused by every step.
template <typename T>
class GroupWalkState {
public:
	explicit GroupWalkState(int cat) : map(16, cat) {
		if (cat > 0) {
			for (int c = 0; c < 4; c++) rowMasks[c].setCat(cat);
		}
	}

	EList<bool> rowMasks[4];  // per character, one flag per row of the stepped range
	EList<T, 16> map;         // elements of the group that stays in the stepped state
};

// One group of elements walking together: the BW range [top, bot) reached
// after `steps` LF steps, and the elements whose current rows it holds.
// The live part of elementMap starts at elementMapStart and has bot - top
// entries; entry p holds the element at row top + (p - elementMapStart).
template <typename T, typename TSlice, int S = 16>
class GWState {
public:
	typedef EList<GWState, S> StateList;

	GWState() : elementMap(GW_CAT) { reset(); }

	// The list's category is fixed, so a copy builds its own and copies in.
	GWState(const GWState& o) : elementMap(GW_CAT) { *this = o; }
	GWState& operator=(const GWState& o) = default;

	void reset() {
		top = bot = 0;
		steps = 0;
		elementMapStart = 0;
		tloc.invalidate();
		bloc.invalidate();
		elementMap.clear();
	}

	void initMap(size_t n) {
		elementMapStart = 0;
		elementMap.resize(n);
		for (size_t i = 0; i < n; i++) elementMap[i] = (T)i;
	}

	size_t size() const { return elementMap.size() - elementMapStart; }
	bool done() const { return size() == 0; }

	T map(size_t p) const {
		assert_geq(p, (size_t)elementMapStart);
		return elementMap[p];
	}

	T off(size_t p, const SARangeWithOffs<TSlice>& range) const { return range.offs.get(map(p)); }

	void setOff(size_t p, T off, SARangeWithOffs<TSlice>& range) {
		assert_eq(std::numeric_limits<T>::max(), range.offs[map(p)]);
		range.offs[map(p)] = off;
	}

	bool doneResolving(const SARangeWithOffs<TSlice>& range) const;

	// For a freshly reset state whose element map is filled: takes the range
	// and resolves what it can.
	void init(const Ebwt<T>& ebwt, const BitPairReference& ref, SARangeWithOffs<TSlice>& range,
	          StateList& states, GWHit<T, TSlice>& hit, size_t stateIndex, T top, T bot,
	          int32_t steps, WalkMetrics& met);

	// One LF step of the whole state, then a resolution pass.
	template <typename TPerRead>
	void advance(const Ebwt<T>& ebwt, const BitPairReference& ref, SARangeWithOffs<TSlice>& range,
	             GWHit<T, TSlice>& hit, size_t stateIndex, StateList& states,
	             GroupWalkState<T>& gws, WalkMetrics& met, TPerRead& prm);

	SideLocus<T> tloc, bloc;  // loci of top and bot for the next step; bloc invalid for one row
	T top, bot;
	int32_t steps;
	EList<T, 16> elementMap;
	T elementMapStart;

private:
	// Resolves sampled rows, trims resolved ends, splits at the $ row and
	// prepares the loci of the next step.
	void resolvePass(const Ebwt<T>& ebwt, const BitPairReference& ref,
	                 SARangeWithOffs<TSlice>& range, StateList& states, GWHit<T, TSlice>& hit,
	                 size_t stateIndex, WalkMetrics& met);
};

// Resolves the elements of one range, one request at a time. The per-read
// counter set passed to advanceElement needs a `countZf` counter, which
// gains 1 for every LF step taken.
template <typename T, typename TSlice = EListSlice<T, 16>, int S = 16>
class GroupWalk2S {
public:
	typedef GWState<T, TSlice, S> State;

	GroupWalk2S() : st_(8, GW_CAT) { reset(); }

	// Forgets the walk; states keep their storage.
	void reset() {
		elementCount_ = deliveredCount_ = 0;
		inited_ = false;
	}

	// Starts the walk of range. The reference and the random source are not
	// read: the walk is deterministic.
	void init(const Ebwt<T>& ebwt, const BitPairReference& ref, SARangeWithOffs<TSlice>& range,
	          RandomSource& rnd, WalkMetrics& met);

	// Walks until element elt's slot is set and fills res. Returns false, with
	// an all-ones offset, only when the index cannot resolve the row within
	// the text length (a damaged index); true otherwise.
	template <typename TPerRead>
	bool advanceElement(T elt, const Ebwt<T>& ebwt, const BitPairReference& ref,
	                    SARangeWithOffs<TSlice>& range, GroupWalkState<T>& gws,
	                    WalkResult<T>& res, WalkMetrics& met, TPerRead& prm);

	bool done() const { return deliveredCount_ == elementCount_; }

	bool inited() const { return inited_; }

private:
	bool inited_;
	T elementCount_;
	T deliveredCount_;
	EList<State, S> st_;
	GWHit<T, TSlice> hit_;
};

#include "group_walk-inl.h"

#endif
