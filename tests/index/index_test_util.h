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

class IndexDirTest : public testing::Test {
protected:
	void SetUp() override {
		initializeCntLut();
		char tmpl[] = "/tmp/tovra_index_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir_ = tmpl;
	}
	void TearDown() override {
		std::string cmd = "rm -rf '" + dir_ + "'";
		ASSERT_EQ(0, system(cmd.c_str()));
	}
	std::string base(const std::string& name = "idx") const { return dir_ + "/" + name; }

	std::string dir_;
};

// A random base sequence, with runs of N at the given positions.
inline std::string randomSeq(std::mt19937& rng, size_t len) {
	static const char kBases[] = "ACGT";
	std::string s(len, 'A');
	for (size_t i = 0; i < len; i++) s[i] = kBases[rng() & 3];
	return s;
}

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
