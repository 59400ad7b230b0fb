/*
 * Drives the alignment sink through a real output queue onto a temporary file and compares the SAM
 * text and the counters with expected values. A typical test calls policy to build the collector,
 * nextRead to open a read or pair, report for each candidate alignment, and finish to select,
 * write and count. Reading the text back closes the file, so that comes after the last read. Other
 * tests call the selection methods directly, print seed summaries from a table, or format the run
 * summary from counters.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "aln_sink.h"
#include "aln_sink_wrap.h"
#include "limit.h"
#include "support/temp_dir.h"

namespace {

typedef AlnSink::TextBuf TextBuf;

// A model that answers a fixed quality.
class FixedMapq : public Mapq {
public:
	// The constant shows up as 42 in the fifth SAM column of aligned records, while unaligned ones
	// carry 0 there, so expected lines do not depend on a scoring model.
	int64_t mapq(const AlnSetSumm&, const AlnFlags&, bool, size_t, size_t,
	             char*) const override {
		return 42;
	}
};

// SAM settings whose records carry only YT:Z, to keep expected lines short.
std::unique_ptr<SamConfig> ytOnlyConfig(const EList<std::string>& names,
                                        const EList<size_t>& lens) {
	// The arguments are positional: one shared false fills the other flags and the single true
	// enables YT:Z. With no other optional field, YT:Z lands in column 11, counted from 0, where
	// the tests look for it.
	bool f = false;
	return std::unique_ptr<SamConfig>(new SamConfig(
	    names, lens, true, false, false, "tovra", "tovra", "0.1.0-beta", "cmd", "",
	    RNA_STRANDNESS_NONE, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f,
	    f, /*yt*/ true, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f));
}

// Gives every base the quality I, so qualities match the sequence in length. The mate number is 0
// for a single read, otherwise 1 or 2.
void makeRead(Read& rd, const char* name, const char* seq, int mate) {
	rd.reset();
	rd.name.install(name);
	rd.patFw.installChars(seq);
	rd.qual.install(std::string(strlen(seq), 'I').c_str());
	rd.mate = mate;
	// The reverse forms are built from the sequence and qualities, so these calls come after both
	// are installed. A mate aligned in reverse is printed that way: TTGGCCAATT becomes AATTGGCCAA.
	rd.constructRevComps();
	rd.constructReverses();
}

// Splits text into lines.
std::vector<std::string> lines(const std::string& s) {
	std::vector<std::string> out;
	std::stringstream ss(s);
	std::string l;
	while (std::getline(ss, l)) out.push_back(l);
	return out;
}

// Column i (0-based) of a SAM line.
std::string col(const std::string& line, int i) {
	std::stringstream ss(line);
	std::string c;
	// Each getline overwrites c, so the last one read is the answer. Past the final column the
	// exhausted stream leaves c alone and the last field comes back again.
	for (int k = 0; k <= i; k++) std::getline(ss, c, '\t');
	return c;
}

// The sink on a real output queue over a temporary file, and one collector.
struct SinkFixture : testing::Test {
	// Builds the chain from the bottom up, since each object is handed the one before it: file,
	// buffer, queue, settings, sink. The reference name and length must be in place before the
	// settings are made from them.
	SinkFixture() {
		names.push_back("chr1");
		lens.push_back(100000);
		path = file.path();
		obuf.reset(new OutFileBuf(path, false));
		// Reordering is off, so a record is written as soon as its read finishes. That lets tests
		// use read ids such as 3 or 7 without first finishing the lower ones.
		oq.reset(new OutputQueue(*obuf, false, 1, false));
		samc = ytOnlyConfig(names, lens);
		sink.reset(new AlnSinkSam(*oq, *samc, names, false, nullptr));
		// A fixed seed makes the random choice among ties repeat from run to run.
		rnd.init(1234);
		makeRead(r1, "p/1", "ACGTACGTAC", 1);
		makeRead(r2, "p/2", "TTGGCCAATT", 2);
		makeRead(single, "s", "ACGTACGTAC", 0);
	}
	// Starts a new collector with new reporting rules. The sink, the queue and the counters carry
	// over, so a test that calls this in a loop finds the output of all its rounds in one file and
	// resets met itself where it checks counts.
	void policy(int64_t k, int64_t m, bool discord, bool mixed) {
		rp.reset(new ReportingParams(k, m, 0, m > 0, discord, mixed));
		wrap.reset(new AlnSinkWrap(*sink, *rp, mapq, 1));
	}

