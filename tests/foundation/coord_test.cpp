/*
 * Checks how Coord and Interval behave as values: their unset state, setting and shifting,
 * equality, order and printed form. Each test builds its own objects and shares no state with the
 * others. A helper prints a value to a string, so text forms can be compared directly.
 */
#include "coord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

template <typename T>
std::string str(const T& v) {
	std::ostringstream os;
	os << v;
	return os.str();
}

TEST(Coord, UnsetStateAndPartialSentinels) {
	Coord c;
	EXPECT_FALSE(c.inited());
	EXPECT_EQ(c.orient(), -1);
	EXPECT_EQ(str(c), "9223372036854775807:9223372036854775807");
	// One sentinel is enough to leave a coordinate unset, whichever of ref and offset holds it.
	EXPECT_FALSE(Coord(3, MAX_I64, true).inited());
	EXPECT_FALSE(Coord(MAX_I64, 5, true).inited());
	c.setOff(10);
	EXPECT_FALSE(c.inited());  // ref_ still unset
	EXPECT_TRUE(c.repOk());
}

TEST(Coord, InitCopyAndOffsets) {
	Coord c(2, 100, false);
	EXPECT_TRUE(c.inited());
	EXPECT_FALSE(c.fw());
	EXPECT_EQ(c.orient(), 0);
	EXPECT_EQ(str(c), "2:100");
	c.adjustOff(-150);
	EXPECT_EQ(c.off(), -50);
	Coord d(c);
	EXPECT_TRUE(d == c);
	d.init(Coord());  // copying an unset coordinate copies the sentinels
	EXPECT_FALSE(d.inited());
	EXPECT_EQ(d.orient(), -1);
	d.init(2, -50, true);
	EXPECT_FALSE(d == c);  // orientation differs
	EXPECT_TRUE(d.fw());
	EXPECT_TRUE(d.repOk());
}

// Sorting must agree with the tuple order (ref, orient, off); an unset
// coordinate ends up last.
TEST(Coord, OrderIsRefThenOrientThenOffset) {
	Coord rc(3, 100, false), fw(3, 50, true);
	EXPECT_TRUE(rc < fw);
	EXPECT_FALSE(fw < rc);
	// std::sort needs a strict order, so a coordinate must not be less than its own copy.
	EXPECT_FALSE(rc < Coord(rc));
	std::vector<Coord> v = {Coord(),           Coord(3, 7, true), Coord(1, 900, true),
	                        Coord(3, 7, false), Coord(3, -4, true), Coord(0, 0, false),
	                        Coord(1, 2, true),  Coord(3, 8, false)};
	std::sort(v.begin(), v.end());
	for (size_t i = 1; i < v.size(); i++) {
		auto a = std::make_tuple(v[i - 1].ref(), v[i - 1].orient(), v[i - 1].off());
		auto b = std::make_tuple(v[i].ref(), v[i].orient(), v[i].off());
		// A strict comparison works because the eight coordinates are all distinct; a duplicate in
		// the list would fail here.
		EXPECT_LT(a, b);
	}
	EXPECT_FALSE(v.back().inited());
}

TEST(Interval, InitPrintResetAndEquality) {
	Interval iv;
	EXPECT_FALSE(iv.inited());
	EXPECT_EQ(iv.len(), 0);
	iv.init(3, 100, true, 50);
	EXPECT_TRUE(iv.inited());
	EXPECT_EQ(str(iv), "3:100+50");
	EXPECT_TRUE(iv.repOk());
	Interval other;
	other.init(3, 90, true, 50);
	EXPECT_FALSE(iv == other);
	// Shifting 90 by 10 gives the offset 100 of iv, and equality returns with it.
	other.adjustOff(10);
	EXPECT_TRUE(iv == other);
	EXPECT_EQ(other.upstream().off(), 100);
	other.init(3, 100, true, 51);
	EXPECT_FALSE(iv == other);
	iv.reset();
	EXPECT_FALSE(iv.inited());
	EXPECT_EQ(iv.len(), 0);
}

}  // namespace
