/*
 * Checks that generated genomes have the features the read simulation and the accuracy figures
 * depend on. Most tests inspect one shared genome of 3 million bases and recompute the properties
 * from its sequences and coordinates, such as exon lengths, splice motifs and copied segments. The
 * others generate their own genomes to compare seeds, sizes and the longest intron. The thresholds
 * are loose bounds on fixed seeds, so a change in how the generator draws its random numbers can
 * shift the counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "rnaseq_sim.h"
#include "sim_test_util.h"

using namespace rnasim;

namespace {

// A few Mbp: big enough for every feature the generator plants.
const SimGenome& midGenome() {
	// Built on first use and then shared by the tests, which saves generating it again for each
	// one.
	static const SimGenome g = sim_test::testGenome(11, 3000000, 4);
	return g;
}

// Compares column by column without aligning, so ACGT against ACGA gives 0.75, but a single
// inserted base would shift the rest and ruin the score. Strings of unequal length, or empty ones,
// give 0.
double identity(const std::string& a, const std::string& b) {
	if (a.size() != b.size() || a.empty()) return 0;
	size_t same = 0;
	for (size_t i = 0; i < a.size(); i++) same += a[i] == b[i];
	return (double)same / (double)a.size();
}

} // namespace

TEST(SimGenome, SameSeedSameGenomeOtherSeedOther) {
	const SimGenome a = sim_test::testGenome(5, 400000, 3), b = sim_test::testGenome(5, 400000, 3);
	EXPECT_EQ(a.seqs, b.seqs);
	ASSERT_EQ(a.transcripts.size(), b.transcripts.size());
	for (size_t i = 0; i < a.transcripts.size(); i++) EXPECT_EQ(a.transcripts[i].name, b.transcripts[i].name);
	EXPECT_NE(a.seqs, sim_test::testGenome(6, 400000, 3).seqs);
}

TEST(SimGenome, SizesAndAlphabet) {
	for (uint64_t bases : {200000ULL, 3000000ULL}) {
		const SimGenome g = bases == 3000000ULL ? midGenome() : sim_test::testGenome(1, bases, 3);
		EXPECT_EQ(g.totalBases(), bases);
		EXPECT_GE(g.seqs.size(), 3u);
		ASSERT_EQ(g.names.size(), g.seqs.size());
		size_t n = 0;
		for (const std::string& s : g.seqs) {
			// Lower-case bases would fail here as well.
			EXPECT_EQ(s.find_first_not_of("ACGTN"), std::string::npos);
			n += (size_t)std::count(s.begin(), s.end(), 'N');
		}
		EXPECT_GT(n, 0u) << "N runs";
		EXPECT_LT(n, bases / 10);
		EXPECT_FALSE(g.transcripts.empty());
	}
}

// Exons are half-open and count from 0, so end minus start is the length and the gap to the
// previous end is the intron. The tallies run over transcripts: an intron or strand shared by
// several isoforms of a gene counts once for each.
TEST(SimGenome, GeneModelsAreSoundAndVaried) {
	const SimGenome& g = midGenome();
	std::set<size_t> exonCounts;
	std::map<uint32_t, int> isoformsPerGene;
	size_t shortExons = 0, minusGenes = 0, longIntrons = 0, shortIntrons = 0;
	for (const Transcript& t : g.transcripts) {
		ASSERT_FALSE(t.exons.empty());
		EXPECT_LE(t.exons.size(), 20u);
		exonCounts.insert(t.exons.size());
		isoformsPerGene[t.gene]++;
		minusGenes += t.minus;
		const std::string& seq = g.seqs[t.ref];
		for (size_t i = 0; i < t.exons.size(); i++) {
			const Exon& e = t.exons[i];
			ASSERT_LT(e.start, e.end);
			ASSERT_LE(e.end, seq.size());
			EXPECT_GE(e.end - e.start, 10u);
			EXPECT_EQ(seq.substr(e.start, e.end - e.start).find('N'), std::string::npos) << t.name << " exon " << i;
			if (e.end - e.start <= 30) shortExons++;
			if (i > 0) {
				// Unsigned, so overlapping exons would wrap to a huge value; the assert on the
				// next line stops the test before the length is judged.
				const uint64_t intron = e.start - t.exons[i - 1].end;
				ASSERT_GT(e.start, t.exons[i - 1].end);
				EXPECT_GE(intron, 50u);
				EXPECT_LE(intron, 200000u);
				longIntrons += intron >= 20000;
				shortIntrons += intron < 100;
			}
		}
	}
	EXPECT_GE(exonCounts.size(), 8u) << "exon counts spread over 1..20";
	EXPECT_TRUE(exonCounts.count(1)) << "single-exon genes";
	EXPECT_GT(shortExons, 5u) << "exons of 10-30 bases";
	EXPECT_GT(longIntrons, 3u);
	EXPECT_GT(shortIntrons, 3u);
	EXPECT_GT(minusGenes, g.transcripts.size() / 4);
	EXPECT_LT(minusGenes, g.transcripts.size() * 3 / 4);
	size_t alt = 0;
	// Adds one for each gene with more than one transcript.
	for (const auto& kv : isoformsPerGene) alt += kv.second > 1;
	EXPECT_GT(alt, 10u) << "genes with alternative isoforms";
}

TEST(SimGenome, IntronsCarrySpliceMotifsOnTheGeneStrand) {
	const SimGenome& g = midGenome();
	std::map<std::string, size_t> motifs;
	for (const Intron& in : g.introns()) {
		const std::string& s = g.seqs[in.ref];
		std::string m = s.substr(in.start, 2) + s.substr(in.end - 2, 2);
		// On the minus strand the intron begins at its right end. Forward bases CT..AC become GT
		// from the reversed AC and AG from the reversed CT, which reads GTAG.
		if (in.minus) m = reverseComplement(s.substr(in.end - 2, 2)) + reverseComplement(s.substr(in.start, 2));
		motifs[m]++;
	}
	size_t total = 0;
	for (const auto& kv : motifs) total += kv.second;
	// Must come before the lookups below, because operator[] adds a missing motif to the map and
	// would raise its size.
	EXPECT_EQ(motifs.size(), 3u) << "only GT..AG, GC..AG and AT..AC";
	EXPECT_GT(motifs["GTAG"], total * 9 / 10);
	EXPECT_GT(motifs["GCAG"], 0u);
	EXPECT_GT(motifs["ATAC"], 0u);
}

TEST(SimGenome, PseudogenesAndDuplicationCopyTheirSource) {
	const SimGenome& g = midGenome();
	ASSERT_GE(g.pseudogenes.size(), 2u);
	for (const Pseudogene& p : g.pseudogenes) {
		const Transcript& t = g.transcripts[p.parent];
		// Both strings are turned to the direction of the parent transcript, each by its own
		// strand flag, so they can be compared from the first base.
		std::string sense = g.splicedForward(t);
		if (t.minus) sense = reverseComplement(sense);
		std::string copy = g.seqs[p.ref].substr(p.start, p.length);
		if (p.minus) copy = reverseComplement(copy);
		// The copy is the transcript plus a tail. Without a longer copy, the tail length computed
		// below would wrap around.
		ASSERT_GT(copy.size(), sense.size());
		EXPECT_GT(identity(copy.substr(0, sense.size()), sense), 0.94) << "pseudogene of " << t.name;
		EXPECT_EQ(copy.substr(sense.size()), std::string(copy.size() - sense.size(), 'A')) << "poly-A tail";
	}
	ASSERT_EQ(g.duplications.size(), 1u);
	const SegmentCopy& d = g.duplications[0];
	const double id = identity(g.seqs[d.srcRef].substr(d.srcStart, d.length), g.seqs[d.dstRef].substr(d.dstStart, d.length));
	EXPECT_GT(id, 0.98);
	// Below 1.0 means that at least one base of the copy was changed.
	EXPECT_LT(id, 1.0);
	// The copied segment holds a whole gene.
	bool gene = false;
	for (const Transcript& t : g.transcripts) {
		// Testing the first exon's start and the last exon's end is enough, as exons are in
		// ascending order.
		gene = gene || (t.ref == d.srcRef && t.exons.front().start >= d.srcStart && t.exons.back().end <= d.srcStart + d.length);
	}
	EXPECT_TRUE(gene);
}

TEST(SimGenome, LargeGenomeReachesLongIntrons) {
	const SimGenome g = sim_test::testGenome(3, 12000000, 3);
	uint64_t longest = 0;
	for (const Intron& in : g.introns()) longest = std::max(longest, in.end - in.start);
	EXPECT_GT(longest, 100000u);
	EXPECT_LE(longest, 200000u);
}
