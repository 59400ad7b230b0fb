// Hit scoring: edit costs, the intron-length limits of new splices, the
// probability thresholds, the anchor rules, database exemptions and the
// splice score.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "genome_hit_fixture.h"

namespace {

// Junction codes whose probability lies in [lo, hi): random changes of the
// consensus until one falls in the range.
bool findFlanks(float lo, float hi, uint32_t& donor, uint32_t& acceptor) {
	// The fixed seed makes the search repeat the same sequence on each run, so the flanks it finds
	// do not change between runs.
	std::mt19937 rng(7);
	const uint32_t d0 = flankCode("CAGGTAAGT"), a0 = flankCode("TCTTTCCCCTCCAGG");
	for (int trial = 0; trial < 200000; trial++) {
		uint32_t d = d0, a = a0;
		const int changes = 1 + (int)(rng() % 6);
		for (int k = 0; k < changes; k++) {
			if (rng() % 2) {
				// XOR with 1, 2 or 3 on a two-bit field turns that base into a different one,
				// never into itself. A later change may still hit the same position and undo it,
				// so the number of changes is an upper bound. The donor code has 9 bases and the
				// acceptor code 15, hence the two moduli.
				d ^= (1 + rng() % 3) << (2 * (rng() % 9));
			} else {
				a ^= (1 + rng() % 3) << (2 * (rng() % 15));
			}
		}
		const float p = SpliceSiteDB::probscore((int32_t)d, (int32_t)a);
		if (p >= lo && p < hi) {
			donor = d;
			acceptor = a;
			return true;
		}
	}
	// Neither output has been written on this path, so a caller must check the result before using
	// the codes.
	return false;
}

class HitScoring : public testing::Test {
protected:
	// Runs once for the suite. The junction probability tables are filled here, before the first
	// probscore call in a test body. Both references are a single repeated letter, so a read of A
	// matches chrA at any offset and its score depends only on the edits a test puts in.
	static void SetUpTestSuite() {
		init_junction_prob();
		genome_ = new TestGenome({{"chrA", std::string(1000, 'A')}, {"chrB", std::string(1000, 'C')}});
	}
	static void TearDownTestSuite() {
		delete genome_;
		genome_ = nullptr;
	}

	static TestGenome* genome_;
	// A new fixture object is built per test, so no pool state passes from one test to the next.
	// Hits are locals of the test body and are destroyed before this member, which lets them
	// return their edit lists to a pool that still exists.
	SharedTempVars<uint32_t> sv_;
	Scoring sc_ = defaultScoring();
};

TestGenome* HitScoring::genome_ = nullptr;

}  // namespace

TEST(IntronLimits, ByAnchorLength) {
	struct Row {
		uint32_t anchor, can, noncan;
	};
	// From anchor 9 the canonical limit is 4^(anchor - 2), for example 4^7 = 16384 at 9, up to the
	// cap of 2^30 reached at 17; anchors 7 and 8 share 8192. The non-canonical limit starts at 14
	// with 4^(anchor - 5) = 262144 and meets the same cap at 20. A limit of 0 leaves no room for a
	// new intron. The last row is the largest 32-bit anchor, which must stay at the cap and not
	// overflow.
	const Row rows[] = {
	    {0, 0, 0},           {6, 0, 0},
	    {7, 8192, 0},        {8, 8192, 0},
	    {9, 16384, 0},       {10, 65536, 0},
	    {11, 262144, 0},     {12, 1048576, 0},
	    {13, 4194304, 0},    {14, 16777216, 262144},
	    {15, 67108864, 1048576},       {16, 268435456, 4194304},
	    {17, 1073741824, 16777216},    {18, 1073741824, 67108864},
	    {19, 1073741824, 268435456},   {20, 1073741824, 1073741824},
	    {100, 1073741824, 1073741824}, {0xffffffffu, 1073741824, 1073741824},
	};
	for (const Row& r : rows) {
		EXPECT_EQ(r.can, MaxIntronLen(r.anchor)) << r.anchor;
		EXPECT_EQ(r.noncan, MaxIntronLen_noncan(r.anchor)) << r.anchor;
	}
}