	// Makes an alignment of 10 bases without edits, the length of the fixture's reads, on the
	// first reference. The offset is 0-based while SAM positions are 1-based, so 99 is printed as
	// 100.
	AlnRes aln(int64_t off, bool fw, int64_t score, int64_t splicescore = 0) {
		AlnRes r;
		r.init(10, AlnScore(score, 0, 0, splicescore), &noEdits, 0, 0, nullptr, 0, 0,
		       Coord(0, off, fw), 100000, &pool, -1, -1, -1, 0, -1, -1, false, 0, 0,
		       false, 0, 0);
		return r;
	}

	// Passes the fixture's random source, metrics and scoring to finishRead. The last two
	// arguments are opposites, so a read yields either SAM records or seed summary lines, not
	// both.
	void finish(bool sortByScore = true, bool seedSumm = false) {
		wrap->finishRead(nullptr, nullptr, false, false, true, true, true, true,
		                 true, true, true, true, sortByScore, rnd, met, prm, sc,
		                 !seedSumm, seedSumm);
	}

	// Everything written so far.
	std::string text() {
		// Closing pushes buffered bytes out to the file; reading earlier could miss the tail of
		// the output.
		obuf->close();
		std::ifstream in(path);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}

	// Declared first: the results kept by the collector hold its nodes.
	EditPool pool;
	EditList noEdits;
	EList<std::string> names;
	EList<size_t> lens;
	test_support::TempFile file;
	std::string path;
	// Members are destroyed in reverse order of declaration, so the collector goes first, then the
	// parameters, sink, settings, queue and buffer. Keep each one below what it refers to.
	std::unique_ptr<OutFileBuf> obuf;
	std::unique_ptr<OutputQueue> oq;
	std::unique_ptr<SamConfig> samc;
	std::unique_ptr<AlnSinkSam> sink;
	std::unique_ptr<ReportingParams> rp;
	std::unique_ptr<AlnSinkWrap> wrap;
	FixedMapq mapq;
	Scoring sc{2, COST_MODEL_QUALITY, 6, 2, SimpleFunc(), SimpleFunc(), COST_MODEL_CONSTANT,
	           1, false, 5, 5, 3, 3, 4, 0, 3};
	PerReadMetrics prm;
	// Counts add up over successive finish calls until reset.
	ReportingMetrics met;
	RandomSource rnd;
	Read r1, r2, single;
};

// A single read with no reported alignment still gets one record: flag 4, stars for reference and
// CIGAR, and zero positions. Finishing also leaves the collector without a current read.
TEST_F(SinkFixture, SingleReadWithoutAlignment) {
	policy(5, 0, true, true);
	wrap->nextRead(&single, nullptr, 0, true);
	finish();
	EXPECT_FALSE(wrap->inited());
	EXPECT_EQ("s\t4\t*\t0\t0\t*\t*\t0\t0\tACGTACGTAC\tIIIIIIIIII\tYT:Z:UU\n", text());
	EXPECT_EQ(1u, met.reads);
	EXPECT_EQ(1u, met.unpaired);
	EXPECT_EQ(1u, met.unpFail);
	EXPECT_EQ(1u, oq->numFinished());
}

