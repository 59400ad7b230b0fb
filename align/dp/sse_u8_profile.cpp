// Builders of the 8-bit striped query profiles.

#include "sse_u8_profile.h"

#include <cstdint>

#include "assert_helpers.h"

namespace {

const size_t kLanes = 16;

// Raw score of read position p against reference symbol s. The scheme takes the reference as a
// mask, so s is passed as 1 << s: code 2 gives 4, N (code 4) gives 16.
int positionScore(const SwSetup::DnaStr& rd, const SwSetup::QualStr& qu, size_t p, int s,
                  const Scoring& sc) {
	int q = static_cast<uint8_t>(qu[p]) - 33;
	assert_geq(q, 0);
	return sc.score(static_cast<int>(rd[p]), 1 << s, q);
}

// Sizes the profile of len positions and clears its summary fields;
// returns seglen.
size_t startProfile(SSEData& d, size_t len) {
	// Rounds up so that every position gets a lane: 20 positions need 2 segments, which leaves 12
	// of the 32 lane slots spare.
	size_t seglen = (len + kLanes - 1) / kLanes;
	d.startProfile(seglen);
	return seglen;
}

// Fills the score and barrier vectors; lane values come from laneValue(c)
// for real positions (c their raw score) and spareValue for spare lanes.
template <typename LaneFn>
void fillLanes(SSEData& d, const SwSetup::DnaStr& rd, const SwSetup::QualStr& qu, size_t len,
               size_t seglen, const Scoring& sc, uint8_t spareValue, LaneFn laneValue) {
	uint8_t* buf = reinterpret_cast<uint8_t*>(d.profbuf_.ptr());
	for (int s = 0; s < 5; s++) {
		for (size_t j = 0; j < seglen; j++) {
			// One segment of one symbol takes 32 bytes, scores first, then the barrier. With
			// seglen 2, s = 1 and j = 1 start at byte 96.
			uint8_t* score = buf + 16 * (2 * (s * seglen + j));
			uint8_t* bar = score + 16;
			for (size_t k = 0; k < kLanes; k++) {
				size_t p = j + k * seglen;
				bar[k] = 0;
				score[k] = spareValue;
				if (p >= len) continue;
				if (sse_u8::barredRow(p, len, sc)) bar[k] = 255;
				// The place of the last position does not depend on s, so the first symbol records
				// it: with 20 positions and seglen 2, position 19 is in segment 1, lane 9.
				if (s == 0 && p == len - 1) {
					d.lastSeg_ = j;
					d.lastLane_ = k;
				}
				score[k] = laneValue(positionScore(rd, qu, p, s, sc));
			}
		}
	}
}

}  // namespace

void buildQueryProfileLocalSseU8(SSEData& d, bool& built, const SwSetup::DnaStr& rd,
                                 const SwSetup::QualStr& qu, const Scoring& sc) {
	if (built) return;
	built = true;
	size_t len = rd.length();
	assert_eq(len, qu.length());
	size_t seglen = startProfile(d, len);
	// Starting at 0 keeps the bias from going negative when no score is below 0. A lowest score of
	// -6 gives bias 6, so -6 is stored as 0 and 2 as 8.
	int bias = 0;
	for (int s = 0; s < 5; s++) {
		for (size_t p = 0; p < len; p++) {
			int c = positionScore(rd, qu, p, s, sc);
			if (c < bias) bias = c;
		}
	}
	bias = -bias;
	d.scoreBias_ = bias;
	// Spare lanes get the bias itself, which stands for a raw score of 0.
	fillLanes(d, rd, qu, len, seglen, sc, static_cast<uint8_t>(bias), [&](int c) {
		if (c < 0) {
			if (static_cast<size_t>(-c) > d.maxPenalty_) d.maxPenalty_ = static_cast<size_t>(-c);
		} else if (static_cast<size_t>(c) > d.maxMatchBonus_) {
			d.maxMatchBonus_ = static_cast<size_t>(c);
		}
		assert_geq(c + bias, 0);
		assert_leq(c + bias, 255);
		return static_cast<uint8_t>(c + bias);
	});
}

void buildQueryProfileEnd2EndSseU8(SSEData& d, bool& built, const SwSetup::DnaStr& rd,
                                   const SwSetup::QualStr& qu, size_t len, const Scoring& sc) {
	if (built) return;
	built = true;
	assert_leq(len, rd.length());
	assert_leq(len, qu.length());
	size_t seglen = startProfile(d, len);
	// Spare lanes cost nothing here. Scores must not be positive, since the byte holds -c and that
	// has to lie in 0 to 255.
	fillLanes(d, rd, qu, len, seglen, sc, 0, [&](int c) {
		int pen = -c;
		assert_geq(pen, 0);
		assert_leq(pen, 255);
		if (static_cast<size_t>(pen) > d.maxPenalty_) d.maxPenalty_ = static_cast<size_t>(pen);
		return static_cast<uint8_t>(pen);
	});
}
