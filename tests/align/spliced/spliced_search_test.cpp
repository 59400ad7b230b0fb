// The spliced search end to end on a small genome with genes: reads and
// pairs simulated from the transcripts, whose true place and CIGAR are
// known, go through SplicedAligner::go and the collector into SAM records.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "align/spliced/spliced_fixture.h"
#include "align/spliced/spliced_load_env.h"

namespace {

using sfx::Gene;
using sfx::Harness;
using sfx::RunOptions;
using sfx::SamRec;
using sfx::SimRead;

const uint32_t kReadLen = 100;

// The primary record of a single read, or null when there is none.
const SamRec* primary(const std::map<std::string, std::vector<SamRec> >& recs,
                      const std::string& name) {
	auto it = recs.find(name);
	if (it == recs.end()) return nullptr;
	for (const SamRec& r : it->second)
		if (!r.secondary()) return &r;
	return nullptr;
}

// Read codes of the junction model's donor and acceptor contexts.
int32_t code(const std::string& s) {
	int32_t c = 0;
	for (char x : s) c = (c << 2) | (x == 'C' ? 1 : x == 'G' ? 2 : x == 'T' ? 3 : 0);
	return c;
}

struct JunctionRead {
	std::string name;
	SimRead sim;
	std::string xs;
};

// Reads across every junction of the consensus genes with anchors of
// left bases on the transcript's left side (and kReadLen - left on the
// other), in both read orientations.
std::vector<JunctionRead> junctionReads(const std::vector<uint32_t>& lefts) {
	const sfx::Genome& G = sfx::genome();
	std::vector<JunctionRead> out;
	for (const char* gn : {"A", "B", "C", "D"}) {
		const Gene& g = G.gene(gn);
		for (size_t i = 0; i + 1 < g.exons.size(); i++) {
			const uint32_t j = sfx::junctionOffset(g, i);
			for (uint32_t left : lefts) {
				for (bool flip : {false, true}) {
					JunctionRead jr;
					jr.sim = sfx::simRead(G, g, j - left, kReadLen, flip);
					jr.name = std::string(gn) + "_" + std::to_string(i) + "_" + std::to_string(left) +
					          (flip ? "_rc" : "_fw");
					jr.xs = g.fwd ? "+" : "-";
					out.push_back(jr);
				}
			}
		}
	}
	return out;
}

}  // namespace

TEST(SplicedFixture, ConsensusFlanksPassEveryThresholdAndWeakOnesFail) {
	sfx::loaded();
	const float strong = SpliceSiteDB::probscore(
	    code(std::string(sfx::kDonorExon) + sfx::kDonorIntron),
	    code(std::string(sfx::kAcceptorIntron) + sfx::kAcceptorExon));
	const float weak = SpliceSiteDB::probscore(code("TTCGTCCGA"), code("GGAGGGACGGGAAG" "G"));
	EXPECT_GT(strong, 0.99f);
	EXPECT_LT(weak, 0.8f);
}

TEST(SplicedSearch, IntronWithLongAnchorsGetsTrueCigarPlaceAndStrand) {
	Harness h;
	const std::vector<JunctionRead> reads = junctionReads({12, 40, 60, 88});
	for (const JunctionRead& jr : reads) EXPECT_EQ(2, h.single(jr.name, jr.sim.seq));
	const auto recs = h.records();
	for (const JunctionRead& jr : reads) {
		SCOPED_TRACE(jr.name);
		const SamRec* r = primary(recs, jr.name);
		ASSERT_NE(nullptr, r);
		ASSERT_FALSE(r->unmapped());
		EXPECT_EQ(sfx::genome().names[jr.sim.chrom], r->rname);
		EXPECT_EQ(jr.sim.pos + 1, r->pos);
		EXPECT_EQ(jr.sim.cigar, r->cigar);
		EXPECT_EQ(jr.sim.reverse, r->reverse());
		EXPECT_EQ(jr.xs, r->xs);
	}
}

TEST(SplicedSearch, NoSplicedAlignmentNeverReportsAnIntron) {
	RunOptions o;
	o.noSpliced = true;
	Harness h(o);
	const std::vector<JunctionRead> reads = junctionReads({12, 40, 60, 88});
	for (const JunctionRead& jr : reads) h.single(jr.name, jr.sim.seq);
	size_t aligned = 0;
	for (const auto& kv : h.records()) {
		for (const SamRec& r : kv.second) {
			EXPECT_FALSE(r.spliced()) << kv.first << " " << r.cigar;
			if (!r.unmapped()) aligned++;
		}
	}
	// The long side of a 12/88 read still aligns, soft-clipped or with
	// mismatches; the search itself is not switched off.
	EXPECT_GT(aligned, 0u);
}

