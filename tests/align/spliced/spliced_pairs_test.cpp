// Pairing and the mate search: concordant pairs under the three mate
// orientations with fragments from both strands, the pairing rules on
// alignments handed to the collector directly, the strand on which a
// missing mate is searched, and the rescue of a mate too mutated for the
// global search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "align/spliced/spliced_fixture.h"
#include "align/spliced/spliced_load_env.h"

namespace {

using sfx::Harness;
using sfx::RunOptions;
using sfx::SamRec;
using sfx::SimRead;

const uint32_t kMateLen = 100;

struct Orientation {
	const char* name;
	bool mate1fw, mate2fw;
};
const Orientation kOrientations[] = {{"fr", true, false}, {"rf", false, true}, {"ff", true, true}};

struct SimPair {
	SimRead m1, m2;
};

// Mates of a fragment of 300 transcript bases from offset t of a gene on the
// forward strand; the fragment lies on the forward or the reverse strand.
SimPair simPair(const sfx::Gene& g, uint32_t t, const Orientation& o, bool fragFw) {
	const sfx::Genome& G = sfx::genome();
	SimPair p;
	if (fragFw) {
		p.m1 = sfx::simRead(G, g, t, kMateLen, !o.mate1fw);
		p.m2 = sfx::simRead(G, g, t + 300 - kMateLen, kMateLen, !o.mate2fw);
	} else {
		p.m1 = sfx::simRead(G, g, t + 300 - kMateLen, kMateLen, o.mate1fw);
		p.m2 = sfx::simRead(G, g, t, kMateLen, o.mate2fw);
	}
	return p;
}

// The primary records of both mates, or false.
bool mates(const std::map<std::string, std::vector<SamRec> >& recs, const std::string& name,
           const SamRec*& r1, const SamRec*& r2) {
	r1 = r2 = nullptr;
	auto it = recs.find(name);
	if (it == recs.end()) return false;
	for (const SamRec& r : it->second) {
		if (r.secondary()) continue;
		if (r.first()) {
			if (r1 == nullptr) r1 = &r;
		} else if (r2 == nullptr) {
			r2 = &r;
		}
	}
	return r1 != nullptr && r2 != nullptr;
}

void expectAt(const SamRec& r, const SimRead& s) {
	EXPECT_FALSE(r.unmapped());
	EXPECT_EQ(sfx::genome().names[s.chrom], r.rname);
	EXPECT_EQ(s.pos + 1, r.pos);
	EXPECT_EQ(s.cigar, r.cigar);
	EXPECT_EQ(s.reverse, r.reverse());
}

}  // namespace

TEST(SplicedPairs, ConcordantUnderEveryOrientationFromBothStrands) {
	const sfx::Genome& G = sfx::genome();
	// Fragments crossing junctions of gene A and gene C, and one inside an exon.
	const std::pair<const char*, uint32_t> frags[] = {{"A", 200}, {"A", 500}, {"A", 900},
	                                                  {"C", 100}, {"C", 0},   {"A", 1000}};
	for (const Orientation& o : kOrientations) {
		SCOPED_TRACE(o.name);
		RunOptions opt;
		opt.mate1fw = o.mate1fw;
		opt.mate2fw = o.mate2fw;
		Harness h(opt);
		std::vector<SimPair> sims;
		for (size_t i = 0; i < 6; i++) {
			for (bool fragFw : {true, false}) {
				sims.push_back(simPair(G.gene(frags[i].first), frags[i].second, o, fragFw));
				h.pair("p" + std::to_string(sims.size() - 1), sims.back().m1.seq, sims.back().m2.seq);
			}
		}
		const auto recs = h.records();
		for (size_t i = 0; i < sims.size(); i++) {
			SCOPED_TRACE("pair " + std::to_string(i));
			const SamRec *r1, *r2;
			ASSERT_TRUE(mates(recs, "p" + std::to_string(i), r1, r2));
			EXPECT_TRUE(r1->properPair());
			EXPECT_TRUE(r2->properPair());
			expectAt(*r1, sims[i].m1);
			expectAt(*r2, sims[i].m2);
		}
	}
}

// The opposite mate's strand depends on which mate anchors: under --ff a
// reverse-strand fragment has both mates reverse.
TEST(SplicedPairs, MateStrandFollowsTheAnchoringMate) {
	struct Case {
		Orientation o;
		uint32_t rdi;
		bool fw, expect;
	};
	const Case cases[] = {
	    {kOrientations[0], 0, true, false}, {kOrientations[0], 0, false, true},
	    {kOrientations[0], 1, false, true}, {kOrientations[0], 1, true, false},
	    {kOrientations[1], 0, false, true}, {kOrientations[1], 0, true, false},
	    {kOrientations[1], 1, true, false}, {kOrientations[1], 1, false, true},
	    {kOrientations[2], 0, true, true},  {kOrientations[2], 0, false, false},
	    {kOrientations[2], 1, true, true},  {kOrientations[2], 1, false, false},
	};
	Harness h;
	for (const Case& c : cases) {
		h.aligner().setMateOrientation(c.o.mate1fw, c.o.mate2fw);
		EXPECT_EQ(c.expect, h.aligner().mateStrand(c.rdi, c.fw))
		    << c.o.name << " mate " << c.rdi << (c.fw ? " fw" : " rc");
	}
}

