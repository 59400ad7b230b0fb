// The libraries of tovra-build, tovra-align and tovra-inspect link into one
// binary, every object of them included: a global symbol defined by two
// programs fails this build. Each program's settings stay its own.
#include <gtest/gtest.h>

#include "aligner_opts.h"
#include "builder_opts.h"
#include "view_opts.h"

namespace {

TEST(ProgramsLinkTogether, EachProgramKeepsItsOwnSettings) {
	builder_opts::resetOptions();
	resetOptions();
	EXPECT_EQ(4, builder_opts::offRate);
	EXPECT_EQ(-1, offRate);
	builder_opts::offRate = 7;
	resetOptions();
	EXPECT_EQ(7, builder_opts::offRate);
	EXPECT_EQ(1, builder_opts::format);
	EXPECT_EQ(60, view_opts::across);
}

}  // namespace
