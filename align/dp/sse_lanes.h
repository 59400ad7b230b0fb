#ifndef TOVRA_SSE_LANES_H_
#define TOVRA_SSE_LANES_H_

// Lane-width traits of the vector kernels: what the backtraces and the
// checkpointed fills need to know of eight signed 16-bit or sixteen
// unsigned 8-bit lanes. Lane values become scores by one rule: 16-bit
// local lane + 32768, end-to-end lane - 32767; 8-bit local the lane,
// end-to-end lane - 255.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

struct LanesI16 {
	static const bool kIs8 = false;
	static const size_t kLanes = 8;

	// Raw lane k of vector v, sign-extended.
	static int get(const __m128i* v, size_t k) {
		int16_t w;
		std::memcpy(&w, reinterpret_cast<const char*>(v) + 2 * k, 2);
		return w;
	}
	static int64_t localScore(int lane) { return (int64_t)lane + 32768; }
	static int64_t e2eScore(int lane) { return (int64_t)lane - 32767; }
};

struct LanesU8 {
	static const bool kIs8 = true;
	static const size_t kLanes = 16;

	static int get(const __m128i* v, size_t k) { return reinterpret_cast<const uint8_t*>(v)[k]; }
	static int64_t localScore(int lane) { return lane; }
	static int64_t e2eScore(int lane) { return (int64_t)lane - 255; }
};

#endif  // TOVRA_SSE_LANES_H_
