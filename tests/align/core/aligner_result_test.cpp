/*
 * Checks how one alignment result keeps its score, coordinates, edits, trims and mate data, and
 * how sets of results and their flags are summarised for output. The fixture's helpers build edits
 * and pass them to a result's init, which takes its edit lists from a shared pool; the tests then
 * read the result back or change it by linking mates, inverting, copying, resetting or clipping. A
 * result has to be initialised before it is linked to a mate, and the pool has to outlive the
 * results that draw on it. Expected values are small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include "aligner_result.h"
#include "aln_set_summ.h"

namespace {

// In these helpers the first character is the reference side and the second the read side. A read
// gap therefore uses up a reference base with no read base, and a reference gap does the reverse.
// p counts read bases from the 5' end.
Edit mm(uint32_t p) { return Edit(p, 'A', 'C', 3, true); }
Edit readGap(uint32_t p) { return Edit(p, 'A', '-', 1, true); }
Edit refGap(uint32_t p) { return Edit(p, '-', 'G', 2, true); }
// An intron of len reference bases before read position p. dir is the strand sense that
// spliced_whichsense_transcript later combines over all introns.
Edit splice(uint32_t p, uint32_t len, uint8_t dir) { return Edit(p, 0, 0, 5, len, dir, false); }

struct ResFixture : testing::Test {
	// A result of rdlen bases with the given edits, soft-clipped trim5/trim3.
	void make(AlnRes& r, int64_t off, bool fw, size_t rdlen, const EditList& ed,
	          size_t trim5 = 0, size_t trim3 = 0, int64_t ref = 0) {
		// rdlen includes the trimmed bases: rdlen 53 with trim3 3 leaves 50 aligned. Any trim made
		// here is marked as soft.
		r.init(rdlen, AlnScore(-5, 0, 0, 0), &ed, 0, ed.size(), nullptr, 0, 0,
		       Coord(ref, off, fw), 100000, &pool, -1, -1, -1, 0, -1, -1, false, 0,
		       0, trim5 + trim3 > 0, trim5, trim3);
	}
	// Results return their lists here when they die. As a fixture member the pool outlives the
	// results, which are locals of the test bodies.
	EditPool pool;
	EditList none;
	// Both mates of a pair are given these same flags; the type passed to setMateParams is what
	// makes one mate 1 and the other mate 2.
	AlnFlags concordant{1, false, false, false, true, true, true, true, false, true, true};
};

}  // namespace

// Comparison looks at the score alone: a and b differ in gaps and splice score yet are equal. An
// invalid score is below every valid one and equals nothing, not even another invalid score.
TEST(AlnScore, OrderEqualitySumAndRanking) {
	AlnScore a(-5, 1, 2, 0), b(-5, 0, 0, 300), inv, inv2, c(-3, 0, 0, 0);
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a > b);
	EXPECT_FALSE(b > a);
	EXPECT_FALSE(inv == inv2);
	EXPECT_FALSE(inv > a);
	EXPECT_TRUE(a > inv);
	EXPECT_FALSE(inv > inv2);
	EXPECT_TRUE(c > a);
	EXPECT_FALSE(VALID_AL_SCORE(inv));
	// The score is scaled by 1024 and the splice penalty taken off in whole hundreds: 250 costs 2,
	// while 99 costs nothing. Splicing thus only separates results whose scores are close or tied.
	EXPECT_EQ(-10 * 1024 - 2, AlnScore(-10, 0, 0, 250).beast_score());
	EXPECT_EQ(-10 * 1024, AlnScore(-10, 0, 0, 99).beast_score());
	AlnScore sum = a + b;
	EXPECT_EQ(-10, sum.score());
	EXPECT_EQ(2, sum.ngaps_);
	EXPECT_EQ(300, sum.splicescore_);
	EXPECT_FALSE((inv + a).valid());
}

TEST_F(ResFixture, CoordinatesExtentsAndTrims) {
	AlnRes r;
	// 50 aligned bases cover 100 to 149, the right end being inclusive. The extended coordinates
	// add the three clipped bases, giving 152.
	make(r, 100, true, 53, none, 0, 3);
	Coord st, en;
	r.getCoords(st, en);
	EXPECT_EQ(100, st.off());
	EXPECT_EQ(149, en.off());
	r.getExtendedCoords(st, en);
	EXPECT_EQ(100, st.off());
	EXPECT_EQ(152, en.off());
	EXPECT_EQ(3u, r.trimmed3p(true));
	EXPECT_EQ(0u, r.trimmed3p(false));

	AlnRes rc;
	// On the reverse strand the 3' end lies on the left, so the same trim extends the start from
	// 100 to 97 and leaves the end alone.
	make(rc, 100, false, 53, none, 0, 3);
	rc.getExtendedCoords(st, en);
	EXPECT_EQ(97, st.off());
	EXPECT_EQ(149, en.off());

	// Read gap of 2 and reference gap of 1 in 50 aligned bases.
	EditList ed;
	ed.push_back(readGap(10));
	ed.push_back(readGap(10));
	ed.push_back(refGap(30));
	AlnRes g;
	make(g, 100, true, 50, ed);
	// 50 read bases, plus 2 for the read gap, minus 1 for the reference gap.
	EXPECT_EQ(51u, g.refExtent());
	EXPECT_EQ(101, g.refcoord_right().off());
	EXPECT_FALSE(g.spliced());
	ed.push_back(splice(40, 1000, 2));
	AlnRes s;
	make(s, 100, true, 50, ed);
	// The intron leaves the extent at 51 but moves the right coordinate by its full 1000 bases.
	EXPECT_EQ(51u, s.refExtent());
	EXPECT_EQ(1101, s.refcoord_right().off());
	EXPECT_TRUE(s.spliced());

	// The 5' trim shifts edit positions.
	EditList one;
	one.push_back(mm(5));
	AlnRes t;
	make(t, 100, true, 50, one, 2, 0);
	// Positions given to init count from the untrimmed 5' end, so 5 becomes 5 - 2 = 3, and 48 of
	// the 50 rows remain.
	EXPECT_EQ(3u, t.ned()[0].pos);
	EXPECT_EQ(48u, t.readExtentRows());
}

TEST_F(ResFixture, FragmentLengthSigns) {
	struct Case {
		int64_t off1; size_t len1; int64_t off2; size_t len2;
		int64_t frag1, frag2;
	};
	// The length runs from the leftmost to the rightmost base: 349 - 100 + 1 = 250. It is positive
	// for the mate that starts further left and negative for the other.
	const Case cases[] = {
		{100, 50, 300, 50, 250, -250},
		{300, 50, 100, 50, -250, 250},
		{100, 50, 100, 30, 50, -50},   // equal starts: mate 1 positive
		{100, 30, 100, 50, 50, -50},
	};
	for (const Case& c : cases) {
		AlnRes m1, m2;
		make(m1, c.off1, true, c.len1, none);
		make(m2, c.off2, false, c.len2, none);
		m1.setMateParams(ALN_RES_TYPE_MATE1, &m2, concordant);
		m2.setMateParams(ALN_RES_TYPE_MATE2, &m1, concordant);
		ASSERT_TRUE(m1.isFraglenSet());
		EXPECT_EQ(c.frag1, m1.fragmentLength()) << c.off1 << " " << c.off2;
		EXPECT_EQ(c.frag2, m2.fragmentLength()) << c.off1 << " " << c.off2;
		EXPECT_TRUE(m1.oscore() == m2.score());
		EXPECT_TRUE(m1.readMate1());
		EXPECT_TRUE(m2.readMate2());
	}
	// Soft clips count; introns do not.
	EditList ed;
	ed.push_back(splice(20, 1000, 2));
	AlnRes a, b;
	make(a, 100, true, 53, ed, 3, 0);
	make(b, 1300, false, 50, none);
	a.setMateParams(ALN_RES_TYPE_MATE1, &b, concordant);
	EXPECT_EQ(1349 - 97 + 1 - 1000 + 1000, a.fragmentLength());
	// Other references, not concordant: no fragment length.
	AlnFlags discord(3, false, false, false, true, true, true, true, false, true, true);
	AlnRes x, y;
	make(x, 100, true, 50, none, 0, 0, 0);
	make(y, 300, false, 50, none, 0, 0, 1);
	x.setMateParams(ALN_RES_TYPE_MATE1, &y, discord);
	EXPECT_FALSE(x.isFraglenSet());
}

TEST_F(ResFixture, SpliceSenseAndEditInversion) {
	struct Case {
		std::vector<int> dirs;
		int expect;
	};
	// Introns of sense 1 carry no information and are ignored beside a 2 or 3. The result is 1
	// both when nothing is known and when 2 and 3 contradict each other.
	const Case cases[] = {{{}, 1}, {{2, 2}, 2}, {{3, 1}, 3}, {{1, 3}, 3}, {{2, 3}, 1}};
	for (const Case& c : cases) {
		EditList ed;
		for (size_t i = 0; i < c.dirs.size(); i++) ed.push_back(splice(10 + 10 * i, 500, c.dirs[i]));
		ed.push_back(mm(45));
		AlnRes r;
		make(r, 100, true, 50, ed);
		EXPECT_EQ(c.expect, r.spliced_whichsense_transcript());
	}
	EditList ed;
	ed.push_back(mm(2));
	ed.push_back(readGap(5));
	ed.push_back(splice(7, 100, 2));
	AlnRes r;
	make(r, 0, true, 10, ed);
	r.invertEdits();
	// Inverting also reverses the list. Gaps and introns lie between bases and map to length - p,
	// so the intron at 7 goes to 3 and the gap stays at 5. A mismatch sits on a base and maps to
	// length - 1 - p, from 2 to 7.
	EXPECT_EQ(3u, r.ned()[0].pos);
	EXPECT_EQ(5u, r.ned()[1].pos);
	EXPECT_EQ(7u, r.ned()[2].pos);
	r.invertEdits();
	EXPECT_TRUE(r.ned()[0] == mm(2));
}

TEST_F(ResFixture, ResetCopyAndPoolReuse) {
	EditList ed;
	ed.push_back(mm(3));
	AlnRes a;
	make(a, 100, true, 50, ed);
	AlnRes b;
	make(b, 100, true, 50, none);
	// Remembers the list's address, to show that assignment copies the edits into b's own list
	// instead of sharing a's.
	EditList* bList = &b.ned();
	b = a;
	EXPECT_EQ(bList, &b.ned());  // reused its own lists
	EXPECT_TRUE(a == b);
	EXPECT_EQ(1u, b.ned().size());

	AlnRes empty1, empty2;
	empty2 = empty1;
	EXPECT_FALSE(empty2.hasEditLists());
	EXPECT_FALSE(empty1 == empty2);  // invalid scores never compare equal

	AlnRes m;
	make(m, 5, true, 50, none);
	a.setMateParams(ALN_RES_TYPE_MATE1, &m, concordant);
	a.reset();
	EXPECT_TRUE(a.empty());
	EXPECT_TRUE(a.oscore() == m.score());  // kept
	EXPECT_EQ(0u, a.ned().size());
	EXPECT_EQ(0u, a.trimmed5p(true));

	// Lists go back to the pool when results die, and come out again.
	{
		EList<AlnRes> rs;
		for (int i = 0; i < 5; i++) rs.push_back(b);
	}
	AlnRes c;
	make(c, 0, true, 10, ed);
	// A recycled list still holding its earlier edit would give more than one here.
	EXPECT_EQ(1u, c.ned().size());
}

TEST_F(ResFixture, OverlapOfCells) {
	AlnRes a, b, shifted, otherStrand, crossing;
	make(a, 100, true, 10, none);
	make(b, 100, true, 10, none);
	make(shifted, 101, true, 10, none);
	make(otherStrand, 100, false, 10, none);
	EditList ed;
	ed.push_back(readGap(5));
	make(crossing, 99, true, 10, ed);  // row 4 at 103 and 104, row 5 at 105
	EXPECT_TRUE(a.overlap(b));
	// Overlap needs the same read row on the same reference base and strand. The ranges 100 to 109
	// and 101 to 110 intersect, but each row is off by one, so no cell is shared.
	EXPECT_FALSE(a.overlap(shifted));
	EXPECT_FALSE(a.overlap(otherStrand));
	EXPECT_TRUE(a.overlap(crossing));
}

TEST(AlnSetSumm, BestAndSecondBest) {
	// Declared first and so destroyed last, after the results that return their lists to it.
	EditPool pool;
	auto res = [&](int64_t score) {
		AlnRes r;
		r.init(10, AlnScore(score, 0, 0, 0), nullptr, 0, 0, nullptr, 0, 0,
		       Coord(0, 0, true), 100, &pool, -1, -1, -1, 0, -1, -1, false, 0, 0,
		       false, 0, 0);
		return r;
	};
	Read* rd = reinterpret_cast<Read*>(1);  // only tested for presence
	EList<AlnRes> unp;
	for (int64_t s : {-5, -5, -12}) unp.push_back(res(s));
	AlnSetSumm s1(rd, nullptr, nullptr, nullptr, &unp, nullptr, false, false, -1, -1);
	// The second best may tie with the best: two results score -5. other1 counts the results
	// besides the best, 3 - 1 = 2.
	EXPECT_EQ(-5, s1.best1().score());
	EXPECT_EQ(-5, s1.secbest1().score());
	EXPECT_EQ(2u, s1.other1());
	EXPECT_FALSE(s1.paired());

	EList<AlnRes> single;
	single.push_back(res(-7));
	AlnSetSumm s2(rd, nullptr, nullptr, nullptr, &single, nullptr, true, false, -1, -1);
	EXPECT_TRUE(s2.best(true).valid());
	EXPECT_FALSE(s2.secbest(true).valid());
	EXPECT_EQ(0u, s2.other1());
	EXPECT_TRUE(s2.exhausted(true));

	EList<AlnRes> p1, p2, u2;
	p1.push_back(res(-3));
	p2.push_back(res(-4));
	p1.push_back(res(-2));
	p2.push_back(res(-9));
	// Pairs are formed by index: -3 - 4 = -7 and -2 - 9 = -11. The best pair need not hold the
	// best single mate, since -2 belongs to the second pair. p1 also serves as mate 1's unpaired
	// list, while the empty u2 leaves mate 2 without a best score.
	AlnSetSumm s3(rd, rd, &p1, &p2, &p1, &u2, false, false, -1, -1);
	EXPECT_TRUE(s3.paired());
	EXPECT_EQ(-7, s3.bestPaired().score());
	EXPECT_EQ(-11, s3.secbestPaired().score());
	EXPECT_EQ(0u, s3.other2());
	EXPECT_FALSE(s3.best2().valid());
	EXPECT_EQ(-2, s3.best1().score());

	// With no result lists the exhausted flags read back as false although true was passed; the
	// opposite mate's position is still kept.
	AlnSetSumm s4(nullptr, rd, nullptr, nullptr, nullptr, nullptr, true, true, 3, 1000);
	EXPECT_FALSE(s4.best1().valid());
	EXPECT_FALSE(s4.paired());
	EXPECT_FALSE(s4.exhausted(true));
	EXPECT_EQ(3, s4.orefid());
	EXPECT_EQ(1000, s4.orefoff());
}

TEST(AlnFlags, TypesAndOptionalFields) {
	typedef SStringExpandable<char, 1024, 2> Buf;
	auto text = [](const Buf& b) { return std::string(b.toZBuf(), b.length()); };
	struct Case {
		int type;
		bool nfilt, scfilt, lenfilt, qcfilt;
		const char* yt;
		const char* yf;  // null when not filtered
		bool pair, mate1;
	};
	// A false filter field means the read failed it. When several fail, YF names just one, in the
	// order LN, NS, SC, QC: the third row fails both length and N and prints LN.
	const Case cases[] = {
		{1, true, true, true, true, "YT:Z:CP", nullptr, true, true},
		{4, true, true, true, true, "YT:Z:DP", nullptr, true, false},
		{5, false, true, false, true, "YT:Z:UP", "YF:Z:LN", true, true},
		{6, false, false, true, true, "YT:Z:UP", "YF:Z:NS", true, false},
		{7, true, false, true, false, "YT:Z:UU", "YF:Z:SC", false, false},
		{7, true, true, true, false, "YT:Z:UU", "YF:Z:QC", false, false},
	};
	for (const Case& c : cases) {
		AlnFlags f(c.type, true, true, false, c.nfilt, c.scfilt, c.lenfilt, c.qcfilt, false, true, false);
		Buf o;
		f.printYT(o);
		EXPECT_EQ(c.yt, text(o));
		EXPECT_EQ(c.yf != nullptr, f.filtered());
		EXPECT_EQ(c.pair, f.partOfPair());
		EXPECT_EQ(c.mate1, f.readMate1());
		if (c.yf != nullptr) {
			Buf y;
			// Passing true marks the first field on the line, so no tab is written; false puts a
			// tab in front.
			EXPECT_FALSE(f.printYF(y, true));
			EXPECT_EQ(c.yf, text(y));
			Buf t;
			f.printYF(t, false);
			EXPECT_EQ(std::string("\t") + c.yf, text(t));
		}
	}
	AlnFlags f(2, true, true, false, true, true, true, true, false, true, true, false);
	Buf o;
	f.printYM(o);
	o.append(' ');
	f.printYP(o);
	EXPECT_EQ("YM:i:1 YP:i:0", text(o));
	AlnFlags d;
	EXPECT_TRUE(d.alignedUnpaired());
	EXPECT_TRUE(d.filtered());
	AlnFlags bad;
	bad.init(9, false, false, false, true, true, true, true, false, true, false);
	Buf b;
	testing::internal::CaptureStderr();
	// An unknown type throws only after the tag's prefix has been appended, so the buffer is left
	// with YT:Z: and no value. The capture keeps the error message out of the test output.
	EXPECT_THROW(bad.printYT(b), int);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ("YT:Z:", text(b));
}

TEST_F(ResFixture, ClipOutsideWindow) {
	EditList ed;
	ed.push_back(mm(1));
	ed.push_back(mm(7));
	AlnRes r;
	r.init(10, AlnScore(-12, 0, 0, 0), &ed, 0, ed.size(), nullptr, 0, 0,
	       Coord(0, 100, true), 1000, &pool, -1, -1, -1, 0, -1, -1, false, 0, 0,
	       true, 0, 0);
	// The window's right end is exclusive. Of 100 to 109 it keeps 103 to 107, clipping 3 bases on
	// the left and 2 on the right. The edit at 1 falls away, and the one at 7 becomes 7 - 3 = 4.
	r.clipOutside(true, 103, 108);
	EXPECT_EQ(103, r.refoff());
	EXPECT_EQ(5u, r.refExtent());
	EXPECT_EQ(5u, r.readExtentRows());
	EXPECT_EQ(3u, r.trimmed5p(true));
	EXPECT_EQ(2u, r.trimmed3p(true));
	ASSERT_EQ(1u, r.ned().size());
	EXPECT_EQ(4u, r.ned()[0].pos);
	// The same on the reverse strand clips the 3' end on the left.
	AlnRes rc;
	rc.init(10, AlnScore(-12, 0, 0, 0), &ed, 0, ed.size(), nullptr, 0, 0,
	        Coord(0, 100, false), 1000, &pool, -1, -1, -1, 0, -1, -1, false, 0, 0,
	        true, 0, 0);
	// Here read position p lies at 109 - p, so the 3 bases clipped on the left come off the 3' end
	// and the 2 on the right off the 5' end, leaving positions 2 to 6.
	rc.clipOutside(true, 103, 108);
	EXPECT_EQ(103, rc.refoff());
	EXPECT_EQ(3u, rc.trimmed3p(true));
	EXPECT_EQ(2u, rc.trimmed5p(true));
	// Mismatch 7 lies at 102 and mismatch 1 at 108: both are clipped.
	EXPECT_EQ(0u, rc.ned().size());
}