TEST_F(HitScoring, EditsSplicesAndRules) {
	uint32_t hiD = flankCode("CAGGTAAGT"), hiA = flankCode("TCTTTCCCCTCCAGG");
	uint32_t d85 = 0, a85 = 0, d90 = 0, a90 = 0;
	// Assertions, not expectations: after a failed search the codes would still be 0, and the
	// probability rows below would test something else.
	ASSERT_TRUE(findFlanks(0.84f, 0.86f, d85, a85));
	ASSERT_TRUE(findFlanks(0.89f, 0.90f, d90, a90));
	// The splice cost for a given intron length with the other arguments held fixed. It is a
	// positive penalty, so the table subtracts it.
	auto can = [&](int len) { return (int64_t)sc_.canSpl(len, 100, 0.0f); };
	auto noncan = [&](int len) { return (int64_t)sc_.noncanSpl(len, 100, 0.0f); };
	const int64_t R = GENOME_HIT_REJECTED;
	// The anchor is the shorter side of the splice, measured in the whole read: a hit at read
	// offset 3 with a splice at 6 has 3 + 6 = 9 bases on the left. With equal sides the left one
	// is taken, which is why the 5' trim rejects a splice and the 3' trim does not.
	struct Case {
		const char* name;
		uint32_t rdlen, rdoff, len, trim5, trim3;
		std::vector<Edit> edits;
		int64_t score;
		double splicescore;
	};
	// Gap costs: one run of three read gaps costs 5 + 3 * 3 = 14. Reference gaps at 4 and 5 form
	// one run, 8 + 3 = 11, but at 4 and 6 they are opened twice, 8 + 8 = 16. At anchor 10 the
	// probability needed rises with the intron: 0.85 passes at length 100 but fails at 5000, and
	// 0.9 fails at 40000 although the length limit there is 65536. The splice score is the mean
	// intron length of short-anchored splices, (100 + 300) / 2 = 200, and is 0 from anchor 16 up
	// in these rows.
	const Case cases[] = {
	    {"no edits", 100, 0, 100, 0, 0, {}, 0, 0},
	    {"mismatch at quality 40", 100, 0, 100, 0, 0, {mmEdit(5, 'C', 'A')}, -6, 0},
	    {"read N mismatch", 100, 0, 100, 0, 0, {mmEdit(5, 'C', 'N')}, -6, 0},
	    {"three read gaps at one place", 100, 0, 100, 0, 0, {readGapEdit(9, 'A'), readGapEdit(9, 'A'), readGapEdit(9, 'A')}, -14, 0},
	    {"reference gaps at 4 and 6", 100, 0, 100, 0, 0, {refGapEdit(4, 'A'), refGapEdit(6, 'A')}, -16, 0},
	    {"reference gaps at 4 and 5", 100, 0, 100, 0, 0, {refGapEdit(4, 'A'), refGapEdit(5, 'A')}, -11, 0},
	    {"canonical, anchor 9, intron 20000", 100, 0, 100, 0, 0, {spliceEdit(9, 20000, SPL_FW, hiD, hiA)}, R, 0},
	    {"canonical, anchor 9, intron 16384", 100, 0, 100, 0, 0, {spliceEdit(9, 16384, SPL_FW, hiD, hiA)}, -can(16384), 16384},
	    {"anchor 10, intron 5000, p 0.85", 100, 0, 100, 0, 0, {spliceEdit(10, 5000, SPL_FW, d85, a85)}, R, 0},
	    {"anchor 10, intron 5000, p 0.9", 100, 0, 100, 0, 0, {spliceEdit(10, 5000, SPL_FW, d90, a90)}, -can(5000), 5000},
	    {"anchor 10, intron 100, p 0.85", 100, 0, 100, 0, 0, {spliceEdit(10, 100, SPL_RC, d85, a85)}, -can(100), 100},
	    {"anchor 10, intron 40000, p 0.9", 100, 0, 100, 0, 0, {spliceEdit(10, 40000, SPL_FW, d90, a90)}, R, 0},
	    {"canonical, anchor 6", 100, 0, 100, 0, 0, {spliceEdit(94, 50, SPL_FW, hiD, hiA)}, R, 0},
	    {"canonical, anchor 12, probability 0", 100, 0, 100, 0, 0, {spliceEdit(12, 400000, SPL_FW, 0, 0)}, -can(400000), 400000},
	    {"canonical, anchor 16", 100, 0, 100, 0, 0, {spliceEdit(16, 400000, SPL_RC, 0, 0)}, -can(400000), 0},
	    {"non-canonical, anchor 14, intron 300000", 100, 0, 100, 0, 0, {spliceEdit(86, 300000, SPL_UNKNOWN, 0, 0)}, R, 0},
	    {"non-canonical, anchor 14, intron 200000", 100, 0, 100, 0, 0, {spliceEdit(86, 200000, SPL_UNKNOWN, 0, 0)}, -noncan(200000), 200000},
	    {"non-canonical, anchor 13", 100, 0, 100, 0, 0, {spliceEdit(13, 20, SPL_UNKNOWN, 0, 0)}, R, 0},
	    {"non-canonical, anchor 15", 100, 0, 100, 0, 0, {spliceEdit(15, 400000, SPL_UNKNOWN, 0, 0)}, -noncan(400000), 400000},
	    {"equal sides: 5' trim counts", 20, 1, 19, 1, 0, {spliceEdit(9, 100, SPL_FW, hiD, hiA)}, R, 0},
	    {"equal sides: 3' trim does not", 20, 0, 19, 0, 1, {spliceEdit(10, 100, SPL_FW, hiD, hiA)}, -can(100), 100},
	    {"short left side with a mismatch before", 100, 0, 100, 0, 0, {mmEdit(3, 'C', 'A'), spliceEdit(10, 100, SPL_FW, hiD, hiA)}, R, 0},
	    {"short left side with a mismatch after", 100, 0, 100, 0, 0, {spliceEdit(10, 100, SPL_FW, hiD, hiA), mmEdit(40, 'C', 'A')}, -6 - can(100), 100},
	    {"short right side with a gap after", 100, 0, 100, 0, 0, {spliceEdit(90, 100, SPL_FW, hiD, hiA), readGapEdit(95, 'A')}, R, 0},
	    {"short right side with a 3' trim", 100, 0, 98, 0, 2, {spliceEdit(90, 100, SPL_FW, hiD, hiA)}, R, 0},
	    {"anchor counts from the read's start", 100, 3, 97, 0, 0, {spliceEdit(6, 10000, SPL_FW, hiD, hiA)}, -can(10000), 10000},
	    {"anchor counts the trimmed bases", 100, 3, 97, 3, 0, {spliceEdit(7, 100, SPL_FW, hiD, hiA)}, R, 0},
	    {"other splices on the short side do not count", 100, 0, 100, 0, 0,
	     {spliceEdit(8, 100, SPL_FW, hiD, hiA), spliceEdit(10, 300, SPL_FW, hiD, hiA)}, -can(100) - can(300), 200},
	    {"anchors 10 and 12: mean intron", 100, 0, 100, 0, 0,
	     {spliceEdit(10, 100, SPL_FW, hiD, hiA), spliceEdit(88, 300, SPL_RC, hiD, hiA)}, -can(100) - can(300), 200},
	    {"anchor 20: no splice score", 100, 0, 100, 0, 0, {spliceEdit(20, 100, SPL_FW, 0, 0)}, -can(100), 0},
	};
	for (const Case& c : cases) {
		Read rd;
		makeRead(rd, std::string(c.rdlen, 'A'));
		// No sites are put into this database, so each splice in the table is a new one and must
		// pass the anchor rules.
		SpliceSiteDB db(genome_->ref(), genome_->names(), false, false, true);
		EditList ed;
		for (const Edit& e : c.edits) ed.push_back(e);
		Hit h;
		// The stored 77 and 7.5 are values that no row expects, so finding them afterwards proves
		// that a rejection wrote nothing, and finding the expected values proves that an accepted
		// hit was updated.
		h.init(true, c.rdoff, c.len, c.trim5, c.trim3, 0, 0, sv_, &ed, 77, 7.5);
		const int64_t got = h.calculateScore(rd, db, sc_, 8, genome_->ref(), false);
		EXPECT_EQ(c.score, got) << c.name;
		if (c.score == R) {
			EXPECT_EQ(77, h.score()) << c.name << ": a rejection keeps the stored score";
			EXPECT_EQ(7.5, h.splicescore()) << c.name;
		} else {
			EXPECT_EQ(c.score, h.score()) << c.name;
			EXPECT_EQ(c.splicescore, h.splicescore()) << c.name;
		}
	}
}

