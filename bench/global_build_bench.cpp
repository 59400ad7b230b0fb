// Time and peak memory of building the global index (.1/.2 files) of a
// random genome with interspersed repeats and N gaps, as tovra-build would
// with its defaults (offRate 4, ftabChars 10, bmaxdivn 4, dcv 1024).
// Usage: global_build_bench [bases [outdir [packed]]]   (default 100000000 /tmp)

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "alphabet.h"
#include "global_index_build.h"

namespace {

uint64_t lcg(uint64_t& x) {
	x = x * 6364136223846793005ULL + 1442695040888963407ULL;
	return x >> 33;
}

// Writes a FASTA of `n` characters in 8 sequences: random bases, about a
// third of them copies of earlier stretches (300-5000 bases, 1% changed),
// and an N gap now and then.
void writeGenome(const std::string& path, uint64_t n) {
	FILE* f = fopen(path.c_str(), "w");
	if (f == nullptr) {
		perror(path.c_str());
		exit(1);
	}
	std::string seq;
	uint64_t x = 12345;
	const int nseq = 8;
	for (int s = 0; s < nseq; s++) {
		uint64_t len = n / nseq;
		seq.clear();
		seq.reserve(len);
		while (seq.size() < len) {
			uint64_t kind = lcg(x) % 100;
			if (kind < 33 && seq.size() > 10000) {
				uint64_t l = 300 + lcg(x) % 4700, from = lcg(x) % (seq.size() - l);
				for (uint64_t k = 0; k < l; k++) {
					seq.push_back(lcg(x) % 100 == 0 ? "ACGT"[lcg(x) & 3] : seq[from + k]);
				}
			} else if (kind == 99) {
				seq.append(1 + lcg(x) % 500, 'N');
			} else {
				for (int k = 0; k < 1000; k++) seq.push_back("ACGT"[lcg(x) & 3]);
			}
		}
		seq.resize(len);
		fprintf(f, ">chr%d\n", s + 1);
		for (uint64_t i = 0; i < len; i += 60) {
			fwrite(seq.data() + i, 1, std::min<uint64_t>(60, len - i), f);
			fputc('\n', f);
		}
	}
	fclose(f);
}

template <typename TStr>
void build(const std::string& fa, const std::string& base, bool packed) {
	FILE* f = fopen(fa.c_str(), "r");
	FileBuf fb(f);
	EList<FileBuf*> in;
	in.push_back(&fb);
	EList<RefRecord> szs;
	int seqs = 0;
	RefReadInParams p(false, 0, false, false);
	uint64_t tot = fastaRefReadSizes(in, szs, p, nullptr, seqs).first;
	TStr text;
	Ebwt<uint32_t> e;
	IndexBuildParams bp;
	bp.packed = packed;
	ebwtBuildGlobal(e, text, base, in, szs, (uint32_t)tot, p, bp);
	fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
	uint64_t n = argc > 1 ? strtoull(argv[1], nullptr, 10) : 100000000ULL;
	std::string dir = argc > 2 ? argv[2] : "/tmp";
	bool packed = argc > 3 && std::string(argv[3]) == "packed";
	std::string fa = dir + "/global_bench.fa", base = dir + "/global_bench";
	initializeCntLut();
	auto t0 = std::chrono::steady_clock::now();
	writeGenome(fa, n);
	auto t1 = std::chrono::steady_clock::now();
	try {
		if (packed) {
			build<S2bDnaString>(fa, base, true);
		} else {
			build<SString<char> >(fa, base, false);
		}
	} catch (int e) {
		fprintf(stderr, "build failed with %d\n", e);
		return 1;
	}
	auto t2 = std::chrono::steady_clock::now();
	struct rusage ru;
	getrusage(RUSAGE_SELF, &ru);
	double gen = std::chrono::duration<double>(t1 - t0).count();
	double secs = std::chrono::duration<double>(t2 - t1).count();
	printf("global index of %llu bases (%s text): %.1f s build (genome written in %.1f s), "
	       "peak RSS %.1f MB, %.2f Mbases/s\n",
	       (unsigned long long)n, packed ? "packed" : "one-byte", secs, gen,
	       ru.ru_maxrss / 1024.0, n / secs / 1e6);
	unlink(fa.c_str());
	unlink((base + ".1.zr2").c_str());
	unlink((base + ".2.zr2").c_str());
	return 0;
}
