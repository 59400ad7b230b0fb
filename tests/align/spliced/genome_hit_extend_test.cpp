// Ungapped extension of a hit: limits, mismatch allowances per side,
// reference ends, N handling and rescoring, against a naive oracle.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "genome_hit_fixture.h"

namespace {

class HitExtension : public testing::Test {
protected:
	static void SetUpTestSuite() {
		init_junction_prob();
		std::mt19937 rng(11);
		std::string g;
		for (int i = 0; i < 3000; i++) g += "ACGT"[rng() % 4];
		g.replace(1000, 30, std::string(30, 'N'));
		genome_ = new TestGenome({{"g", g}, {"short", g.substr(0, 200)}});
	}
	static void TearDownTestSuite() {
		delete genome_;
		genome_ = nullptr;
	}

	const std::string& g() const { return genome_->seq(0); }

	// Extends h over read rd; returns the result and the two counts.
	bool extend(Hit& h, const Read& rd, uint32_t maxLeft, uint32_t maxRight, uint32_t maxMm,
	            uint32_t& left, uint32_t& right) {
		SpliceSiteDB db(genome_->ref(), genome_->names(), false, false, true);
		left = maxLeft;
		right = maxRight;
		return h.extend(rd, genome_->ref(), db, prm_, sc_, -100, rnd_, 8, left, right, maxMm);
	}

	static TestGenome* genome_;
	SharedTempVars<uint32_t> sv_;
	Scoring sc_ = defaultScoring();
	PerReadMetrics prm_;
	RandomSource rnd_;
};

TestGenome* HitExtension::genome_ = nullptr;

char other(char c) { return c == 'A' ? 'C' : 'A'; }

}  // namespace

TEST_F(HitExtension, EdgeCases) {
	// Read = g[100..160) with the hit on g[120..140) (read offset 20).
	struct Case {
		const char* name;
		std::vector<int> diffs;  // read positions changed against the reference
		uint32_t maxLeft, maxRight, maxMm;
		bool result;
		uint32_t left, right;
		size_t newEdits;
	};
	const Case cases[] = {
	    {"no difference, no limits", {}, 0xffffffffu, 0xffffffffu, 0, true, 20, 20, 0},
	    {"limits of 3", {}, 3, 3, 0, true, 3, 3, 0},
	    {"left side only", {}, 0xffffffffu, 0, 0, true, 20, 0, 0},
	    {"differences next to the hit, none allowed", {19, 40}, 0xffffffffu, 0xffffffffu, 0, false, 0, 0, 0},
	    {"two of three differences allowed on the left", {15, 10, 5, 40}, 0xffffffffu, 0xffffffffu, 2, true, 14, 20, 3},
	    {"each side counts its own", {18, 42, 50}, 0xffffffffu, 0xffffffffu, 1, true, 20, 10, 2},
	    {"difference beyond the limit is not reached", {10}, 5, 0, 0, true, 5, 0, 0},
	};
	for (const Case& c : cases) {
		std::string read = g().substr(100, 60);
		for (int p : c.diffs) read[p] = other(read[p]);
		Read rd;
		makeRead(rd, read);
		Hit h;
		h.init(true, 20, 20, 0, 0, 0, 120, sv_, nullptr, 0, 0.0);
		uint32_t left, right;
		EXPECT_EQ(c.result, extend(h, rd, c.maxLeft, c.maxRight, c.maxMm, left, right)) << c.name;
		EXPECT_EQ(c.left, left) << c.name;
		EXPECT_EQ(c.right, right) << c.name;
		EXPECT_EQ(20 - c.left, h.rdoff()) << c.name;
		EXPECT_EQ(120 - c.left, h.refoff()) << c.name;
		EXPECT_EQ(20 + c.left + c.right, h.len()) << c.name;
		EXPECT_EQ(c.newEdits, h.edits().size()) << c.name;
		EXPECT_TRUE(h.repOk(rd, genome_->ref())) << c.name;
		EXPECT_EQ(-6 * (int64_t)c.newEdits, h.score()) << c.name << ": rescored";
	}
}

