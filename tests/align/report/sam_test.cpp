/*
 * Compares the SAM text that SamConfig writes with complete expected strings, so field order, tabs
 * and newlines count as much as values. Settings and Refs are turned into a SamConfig by
 * makeConfig, makeRead and Fixture::align supply the read and its alignment, and append or one of
 * the smaller print methods fills a buffer that str turns into a string. The tests go from header
 * lines and names through single and paired records to optional fields, and end with the splice
 * junctions that append passes to a database.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sam.h"

namespace {

typedef SamConfig::TextBuf TextBuf;

// The explicit length keeps a zero byte inside the buffer from cutting the comparison short.
std::string str(const TextBuf& b) { return std::string(b.toZBuf(), b.length()); }

// Per-read metrics with a distinct value in every counter, started now.
struct TestMetrics : PerReadMetrics {
	TestMetrics() {
		// Values follow the order of this array: countZI is 1, countXD is 2, and so on to countYu
		// at 23. The expected metrics in DiagnosticFieldsInOrder rest on these numbers, so moving
		// or inserting an entry changes that string.
		uint64_t* counters[] = {&countZI, &countXD, &countXU, &countXd, &countXu,
		                        &countYR, &countXP1, &countXP2, &countXP3, &countXP4,
		                        &countXP5, &countZF, &countZf, &countZB, &countZR1,
		                        &countZR2, &countZR3, &countYE, &countYL, &countYU,
		                        &countYe, &countYl, &countYu};
		uint64_t v = 1;
		for (uint64_t* c : counters) *c = v++;
		// Only XT:i depends on the clock; the other tests leave that switch off so that their
		// records stay the same from run to run.
		gettimeofday(&startTime, nullptr);
	}
	// Adds one entry of the ZM:Z list. The flag picks the letter and an extra of 0 is not printed:
	// (true, 3, 0) gives A,3 and (false, -2, 7) gives F,-2,7.
	void addOp(bool a, int64_t value, uint64_t extra) {
		fmOps.ops.expand();
		fmOps.ops.back() = FmStringOp{a, value, extra};
	}
};

// A model that answers a fixed quality and may describe its inputs.
class FixedMapq : public Mapq {
public:
	explicit FixedMapq(const char* inps = "") : inps_(inps) {}
	int64_t mapq(const AlnSetSumm&, const AlnFlags&, bool, size_t, size_t,
	             char* inps) const override {
		strcpy(inps, inps_);
		// Shows up as the MAPQ of each aligned record, while unaligned ones are expected to have
		// 0.
		return 42;
	}

private:
	// Not owned, so the string must outlive the model; the tests pass literals.
	const char* inps_;
};

Scoring makeScoring() {
	SimpleFunc smin, nceil;
	// A line with constant 0 and slope -0.6: a read of 10 bases gets a minimum score of -6, which
	// is the YN:i:-6 of the diagnostic test. The match bonus of 2 below gives the same read its
	// perfect score of 20, seen as Yn:i:20.
	smin.init(SIMPLE_FUNC_LINEAR, 0.0, -0.6);
	nceil.init(SIMPLE_FUNC_LINEAR, 0.0, 0.15);
	return Scoring(2, COST_MODEL_QUALITY, 6, 2, smin, nceil, COST_MODEL_CONSTANT,
	               1, false, 5, 5, 3, 3, 4, 0, 3);
}

// Print switches in constructor order, with the run's defaults.
enum Sw {
	// XS is the second-best score, XS:i, whereas XS_A is the strand field XS:A. XSS turns on the
	// pair Xs:i and Ys:i.
	AS, XS, XSS, YN, XN, CS, CQ, X0, X1, XM, XO, XG, NM, MD, YF, YI, YM, YP, YT,
	YS, ZS, XR, XT, XD, XU, YE, YL, YU, XP, YR, ZB, ZR, ZF, ZM, ZI, ZP, ZU, XS_A,
	// Must stay last, since its value is the size of the switch array.
	NSW
};

struct Settings {
	std::array<bool, NSW> sw;
	bool truncQname = true, omitSec = false, noUnal = false;
	// A complete field such as RG:Z:grp, copied into the record as it stands.
	std::string rgOpt;
	int strandness = RNA_STRANDNESS_NONE;
	Settings() {
		sw.fill(false);
		for (Sw s : {AS, XS, XN, X0, X1, XM, XO, XG, NM, MD, YF, YT, YS, XS_A}) sw[s] = true;
	}
	// Returns the object itself, so changes can be chained, as in Settings().off({YT}).on({XT}).
	Settings& on(std::initializer_list<Sw> l) {
		for (Sw s : l) sw[s] = true;
		return *this;
	}
	Settings& off(std::initializer_list<Sw> l) {
		for (Sw s : l) sw[s] = false;
		return *this;
	}
};

struct Refs {
	Refs() {
		// The text after the space, and after the tab in the next name, must not reach the output:
		// headers and records show just chr1 and chr2.
		names.push_back("chr1 first chromosome");
		names.push_back("chr2\tsecond");
		lens.push_back(5000);
		lens.push_back(123);
	}
	EList<std::string> names;
	EList<size_t> lens;
};

// Fields of a record that start with tag.
size_t fieldCount(const std::string& rec, const std::string& tag) {
	size_t n = 0;
	// Searching for the tab as well keeps a tag that happens to occur inside a value from being
	// counted. The first column has no tab before it and is never counted.
	for (size_t p = rec.find("\t" + tag); p != std::string::npos; p = rec.find("\t" + tag, p + 1)) n++;
	return n;
}

std::unique_ptr<SamConfig> makeConfig(const Refs& r, const Settings& s = Settings()) {
	const auto& w = s.sw;
	// The switches are passed by position and are all bools, so the compiler cannot notice two
	// that are swapped. This list, the Sw enum and the constructor must keep the same order.
	return std::unique_ptr<SamConfig>(new SamConfig(
	    r.names, r.lens, s.truncQname, s.omitSec, s.noUnal, "tovra", "tovra",
	    "0.1.0-beta", "tovra-align -x idx", s.rgOpt, s.strandness, w[AS], w[XS],
	    w[XSS], w[YN], w[XN], w[CS], w[CQ], w[X0], w[X1], w[XM], w[XO], w[XG],
	    w[NM], w[MD], w[YF], w[YI], w[YM], w[YP], w[YT], w[YS], w[ZS], w[XR],
	    w[XT], w[XD], w[XU], w[YE], w[YL], w[YU], w[XP], w[YR], w[ZB], w[ZR],
	    w[ZF], w[ZM], w[ZI], w[ZP], w[ZU], w[XS_A]));
}

// A mate of 0 means an unpaired read, 1 and 2 the ends of a pair.
void makeRead(Read& rd, const char* name, const char* seq, const char* qual,
              int mate = 0) {
	rd.reset();
	rd.name.install(name);
	rd.patFw.installChars(seq);
	rd.qual.install(qual);
	rd.mate = mate;
	// Printed as ZS:i:77 when the seed field is on.
	rd.seed = 77;
	// The reverse forms are derived from the bases and qualities, so both must be installed first.
	// Records on the reverse strand print these forms.
	rd.constructRevComps();
	rd.constructReverses();
}

// Edit positions are 0-based offsets into the aligned part of the read.
Edit mm(uint32_t p, char ref, char rd) { return Edit(p, ref, rd, 3, true); }
// The reference has a base that the read lacks, a D in the CIGAR. A longer deletion repeats the
// same position, because no read base is used up.
Edit readGap(uint32_t p, char ref) { return Edit(p, ref, '-', 1, true); }
Edit refGap(uint32_t p, char rd) { return Edit(p, '-', rd, 2, true); }
// An intron of len reference bases before read position p, an N in the CIGAR. As dir, 2 is the
// forward motif, giving XS:A:+, and 3 the reverse one, giving XS:A:-.
Edit splice(uint32_t p, uint32_t len, uint8_t dir) { return Edit(p, 0, 0, 5, len, dir, false); }

EditList edits(const std::vector<Edit>& v) {
	EditList l;
	for (const Edit& e : v) l.push_back(e);
	return l;
}

AlnScore S(int64_t v) { return AlnScore(v, 0, 0, 0); }
// A default score stands for "no such alignment", unlike a valid score of 0.
AlnScore NONE() { return AlnScore(); }

// One alignment and the objects a record writer needs around it.
struct Fixture : testing::Test {
	// Here off is 0-based while SAM positions start at 1, so 99 is printed as 100. The read length
	// includes the trimmed bases: 10 with trims of 2 and 1 leaves 7 aligned, printed as 2S7M1S.
	void align(AlnRes& r, int64_t ref, int64_t off, bool fw, size_t rdlen,
	           const EditList& ed, int64_t score = -5, size_t trim5 = 0,
	           size_t trim3 = 0) {
		r.init(rdlen, S(score), &ed, 0, ed.size(), nullptr, 0, 0,
		       Coord(ref, off, fw), 100000, &pool, -1, -1, -1, 0, -1, -1, false, 0,
		       0, trim5 + trim3 > 0, trim5, trim3);
	}
	// Single read: its own summary and flags, the record of append.
	std::string single(const SamConfig& c, const Read& rd, const AlnRes* rs,
	                   AlnScore sec = NONE(), AlnFlags* fl = nullptr) {
		// The summary must agree with the result passed to append: without an alignment there is
		// no best score either.
		AlnSetSumm summ;
		summ.init(rs ? rs->score() : NONE(), sec, NONE(), NONE(), NONE(), NONE(),
		          0, 0, false, false, false, -1, -1);
		// Type 7 is an unpaired read and prints YT:Z:UU. In the paired tests, 1 and 2 are
		// concordant mates (CP), 5 and 6 mates reported unpaired (UP).
		AlnFlags f(7, false, false, false, true, true, true, true, false, true, false);
		TextBuf o;
		c.append(o, staln, &rd, nullptr, rs, nullptr, summ, fl ? fl : &f, nullptr,
		         prm, mapq, sc, false, nullptr);
		return str(o);
	}
	EditPool pool;
	EditList none;
	StackedAln staln;
	// GoogleTest builds a new fixture for each test, so a test may change these metrics without
	// affecting the next one.
	TestMetrics prm;
	FixedMapq mapq;
	Scoring sc = makeScoring();
	Refs refs;
};

}  // namespace

TEST(SamHeader, LinesForATableOfSettings) {
	Refs r;
	struct Case {
		const char* what;
		// Both strings bring their own leading tabs and are put right after @RG. With an empty
		// rgid no @RG line is expected.
		std::string rgid, rgs;
		bool hd, sq, pg;
		const char* expect;
	} cases[] = {
	    {"defaults", "", "", true, true, true,
	     "@HD\tVN:1.0\tSO:unsorted\n@SQ\tSN:chr1\tLN:5000\n@SQ\tSN:chr2\tLN:123\n"
	     "@PG\tID:tovra\tPN:tovra\tVN:0.1.0-beta\tCL:tovra-align -x idx\n"},
	    {"no @SQ", "", "", true, false, true,
	     "@HD\tVN:1.0\tSO:unsorted\n@PG\tID:tovra\tPN:tovra\tVN:0.1.0-beta\tCL:tovra-align -x idx\n"},
	    {"no header", "", "", false, false, false, ""},
	    {"read group id alone", "\tID:grp", "", true, false, true,
	     "@HD\tVN:1.0\tSO:unsorted\n@RG\tID:grp\n@PG\tID:tovra\tPN:tovra\tVN:0.1.0-beta\tCL:tovra-align -x idx\n"},
	    {"read group with fields", "\tID:grp", "\tSM:x\tPL:illumina", false, true, false,
	     "@SQ\tSN:chr1\tLN:5000\n@SQ\tSN:chr2\tLN:123\n@RG\tID:grp\tSM:x\tPL:illumina\n"},
	};
	auto c = makeConfig(r);
	for (const Case& k : cases) {
		TextBuf o;
		o.append("keep:");  // appends, never replaces
		c->printHeader(o, k.rgid, k.rgs, k.hd, k.sq, k.pg);
		EXPECT_EQ(std::string("keep:") + k.expect, str(o)) << k.what;
	}
}

TEST(SamHeader, ReadAndReferenceNames) {
	Refs r;
	Settings noTrunc;
	noTrunc.truncQname = false;
	auto c = makeConfig(r);
	auto nt = makeConfig(r, noTrunc);
	std::string n254(254, 'q'), n255(255, 'q');
	struct Case {
		// A mate suffix is removed only at the very end of the full name, before the cut at
		// whitespace. So "r x/1" becomes "r x" and then "r", but "read7/1 comment" keeps its /1.
		// The length limit comes last: 255 characters plus /1 lose the suffix and then one more
		// character.
		std::string name;
		bool mate;
		const SamConfig* cfg;
		std::string expect;
	} cases[] = {
	    {"read7/1", true, c.get(), "read7"},
	    {"read7/2", true, c.get(), "read7"},
	    {"read7/3", true, c.get(), "read7"},
	    {"read7/4", true, c.get(), "read7/4"},
	    {"read7/1", false, c.get(), "read7/1"},
	    {"read7/1 comment", true, c.get(), "read7/1"},
	    {"r x/1", true, c.get(), "r"},
	    {"/1", true, c.get(), "*"},  // a QNAME is never empty
	    {"1", true, c.get(), "1"},
	    {"", false, c.get(), "*"},
	    {" lead", false, c.get(), "*"},
	    {n254, false, c.get(), n254},
	    {n255, false, c.get(), n254},  // the SAM limit
	    {n255, false, nt.get(), n255},
	    {n255 + "/1", true, c.get(), n254},
	};
	for (const Case& k : cases) {
		TextBuf name, o;
		name.install(k.name.c_str(), k.name.length());
		k.cfg->printReadName(o, name, k.mate);
		EXPECT_EQ(k.expect, str(o)) << k.name;
	}
	TextBuf o;
	// All three calls write to one buffer, which shows that no separator is added and that a name
	// is also cut at a newline.
	c->printRefNameFromIndex(o, 0);
	c->printRefName(o, "chr9\nx");
	c->printRefNameFromIndex(o, 1);
	EXPECT_EQ("chr1chr9chr2", str(o));
}

TEST_F(Fixture, UnpairedRecords) {
	auto c = makeConfig(refs);
	Read rd;
	makeRead(rd, "r1 desc", "ACGTACGTAC", "ABCDEFGHIJ");
	struct Case {
		const char* what;
		// In the read gap case the reference reads ACGAACGCGTAC. Deleting GC before read base 6 or
		// CG before base 5 explains it equally well, and the record shows the leftmost choice:
		// 5M2D5M and MD:Z:3A1^CG5. NM is 3, one mismatch plus two gap bases.
		std::vector<Edit> ed;
		bool fw;
		size_t trim5, trim3;
		// Introns appear in the CIGAR only: they add nothing to NM, and MD runs across them. When
		// the motifs of two introns disagree, no strand can be given and XS:A is left out.
		const char* expect;
	} cases[] = {
	    {"exact forward", {}, true, 0, 0,
	     "r1\t0\tchr1\t100\t42\t10M\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-5\tXN:i:0"
	     "\tXM:i:0\tXO:i:0\tXG:i:0\tNM:i:0\tMD:Z:10\tYT:Z:UU\n"},
	    {"reverse strand", {}, false, 0, 0,
	     "r1\t16\tchr1\t100\t42\t10M\t*\t0\t0\tGTACGTACGT\tJIHGFEDCBA\tAS:i:-5\tXN:i:0"
	     "\tXM:i:0\tXO:i:0\tXG:i:0\tNM:i:0\tMD:Z:10\tYT:Z:UU\n"},
	    {"mismatch and a 2-base read gap, slid left by one", {mm(3, 'A', 'T'), readGap(6, 'G'), readGap(6, 'C')},
	     true, 0, 0,
	     "r1\t0\tchr1\t100\t42\t5M2D5M\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-5\tXN:i:0"
	     "\tXM:i:1\tXO:i:1\tXG:i:2\tNM:i:3\tMD:Z:3A1^CG5\tYT:Z:UU\n"},
	    {"insertion", {refGap(4, 'A'), refGap(5, 'C')}, true, 0, 0,
	     "r1\t0\tchr1\t100\t42\t4M2I4M\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-5\tXN:i:0"
	     "\tXM:i:0\tXO:i:1\tXG:i:2\tNM:i:2\tMD:Z:8\tYT:Z:UU\n"},
	    {"soft clips", {}, true, 2, 1,
	     "r1\t0\tchr1\t100\t42\t2S7M1S\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-5\tXN:i:0"
	     "\tXM:i:0\tXO:i:0\tXG:i:0\tNM:i:0\tMD:Z:7\tYT:Z:UU\n"},
	    {"spliced, forward motif", {splice(5, 200, 2)}, true, 0, 0,
	     "r1\t0\tchr1\t100\t42\t5M200N5M\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-5\tXN:i:0"
	     "\tXM:i:0\tXO:i:0\tXG:i:0\tNM:i:0\tMD:Z:10\tYT:Z:UU\tXS:A:+\n"},
	    {"spliced, reverse motif", {splice(3, 50, 3), mm(7, 'G', 'T')}, true, 0, 0,
	     "r1\t0\tchr1\t100\t42\t3M50N7M\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-5\tXN:i:0"
	     "\tXM:i:1\tXO:i:0\tXG:i:0\tNM:i:1\tMD:Z:7G2\tYT:Z:UU\tXS:A:-\n"},
	    {"spliced, mixed motifs", {splice(3, 50, 2), splice(6, 70, 3)}, true, 0, 0,
	     "r1\t0\tchr1\t100\t42\t3M50N3M70N4M\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-5"
	     "\tXN:i:0\tXM:i:0\tXO:i:0\tXG:i:0\tNM:i:0\tMD:Z:10\tYT:Z:UU\n"},
	};
	for (const Case& k : cases) {
		AlnRes res;
		EditList ed = edits(k.ed);
		// The edit list is handed over by pointer, so it is kept in a variable of its own and not
		// built inside the call.
		align(res, 0, 99, k.fw, 10, ed, -5, k.trim5, k.trim3);
		res.setMateParams(ALN_RES_TYPE_UNPAIRED_MATE1, nullptr, AlnFlags());
		EXPECT_EQ(k.expect, single(*c, rd, &res)) << k.what;
	}
	// A second-best score adds XS:i right after AS:i.
	AlnRes res;
	align(res, 1, 0, true, 10, none, -2);
	EXPECT_EQ("r1\t0\tchr2\t1\t42\t10M\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-2\tXS:i:-9"
	          "\tXN:i:0\tXM:i:0\tXO:i:0\tXG:i:0\tNM:i:0\tMD:Z:10\tYT:Z:UU\n",
	          single(*c, rd, &res, S(-9)));
	// A spliced record gets XS:A for its strand, so its second-best score is
	// written as ZS:i; no tag appears twice, also with the seed's ZS:i on.
	EditList sed = edits({splice(5, 200, 2)});
	AlnRes sp;
	align(sp, 0, 99, true, 10, sed, -5, 0, 0);
	sp.setMateParams(ALN_RES_TYPE_UNPAIRED_MATE1, nullptr, AlnFlags());
	EXPECT_EQ("r1\t0\tchr1\t100\t42\t5M200N5M\t*\t0\t0\tACGTACGTAC\tABCDEFGHIJ\tAS:i:-5\tZS:i:-9"
	          "\tXN:i:0\tXM:i:0\tXO:i:0\tXG:i:0\tNM:i:0\tMD:Z:10\tYT:Z:UU\tXS:A:+\n",
	          single(*c, rd, &sp, S(-9)));
	auto zs = makeConfig(refs, Settings().on({ZS}));
	const std::string rec = single(*zs, rd, &sp, S(-9));
	// Both the second-best score and the seed want this tag. The count proves there is just one,
	// not which of the two was written.
	EXPECT_EQ(1u, fieldCount(rec, "ZS:i:")) << rec;
	EXPECT_EQ(1u, fieldCount(rec, "XS:A:")) << rec;
	EXPECT_EQ(0u, fieldCount(rec, "XS:i:")) << rec;
}

TEST_F(Fixture, UnalignedSecondaryAndEmptyReads) {
	Read rd, empty;
	makeRead(rd, "u", "ACGN", "IIII");
	// With no bases at all, SEQ and QUAL must still be present and become *.
	makeRead(empty, "e", "", "");
	auto c = makeConfig(refs);
	EXPECT_EQ("u\t4\t*\t0\t0\t*\t*\t0\t0\tACGN\tIIII\tYT:Z:UU\n", single(*c, rd, nullptr));
	EXPECT_EQ("e\t4\t*\t0\t0\t*\t*\t0\t0\t*\t*\tYT:Z:UU\n", single(*c, empty, nullptr));
	// Length filter failed: YF after YT.
	AlnFlags lenFail(7, false, false, false, true, true, false, true, false, true, false);
	EXPECT_EQ("u\t4\t*\t0\t0\t*\t*\t0\t0\tACGN\tIIII\tYT:Z:UU\tYF:Z:LN\n",
	          single(*c, rd, nullptr, NONE(), &lenFail));
	// No optional field at all: the tab after QUAL stays.
	auto bare = makeConfig(refs, Settings().off({YT}));
	EXPECT_EQ("u\t4\t*\t0\t0\t*\t*\t0\t0\tACGN\tIIII\t\n", single(*bare, rd, nullptr));
	Settings noUnal;
	noUnal.noUnal = true;
	// The whole record is dropped, including its newline.
	EXPECT_EQ("", single(*makeConfig(refs, noUnal), rd, nullptr));

	// Secondary records: 256, and with the omission setting no SEQ/QUAL.
	AlnRes res;
	align(res, 0, 9, false, 4, none);
	// The tenth argument is false here and marks the alignment as not primary. Together with the
	// reverse strand this gives 256 + 16 = 272.
	AlnFlags sec(7, false, false, false, true, true, true, true, false, false, false);
	Settings omit;
	// Only SEQ and QUAL turn into *; flag, position, CIGAR and the optional fields stay as in the
	// record before.
	omit.omitSec = true;
	omit.off({AS, XN, XM, XO, XG, NM, MD});
	EXPECT_EQ("u\t272\tchr1\t10\t42\t4M\t*\t0\t0\tNCGT\tIIII\tYT:Z:UU\n",
	          single(*makeConfig(refs, Settings().off({AS, XN, XM, XO, XG, NM, MD})), rd,
	                 &res, NONE(), &sec));
	EXPECT_EQ("u\t272\tchr1\t10\t42\t4M\t*\t0\t0\t*\t*\tYT:Z:UU\n",
	          single(*makeConfig(refs, omit), rd, &res, NONE(), &sec));
}

namespace {

// Writes both records of a pair through append.
struct PairCase {
	AlnRes *rs1, *rs2;
	int type1, type2;
	int64_t orefid, orefoff;
};

}  // namespace

TEST_F(Fixture, PairedRecords) {
	auto c = makeConfig(refs, Settings().off({XN, XM, XO, XG, NM, MD}));
	Read r1, r2;
	makeRead(r1, "p/1", "AAAACCCCGG", "ABCDEFGHIJ", 1);
	makeRead(r2, "p/2", "TTTTGGGGCA", "abcdefghij", 2);
	// Writes both records of a pair. A null result means that the mate did not align; orefid and
	// orefoff then give the 0-based place to print for it, or -1 if there is none.
	auto run = [&](AlnRes* rs1, AlnRes* rs2, int t1, int t2, bool concordant,
	               int64_t orefid, int64_t orefoff) {
		// The last flag tells each mate whether the other one aligned, which decides SAM bit 8.
		AlnFlags f1(t1, false, false, false, true, true, true, true, true, true, rs2 != nullptr);
		AlnFlags f2(t2, false, false, false, true, true, true, true, true, true, rs1 != nullptr);
		// Results a and b take part in several runs, so type and mate link are set again each
		// time; a link left from the run before would print the wrong mate position.
		if (rs1) rs1->setMateParams(concordant ? ALN_RES_TYPE_MATE1 : ALN_RES_TYPE_UNPAIRED_MATE1, rs2, f1);
		if (rs2) rs2->setMateParams(concordant ? ALN_RES_TYPE_MATE2 : ALN_RES_TYPE_UNPAIRED_MATE2, rs1, f2);
		AlnSetSumm summ;
		summ.init(rs1 ? rs1->score() : NONE(), NONE(), rs2 ? rs2->score() : NONE(), NONE(),
		          concordant ? S(-8) : NONE(), NONE(), 0, 0, concordant, false, false,
		          orefid, orefoff);
		TextBuf o;
		c->append(o, staln, &r1, &r2, rs1, rs2, summ, &f1, &f2, prm, mapq, sc, true, nullptr);
		return str(o);
	};
	AlnRes a, b;
	align(a, 0, 99, true, 10, none, -5);
	align(b, 0, 299, false, 10, none, -3);
	// Flag 99 is 1 + 2 + 32 + 64 and 147 is 1 + 2 + 16 + 128. The fragment runs from 100 to 309,
	// the last base of mate 2, so its length is 210, negative for the mate on the right.
	EXPECT_EQ(
	    "p\t99\tchr1\t100\t42\t10M\t=\t300\t210\tAAAACCCCGG\tABCDEFGHIJ\tAS:i:-5\tYS:i:-3\tYT:Z:CP\n"
	    "p\t147\tchr1\t300\t42\t10M\t=\t100\t-210\tTGCCCCAAAA\tjihgfedcba\tAS:i:-3\tYS:i:-5\tYT:Z:CP\n",
	    run(&a, &b, 1, 2, true, -1, -1));
	// Mates on different references, both forward, reported unpaired.
	AlnRes d;
	align(d, 1, 4, true, 10, none, -3);
	// No length can be measured across two references, so it is 0. Bit 2 is missing as the pair is
	// not concordant, and YS:i is not expected either.
	EXPECT_EQ(
	    "p\t65\tchr1\t100\t42\t10M\tchr2\t5\t0\tAAAACCCCGG\tABCDEFGHIJ\tAS:i:-5\tYT:Z:UP\n"
	    "p\t129\tchr2\t5\t42\t10M\tchr1\t100\t0\tTTTTGGGGCA\tabcdefghij\tAS:i:-3\tYT:Z:UP\n",
	    run(&a, &d, 5, 6, false, -1, -1));
	// Only mate 1 aligned: mate 2 is placed at mate 1's position.
	EXPECT_EQ(
	    "p\t73\tchr1\t100\t42\t10M\t=\t100\t0\tAAAACCCCGG\tABCDEFGHIJ\tAS:i:-5\tYT:Z:UP\n"
	    "p\t133\tchr1\t100\t0\t*\t=\t100\t0\tTTTTGGGGCA\tabcdefghij\tYT:Z:UP\n",
	    run(&a, nullptr, 5, 6, false, 0, 99));
	// Only mate 2 aligned, on the reverse strand: mate 1 gets 32.
	EXPECT_EQ(
	    "p\t101\tchr1\t300\t0\t*\t=\t300\t0\tAAAACCCCGG\tABCDEFGHIJ\tYT:Z:UP\n"
	    "p\t153\tchr1\t300\t42\t10M\t=\t300\t0\tTGCCCCAAAA\tjihgfedcba\tAS:i:-3\tYT:Z:UP\n",
	    run(nullptr, &b, 5, 6, false, 0, 299));
	// Neither aligned.
	EXPECT_EQ(
	    "p\t77\t*\t0\t0\t*\t*\t0\t0\tAAAACCCCGG\tABCDEFGHIJ\tYT:Z:UP\n"
	    "p\t141\t*\t0\t0\t*\t*\t0\t0\tTTTTGGGGCA\tabcdefghij\tYT:Z:UP\n",
	    run(nullptr, nullptr, 5, 6, false, -1, -1));
}

TEST(SamOptFields, EditCounts) {
	struct Case {
		const char* what;
		std::vector<Edit> ed;
		// Here exts counts all gap bases, the first one of a run included, and opens counts runs.
		// A run goes on while read gaps share a position or reference gaps move by one; a change
		// of gap kind starts a new run.
		size_t mms, opens, exts;
	} cases[] = {
	    {"none", {}, 0, 0, 0},
	    {"ref gaps at 10 and 11: one run", {refGap(10, 'A'), refGap(11, 'C')}, 0, 1, 2},
	    {"ref gaps at 10 and 12: two runs", {refGap(10, 'A'), refGap(12, 'C')}, 0, 2, 2},
	    {"read gaps at one position: one run", {readGap(4, 'A'), readGap(4, 'C'), readGap(4, 'G')}, 0, 1, 3},
	    {"read gaps at 4 and 5: two runs", {readGap(4, 'A'), readGap(5, 'C')}, 0, 2, 2},
	    {"read gap then ref gap one further", {readGap(4, 'A'), refGap(5, 'C')}, 0, 2, 2},
	    {"mismatches and splices", {mm(1, 'A', 'C'), splice(3, 9, 2), mm(5, 'G', 'T')}, 2, 0, 0},
	};
	for (const Case& k : cases) {
		// Starting at 99 shows that countEdits sets its outputs and does not add to them.
		size_t mms = 99, opens = 99, exts = 99;
		SamConfig::countEdits(edits(k.ed), mms, opens, exts);
		EXPECT_EQ(k.mms, mms) << k.what;
		EXPECT_EQ(k.opens, opens) << k.what;
		EXPECT_EQ(k.exts, exts) << k.what;
	}
}

TEST_F(Fixture, StrandnessSetsXsAOnEveryAlignment) {
	Read rd;
	makeRead(rd, "s", "ACGT", "IIII");
	struct Case {
		// With FR, mate 1 lies on the transcript strand and mate 2 opposite to it; RF swaps the
		// two. F and R are the forms for single reads and behave like mate 1 of FR and RF.
		int strandness;
		int type;
		bool fw;
		const char* expect;  // "" for no field
	} cases[] = {
	    {RNA_STRANDNESS_FR, ALN_RES_TYPE_MATE1, true, "+"},
	    {RNA_STRANDNESS_FR, ALN_RES_TYPE_MATE1, false, "-"},
	    {RNA_STRANDNESS_FR, ALN_RES_TYPE_MATE2, true, "-"},
	    {RNA_STRANDNESS_FR, ALN_RES_TYPE_MATE2, false, "+"},
	    {RNA_STRANDNESS_RF, ALN_RES_TYPE_UNPAIRED_MATE1, true, "-"},
	    {RNA_STRANDNESS_RF, ALN_RES_TYPE_UNPAIRED_MATE1, false, "+"},
	    {RNA_STRANDNESS_RF, ALN_RES_TYPE_UNPAIRED_MATE2, true, "+"},
	    {RNA_STRANDNESS_RF, ALN_RES_TYPE_UNPAIRED_MATE2, false, "-"},
	    {RNA_STRANDNESS_R, ALN_RES_TYPE_UNPAIRED_MATE1, true, "-"},
	    {RNA_STRANDNESS_R, ALN_RES_TYPE_UNPAIRED_MATE1, false, "+"},
	    {RNA_STRANDNESS_F, ALN_RES_TYPE_UNPAIRED_MATE1, true, "+"},
	    {RNA_STRANDNESS_F, ALN_RES_TYPE_UNPAIRED_MATE1, false, "-"},
	    {RNA_STRANDNESS_NONE, ALN_RES_TYPE_UNPAIRED_MATE1, true, ""},
	};
	for (const Case& k : cases) {
		// With the other default fields off, the buffer holds XS:A or nothing. The alignments have
		// no introns, so the strand comes from the library type alone.
		Settings s = Settings().off({AS, XS, XN, XM, XO, XG, NM, MD, YT});
		s.strandness = k.strandness;
		auto c = makeConfig(refs, s);
		AlnRes res;
		align(res, 0, 0, k.fw, 4, none);
		res.setMateParams(k.type, nullptr, AlnFlags());
		AlnFlags fl(7, false, false, false, true, true, true, true, false, true, false);
		AlnSetSumm summ;
		TextBuf o;
		// Passing true says that this is the first field, so no tab is written before it.
		c->printAlignedOptFlags(o, true, rd, res, staln, fl, summ, prm, sc, "");
		EXPECT_EQ(*k.expect ? std::string("XS:A:") + k.expect : "", str(o))
		    << k.strandness << " " << k.type << " " << k.fw;
	}
}

TEST_F(Fixture, DiagnosticFieldsInOrder) {
	Read rd;
	makeRead(rd, "d", "ACGTACGTAC", "IIIIIIIIII");
	// Holds a newline, a carriage return and a percent sign, so that the raw record, printed on a
	// line of its own after the SAM record, needs each kind of escape.
	rd.rawRecord.install("@d\nACGT%\r\n");
	prm.mateValue1 = -12;
	prm.mateValue2 = 34;
	prm.addOp(true, 3, 0);
	prm.addOp(false, -2, 7);
	FixedMapq withInps("in=1");
	Settings s = Settings().on({XSS, YN, YI, YM, YP, ZS, XR, XD, XU, YE, YL, YU, XP,
	                            YR, ZB, ZR, ZF, ZM, ZI, ZP, ZU});
	s.rgOpt = "RG:Z:grp";
	auto c = makeConfig(refs, s);
	AlnRes res;
	align(res, 0, 0, true, 10, none, -4);
	res.setMateParams(ALN_RES_TYPE_UNPAIRED_MATE1, nullptr, AlnFlags());
	// Mate 1 of a pair reported unpaired (its mate did not align), in mixed
	// mode, that could be maxed.
	AlnFlags fl(5, true, true, false, true, true, true, true, true, true, false);
	AlnSetSumm summ;
	// Only a best unpaired score is set. ZU:i therefore shows -4, while Zu, ZP and Zp have no
	// score and print NA.
	summ.init(S(-4), NONE(), NONE(), NONE(), NONE(), NONE(), 0, 0, false, false,
	          false, -1, -1);
	TextBuf o;
	c->append(o, staln, &rd, nullptr, &res, nullptr, summ, &fl, nullptr, prm,
	          withInps, sc, false, nullptr);
	// These fields come from the counters and not from the alignment, so the aligned and the
	// unaligned record share them. The values are the numbers given out by TestMetrics.
	const std::string metrics =
	    "\tXD:i:2\tXd:i:4\tXU:i:3\tXu:i:5\tYE:i:18\tYe:i:21\tYL:i:19\tYl:i:22"
	    "\tYU:i:20\tYu:i:23\tXP:B:I,7,8,9,10,11\tYR:i:6\tZB:i:14\tZR:Z:15,16,17"
	    "\tZF:i:12\tZf:i:13\tZM:Z:A,3;F,-2,7\tZI:i:1";
	EXPECT_EQ("d\t73\tchr1\t1\t42\t10M\t=\t1\t0\tACGTACGTAC\tIIIIIIIIII\tAS:i:-4"
	          "\tXN:i:0\tXM:i:0\tXO:i:0\tXG:i:0\tNM:i:0\tMD:Z:10\tYN:i:-6\tYn:i:20"
	          "\tXs:i:-12\tYs:i:34\tZS:i:77\tYT:Z:UP\tYP:i:0\tYM:i:1\tYI:Z:in=1"
	          "\tZP:Z:NA\tZp:Z:NA\tZU:i:-4\tZu:i:NA\tRG:Z:grp" + metrics +
	              "\n@d%0AACGT%25%0D%0A\n",
	          str(o));
	// The unaligned record keeps only the fields that need no alignment.
	TextBuf u;
	// The summary still holds the score of -4, but without a result the score fields, ZU:i among
	// them, are left out. The flag grows by 4, from 73 to 77.
	c->append(u, staln, &rd, nullptr, nullptr, nullptr, summ, &fl, nullptr, prm,
	          withInps, sc, false, nullptr);
	EXPECT_EQ("d\t77\t*\t0\t0\t*\t*\t0\t0\tACGTACGTAC\tIIIIIIIIII\tYN:i:-6\tYn:i:20"
	          "\tZS:i:77\tYT:Z:UP\tYP:i:0\tYM:i:1\tRG:Z:grp" + metrics +
	              "\n@d%0AACGT%25%0D%0A\n",
	          str(u));
}

TEST_F(Fixture, ReadTimeIsMicrosecondsSinceTheReadStarted) {
	Read rd;
	makeRead(rd, "t", "ACGT", "IIII");
	auto c = makeConfig(refs, Settings().off({YT}).on({XT}));
	// Moving the start back two seconds gives a known lower bound without sleeping. The upper
	// bound of 60 seconds leaves room for a slow machine and still catches a wrong unit or start
	// time.
	prm.startTime.tv_sec -= 2;
	AlnFlags fl(7, false, false, false, true, true, true, true, false, true, false);
	AlnSetSumm summ;
	TextBuf o;
	c->printEmptyOptFlags(o, true, rd, fl, summ, prm, sc);
	std::string s = str(o);
	// An assertion, because the next step skips the five characters of this prefix to reach the
	// number.
	ASSERT_EQ(0u, s.find("XT:i:"));
	long long us = std::atoll(s.c_str() + 5);
	EXPECT_GE(us, 2000000);
	EXPECT_LT(us, 60000000);
}

TEST(SamOptFields, NewlineEscaping) {
	TextBuf s, o;
	s.install("a\nb\rc%d%%\n");
	// The percent sign is escaped too, so a %0A in the output can only stand for a newline and the
	// text can be restored.
	printOptFieldNewlineEscapedZ(o, s);
	EXPECT_EQ("a%0Ab%0Dc%25d%25%25%0A", str(o));
}

#include "align/splice/splice_test_util.h"

// Records hand the database the junctions of spliced alignments only.
class SamLearnTest : public SpliceDBTest {};

TEST_F(SamLearnTest, SplicedRecordsTeachTheDatabase) {
	Refs r;
	auto c = makeConfig(r);
	StackedAln staln;
	TestMetrics prm;
	FixedMapq mapq;
	Scoring sc = makeScoring();
	EditList plain, spliced;
	// Only mate 2 gets a junction, so what the database learns shows whether that mate was
	// handled.
	spliced.push_back(spl(20, 300));
	Read r1, r2;
	AlnRes a1, a2;
	makeAln(r1, a1, 0, 1000, true, 40, plain, 5);
	makeAln(r2, a2, 0, 2000, false, 40, spliced, 5);
	r1.mate = 1;
	r2.mate = 2;
	// Mate 2 lies on the reverse strand, and its record prints the reverse complement.
	r1.constructRevComps();
	r2.constructRevComps();
	AlnFlags f1(1, false, false, false, true, true, true, true, true, true, true);
	AlnFlags f2(2, false, false, false, true, true, true, true, true, true, true);
	a1.setMateParams(ALN_RES_TYPE_MATE1, &a2, f1);
	a2.setMateParams(ALN_RES_TYPE_MATE2, &a1, f2);
	AlnSetSumm summ;
	auto db = makeDB();
	TextBuf o;
	// Without mate 2's record its junction is not learned.
	c->append(o, staln, &r1, &r2, &a1, &a2, summ, &f1, &f2, prm, mapq, sc, false, db.get());
	EXPECT_EQ(0u, db->size(0));
	c->append(o, staln, &r1, &r2, &a1, &a2, summ, &f1, &f2, prm, mapq, sc, true, db.get());
	EXPECT_EQ(1u, db->size(0));
	EList<SpliceSite> sites;
	db->getRightSpliceSites(0, 0, 100000, sites);
	// Looks the junction up by position as well, as size alone would not show that it can be
	// found.
	ASSERT_EQ(1u, sites.size());
	// Without a database the records are the same and nothing is learned.
	TextBuf withDb, without;
	c->append(withDb, staln, &r1, &r2, &a1, &a2, summ, &f1, &f2, prm, mapq, sc, true, db.get());
	c->append(without, staln, &r1, &r2, &a1, &a2, summ, &f1, &f2, prm, mapq, sc, true, nullptr);
	EXPECT_EQ(str(withDb), str(without));
	// The same junction has now been handed over twice, and it still counts once.
	EXPECT_EQ(1u, db->size(0));
}