TEST_F(HitScoring, MatchBonusCountsUneditedBases) {
	SimpleFunc scoreMin, nCeil, intron;
	scoreMin.init(SIMPLE_FUNC_LINEAR, 0.0, 0.0);
	nCeil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
	intron.init(SIMPLE_FUNC_LOG, -8.0, 1.0);
	Scoring local(2, COST_MODEL_QUALITY, 6, 2, scoreMin, nCeil, COST_MODEL_CONSTANT, 1, false, 5, 5,
	              3, 3, 4, 0, 3, &intron);
	Read rd;
	makeRead(rd, std::string(50, 'A'));
	SpliceSiteDB db(genome_->ref(), genome_->names(), false, false, true);
	EditList ed;
	ed.push_back(mmEdit(3, 'C', 'A'));
	ed.push_back(mmEdit(4, 'C', 'A'));
	Hit h;
	h.init(true, 0, 50, 0, 0, 0, 0, sv_, &ed, 0, 0.0);
	// Of 50 bases 48 are unedited and earn 2 each, and the two mismatches cost 6 each: 96 - 12 =
	// 84. The edited bases earn no bonus.
	EXPECT_EQ(48 * 2 - 12, h.calculateScore(rd, db, local, 8, genome_->ref(), true));
}

TEST_F(HitScoring, KnownSitesAreExemptUnlessTheLookupIsSkipped) {
	// Anchor 6 on the left of an intron from reference offset 10 + 6: the
	// junction's last exonic base is 15, its first after the intron 15 + 501.
	Read rd;
	makeRead(rd, std::string(100, 'A'));
	SpliceSiteDB db(genome_->ref(), genome_->names(), false, true, true);
	std::istringstream sites("chrA\t15\t516\t+\n");
	db.read(sites, false);
	struct Case {
		const char* name;
		uint32_t tidx;
		uint8_t dir;
		bool skip;
		int64_t score;
		double splicescore;
	};
	const Case cases[] = {
	    {"known: no rule, no penalty, no splice score", 0, SPL_FW, false, 0, 0},
	    {"lookup skipped", 0, SPL_FW, true, GENOME_HIT_REJECTED, 0},
	    {"other strand is another site", 0, SPL_RC, false, GENOME_HIT_REJECTED, 0},
	    {"other reference", 1, SPL_FW, false, GENOME_HIT_REJECTED, 0},
	};
	for (const Case& c : cases) {
		EditList ed;
		// The junction codes are 0 and anchor 6 is below the shortest one allowed for a new
		// splice, so this splice can pass only through the database.
		ed.push_back(spliceEdit(6, 500, c.dir, 0, 0));
		Hit h;
		h.init(true, 0, 100, 0, 0, c.tidx, 10, sv_, &ed, 5, 5.0);
		EXPECT_EQ(c.score, h.calculateScore(rd, db, sc_, 8, genome_->ref(), c.skip)) << c.name;
	}
	// A read gap before the splice moves the junction one base right.
	EditList ed;
	// With the gap the last exonic base is 10 + 5 + 1 - 1 = 15, the known site again. Without
	// counting the gap it would be 14, the lookup would miss, and the hit would be rejected. The
	// remaining cost is the gap alone.
	ed.push_back(readGapEdit(2, 'A'));
	ed.push_back(spliceEdit(5, 500, SPL_FW, 0, 0));
	Hit h;
	h.init(true, 0, 100, 0, 0, 0, 10, sv_, &ed, 0, 0.0);
	EXPECT_EQ(-sc_.readGapOpen(), h.calculateScore(rd, db, sc_, 8, genome_->ref(), false));
}

