// Time and peak memory of streaming the whole suffix array of random and of
// repeat-rich texts through the blockwise generator, for both text types.
// Usage: sort_bench [length ...]   (default 10000000)

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "blockwise_sa.h"

namespace {

uint64_t lcg(uint64_t& x) {
	x = x * 6364136223846793005ULL + 1442695040888963407ULL;
	return x >> 33;
}

// Random bases, or a repeat-rich mix: runs of one letter, tandem repeats,
// and many copies of earlier stretches with a few substitutions.
std::vector<uint8_t> makeText(size_t n, bool repeats, uint64_t seed) {
	std::vector<uint8_t> t(n);
	uint64_t x = seed;
	for (auto& c : t) c = lcg(x) & 3;
	if (!repeats) return t;
	size_t i = 0;
	while (i < n) {
		size_t kind = lcg(x) % 4, len = 1000 + lcg(x) % 50000;
		if (i + len > n) len = n - i;
		if (kind == 1) {
			for (size_t k = 0; k < len; k++) t[i + k] = 0;
		} else if (kind == 2) {
			size_t unit = 2 + lcg(x) % 200;
			for (size_t k = unit; k < len; k++) t[i + k] = t[i + k - unit];
		} else if (kind == 3 && i > len) {
			size_t src = lcg(x) % (i - len);
			for (size_t k = 0; k < len; k++) t[i + k] = (lcg(x) % 500 == 0) ? lcg(x) & 3 : t[src + k];
		}
		i += len;
	}
	return t;
}

long peakRssKb() {
	struct rusage ru;
	getrusage(RUSAGE_SELF, &ru);
	return ru.ru_maxrss;
}

template <typename TStr>
void run(const char* type, const char* kind, const std::vector<uint8_t>& t, TStr& s) {
	s.resize(t.size());
	for (size_t i = 0; i < t.size(); i++) s.set((char)t[i], i);
	uint32_t bmax = (uint32_t)(t.size() / 4);
	auto start = std::chrono::steady_clock::now();
	uint64_t check = 0;
	{
		KarkkainenBlockwiseSA<TStr> sa(s, bmax, 1024, 0, false, false, false);
		for (size_t i = 0; i < sa.size(); i++) check += sa.nextSuffix() * (i & 1023);
	}
	double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	printf("%-6s %-7s %11zu bases  %8.2f s  peak RSS %8ld KB  (checksum %llu)\n", type, kind,
	       t.size(), secs, peakRssKb(), (unsigned long long)check);
	fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
	std::vector<size_t> sizes;
	for (int i = 1; i < argc; i++) sizes.push_back(strtoull(argv[i], nullptr, 10));
	if (sizes.empty()) sizes.push_back(10000000);
	printf("bucket bound len/4, difference-cover period 1024; peak RSS is process-wide so far\n");
	for (size_t n : sizes) {
		for (bool rep : {false, true}) {
			std::vector<uint8_t> t = makeText(n, rep, 7);
			{
				S2bDnaString s;
				run("packed", rep ? "repeats" : "random", t, s);
			}
			{
				SString<char> s;
				run("byte", rep ? "repeats" : "random", t, s);
			}
		}
	}
	return 0;
}
