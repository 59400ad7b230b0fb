// Joining two hits: the compatibility test, designed introns on both
// strands, insertions and deletions left-aligned in repeats (CIGAR and MD:Z
// walked back over the reference), split choice and motif details,
// reference ends, and a randomised property test of the invariants.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "align/core/cigar_walk_check.h"
#include "genome_hit_fixture.h"
#include "stacked_aln.h"

namespace {

// Tests how two alignment hits on a reference are joined into one. Each test writes designed or
// random loci into a generated genome, takes reads from them, sets up a left and a right hit that
// stop short of the junction, and joins them with combineWith, which changes the left hit in
// place. The result is checked on its offsets, edits and score, by repOk, and mostly also by
// rebuilding the reference or by walking the CIGAR and MD:Z over it. The generators have fixed
// seeds, and loci and reads are drawn from one stream, so an added or reordered draw changes the
// data after it.
const std::string kDonor = "CAGGTAAGT";          // 3 exonic + 6 intronic bases
const std::string kAcceptor = "TCTTTCCCCTCCAGG";  // 14 intronic + 1 exonic bases

std::string randomBases(std::mt19937& rng, size_t n) {
	std::string s;
	for (size_t i = 0; i < n; i++) s += "ACGT"[rng() % 4];
	return s;
}

// CIGAR and MD:Z of a hit without soft trimming, in reference order, with
// the gaps where the hit put them.
void cigarMdz(const Hit& h, const Read& rd, std::string& cigar, std::string& mdz) {
	// Hit offsets count along the strand that matches the reference, so a reverse hit reads its
	// bases from patRc. Edits and letters then run in the same direction.
	const ReadDna& seq = h.fw() ? rd.patFw : rd.patRc;
	SDnaStringExpandable<1024, 2> part;
	std::string letters;
	for (uint32_t i = 0; i < h.len(); i++) letters += "ACGTN"[(int)seq[h.rdoff() + i]];
	part.installChars(letters);
	StackedAln st;
	st.init(part, h.edits(), 0, 0, 0, 0);
	st.buildCigar(false);
	st.buildMdz();
	StackedAln::TextBuf c, m;
	st.writeCigar(&c, nullptr);
	st.writeMdz(&m, nullptr);
	cigar.assign(c.toZBuf(), c.length());
	mdz.assign(m.toZBuf(), m.length());
}

// Spells the hit from the same strand as cigarMdz, so its letters line up with that CIGAR even for
// a reverse hit.
std::string hitBases(const Hit& h, const Read& rd) {
	const ReadDna& seq = h.fw() ? rd.patFw : rd.patRc;
	std::string s;
	for (uint32_t i = 0; i < h.len(); i++) s += "ACGTN"[(int)seq[h.rdoff() + i]];
	return s;
}

// One designed locus: a transcript exon1 + intron + exon2 written into the
// genome at pos, as is or reverse-complemented.
struct Locus {
	std::string exon1, intron, exon2;
	uint32_t pos;
	bool rc;
	// Reverse-complementing the whole transcript puts exon2 first in the genome, so for an rc
	// locus pos is where the complement of exon2 begins.
	std::string genomic() const { return rc ? revcomp(exon1 + intron + exon2) : exon1 + intron + exon2; }
};

// Holds what the join tests share. The sequences and the "rnd" genome are built once for the suite
// and must not be changed by a test; one that needs its own loci copies big_ and builds its own
// TestGenome. The scoring scheme, random source and temporaries are fresh for each test.
class HitJoin : public testing::Test {
protected:
	static void SetUpTestSuite() {
		init_junction_prob();
		std::mt19937 rng(2024);
		big_ = new std::string(randomBases(rng, 1000000));
		rnd_seq_ = new std::string(randomGenome(rng));
		genome_ = new TestGenome({{"rnd", *rnd_seq_}});
	}

	// Repeats, N runs and random stretches.
	static std::string randomGenome(std::mt19937& rng) {
		// Each round draws one of ten outcomes: one gives an N run of 1 to 40, two give a unit of
		// 1 to 3 bases repeated 2 to 11 times, one gives a copy of recent sequence, and the rest
		// plain random bases. The last piece is not cut, so the result can run past 200000.
		std::string g;
		while (g.size() < 200000) {
			const uint32_t r = rng() % 10;
			if (r == 0) {
				g += std::string(1 + rng() % 40, 'N');
			} else if (r < 3) {
				const std::string unit = randomBases(rng, 1 + rng() % 3);
				for (uint32_t k = 0, n = 2 + rng() % 10; k < n; k++) g += unit;
			} else if (r == 3 && g.size() > 500) {
				// The copy starts 301 to 500 bases before the end and is at most 299 long, so it
				// is never cut short. The size test above keeps the subtraction from wrapping and
				// sends an early draw of 3 to the random branch.
				g += g.substr(g.size() - 500 + rng() % 200, 100 + rng() % 200);  // a near copy
			} else {
				g += randomBases(rng, 50 + rng() % 500);
			}
		}
		return g;
	}

	// Deleting the genome also removes its scratch directory, which is why it is owned here and
	// not simply left to the end of the process.
	static void TearDownTestSuite() {
		delete genome_;
		delete big_;
		delete rnd_seq_;
		genome_ = nullptr;
	}

	bool combine(Hit& left, const Hit& right, const Read& rd, int64_t minsc, uint32_t minAnchor,
	             uint32_t minAnchorNoncan, bool skipLookup, const SpliceSiteDB* db = nullptr) {
		SpliceSiteDB empty(genome_->ref(), genome_->names(), false, false, true);
		return left.combineWith(right, rd, genome_->ref(), db != nullptr ? *db : empty, sc_, minsc,
		                        rnd_, 8, minAnchor, minAnchorNoncan, skipLookup, false);
	}