TEST_F(SinkFixture, SingleReadKeepsOnlyTheBestTiedAlignments) {
	for (bool byScore : {true, false}) {
		policy(5, 0, true, true);
		met.reset();
		wrap->nextRead(&single, nullptr, 7, true);
		AlnRes a = aln(99, true, 60), b = aln(199, false, 60), c = aln(299, true, 55);
		EXPECT_FALSE(wrap->report(0, &a, nullptr));
		EXPECT_FALSE(wrap->report(0, &b, nullptr));
		EXPECT_FALSE(wrap->report(0, &c, nullptr));
		EXPECT_EQ(60, wrap->bestUnp1());
		// No pair was reported, so the best pair score keeps its lowest possible value.
		EXPECT_EQ(MIN_I64, wrap->bestPair());
		finish(byScore);
		// The read counts once as aligned and once as aligned more than one time, however many of
		// its alignments are written.
		EXPECT_EQ(1u, met.unpUni);
		EXPECT_EQ(1u, met.unpUni2);
	}
	// By score: the two 60s, the first primary.
	std::vector<std::string> ls = lines(text());
	ASSERT_EQ(5u, ls.size());
	// The positions are compared as a set because tied alignments come out in random order.
	EXPECT_EQ((std::set<std::string>{"100", "200"}),
	          (std::set<std::string>{col(ls[0], 3), col(ls[1], 3)}));
	// Bit 256 marks a secondary record. It is clear on the first line of a round and set on the
	// rest.
	EXPECT_EQ(0, std::stoi(col(ls[0], 1)) & 256);
	EXPECT_EQ(256, std::stoi(col(ls[1], 1)) & 256);
	// Without score priority all three are written, the 55 included.
	std::set<std::string> pos = {col(ls[2], 3), col(ls[3], 3), col(ls[4], 3)};
	EXPECT_EQ((std::set<std::string>{"100", "200", "300"}), pos);
	EXPECT_EQ(0, std::stoi(col(ls[2], 1)) & 256);
	EXPECT_EQ(256, std::stoi(col(ls[3], 1)) & 256);
	EXPECT_EQ(256, std::stoi(col(ls[4], 1)) & 256);
}

// Two concordant pairs are found but just the better one is written: -5 and -3 sum to -8, which
// beats -10 and -10 at -20. The unpaired alignment scores 0 and still gives way to a pair.
TEST_F(SinkFixture, ConcordantPairsOnlyTheBest) {
	policy(5, 0, true, true);
	wrap->nextRead(&r1, &r2, 3, true);
	AlnRes a1 = aln(99, true, -5), a2 = aln(299, false, -3);
	AlnRes b1 = aln(999, true, -10), b2 = aln(1199, false, -10);
	AlnRes u = aln(5000, true, 0);
	wrap->report(0, &u, nullptr);  // loses to any pair
	wrap->report(0, &b1, &b2);
	EXPECT_EQ(-20, wrap->bestPair());
	wrap->report(0, &a1, &a2);
	EXPECT_EQ(-8, wrap->bestPair());
	EXPECT_EQ(0, wrap->bestUnp1());
	finish();
	// Flag 99 is 1 + 2 + 32 + 64 and 147 is 1 + 2 + 16 + 128. The template runs from 100 to 309,
	// hence 210 for the left mate and -210 for the right one.
	EXPECT_EQ(
	    "p\t99\tchr1\t100\t42\t10M\t=\t300\t210\tACGTACGTAC\tIIIIIIIIII\tYT:Z:CP\n"
	    "p\t147\tchr1\t300\t42\t10M\t=\t100\t-210\tAATTGGCCAA\tIIIIIIIIII\tYT:Z:CP\n",
	    text());
	EXPECT_EQ(1u, met.paired);
	EXPECT_EQ(1u, met.conUni);
	// The second counter reaches 1 because two pairs were found, even though one was written.
	EXPECT_EQ(1u, met.conUni2);
	EXPECT_EQ(0u, met.conFail);
}

// Exactly one alignment per mate, both forward and far apart and never reported as a pair, is
// turned into a discordant pair at finish.
TEST_F(SinkFixture, OneUnpairedAlignmentPerMateIsDiscordant) {
	policy(5, 0, true, true);
	wrap->nextRead(&r1, &r2, 3, true);
	AlnRes a1 = aln(99, true, -5), a2 = aln(50000, true, -3);
	wrap->report(0, &a1, nullptr);
	wrap->report(0, nullptr, &a2);
	EXPECT_EQ(-3, wrap->bestUnp2());
	finish();
	std::vector<std::string> ls = lines(text());
	ASSERT_EQ(2u, ls.size());
	EXPECT_EQ("YT:Z:DP", col(ls[0], 11));
	EXPECT_EQ("YT:Z:DP", col(ls[1], 11));
	EXPECT_EQ("100", col(ls[0], 3));
	// Column 7 is the mate's position: offset 50000 printed 1-based.
	EXPECT_EQ("50001", col(ls[0], 7));
	// A discordant pair also counts as having failed to align concordantly, so both counters go
	// up.
	EXPECT_EQ(1u, met.conFail);
	EXPECT_EQ(1u, met.discord);
}

