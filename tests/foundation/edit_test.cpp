/*
 * Checks single edits (mismatch, read gap, reference gap, splice) and the operations on whole edit
 * lists: sorting, inverting positions, clipping, merging, rebuilding the reference and drawing the
 * alignment. Small builders make edits and lists, and show() and letters() turn results back into
 * text for comparison. Fixed examples pin exact results, a randomised test compares toRef with a
 * separate construction in both directions, and debug builds also check that broken preconditions
 * stop the program.
 */
#include "edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef Edit::List EditList;
typedef Edit::Read DnaStr;

Edit mm(uint32_t pos, char ref, char rd) { return Edit(pos, ref, rd, EDIT_TYPE_MM, true); }
Edit readGap(uint32_t pos, char ref) { return Edit(pos, ref, '-', EDIT_TYPE_READ_GAP, true); }
Edit refGap(uint32_t pos, char rd) { return Edit(pos, '-', rd, EDIT_TYPE_REF_GAP, true); }
// The zeros are base codes, since the last argument is false, so both characters of a splice
// become 'A'.
Edit splice(uint32_t pos, uint32_t len) { return Edit(pos, 0, 0, EDIT_TYPE_SPL, len, SPL_FW, false); }

EditList listOf(const std::vector<Edit>& v) {
	EditList l;
	for (const Edit& e : v) l.push_back(e);
	return l;
}

std::string show(const EditList& l) {
	std::ostringstream os;
	Edit::print(os, l, ' ');
	return os.str();
}

DnaStr dna(const std::string& s) {
	DnaStr d;
	d.installChars(s.c_str(), s.size());
	return d;
}

std::string letters(const DnaStr& d) {
	std::string s;
	for (size_t i = 0; i < d.length(); i++) s.push_back(d.toChar(i));
	return s;
}

TEST(Edit, ConstructionAndPredicates) {
	Edit unset;
	EXPECT_FALSE(unset.inited());
	EXPECT_EQ(unset.pos, 0xffffffffu);
	EXPECT_EQ(unset.pos2, 0xffffffffu);
	EXPECT_EQ(unset.splDir, SPL_UNKNOWN);
	EXPECT_EQ(unset.type, 0);

	Edit g = readGap(7, 'C');
	EXPECT_TRUE(g.isReadGap() && g.isGap() && !g.isMismatch());
	EXPECT_EQ(g.pos2, 0x7fffffffu);
	EXPECT_TRUE(g.repOk());

	Edit m(3, 0, 2, EDIT_TYPE_MM, false);  // base codes become letters
	EXPECT_EQ(m.chr, 'A');
	EXPECT_EQ(m.qchr, 'G');
	EXPECT_EQ(m.pos2, 0xffffffffu);
	EXPECT_TRUE(m.isMismatch() && !m.isGap());
	EXPECT_TRUE(Edit(5, 'N', 'N', EDIT_TYPE_MM, true).repOk());

	Edit s = splice(40, 1200);
	EXPECT_TRUE(s.isSpliced() && !s.isGap());
	EXPECT_EQ(s.chr, 'A');
	EXPECT_EQ(s.qchr, 'A');
	EXPECT_EQ(s.splLen, 1200u);
	EXPECT_EQ(s.splDir, SPL_FW);
	EXPECT_TRUE(s.repOk());

	s.reset();
	EXPECT_FALSE(s.inited());
	EXPECT_EQ(s.splLen, 0u);
}