TEST_F(HitExtension, ExistingEditsShiftAndNewOnesStayInOrder) {
	std::string read = g().substr(200, 40);
	read[3] = other(read[3]);
	read[25] = other(read[25]);
	read[37] = other(read[37]);
	Read rd;
	makeRead(rd, read);
	EditList ed;
	ed.push_back(Edit(5, g()[225], read[25], EDIT_TYPE_MM, true));  // hit position 5 = read 25
	Hit h;
	h.init(true, 20, 10, 0, 0, 0, 220, sv_, &ed, -6, 0.0);
	uint32_t left, right;
	EXPECT_TRUE(extend(h, rd, 0xffffffffu, 0xffffffffu, 5, left, right));
	ASSERT_EQ(3u, h.edits().size());
	EXPECT_EQ(3u, h.edits()[0].pos);
	EXPECT_EQ(25u, h.edits()[1].pos);
	EXPECT_EQ(37u, h.edits()[2].pos);
	EXPECT_TRUE(h.repOk(rd, genome_->ref()));
	EXPECT_EQ(-18, h.score());
}

TEST_F(HitExtension, ReferenceEndsAndStrandsAndNs) {
	uint32_t left, right;
	{
		// The read's unaligned left part would start before the reference:
		// nothing happens, the hit is not even rescored.
		std::string read = g().substr(0, 30);
		Read rd;
		makeRead(rd, "AAAAA" + read.substr(3));
		Hit h;
		h.init(true, 5, 10, 0, 0, 0, 3, sv_, nullptr, 42, 0.0);
		EXPECT_FALSE(extend(h, rd, 0xffffffffu, 0xffffffffu, 3, left, right));
		EXPECT_EQ(0u, left);
		EXPECT_EQ(0u, right);
		EXPECT_EQ(5u, h.rdoff());
		EXPECT_EQ(3u, h.refoff());
		EXPECT_EQ(10u, h.len());
		EXPECT_EQ(42, h.score());
	}
	{
		// Right end 10 bases before the end of "short" (200 bases), 12 read
		// bases after the hit: the right side stays, the left side grows.
		const std::string& s = genome_->seq(1);
		std::string read = s.substr(160, 30) + "ACGTACGTACGT";
		Read rd;
		makeRead(rd, read);
		Hit h;
		h.init(true, 10, 20, 0, 0, 1, 170, sv_, nullptr, 0, 0.0);
		EXPECT_TRUE(extend(h, rd, 0xffffffffu, 0xffffffffu, 0, left, right));
		EXPECT_EQ(10u, left);
		EXPECT_EQ(0u, right);
		EXPECT_LE(h.getRightOff(), 200u);
		// Exactly reaching the end is allowed.
		Read fit;
		makeRead(fit, s.substr(160, 40));
		Hit f;
		f.init(true, 0, 20, 0, 0, 1, 160, sv_, nullptr, 0, 0.0);
		EXPECT_TRUE(extend(f, fit, 0, 0xffffffffu, 0, left, right));
		EXPECT_EQ(20u, right);
		EXPECT_EQ(200u, f.getRightOff());
	}
	{
		// Around the N run at 1000-1029: read N on reference N agrees, a read
		// N on a base and a base on a reference N are mismatches.
		std::string read = g().substr(990, 20);  // 10 bases, then 10 Ns
		read[12] = 'A';  // faces an N
		read[3] = 'N';   // faces a base
		Read rd;
		makeRead(rd, read);
		Hit h;
		h.init(true, 5, 3, 0, 0, 0, 995, sv_, nullptr, 0, 0.0);
		EXPECT_TRUE(extend(h, rd, 0xffffffffu, 0xffffffffu, 5, left, right));
		EXPECT_EQ(5u, left);
		EXPECT_EQ(12u, right);
		ASSERT_EQ(2u, h.edits().size());
		EXPECT_EQ('N', h.edits()[0].qchr);
		EXPECT_EQ(3u, h.edits()[0].pos);
		EXPECT_EQ('N', h.edits()[1].chr);
		EXPECT_EQ('A', h.edits()[1].qchr);
		EXPECT_EQ(12u, h.edits()[1].pos);
		EXPECT_TRUE(h.repOk(rd, genome_->ref()));
	}
	{
		// Reverse strand: the hit reads the reverse complement.
		std::string strand = g().substr(500, 50);
		Read rd;
		makeRead(rd, revcomp(strand));
		Hit h;
		h.init(false, 20, 10, 0, 0, 0, 520, sv_, nullptr, 0, 0.0);
		EXPECT_TRUE(extend(h, rd, 0xffffffffu, 0xffffffffu, 0, left, right));
		EXPECT_EQ(20u, left);
		EXPECT_EQ(20u, right);
		EXPECT_TRUE(h.edits().empty());
	}
}

