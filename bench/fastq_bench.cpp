// FASTQ parsing throughput on one thread: writes a FASTQ file of synthetic
// reads, then reads it through the shared pair source and a per-thread
// source, as a worker does, and prints MB/s and reads/s.
//
// Usage: fastq_bench [reads (default 2,000,000)] [read length (default 150)]

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "pat.h"

int main(int argc, char** argv) {
	long nreads = argc > 1 ? atol(argv[1]) : 2000000;
	int len = argc > 2 ? atoi(argv[2]) : 150;
	char path[] = "/tmp/tovra_fastq_bench_XXXXXX";
	int fd = mkstemp(path);
	if (fd < 0) {
		perror("mkstemp");
		return 1;
	}
	FILE* f = fdopen(fd, "wb");
	uint64_t state = 12345;
	std::string seq(len, 'A'), qual(len, 'I');
	size_t bytes = 0;
	for (long i = 0; i < nreads; i++) {
		for (int j = 0; j < len; j++) {
			state = state * 6364136223846793005ULL + 1442695040888963407ULL;
			seq[j] = "ACGT"[(state >> 33) & 3];
			qual[j] = (char)('#' + ((state >> 40) % 40));
		}
		bytes += (size_t)fprintf(f, "@read_%ld length=%d\n%s\n+\n%s\n", i, len, seq.c_str(), qual.c_str());
	}
	fclose(f);

	PatternParams p;
	EList<std::string> singles, none;
	singles.push_back(path);
	auto start = std::chrono::steady_clock::now();
	std::unique_ptr<PairedPatternSource> src(
	    PairedPatternSource::setupPatternSources(singles, none, none, none, none, none, none, p, false));
	WrappedPatternSourcePerThread ps(*src);
	long n = 0;
	uint64_t check = 0;
	while (true) {
		bool success = false, done = false, paired = false;
		ps.nextReadPair(success, done, paired, false);
		if (!success && done) break;
		if (success) {
			n++;
			check += ps.bufa().seed;
		}
	}
	double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	unlink(path);

	struct rusage ru;
	getrusage(RUSAGE_SELF, &ru);
	printf("FASTQ parse, 1 thread: %ld reads of %d bases, %.1f MB in %.3f s\n", n, len, bytes / 1e6, secs);
	printf("  %.1f MB/s, %.0f reads/s, peak RSS %ld kB (checksum %llu)\n", bytes / 1e6 / secs, n / secs,
	       ru.ru_maxrss, (unsigned long long)check);
	return n == nreads ? 0 : 1;
}