	// Index-stage join (anchors 7 and 14, no lookup).
	bool combineIndex(Hit& left, const Hit& right, const Read& rd, int64_t minsc) {
		return combine(left, right, rd, minsc, 7, 14, true);
	}

	static TestGenome* genome_;
	static std::string* big_;
	static std::string* rnd_seq_;
	SharedTempVars<uint32_t> sv_;
	Scoring sc_ = defaultScoring();
	RandomSource rnd_;
};

TestGenome* HitJoin::genome_ = nullptr;
std::string* HitJoin::big_ = nullptr;
std::string* HitJoin::rnd_seq_ = nullptr;

}  // namespace

// Compares diagonals, that is, reference offset less read offset. A shift of up to 3 either way
// passes as a gap, and an excess of 20 to 500000 as an intron; between the two nothing fits. For
// example t2 = 1034 gives 1034 - 30 - 1000 = 4, too much for a deletion and too little for an
// intron. With spliced alignment off, only the small shifts remain.
TEST_F(HitJoin, CompatibilityByDistance) {
	struct Case {
		const char* name;
		uint32_t r2, t2;  // right hit: read offset and reference offset (left: 0..20 at 1000)
		bool noSpliced;
		bool fw2;
		uint32_t tidx2;
		bool expect;
	};
	// The right hit covers read 30..50; its diagonal is t2 - 30 against the
	// left hit's 1000.
	const Case cases[] = {
	    {"same diagonal", 30, 1030, false, true, 0, true},
	    {"deletion of 3", 30, 1033, false, true, 0, true},
	    {"reference excess of 4", 30, 1034, false, true, 0, false},
	    {"reference excess of 19", 30, 1049, false, true, 0, false},
	    {"intron of 20", 30, 1050, false, true, 0, true},
	    {"intron of 500000", 30, 501030, false, true, 0, true},
	    {"intron of 500001", 30, 501031, false, true, 0, false},
	    {"insertion of 3", 30, 1027, false, true, 0, true},
	    {"insertion of 4", 30, 1026, false, true, 0, false},
	    {"no spliced alignment: intron", 30, 1050, true, true, 0, false},
	    {"no spliced alignment: deletion", 30, 1032, true, true, 0, true},
	    {"no spliced alignment: insertion", 30, 1028, true, true, 0, true},
	    {"other strand", 30, 1030, false, false, 0, false},
	    {"other reference", 30, 1030, false, true, 1, false},
	    {"right hit starts further left on the reference", 30, 999, false, true, 0, false},
	};
	for (const Case& c : cases) {
		Hit left, right;
		// The arguments used here are strand, read offset, length, then in sixth and seventh place
		// the reference index and reference offset. The fifth is the value trim3() returns, and
		// the last three are the sv_ temporaries' companions: the edits, the score and a splice
		// score.
		left.init(true, 0, 20, 0, 0, 0, 1000, sv_, nullptr, 0, 0.0);
		right.init(c.fw2, c.r2, 20, 0, 0, c.tidx2, c.t2, sv_, nullptr, 0, 0.0);
		EXPECT_EQ(c.expect, left.compatibleWith(right, c.noSpliced, 500000)) << c.name;
	}
	Hit a, b;
	// Both hits lie on diagonal 1000 (1010 - 10 for b), so their distance would allow a join. They
	// are refused because neither pair advances in the read: a against itself, or one hit inside
	// the other.
	a.init(true, 0, 20, 0, 0, 0, 1000, sv_, nullptr, 0, 0.0);
	EXPECT_FALSE(a.compatibleWith(a, false, 500000));
	b.init(true, 10, 5, 0, 0, 0, 1010, sv_, nullptr, 0, 0.0);  // inside a in the read
	EXPECT_FALSE(a.compatibleWith(b, false, 500000));
	EXPECT_FALSE(b.compatibleWith(a, false, 500000));  // a starts before b
}

