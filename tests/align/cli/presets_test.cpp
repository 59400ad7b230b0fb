/*
 * Checks how a preset name becomes a policy fragment. applyPreset first replaces the %LOCAL%
 * marker with -local or with nothing, and the menu then looks the name up and appends its
 * settings. Fragments and messages are compared exactly, so a changed number in a preset has to be
 * changed here too.
 */
#include <gtest/gtest.h>

#include "opts_test_util.h"
#include "presets.h"

TEST(Presets, MarkerBecomesLocalSuffixOrNothing) {
	PresetsV0 menu;
	ExtraOpts extra;
	EXPECT_STREQ("V0", menu.name());
	EXPECT_EQ(";SEED=0,22;DPS=15;ROUNDS=2;IVAL=S,1,1.15",
	          applyPreset("sensitive%LOCAL%", menu, false, false, extra));
	EXPECT_EQ(";SEED=0,20;DPS=15;ROUNDS=2;IVAL=S,1,0.75",
	          applyPreset("sensitive%LOCAL%", menu, true, false, extra));
	// Only the first marker is replaced; the name then matches nothing.
	StreamCapture err(std::cerr);
	// An unknown name is reported and yields an empty fragment; nothing is thrown.
	EXPECT_EQ("", applyPreset("fast%LOCAL%%LOCAL%", menu, true, false, extra));
	EXPECT_EQ("Unknown preset: fast-local%LOCAL%\n", err.str());
	EXPECT_TRUE(extra.empty());
}

TEST(Presets, EveryNameHasItsFragment) {
	const std::pair<const char*, const char*> rows[] = {
	    {"very-fast", ";SEED=0,22;DPS=5;ROUNDS=1;IVAL=S,0,2.50"},
	    {"fast", ";SEED=0,22;DPS=10;ROUNDS=2;IVAL=S,0,2.50"},
	    {"sensitive", ";SEED=0,22;DPS=15;ROUNDS=2;IVAL=S,1,1.15"},
	    {"very-sensitive", ";SEED=0,20;DPS=20;ROUNDS=3;IVAL=S,1,0.50"},
	    {"very-fast-local", ";SEED=0,25;DPS=5;ROUNDS=1;IVAL=S,1,2.00"},
	    {"fast-local", ";SEED=0,22;DPS=10;ROUNDS=2;IVAL=S,1,1.75"},
	    {"sensitive-local", ";SEED=0,20;DPS=15;ROUNDS=2;IVAL=S,1,0.75"},
	    {"very-sensitive-local", ";SEED=0,20;DPS=20;ROUNDS=3;IVAL=S,1,0.50"},
	};
	PresetsV0 menu;
	ExtraOpts extra;
	for (const auto& row : rows) {
		// The X shows that apply adds to the policy it is given instead of replacing it; the
		// leading semicolon separates the fragment from what is already there.
		std::string pol = "X";
		menu.apply(row.first, pol, extra);
		EXPECT_EQ(std::string("X") + row.second, pol) << row.first;
	}
	EXPECT_TRUE(extra.empty());
}

TEST(Presets, VerboseNamesPresetAndMenu) {
	PresetsV0 menu;
	ExtraOpts extra;
	StreamCapture err(std::cerr);
	EXPECT_EQ(";SEED=0,22;DPS=10;ROUNDS=2;IVAL=S,0,2.50", applyPreset("fast", menu, false, true, extra));
	EXPECT_EQ("Applying preset: 'fast' using preset menu 'V0'\n", err.str());
}
