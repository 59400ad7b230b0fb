/*
 * Shortens names at white space and uses a hash map to find the first repeat.
 */
#include "ref_names.h"

#include <cctype>
#include <unordered_map>

std::string samRefName(const std::string& name) {
	size_t len = 0;
	while (len < name.size() && !isspace((unsigned char)name[len])) len++;
	return name.substr(0, len);
}

bool findSameSamRefNames(const EList<std::string>& names, size_t& first, size_t& second) {
	std::unordered_map<std::string, size_t> seen;
	seen.reserve(names.size());
	for (size_t i = 0; i < names.size(); i++) {
		// emplace keeps an existing entry, so its value is the earlier index.
		auto ins = seen.emplace(samRefName(names[i]), i);
		if (!ins.second) {
			first = ins.first->second;
			second = i;
			return true;
		}
	}
	return false;
}