TEST_F(HitExtension, SpliceBreakingTheAnchorRulesScoresRejectedUnlessFoundKnown) {
	// A hit g[300..306) + intron + g[406..450): the 6-base left side breaks the
	// anchor rule. Extension rescores without lookups: a splice that is a
	// known site but was never looked up is judged as new; one an earlier
	// lookup found stays exempt.
	std::string read = g().substr(300, 6) + g().substr(406, 44);
	Read rd;
	makeRead(rd, read);
	SpliceSiteDB db(genome_->ref(), genome_->names(), false, true, true);
	std::istringstream sites("g\t305\t406\t+\n");
	db.read(sites, false);
	for (bool lookedUp : {false, true}) {
		SCOPED_TRACE(lookedUp ? "found by a lookup" : "never looked up");
		EditList ed;
		ed.push_back(Edit(6, 0, 0, EDIT_TYPE_SPL, 100, SPL_FW, false));
		Hit h;
		h.init(true, 0, 30, 0, 0, 0, 300, sv_, &ed, 0, 0.0);
		if (lookedUp) {
			EXPECT_EQ(0, h.calculateScore(rd, db, sc_, 8, genome_->ref(), false));
		}
		uint32_t left = 0, right = 0xffffffffu;
		EXPECT_TRUE(h.extend(rd, genome_->ref(), db, prm_, sc_, -100, rnd_, 8, left, right, 0));
		EXPECT_EQ(20u, right);
		EXPECT_EQ(lookedUp ? 0 : GENOME_HIT_REJECTED, h.score());
	}
}

TEST_F(HitExtension, AgreesWithNaiveExtension) {
	std::mt19937 rng(5);
	for (int trial = 0; trial < 3000; trial++) {
		const bool fw = rng() % 2;
		const uint32_t rdlen = 20 + rng() % 80;
		const uint32_t start = rng() % (uint32_t)(g().size() - rdlen + 40);  // may run past the end
		std::string strand;
		for (uint32_t i = 0; i < rdlen; i++) {
			const uint64_t t = (uint64_t)start + i;
			char c = t < g().size() ? g()[t] : "ACGT"[rng() % 4];
			const uint32_t r = rng() % 100;
			if (r < 8) c = "ACGT"[rng() % 4];
			if (r == 8) c = 'N';
			strand += c;
		}
		const uint32_t hitoff = rng() % rdlen;
		uint32_t hitlen = 1 + rng() % (rdlen - hitoff);
		// The hit itself must agree with the reference.
		if ((uint64_t)start + hitoff >= g().size()) continue;
		if ((uint64_t)start + hitoff + hitlen > g().size()) hitlen = (uint32_t)(g().size() - start - hitoff);
		for (uint32_t i = hitoff; i < hitoff + hitlen; i++) strand[i] = g()[start + i];
		Read rd;
		makeRead(rd, fw ? strand : revcomp(strand));
		const uint32_t maxLeft = rng() % 3 ? 0xffffffffu : rng() % 30;
		const uint32_t maxRight = rng() % 3 ? 0xffffffffu : rng() % 30;
		const uint32_t maxMm = rng() % 4;
		Hit h;
		h.init(fw, hitoff, hitlen, 0, 0, 0, start + hitoff, sv_, nullptr, 0, 0.0);
		uint32_t left, right;
		const bool res = extend(h, rd, maxLeft, maxRight, maxMm, left, right);

		// Naive oracle over the strings.
		uint32_t expLeft = 0, expRight = 0, mmL = 0, mmR = 0;
		// The hit's reference offset is at least its read offset here, so the
		// left side is never refused outright.
		if (maxLeft > 0) {
			while (expLeft < hitoff && expLeft < maxLeft) {
				const uint32_t p = hitoff - 1 - expLeft;
				if (strand[p] != g()[start + p] && ++mmL > maxMm) break;
				expLeft++;
			}
		}
		const uint32_t rest = rdlen - hitoff - hitlen;
		if (maxRight > 0 && rest > 0 && (uint64_t)start + rdlen <= g().size()) {
			while (expRight < rest && expRight < maxRight) {
				const uint32_t p = hitoff + hitlen + expRight;
				if (strand[p] != g()[start + p] && ++mmR > maxMm) break;
				expRight++;
			}
		}
		ASSERT_EQ(expLeft, left) << "trial " << trial;
		ASSERT_EQ(expRight, right) << "trial " << trial;
		EXPECT_EQ(expLeft > 0 || expRight > 0, res);
		ASSERT_TRUE(h.repOk(rd, genome_->ref())) << "trial " << trial;
		EXPECT_EQ(impliedReference(h, rd), coveredReference(h, g())) << "trial " << trial;
	}
}
