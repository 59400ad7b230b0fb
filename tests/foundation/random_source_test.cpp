/*
 * Checks a seeded generator against fixed draws, then its float form against the same integers.
 * Each sequence starts with init, and seeding again with the same value restarts it, which lets a
 * test read one draw first as an integer and then as a float.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "random_source.h"

namespace {

TEST(RandomSource, KnownSequences) {
	struct Case {
		uint32_t seed;
		std::vector<uint32_t> draws;
	};
	const Case cases[] = {
	    {0, {1196430684u, 2868478712u, 2670634196u}},
	    {1, {1586018643u}},
	};
	for (const Case& c : cases) {
		RandomSource r;
		r.init(c.seed);
		for (size_t i = 0; i < c.draws.size(); i++) {
			EXPECT_EQ(c.draws[i], r.nextU32()) << "seed " << c.seed << " draw " << i;
		}
	}
}

// Seeds chosen so that the first draw lies at the edge of rounding to 1.0.
TEST(RandomSource, FloatOfFirstDraw) {
	struct Case {
		uint32_t seed;
		uint32_t draw;
		float expected;
	};
	// Floats just below 2^32 are 256 apart. 4294967168 is 2^32 - 128, a tie that rounds up to 2^32
	// and gives 1.0, while 4294967166 rounds down to 2^32 - 256 and gives 0.99999994.
	const Case cases[] = {
	    {0, 1196430684u, 1196430684.0f / 4294967296.0f},
	    {1390884364u, 4294967295u, 1.0f},
	    {3262074228u, 4294967168u, 1.0f},
	    {3354392722u, 4294967166u, 0.99999994f},
	    {2665625978u, 4294967040u, 0.99999994f},
	};
	for (const Case& c : cases) {
		RandomSource r;
		r.init(c.seed);
		EXPECT_EQ(c.draw, r.nextU32()) << "seed " << c.seed;
		r.init(c.seed);
		EXPECT_EQ(c.expected, r.nextFloat()) << "seed " << c.seed;
	}
	RandomSource r;
	r.init(0);
	EXPECT_FLOAT_EQ(0.27856573f, r.nextFloat());
}

TEST(RandomSource, ReseedRepeatsAndFloatTakesOneDraw) {
	RandomSource a, b;
	a.init(12345);
	b.init(12345);
	std::vector<uint32_t> first;
	for (int i = 0; i < 100; i++) first.push_back(a.nextU32());
	a.init(12345);
	for (int i = 0; i < 100; i++) {
		// Mixing the two calls shows that a float uses up exactly one draw: otherwise the later
		// integers would be out of step with first.
		if (i % 3 == 0) {
			EXPECT_EQ(static_cast<float>(first[i]) / 4294967296.0f, a.nextFloat()) << i;
		} else {
			EXPECT_EQ(first[i], a.nextU32()) << i;
		}
		float f = b.nextFloat();
		EXPECT_GE(f, 0.0f);
		EXPECT_LE(f, 1.0f);
	}
}

#ifndef NDEBUG
TEST(RandomSourceDeathTest, DrawBeforeInit) {
	EXPECT_DEATH({ RandomSource r; r.nextU32(); }, "");
	EXPECT_DEATH({ RandomSource r; r.nextFloat(); }, "");
}
#endif

}  // namespace