// Anchors of 7 to 11 bases splice only when the junction's probability
// reaches its threshold; 6 or fewer only at a junction from a site file.
TEST(SplicedSearch, ShortAnchorsSpliceOnlyAboveThresholdOrAtKnownSites) {
	const sfx::Genome& G = sfx::genome();
	struct Case {
		const char* gene;
		size_t junction;
		uint32_t left;  // transcript bases before the junction
		bool known;     // the junction is in the site file
		bool spliced;   // expected
	};
	const Case cases[] = {
	    {"C", 0, 9, false, true},     {"C", 0, 91, false, true},    {"A", 0, 10, false, true},
	    {"A", 1, 90, false, true},    {"B", 0, 9, false, true},     {"W", 0, 9, false, false},
	    {"W", 0, 91, false, false},   {"C", 0, 5, false, false},    {"C", 0, 95, false, false},
	    {"C", 0, 5, true, true},      {"C", 0, 95, true, true},     {"A", 1, 6, true, true},
	    {"A", 1, 94, true, true},     {"B", 1, 5, true, true},
	};
	for (bool withFile : {false, true}) {
		RunOptions o;
		if (withFile) {
			std::string sites;
			for (const Case& c : cases) {
				if (!c.known) continue;
				const Gene& g = G.gene(c.gene);
				const sfx::Exon& a = g.exons[c.junction];
				const sfx::Exon& b = g.exons[c.junction + 1];
				sites += G.names[g.chrom] + "\t" + std::to_string(a.end - 1) + "\t" +
				         std::to_string(b.start) + "\t" + (g.fwd ? "+" : "-") + "\n";
			}
			o.knownSites = sites;
		}
		Harness h(o);
		std::vector<SimRead> sims;
		for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
			const Case& c = cases[i];
			const Gene& g = G.gene(c.gene);
			sims.push_back(sfx::simRead(G, g, sfx::junctionOffset(g, c.junction) - c.left, kReadLen,
			                            i % 2 == 1));
			h.single("r" + std::to_string(i), sims.back().seq);
		}
		const auto recs = h.records();
		for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
			const Case& c = cases[i];
			// Each case is judged in the run its site-file setting names.
			if (c.known != withFile) continue;
			SCOPED_TRACE(std::string(c.gene) + " left " + std::to_string(c.left) +
			             (withFile ? " with site file" : ""));
			const auto it = recs.find("r" + std::to_string(i));
			ASSERT_NE(recs.end(), it);
			bool anySpliced = false;
			for (const SamRec& r : it->second) anySpliced = anySpliced || r.spliced();
			if (c.spliced) {
				const SamRec* r = primary(recs, "r" + std::to_string(i));
				ASSERT_NE(nullptr, r);
				EXPECT_EQ(sims[i].cigar, r->cigar);
				EXPECT_EQ(sims[i].pos + 1, r->pos);
			} else {
				EXPECT_FALSE(anySpliced);
			}
		}
	}
}

// Poly-A, tandem-repeat and all-N reads (the genome holds such stretches)
// run to the end, as single reads and as pairs; a read made of unique
// sequence still aligns after them. How fast they finish is measured by
// bench/spliced_pathological_bench.
TEST(SplicedSearch, RepetitiveAndEmptyReadsFinish) {
	Harness h;
	std::string cag, ac, p7, ns(kReadLen, 'N');
	while (cag.size() < kReadLen) cag += "CAG";
	while (ac.size() < kReadLen) ac += "AC";
	while (p7.size() < kReadLen) p7 += "CCTTGAA";
	cag.resize(kReadLen);
	ac.resize(kReadLen);
	p7.resize(kReadLen);
	const std::string polyA(kReadLen, 'A');
	const std::string reads[] = {polyA, cag, ac, ns, p7, polyA.substr(0, 30) + cag.substr(0, 70)};
	const size_t n = sizeof(reads) / sizeof(reads[0]);
	for (size_t i = 0; i < n; i++) {
		EXPECT_EQ(2, h.single("p" + std::to_string(i), reads[i]));
		EXPECT_EQ(2, h.pair("q" + std::to_string(i), reads[i], sfx::revcomp(reads[(i + 1) % n])));
	}
	const sfx::Genome& G = sfx::genome();
	const SimRead plain = sfx::simRead(G, G.gene("A"), 30, kReadLen, false);
	h.single("plain", plain.seq);
	const auto recs = h.records();
	for (const char* n : {"p3", "q3"}) {
		ASSERT_EQ(1u, recs.count(n));
		for (const SamRec& r : recs.at(n)) EXPECT_TRUE(r.unmapped()) << n;
	}
	const SamRec* r = primary(recs, "plain");
	ASSERT_NE(nullptr, r);
	EXPECT_EQ(plain.cigar, r->cigar);
}

