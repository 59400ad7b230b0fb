#ifndef TOVRA_TESTS_INDEX_TEST_UTIL_H_
#define TOVRA_TESTS_INDEX_TEST_UTIL_H_

// Shared by the index tests: a scratch directory, random references and the
// usual ways of loading what the naive writer wrote.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "alphabet.h"
#include "hier_idx.h"
#include "naive_index_writer.h"
#include "support/random_seq.h"
#include "support/temp_dir.h"

class IndexDirTest : public test_support::TempDirTest {
protected:
	void SetUp() override {
		initializeCntLut();
		TempDirTest::SetUp();
	}
	std::string base(const std::string& name = "idx") const { return path(name); }
};

// A random base sequence.
inline std::string randomSeq(std::mt19937& rng, size_t len) { return test_support::randomBases(rng, len); }

// The global index read fully, by descriptor or mapped.
inline std::unique_ptr<Ebwt<uint32_t> > loadGlobal(const std::string& base, bool fw = true,
                                                   bool useMm = false, int32_t offRate = -1) {
	IndexLoadParams lp;
	lp.color = -1;
	lp.fw = fw;
	lp.overrideOffRate = offRate;
	lp.useMm = useMm;
	std::unique_ptr<Ebwt<uint32_t> > e(new Ebwt<uint32_t>(base, lp));
	e->readIntoMemory(-1, -1, true, true, true, false, nullptr, false, true, false);
	return e;
}

inline std::unique_ptr<HierEbwt<> > loadHier(const std::string& base, bool useMm = false) {
	IndexLoadParams lp;
	lp.useMm = useMm;
	std::unique_ptr<HierEbwt<> > h(new HierEbwt<>(base, lp));
	h->loadIntoMemory(0, -1, true, true, true, true, false);
	return h;
}

#endif
