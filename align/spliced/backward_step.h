#ifndef TOVRA_BACKWARD_STEP_H_
#define TOVRA_BACKWARD_STEP_H_

// One step of a backward exact search in an FM index of either word width:
// the loci of the current row range, and the range of the match extended by
// one base to its left. A one-row range needs one LF mapping, a wider one
// two.

#include <limits>

#include "zr2_idx.h"

// Loci of the range [top, bot): top alone (bloc invalid) for one row, both
// ends otherwise.
template <typename T>
inline void locateRange(const Ebwt<T>& ebwt, T top, T bot, SideLocus<T>& tloc,
                        SideLocus<T>& bloc) {
	if (bot - top == 1) {
		tloc.initFromRow(top, ebwt.eh(), ebwt.ebwt());
		bloc.invalidate();
	} else {
		SideLocus<T>::initFromTopBot(top, bot, ebwt.eh(), ebwt.ebwt(), tloc, bloc);
	}
}

// The rows [t, u) of base c (a code; N is above 3) followed by the match
// whose range starts at top with loci tloc and bloc; empty (u <= t) when the
// match cannot be extended by c.
template <typename T>
inline void extendLeft(const Ebwt<T>& ebwt, T top, const SideLocus<T>& tloc,
                       const SideLocus<T>& bloc, int c, T& t, T& u) {
	t = u = 0;
	if (c > 3) return;
	if (bloc.valid()) {
		t = ebwt.mapLF(tloc, c);
		u = ebwt.mapLF(bloc, c);
	} else {
		t = ebwt.mapLF1(top, tloc, c);
		u = t == std::numeric_limits<T>::max() ? t : (T)(t + 1);
	}
}

#endif  // TOVRA_BACKWARD_STEP_H_
