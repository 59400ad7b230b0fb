/*
 * Builds the striped table of scores and gap barriers that the 16-bit fills add to their lanes,
 * one block of segments per reference symbol. Both entry points share one builder and differ in
 * how many read positions it covers. The caller's built flag makes repeat calls return at once, so
 * it must be cleared before a changed read, length or scoring can take effect.
 */
#include "sse_i16_profile.h"

#include <cstdint>

#include "assert_helpers.h"

// Index of the lowest set bit of a reference mask, -1 for an empty one: mask 6 gives 1.
const int firsts5[32] = {-1, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0,
                         4,  0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};

const int alts5[32] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                       1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4, 3, 4, 4, 5};

namespace {

void buildProfileI16(SSEData& d, bool& built, const SwSetup::DnaStr& read,
                     const SwSetup::QualStr& qual, size_t len, const Scoring& sc) {
	if (built) return;
	built = true;
	assert_leq(len, read.length());
	assert_leq(len, qual.length());
	const size_t seglen = (len + 7) >> 3;
	d.startProfile(seglen);
	const size_t gbar = (size_t)(int64_t)sc.gbar;
	int16_t* prof = reinterpret_cast<int16_t*>(d.profbuf_.ptr());
	for (size_t s = 0; s < 5; s++) {
		for (size_t j = 0; j < seglen; j++) {
			int16_t* scoreLanes = prof + 8 * 2 * (s * seglen + j);
			int16_t* barLanes = scoreLanes + 8;
			for (size_t k = 0; k < 8; k++) {
				// With len 10, seglen is 2 and position 9 sits in segment 1, lane 4; positions
				// from len on are padding with score 0.
				size_t p = j + k * seglen;
				int c = 0;
				barLanes[k] = 0;
				if (p < len) {
					c = sc.score(read[p], 1 << s, (int)(unsigned char)qual[p] - 33);
					// The fill adds this barrier twice with saturation, which drives even 32767
					// down to -32768.
					if (p < gbar || len - p - 1 < gbar) barLanes[k] = (int16_t)0x8000;
				}
				if (s == 0 && p == len - 1) {
					d.lastSeg_ = j;
					d.lastLane_ = k;
				}
				if (c < 0) {
					if ((size_t)-c > d.maxPenalty_) d.maxPenalty_ = (size_t)-c;
				} else if ((size_t)c > d.maxMatchBonus_) {
					d.maxMatchBonus_ = (size_t)c;
				}
				scoreLanes[k] = (int16_t)c;
			}
		}
	}
}

}  // namespace

void buildQueryProfileLocalSseI16(SSEData& d, bool& built, const SwSetup::DnaStr& read,
                                  const SwSetup::QualStr& qual, const Scoring& sc) {
	buildProfileI16(d, built, read, qual, read.length(), sc);
}

void buildQueryProfileEnd2EndSseI16(SSEData& d, bool& built, const SwSetup::DnaStr& read,
                                    const SwSetup::QualStr& qual, size_t len,
                                    const Scoring& sc) {
	buildProfileI16(d, built, read, qual, len, sc);
}
