// The spliced search end to end on a small genome with genes: reads and
// pairs simulated from the transcripts, whose true place and CIGAR are
// known, go through SplicedAligner::go and the collector into SAM records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "align/spliced/spliced_fixture.h"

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

// Pathological reads run to the end and keep the counters of the search
// within the budgets the search loop sets.
TEST(SplicedSearch, RepetitiveAndEmptyReadsFinish) {
	Harness h;
	std::string cag, ac, ns(kReadLen, 'N');
	while (cag.size() < kReadLen) cag += "CAG";
	while (ac.size() < kReadLen) ac += "AC";
	cag.resize(kReadLen);
	ac.resize(kReadLen);
	const std::string polyA(kReadLen, 'A');
	const std::string reads[] = {polyA, cag, ac, ns, polyA.substr(0, 30) + cag.substr(0, 70)};
	for (size_t i = 0; i < 5; i++) {
		EXPECT_EQ(2, h.single("p" + std::to_string(i), reads[i]));
		EXPECT_EQ(2, h.pair("q" + std::to_string(i), reads[i], sfx::revcomp(reads[(i + 1) % 5])));
	}
	for (const auto& kv : h.records())
		for (const SamRec& r : kv.second) EXPECT_TRUE(r.unmapped()) << kv.first;
}