TEST(Edit, OrderAndEquality) {
	EXPECT_TRUE(readGap(4, 'A') < mm(4, 'A', 'C'));
	EXPECT_FALSE(mm(4, 'A', 'C') < readGap(4, 'A'));
	EXPECT_TRUE(mm(3, 'T', 'G') < readGap(4, 'A'));

	// Splice length, direction and flanks take no part in the order.
	Edit a = splice(10, 100), b = splice(10, 200);
	b.splDir = SPL_RC;
	// Neither is less than the other although they are unequal, so equivalence in the order must
	// not be taken for equality.
	EXPECT_FALSE(a < b);
	EXPECT_FALSE(b < a);
	EXPECT_FALSE(a == b);
	Edit c = a;
	c.donorFlank = 12345;
	c.acceptorFlank = 678;
	EXPECT_TRUE(a == c);

	// Sorting a shuffled list gives pos, then read gaps first.
	EditList l = listOf({mm(9, 'A', 'C'), readGap(2, 'G'), refGap(2, 'T'), mm(0, 'C', 'A'),
	                     readGap(2, 'T')});
	Edit::sort(l);
	EXPECT_EQ(show(l), "0:C>A 2:G>- 2:T>- 2:->T 9:A>C");
}

TEST(Edit, PrintedForms) {
	struct Case {
		Edit e;
		const char* text;
	} cases[] = {
	    {mm(12, 'A', 'G'), "12:A>G"},
	    {readGap(7, 'C'), "7:C>-"},
	    {refGap(9, 'T'), "9:->T"},
	    {splice(40, 1200), "40:1200"},
	};
	for (const Case& c : cases) {
		std::ostringstream os;
		os << c.e;
		EXPECT_EQ(os.str(), c.text);
	}
	EXPECT_EQ(show(EditList()), "");
	EXPECT_EQ(show(listOf({mm(1, 'A', 'C')})), "1:A>C");
	std::ostringstream os;
	Edit::print(os, listOf({mm(1, 'A', 'C'), splice(3, 50)}), '\t');
	EXPECT_EQ(os.str(), "1:A>C\t3:50");
}

TEST(Edit, InvertPossMirrorsAndRestores) {
	EditList l = listOf({mm(2, 'A', 'C'), readGap(5, 'G'), splice(7, 30)});
	const EditList orig = l;
	// A mismatch covers a character, so position 2 of 10 becomes 10 - 1 - 2 = 7. Read gaps and
	// splices lie between characters and become 10 - pos: 5 stays 5, and 7 becomes 3. The list is
	// reversed too, which keeps it ascending.
	Edit::invertPoss(l, 10, false);
	EXPECT_EQ(show(l), "3:30 5:G>- 7:A>C");
	EXPECT_EQ(l[1].pos2, 0x7fffffffu);
	Edit::invertPoss(l, 10, false);
	EXPECT_TRUE(l == orig);

	// A read gap at the end goes to the start; its pos2 is mirrored.
	EditList g = listOf({readGap(10, 'A')});
	g[0].pos2 = 0x80000000u;
	Edit::invertPoss(g, 10, false);
	EXPECT_EQ(g[0].pos, 0u);
	// A value and its mirror add up to 0xfffffffe: 0x80000000 becomes 0x7ffffffe, and the default
	// 0x7fffffff stays as it is.
	EXPECT_EQ(g[0].pos2, 0x7ffffffeu);

	// Only the portion moves; sorting afterwards restores read-gap-first order.
	EditList p = listOf({mm(0, 'A', 'C'), readGap(3, 'T'), mm(3, 'G', 'A'), mm(9, 'A', 'T')});
	// Start 1 and count 2 select the two edits at 3. With length 6 the gap stays at 6 - 3 = 3 and
	// the mismatch moves to 6 - 1 - 3 = 2, while the edits at 0 and 9 are untouched.
	Edit::invertPoss(p, 6, 1, 2, true);
	EXPECT_EQ(show(p), "0:A>C 2:G>A 3:T>- 9:A>T");
}

