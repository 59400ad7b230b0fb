#ifndef TOVRA_TESTS_SUFFIX_ORACLE_H_
#define TOVRA_TESTS_SUFFIX_ORACLE_H_

// Independent suffix-array oracles and test texts for the suffix sorts.
// Order: base codes ascending, the end of the text above every base, so a
// proper prefix sorts after the longer suffix and position len comes last.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "s2b_dna_string.h"
#include "sstring.h"

namespace oracle {

// Direct comparison of suffixes a and b of codes.
inline bool sufLess(const std::vector<uint8_t>& t, uint32_t a, uint32_t b) {
	size_t n = t.size();
	while (a < n && b < n) {
		if (t[a] != t[b]) return t[a] < t[b];
		a++;
		b++;
	}
	return b >= n && a < n;  // the one that ends first is larger
}

// Plain comparison sort; for small texts.
inline std::vector<uint32_t> naiveSA(const std::vector<uint8_t>& t) {
	std::vector<uint32_t> sa(t.size() + 1);
	std::iota(sa.begin(), sa.end(), 0);
	std::sort(sa.begin(), sa.end(), [&](uint32_t a, uint32_t b) { return sufLess(t, a, b); });
	return sa;
}

// Prefix doubling; the end of the text ranks above every base, so a suffix
// past its end gets the largest rank.
inline std::vector<uint32_t> doublingSA(const std::vector<uint8_t>& t) {
	size_t n = t.size() + 1;  // position len included
	std::vector<uint32_t> sa(n), rk(n), tmp(n);
	for (size_t i = 0; i < n; i++) rk[i] = i + 1 < n ? t[i] : 4;
	std::iota(sa.begin(), sa.end(), 0);
	const uint32_t kEnd = 0xffffffffu;
	for (size_t h = 1;; h <<= 1) {
		auto key2 = [&](uint32_t i) { return i + h < n ? rk[i + h] : kEnd; };
		auto lt = [&](uint32_t a, uint32_t b) {
			if (rk[a] != rk[b]) return rk[a] < rk[b];
			return key2(a) < key2(b);
		};
		std::sort(sa.begin(), sa.end(), lt);
		tmp[sa[0]] = 0;
		for (size_t i = 1; i < n; i++) tmp[sa[i]] = tmp[sa[i - 1]] + (lt(sa[i - 1], sa[i]) ? 1 : 0);
		rk = tmp;
		if (rk[sa[n - 1]] == n - 1) break;
	}
	return sa;
}

inline std::vector<uint32_t> suffixArray(const std::vector<uint8_t>& t) {
	return t.size() < 3000 ? naiveSA(t) : doublingSA(t);
}

inline void toS2b(const std::vector<uint8_t>& t, S2bDnaString& s) {
	s.resize(t.size());
	for (size_t i = 0; i < t.size(); i++) s.set(t[i], i);
}

inline void toBytes(const std::vector<uint8_t>& t, SString<char>& s) {
	s.resize(t.size());
	for (size_t i = 0; i < t.size(); i++) s.set((char)t[i], i);
}

inline std::vector<uint8_t> fromLetters(const std::string& letters) {
	std::vector<uint8_t> t;
	for (char c : letters) t.push_back((uint8_t)std::string("ACGT").find(c));
	return t;
}

// Small deterministic generator for test texts.
struct Lcg {
	uint64_t x;
	explicit Lcg(uint64_t seed) : x(seed * 2654435761u + 1) {}
	uint32_t next() {
		x = x * 6364136223846793005ULL + 1442695040888963407ULL;
		return (uint32_t)(x >> 33);
	}
};

inline std::vector<uint8_t> randomText(size_t n, uint64_t seed) {
	Lcg r(seed);
	std::vector<uint8_t> t(n);
	for (auto& c : t) c = r.next() & 3;
	return t;
}

inline std::vector<uint8_t> allOneLetter(size_t n) { return std::vector<uint8_t>(n, 0); }

inline std::vector<uint8_t> periodic(size_t n, const std::vector<uint8_t>& unit) {
	std::vector<uint8_t> t(n);
	for (size_t i = 0; i < n; i++) t[i] = unit[i % unit.size()];
	return t;
}

// Random text holding two copies of one segment of segLen bases.
inline std::vector<uint8_t> duplicatedSegment(size_t n, size_t segLen, uint64_t seed) {
	std::vector<uint8_t> t = randomText(n, seed);
	size_t a = n / 8, b = n / 2;
	for (size_t i = 0; i < segLen && b + i < n; i++) t[b + i] = t[a + i];
	return t;
}

// Random flanks around a tandem repeat of a random unit.
inline std::vector<uint8_t> tandemRepeat(size_t n, size_t unitLen, uint64_t seed) {
	std::vector<uint8_t> t = randomText(n, seed);
	std::vector<uint8_t> unit = randomText(unitLen, seed + 7);
	for (size_t i = n / 10; i < n - n / 10; i++) t[i] = unit[(i - n / 10) % unitLen];
	return t;
}

}  // namespace oracle

#endif  // TOVRA_TESTS_SUFFIX_ORACLE_H_
