// Time and work per read of the spliced search on reads that stress it:
// poly-A, tandem repeats of periods 2, 3 and 7 (the genome holds such
// stretches), all N, low-complexity mixtures, against ordinary spliced
// reads; single reads and pairs. Prints per kind the mean and largest time
// per read, the recursion entries and local-index searches per read, and
// the peak resident memory at the end.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "align/spliced/spliced_fixture.h"

namespace {

std::string repeatTo(const std::string& unit, size_t n) {
	std::string r;
	while (r.size() < n) r += unit;
	r.resize(n);
	return r;
}

struct Kind {
	std::string name;
	std::string seq;
};

}  // namespace

int main(int argc, char** argv) {
	const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
	sfx::loaded();
	const sfx::Genome& G = sfx::genome();
	const sfx::Gene& a = G.gene("A");
	std::vector<Kind> kinds = {
	    {"spliced (control)", sfx::simRead(G, a, sfx::junctionOffset(a, 0) - 40, 100, false).seq},
	    {"poly-A 100", std::string(100, 'A')},
	    {"poly-A 250", std::string(250, 'A')},
	    {"(AC)n 100", repeatTo("AC", 100)},
	    {"(CAG)n 100", repeatTo("CAG", 100)},
	    {"(CAG)n 250", repeatTo("CAG", 250)},
	    {"(CCTTGAA)n 100", repeatTo("CCTTGAA", 100)},
	    {"all N 100", std::string(100, 'N')},
	    {"poly-A 50 + (CAG)n 50", std::string(50, 'A') + repeatTo("CAG", 50)},
	    {"exon 50 + poly-A 50", G.transcript(a).substr(0, 50) + std::string(50, 'A')},
	};
	printf("%-24s %6s %12s %12s %14s %14s\n", "read", "mode", "mean us", "max us",
	       "recur/read", "localidx/read");
	for (const Kind& k : kinds) {
		for (int pairMode = 0; pairMode < 2; pairMode++) {
			sfx::Harness h;
			double total = 0, worst = 0;
			const uint64_t recur0 = h.him().localsearchrecur, idx0 = h.him().localindexatts;
			for (int i = 0; i < rounds; i++) {
				const auto t0 = std::chrono::steady_clock::now();
				if (pairMode) {
					h.pair("p", k.seq, sfx::revcomp(kinds[0].seq));
				} else {
					h.single("s", k.seq);
				}
				const double us = std::chrono::duration<double, std::micro>(
				                      std::chrono::steady_clock::now() - t0)
				                      .count();
				total += us;
				worst = std::max(worst, us);
			}
			printf("%-24s %6s %12.1f %12.1f %14.1f %14.1f\n", k.name.c_str(),
			       pairMode ? "pair" : "single", total / rounds, worst,
			       (double)(h.him().localsearchrecur - recur0) / rounds,
			       (double)(h.him().localindexatts - idx0) / rounds);
		}
	}
	struct rusage ru;
	getrusage(RUSAGE_SELF, &ru);
	printf("peak resident memory: %ld KiB\n", ru.ru_maxrss);
	return 0;
}
