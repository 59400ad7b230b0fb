#ifndef TOVRA_RANDOM_SOURCE_H_
#define TOVRA_RANDOM_SOURCE_H_

// Explicitly seeded pseudo-random generator: a 32-bit linear congruential
// recurrence, two steps mixed per draw. No global state, so the same seed
// always repeats the same draws.

#include <cstdint>

#include "assert_helpers.h"

class RandomSource {
public:
	RandomSource() : multiplier_(1664525u), increment_(1013904223u), state_(0), inited_(false) {}

	// Restarts the sequence from the seed.
	void init(uint32_t seed) {
		state_ = seed;
		inited_ = true;
	}

	uint32_t nextU32() {
		assert(inited_);
		uint32_t first = step();
		uint32_t second = step();
		return (first >> 16) ^ second;
	}

	// One draw scaled into [0, 1]; draws of 4294967168 and up round to 1.0.
	float nextFloat() {
		assert(inited_);
		return static_cast<float>(nextU32()) / 4294967296.0f;
	}

private:
	uint32_t step() {
		state_ = multiplier_ * state_ + increment_;
		return state_;
	}

	uint32_t multiplier_;
	uint32_t increment_;
	uint32_t state_;
	bool inited_;
};

#endif  // TOVRA_RANDOM_SOURCE_H_
