// Anchors from designed partial hits: which partial hits are eligible (row
// limit of the strand, length), the -k limit with its shuffle, hits of early
// stops adding all their places, merging of places within 500,000 bases,
// straddles; and the coordinate resolution itself (rejected straddles, places
// before the reference start, a damaged index).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "align/spliced/index_oracle_fixture.h"

namespace {

// Rows of the joined text's suffixes that start with pat, by a scan of the
// suffix array.
std::pair<uint32_t, uint32_t> saRange(const naive::Image& im, const std::string& pat) {
	std::vector<uint8_t> p;
	for (char c : pat) p.push_back((uint8_t)naive::code(c));
	uint32_t lo = 0, hi = 0;
	bool found = false;
	for (uint32_t r = 0; r < im.sa.size(); r++) {
		const uint32_t s = im.sa[r];
		bool match = s + p.size() <= im.text.size() &&
		             std::equal(p.begin(), p.end(), im.text.begin() + s);
		if (match && !found) lo = r;
		if (match) {
			found = true;
			hi = r + 1;
		} else if (found) {
			break;
		}
	}
	return {lo, hi};
}

// Seven small references, one of 500,400 bases and one with an N run; the
// text is about 521,500 bases, so _minK is 10.
class AnchorTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		std::mt19937 rng(99);
		std::vector<naive::Ref> refs;
		p3_ = new std::string(randomSeq(rng, 25));
		p4_ = new std::string(randomSeq(rng, 25));
		for (int i = 0; i < 7; i++) {
			std::string s = randomSeq(rng, 3000);
			s.replace(1000 + 10 * i, 25, i < 3 ? *p3_ : *p4_);
			refs.push_back({"small" + std::to_string(i), s});
		}
		std::string big = randomSeq(rng, 500400);
		segs_ = new std::vector<std::string>();
		for (int i = 0; i < 5; i++) segs_->push_back(randomSeq(rng, 25));
		// Projected read ends 500,000 apart (A1, B1) and 500,001 apart (A2, B2)
		// for reads B + x + A; C twice, 100 bases apart.
		big.replace(100, 25, (*segs_)[0]);
		big.replace(100 + 499974, 25, (*segs_)[1]);
		big.replace(300, 25, (*segs_)[2]);
		big.replace(300 + 499975, 25, (*segs_)[3]);
		big.replace(1000, 25, (*segs_)[4]);
		big.replace(1100, 25, (*segs_)[4]);
		refs.push_back({"big", big});
		refs.push_back({"frag", randomSeq(rng, 50) + "NNNNN" + randomSeq(rng, 50)});
		genome_ = new IndexedGenome(refs, 10, false);
	}
	static void TearDownTestSuite() {
		delete genome_;
		delete p3_;
		delete p4_;
		delete segs_;
	}

	void SetUp() override {
		makeRead(rd_, std::string(51, 'A'));
		al_->initRead(&rd_, false, false, -30, 30, false);
	}

	// Adds a partial hit over pat at distance bwoff from the read's right end.
	void addHit(bool fw, const std::string& pat, uint32_t bwoff, uint32_t type = BWT_HIT_ORDINARY) {
		const auto r = saRange(genome_->written().global, pat);
		ASSERT_LT(r.first, r.second) << pat;
		ReadBWTHit<uint32_t>& h = al_->bwtHit(0, fw);
		h._partialHits.expand();
		h._partialHits.back().init(r.first, r.second, fw, bwoff, (uint32_t)pat.size(), type);
	}

	uint32_t anchors(bool fw, uint32_t k, uint32_t cur = 51) {
		al_->bwtHit(0, fw)._cur = cur;
		return al_->getAnchorHits(genome_->global(), genome_->ref(), ctr_.rnd, 0, fw, hits_, k,
		                          al_->_sharedVars, ctr_.wlm, ctr_.prm, ctr_.him);
	}

	static IndexedGenome* genome_;
	// A fresh aligner per test: every test leaves the memory tally as it found it.
	std::unique_ptr<Aligner> al_{new Aligner(genome_->global(), false)};
	static std::string *p3_, *p4_;
	static std::vector<std::string>* segs_;
	Read rd_;
	SearchCounters ctr_;
	EList<GenomeHit<uint32_t> > hits_;
};
IndexedGenome* AnchorTest::genome_ = nullptr;
std::string* AnchorTest::p3_ = nullptr;
std::string* AnchorTest::p4_ = nullptr;
std::vector<std::string>* AnchorTest::segs_ = nullptr;

