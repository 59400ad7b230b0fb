#ifndef TOVRA_PRESETS_H_
#define TOVRA_PRESETS_H_

// Preset menus: a preset name stands for a fragment of the alignment policy
// string (seed mismatches and length, failure streak, rounds, interval).

#include <string>
#include <utility>

#include "elist.h"

// Queued (option code, argument) pairs that a menu may add to the command line.
typedef EList<std::pair<int, std::string> > ExtraOpts;

class Presets {
public:
	virtual ~Presets() {}

	// Appends the named preset's settings to policy.
	virtual void apply(const std::string& preset, std::string& policy, ExtraOpts& opts) = 0;

	virtual const char* name() = 0;
};

class PresetsV0 : public Presets {
public:
	// An unknown name prints "Unknown preset: " and the name, and appends nothing.
	void apply(const std::string& preset, std::string& policy, ExtraOpts& opts) override;

	const char* name() override { return "V0"; }
};

// The fragment of one preset name; the first "%LOCAL%" of the name becomes
// "-local" with local alignment on and disappears otherwise. verbose names
// the preset and menu on standard error; a menu may queue options in opts.
std::string applyPreset(const std::string& sorig, Presets& presets, bool localAlign, bool verbose,
                        ExtraOpts& opts);

#endif  // TOVRA_PRESETS_H_