TEST_F(HitJoin, DesignedIntronsOnBothStrands) {
	// Transcripts with consensus junction flanks; the read is exon1 + exon2
	// as the transcript reads, so a CT..AC locus is met on the reverse strand.
	struct Case {
		const char* name;
		bool canonical;
		bool rc;            // locus reverse-complemented in the genome
		uint32_t exon1, intron;
		uint32_t pos;       // place in "big"
		uint32_t minAnchor, minAnchorNoncan;
		bool joined;
		bool rejected;      // score -1000
	};
	// The two closing flags are separate. In a rejected case combineWith still returns true and
	// writes the splice at the designed place; only the score tells that the join is unacceptable.
	// An anchor below the minimum is different: with limits 7 and 14 the join is refused outright,
	// while the same anchor with limits 1 and 1 is joined and then rejected.
	const Case cases[] = {
	    {"GT..AG 20", true, false, 50, 20, 700000, 7, 14, true, false},
	    {"GT..AG 100", true, false, 50, 100, 701000, 7, 14, true, false},
	    {"GT..AG 5000", true, false, 50, 5000, 702000, 7, 14, true, false},
	    {"GT..AG 400000", true, false, 50, 400000, 10000, 7, 14, true, false},
	    {"CT..AC 20", true, true, 50, 20, 710000, 7, 14, true, false},
	    {"CT..AC 100", true, true, 50, 100, 711000, 7, 14, true, false},
	    {"CT..AC 5000", true, true, 50, 5000, 712000, 7, 14, true, false},
	    {"CT..AC 400000", true, true, 50, 400000, 30000, 7, 14, true, false},
	    {"GT..AG 500000", true, false, 50, 500000, 50000, 7, 14, true, false},
	    {"GT..AG 500001: too long", true, false, 50, 500001, 70000, 7, 14, false, false},
	    {"anchor 10, 5000", true, false, 10, 5000, 720000, 7, 14, true, false},
	    {"anchor 10, 100000: over the limit", true, false, 10, 100000, 90000, 7, 14, true, true},
	    {"CT..AC anchor 10, 100000", true, true, 10, 100000, 110000, 7, 14, true, true},
	    {"non-canonical, anchor 14, 5000", false, false, 14, 5000, 730000, 7, 14, true, false},
	    {"non-canonical, anchor 14, 300000", false, false, 14, 300000, 150000, 7, 14, true, true},
	    {"non-canonical, anchor 13: index call", false, false, 13, 5000, 740000, 7, 14, false, false},
	    {"non-canonical, anchor 13: known-site call", false, false, 13, 5000, 760000, 1, 1, true, true},
	    {"canonical, anchor 6: index call", true, false, 6, 5000, 750000, 7, 14, false, false},
	    {"canonical, anchor 6: known-site call", true, false, 6, 5000, 770000, 1, 1, true, true},
	};
	// Write every locus first: the long introns hold the short loci.
	std::mt19937 rng(99);
	std::vector<Locus> loci;
	for (const Case& c : cases) {
		Locus l;
		if (c.canonical) {
			// Without a mismatch the split could slide 3 bases left, since exon1 and the intron
			// both end in CAG, or 1 right, since the intron and exon2 both start with G. The added
			// A here and the C in exon2 stop it from going further. Of these five places only the
			// designed one has GT..AG, so the motif must decide.
			l.exon1 = randomBases(rng, c.exon1 - 4) + "A" + kDonor.substr(0, 3);
			// The two flanks take 6 + 14 = 20 bases, so an intron of 20 has no random middle, and
			// a shorter one would make the count wrap.
			l.intron = kDonor.substr(3) + randomBases(rng, c.intron - 6 - 14) + kAcceptor.substr(0, 14);
			l.exon2 = kAcceptor.substr(14) + "C" + randomBases(rng, 100 - c.exon1 - 2);
		} else {
			// Neither GT..AG nor CT..AC, and no shift of the split is free.
			l.exon1 = randomBases(rng, c.exon1 - 1) + "A";
			// The exon's last A differs from the intron's last G, and exon2's first T from the
			// intron's first C, so moving the split by one base either way costs a mismatch.
			l.intron = "CC" + randomBases(rng, c.intron - 4) + "GG";
			l.exon2 = "T" + randomBases(rng, 100 - c.exon1 - 1);
		}
		l.pos = c.pos;
		l.rc = c.rc;
		loci.push_back(l);
	}
	// A copy, because big_ belongs to the whole suite.
	std::string g = *big_;
	// Only the exons and the junction flanks are written, so that the long
	// introns keep whatever other loci lie inside them.
	for (const Locus& l : loci) {
		const std::string x = l.genomic();
		// Each written end must hold a whole exon and its junction flank. The longest exon here is
		// 94 bases (beside the anchor of 6), and with 14 intronic bases that makes 108, so 130 is
		// enough. Loci up to 260 bases are written whole. A case with a longer exon needs this
		// raised.
		const size_t ends = 130;
		if (x.size() <= 2 * ends) {
			g.replace(l.pos, x.size(), x);
		} else {
			g.replace(l.pos, ends, x.substr(0, ends));
			g.replace(l.pos + x.size() - ends, ends, x.substr(x.size() - ends));
		}
	}
	TestGenome genome({{"big", g}});
	for (size_t k = 0; k < loci.size(); k++) {
		const Case& c = cases[k];
		const Locus& l = loci[k];
		Read rd;
		// The read is always exon1 + exon2, 100 bases long. On an rc locus its reverse complement
		// is what matches the genome, hence the hits with fw false below.
		makeRead(rd, l.exon1 + l.exon2);
		// Hits on the strand that meets the genome: the left one covers the
		// first 40 hit bases less the short side, the right one the last 40.
		const bool fw = !l.rc;
		// From here on lengths are in genome order. With exon1 of 10 on an rc locus, exon2 lies on
		// the left, so leftExon is 90 and the short anchor is on the right.
		const uint32_t leftExon = fw ? c.exon1 : 100 - c.exon1;
		const uint32_t rightExon = 100 - leftExon;
		// Keeps each hit inside its own exon, so the join has to find the junction among the
		// uncovered bases. Exons of 50 give hits over 0..40 and 60..100, leaving 20 bases; an exon
		// of 10 gives a hit of 8.
		auto pieceLen = [](uint32_t exon) { return exon < 20 ? exon - 2 : exon - 10 > 40 ? 40 : exon - 10; };
		const uint32_t leftLen = pieceLen(leftExon);
		const uint32_t rightStart = 100 - pieceLen(rightExon);
		Hit left, right;
		left.init(fw, 0, leftLen, 0, 0, 0, l.pos, sv_, nullptr, 0, 0.0);
		// Right of the junction, the reference offset is the read offset plus the intron. For the
		// intron of 100 at 701000 that is 701000 + 100 + 60 = 701160.
		right.init(fw, rightStart, 100 - rightStart, 0, 0, 0, l.pos + c.intron + rightStart, sv_,
		           nullptr, 0, 0.0);
		ASSERT_TRUE(left.repOk(rd, genome.ref())) << c.name;
		ASSERT_TRUE(right.repOk(rd, genome.ref())) << c.name;
		// The intron of 500001 fails here, yet combineWith is called all the same, so it has to
		// refuse by itself and not rely on the caller's check.
		EXPECT_EQ(c.intron <= 500000, left.compatibleWith(right, false, 500000)) << c.name;
		SpliceSiteDB db(genome.ref(), genome.names(), false, false, true);
		// A minimum anchor of 1 marks the known-site call, which does not skip the lookup; the
		// database is empty, so that lookup can find no site. The budget of -20 is the same for
		// every case.
		const bool ok = left.combineWith(right, rd, genome.ref(), db, sc_, -20, rnd_, 8, c.minAnchor,
		                                 c.minAnchorNoncan, c.minAnchor != 1, false);
		ASSERT_EQ(c.joined, ok) << c.name;
		if (!ok) {
			EXPECT_EQ(leftLen, left.len()) << c.name << ": unchanged";
			EXPECT_TRUE(left.edits().empty()) << c.name;
			continue;
		}
		EXPECT_EQ(0u, left.rdoff()) << c.name;
		EXPECT_EQ(100u, left.len()) << c.name;
		EXPECT_EQ(l.pos, left.refoff()) << c.name;
		ASSERT_EQ(1u, left.edits().size()) << c.name;
		const Edit& e = left.edits()[0];
		EXPECT_TRUE(e.isSpliced()) << c.name;
		EXPECT_EQ(leftExon, e.pos) << c.name;
		EXPECT_EQ(c.intron, e.splLen) << c.name;
		// The direction is relative to the genome: GT..AG as written is SPL_FW, and the same
		// transcript on an rc locus reads CT..AC and gives SPL_RC.
		EXPECT_EQ(c.canonical ? (fw ? SPL_FW : SPL_RC) : SPL_UNKNOWN, e.splDir) << c.name;
		if (c.canonical && c.exon1 >= 10) {
			// Junction codes in transcript orientation, from either strand.
			EXPECT_EQ(flankCode(kDonor), e.donorFlank) << c.name;
			// At two bits a base the 9 donor bases need 18 bits (CAGGTAAGT gives 76555) and the 15
			// acceptor bases 30, so each code fits a uint32_t. The codes are equal on both
			// strands, though the genome holds the complement on one.
			EXPECT_EQ(flankCode(kAcceptor), e.acceptorFlank) << c.name;
		}
		const int64_t pen = c.canonical ? sc_.canSpl((int)c.intron, 100, 0.0f)
		                                : sc_.noncanSpl((int)c.intron, 100, 0.0f);
		// The exons match exactly, so the splice penalty is the whole score. A rejected join
		// carries the fixed mark in its place, not a sum.
		EXPECT_EQ(c.rejected ? GENOME_HIT_REJECTED : -pen, left.score()) << c.name;
		EXPECT_TRUE(left.repOk(rd, genome.ref())) << c.name;
		std::string cigar, mdz, why;
		cigarMdz(left, rd, cigar, mdz);
		EXPECT_EQ(std::to_string(leftExon) + "M" + std::to_string(c.intron) + "N" +
		              std::to_string(100 - leftExon) + "M",
		          cigar)
		    << c.name;
		// Zero, since no base differs and the intron is not counted. The indel test gets the
		// number of gap bases from the same call.
		EXPECT_EQ(0, checkAgainstReference(g, l.pos, hitBases(left, rd), cigar, mdz, why))
		    << c.name << " " << why;
	}
}