TEST(Edit, ClipLoAndClipHi) {
	EditList lo = listOf({mm(1, 'A', 'C'), readGap(3, 'G'), mm(5, 'T', 'A')});
	// Dropping 3 characters removes the mismatch at 1 and shifts the rest down by 3. The read gap
	// at exactly 3 survives at 0, ahead of the first remaining character.
	Edit::clipLo(lo, 10, 3);
	EXPECT_EQ(show(lo), "0:G>- 2:T>A");

	EditList hi = listOf({mm(2, 'A', 'C'), readGap(7, 'G'), mm(7, 'T', 'A'), splice(8, 20)});
	// Seven characters remain, at 0 to 6. A mismatch at 7 needs a character that is gone, but a
	// read gap at 7 sits at the new end and stays.
	Edit::clipHi(hi, 10, 3);
	EXPECT_EQ(show(hi), "2:A>C 7:G>-");

	EditList all = listOf({mm(0, 'A', 'C'), mm(1, 'A', 'C')});
	Edit::clipLo(all, 2, 2);
	EXPECT_EQ(all.size(), 0u);
	EditList none = listOf({mm(0, 'A', 'C')});
	Edit::clipHi(none, 5, 0);
	EXPECT_EQ(none.size(), 1u);
}

TEST(Edit, MergeAndNumGaps) {
	EditList dst = listOf({mm(2, 'A', 'C'), mm(9, 'A', 'C')});
	EditList src = listOf({readGap(2, 'T'), mm(5, 'G', 'T')});
	Edit::merge(dst, src);
	EXPECT_EQ(show(dst), "2:T>- 2:A>C 5:G>T 9:A>C");

	// The destination's read gap stays ahead of a source edit at its position.
	EditList d2 = listOf({readGap(4, 'A')});
	Edit::merge(d2, listOf({mm(4, 'C', 'G'), mm(6, 'C', 'G')}));
	EXPECT_EQ(show(d2), "4:A>- 4:C>G 6:C>G");

	EditList empty;
	Edit::merge(empty, src);
	EXPECT_TRUE(empty == src);

	EXPECT_EQ(Edit::numGaps(listOf({readGap(1, 'A'), splice(2, 5), refGap(3, 'C'), mm(4, 'A', 'C')})),
	          2u);
}

TEST(Edit, ToRefExamples) {
	struct Case {
		std::vector<Edit> edits;
		bool fw;
		size_t trim5, trim3;
		const char* ref;
	} cases[] = {
	    {{mm(1, 'T', 'C')}, true, 0, 0, "ATGT"},
	    {{readGap(2, 'A')}, true, 0, 0, "ACAGT"},
	    {{refGap(2, 'G')}, true, 0, 0, "ACT"},
	    {{}, true, 1, 1, "CG"},
	    {{}, true, 0, 0, "ACGT"},
	    {{splice(1, 100), splice(3, 7)}, true, 0, 0, "ACGT"},
	    {{mm(0, 'G', 'T')}, false, 0, 0, "ACGG"},
	};
	for (const Case& c : cases) {
		DnaStr read = dna("ACGT"), ref = dna("T");  // appended to, not cleared
		EditList l = listOf(c.edits);
		const EditList before = l;
		// Worked from ACGT: a read gap at 2 inserts its A before G, a reference gap at 2 drops the
		// G, and splices add nothing. With fw false positions count from the other end, so the
		// mismatch at 0 replaces the last T by G.
		Edit::toRef(read, l, ref, c.fw, c.trim5, c.trim3);
		EXPECT_EQ(letters(ref), std::string("T") + c.ref) << show(l);
		EXPECT_TRUE(l == before);
	}
}

