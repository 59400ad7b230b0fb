#ifndef RNASIM_RANDOM_H_
#define RNASIM_RANDOM_H_

#include <cmath>
#include <cstdint>

namespace rnasim {

// xoshiro256** seeded through splitmix64, with its own distributions so that the
// same seed gives the same genome and reads with every standard library.
class SimRng {
public:
	explicit SimRng(uint64_t seed) {
		uint64_t x = seed;
		for (uint64_t& w : s_) {
			x += 0x9e3779b97f4a7c15ULL;
			uint64_t z = x;
			z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
			z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
			w = z ^ (z >> 31);
		}
	}

	uint64_t next() {
		const uint64_t result = rotl(s_[1] * 5, 7) * 9;
		const uint64_t t = s_[1] << 17;
		s_[2] ^= s_[0];
		s_[3] ^= s_[1];
		s_[1] ^= s_[2];
		s_[0] ^= s_[3];
		s_[2] ^= t;
		s_[3] = rotl(s_[3], 45);
		return result;
	}

	// Uniform in [0, 1).
	double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }

	// Uniform integer in [0, n); n > 0.
	uint64_t below(uint64_t n) { return (uint64_t)(unit() * (double)n) % n; }

	// Uniform integer in [lo, hi].
	int64_t range(int64_t lo, int64_t hi) { return lo + (int64_t)below((uint64_t)(hi - lo + 1)); }

	bool chance(double p) { return unit() < p; }

	double normal() {
		// Box-Muller; the second value is dropped to keep the stream simple.
		double u1 = unit();
		while (u1 <= 0.0) u1 = unit();
		const double u2 = unit();
		return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
	}

	double logNormal(double median, double sigma) { return median * std::exp(sigma * normal()); }

	char base() { return "ACGT"[next() >> 62]; }

private:
	static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
	uint64_t s_[4];
};

} // namespace rnasim

#endif