TEST_F(AnchorTest, KLimitTakesFewerRowsFirstAndShufflesTheOverflow) {
	ASSERT_EQ(10u, al_->minK());
	std::set<std::set<uint32_t> > chosen;
	for (uint32_t seed = 0; seed < 12; seed++) {
		SetUp();
		ctr_.rnd.init(seed);
		ctr_.him.reset();
		addHit(true, *p4_, 26);  // 4 places, read 0..24
		addHit(true, *p3_, 0);   // 3 places, read 26..50
		ASSERT_EQ(5u, anchors(true, 5));
		std::set<uint32_t> refs3, refs4;
		for (size_t i = 0; i < 5; i++) {
			const GenomeHit<uint32_t>& a = hits_[i];
			EXPECT_TRUE(a.fw());
			EXPECT_EQ(25u, a.len());
			EXPECT_EQ(1u, a.hitcount());
			EXPECT_EQ(1000 + 10 * a.ref(), a.refoff());
			if (i < 3) {
				refs3.insert(a.ref());  // the 3-row hit first
				EXPECT_EQ(26u, a.rdoff());
			} else {
				EXPECT_GE(a.ref(), 3u);
				EXPECT_EQ(0u, a.rdoff());
				refs4.insert(a.ref());
			}
		}
		EXPECT_EQ((std::set<uint32_t>{0, 1, 2}), refs3);
		EXPECT_EQ(2u, refs4.size());
		chosen.insert(refs4);
		// The 4-row hit keeps all its places.
		EXPECT_EQ(4u, al_->bwtHit(0, true).getPartialHit(0)._genomeCoords.size());
		EXPECT_EQ(7u, ctr_.him.globalgenomecoords);
	}
	EXPECT_GT(chosen.size(), 1u);  // the overflowing places are drawn at random
}

TEST_F(AnchorTest, EarlyStopHitsAddAllTheirPlaces) {
	addHit(true, *p4_, 26, BWT_HIT_REPEAT);
	addHit(true, *p3_, 0);
	// The repeat-stop hit goes first and adds all 4 places although k is 2;
	// the ordinary one then adds one place and the list is full.
	ASSERT_EQ(5u, anchors(true, 2));
	for (size_t i = 0; i < 4; i++) EXPECT_EQ(0u, hits_[i].rdoff());
	EXPECT_EQ(26u, hits_[4].rdoff());
}

TEST_F(AnchorTest, RowLimitOfTheStrandAndMinimumLength) {
	const std::string& big = genome_->seq(7);
	// A strand whose search stopped before the read's left end admits only
	// one-row ordinary hits; searched to its end, up to 5 rows.
	addHit(true, *p3_, 0);
	EXPECT_EQ(0u, anchors(true, 5, 40));
	SetUp();
	addHit(true, *p3_, 0, BWT_HIT_UNIQUE);
	EXPECT_EQ(3u, anchors(true, 5, 40));
	SetUp();
	addHit(true, *p3_, 0);
	EXPECT_EQ(3u, anchors(true, 5, 51));
	// _minK + 2 bases or fewer never anchor.
	SetUp();
	addHit(true, big.substr(20000, 12), 0);
	EXPECT_EQ(0u, anchors(true, 5));
	SetUp();
	addHit(true, big.substr(20000, 13), 0);
	ASSERT_EQ(1u, anchors(true, 5));
	EXPECT_EQ(20000u, hits_[0].refoff());
	EXPECT_EQ(38u, hits_[0].rdoff());
}

TEST_F(AnchorTest, PlacesMergeWithin500000OfAnEarlierHitsAnchor) {
	const std::vector<std::string>& s = *segs_;
	// Equally good partial hits: the first (B, left in the read) anchors.
	addHit(true, s[1], 26);
	addHit(true, s[0], 0);
	ASSERT_EQ(1u, anchors(true, 5));
	EXPECT_EQ(2u, hits_[0].hitcount());
	EXPECT_EQ(100u + 499974, hits_[0].refoff());
	EXPECT_EQ(0u, hits_[0].rdoff());
	SetUp();
	addHit(true, s[3], 26);
	addHit(true, s[2], 0);
	ASSERT_EQ(2u, anchors(true, 5));
	EXPECT_EQ(1u, hits_[0].hitcount());
	EXPECT_EQ(300u + 499975, hits_[0].refoff());
	EXPECT_EQ(300u, hits_[1].refoff());
	// Two places of one partial hit stay two anchors, 100 bases apart.
	SetUp();
	addHit(true, s[4], 0);
	ASSERT_EQ(2u, anchors(true, 5));
	EXPECT_EQ(1u, hits_[0].hitcount());
	EXPECT_EQ(1u, hits_[1].hitcount());
}

