// The spliced aligner's construction and read set-up, and the alignment
// caches every worker builds and empties before each read.
#include <gtest/gtest.h>

#include <string>

#include "align/spliced/index_oracle_fixture.h"
#include "aligner_cache.h"
#include "mem_tally.h"

namespace {

TEST(SplicedSetup, MinKIsTheBase4DigitsOfTheGenomeLength) {
	const std::vector<std::pair<uint32_t, size_t> > cases = {
	    {1, 1}, {3, 1}, {4, 2}, {15, 2}, {16, 3}, {65535, 8}, {65536, 9}, {2900000000u, 16},
	    {0xffffffffu, 16}};
	for (const auto& c : cases) {
		Ebwt<uint32_t> e;
		e._eh._len = c.first;
		Aligner al(e, false);
		EXPECT_EQ(c.second, al.minK()) << c.first;
		EXPECT_EQ(8u, al.minK_local());
	}
}

TEST(SplicedSetup, SingleReadAndPair) {
	Ebwt<uint32_t> e;
	e._eh._len = 1000;
	Aligner al(e, true);
	EXPECT_TRUE(al._no_spliced_alignment);
	Read r1, r2;
	makeRead(r1, std::string(40, 'A'));
	makeRead(r2, std::string(30, 'C'));
	const Read* rds[2] = {&r1, &r2};
	const bool nofw[2] = {false, true}, norc[2] = {true, false};
	const int64_t minsc[2] = {-24, -18}, maxpen[2] = {24, 18};
	al.initReads(rds, nofw, norc, minsc, maxpen);
	EXPECT_TRUE(al.paired());
	EXPECT_FALSE(al.rightendonly());
	for (int m = 0; m < 2; m++) {
		EXPECT_EQ(rds[m], al._rds[m]);
		EXPECT_EQ(nofw[m], al._nofw[m]);
		EXPECT_EQ(norc[m], al._norc[m]);
		EXPECT_EQ(minsc[m], al._minsc[m]);
		EXPECT_EQ(maxpen[m], al._maxpen[m]);
		for (bool fw : {true, false}) {
			EXPECT_EQ(fw, al.bwtHit(m, fw)._fw);
			EXPECT_EQ(rds[m]->length(), al.bwtHit(m, fw)._len);
			EXPECT_EQ(0u, al.bwtHit(m, fw).cur());
			EXPECT_FALSE(al.bwtHit(m, fw).done());
		}
	}
	// A single read: the second mate is excluded and can never report.
	al.initRead(&r2, false, false, -18, 18, true);
	EXPECT_FALSE(al.paired());
	EXPECT_TRUE(al.rightendonly());
	EXPECT_EQ(&r2, al._rds[0]);
	EXPECT_EQ(nullptr, al._rds[1]);
	EXPECT_TRUE(al._nofw[1]);
	EXPECT_TRUE(al._norc[1]);
	EXPECT_EQ(4294967295LL, al._minsc[1]);
	EXPECT_EQ(4294967295LL, al._maxpen[1]);
	EXPECT_EQ(30u, al.bwtHit(0, true)._len);
}

// The budget's pool is made on first use only: a cache of 256 MiB that is
// never asked for its pool takes nothing.
TEST(SplicedSetup, CacheIsEmptiedOncePerReadAndMakesItsPoolOnFirstUse) {
	const uint64_t before = gMemTally.total(CA_CAT);
	{
		AlignmentCache<uint32_t> big(256ull << 20, false);
		big.clear(true);
		EXPECT_EQ(before, gMemTally.total(CA_CAT));
	}
	{
		AlignmentCache<uint32_t> cur(1 << 20, false);
		EXPECT_EQ(before, gMemTally.total(CA_CAT));
		EXPECT_EQ(&cur.pool(), &cur.pool());
		EXPECT_GE(gMemTally.total(CA_CAT), before + (1 << 20));
		EXPECT_FALSE(cur.pool().full());
		AlignmentCacheIface<uint32_t> ci(&cur, nullptr, nullptr);
		EXPECT_EQ(0u, cur.version());
		for (int r = 0; r < 3; r++) {
			ci.nextRead();
			EXPECT_FALSE(ci.aligning());
		}
		EXPECT_EQ(3u, cur.version());
		EXPECT_EQ(0u, cur.qsize());
		QVal v;
		EXPECT_FALSE(v.valid());
		QKey k;
		EXPECT_EQ(0xffffffffu, k.len);
	}
	EXPECT_EQ(before, gMemTally.total(CA_CAT));
}

}  // namespace
