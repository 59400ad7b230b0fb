// Throughput of the DP aligner's vector fills on one thread: cell updates
// per second of the 8-bit and 16-bit lanes, full-matrix and checkpointed,
// local and end to end, for reads of 100 and 150 bases against windows of
// a few hundred bases holding a mutated copy of the read. Each problem runs
// through align, so the figures include gathering the candidate cells.
//
// Usage: dp_bench [seconds per figure (default 0.5)]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "aligner_sw.h"
#include "limit.h"
#include "simple_func.h"

namespace {

struct Setup {
	SwSetup::DnaStr fw, rc;
	SwSetup::QualStr qfw, qrc;
	std::vector<uint8_t> win;
};

Setup makeSetup(size_t len, size_t ncol, uint64_t seed) {
	uint64_t state = seed;
	auto next = [&]() {
		state = state * 6364136223846793005ULL + 1442695040888963407ULL;
		return (unsigned)(state >> 33);
	};
	Setup s;
	std::vector<int> read(len);
	for (size_t i = 0; i < len; i++) read[i] = (int)(next() % 4);
	for (size_t i = 0; i < len; i++) {
		s.fw.append((char)read[i]);
		s.qfw.append((char)('5' + next() % 10));
	}
	for (size_t i = 0; i < len; i++) {
		s.rc.append((char)(read[len - 1 - i] ^ 3));
		s.qrc.append(s.qfw[len - 1 - i]);
	}
	const size_t left = (ncol - len) / 2;
	for (size_t i = 0; i < ncol + 1; i++) {
		int b = (int)(next() % 4);
		if (i >= left && i - left < len) {
			b = read[i - left];
			if (next() % 25 == 0) b = (b + 1) % 4;
		}
		s.win.push_back((uint8_t)(1 << b));
	}
	return s;
}

Scoring scheme(bool local) {
	SimpleFunc smin, nceil;
	smin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.6);
	nceil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
	// A match bonus of 1 keeps 150-base local scores within 8-bit lanes.
	return Scoring(local ? 1 : 0, COST_MODEL_QUALITY, 6, 2, smin, nceil, COST_MODEL_CONSTANT, 1,
	               false, 5, 3, 3, 3, 4, 0, 3);
}

}  // namespace

int main(int argc, char** argv) {
	const double secs = argc > 1 ? atof(argv[1]) : 0.5;
	std::printf("fill\tlanes\tmode\tread\twindow\tfills\tMcells/s\n");
	for (bool local : {true, false}) {
		Scoring sc = scheme(local);
		for (size_t len : {(size_t)100, (size_t)150}) {
			for (size_t ncol : {(size_t)300, (size_t)500}) {
				Setup s = makeSetup(len, ncol, 7 + len + ncol);
				DPRect rect;
				rect.refl = 0;
				rect.refr = (int64_t)ncol - 1;
				rect.corel = 0;
				rect.corer = (int64_t)ncol;
				const int64_t minsc = local ? (int64_t)len / 2 : -(int64_t)len;
				for (int kind = 0; kind < 4; kind++) {
					const bool is8 = kind % 2 == 0;
					const bool ckpt = kind >= 2;
					SwAligner al;
					al.initRead(s.fw, s.rc, s.qfw, s.qrc, 0, len, sc);
					RandomSource rnd;
					rnd.init(1);
					size_t fills = 0, wrongWidth = 0;
					int64_t sink = 0;
					auto t0 = std::chrono::steady_clock::now();
					double el = 0;
					do {
						for (int i = 0; i < 20; i++) {
							al.initRef(true, 0, rect, s.win.data(), 0, ncol, 1000000, sc, minsc, is8,
							           ckpt ? 1 : MAX_SIZE_T, 4, true, true);
							int64_t best = 0;
							al.align(rnd, best);
							sink += best;
							if (al.sse8succ() != is8) wrongWidth++;
							fills++;
						}
						el = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
						         .count();
					} while (el < secs);
					if (wrongWidth > 0) std::printf("(%zu fills not in the intended lanes) ", wrongWidth);
					const double cells = (double)fills * (double)len * (double)ncol;
					std::printf("%s\t%s\t%s\t%zu\t%zu\t%zu\t%.1f\n", ckpt ? "checkpointed" : "full",
					            is8 ? "8-bit" : "16-bit", local ? "local" : "end-to-end", len,
					            ncol, fills, cells / el / 1e6);
					if (sink == 42) std::printf(" ");
				}
			}
		}
	}
	return 0;
}