// A junction learned from a reported alignment is used by a later read only
// when that read is at least the read-id distance younger, and never when
// learned junctions are off (they are then only collected).
TEST(SplicedSearch, LearnedJunctionsWaitForTheReadIdDistance) {
	const sfx::Genome& G = sfx::genome();
	const Gene& g = G.gene("C");
	const uint32_t j = sfx::junctionOffset(g, 0);
	const SimRead teacher = sfx::simRead(G, g, j - 40, kReadLen, false);
	const SimRead shortLeft = sfx::simRead(G, g, j - 5, kReadLen, false);
	struct Case {
		bool learned;
		uint64_t mindist, id;
		bool spliced;
	};
	const Case cases[] = {{true, 1000, 1099, false}, {true, 1000, 1100, true},
	                      {true, 0, 101, true}, {false, 0, 5000, false}};
	for (const Case& c : cases) {
		SCOPED_TRACE("learned " + std::to_string(c.learned) + " distance " +
		             std::to_string(c.mindist) + " id " + std::to_string(c.id));
		RunOptions o;
		o.learnedSites = c.learned;
		o.threadRidsMindist = c.mindist;
		Harness h(o);
		h.nextReadId(100);
		h.single("teacher", teacher.seq);
		h.nextReadId(c.id);
		h.single("late", shortLeft.seq);
		const auto recs = h.records();
		const SamRec* t = primary(recs, "teacher");
		ASSERT_NE(nullptr, t);
		EXPECT_EQ(teacher.cigar, t->cigar);
		const SamRec* r = primary(recs, "late");
		ASSERT_NE(nullptr, r);
		if (c.spliced) {
			EXPECT_EQ(shortLeft.cigar, r->cigar);
		} else {
			EXPECT_FALSE(r->spliced()) << r->cigar;
		}
	}
}

// Sites from a file whose intron or far piece does not fit the reference
// never make a hit: the read aligns as it would without them.
TEST(SplicedSearch, SitesOutsideTheReferenceAreNeverUsed) {
	const sfx::Genome& G = sfx::genome();
	const uint32_t len1 = (uint32_t)G.seqs[0].size();
	// A read whose last 5 bases do not continue the reference, next to the
	// end of chr1, and one whose first 5 bases do not, next to its start.
	const std::string nearEnd = G.seqs[0].substr(len1 - 120, 95) + "ACGTA";
	const std::string nearStart = "TTGCA" + G.seqs[0].substr(40, 95);
	const uint32_t endLast = len1 - 120 + 94;  // last aligned base of nearEnd
	const std::string sites =
	    "chr1\t" + std::to_string(endLast) + "\t" + std::to_string(len1 + 5000) + "\t+\n" +
	    "chr1\t" + std::to_string(endLast) + "\t" + std::to_string(endLast - 40) + "\t+\n" +
	    "chr1\t" + std::to_string(endLast + 3) + "\t4294967290\t+\n" +
	    "chr1\t3\t41\t+\n" + "chr1\t100\t40\t+\n" + "chr1\t4294967000\t42\t+\n";
	RunOptions o;
	o.knownSites = sites;
	Harness with(o);
	Harness without;
	for (Harness* h : {&with, &without}) {
		h->single("end", nearEnd);
		h->single("start", nearStart);
	}
	const auto a = with.records(), b = without.records();
	for (const char* n : {"end", "start"}) {
		SCOPED_TRACE(n);
		const SamRec* ra = primary(a, n);
		const SamRec* rb = primary(b, n);
		ASSERT_NE(nullptr, ra);
		ASSERT_NE(nullptr, rb);
		EXPECT_FALSE(ra->spliced()) << ra->cigar;
		EXPECT_EQ(rb->cigar, ra->cigar);
		EXPECT_EQ(rb->pos, ra->pos);
	}
}