// A gap in a repeat can sit at several places with an equal score, and the join must pick the
// leftmost on the reference. In the last case there is no choice: only the final A is missing, so
// the gap stays after 40 + 9 = 49 bases.
TEST_F(HitJoin, IndelsAreLeftAlignedInRepeats) {
	struct Case {
		const char* name;
		std::string repeat;  // in the reference
		std::string inRead;  // in its place in the read
		const char* cigar;
		const char* mdz;
	};
	const Case cases[] = {
	    {"1 deleted from a homopolymer", "AAAAAAAA", "AAAAAAA", "40M1D47M", "40^A47"},
	    {"2 deleted from a homopolymer", "AAAAAAAA", "AAAAAA", "40M2D46M", "40^AA46"},
	    {"3 deleted from a homopolymer", "AAAAAAAA", "AAAAA", "40M3D45M", "40^AAA45"},
	    {"1 inserted into a homopolymer", "AAAAAAAA", "AAAAAAAAA", "40M1I48M", "88"},
	    {"3 inserted into a homopolymer", "AAAAAAAA", "AAAAAAAAAAA", "40M3I48M", "88"},
	    {"dinucleotide unit deleted", "CACACACACA", "CACACACA", "40M2D48M", "40^CA48"},
	    {"dinucleotide unit inserted", "CACACACACA", "CACACACACACA", "40M2I50M", "90"},
	    {"trinucleotide unit deleted", "CAGCAGCAG", "CAGCAG", "40M3D46M", "40^CAG46"},
	    {"trinucleotide unit inserted", "CAGCAGCAG", "CAGCAGCAGCAG", "40M3I49M", "89"},
	    {"one base of a dinucleotide repeat", "CACACACACA", "CACACACAC", "49M1D40M", "49^A40"},
	};
	std::mt19937 rng(3);
	std::string g = randomBases(rng, 20000);
	std::vector<std::string> strands;
	for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); k++) {
		// The T on either side differs from the repeat's outer bases, so a gap cannot slide into
		// the flanks. That fixes the expected 40M at the start of most cases.
		const std::string f1 = randomBases(rng, 39) + "T", f2 = "T" + randomBases(rng, 39);
		// The new text is as long as what it replaces, so later loci stay at multiples of 1000.
		g.replace(1000 * (k + 1), 80 + cases[k].repeat.size(), f1 + cases[k].repeat + f2);
		strands.push_back(f1 + cases[k].inRead + f2);
	}
	TestGenome genome({{"indels", g}});
	for (size_t k = 0; k < strands.size(); k++) {
		const Case& c = cases[k];
		const std::string& strand = strands[k];
		const uint32_t pos = 1000 * (uint32_t)(k + 1), locusLen = 80 + (uint32_t)c.repeat.size();
		// The expected strings are the same for both strands, as left means left on the reference,
		// not in the read as sequenced.
		for (bool fw : {true, false}) {
			Read rd;
			makeRead(rd, fw ? strand : revcomp(strand));
			const uint32_t n = (uint32_t)strand.size();
			Hit left, right;
			left.init(fw, 0, 30, 0, 0, 0, pos, sv_, nullptr, 0, 0.0);
			// For one base deleted from eight, n is 87 and locusLen 88: the right hit starts at
			// read base 57 and reference base 58 of the locus, an excess of 1.
			right.init(fw, n - 30, 30, 0, 0, 0, pos + locusLen - 30, sv_, nullptr, 0, 0.0);
			ASSERT_TRUE(left.compatibleWith(right, true, 500000)) << c.name;
			SpliceSiteDB db(genome.ref(), genome.names(), false, false, true);
			// The budget must cover the dearest gap: the reads have 85 or more bases, so it is at
			// least 17, and three gap bases cost 14.
			ASSERT_TRUE(left.combineWith(right, rd, genome.ref(), db, sc_, -(int64_t)n / 5, rnd_, 8, 7,
			                             14, true, false))
			    << c.name;
			EXPECT_TRUE(left.repOk(rd, genome.ref())) << c.name;
			std::string cigar, mdz, why;
			cigarMdz(left, rd, cigar, mdz);
			EXPECT_EQ(c.cigar, cigar) << c.name << (fw ? "" : " (reverse strand)");
			EXPECT_EQ(c.mdz, mdz) << c.name << (fw ? "" : " (reverse strand)");
			const int k2 = std::abs((int)c.repeat.size() - (int)c.inRead.size());
			EXPECT_EQ(k2, checkAgainstReference(g, pos, strand, cigar, mdz, why)) << c.name << " " << why;
			// The opening cost already includes the first gap base (8 in this scheme), hence k2 -
			// 1 extensions: three bases cost 8 + 3 + 3 = 14.
			const int64_t gap = c.repeat.size() > c.inRead.size()
			                        ? sc_.readGapOpen() + sc_.readGapExtend() * (k2 - 1)
			                        : sc_.refGapOpen() + sc_.refGapExtend() * (k2 - 1);
			EXPECT_EQ(-gap, left.score()) << c.name;
		}
	}
}