TEST_F(HitScoring, LearnedSitesAreExemptOnlyForReadsTheyMayServe) {
	// The junction of the test above, learned from read 50 instead of read
	// from a file: it exempts a splice only under the database's read-id
	// rule, so a read never leans on a junction of a read still in flight.
	SpliceSiteDB db(genome_->ref(), genome_->names(), false, true, true);
	{
		Read teacher;
		makeRead(teacher, std::string(100, 'A'));
		teacher.rdid = 50;
		EditList ed = editList({spliceEdit(6, 500)});
		// Declared before the result that is given its address, so it outlives that result when
		// the block ends.
		EditPool pool;
		AlnRes res;
		res.init(100, AlnScore(0, 0, 0, 0), &ed, 0, ed.size(), nullptr, 0, 0, Coord(0, 10, true),
		         100000, &pool, -1, -1, -1, 0, -1, -1, false, 0, 0, false, 0, 0);
		ASSERT_TRUE(db.addSpliceSite(teacher, res, 1));
	}
	struct Case {
		bool learned;
		uint64_t distance, rdid;
		int64_t score;
	};
	// With a distance of 1000, a site learned from read 50 serves reads from 50 + 1000 = 1050 on,
	// so 1049 is one too early. With distance 0 even read 50 itself may use it. When learned sites
	// are switched off, no read id helps.
	const Case cases[] = {
	    {true, 0, 50, 0},
	    {true, 1000, 1049, GENOME_HIT_REJECTED},
	    {true, 1000, 1050, 0},
	    {false, 0, 5000, GENOME_HIT_REJECTED},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE("learned " + std::to_string(c.learned) + " distance " +
		             std::to_string(c.distance) + " read " + std::to_string(c.rdid));
		// The same database serves all rows, so the rule is set again before each scoring.
		db.useLearned(c.learned, c.distance);
		Read rd;
		makeRead(rd, std::string(100, 'A'));
		rd.rdid = c.rdid;
		EditList ed = editList({spliceEdit(6, 500)});
		Hit h;
		h.init(true, 0, 100, 0, 0, 0, 10, sv_, &ed, 0, 0.0);
		EXPECT_EQ(c.score, h.calculateScore(rd, db, sc_, 8, genome_->ref(), false));
	}
}