TEST_F(SinkFixture, MixedModeOneMateAligned) {
	// The first round aligns mate 1, the second mate 2. Counters are reset between them, while the
	// text of both is checked together after the loop.
	for (bool mate1 : {true, false}) {
		policy(5, 0, true, true);
		met.reset();
		wrap->nextRead(&r1, &r2, 3, true);
		AlnRes a = aln(99, true, -5);
		wrap->report(0, mate1 ? &a : nullptr, mate1 ? nullptr : &a);
		finish();
		EXPECT_EQ(1u, met.conFail);
		// These three count mates rather than pairs: one mate aligned exactly once and the other
		// not at all.
		EXPECT_EQ(1u, met.conFailUni);
		EXPECT_EQ(1u, met.conFailUni1);
		EXPECT_EQ(1u, met.conFailFail);
	}
	// The aligned mate's record comes first; the other is placed at it.
	EXPECT_EQ(
	    "p\t73\tchr1\t100\t42\t10M\t=\t100\t0\tACGTACGTAC\tIIIIIIIIII\tYT:Z:UP\n"
	    "p\t133\tchr1\t100\t0\t*\t=\t100\t0\tTTGGCCAATT\tIIIIIIIIII\tYT:Z:UP\n"
	    "p\t137\tchr1\t100\t42\t10M\t=\t100\t0\tTTGGCCAATT\tIIIIIIIIII\tYT:Z:UP\n"
	    "p\t69\tchr1\t100\t0\t*\t=\t100\t0\tACGTACGTAC\tIIIIIIIIII\tYT:Z:UP\n",
	    text());
}

// The unaligned mate's record tells the strand of the mate that aligned
// (0x20), as the aligned mate's record tells its own (0x10).
TEST_F(SinkFixture, UnalignedMateCarriesTheReverseStrandOfItsMate) {
	for (bool mate1 : {true, false}) {
		policy(5, 0, true, true);
		wrap->nextRead(&r1, &r2, 3, true);
		AlnRes a = aln(99, false, -5);
		wrap->report(0, mate1 ? &a : nullptr, mate1 ? nullptr : &a);
		finish();
	}
	std::vector<std::string> ls = lines(text());
	ASSERT_EQ(4u, ls.size());
	EXPECT_EQ("89", col(ls[0], 1));   // 1 + 8 + 16 + 64
	EXPECT_EQ("165", col(ls[1], 1));  // 1 + 4 + 32 + 128
	EXPECT_EQ("153", col(ls[2], 1));  // 1 + 8 + 16 + 128
	EXPECT_EQ("101", col(ls[3], 1));  // 1 + 4 + 32 + 64
	EXPECT_EQ("100", col(ls[1], 3));
	EXPECT_EQ("100", col(ls[3], 3));
}

// With discordant and mixed reporting both off, alignments of single mates are dropped and the
// pair is written as unaligned. Flag 77 is 1 + 4 + 8 + 64 and 141 is 1 + 4 + 8 + 128.
TEST_F(SinkFixture, NoMixedNoPairWritesTwoUnalignedRecords) {
	policy(5, 0, false, false);
	wrap->nextRead(&r1, &r2, 3, true);
	AlnRes a = aln(99, true, -5), b = aln(199, true, -5), c = aln(299, true, -5);
	wrap->report(0, &a, nullptr);
	wrap->report(0, &b, nullptr);
	wrap->report(0, nullptr, &c);
	finish();
	EXPECT_EQ(
	    "p\t77\t*\t0\t0\t*\t*\t0\t0\tACGTACGTAC\tIIIIIIIIII\tYT:Z:UP\n"
	    "p\t141\t*\t0\t0\t*\t*\t0\t0\tTTGGCCAATT\tIIIIIIIIII\tYT:Z:UP\n",
	    text());
	EXPECT_EQ(1u, met.conFail);
	// Two, because this counter is per mate and both count as failed despite their reported
	// alignments.
	EXPECT_EQ(2u, met.conFailFail);
}