TEST_F(HitJoin, SameDiagonalJoins) {
	std::mt19937 rng(4);
	const std::string g = randomBases(rng, 2000);
	TestGenome genome({{"g", g}});
	SpliceSiteDB db(genome.ref(), genome.names(), false, false, true);
	std::string strand = g.substr(100, 65);
	strand[40] = strand[40] == 'A' ? 'C' : 'A';
	Read rd;
	makeRead(rd, strand);
	{
		// Direct: the right hit starts at the left one's end.
		EditList red;
		// Edit positions count from the hit's own start. Position 10 in a hit that starts at read
		// base 30 is read base 40, so the join has to shift it to 40.
		red.push_back(Edit(10, g[140], strand[40], EDIT_TYPE_MM, true));
		Hit left, right;
		// The left hit's trim3 of 4 must vanish in the join: the right end now comes from the
		// right hit, with its 5.
		left.init(true, 0, 30, 0, 4, 0, 100, sv_, nullptr, 0, 0.0);
		right.init(true, 30, 30, 0, 5, 0, 130, sv_, &red, -6, 0.0);
		ASSERT_TRUE(left.combineWith(right, rd, genome.ref(), db, sc_, -1000, rnd_, 8, 7, 14, true, false));
		EXPECT_EQ(0u, left.rdoff());
		EXPECT_EQ(60u, left.len());
		EXPECT_EQ(5u, left.trim3());
		ASSERT_EQ(1u, left.edits().size());
		EXPECT_EQ(40u, left.edits()[0].pos);
		EXPECT_EQ(-6, left.score());
		EXPECT_TRUE(left.repOk(rd, genome.ref()));
	}
	// Base 31 falls in the gap between the next two hits (0..30 and 32..60), so neither hit has an
	// edit for it and the join must find the mismatch.
	strand[31] = strand[31] == 'A' ? 'C' : 'A';
	makeRead(rd, strand);
	{
		// Two read bases between the hits on one diagonal: compared, one
		// differs; no budget is applied (minsc 0 would refuse any event).
		EditList red;
		red.push_back(Edit(8, g[140], strand[40], EDIT_TYPE_MM, true));
		Hit left, right;
		left.init(true, 0, 30, 0, 0, 0, 100, sv_, nullptr, 0, 0.0);
		right.init(true, 32, 28, 0, 0, 0, 132, sv_, &red, -6, 0.0);
		ASSERT_TRUE(left.combineWith(right, rd, genome.ref(), db, sc_, 0, rnd_, 8, 7, 14, true, false));
		EXPECT_EQ(60u, left.len());
		ASSERT_EQ(2u, left.edits().size());
		EXPECT_EQ(31u, left.edits()[0].pos);
		EXPECT_EQ(40u, left.edits()[1].pos);
		EXPECT_EQ(-12, left.score());
		EXPECT_TRUE(left.repOk(rd, genome.ref()));
		// One side is spelled from the read and the edits, the other cut from the genome by
		// offsets and gap lengths. They agree only if the edit letters, positions and lengths fit
		// together.
		EXPECT_EQ(impliedReference(left, rd), coveredReference(left, g));
	}
	{
		Hit self;
		self.init(true, 0, 30, 0, 0, 0, 100, sv_, nullptr, 0, 0.0);
		// compatibleWith is not asked first here, so combineWith must itself refuse a hit that
		// does not advance in the read.
		EXPECT_FALSE(self.combineWith(self, rd, genome.ref(), db, sc_, -20, rnd_, 8, 7, 14, true, false));
	}
}

