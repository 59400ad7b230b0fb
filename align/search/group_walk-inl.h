#ifndef TOVRA_GROUP_WALK_INL_H_
#define TOVRA_GROUP_WALK_INL_H_

// Bodies of the group walk's templates (included by group_walk.h).
//
// States are appended to the list that holds the state being initialised or
// stepped, so callers give the list room for four more states first: at most
// three further character groups per step plus one split at the $ row.

template <typename T, typename TSlice, int S>
bool GWState<T, TSlice, S>::doneResolving(const SARangeWithOffs<TSlice>& range) const {
	for (size_t p = elementMapStart; p < elementMap.size(); p++) {
		if (off(p, range) == std::numeric_limits<T>::max()) return false;
	}
	return true;
}

template <typename T, typename TSlice, int S>
void GWState<T, TSlice, S>::init(const Ebwt<T>& ebwt, const BitPairReference& ref,
                                 SARangeWithOffs<TSlice>& range, StateList& states,
                                 GWHit<T, TSlice>& hit, size_t stateIndex, T t, T b,
                                 int32_t st, WalkMetrics& met) {
	assert_gt(b, t);
	assert_eq((size_t)(b - t), elementMap.size());
	assert_eq(0u, (uint32_t)elementMapStart);
	top = t;
	bot = b;
	steps = st;
	resolvePass(ebwt, ref, range, states, hit, stateIndex, met);
}

template <typename T, typename TSlice, int S>
void GWState<T, TSlice, S>::resolvePass(const Ebwt<T>& ebwt, const BitPairReference& ref,
                                        SARangeWithOffs<TSlice>& range, StateList& states,
                                        GWHit<T, TSlice>& hit, size_t stateIndex,
                                        WalkMetrics& met) {
	const T ALL = std::numeric_limits<T>::max();
	assert_eq(0u, (uint32_t)elementMapStart);
	size_t front = 0, back = 0;
	bool noneOpen = true;
	for (size_t p = 0; p < elementMap.size(); p++) {
		if (off(p, range) == ALL) {
			const T o = ebwt.tryOffset((T)(top + p));
			if (o != ALL) {
				met.resolves++;
				setOff(p, (T)(o + (T)steps), range);
			}
		}
		if (off(p, range) != ALL) {
			if (noneOpen) {
				front++;
			} else {
				back++;
			}
		} else {
			back = 0;
			noneOpen = false;
			hit.fmap[map(p)] = std::make_pair((T)stateIndex, (T)p);
		}
	}
	// Resolved rows at either end leave the state; resolved rows between
	// unresolved ones are carried along.
	elementMapStart = (T)(elementMapStart + front);
	top = (T)(top + front);
	if (back > 0) {
		elementMap.resize(elementMap.size() - back);
		bot = (T)(bot - back);
	}
	if (noneOpen) {
		assert_eq(top, bot);
		return;
	}
	// The $ row has no LF image: the rows after it become a state of their own.
	const T z = ebwt._zOff;
	if (z > top && z < (T)(bot - 1)) {
		const T oldBot = bot;
		const T zTop = (T)(z + 1);
		bot = z;
		assert_lt(states.size(), states.capacity());
		states.expand();
		const size_t ni = states.size() - 1;
		GWState& ns = states.back();
		ns.reset();
		ns.initMap((size_t)(oldBot - zTop));
		for (T r = zTop; r < oldBot; r++) {
			ns.elementMap[(size_t)(r - zTop)] = elementMap[(size_t)(r - top) + elementMapStart];
		}
		elementMap.resize((size_t)(bot - top) + elementMapStart);
		ns.init(ebwt, ref, range, states, hit, ni, zTop, oldBot, steps, met);
	}
	assert_eq(size(), (size_t)(bot - top));
	if (bot - top > 1) {
		SideLocus<T>::initFromTopBot(top, bot, ebwt.eh(), ebwt.ebwt(), tloc, bloc);
	} else {
		tloc.initFromRow(top, ebwt.eh(), ebwt.ebwt());
		bloc.invalidate();
	}
}