TEST_F(SinkFixture, BothMatesUnpairedInterleavePrimariesFirst) {
	policy(5, 0, true, true);
	wrap->nextRead(&r1, &r2, 3, true);
	// All scores are equal, so the cut to the best ties removes none and 2 + 3 records remain.
	AlnRes m1[] = {aln(99, true, -5), aln(199, true, -5)};
	AlnRes m2[] = {aln(20099, true, -5), aln(20199, true, -5), aln(20299, true, -5)};
	for (AlnRes& r : m1) wrap->report(0, &r, nullptr);
	for (AlnRes& r : m2) wrap->report(0, nullptr, &r);
	finish();
	std::vector<std::string> ls = lines(text());
	ASSERT_EQ(5u, ls.size());
	// mate 1 primary, mate 2 primary, mate 1 secondary, mate 2 secondaries
	const int want[] = {64, 128, 64 | 256, 128 | 256, 128 | 256};
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(want[i], std::stoi(col(ls[i], 1)) & (64 | 128 | 256)) << i;
	}
	// Every secondary names the other mate's primary as its mate.
	EXPECT_EQ(col(ls[1], 3), col(ls[2], 7));
	EXPECT_EQ(col(ls[0], 3), col(ls[3], 7));
	EXPECT_EQ(col(ls[0], 3), col(ls[4], 7));
	// Both mates aligned more than once, and each is counted.
	EXPECT_EQ(2u, met.conFailUni2);
}

TEST_F(SinkFixture, SeedSummaryLinesOnly) {
	policy(5, 0, true, true);
	// The names test the cut at the first blank or tab. The seed summary keeps the /1 and /2
	// endings, which the SAM records of a pair drop.
	makeRead(r1, "p7/1 extra", "ACGT", 1);
	makeRead(r2, "p7/2\tx", "ACGT", 2);
	wrap->nextRead(&r1, &r2, 0, true);
	AlnRes a = aln(99, true, -5);
	wrap->report(0, &a, nullptr);
	finish(true, true);
	EXPECT_FALSE(wrap->inited());
	// No seed results were passed, so all twelve columns are 0, and the reported alignment leaves
	// no trace in the text.
	EXPECT_EQ("p7/1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
	          "p7/2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n",
	          text());
	// A read finished as a seed summary is not added to the reporting counters.
	EXPECT_EQ(0u, met.reads);
}

// Seed results given as a table of per-offset entries; the totals are
// computed from the entries as a seed search would count them.
class TableSeedResults : public SeedResults {
public:
	TableSeedResults(std::vector<SeedOffsetEntry> fw, std::vector<SeedOffsetEntry> rc)
	    : fw_(std::move(fw)), rc_(std::move(rc)) {}

	// The forward table stands for both strands here, so both tables must have the same length;
	// otherwise entry could index past the end of the shorter one.
	size_t numOffs() const override { return fw_.size(); }
	size_t nonzeroOffsets() const override { return nonzeroOffsetsFw() + nonzeroOffsetsRc(); }
	size_t numRanges() const override { return numRangesFw() + numRangesRc(); }
	size_t numElts() const override { return numEltsFw() + numEltsRc(); }
	size_t nonzeroOffsetsFw() const override { return count(fw_, 0); }
	size_t numRangesFw() const override { return count(fw_, 1); }
	size_t numEltsFw() const override { return count(fw_, 2); }
	size_t nonzeroOffsetsRc() const override { return count(rc_, 0); }
	size_t numRangesRc() const override { return count(rc_, 1); }
	size_t numEltsRc() const override { return count(rc_, 2); }
	SeedOffsetEntry entry(size_t i, bool fw) const override { return fw ? fw_[i] : rc_[i]; }

private:
	// Adds up one quantity over the valid entries: 0 counts offsets with at least one range, 1
	// sums ranges, and other values sum elements.
	static size_t count(const std::vector<SeedOffsetEntry>& v, int what) {
		size_t n = 0;
		for (const SeedOffsetEntry& e : v) {
			if (!e.valid) continue;
			n += what == 0 ? (e.nranges > 0 ? 1 : 0) : (what == 1 ? e.nranges : e.nelts);
		}
		return n;
	}
	std::vector<SeedOffsetEntry> fw_, rc_;
};