TEST_F(HitJoin, SplitChoiceMotifsAndBudget) {
	std::mt19937 rng(6);
	struct Case {
		const char* name;
		std::string e1end, intronStart, intronEnd, e2start;
		uint32_t splicePos;  // expected read position of the splice
		uint8_t dir;
		bool mismatchNearJunction;
		int64_t minsc;
		bool joined;
	};
	// In the first case exon1 and the intron both end in G, so splits at 50 and 49 score the same
	// and 49 is expected. The other junctions allow no free move. Motifs that mix the strands,
	// such as GT..AC, give no direction and pay the non-canonical penalty.
	const Case cases[] = {
	    {"equal scores: the leftmost split", "AG", "CC", "TG", "A", 49, SPL_UNKNOWN, false, -20, true},
	    {"GT donor with AC acceptor", "A", "GT", "AC", "T", 50, SPL_UNKNOWN, false, -20, true},
	    {"CT donor with AG acceptor", "A", "CT", "AG", "T", 50, SPL_UNKNOWN, false, -20, true},
	    {"GT..AG", "A", "GT", "AG", "T", 50, SPL_FW, false, -20, true},
	    {"CT..AC", "A", "CT", "AC", "T", 50, SPL_RC, false, -20, true},
	    {"a mismatch within the budget", "A", "GT", "AG", "T", 50, SPL_FW, true, -20, true},
	    {"a mismatch beyond the budget", "A", "GT", "AG", "T", 50, SPL_FW, true, -5, false},
	};
	std::string g = randomBases(rng, 30000);
	std::vector<std::string> reads;
	for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); k++) {
		const Case& c = cases[k];
		const std::string e1 = randomBases(rng, 50 - c.e1end.size()) + c.e1end;
		const std::string in = c.intronStart + randomBases(rng, 996) + c.intronEnd;
		const std::string e2 = c.e2start + randomBases(rng, 50 - c.e2start.size());
		g.replace(2000 * (k + 1), 1100, e1 + in + e2);
		std::string read = e1 + e2;
		// Base 45 lies between the left hit's end at 40 and the splice at 50, so the join must
		// score it. It costs 6, which a budget of 5 cannot hold whatever the splice costs.
		if (c.mismatchNearJunction) read[45] = read[45] == 'A' ? 'C' : 'A';
		reads.push_back(read);
	}
	TestGenome genome({{"g", g}});
	SpliceSiteDB db(genome.ref(), genome.names(), false, false, true);
	for (size_t k = 0; k < reads.size(); k++) {
		const Case& c = cases[k];
		const uint32_t pos = 2000 * (uint32_t)(k + 1);
		Read rd;
		makeRead(rd, reads[k]);
		Hit left, right;
		left.init(true, 0, 40, 0, 0, 0, pos, sv_, nullptr, 0, 0.0);
		right.init(true, 60, 40, 0, 0, 0, pos + 1060, sv_, nullptr, 0, 0.0);
		const bool ok = left.combineWith(right, rd, genome.ref(), db, sc_, c.minsc, rnd_, 8, 7, 14, true, false);
		ASSERT_EQ(c.joined, ok) << c.name;
		if (!ok) {
			EXPECT_EQ(40u, left.len()) << c.name;
			continue;
		}
		const EditList& ed = left.edits();
		// Edits are in read order, so the splice at 49 or 50 comes after a mismatch at 45 and is
		// the last one.
		const Edit& sp = ed[ed.size() - 1];
		ASSERT_TRUE(sp.isSpliced()) << c.name;
		EXPECT_EQ(c.splicePos, sp.pos) << c.name;
		EXPECT_EQ(c.dir, sp.splDir) << c.name;
		EXPECT_EQ(1000u, sp.splLen) << c.name;
		EXPECT_EQ(c.mismatchNearJunction ? 2u : 1u, ed.size()) << c.name;
		const int64_t pen = c.dir == SPL_UNKNOWN ? sc_.noncanSpl(1000, 100, 0.0f) : sc_.canSpl(1000, 100, 0.0f);
		EXPECT_EQ(-pen - (c.mismatchNearJunction ? 6 : 0), left.score()) << c.name;
		EXPECT_TRUE(left.repOk(rd, genome.ref())) << c.name;
	}
}

