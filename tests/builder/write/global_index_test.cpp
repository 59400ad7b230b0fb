// Building the global index: bytes against the test-only naive writer, the
// worked example of the image writer, invariance under the construction
// parameters, memory fitting, the file checks and the read-back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "alphabet.h"
#include "global_index_build.h"
#include "index/naive_index_writer.h"
#include "index_checks.h"
#include "index_word_out.h"
#include "reference/ref_fixture.h"
#include "support/random_seq.h"
#include "support/temp_dir.h"

namespace {

// Stands for a bucket-bound setting that is not given. Tests that set bmax also set bmaxDivN to
// this, because its default of 4 is a real setting.
const uint32_t UNSET = 0xffffffffu;

// One set of knobs for both writers. Only offRate, ftabChars and reverse reach the naive writer;
// the others steer how our builder works and must not change the files.
struct BuildOpts {
	int offRate = 2;
	int ftabChars = 4;
	uint32_t bmax = UNSET, bmaxSqrtMult = UNSET, bmaxDivN = 4;
	int dcv = 1024;
	uint32_t seed = 0;
	bool packed = false;
	int reverse = 0;
	bool autoMem = true;
	bool sanity = false;
	bool verbose = false;
};

// Sequence lines hold at most 60 letters. An empty sequence gives a name line alone, so the reader
// meets two names in a row or a name at the end.
std::string toFasta(const std::vector<naive::Ref>& refs) {
	std::string s;
	for (const naive::Ref& r : refs) {
		s += ">" + r.name + "\n";
		for (size_t i = 0; i < r.seq.size(); i += 60) s += r.seq.substr(i, 60) + "\n";
	}
	return s;
}

// Random sequence with copies of earlier pieces (repeats) and N runs.
std::string repeatySeq(std::mt19937& rng, size_t len, bool gaps) {
	std::string s;
	while (s.size() < len) {
		int kind = rng() % 10;
		// The length test keeps s.size() - 20 from wrapping below zero. At least 21 characters
		// follow from, so a copy has 10 to 209 characters, and it may carry N runs along with it.
		if (kind < 3 && s.size() > 50) {
			size_t from = rng() % (s.size() - 20), n = 10 + rng() % 200;
			s += s.substr(from, std::min(n, s.size() - from));
		} else if (kind == 3 && gaps) {
			s += std::string(1 + rng() % 12, 'N');
		} else {
			s += test_support::randomBases(rng, 30);
		}
	}
	// The last piece may overshoot, so the text is cut to the exact length; the cases that count
	// rows against a side depend on that.
	s.resize(len);
	return s;
}

// Gives each test a scratch directory for index files and the two ways to write them, our builder
// and the naive writer, plus a byte comparison of the results.
class GlobalIndexTest : public ScratchDir {
protected:
	void SetUp() override {
		ScratchDir::SetUp();
		initializeCntLut();
	}
	void TearDown() override {
		// The hook is global and the tests install lambdas that capture their locals by reference,
		// so it must be cleared before the next test builds anything.
		gMemFitHook = nullptr;
		ScratchDir::TearDown();
	}