TEST_F(SinkFixture, SeedSummaryWithResults) {
	// Forward: offsets with 0, 3 and 1 ranges (the first of them valid, so a
	// smallest value of 0 is taken and then replaced), one invalid entry with
	// larger numbers that must not count. Reverse complement: one valid
	// entry only.
	TableSeedResults sr({{true, 0, 0}, {true, 3, 12}, {false, 9, 99}, {true, 1, 2}},
	                    {{false, 5, 5}, {false, 0, 0}, {true, 2, 7}, {false, 8, 8}});
	Read rd;
	makeRead(rd, "r1/1 comment", "ACGT", 1);
	TextBuf o;
	sink->reportSeedSummary(o, rd, 0, 0, sr);
	// After the name come three groups of four: both strands, forward, reverse complement. Each
	// holds offsets, offsets with hits, ranges and elements. Offsets include invalid entries, so 4
	// per strand gives 8, while the 9 ranges and 99 elements of an invalid entry are left out.
	EXPECT_EQ("r1/1\t8\t3\t6\t21\t4\t2\t4\t14\t4\t1\t2\t7\n",
	          std::string(o.toZBuf(), o.length()));

	SeedAlSumm s = toSeedAlSumm(sr);
	EXPECT_EQ(3u, s.nonzTot);
	EXPECT_EQ(2u, s.nonzFw);
	EXPECT_EQ(1u, s.nonzRc);
	EXPECT_EQ(6u, s.nrangeTot);
	EXPECT_EQ(4u, s.nrangeFw);
	EXPECT_EQ(2u, s.nrangeRc);
	EXPECT_EQ(21u, s.neltTot);
	EXPECT_EQ(14u, s.neltFw);
	EXPECT_EQ(7u, s.neltRc);
	EXPECT_EQ(1u, s.minNrangeFw);  // 0, then 3 replaces it, then 1
	EXPECT_EQ(3u, s.maxNrangeFw);
	// Elements follow the same path as ranges: 0, then 12, then 2 leaves a minimum of 2 and a
	// maximum of 12.
	EXPECT_EQ(2u, s.minNeltFw);
	EXPECT_EQ(12u, s.maxNeltFw);
	EXPECT_EQ(2u, s.minNrangeRc);
	EXPECT_EQ(2u, s.maxNrangeRc);
	EXPECT_EQ(7u, s.minNeltRc);
	EXPECT_EQ(7u, s.maxNeltRc);

	// No valid entry: every extreme stays 0.
	TableSeedResults none({{false, 4, 4}}, {{false, 4, 4}});
	SeedAlSumm z = toSeedAlSumm(none);
	EXPECT_EQ(0u, z.minNrangeFw + z.maxNrangeFw + z.minNeltRc + z.maxNeltRc + z.nonzTot);
	// The summary is appended to the buffer, so the earlier line has to be cleared first.
	o.clear();
	sink->reportSeedSummary(o, rd, 0, 0, none);
	EXPECT_EQ("r1/1\t2\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\n",
	          std::string(o.toZBuf(), o.length()));
}

// Asks for three alignments but gets two, since the 40 does not tie with the best. The return
// value is the index that was ranked first.
TEST_F(SinkFixture, SelectByScoreRanksAndCutsToTies) {
	policy(5, 0, true, true);
	EList<AlnRes> rs, rs2;
	for (int64_t s : {50, 50, 40}) rs.push_back(aln(0, true, s));
	EList<size_t> sel;
	std::set<size_t> firsts;
	// Forty draws from the seeded source give both tied indexes ample chance to come first.
	for (int i = 0; i < 40; i++) {
		size_t top = wrap->selectByScore(&rs, nullptr, 3, sel, rnd);
		ASSERT_EQ(2u, sel.size());
		EXPECT_EQ((std::set<size_t>{0, 1}), (std::set<size_t>{sel[0], sel[1]}));
		EXPECT_EQ(sel[0], top);
		firsts.insert(top);
	}
	EXPECT_EQ(2u, firsts.size());  // ties come out in random order
	// Splice score / 100 breaks ties only across whole hundreds.
	rs.clear();
	// In whole hundreds 250 counts as 2, while 150 and 199 both count as 1. The smaller penalty
	// ranks higher, so indexes 1 and 2 tie for best and index 0 is cut.
	rs.push_back(aln(0, true, 10, 250));
	rs.push_back(aln(0, true, 10, 150));
	rs.push_back(aln(0, true, 10, 199));
	wrap->selectByScore(&rs, nullptr, 3, sel, rnd);
	ASSERT_EQ(2u, sel.size());
	EXPECT_EQ((std::set<size_t>{1, 2}), (std::set<size_t>{sel[0], sel[1]}));
	// Pairs rank by the sum of both mates.
	rs.clear();
	// The sums are 30 + 30 = 60, 40 + 20 = 60 and 10 + 45 = 55, so either of the first two may be
	// picked when one is asked for. Index 2 loses although its second mate has the highest single
	// score.
	for (int64_t s : {30, 40, 10}) rs.push_back(aln(0, true, s));
	for (int64_t s : {30, 20, 45}) rs2.push_back(aln(0, true, s));
	wrap->selectByScore(&rs, &rs2, 1, sel, rnd);
	ASSERT_EQ(1u, sel.size());
	EXPECT_TRUE(sel[0] == 0 || sel[0] == 1);
}