TEST_F(HitJoin, GapCostsAgainstTheBudget) {
	std::mt19937 rng(8);
	const std::string g = randomBases(rng, 2000);
	TestGenome genome({{"g", g}});
	SpliceSiteDB db(genome.ref(), genome.names(), false, false, true);
	// One base of g[100..160) deleted at read position 30.
	const std::string strand = g.substr(100, 30) + g.substr(131, 29);
	Read rd;
	makeRead(rd, strand);
	// The limit is inclusive: a gap that costs 8 is accepted at -8 and refused at -7. The right
	// hit's diagonal is 136 - 35 = 101 against 100, so exactly one reference base has to be
	// skipped.
	for (int64_t minsc : {-8, -7}) {
		Hit left, right;
		left.init(true, 0, 25, 0, 0, 0, 100, sv_, nullptr, 0, 0.0);
		right.init(true, 35, 24, 0, 0, 0, 136, sv_, nullptr, 0, 0.0);
		const bool ok = left.combineWith(right, rd, genome.ref(), db, sc_, minsc, rnd_, 8, 7, 14, true, false);
		EXPECT_EQ(minsc == -8, ok) << minsc;  // a one-base read gap costs 8
		if (ok) {
			EXPECT_EQ(-8, left.score());
			EXPECT_TRUE(left.repOk(rd, genome.ref()));
		}
	}
}

TEST_F(HitJoin, NothingReachesPastEitherEndOfTheReference) {
	std::mt19937 rng(12);
	// "tiny" ends with exon 2 of a GT..AG intron: g[180..230) + intron
	// g[230..250) + g[250..300).
	std::string tiny = randomBases(rng, 300);
	// The replacements keep their lengths, so exon 2 ends exactly at the last base, 300, and any
	// window reaching past it has no reference behind it.
	tiny.replace(226, 4, "ACAG");
	tiny.replace(230, 6, "GTAAGT");
	tiny.replace(236, 14, "TCTTTCCCCTCCAG");
	tiny.replace(250, 2, "GC");
	TestGenome genome({{"tiny", tiny}});
	const uint32_t reflen = 300;
	SpliceSiteDB db(genome.ref(), genome.names(), false, false, true);
	const std::string strand = tiny.substr(180, 50) + tiny.substr(250, 50);
	Read rd;
	makeRead(rd, strand);
	for (int64_t minsc : {-20, -40}) {  // -40 widens the left window past the end: clipped
		Hit left, right;
		left.init(true, 0, 40, 0, 0, 0, 180, sv_, nullptr, 0, 0.0);
		right.init(true, 60, 40, 0, 0, 0, 260, sv_, nullptr, 0, 0.0);
		ASSERT_TRUE(left.combineWith(right, rd, genome.ref(), db, sc_, minsc, rnd_, 8, 7, 14, true, false));
		// The right offset is exclusive, so a hit that ends on the last base reports 300 itself.
		EXPECT_EQ(reflen, left.getRightOff());
		EXPECT_EQ(50u, left.edits()[0].pos);
		EXPECT_EQ(SPL_FW, left.edits()[0].splDir);
		EXPECT_TRUE(left.repOk(rd, genome.ref()));
	}
	{
		// Right hits that claim bases past the end (as a candidate from an
		// index coordinate may) are never joined, though the left hit's own
		// stretch fits: one whose first piece runs past the end, and one whose
		// later piece does, beyond a splice.
		Read longer;
		makeRead(longer, strand + "ACGTACGTAC");
		EditList spliced;
		spliced.push_back(Edit(20, 0, 0, EDIT_TYPE_SPL, 25, SPL_FW, false));
		// Without edits the right hit covers 260..310. With the splice it covers 260..280 and then
		// 305..325, so checking the first piece alone would miss it.
		for (const EditList* ed : {(const EditList*)nullptr, (const EditList*)&spliced}) {
			Hit left, right;
			left.init(true, 0, 40, 0, 0, 0, 180, sv_, nullptr, 0, 0.0);
			right.init(true, 60, ed == nullptr ? 50 : 40, 0, 0, 0, 260, sv_, ed, 0, 0.0);
			EXPECT_GT(right.getRightOff(), reflen);
			EXPECT_TRUE(left.compatibleWith(right, false, 500000));
			// A budget of -1000 and anchors of 1 rule out score and anchor length as the reason
			// for the refusal. compatibleWith has accepted the pair, so combineWith must check the
			// reference end.
			EXPECT_FALSE(left.combineWith(right, longer, genome.ref(), db, sc_, -1000, rnd_, 8, 1, 1, true, false));
			EXPECT_EQ(40u, left.len());
			EXPECT_TRUE(left.edits().empty());
		}
	}
	{
		// An insertion whose right diagonal would begin before offset 0.
		const std::string ins = tiny.substr(0, 2) + "TTT" + tiny.substr(2, 30);
		Read rdi;
		makeRead(rdi, ins);
		Hit left, right;
		left.init(true, 0, 2, 0, 0, 0, 0, sv_, nullptr, 0, 0.0);
		// Read base 12 matches reference base 9 because of the three inserted Ts. The right
		// diagonal is 9 - 12 = -3, so following it back to the read start would leave the
		// reference.
		right.init(true, 12, 23, 0, 0, 0, 9, sv_, nullptr, 0, 0.0);
		EXPECT_TRUE(left.compatibleWith(right, false, 500000));
		EXPECT_FALSE(left.combineWith(right, rdi, genome.ref(), db, sc_, -1000, rnd_, 8, 7, 14, true, false));
		EXPECT_EQ(2u, left.len());
	}
}

