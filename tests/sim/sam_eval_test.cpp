/*
 * Checks the scoring code on hand-made input, with expected results worked out by hand. Truth
 * records and designed introns go into a SamEvaluator, SAM lines follow one at a time through
 * addLine, and report() turns them into the counts that are compared here. The CIGAR splitter is
 * tested first on its own, then the verdict on a single read, then the totals over a small mixed
 * set, and last the handling of bad input. Two small builders keep the truth and SAM lines short
 * enough to sit in tables.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cigar_blocks.h"
#include "sam_eval.h"

using namespace rnasim;

namespace {

// Builds a truth record whose position counts from 1 like the SAM column, so an exact alignment
// repeats pos unchanged. Mate is 0 for an unpaired read and 1 or 2 for the ends of a pair.
TruthRecord truth(const std::string& name, int mate, const std::string& ref, uint64_t pos, bool rev, const std::string& cigar) {
	TruthRecord t;
	t.name = name;
	t.mate = mate;
	t.ref = ref;
	t.pos = pos;
	t.reverse = rev;
	t.cigar = cigar;
	return t;
}

// Builds a SAM line of eleven columns with fixed mapping quality and mate columns. SEQ and QUAL
// are four characters whatever the CIGAR says, so these cases hold only while the evaluator does
// not check the read length against the CIGAR.
std::string sam(const std::string& name, int flag, const std::string& ref, uint64_t pos, const std::string& cigar) {
	return name + "\t" + std::to_string(flag) + "\t" + ref + "\t" + std::to_string(pos) + "\t60\t" + cigar + "\t*\t0\t0\tACGT\tIIII";
}

enum Want { CORRECT, WRONG, UNALIGNED };

} // namespace

// Only N starts a new block. In 5=2X3M2D10M1I9M from 100 the reference advances 5+2+3+2+10+9 = 31,
// giving end 131, while the read bases are 5+2+3+10+1+9 = 30: a deletion lengthens the span and an
// insertion adds to the read count. Clipping adds to neither.
TEST(CigarBlocks, SplitsAtIntronsOnly) {
	struct Case {
		uint64_t pos;
		const char* cigar;
		// Start, end (one past the last reference base) and read bases of each expected block.
		std::vector<AlnBlock> blocks;
	} cases[] = {
	    {100, "50M", {{100, 150, 50}}},
	    {100, "3S47M", {{100, 147, 47}}},
	    {100, "10M200N40M", {{100, 110, 10}, {310, 350, 40}}},
	    {100, "5=2X3M2D10M1I9M", {{100, 131, 30}}},
	    {7, "2H1M50N8M3N1M5S", {{7, 8, 1}, {58, 66, 8}, {69, 70, 1}}},
	};
	for (const Case& c : cases) {
		std::vector<AlnBlock> got;
		// The asserts on success and on the block count come before the loop, which indexes both
		// vectors with the same i.
		ASSERT_TRUE(cigarBlocks(c.pos, c.cigar, got)) << c.cigar;
		ASSERT_EQ(got.size(), c.blocks.size()) << c.cigar;
		for (size_t i = 0; i < got.size(); i++) {
			EXPECT_EQ(got[i].start, c.blocks[i].start) << c.cigar;
			EXPECT_EQ(got[i].end, c.blocks[i].end) << c.cigar;
			EXPECT_EQ(got[i].readBases, c.blocks[i].readBases) << c.cigar;
		}
	}
	// The piece length is the number of read bases, not the reference span.
	EXPECT_EQ(shortestPiece({{1, 5, 4}, {9, 30, 21}}), 4u);
	std::vector<AlnBlock> b;
	// Refused are an empty or missing CIGAR, an operation without a length, a length without an
	// operation, an unknown letter and a CIGAR that aligns no base, such as 5S.
	for (const char* bad : {"", "*", "M", "10", "10Q", "5S", "12M3"}) EXPECT_FALSE(cigarBlocks(1, bad, b)) << bad;
}

// One truth read, one primary record: each case decides correct, wrong or unaligned.
TEST(SamEvaluator, PlacementOfOneRead) {
	const TruthRecord unspliced = truth("u", 0, "chr1", 1001, false, "100M");
	const TruthRecord spliced = truth("s", 0, "chr1", 2001, false, "30M500N70M");
	// The pieces cover 5001-5003 and 5204-5300, so an aligner that misses the 3-base piece reports
	// a start near 5204, about 200 bases from the true one.
	const TruthRecord shortRev = truth("t", 0, "chr2", 5001, true, "3M200N97M");
	struct Case {
		const char* what;
		TruthRecord t;
		// Fed in this order, which matters where a read has two primary records: the first one
		// decides.
		std::vector<std::string> records;
		Want want;
	} cases[] = {
	    {"exact", unspliced, {sam("u", 0, "chr1", 1001, "100M")}, CORRECT},
	    {"start 5 off", unspliced, {sam("u", 0, "chr1", 1006, "100M")}, CORRECT},
	    {"start 6 off", unspliced, {sam("u", 0, "chr1", 995, "100M")}, WRONG},
	    {"soft-clipped start", unspliced, {sam("u", 0, "chr1", 1004, "3S97M")}, CORRECT},
	    {"clipped far", unspliced, {sam("u", 0, "chr1", 1021, "20S80M")}, WRONG},
	    {"other strand", unspliced, {sam("u", 16, "chr1", 1001, "100M")}, WRONG},
	    {"other sequence", unspliced, {sam("u", 0, "chr2", 1001, "100M")}, WRONG},
	    {"unknown sequence", unspliced, {sam("u", 0, "chrZ", 1001, "100M")}, WRONG},
	    {"unmapped", unspliced, {sam("u", 4, "*", 0, "*")}, UNALIGNED},
	    {"no record", unspliced, {}, UNALIGNED},
	    {"secondary right, primary wrong", unspliced,
	     {sam("u", 256, "chr1", 1001, "100M"), sam("u", 0, "chr3", 1001, "100M")}, WRONG},
	    {"first primary counts", unspliced,
	     {sam("u", 0, "chr1", 1001, "100M"), sam("u", 0, "chr3", 1001, "100M")}, CORRECT},
	    {"supplementary ignored", unspliced, {sam("u", 2048, "chr9", 1, "50M"), sam("u", 0, "chr1", 1001, "100M")}, CORRECT},
	    {"malformed CIGAR", unspliced, {sam("u", 0, "chr1", 1001, "100Q")}, WRONG},
	    {"spliced exact", spliced, {sam("s", 0, "chr1", 2001, "30M500N70M")}, CORRECT},
	    {"junction shifted 2", spliced, {sam("s", 0, "chr1", 2001, "32M500N68M")}, CORRECT},
	    {"junction shifted 8", spliced, {sam("s", 0, "chr1", 2001, "22M508N78M")}, WRONG},
	    {"spliced read unspliced", spliced, {sam("s", 0, "chr1", 2001, "30M70S")}, WRONG},
	    {"spliced, clipped and deleted", spliced, {sam("s", 0, "chr1", 2003, "2S28M500N30M2D38M2S")}, CORRECT},
	    {"reverse short piece exact", shortRev, {sam("t", 16, "chr2", 5001, "3M200N97M")}, CORRECT},
	    {"short piece soft-clipped", shortRev, {sam("t", 16, "chr2", 5204, "3S97M")}, WRONG},
	    {"short piece as mismatches", shortRev, {sam("t", 16, "chr2", 5201, "100M")}, WRONG},
	    {"reverse read forward", shortRev, {sam("t", 0, "chr2", 5001, "3M200N97M")}, WRONG},
	};
	// The table pins the tolerance at 5 bases: 1006 against 1001 passes, 995 does not. It also
	// holds at block ends, since 22M508N78M keeps both outer ends and the second block's start but
	// ends its first block at 2023 instead of 2031. The number of blocks must match too, so an
	// unspliced 100M for a spliced read is wrong. An aligned record with an unreadable CIGAR
	// counts as wrong, not as unaligned.
	for (const Case& c : cases) {
		// A second truth read makes "chr2"/"chr3" known sequence names.
		SamEvaluator ev({c.t, truth("other", 0, "chr3", 1, false, "50M"), truth("o2", 0, "chr2", 1, false, "50M")}, {});
		for (const std::string& r : c.records) ev.addLine(r);
		const EvalReport rep = ev.report();
		EXPECT_EQ(rep.reads, 3u);
		EXPECT_EQ(rep.correct, c.want == CORRECT ? 1u : 0u) << c.what;
		EXPECT_EQ(rep.wrong, c.want == WRONG ? 1u : 0u) << c.what;
		// The two added truth reads never get a record, so they account for 2 unaligned reads in
		// each case, and the read under test makes it 3.
		EXPECT_EQ(rep.unaligned, c.want == UNALIGNED ? 3u : 2u) << c.what;
	}
}

TEST(SamEvaluator, SplicedBucketsJunctionsAndPairs) {
	const std::vector<TruthRecord> t = {
	    truth("a", 0, "chr1", 101, false, "100M"),                // >20
	    truth("b", 0, "chr1", 1001, false, "4M300N96M"),          // 1-5, intron 1005-1304
	    truth("c", 0, "chr1", 2001, true, "92M100N8M"),           // 6-10, intron 2093-2192
	    truth("d", 0, "chr2", 501, false, "40M1000N15M900N45M"),  // 11-20, introns 541-1540, 1556-2455
	    truth("p", 1, "chr2", 5001, false, "100M"),
	    truth("p", 2, "chr2", 5201, true, "50M80N50M"),           // intron 5251-5330
	    truth("q", 1, "chr1", 9001, true, "100M"),
	    truth("q", 2, "chr1", 8801, false, "100M"),
	};
	// The last intron, 3000-3500, is crossed by no truth read. It must stay out of the recall
	// denominator, which is why 5 and not 6 junctions are expected as covered below.
	const std::vector<TruthIntron> designed = {
	    {"chr1", 1005, 1304, false}, {"chr1", 2093, 2192, true}, {"chr2", 541, 1540, false},
	    {"chr2", 1556, 2455, false}, {"chr2", 5251, 5330, true}, {"chr1", 3000, 3500, false},
	};
	SamEvaluator ev(t, designed);
	const std::vector<std::string> lines = {
	    "@HD\tVN:1.0",
	    "@SQ\tSN:chr1\tLN:100000",
	    sam("a", 0, "chr1", 101, "100M"),
	    sam("b", 0, "chr1", 1005, "4S96M"),               // short piece clipped: wrong
	    sam("c", 16, "chr1", 2001, "92M100N8M"),          // right, finds 2093-2192
	    sam("d", 0, "chr2", 501, "40M1000N15M900N45M"),   // right, finds both
	    sam("p", 0x1 | 0x2 | 0x20 | 0x40, "chr2", 5001, "100M"),
	    sam("p", 0x1 | 0x2 | 0x10 | 0x80, "chr2", 5201, "50M80N50M"),
	    sam("q", 0x1 | 0x10 | 0x40, "chr1", 9001, "100M"),  // both right, not a proper pair
	    sam("q", 0x1 | 0x80, "chr1", 8801, "60M70N40M"),    // wrong, a false junction 8861-8930
	};
	for (const std::string& l : lines) ev.addLine(l);
	const EvalReport r = ev.report();
	EXPECT_EQ(r.reads, 8u);
	EXPECT_EQ(r.correct, 6u);
	EXPECT_EQ(r.wrong, 2u);
	EXPECT_EQ(r.unaligned, 0u);
	// The two header lines are not counted as records.
	EXPECT_EQ(r.samRecords, 8u);
	EXPECT_EQ(r.spliced.total, 4u);
	EXPECT_EQ(r.spliced.correct, 3u);
	// Buckets run from the shortest piece upwards: b, then c, then d, then the five reads a, both
	// p and both q. An unspliced read is one piece of 100 bases and lands in the last bucket. Only
	// b and the second mate of q are wrong.
	const uint64_t total[PIECE_BUCKETS] = {1, 1, 1, 5}, correct[PIECE_BUCKETS] = {0, 1, 1, 4};
	for (int b = 0; b < PIECE_BUCKETS; b++) {
		EXPECT_EQ(r.byPiece[b].total, total[b]) << pieceBucketName(b);
		EXPECT_EQ(r.byPiece[b].correct, correct[b]) << pieceBucketName(b);
	}
	EXPECT_EQ(r.pairs, 2u);
	EXPECT_EQ(r.pairsCorrect, 1u);
	// Found: 2093-2192, 541-1540, 1556-2455, 5251-5330, 8861-8930 (false).
	EXPECT_EQ(r.junctionsFound, 5u);
	EXPECT_EQ(r.junctionsFoundTrue, 4u);
	// Covered by truth: the five introns of b, c, d and p; only b's is missed.
	EXPECT_EQ(r.junctionsCovered, 5u);
	EXPECT_EQ(r.junctionsRecovered, 4u);
	EXPECT_DOUBLE_EQ(r.junctionPrecision(), 0.8);
	EXPECT_DOUBLE_EQ(r.junctionRecall(), 0.8);

	std::ostringstream out;
	printReport(out, r);
	// 6 of 8 reads are correct, printed as a fraction with four decimals.
	EXPECT_NE(out.str().find("correct\t0.7500\n"), std::string::npos) << out.str();
	EXPECT_NE(out.str().find("piece_1-5_correct\t0.0000\n"), std::string::npos);
	EXPECT_NE(out.str().find("junction_recall\t0.8000\n"), std::string::npos);
}

// Bad SAM lines are counted and scoring goes on, whereas bad truth or a file that cannot be opened
// throws. None of the three lines here places read a, so it stays unaligned.
TEST(SamEvaluator, BadInputIsCountedOrRefused) {
	SamEvaluator ev({truth("a", 0, "chr1", 1, false, "10M")}, {});
	ev.addLine("a\t0\tchr1");                             // too few fields
	ev.addLine("a\tzero\tchr1\t1\t60\t10M\t*\t0\t0\t*\t*");  // flag not a number
	ev.addLine(sam("stranger", 0, "chr1", 1, "10M"));
	EvalReport r = ev.report();
	EXPECT_EQ(r.malformed, 2u);
	EXPECT_EQ(r.unknownReads, 1u);
	EXPECT_EQ(r.unaligned, 1u);
	EXPECT_THROW(SamEvaluator({truth("a", 0, "chr1", 1, false, "10Z")}, {}), std::runtime_error);
	// Name and mate together identify a truth read: the same name twice with mate 0 is refused,
	// while the pairs in the test above share a name under mates 1 and 2.
	EXPECT_THROW(SamEvaluator({truth("a", 0, "chr1", 1, false, "10M"), truth("a", 0, "chr1", 5, false, "10M")}, {}),
	             std::runtime_error);
	EXPECT_THROW(ev.addFile("/nonexistent/x.sam"), std::runtime_error);
}