TEST_F(SinkFixture, SelectAlnsToReportWrapsFromRandomStart) {
	policy(5, 0, true, true);
	EList<AlnRes> rs;
	for (int i = 0; i < 5; i++) rs.push_back(aln(i, true, i));
	EList<size_t> sel;
	for (int i = 0; i < 20; i++) {
		size_t start = wrap->selectAlnsToReport(rs, 3, sel, rnd);
		ASSERT_EQ(3u, sel.size());
		// Indexes run on from the returned start and wrap at 5; a start of 4 selects 4, 0, 1.
		// Scores play no part in this choice.
		for (size_t j = 0; j < 3; j++) EXPECT_EQ((start + j) % 5, sel[j]);
	}
	EList<AlnRes> one;
	one.push_back(aln(0, true, 0));
	EXPECT_EQ(0u, wrap->selectAlnsToReport(one, 1, sel, rnd));
	EXPECT_EQ(1u, sel.size());
}

// Two alignments for mate 1 and one for mate 2 are ambiguous, so no discordant pair is made. The
// next read has one for each mate and succeeds.
TEST_F(SinkFixture, PrepareDiscordantsNeedsOnePerMate) {
	policy(5, 0, true, true);
	wrap->nextRead(&r1, &r2, 0, true);
	AlnRes a = aln(1, true, 0), b = aln(2, true, 0);
	wrap->report(0, &a, nullptr);
	wrap->report(0, &a, nullptr);
	wrap->report(0, nullptr, &b);
	EXPECT_FALSE(wrap->prepareDiscordants());
	EXPECT_FALSE(wrap->empty());
	EXPECT_FALSE(wrap->maxed());
	// The first pair is finished before the next is opened, which then starts empty instead of
	// inheriting the earlier alignments.
	finish();
	wrap->nextRead(&r1, &r2, 1, true);
	EXPECT_TRUE(wrap->empty());
	wrap->report(0, &a, nullptr);
	wrap->report(0, nullptr, &b);
	EXPECT_TRUE(wrap->prepareDiscordants());
}

// Summary of a run: counters in ReportingMetrics::init order.
struct SummCase {
	const char* what;
	// Trailing counters left out of an initializer are 0.
	uint64_t c[ReportingMetrics::kCounters];
	// With MAX_SIZE_T, repetitive reads are left out of the lines for more than one alignment;
	// with a real threshold they are added to them.
	size_t repThresh;
	bool discord, mixed, hadoop;
	const char* expect;
};