// A splice the lookup found stays known: rescoring without the lookup, after
// an extension or a join that closes the other end, neither applies the
// anchor rules to it nor charges it. Both sides: the known junction with its
// short side on the right (the other end closed on the left) and its mirror.
TEST_F(HitScoring, AKnownSpliceStaysKnownThroughRescoringWithoutLookup) {
	Read rd;
	makeRead(rd, std::string(100, 'A'));
	// Anchor 6 on either side of a 500-base intron: rejected as a new splice.
	SpliceSiteDB db(genome_->ref(), genome_->names(), false, true, true);
	// The second site belongs to the right-hand case: the hit starts at reference 20 with the
	// splice at 84, so the last exonic base is 20 + 84 - 1 = 103 and the first after the intron
	// 104 + 500 = 604.
	std::istringstream sites("chrA\t15\t516\t+\nchrA\t103\t604\t+\n");
	db.read(sites, false);
	PerReadMetrics prm;
	RandomSource rnd;
	const uint32_t ALL = 0xffffffffu;
	for (bool shortRight : {true, false}) {
		SCOPED_TRACE(shortRight ? "short side on the right" : "short side on the left");
		// The part of the read beside the known junction, 10 bases short of
		// the read's other end.
		EditList ed;
		ed.push_back(spliceEdit(shortRight ? 84 : 6, 500, SPL_FW, 0, 0));
		Hit h;
		h.init(true, shortRight ? 10 : 0, 90, 0, 0, 0, shortRight ? 20 : 10, sv_, &ed, 0, 0.0);
		// This first scoring does the lookup and marks the edit as known. The later calls skip the
		// lookup and depend on that mark, so it has to come first.
		ASSERT_EQ(0, h.calculateScore(rd, db, sc_, 8, genome_->ref(), false));
		// The copy has its own edit list, so clearing the mark here leaves the original hit as it
		// was. The rejection shows that the mark, and nothing else, carries the exemption.
		Hit unmarked(h);
		unmarked.edits()[0].knownSpl = false;
		EXPECT_EQ(GENOME_HIT_REJECTED, unmarked.calculateScore(rd, db, sc_, 8, genome_->ref(), true));
		EXPECT_EQ(0, h.calculateScore(rd, db, sc_, 8, genome_->ref(), true));

		// Extension of the other end.
		Hit ext(h);
		// The open end may grow without limit and the end beside the junction not at all, so the
		// 10 missing bases must come from the far side.
		uint32_t left = shortRight ? ALL : 0, right = shortRight ? 0 : ALL;
		EXPECT_TRUE(ext.extend(rd, genome_->ref(), db, prm, sc_, -100, rnd, 8, left, right, 0));
		EXPECT_EQ(0u, ext.rdoff());
		EXPECT_EQ(100u, ext.len());
		EXPECT_EQ(0, ext.score());

		// A join of the other end, rescored without the lookup.
		Hit piece;
		if (shortRight) {
			// Covers read bases 0 to 9 at reference 10 to 19, right up against the hit at read 10
			// and reference 20, so the join needs no gap or splice of its own.
			piece.init(true, 0, 10, 0, 0, 0, 10, sv_, nullptr, 0, 0.0);
			ASSERT_TRUE(piece.combineWith(h, rd, genome_->ref(), db, sc_, -100, rnd, 8, 7, 14, true, false));
			EXPECT_EQ(0, piece.score());
			EXPECT_EQ(100u, piece.len());
		} else {
			// The left piece receives the join in both branches. Here that is the known hit, so a
			// copy is joined.
			Hit joined(h);
			// Read base 90 lies behind the 500-base intron, so its reference offset is 10 + 90 +
			// 500 = 600, directly after the end of the hit.
			piece.init(true, 90, 10, 0, 0, 0, 10 + 90 + 500, sv_, nullptr, 0, 0.0);
			ASSERT_TRUE(joined.combineWith(piece, rd, genome_->ref(), db, sc_, -100, rnd, 8, 7, 14, true, false));
			EXPECT_EQ(0, joined.score());
			EXPECT_EQ(100u, joined.len());
		}
	}
}
