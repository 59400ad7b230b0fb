// Reference names as SAM records give them, and the first two that agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ref_names.h"

namespace {

// Tab, carriage return, vertical tab, form feed and blank all end the name, while '.' and '|'
// belong to it. A leading blank leaves an empty name.
TEST(RefNames, SamNameEndsAtTheFirstWhiteSpace) {
	const std::vector<std::pair<std::string, std::string> > cases = {
	    {"chr1", "chr1"}, {"chr1 demo chromosome", "chr1"}, {"a\tb", "a"}, {"a\rb", "a"},
	    {"a\vb", "a"},    {"a\fb", "a"},                    {" lead", ""}, {"", ""},
	    {"x.1|y", "x.1|y"},
	};
	for (const auto& c : cases) EXPECT_EQ(c.second, samRefName(c.first)) << c.first;
}

TEST(RefNames, FirstPairOfEqualSamNames) {
	struct Case {
		std::vector<std::string> names;
		bool found;
		// Read when found is true; otherwise the 99 set below is expected to remain.
		size_t first, second;
	};
	// With x, a, b, b, a the pairs are 1 with 4 and 2 with 3. The expected answer is 2 and 3, the
	// pair whose second member comes earliest. Case counts, so a and A differ.
	const Case cases[] = {
	    {{}, false, 0, 0},
	    {{"a"}, false, 0, 0},
	    {{"a", "A", "ab", "a.1", "b"}, false, 0, 0},
	    {{"a one", "b", "a two"}, true, 0, 2},
	    {{"x", "a", "b", "b\tz", "a"}, true, 2, 3},
	    {{" x", "y", " z"}, true, 0, 2},
	};
	for (const Case& c : cases) {
		EList<std::string> names;
		for (const std::string& n : c.names) names.push_back(n);
		// A value no case expects, so a write to the outputs without a match would show.
		size_t first = 99, second = 99;
		EXPECT_EQ(c.found, findSameSamRefNames(names, first, second)) << c.names.size();
		EXPECT_EQ(c.found ? c.first : 99, first);
		EXPECT_EQ(c.found ? c.second : 99, second);
	}
}

}  // namespace
