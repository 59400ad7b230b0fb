/*
 * Expands a preset name into alignment policy settings: applyPreset settles the local marker, then
 * the menu looks the finished name up and appends that row's fragments to an empty string.
 */
#include "presets.h"

#include <iostream>

namespace {

struct PresetRow {
	const char* name;
	const char* frags[4];
};

// Every fragment begins with ';' so that it can follow whatever the policy already holds;
// "very-fast" appends ";SEED=0,22;DPS=5;ROUNDS=1;IVAL=S,0,2.50".
const PresetRow kPresetsV0[] = {
	{"very-fast", {";SEED=0,22", ";DPS=5", ";ROUNDS=1", ";IVAL=S,0,2.50"}},
	{"fast", {";SEED=0,22", ";DPS=10", ";ROUNDS=2", ";IVAL=S,0,2.50"}},
	{"sensitive", {";SEED=0,22", ";DPS=15", ";ROUNDS=2", ";IVAL=S,1,1.15"}},
	{"very-sensitive", {";SEED=0,20", ";DPS=20", ";ROUNDS=3", ";IVAL=S,1,0.50"}},
	{"very-fast-local", {";SEED=0,25", ";DPS=5", ";ROUNDS=1", ";IVAL=S,1,2.00"}},
	{"fast-local", {";SEED=0,22", ";DPS=10", ";ROUNDS=2", ";IVAL=S,1,1.75"}},
	{"sensitive-local", {";SEED=0,20", ";DPS=15", ";ROUNDS=2", ";IVAL=S,1,0.75"}},
	{"very-sensitive-local", {";SEED=0,20", ";DPS=20", ";ROUNDS=3", ";IVAL=S,1,0.50"}},
};

}  // namespace

void PresetsV0::apply(const std::string& preset, std::string& policy, ExtraOpts& /*opts*/) {
	for (const PresetRow& row : kPresetsV0) {
		if (preset == row.name) {
			for (const char* frag : row.frags) policy += frag;
			return;
		}
	}
	// Reached only when no row matched; control returns normally, so applyPreset then hands back
	// an empty string.
	std::cerr << "Unknown preset: " << preset << std::endl;
}

std::string applyPreset(const std::string& sorig, Presets& presets, bool localAlign, bool verbose,
                        ExtraOpts& opts) {
	std::string s = sorig;
	static const std::string kMarker = "%LOCAL%";
	size_t found = s.find(kMarker);
	// "sensitive%LOCAL%" becomes "sensitive-local" or "sensitive"; a name without the marker is
	// looked up unchanged.
	if (found != std::string::npos) {
		s.replace(found, kMarker.length(), localAlign ? "-local" : "");
	}
	if (verbose) {
		std::cerr << "Applying preset: '" << s << "' using preset menu '" << presets.name() << "'" << std::endl;
	}
	std::string pol;
	presets.apply(s, pol, opts);
	return pol;
}