// Random edit lists over a random read. The reference is built naively from
// a per-position plan; toRef must reproduce it forwards, and reproduce its
// reverse on the reversed read with the list taken from the other end.
TEST(Edit, ToRefAgreesWithNaiveBuildBothWays) {
	std::mt19937 rng(7);
	const char* ACGT = "ACGT";
	for (int iter = 0; iter < 300; iter++) {
		size_t L = 1 + rng() % 30;
		std::string rd;
		for (size_t i = 0; i < L; i++) rd.push_back(ACGT[rng() % 4]);
		// The trims may together take the whole read; then no edits are made and the expected
		// reference is empty.
		size_t t5 = rng() % 3 == 0 ? rng() % (L + 1) : 0;
		size_t t3 = rng() % 3 == 0 ? rng() % (L - t5 + 1) : 0;
		size_t A = L - t5 - t3;  // aligned length
		std::vector<Edit> v;
		std::string want;
		for (size_t p = 0; p < A; p++) {
			char q = rd[t5 + p];
			// No gap or splice before the first aligned character: mirrored it
			// would lie past the read's end, which a list may not hold.
			if (p > 0 && rng() % 6 == 0) {
				char g = ACGT[rng() % 4];
				v.push_back(readGap((uint32_t)p, g));
				want.push_back(g);
			}
			if (p > 0 && rng() % 8 == 0) v.push_back(splice((uint32_t)p, 1 + rng() % 50));
			int kind = rng() % 6;
			if (kind == 0) {
				// The offset of 1 to 3 modulo 4 can never land on q again: for q = 'C' (index 1)
				// and a draw of 2, index 4 % 4 = 0 gives 'A'.
				char r = ACGT[(strchr(ACGT, q) - ACGT + 1 + rng() % 3) % 4];
				v.push_back(mm((uint32_t)p, r, q));
				want.push_back(r);
			} else if (kind == 1) {
				v.push_back(refGap((uint32_t)p, q));
			} else {
				want.push_back(q);
			}
		}
		EditList l = listOf(v);
		ASSERT_TRUE(Edit::repOk(l, dna(rd), true, t5, t3));
		DnaStr ref;
		Edit::toRef(dna(rd), l, ref, true, t5, t3);
		ASSERT_EQ(letters(ref), want) << rd << " " << show(l);

		std::string rev(rd.rbegin(), rd.rend());
		DnaStr ref2;
		// The read is reversed, not complemented. With fw false trim5 is taken from its right end,
		// so the same edits and trims still describe the same characters.
		Edit::toRef(dna(rev), l, ref2, false, t5, t3);
		ASSERT_EQ(letters(ref2), std::string(want.rbegin(), want.rend())) << rd << " " << show(l);
		ASSERT_EQ(show(l), show(listOf(v)));  // restored after the inversions
	}
}

TEST(Edit, PrintQAlign) {
	struct Case {
		std::vector<Edit> edits;
		const char* text;
	} cases[] = {
	    {{readGap(2, 'T'), mm(3, 'A', 'T')}, ">AC-GT\n>|| | \n>ACTGA\n"},
	    {{}, ">ACGT\n>||||\n>ACGT\n"},
	    {{refGap(1, 'C')}, ">ACGT\n>| ||\n>A-GT\n"},
	};
	for (const Case& c : cases) {
		std::ostringstream os;
		Edit::printQAlign(os, ">", dna("ACGT"), listOf(c.edits));
		EXPECT_EQ(os.str(), c.text);
	}
	std::ostringstream plain, spl;
	Edit::printQAlign(plain, dna("AC"), EditList());
	EXPECT_EQ(plain.str(), "AC\n||\nAC\n");
	// Without checks a splice is drawn like a mismatch.
	Edit::printQAlignNoCheck(spl, dna("AC"), listOf({splice(1, 9)}));
	// The read's C is drawn as 'A' because the row takes the splice's own character.
	EXPECT_EQ(spl.str(), "AA\n| \nAA\n");
}

#ifndef NDEBUG
TEST(EditDeath, BrokenPreconditionsStop) {
	EXPECT_DEATH(Edit(5, 'A', 'A', EDIT_TYPE_MM, true), "");
	EXPECT_DEATH(Edit().isGap(), "");
	EXPECT_DEATH(Edit(1, 'A', 'C', EDIT_TYPE_MM, 10, SPL_FW, true), "");
	EditList l = listOf({mm(1, 'A', 'C')});  // read has G at 1, not C
	EXPECT_DEATH(Edit::repOk(l, dna("AGT")), "");
	EditList bad = listOf({mm(4, 'A', 'C')});
	// Length 4 allows mismatches at 0 to 3, so 4 has no mirror position.
	EXPECT_DEATH(Edit::invertPoss(bad, 4, false), "");
}
#endif

}  // namespace
