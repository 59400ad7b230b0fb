/*
 * Checks two parts of the descent search: the penalty ceiling that loosens along a read, and the
 * selector that decides at which offsets searches start. Both run through case tables whose
 * expected values are written out in full. The selector appends to a list of configurations and a
 * list of roots in step, so entry i of one belongs to entry i of the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aligner_root.h"

namespace {

Read makeRead(size_t len) {
	Read r;
	std::string s(len, 'A');
	r.patFw.installChars(s.c_str(), len);
	r.qual.install(std::string(len, 'I').c_str());
	return r;
}

SimpleFunc constFunc(double c) {
	SimpleFunc f;
	f.init(SIMPLE_FUNC_CONST, c, 0.0);
	return f;
}

struct Placed {
	size_t off;
	bool l2r, fw;
	bool operator==(const Placed& o) const { return off == o.off && l2r == o.l2r && fw == o.fw; }
};

std::ostream& operator<<(std::ostream& os, const Placed& p) {
	return os << "(" << p.off << (p.l2r ? " l2r " : " r2l ") << (p.fw ? "fw)" : "rc)");
}

// Roots a strand would get: left-to-right offsets then right-to-left ones.
void strandRoots(std::vector<Placed>& v, bool fw, const std::vector<size_t>& l2r,
                 const std::vector<size_t>& r2l) {
	for (size_t o : l2r) v.push_back({o, true, fw});
	for (size_t o : r2l) v.push_back({o, false, fw});
}

}  // namespace

TEST(DescentConstraints, CeilingGrowsWithDistance) {
	// With perfectLen 5 and length 15 the expected ceiling is 100 * ((off - 5) / 10) ^ exponent,
	// rounded to nearest: offset 7 gives 20 at exponent 1, and 8.94, hence 9, at 1.5. Offsets up
	// to 5 give 0.
	struct Case {
		size_t off;
		double exponent;
		int64_t expect;
	} cases[] = {
	    {4, 1.0, 0},    {5, 1.0, 0},     {5, 2.0, 0},   {7, 1.0, 20}, {7, 2.0, 4},
	    {7, 1.5, 9},    {10, 1.0, 50},   {10, 2.0, 25}, {10, 1.5, 35}, {15, 1.0, 100},
	    {15, 1.5, 100}, {7, 1.000001, 20}, {12, 0.0, 100},
	};
	for (const Case& k : cases) {
		DescentConstraints c;
		c.init(5, k.exponent);
		EXPECT_EQ(k.expect, c.get(k.off, 15, 100)) << k.off << " ^" << k.exponent;
	}
	DescentConstraints c;
	EXPECT_EQ(0u, c.perfectLen);
	EXPECT_EQ(-1.0, c.exponent);
	c.init(0, 1.0);  // a penalty-free stretch of at least one position
	EXPECT_EQ(1u, c.perfectLen);
	EXPECT_EQ(0, c.get(0, 15, 100));
	EXPECT_EQ(0, c.get(3, 1, 100));  // perfectLen covers the whole read
	EXPECT_EQ(100, c.get(15, 15, 100));
}

TEST(AlignerDriverRootSelector, PlacesRootsAtIntervals) {
	// At interval 20 in 100 positions the last left-to-right root is 80. A mate widens the
	// interval to 24, and 96 is left out because 96 + 10 passes the end. A read shorter than
	// perfectLen still gets offset 0. Right-to-left offsets mirror these as len - 1 - offset.
	struct Case {
		const char* name;
		size_t len, perfectLen;
		double interval;
		bool mate, nofw, norc;
		std::vector<size_t> l2r, r2l;
	} cases[] = {
	    {"both strands", 100, 10, 20, false, false, false, {0, 20, 40, 60, 80}, {99, 79, 59, 39, 19}},
	    {"with a mate", 100, 10, 20, true, false, false, {0, 24, 48, 72}, {99, 75, 51, 27}},
	    {"rc only", 100, 10, 20, false, true, false, {0, 20, 40, 60, 80}, {99, 79, 59, 39, 19}},
	    {"fw only", 30, 10, 20, false, false, true, {0, 20}, {29, 9}},
	    {"short read", 4, 10, 20, false, false, false, {0}, {3}},
	    {"no strand", 100, 10, 20, false, true, true, {}, {}},
	    // Roots stay inside the read even with no penalty-free stretch.
	    {"perfectLen 0", 10, 0, 5, false, false, true, {0, 5}, {9, 4}},
	    // An interval below 1 is taken as 1.
	    {"interval 0", 3, 1, 0, false, false, true, {0, 1, 2}, {2, 1, 0}},
	};
	for (const Case& k : cases) {
		AlignerDriverRootSelector sel(1.5, constFunc(k.interval), k.perfectLen);
		Read q = makeRead(k.len), mate = makeRead(50);
		EList<DescentConfig> confs;
		EList<DescentRoot> roots;
		// Entries already there stay.
		confs.expand();
		// Values 7 and 3.0 differ from the 0 expected of appended entries, so overwriting these
		// first ones would show.
		confs.back().extendPolicy = 7;
		roots.expand();
		roots.back().init(1, true, true, 2, 3.0f);
		sel.select(q, k.mate ? &mate : nullptr, k.nofw, k.norc, confs, roots);

		std::vector<Placed> expect, got;
		if (!k.nofw && !k.l2r.empty()) strandRoots(expect, true, k.l2r, k.r2l);
		if (!k.norc && !k.l2r.empty()) strandRoots(expect, false, k.l2r, k.r2l);
		ASSERT_EQ(roots.size(), confs.size()) << k.name;
		EXPECT_EQ(7, confs[0].extendPolicy);
		EXPECT_EQ(3.0f, roots[0].priority);
		for (size_t i = 1; i < roots.size(); i++) {
			got.push_back({roots[i].offset5p, roots[i].leftToRight, roots[i].forward});
			EXPECT_EQ(0.0f, roots[i].priority);
			EXPECT_EQ(0, confs[i].extendPolicy);
			EXPECT_EQ(k.perfectLen == 0 ? 1u : k.perfectLen, confs[i].ceiling.perfectLen);
			EXPECT_EQ(1.5, confs[i].ceiling.exponent);
		}
		// Comparing whole vectors fixes the order too: forward strand first, and left-to-right
		// before right-to-left within a strand.
		EXPECT_EQ(expect, got) << k.name;
	}
}

TEST(AlignerDriverRootSelector, EmptyReadGetsNoRoots) {
	AlignerDriverRootSelector sel(1.0, constFunc(5), 3);
	Read q;
	EList<DescentConfig> confs;
	EList<DescentRoot> roots;
	sel.select(q, nullptr, false, false, confs, roots);
	EXPECT_EQ(0u, roots.size());
	EXPECT_EQ(0u, confs.size());
	DescentRoot r;
	EXPECT_EQ(static_cast<size_t>(-1), r.offset5p);
}