namespace {

// An alignment of a mate of 50 bases, optionally with one intron.
AlnRes mateAln(EditPool& pool, int64_t ref, int64_t off, bool fw, int64_t score,
               uint32_t intron = 0) {
	EditList edits;
	if (intron > 0) edits.push_back(Edit(25, 0, 0, EDIT_TYPE_SPL, intron, SPL_FW, false));
	AlnRes r;
	r.init(50, AlnScore(score, 0, 0, 0), &edits, 0, edits.size(), nullptr, 0, 0,
	       Coord(ref, off, fw), 200000, &pool, -1, -1, -1, 0, -1, -1, false, 0, 0, false, 0, 0);
	return r;
}

}  // namespace

TEST(SplicedPairs, PairingRules) {
	struct Case {
		const char* what;
		int64_t ref1, off1;
		bool fw1;
		uint32_t intron1;
		int64_t ref2, off2;
		bool fw2;
		bool pair;
	};
	const Case cases[] = {
	    {"fr mate 1 upstream", 0, 1000, true, 0, 0, 1200, false, true},
	    {"fr mate 2 upstream", 0, 1200, false, 0, 0, 1000, true, true},
	    {"fr wrong order", 0, 1200, true, 0, 0, 1000, false, false},
	    {"both forward", 0, 1000, true, 0, 0, 1200, true, false},
	    {"equal offsets", 0, 1000, true, 0, 0, 1000, false, true},
	    {"500,000 apart", 0, 1000, true, 0, 0, 501000, false, true},
	    {"500,001 apart", 0, 1000, true, 0, 0, 501001, false, false},
	    {"upstream intron passes downstream", 0, 1000, true, 5000, 0, 1200, false, false},
	    {"different references", 0, 1000, true, 0, 1, 1200, false, false},
	};
	EditPool pool;
	Harness h;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		h.beginPair(c.what, std::string(50, 'A'), std::string(50, 'C'));
		AlnRes a = mateAln(pool, c.ref1, c.off1, c.fw1, -6, c.intron1);
		AlnRes b = mateAln(pool, c.ref2, c.off2, c.fw2, -6);
		h.collector().report(0, &a, nullptr);
		h.collector().report(0, nullptr, &b);
		EXPECT_TRUE(h.pairReads());
		EXPECT_EQ(c.pair ? 1u : 0u, h.collector().state().numConcordant());
		// A second call with unchanged lists adds nothing.
		h.pairReads();
		EXPECT_EQ(c.pair ? 1u : 0u, h.collector().state().numConcordant());
		h.finish();
	}
}

TEST(SplicedPairs, PairScoresBelowTheBestPairAreNotReported) {
	EditPool pool;
	Harness h;
	h.beginPair("s", std::string(50, 'A'), std::string(50, 'C'));
	AlnRes a = mateAln(pool, 0, 1000, true, -6);
	AlnRes b = mateAln(pool, 0, 1200, false, -6);
	h.collector().report(0, &a, nullptr);
	h.collector().report(0, nullptr, &b);
	h.pairReads();
	EXPECT_EQ(-12, h.collector().bestPair());
	// One pair below the best (-18), one equal to it (-12).
	AlnRes worse = mateAln(pool, 0, 1100, false, -12);
	AlnRes equal = mateAln(pool, 0, 1150, true, -6);
	AlnRes equalMate = mateAln(pool, 0, 1300, false, -6);
	h.collector().report(0, nullptr, &worse);
	h.collector().report(0, &equal, nullptr);
	h.collector().report(0, nullptr, &equalMate);
	h.pairReads();
	// New: (a, equalMate) -12 and (equal, b) -12 and (equal, equalMate) -12
	// reach the best; (a, worse) at -18 does not.
	EXPECT_EQ(4u, h.collector().state().numConcordant());
	h.finish();
}

// A mate with a mismatch every 13 bases has no exact stretch longer than
// the global search's shortest anchor (minK + 3 = 13 bases here); the mate
// search finds it next to its partner.
TEST(SplicedPairs, MateSearchRescuesAMutatedMate) {
	const sfx::Genome& G = sfx::genome();
	RunOptions opt;
	opt.minConst = 0.0;
	opt.minCoeff = -0.6;  // 10 mismatches per 100 bases
	for (const auto& place : std::vector<std::pair<int, uint32_t> >{{1, 100000}, {0, 160000},
	                                                                 {2, 50000}}) {
		SCOPED_TRACE("chr " + std::to_string(place.first) + " " + std::to_string(place.second));
		const std::string& chr = G.seqs[place.first];
		const std::string m1 = chr.substr(place.second, kMateLen);
		std::string m2fw = chr.substr(place.second + 200, kMateLen);
		for (uint32_t p = 6; p < kMateLen; p += 13) m2fw[p] = m2fw[p] == 'A' ? 'C' : 'A';
		const std::string m2 = sfx::revcomp(m2fw);

		Harness alone(opt);
		alone.single("alone", m2);
		Harness h(opt);
		h.pair("rescued", m1, m2);
		const auto solo = alone.records();
		ASSERT_EQ(1u, solo.count("alone"));
		for (const SamRec& r : solo.at("alone")) EXPECT_TRUE(r.unmapped());
		const auto recs = h.records();
		const SamRec *r1, *r2;
		ASSERT_TRUE(mates(recs, "rescued", r1, r2));
		EXPECT_TRUE(r1->properPair());
		EXPECT_TRUE(r2->properPair());
		EXPECT_EQ((long)place.second + 1, r1->pos);
		EXPECT_EQ((long)place.second + 201, r2->pos);
		// The last three bases, a mismatch and two matches, are within the
		// soft-clip length and are clipped rather than extended.
		EXPECT_EQ("97M3S", r2->cigar);
		EXPECT_TRUE(r2->reverse());
	}
}
