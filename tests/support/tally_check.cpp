// Fails every test that ends with a different overall memory tally than it
// started with: each container must release exactly what it reported.

#include <gtest/gtest.h>

#include <cstdint>

#include "mem_tally.h"

namespace {

class TallyCheck : public testing::EmptyTestEventListener {
public:
	void OnTestStart(const testing::TestInfo&) override { start_ = gMemTally.total(); }

	void OnTestEnd(const testing::TestInfo&) override {
		uint64_t end = gMemTally.total();
		EXPECT_EQ(start_, end) << "memory tally changed across the test";
	}

private:
	uint64_t start_ = 0;
};

// Registered during static initialisation so that every test program that
// links this file is checked, whatever its main.
const bool registered = [] {
	testing::UnitTest::GetInstance()->listeners().Append(new TallyCheck);
	return true;
}();

}  // namespace
