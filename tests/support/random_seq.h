#ifndef TOVRA_TEST_RANDOM_SEQ_H_
#define TOVRA_TEST_RANDOM_SEQ_H_

// Random sequences of the tests: n letters drawn uniformly from an alphabet,
// one draw of the generator each (rng() % alphabet size), so a seed gives
// the same text on every platform.

#include <cstring>
#include <random>
#include <string>

namespace test_support {

inline std::string randomBases(std::mt19937& rng, size_t n, const char* alphabet = "ACGT") {
	const size_t k = strlen(alphabet);
	std::string s;
	s.reserve(n);
	for (size_t i = 0; i < n; i++) s += alphabet[rng() % k];
	return s;
}

}  // namespace test_support

#endif  // TOVRA_TEST_RANDOM_SEQ_H_