	// Builds base.1/.2.zr2 from the references with our builder.
	template <typename TStr>
	void build(const std::string& base, const std::vector<naive::Ref>& refs, const BuildOpts& o,
	           TStr& text) {
		FastaInputs in({toFasta(refs)});
		EList<RefRecord> szs;
		int seqs = 0;
		RefReadInParams p(false, o.reverse, false, false);
		// The size scan has to come first: the builder takes its records and total, then gets the
		// same inputs and reading options for the second reading.
		uint64_t tot = fastaRefReadSizes(in.list(), szs, p, nullptr, seqs).first;
		IndexBuildParams bp;
		bp.packed = o.packed;
		bp.fw = o.reverse == 0;
		bp.offRate = o.offRate;
		bp.ftabChars = o.ftabChars;
		bp.bmax = o.bmax;
		bp.bmaxSqrtMult = o.bmaxSqrtMult;
		bp.bmaxDivN = o.bmaxDivN;
		bp.dcv = o.dcv;
		bp.seed = o.seed;
		bp.verbose = o.verbose;
		bp.autoMem = o.autoMem;
		bp.sanityCheck = o.sanity;
		Ebwt<uint32_t> e;
		ebwtBuildGlobal(e, text, base, in.list(), szs, (uint32_t)tot, p, bp);
		// The builder must leave the index out of memory; a test that wants to query it opens the
		// files again under the same base name.
		EXPECT_FALSE(e.isInMemory());
	}
	// Picks the text type that matches o.packed and drops the text afterwards. Tests that compare
	// the joined text call the template with their own string instead.
	void build(const std::string& base, const std::vector<naive::Ref>& refs, const BuildOpts& o) {
		if (o.packed) {
			S2bDnaString t;
			build(base, refs, o, t);
		} else {
			SString<char> t;
			build(base, refs, o, t);
		}
	}
	// The naive writer's files for the same references.
	void naiveBuild(const std::string& base, const std::vector<naive::Ref>& refs,
	                const BuildOpts& o) {
		// Bucket bound, period, seed and text form are not passed on, since the expected bytes may
		// not depend on them.
		naive::Options no;
		no.offRate = o.offRate;
		no.ftabChars = o.ftabChars;
		no.entireReverse = o.reverse == 1;
		no.locals = false;
		naive::writeIndex(base, refs, no);
	}
	// The sizes are compared first so that the loop cannot index past the shorter file. A failed
	// ASSERT leaves only this helper, and the calling test goes on.
	void expectSameFiles(const std::string& a, const std::string& b) {
		for (const char* ext : {".1.zr2", ".2.zr2"}) {
			std::string x = readFile(a + ext), y = readFile(b + ext);
			ASSERT_EQ(x.size(), y.size()) << ext;
			for (size_t i = 0; i < x.size(); i++) {
				ASSERT_EQ((int)(uint8_t)x[i], (int)(uint8_t)y[i]) << ext << " byte " << i;
			}
		}
	}
};

// With the end of the text above every base, the suffixes of ACG sort as 0, 1, 2, 3, which makes
// each number in the image easy to work out by hand.
TEST_F(GlobalIndexTest, ImageOfThreeBases) {
	SString<char> t;
	t.resize(3);
	t.set(0, 0);
	t.set(1, 1);
	t.set(2, 2);
	EbwtParams<uint32_t> eh(3, 6, 0, 2, false, false);
	KarkkainenBlockwiseSA<SString<char> > sa(t, 4, 0, 0);
	std::ostringstream o1, o2;
	writeBwtImage<uint32_t>(sa, t, eh, currentlyBigEndian(), false, o1, o2);
	std::string b = o1.str();
	// One 64-byte side, zOff, five fchr words, 4^2 + 1 = 17 k-mer entries for k = 2, and four
	// words of escape pairs.
	ASSERT_EQ(b.size(), 64u + 4 + 20 + 17 * 4 + 4 * 4);
	// The codes before rows 0 to 3 are the end marker stored as 0, then A, C, G. Packed from the
	// low bits up, 0, 0, 1, 2 give 0x10 + 0x80 = 0x90.
	EXPECT_EQ((uint8_t)b[0], 0x90);
	for (int i = 1; i < 64; i++) EXPECT_EQ(b[i], 0) << i;
	std::vector<uint32_t> w((b.size() - 64) / 4);
	memcpy(w.data(), b.data() + 64, w.size() * 4);
	std::vector<uint32_t> want = {0, 0, 1, 2, 3, 3};             // zOff, fchr
	// AC is k-mer 1 and starts at row 0, CG is k-mer 6 and starts at row 1, so the entries step up
	// to 1 after index 1 and to 2 after index 6.
	for (int i = 0; i < 16; i++) want.push_back(i < 2 ? 0 : i < 7 ? 1 : 2);
	want.push_back(~0u);                                         // escaped pair 0
	// Rows 2 and 3 hold the suffix G and the empty one, both shorter than k. The escape pair 2, 4
	// brackets them, and the second pair stays unused.
	for (uint32_t x : {2u, 4u, 0u, 0u}) want.push_back(x);
	EXPECT_EQ(w, want);
	std::vector<uint32_t> offs(o2.str().size() / 4);
	memcpy(offs.data(), o2.str().data(), offs.size() * 4);
	// An offRate of 0 samples every row, so the second stream is the whole suffix array.
	EXPECT_EQ(offs, std::vector<uint32_t>({0, 1, 2, 3}));
}

// The end of the text adds a row: 191 bases make 192 rows and fill a side, while 192 bases spill
// one row into the next. The short texts have no complete k-mer, and the gap case includes
// sequences that contribute no bases.
TEST_F(GlobalIndexTest, BytesEqualNaiveWriter) {
	// A fixed seed gives the same sequences in each run, so a mismatch at some byte can be
	// reproduced.
	std::mt19937 rng(5);
	struct Case {
		const char* what;
		std::vector<naive::Ref> refs;
		int offRate, ftabChars;
	} cases[] = {
	    {"one base", {{"r", "G"}}, 0, 2},
	    {"shorter than a k-mer", {{"r", "ACG"}}, 1, 5},
	    {"rows fill one side exactly", {{"r", repeatySeq(rng, 191, false)}}, 3, 3},
	    {"one row past a side", {{"r", repeatySeq(rng, 192, false)}}, 0, 4},
	    {"gaps, several sequences, empty and all-N",
	     {{"a", "NNAC" + repeatySeq(rng, 700, true) + "NN"},
	      {"allN", "NNNNNN"},
	      {"b", repeatySeq(rng, 1500, true)},
	      {"empty", ""},
	      {"c", "T"}},
	     2, 6},
	    {"longer, default k", {{"x", repeatySeq(rng, 6000, true)}, {"y", repeatySeq(rng, 900, true)}},
	     4, 10},
	};
	for (const Case& c : cases) {
		for (int reverse : {0, 1}) {
			SCOPED_TRACE(std::string(c.what) + (reverse ? " mirror" : ""));
			BuildOpts o;
			o.offRate = c.offRate;
			o.ftabChars = c.ftabChars;
			o.reverse = reverse;
			build(path("ours"), c.refs, o);
			naiveBuild(path("naive"), c.refs, o);
			expectSameFiles(path("ours"), path("naive"));
		}
	}
}

TEST_F(GlobalIndexTest, BytesIndependentOfConstructionParameters) {
	std::mt19937 rng(9);
	std::vector<naive::Ref> refs = {{"a", repeatySeq(rng, 5000, true)},
	                                {"b", repeatySeq(rng, 3000, true)}};
	// The naive files are written once, because the options varied below never reach that writer.
	BuildOpts o;
	o.offRate = 3;
	o.ftabChars = 5;
	naiveBuild(path("naive"), refs, o);
	// Covers bounds given directly, by division or not at all, periods from 0 to 4096, and both
	// text forms. Each variant overwrites the files of the one before.
	struct Variant {
		uint32_t bmax, divn;
		int dcv;
		uint32_t seed;
		bool packed;
	} variants[] = {
	    {UNSET, 4, 1024, 0, false}, {60, UNSET, 4, 1, false},   {300, UNSET, 0, 2, true},
	    {UNSET, 1, 16, 3, true},    {UNSET, 50, 4096, 4, false}, {UNSET, UNSET, 8, 5, true},
	};
	for (const Variant& v : variants) {
		SCOPED_TRACE(testing::Message() << v.bmax << "/" << v.divn << " dcv " << v.dcv << " seed "
		                                << v.seed << (v.packed ? " packed" : ""));
		o.bmax = v.bmax;
		o.bmaxDivN = v.divn;
		o.dcv = v.dcv;
		o.seed = v.seed;
		o.packed = v.packed;
		build(path("ours"), refs, o);
		expectSameFiles(path("ours"), path("naive"));
	}
}

TEST_F(GlobalIndexTest, LoadsRestoresAndPassesChecks) {
	std::mt19937 rng(3);
	std::vector<naive::Ref> refs = {{"a", repeatySeq(rng, 2500, true)}, {"n", "NNN"},
	                                {"b", repeatySeq(rng, 800, true)}};
	for (int reverse : {0, 1}) {
		SCOPED_TRACE(reverse);
		BuildOpts o;
		o.reverse = reverse;
		o.sanity = true;  // the builder reads the index back itself too
		SString<char> joined;
		build(path("idx"), refs, o, joined);
		IndexLoadParams lp;
		lp.fw = reverse == 0;
		Ebwt<uint32_t> e(path("idx"), lp);
		e.readIntoMemory(0, -1, true, true, true, false, nullptr, false, true, false);
		EXPECT_EQ(e.eh().entireReverse(), reverse == 1);
		SString<char> restored;
		// Restoring walks the loaded index back to a text, which must equal the one the builder
		// left in joined, for the mirror index as well.
		e.restore(restored);
		ASSERT_EQ(restored.length(), joined.length());
		EXPECT_TRUE(sstr_eq(restored, joined));
		ebwtSanityCheckAll(e, reverse);
		// The all-N sequence n has no bases and keeps no name, so b moves up to index 1.
		ASSERT_EQ(e.refnames().size(), 2u);
		EXPECT_EQ(e.refnames()[1], "b");
	}
}

// The checks run in every build: a damaged image is an internal error.
TEST_F(GlobalIndexTest, ChecksCatchDamagedImage) {
	std::mt19937 rng(4);
	BuildOpts o;
	build(path("idx"), {{"a", repeatySeq(rng, 1000, false)}}, o);
	Ebwt<uint32_t> e(path("idx"), IndexLoadParams());
	e.readIntoMemory(0, -1, true, true, true, false, nullptr, false, true, false);
	// The undamaged index must pass first, or the throws below would prove nothing about the
	// damage.
	ebwtSanityCheckAll(e, 0);
	// A recount of the side codes that disagrees with the next side's counts.
	e.ebwt()[0] ^= 0x0c;
	// The mask 0x0c flips both bits of the second code in the byte, turning code c into 3 - c,
	// which is a different base for every c. Applying it again restores the byte.
	EXPECT_THROW(ebwtSanityCheckUpToSide(e, 2), int);
	e.ebwt()[0] ^= 0x0c;
	// Two equal samples.
	uint32_t s0 = e.offs()[0];
	// Each row stands for a different text position, so two samples can never be equal in a sound
	// index.
	e.offs()[0] = e.offs()[1];
	EXPECT_THROW(ebwtSanityCheckAll(e, 0), int);
	e.offs()[0] = s0;
	// A k-mer table that does not end at the last row.
	uint32_t* last = e.ftab() + e.eh().ftabLen() - 1;
	*last -= 1;
	EXPECT_THROW(ebwtSanityCheckAll(e, 0), int);
	*last += 1;
	// Passing again shows that every change was undone and that no check altered the index itself.
	ebwtSanityCheckAll(e, 0);
}

TEST_F(GlobalIndexTest, MemoryFittingWalksRetrySequenceAndGivesUp) {
	std::vector<naive::Ref> refs = {{"a", "ACGTTGCAAGGCTTACGATCGATCGGATCCATGCA"}};
	std::vector<std::pair<uint32_t, int> > seen;
	// Only the phase before the probe is recorded, but the hook throws in any phase, so each
	// attempt ends at once and leaves one entry.
	gMemFitHook = [&](MemFitPhase ph, uint32_t b, int d) {
		if (ph == MEMFIT_BEFORE_PROBE) seen.push_back(std::make_pair(b, d));
		throw std::bad_alloc();
	};
	// The bound drops by a quarter, rounded down, before each attempt: 1000 - 250 = 750, then 750
	// - 187 = 563. After five such steps the bound is kept once and the period doubles. The walk
	// ends at 33, the first bound below 40.
	const std::vector<std::pair<uint32_t, int> > want = {
	    {750, 1024}, {563, 1024}, {423, 1024}, {318, 1024}, {239, 1024}, {239, 2048}, {180, 2048},
	    {135, 2048}, {102, 2048}, {77, 2048},  {58, 2048},  {58, 4096},  {44, 4096},  {33, 4096}};
	BuildOpts o;
	o.bmax = 1000;
	o.bmaxDivN = UNSET;
	// One-byte text: gives up with an allocation failure, for the packed retry.
	EXPECT_THROW(build(path("idx"), refs, o), std::bad_alloc);
	EXPECT_EQ(seen, want);
	// Packed text: gives up for good.
	seen.clear();
	o.packed = true;
	EXPECT_THROW(build(path("idx"), refs, o), int);
	EXPECT_EQ(seen, want);
	// Without memory fitting the first failure is an error.
	seen.clear();
	o.packed = false;
	o.autoMem = false;
	EXPECT_THROW(build(path("idx"), refs, o), int);
	EXPECT_EQ(seen.size(), 1u);
	// A period above 4096 starts at 4096 and is never doubled; a period of 0
	// stays 0; a bound below 40 gets one attempt.
	o.autoMem = true;
	// Without the two doubling steps the walk has 12 attempts instead of 14, and the sixth shrinks
	// the bound to 180 rather than keeping 239. A start of 39 shrinks to 30 and stops there.
	struct Start {
		uint32_t bmax;
		int dcv;
		std::pair<uint32_t, int> first, sixth;
		size_t attempts;
	} starts[] = {{1000, 8192, {750, 4096}, {180, 4096}, 12},
	              {1000, 0, {750, 0}, {180, 0}, 12},
	              {39, 1024, {30, 1024}, {0, 0}, 1}};
	for (const Start& s : starts) {
		seen.clear();
		o.bmax = s.bmax;
		o.dcv = s.dcv;
		EXPECT_THROW(build(path("idx"), refs, o), std::bad_alloc);
		ASSERT_EQ(seen.size(), s.attempts);
		EXPECT_EQ(seen[0], s.first);
		// The row with a single attempt has no sixth entry; its pair of zeros is a filler that is
		// not compared.
		if (s.attempts > 5) {
			EXPECT_EQ(seen[5], s.sixth);
		}
	}
}

TEST_F(GlobalIndexTest, RetryAfterPartialImageRewritesSameBytes) {
	std::mt19937 rng(8);
	std::vector<naive::Ref> refs = {{"a", repeatySeq(rng, 3000, true)}};
	BuildOpts o;
	naiveBuild(path("naive"), refs, o);
	int failures = 0;
	std::vector<uint32_t> bounds;
	gMemFitHook = [&](MemFitPhase ph, uint32_t b, int) {
		// Failing only after the image is written leaves output from the failed attempt in the
		// files, which the next attempt has to replace completely.
		if (ph != MEMFIT_AFTER_IMAGE) return;
		bounds.push_back(b);
		if (failures++ < 3) throw std::bad_alloc();
	};
	build(path("ours"), refs, o);
	ASSERT_EQ(bounds.size(), 4u);
	// Three failures stay within the first five attempts, where every retry cuts the bound by a
	// quarter and none is spent on doubling the period.
	for (int i = 0; i < 3; i++) EXPECT_EQ(bounds[i + 1], bounds[i] - bounds[i] / 4);
	expectSameFiles(path("ours"), path("naive"));
}

TEST_F(GlobalIndexTest, RefusedBeforeAnyFileIsWritten) {
	RefReadInParams p(false, 0, false, false);
	// With no inputs to read, the refusal has to happen before any bases are needed.
	EList<FileBuf*> none;
	// The first two lengths add up to 0xffffffff bases. The period 100 is not a power of two,
	// unlike the nonzero periods the other tests build with.
	struct Case {
		const char* what;
		std::vector<RefRecord> recs;
		int dcv;
	} cases[] = {
	    {"longer than a 32-bit index holds",
	     {RefRecord(0, 0x80000000u, true), RefRecord(0, 0x7fffffffu, true)}, 1024},
	    {"no bases", {RefRecord(5, 0, true)}, 1024},
	    {"bad period", {RefRecord(0, 100, true)}, 100},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EList<RefRecord> szs;
		fromVector(c.recs, szs);
		SString<char> t;
		Ebwt<uint32_t> e;
		IndexBuildParams bp;
		bp.dcv = c.dcv;
		EXPECT_THROW(ebwtBuildGlobal(e, t, path("big"), none, szs, 0, p, bp), int);
		EXPECT_FALSE(exists(path("big.1.zr2")));
		EXPECT_FALSE(exists(path("big.2.zr2")));
	}
}

TEST_F(GlobalIndexTest, OpenFailureNamesTheFile) {
	std::vector<naive::Ref> refs = {{"a", "ACGT"}};
	testing::internal::CaptureStderr();
	EXPECT_THROW(build(path("no/such/dir/idx"), refs, BuildOpts()), int);
	std::string err = testing::internal::GetCapturedStderr();
	// The system's own wording comes from strerror, so the expected text fits the platform. Only
	// the first of the two files is named, as the build stops there.
	EXPECT_NE(err.find("Could not open index file for writing: \"" + path("no/such/dir/idx") +
	                   ".1.zr2\": " + strerror(ENOENT) +
	                   "\nPlease make sure the directory exists and that permissions "
	                   "allow writing by\nZorlen.\n"),
	          std::string::npos)
	    << err;
}

TEST_F(GlobalIndexTest, VerboseConstructorLines) {
	std::vector<naive::Ref> refs = {{"a", "ACGTACGTTTGACCA"}};
	BuildOpts o;
	o.verbose = true;
	// The lines about re-opening and checking the files are expected below, so the sanity pass
	// must be switched on.
	o.sanity = true;
	testing::internal::CaptureStdout();
	build(path("idx"), refs, o);
	std::string out = testing::internal::GetCapturedStdout();
	// The sizes are taken from the finished files, so the reported byte counts have to match what
	// is really on disk.
	const int64_t s1 = fileSize(path("idx.1.zr2").c_str()), s2 = fileSize(path("idx.2.zr2").c_str());
	std::ostringstream want;
	want << "Returning from initFromVector\nWrote " << s1 << " bytes to primary EBWT file: "
	     << path("idx.1.zr2") << "\nWrote " << s2 << " bytes to secondary EBWT file: "
	     << path("idx.2.zr2") << "\nRe-opening _in1 and _in2 as input streams\nSanity-checking Zr2\n";
	// Searching for one joined string also proves that these lines come in this order with nothing
	// between them.
	EXPECT_NE(out.find(want.str()), std::string::npos) << out;
	// The closing line is 32 characters long with its newline, and nothing may be printed after
	// it.
	EXPECT_EQ(out.substr(out.size() - 32), "Returning from Ebwt constructor\n");
	// The text has 15 bases and 15 / 4 is 3. The quarter taken off before the first attempt is 3 /
	// 4 = 0, so the bound stays 3.
	EXPECT_NE(out.find("bmax according to bmaxDivN setting: 3\nUsing parameters --bmax 3 --dcv 1024\n"),
	          std::string::npos);
}

// The packed text holds the joined text that ebwtJoin makes, and indexes
// to the same files as the one-byte text.
TEST_F(GlobalIndexTest, PackedTextIsTheJoinedTextAndBuildsTheSameIndex) {
	std::mt19937 rng(12);
	std::vector<naive::Ref> refs = {{"a", repeatySeq(rng, 1200, true)}, {"b", "ACGTTN"}};
	BuildOpts o;
	build(path("bytes"), refs, o);
	o.packed = true;
	// Another seed is used on purpose: neither it nor the packed form may show in the files.
	o.seed = 7;
	S2bDnaString text;
	build(path("packed"), refs, o, text);
	expectSameFiles(path("packed"), path("bytes"));
	// The build used up its own input object, so the text is scanned and joined again from a new
	// one.
	FastaInputs in({toFasta(refs)});
	EList<RefRecord> szs;
	int seqs = 0;
	RefReadInParams p(false, 0, false, false);
	uint32_t tot = (uint32_t)fastaRefReadSizes(in.list(), szs, p, nullptr, seqs).first;
	SString<char> joined;
	ebwtJoin(in.list(), szs, tot, p, 0, joined);
	ASSERT_EQ(joined.length(), text.length());
	for (size_t i = 0; i < joined.length(); i++) ASSERT_EQ((int)joined[i], text.get(i));
}

// Writing once in host order and once in the opposite order lets the same expected values hold on
// either kind of machine: 1 comes back as 0x01000000 and 0x1234 as 0x3412.
TEST(IndexWordOut, ByteOrderAndFileSize) {
	std::ostringstream o;
	bool host = currentlyBigEndian();
	writeI32(o, 1, host);
	writeI32(o, 1, !host);
	writeIndex<uint16_t>(o, 0x1234, host);
	writeIndex<uint16_t>(o, 0x1234, !host);
	writeI32(o, -5, host);
	std::string b = o.str();
	ASSERT_EQ(b.size(), 16u);
	int32_t v;
	memcpy(&v, b.data(), 4);
	EXPECT_EQ(v, 1);
	memcpy(&v, b.data() + 4, 4);
	EXPECT_EQ(v, 0x01000000);
	uint16_t h;
	memcpy(&h, b.data() + 8, 2);
	EXPECT_EQ(h, 0x1234);
	memcpy(&h, b.data() + 10, 2);
	EXPECT_EQ(h, 0x3412);
	memcpy(&v, b.data() + 12, 4);
	EXPECT_EQ(v, -5);
	// A file that cannot be found reports 0, the same as an empty one, so the result alone does
	// not tell the two apart.
	EXPECT_EQ(fileSize("/nonexistent/file"), 0);
	test_support::TempFile empty;
	EXPECT_EQ(fileSize(empty.path().c_str()), 0);
	test_support::TempFile five("12345");
	EXPECT_EQ(fileSize(five.path().c_str()), 5);
}

}  // namespace