TEST_F(AnchorTest, ReverseStrandAnchorsCarryTheirStrand) {
	addHit(false, (*segs_)[0], 0);
	ASSERT_EQ(1u, anchors(false, 5));
	EXPECT_FALSE(hits_[0].fw());
	EXPECT_EQ(26u, hits_[0].rdoff());
	EXPECT_EQ(100u, hits_[0].refoff());
	EXPECT_EQ(7u, hits_[0].ref());
}

TEST_F(AnchorTest, StraddlingHitGivesOneBaseAnchors) {
	const std::string& frag = genome_->seq(8);
	const std::string across = frag.substr(40, 10) + frag.substr(55, 15);
	addHit(true, across, 26);
	ASSERT_EQ(1u, anchors(true, 5));
	EXPECT_EQ(1u, hits_[0].len());
	EXPECT_EQ(8u, hits_[0].ref());
	EXPECT_EQ(40u, hits_[0].refoff());
	// Rejected, the straddle ends the resolution with nothing.
	const auto r = saRange(genome_->written().global, across);
	EList<Coord> coords;
	bool straddled = false;
	EXPECT_FALSE(al_->getGenomeCoords(genome_->global(), genome_->ref(), ctr_.rnd, r.first,
	                                  r.second, true, 0, 25, coords, ctr_.wlm, ctr_.prm, ctr_.him,
	                                  true, straddled));
	EXPECT_TRUE(straddled);
	EXPECT_TRUE(coords.empty());
}

TEST_F(AnchorTest, PlaceBeforeTheReferenceStartEndsTheResolution) {
	const std::string& big = genome_->seq(7);
	const auto r = saRange(genome_->written().global, big.substr(5, 20));
	ASSERT_EQ(1u, r.second - r.first);
	EList<Coord> coords;
	bool straddled = true;
	EXPECT_TRUE(al_->getGenomeCoords(genome_->global(), genome_->ref(), ctr_.rnd, r.first, r.second,
	                                 true, 5, 20, coords, ctr_.wlm, ctr_.prm, ctr_.him, false,
	                                 straddled));
	EXPECT_FALSE(straddled);
	ASSERT_EQ(1u, coords.size());
	EXPECT_EQ(Coord(7, 5, true), coords[0]);
	EXPECT_FALSE(al_->getGenomeCoords(genome_->global(), genome_->ref(), ctr_.rnd, r.first, r.second,
	                                  true, 6, 20, coords, ctr_.wlm, ctr_.prm, ctr_.him, false,
	                                  straddled));
	EXPECT_TRUE(coords.empty());
}

// A damaged index whose rows never reach a sampled row: the resolution
// gives up on the range instead of inventing places.
TEST(AnchorDamage, UnresolvableRowDropsTheRange) {
	std::mt19937 rng(21);
	IndexedGenome genome({{"r", randomSeq(rng, 188) + "AAAAAAAAAAAC"}}, 4, false, 6, 2);
	Ebwt<uint32_t>& e = const_cast<Ebwt<uint32_t>&>(genome.global());
	e._zOff = e.eh()._bwtLen;  // matches no row
	e._eh._offMask = 0x80000000u;
	uint32_t cycling = 0;
	for (uint32_t r = 1; r < e.eh()._bwtLen && cycling == 0; r++) {
		std::vector<bool> seen(e.eh()._bwtLen, false);
		uint32_t row = r;
		while (row != 0 && !seen[row]) {
			seen[row] = true;
			SideLocus<uint32_t> l(row, e.eh(), e.ebwt());
			e.mapLF1(row, l);
		}
		if (row != 0) cycling = r;
	}
	ASSERT_NE(0u, cycling);
	Aligner al(e, false);
	SearchCounters ctr;
	EList<Coord> coords;
	coords.push_back(Coord(0, 1, true));
	bool straddled = false;
	EXPECT_FALSE(al.getGenomeCoords(e, genome.ref(), ctr.rnd, cycling, cycling + 1, true, 0, 1,
	                                coords, ctr.wlm, ctr.prm, ctr.him, false, straddled));
	EXPECT_TRUE(coords.empty());
}

}  // namespace
