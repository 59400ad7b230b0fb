/*
 * Checks how a read and its edit list become CIGAR and MD:Z strings. The local helpers make edits
 * and run the whole sequence: load the alignment, optionally slide gaps left, build both strings,
 * write them out. Fixed cases pin exact strings, and one test goes through a reverse-strand
 * alignment result. The last test generates random alignments along a reference and has
 * checkAgainstReference walk the strings back over it, so it needs no expected strings, only the
 * number of edits it put in.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "aligner_result.h"
#include "read.h"
#include "stacked_aln.h"
#include "align/core/cigar_walk_check.h"

namespace {

typedef SDnaStringExpandable<1024, 2> Dna;
typedef SStringExpandable<char, 1024, 2> Buf;

Dna dna(const std::string& s) {
	Dna d;
	d.installChars(s.c_str());
	return d;
}

std::string text(const Buf& b) { return std::string(b.toZBuf(), b.length()); }

Edit mm(uint32_t p, char ref, char rd) { return Edit(p, ref, rd, 3, true); }
// A read gap: the reference base is missing from the read, and the gap stands before read base p
// without using up a read position.
Edit del(uint32_t p, char ref) { return Edit(p, ref, '-', 1, true); }
// A reference gap: here p is the inserted read base itself, so two inserted bases in a row take
// positions p and p + 1.
Edit ins(uint32_t p, char rd) { return Edit(p, '-', rd, 2, true); }
// An intron before read base p; it carries a length instead of bases.
Edit spl(uint32_t p, uint32_t len) { return Edit(p, 0, 0, 5, len, 2, false); }

struct Strings {
	std::string cigar, mdz;
};

// Gaps must be slid before the strings are built, since a built string is kept until the object is
// reset. Positions in ed count from the first base after the left clip.
Strings build(const std::string& read, const EList<Edit>& ed, size_t trimLS = 0,
              size_t trimRS = 0, bool left = true, bool pastMms = false,
              bool xeq = false) {
	StackedAln st;
	st.init(dna(read), ed, trimLS, 0, trimRS, 0);
	if (left) st.leftAlign(pastMms);
	st.buildCigar(xeq);
	st.buildMdz();
	Buf c, m;
	st.writeCigar(&c, nullptr);
	st.writeMdz(&m, nullptr);
	// The CIGAR is written a second time through the plain character output, which must agree with
	// the buffer output. The array has to hold the whole string and its terminator.
	char oc[256];
	st.writeCigar(nullptr, oc);
	EXPECT_EQ(text(c), std::string(oc));
	return {text(c), text(m)};
}

}  // namespace

TEST(StackedAln, CigarAndMdzCases) {
	struct Case {
		const char* name;
		std::string read;
		std::vector<Edit> edits;
		size_t trimLS, trimRS;
		bool left, pastMms, xeq;
		const char* cigar;
		const char* mdz;
	};
	const std::string r50(50, 'A');
	const std::string acgt50 = [] { std::string s; for (int i = 0; i < 50; i++) s += "ACGT"[i % 4]; return s; }();
	// In "deletion slid left" the reference is GCAAAT, so a gap before read base 4 can move over
	// two equal bases to stand before base 2. In "different base stops it" the next reference base
	// is C, not the deleted A, so the gap stays even with pastMms on. The zeros in MD:Z separate
	// neighbours: 10^A0T5 is a deleted A and then a mismatch, whereas ^AT would read as two
	// deleted bases.
	const Case cases[] = {
		{"soft clip", "GGG" + acgt50, {}, 3, 0, true, false, false, "3S50M", "50"},
		{"both clips", "GG" + acgt50 + "T", {}, 2, 1, true, false, false, "2S50M1S", "50"},
		{"deletion as placed", "GCAAT", {del(4, 'A')}, 0, 0, false, false, false, "4M1D1M", "4^A1"},
		{"deletion slid left", "GCAAT", {del(4, 'A')}, 0, 0, true, false, false, "2M1D3M", "2^A3"},
		{"never into column 0", "AT", {del(1, 'A')}, 0, 0, true, false, false, "1M1D1M", "1^A1"},
		{"insertion slid left", "GCAAAT", {ins(4, 'A')}, 0, 0, true, false, false, "2M1I3M", "5"},
		{"different base stops it", "GAAT", {mm(1, 'C', 'A'), del(3, 'A')}, 0, 0, true, true, false, "2M1D2M", "1C0^A2"},
		{"intron", acgt50, {spl(20, 1000)}, 0, 0, true, false, false, "20M1000N30M", "50"},
		{"adjacent introns", acgt50, {spl(20, 1000), spl(20, 50)}, 0, 0, true, false, false, "20M1000N50N30M", "50"},
		{"insertion", acgt50, {ins(10, 'G'), ins(11, 'T')}, 0, 0, true, false, false, "10M2I38M", "48"},
		{"mismatch first", "C" + std::string(49, 'G'), {mm(0, 'A', 'C')}, 0, 0, true, false, false, "50M", "0A49"},
		{"mismatch last", std::string(49, 'G') + "C", {mm(49, 'A', 'C')}, 0, 0, true, false, false, "50M", "49A0"},
		{"mismatch then deletion", std::string(16, 'C'), {mm(10, 'T', 'C'), del(11, 'G')}, 0, 0, true, false, false, "11M1D5M", "10T0^G5"},
		{"two deletions", std::string(30, 'C'), {del(10, 'A'), del(10, 'G')}, 0, 0, true, false, false, "10M2D20M", "10^AG20"},
		{"deletion then mismatch", std::string(16, 'C'), {del(10, 'A'), mm(10, 'T', 'C')}, 0, 0, true, false, false, "10M1D6M", "10^A0T5"},
		{"xeq", std::string(50, 'C'), {mm(10, 'T', 'C')}, 0, 0, true, false, true, "10=1X39=", "10T39"},
	};
	for (const Case& c : cases) {
		EList<Edit> ed;
		for (const Edit& e : c.edits) ed.push_back(e);
		Strings s = build(c.read, ed, c.trimLS, c.trimRS, c.left, c.pastMms, c.xeq);
		EXPECT_EQ(c.cigar, s.cigar) << c.name;
		EXPECT_EQ(c.mdz, s.mdz) << c.name;
	}
}

TEST(StackedAln, GapSlidesPastMismatchOnlyWhenAsked) {
	// Reference GAAAT; read GCAT with a mismatch (reference A, read C) at
	// column 1 and the deletion of an A placed before read base 3.
	EList<Edit> ed;
	ed.push_back(mm(1, 'A', 'C'));
	ed.push_back(del(3, 'A'));
	Strings stay = build("GCAT", ed, 0, 0, true, false);
	EXPECT_EQ("2M1D2M", stay.cigar);
	EXPECT_EQ("1A0^A2", stay.mdz);
	// The reference base under the mismatch is also A, so moving the gap one column further still
	// spells GAAAT and keeps two edits.
	Strings past = build("GCAT", ed, 0, 0, true, true);
	EXPECT_EQ("1M1D3M", past.cigar);
	EXPECT_EQ("1^A0A2", past.mdz);
}

TEST(StackedAln, BuildsOnceUntilReset) {
	EList<Edit> ed;
	StackedAln st;
	st.init(dna("ACGT"), ed, 0, 0, 0, 0);
	EXPECT_TRUE(st.buildCigar(false));
	// The second call is refused although it asks for the other format, so the text stays 4M and
	// does not become 4=.
	EXPECT_FALSE(st.buildCigar(true));
	Buf c;
	st.writeCigar(&c, nullptr);
	EXPECT_EQ("4M", text(c));
	EXPECT_TRUE(st.buildMdz());
	EXPECT_FALSE(st.buildMdz());
	st.reset();
	st.init(dna("ACGT"), ed, 1, 0, 0, 0);
	EXPECT_TRUE(st.buildCigar(false));
}

TEST(StackedAln, ReverseStrandResultUsesReverseComplement) {
	// Read 5'->3' GGGCATTT with 2 soft-clipped 5' bases, aligned on the
	// reverse strand: in reference order the read is AAATGCCC, clipped at the
	// right end; a mismatch at read position 1 (5' end, after the clip) sits
	// at column 4 of the 6 aligned columns.
	Read rd;
	rd.patFw.installChars("GGGCATTT");
	rd.qual.install("IIIIIIII");
	rd.finalize();
	EditPool pool;
	EditList ed;
	// Edit characters are on the reference strand: read base C at 5' position
	// 3 is G there.
	ed.push_back(Edit(3, 'A', 'G', 3, true));
	AlnRes res;
	res.init(8, AlnScore(-6, 0, 0, 0), &ed, 0, 1, nullptr, 0, 0, Coord(0, 50, false),
	         1000, &pool, -1, -1, -1, 0, -1, -1, false, 0, 0, true, 2, 0);
	StackedAln st;
	res.initStacked(rd, st);
	st.leftAlign(false);
	st.buildCigar(false);
	st.buildMdz();
	Buf c, m;
	st.writeCigar(&c, nullptr);
	st.writeMdz(&m, nullptr);
	EXPECT_EQ("6M2S", text(c));
	// The mismatch is at position 3 of the whole read, which is 3 - 2 = 1 after the clip; counted
	// from the other end of six columns that is 6 - 1 - 1 = 4.
	EXPECT_EQ("4A1", text(m));
	EXPECT_EQ(1u, res.ned()[0].pos);  // the result is unchanged
}

TEST(StackedAln, RandomAlignmentsAgreeWithReference) {
	// The fixed seed makes every run repeat the same trials. An added or removed draw changes all
	// the trials after it.
	std::mt19937 rng(12345);
	const char* B = "ACGT";
	std::string ref;
	for (int i = 0; i < 20000; i++) ref += B[rng() % 4];
	// Repeats make gaps slide.
	for (int i = 1000; i < 19000; i += 700) ref.replace(i, 12, "AAAAACACACAC");
	for (int trial = 0; trial < 2000; trial++) {
		size_t start = 100 + rng() % 10000;
		size_t softL = rng() % 3 == 0 ? rng() % 5 : 0, softR = rng() % 3 == 0 ? rng() % 5 : 0;
		std::string read;
		// Clipped bases are random and are never compared with the reference; they count only
		// towards the read length that the CIGAR must cover.
		for (size_t k = 0; k < softL; k++) read += B[rng() % 4];
		EList<Edit> ed;
		size_t rf = start;
		int nedits = 0;
		size_t aligned = 0;
		int lastOp = -1;  // keep gap kinds apart so the relations are unambiguous
		// The limit is drawn again on each pass, so the aligned part ends up between 40 and 99
		// read bases long.
		while (aligned < 40 + rng() % 60) {
			int r = rng() % 100;
			uint32_t pos = static_cast<uint32_t>(aligned);
			// A kind that is not allowed here falls through to the next branch: r = 2 right after
			// an insertion inserts another base, and r = 6 right after a deletion makes an intron.
			// Deletions and introns also need an aligned base before them.
			if (r < 4 && aligned > 0 && lastOp != 2) {        // read gap
				ed.push_back(del(pos, ref[rf]));
				rf++; nedits++; lastOp = 1;
			} else if (r < 8 && lastOp != 1) {                // reference gap
				char c = B[rng() % 4];
				read += c;
				ed.push_back(ins(pos, c));
				aligned++; nedits++; lastOp = 2;
			} else if (r < 9 && aligned > 0 && lastOp != 3) { // intron
				uint32_t len = 50 + rng() % 500;
				ed.push_back(spl(pos, len));
				// An intron moves along the reference but is not an edit, matching how the walk
				// treats N.
				rf += len; lastOp = 3;
			} else if (r < 15) {                              // mismatch
				char c = B[rng() % 4];
				while (c == ref[rf]) c = B[rng() % 4];
				read += c;
				ed.push_back(mm(pos, ref[rf], c));
				rf++; aligned++; nedits++; lastOp = 4;
			} else {
				read += ref[rf];
				rf++; aligned++; lastOp = 0;
			}
		}
		for (size_t k = 0; k < softR; k++) read += B[rng() % 4];
		// Sliding gaps may change both strings but not the number of edits, so one expected count
		// serves both settings.
		for (bool pastMms : {false, true}) {
			Strings s = build(read, ed, softL, softR, true, pastMms);
			std::string why;
			int got = checkAgainstReference(ref, start, read, s.cigar, s.mdz, why);
			// An inconsistent pair of strings returns -1, which can never equal the count, and why
			// then names the check that failed.
			ASSERT_EQ(nedits, got) << "trial " << trial << ": " << why << " " << s.cigar
			                       << " " << s.mdz;
		}
	}
}
