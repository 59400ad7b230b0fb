// Loads the spliced fixture's genome, index and tables before the first
// test, so that no test's memory tally sees the process-wide objects arrive.
#ifndef TOVRA_TESTS_SPLICED_LOAD_ENV_H_
#define TOVRA_TESTS_SPLICED_LOAD_ENV_H_

#include <gtest/gtest.h>

#include "align/spliced/spliced_fixture.h"

namespace sfx {

class LoadEnvironment : public testing::Environment {
public:
	void SetUp() override { loaded(); }
};

namespace {
const testing::Environment* const kLoadEnvironment =
    testing::AddGlobalTestEnvironment(new LoadEnvironment);
}  // namespace

}  // namespace sfx

#endif  // TOVRA_TESTS_SPLICED_LOAD_ENV_H_