// Local mode: scores above 0 leave the search's bounds small and finite.
TEST(SplicedSearch, LocalModeBoundsNeverWrap) {
	RunOptions o;
	o.local = true;
	Harness h(o);
	const std::vector<JunctionRead> reads = junctionReads({40});
	for (const JunctionRead& jr : reads) {
		h.single(jr.name, jr.sim.seq);
		// The budget left for the last strand is a handful of searches.
		EXPECT_LE(h.aligner()._max_localindexatts, h.him().localindexatts + 1000);
	}
	// Perfect score 200 for 100 bases; each mismatch costs up to 6 of it.
	EXPECT_EQ(0u, h.aligner().mismatchBound(h.scoring(), 200, 0));
	EXPECT_EQ(2u, h.aligner().mismatchBound(h.scoring(), 189, 0));
	EXPECT_EQ(0u, h.aligner().mismatchBound(h.scoring(), 250, 0));
	const auto recs = h.records();
	for (const JunctionRead& jr : reads) {
		SCOPED_TRACE(jr.name);
		const SamRec* r = primary(recs, jr.name);
		ASSERT_NE(nullptr, r);
		EXPECT_EQ(jr.sim.cigar, r->cigar);
		EXPECT_EQ(jr.sim.pos + 1, r->pos);
	}
}

// Reads from random transcript offsets of every gene, both orientations:
// each whose shorter side of any junction has at least 12 bases comes out at
// its true place with its true CIGAR.
TEST(SplicedSearch, RandomTranscriptReadsAlignToTheirTruth) {
	const sfx::Genome& G = sfx::genome();
	std::mt19937 rng(7);
	Harness h;
	std::vector<std::pair<std::string, SimRead> > sims;
	for (int i = 0; i < 300; i++) {
		const Gene& g = G.genes[rng() % G.genes.size()];
		if (g.name == "W") continue;
		const uint32_t tlen = (uint32_t)G.transcript(g).size();
		const uint32_t t = rng() % (tlen - kReadLen + 1);
		const SimRead s = sfx::simRead(G, g, t, kReadLen, (rng() & 1) != 0);
		// Blocks of the CIGAR: the shortest M block is the shortest anchor.
		uint32_t shortest = kReadLen;
		size_t p = 0;
		while (p < s.cigar.size()) {
			size_t q = s.cigar.find_first_not_of("0123456789", p);
			const uint32_t n = (uint32_t)std::stoul(s.cigar.substr(p, q - p));
			if (s.cigar[q] == 'M') shortest = std::min(shortest, n);
			p = q + 1;
		}
		if (shortest < 12) continue;
		sims.push_back(std::make_pair("t" + std::to_string(i), s));
		h.single(sims.back().first, s.seq);
	}
	ASSERT_GT(sims.size(), 200u);
	const auto recs = h.records();
	for (const auto& ns : sims) {
		SCOPED_TRACE(ns.first);
		const SamRec* r = primary(recs, ns.first);
		ASSERT_NE(nullptr, r);
		EXPECT_EQ(sfx::genome().names[ns.second.chrom], r->rname);
		EXPECT_EQ(ns.second.pos + 1, r->pos);
		EXPECT_EQ(ns.second.cigar, r->cigar);
		EXPECT_EQ(ns.second.reverse, r->reverse());
	}
}

// An end of at most 5 bases after a mismatch is soft-clipped (free in end
// to end mode); a longer one is extended with the mismatch. Both ends, both
// read orientations.
TEST(SplicedSearch, ShortEndsAreClippedLongerOnesExtended) {
	const sfx::Genome& G = sfx::genome();
	struct Case {
		uint32_t mm;  // position of the mismatch on the genome's strand
		const char* cigar;
	};
	const Case cases[] = {{0, "1S99M"},  {2, "3S97M"},  {4, "5S95M"},  {5, "100M"},
	                      {7, "100M"},   {99, "99M1S"}, {95, "95M5S"}, {94, "100M"}};
	Harness h;
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		std::string s = G.seqs[1].substr(60000 + 1000 * i, kReadLen);
		s[cases[i].mm] = s[cases[i].mm] == 'A' ? 'C' : 'A';
		h.single("f" + std::to_string(i), s);
		h.single("r" + std::to_string(i), sfx::revcomp(s));
	}
	const auto recs = h.records();
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		for (const char* strand : {"f", "r"}) {
			SCOPED_TRACE(std::string(strand) + " mismatch at " + std::to_string(cases[i].mm));
			const SamRec* r = primary(recs, strand + std::to_string(i));
			ASSERT_NE(nullptr, r);
			EXPECT_EQ(cases[i].cigar, r->cigar);
			// The CIGAR is on the genome's strand: a leading clip moves POS.
			const std::string cig = cases[i].cigar;
			const long clipLeft = cig.find('S') < cig.find('M') ? 1 + cases[i].mm : 0;
			EXPECT_EQ(60000 + 1000 * (long)i + 1 + clipLeft, r->pos);
		}
	}
}