TEST_F(HitJoin, RandomJoinsKeepTheInvariants) {
	// Reads of three segments of the "rnd" genome (repeats, N runs) separated
	// by random events, with random mismatches and Ns; anchors grown by
	// extension, joined left to right. After every operation the hits are
	// consistent, and every accepted join spells the reference.
	std::mt19937 rng(77);
	const std::string& g = *rnd_seq_;
	const BitPairReference& ref = genome_->ref();
	SpliceSiteDB db(ref, genome_->names(), false, false, true);
	PerReadMetrics prm;
	// joins counts the compatible pairs that were tried, accepted those that were joined.
	int joins = 0, accepted = 0;
	for (int trial = 0; trial < 3000; trial++) {
		const bool fw = rng() % 2;
		std::string strand;
		std::vector<uint32_t> segStart, segRead;  // reference and read start of each segment
		// Three segments with their events span at most 3 * (54 + 3019) = 9219 bases, so a start
		// below 150000 stays well inside the 200000.
		uint32_t t = rng() % 150000;
		for (int s = 0; s < 3; s++) {
			const uint32_t len = 15 + rng() % 40;
			if (t + len > g.size()) break;
			segStart.push_back(t);
			segRead.push_back((uint32_t)strand.size());
			strand += g.substr(t, len);
			t += len;
			// The fourth outcome adds nothing, so the next segment follows on the same diagonal.
			const uint32_t ev = rng() % 4;
			if (ev == 0) t += 20 + rng() % 3000;            // intron
			if (ev == 1) t += 1 + rng() % 3;                // deletion
			if (ev == 2) strand += randomBases(rng, 1 + rng() % 3);  // insertion
		}
		if (segStart.size() < 2) continue;
		for (char& c : strand) {
			const uint32_t r = rng() % 100;
			if (r < 3) c = "ACGT"[rng() % 4];
			if (r == 3) c = 'N';
		}
		Read rd;
		makeRead(rd, fw ? strand : revcomp(strand));
		// The budget grows with the read: 100 bases allow -26.
		const int64_t minsc = -(int64_t)(0.2 * strand.size()) - 6;
		// One seed base per segment that agrees with the reference, grown.
		std::vector<Hit> hits(segStart.size());
		bool seeded = true;
		for (size_t s = 0; s < segStart.size() && seeded; s++) {
			// Segments have at least 15 bases, so an offset below 10 stays inside its segment. The
			// seed must be a true match, because the hit is created without edits and with score
			// 0.
			uint32_t p = segRead[s] + (uint32_t)(rng() % 10);
			const uint32_t ro = segStart[s] + (p - segRead[s]);
			if (p >= strand.size() || ro >= g.size() || strand[p] != g[ro] || g[ro] == 'N') {
				seeded = false;
				break;
			}
			hits[s].init(fw, p, 1, 0, 0, 0, ro, sv_, nullptr, 0, 0.0);
			uint32_t l = rng() % 2 ? 0xffffffffu : rng() % 20, r = rng() % 2 ? 0xffffffffu : rng() % 20;
			if (l == 0 && r == 0) l = 1;
			hits[s].extend(rd, ref, db, prm, sc_, minsc, rnd_, 8, l, r, rng() % 3);
			ASSERT_TRUE(hits[s].repOk(rd, ref)) << "trial " << trial << " extension";
			ASSERT_EQ(impliedReference(hits[s], rd), coveredReference(hits[s], g)) << "trial " << trial;
		}
		if (!seeded) continue;
		// Joining works on a copy, so that hits[s] can later be shown to be untouched. An
		// incompatible segment is skipped and the next one is tried against the same cur.
		Hit cur = hits[0];
		for (size_t s = 1; s < hits.size(); s++) {
			if (!cur.compatibleWith(hits[s], false, 500000)) continue;
			joins++;
			const bool index = rng() % 2;
			Hit before = cur;
			const bool ok = cur.combineWith(hits[s], rd, ref, db, sc_, minsc, rnd_, 8, index ? 7 : 1,
			                                index ? 14 : 1, index, false);
			ASSERT_TRUE(hits[s].repOk(rd, ref)) << "trial " << trial << ": the right hit is untouched";
			if (!ok) {
				ASSERT_TRUE(cur == before) << "trial " << trial << ": a refused join changes nothing";
				continue;
			}
			accepted++;
			ASSERT_TRUE(cur.repOk(rd, ref)) << "trial " << trial << " join " << s;
			ASSERT_EQ(impliedReference(cur, rd), coveredReference(cur, g)) << "trial " << trial;
			ASSERT_LE(cur.getRightOff(), g.size());
			// A join may move the split but not the outer end: the result must stop where the
			// right hit did, in the read and on the reference.
			ASSERT_EQ(hits[s].rdoff() + hits[s].len(), cur.rdoff() + cur.len());
			ASSERT_EQ(hits[s].getRightOff(), cur.getRightOff());
			std::string cigar, mdz, why;
			cigarMdz(cur, rd, cigar, mdz);
			ASSERT_GE(checkAgainstReference(g, cur.refoff(), hitBases(cur, rd), cigar, mdz, why), 0)
			    << "trial " << trial << " " << cigar << " " << mdz << " " << why;
			// Growing the joined hit keeps it consistent too.
			uint32_t l = 0xffffffffu, r = 0xffffffffu;
			// The grown hit goes into the next round, so a later join may meet a left hit that
			// already reaches into the right one's segment.
			cur.extend(rd, ref, db, prm, sc_, minsc, rnd_, 8, l, r, 1);
			ASSERT_TRUE(cur.repOk(rd, ref)) << "trial " << trial << " extension after join";
		}
	}
	// The designed events are mostly joined, so the checks above ran often.
	EXPECT_GT(joins, 1000);
	EXPECT_GT(accepted, joins / 2);
}