template <typename T, typename TSlice, int S>
template <typename TPerRead>
void GWState<T, TSlice, S>::advance(const Ebwt<T>& ebwt, const BitPairReference& ref,
                                    SARangeWithOffs<TSlice>& range, GWHit<T, TSlice>& hit,
                                    size_t stateIndex, StateList& states,
                                    GroupWalkState<T>& gws, WalkMetrics& met, TPerRead& prm) {
	assert(!done());
	met.bwOps++;
	prm.countZf++;
	if (bloc.valid()) {
		const T n = (T)(bot - top);
		T upto[4] = {0, 0, 0, 0}, in[4] = {0, 0, 0, 0};
		ebwt.mapLFRange(tloc, bloc, n, upto, in, gws.rowMasks);
		// This state's map is read by every group, so the group that stays
		// here is collected in the scratch map first.
		gws.map.clear();
		bool first = true;
		T newTop = 0, newBot = 0;
		for (int c = 0; c < 4; c++) {
			if (in[c] == 0) continue;
			const EList<bool>& mask = gws.rowMasks[c];
			if (first) {
				first = false;
				newTop = upto[c];
				newBot = (T)(newTop + in[c]);
				for (size_t j = 0; j < n; j++) {
					if (mask[j]) gws.map.push_back(elementMap[j + elementMapStart]);
				}
				continue;
			}
			assert_lt(states.size(), states.capacity());
			states.expand();
			const size_t ni = states.size() - 1;
			GWState& ns = states.back();
			ns.reset();
			met.branches++;
			for (size_t j = 0; j < n; j++) {
				if (mask[j]) ns.elementMap.push_back(elementMap[j + elementMapStart]);
			}
			ns.init(ebwt, ref, range, states, hit, ni, upto[c], (T)(upto[c] + in[c]), steps + 1, met);
		}
		assert(!first);
		elementMapStart = 0;
		top = newTop;
		bot = newBot;
		elementMap.resize(gws.map.size());
		for (size_t j = 0; j < gws.map.size(); j++) elementMap[j] = gws.map[j];
	} else {
		assert_eq(1u, (uint32_t)size());
		const int c = ebwt.mapLF1(top, tloc);
		assert_geq(c, 0);
		(void)c;
		bot = (T)(top + 1);
		if (elementMapStart > 0) {
			elementMap[0] = elementMap[elementMapStart];
			elementMapStart = 0;
		}
		elementMap.resize(1);
	}
	steps++;
	resolvePass(ebwt, ref, range, states, hit, stateIndex, met);
}

template <typename T, typename TSlice, int S>
void GroupWalk2S<T, TSlice, S>::init(const Ebwt<T>& ebwt, const BitPairReference& ref,
                                     SARangeWithOffs<TSlice>& range, RandomSource& /*rnd*/,
                                     WalkMetrics& met) {
	assert_gt(range.size(), (size_t)0);
	reset();
	inited_ = true;
	hit_.init(range);
	st_.resize(1);
	st_[0].reset();
	const T top = (T)range.topRow;
	const T bot = (T)(top + (T)range.size());
	st_[0].initMap((size_t)(bot - top));
	st_.ensure(4);
	st_[0].init(ebwt, ref, range, st_, hit_, 0, top, bot, 0, met);
	elementCount_ = (T)range.size();
}

template <typename T, typename TSlice, int S>
template <typename TPerRead>
bool GroupWalk2S<T, TSlice, S>::advanceElement(T elt, const Ebwt<T>& ebwt,
                                               const BitPairReference& ref,
                                               SARangeWithOffs<TSlice>& range,
                                               GroupWalkState<T>& gws, WalkResult<T>& res,
                                               WalkMetrics& met, TPerRead& prm) {
	assert(inited_);
	assert_lt((size_t)elt, (size_t)elementCount_);
	const T ALL = std::numeric_limits<T>::max();
	// A sound index resolves every row within the text length: LF steps visit
	// every row, the $ row among them. A damaged one may cycle; stop there.
	const int64_t maxSteps = (int64_t)ebwt.eh().len();
	bool resolved = true;
	while (range.offs[elt] == ALL) {
		// Looked up afresh: a step may have moved the element to a new state.
		const size_t s = hit_.fmap[elt].first;
		assert_lt(s, st_.size());
		if ((int64_t)st_[s].steps >= maxSteps) {
			resolved = false;
			break;
		}
		st_.ensure(4);
		st_[s].advance(ebwt, ref, range, hit_, s, st_, gws, met, prm);
	}
	if (!hit_.reported(elt)) hit_.setReported(elt);
	met.reports++;
	res.init(0, false, 0, elt, (T)(range.topRow + elt), (T)range.length, range.offs[elt]);
	deliveredCount_++;
	return resolved;
}

#endif