// A spent local-index budget ends the index stages only: the soft clip and
// the mismatch extension of the last stage still close the ends, on either
// side.
TEST(SplicedSearch, SpentLocalIndexBudgetStillClipsAndExtends) {
	const sfx::Genome& G = sfx::genome();
	struct Case {
		uint32_t mm;            // mismatch position
		uint32_t rdoff, len;    // the hit, short of the mismatch
		const char* cigar;
	};
	const Case cases[] = {{95, 0, 95, "95M5S"}, {4, 5, 95, "5S95M"}, {90, 0, 90, "100M"}, {8, 9, 91, "100M"}};
	Harness h;
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const Case& c = cases[i];
		const uint32_t off = 70000 + 1000 * (uint32_t)i;
		std::string s = G.seqs[1].substr(off, kReadLen);
		s[c.mm] = s[c.mm] == 'A' ? 'C' : 'A';
		h.beginSingle("b" + std::to_string(i), s);
		SplicedAligner<>& al = h.aligner();
		GenomeHit<uint32_t> hit;
		hit.init(true, c.rdoff, c.len, 0, 0, 1, off + c.rdoff, al._sharedVars, nullptr, 0, 0.0);
		al._max_localindexatts = h.him().localindexatts;
		h.closeHit(hit);
		h.finish();
	}
	const auto recs = h.records();
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		SCOPED_TRACE("mismatch at " + std::to_string(cases[i].mm));
		const SamRec* r = primary(recs, "b" + std::to_string(i));
		ASSERT_NE(nullptr, r);
		EXPECT_EQ(cases[i].cigar, r->cigar);
	}
}

// End to end (perfect score 0, mmpMax 6): the mismatch bound is
// ceil(-score / 6), and the local-index budget of a strand is the minimum
// score's mismatches per anchor, at least 10.
TEST(SplicedSearch, MismatchBoundAndLocalIndexBudget) {
	RunOptions o;
	o.minConst = -30.0;
	Harness h(o);
	h.single("x", std::string(kReadLen, 'N'));
	SplicedAligner<>& al = h.aligner();
	const struct {
		int64_t score;
		uint32_t bound;
	} bounds[] = {{0, 0}, {-1, 1}, {-6, 1}, {-12, 2}, {-13, 3}, {-30, 5}};
	for (const auto& b : bounds) EXPECT_EQ(b.bound, al.mismatchBound(h.scoring(), b.score, 0));
	HIMetrics him;
	him.localindexatts = 100;
	al.setLocalIndexBudget(h.scoring(), 0, 3, him);
	EXPECT_EQ(115u, al._max_localindexatts);
	al.setLocalIndexBudget(h.scoring(), 0, 1, him);
	EXPECT_EQ(110u, al._max_localindexatts);
}

// A read from the duplicated segment is reported at both copies.
TEST(SplicedSearch, DuplicatedSegmentGivesBothPlaces) {
	const sfx::Genome& G = sfx::genome();
	Harness h;
	const std::string s = G.seqs[0].substr(120500, kReadLen);
	h.single("dup", s);
	h.single("duprc", sfx::revcomp(s));
	const auto recs = h.records();
	for (const char* n : {"dup", "duprc"}) {
		SCOPED_TRACE(n);
		ASSERT_EQ(1u, recs.count(n));
		std::set<std::pair<std::string, long> > places;
		for (const SamRec& r : recs.at(n)) {
			EXPECT_EQ("100M", r.cigar);
			places.insert(std::make_pair(r.rname, r.pos));
		}
		const std::set<std::pair<std::string, long> > expect = {{"chr1", 120501}, {"chr3", 140501}};
		EXPECT_EQ(expect, places);
	}
}
