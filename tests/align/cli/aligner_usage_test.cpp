/*
 * Runs the option parser through runParse on help requests and compares status and both output
 * streams with golden text. A help request ends the run by throwing 0, which differs from the -1
 * of a normal return. A refused value throws 1 and sends the usage to standard error, leaving
 * standard output empty.
 */
#include <gtest/gtest.h>

#include "opts_test_util.h"

TEST(AlignerUsage, HelpAndUsageMatchGoldenWithDirectRunWarning) {
	for (const char* opt : {"--help", "-h", "--usage"}) {
		ParseRun r = runParse({opt});
		EXPECT_EQ(0, r.status) << opt;
		EXPECT_EQ(usageGolden(), r.out) << opt;
		EXPECT_EQ(directRunWarning(), r.err) << opt;
	}
}

TEST(AlignerUsage, WrapperBasic0AddsGzipLinesAndWrapperOptions) {
	ParseRun r = runParse({"--wrapper", "basic-0", "--help"});
	EXPECT_EQ(0, r.status);
	EXPECT_EQ(readFile(std::string(TOVRA_TEST_DATA) + "/align/usage_wrapper.txt"), r.out);
	EXPECT_EQ("", r.err);
}

TEST(AlignerUsage, OtherWrapperValueOnlySilencesTheWarning) {
	ParseRun r = runParse({"--wrapper", "other", "--help"});
	EXPECT_EQ(0, r.status);
	EXPECT_EQ(usageGolden(), r.out);
	EXPECT_EQ("", r.err);
}

TEST(AlignerUsage, ArgDescListsEveryLongThenShortOption) {
	ParseRun r = runParse({"--arg-desc"});
	EXPECT_EQ(0, r.status);
	EXPECT_EQ(readFile(std::string(TOVRA_TEST_DATA) + "/align/arg_desc.txt"), r.out);
	EXPECT_EQ("", r.err);
}

TEST(AlignerUsage, HelpEndsTheScanWhereItStands) {
	// Options after --help are not looked at; one before it fails first.
	ParseRun later = runParse({"-h", "-k", "0"});
	EXPECT_EQ(0, later.status);
	EXPECT_EQ(usageGolden(), later.out);
	// The scan reaches -k first and refuses its 0, so -h is never acted on.
	ParseRun earlier = runParse({"-k", "0", "-h"});
	EXPECT_EQ(1, earlier.status);
	EXPECT_EQ("", earlier.out);
	EXPECT_EQ("-k arg must be at least 1\n" + usageGolden() + directRunWarning(), earlier.err);
}