TEST(AlnSummary, TextForATableOfCounters) {
	const size_t NOREP = MAX_SIZE_T;
	// The overall rate is per mate. In the case of pairs and singles there are 8 x 2 + 2 = 18
	// mates; 5 concordant pairs give 10, the discordant pair 2, mates aligned alone 2 and single
	// reads 1, so 15 of 18 is 83.33%.
	const SummCase cases[] = {
	    {"no reads", {0}, NOREP, true, true, false,
	     "0 reads\n0.00% overall alignment rate\n"},
	    {"1000 single reads", {1000, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	                          950, 900, 50, 0, 50},
	     NOREP, true, true, false,
	     "1000 reads; of these:\n"
	     "  1000 (100.00%) were unpaired; of these:\n"
	     "    50 (5.00%) aligned 0 times\n"
	     "    900 (90.00%) aligned exactly 1 time\n"
	     "    50 (5.00%) aligned >1 times\n"
	     "95.00% overall alignment rate\n"},
	    {"single reads, hadoop counters, -M counts repetitive", {3, 0, 3, 0, 0, 0, 0, 0, 0,
	                          0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1},
	     5, true, true, true,
	     "reporter:counter:Zorlen,Reads processed,3\n"
	     "3 reads; of these:\n"
	     "  3 (100.00%) were unpaired; of these:\n"
	     "    1 (33.33%) aligned 0 times\n"
	     "reporter:counter:Zorlen 2,Unpaired reads with 0 alignments,1\n"
	     "    1 (33.33%) aligned exactly 1 time\n"
	     "    1 (33.33%) aligned >1 times\n"
	     "66.67% overall alignment rate\n"},
	    {"pairs and singles", {10, 8, 2, 4, 3, 1, 1, 3, 1, 2, 1, 1, 0, 2, 0, 0, 0,
	                           1, 1, 0, 0, 1},
	     5, true, true, false,
	     "10 reads; of these:\n"
	     "  8 (80.00%) were paired; of these:\n"
	     "    3 (37.50%) aligned concordantly 0 times\n"
	     "    3 (37.50%) aligned concordantly exactly 1 time\n"
	     "    2 (25.00%) aligned concordantly >1 times\n"
	     "    ----\n"
	     "    3 pairs aligned concordantly 0 times; of these:\n"
	     "      1 (33.33%) aligned discordantly 1 time\n"
	     "    ----\n"
	     "    2 pairs aligned 0 times concordantly or discordantly; of these:\n"
	     "      4 mates make up the pairs; of these:\n"
	     "        2 (50.00%) aligned 0 times\n"
	     "        1 (25.00%) aligned exactly 1 time\n"
	     "        1 (25.00%) aligned >1 times\n"
	     "  2 (20.00%) were unpaired; of these:\n"
	     "    1 (50.00%) aligned 0 times\n"
	     "    1 (50.00%) aligned exactly 1 time\n"
	     "    0 (0.00%) aligned >1 times\n"
	     "83.33% overall alignment rate\n"},
	    {"pairs, no -M: repetitive not in >1, --no-discordant --no-mixed", {4, 4, 0, 1, 1, 0, 1, 2, 0, 1, 1, 0,
	                                                  1, 2, 0, 0, 0, 0, 0, 0, 0, 0},
	     NOREP, false, false, false,
	     "4 reads; of these:\n"
	     "  4 (100.00%) were paired; of these:\n"
	     "    2 (50.00%) aligned concordantly 0 times\n"
	     "    1 (25.00%) aligned concordantly exactly 1 time\n"
	     "    0 (0.00%) aligned concordantly >1 times\n"
	     "75.00% overall alignment rate\n"},
	};
	for (const SummCase& k : cases) {
		ReportingMetrics m;
		const uint64_t* c = k.c;
		// The values go in by position, so a table row must follow the parameter order of init
		// exactly.
		m.init(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10],
		       c[11], c[12], c[13], c[14], c[15], c[16], c[17], c[18], c[19], c[20],
		       c[21]);
		std::ostringstream os;
		AlnSink::printAlSumm(os, m, k.repThresh, k.discord, k.mixed, k.hadoop);
		EXPECT_EQ(k.expect, os.str()) << k.what;
	}
}

TEST_F(SinkFixture, FinishPrintsMergedCountersUnlessQuiet) {
	ReportingMetrics w;
	w.reads = w.unpaired = w.unpFail = 2;
	// Merging adds to the sink's totals: two merges of 2 reads print as 4.
	sink->mergeMetrics(w, true);
	sink->mergeMetrics(w, true);
	testing::internal::CaptureStderr();
	sink->finish(MAX_SIZE_T, true, true, false);
	EXPECT_EQ("4 reads; of these:\n"
	          "  4 (100.00%) were unpaired; of these:\n"
	          "    4 (100.00%) aligned 0 times\n"
	          "    0 (0.00%) aligned exactly 1 time\n"
	          "    0 (0.00%) aligned >1 times\n"
	          "0.00% overall alignment rate\n",
	          testing::internal::GetCapturedStderr());
	AlnSinkSam quiet(*oq, *samc, names, true, nullptr);
	// Real counters are merged here too, so the empty output comes from the quiet setting and not
	// from a lack of reads.
	quiet.mergeMetrics(w, true);
	testing::internal::CaptureStderr();
	quiet.finish(MAX_SIZE_T, true, true, false);
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

}  // namespace
