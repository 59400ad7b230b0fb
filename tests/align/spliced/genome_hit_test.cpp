// The genome hit record: the edit-list pool protocol, copying, comparison,
// the ungapped end pieces, gap normalisation and the consistency check; and
// the per-depth scratch lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "depth_lists.h"
#include "genome_hit_fixture.h"

namespace {

// Counts the nodes waiting in the pool's free list. Lists on loan to a hit are not linked there,
// so the count drops when a hit borrows one and rises when the hit is destroyed.
size_t freeNodes(const EditPool& pool) {
	size_t n = 0;
	for (const LinkedEListNode<EditList>* p = pool.head; p != nullptr; p = p->next) n++;
	return n;
}

}  // namespace

TEST(GenomeHit, FreshHitAndPoolProtocol) {
	Hit h;
	EXPECT_FALSE(h.fw());
	EXPECT_EQ(0xffffffffu, h.rdoff());
	EXPECT_EQ(0u, h.len());
	EXPECT_EQ(0xffffffffu, h.ref());
	EXPECT_EQ(0xffffffffu, h.refoff());
	EXPECT_EQ(std::numeric_limits<int64_t>::min(), h.score());
	EXPECT_EQ(1u, h.hitcount());
	EXPECT_FALSE(h.inited());

	SharedTempVars<uint32_t> sv;
	// Kept for its address alone, to see whether a second init reuses the same list.
	const EditList* firstList = nullptr;
	{
		// The inner block ends the lives of both hits while the pool is still alive, so the count
		// after it shows what their destructors returned.
		Hit a;
		EditList ed = editList({mmEdit(3, 'A', 'C'), spliceEdit(10, 100)});
		a.init(true, 5, 20, 1, 2, 0, 1000, sv, &ed, -6, 12.5);
		EXPECT_TRUE(a.inited());
		EXPECT_EQ(2u, a.edits().size());
		EXPECT_EQ(Coord(0, 1000, true), a.coord());
		firstList = &a.edits();
		a.hitcount()++;
		a.hitcount()++;
		EXPECT_EQ(3u, a.hitcount());

		Hit b(a);  // borrows its own list from the same pool
		EXPECT_NE(&a.edits(), &b.edits());
		EXPECT_TRUE(a == b);
		// The copy starts its own count at 1 instead of taking over the 3 of its source, while the
		// scores are copied.
		EXPECT_EQ(1u, b.hitcount());
		EXPECT_EQ(-6, b.score());
		EXPECT_EQ(12.5, b.splicescore());

		// Setting again keeps the list it holds.
		a.init(false, 0, 7, 0, 0, 0, 5, sv, nullptr, 0, 0.0);
		EXPECT_EQ(firstList, &a.edits());
		EXPECT_TRUE(a.edits().empty());
		EXPECT_EQ(1u, a.hitcount());
		// Self-assignment must not clear or return the list before copying from it; the length
		// read next would show a reset hit.
		a = a;
		EXPECT_EQ(7u, a.len());
		// Two hits hold two lists, so none is free. A second init that borrowed again, or a list
		// returned too early, would change this number.
		EXPECT_EQ(0u, freeNodes(sv.editPool));
	}
	// Both lists are back; the next hit takes the last one returned.
	EXPECT_EQ(2u, freeNodes(sv.editPool));
	Hit c;
	c.init(true, 0, 1, 0, 0, 0, 0, sv, nullptr, 0, 0.0);
	EXPECT_EQ(1u, freeNodes(sv.editPool));

	// A hit that never held a list releases nothing and copies as unset.
	Hit unset, copy(unset);
	EXPECT_FALSE(copy.inited());
	EXPECT_EQ(1u, freeNodes(sv.editPool));
}

// Growing the list moves hits to new storage, so edit lists are borrowed and returned many times
// along the way. The test checks that contents survive this and that no node is lost.
TEST(GenomeHit, ListOfHitsGrowsWithoutLosingEditsOrNodes) {
	SharedTempVars<uint32_t> sv;
	{
		EList<Hit> hits;
		for (uint32_t i = 0; i < 300; i++) {
			hits.expand();
			// This list dies at the end of the iteration, so the later checks pass only if init
			// copied the edits into the hit's own list.
			EditList ed = editList({mmEdit(i % 7, 'G', 'T')});
			hits.back().init(true, 0, 10, 0, 0, 0, i, sv, &ed, -(int64_t)i, 0.0);
		}
		for (uint32_t i = 0; i < 300; i++) {
			ASSERT_EQ(i, hits[i].refoff());
			ASSERT_EQ(1u, hits[i].edits().size());
			ASSERT_EQ(i % 7, hits[i].edits()[0].pos);
		}
	}
	// Every node came back: as many as the most lists alive at once.
	const size_t back = freeNodes(sv.editPool);
	// The 300 hits were alive together and each held a list, so at least 300 nodes exist. Growth
	// can push the peak higher, because old and new hits may coexist, which is why this is a lower
	// bound.
	EXPECT_GE(back, 300u);
	{
		// The same growth pattern again needs no more lists at once than before, so the free count
		// must come back to exactly the same number.
		EList<Hit> again;
		for (uint32_t i = 0; i < 300; i++) {
			again.expand();
			again.back().init(true, 0, 10, 0, 0, 0, i, sv, nullptr, 0, 0.0);
		}
	}
	EXPECT_EQ(back, freeNodes(sv.editPool));  // a warm pool allocates no more
}

TEST(GenomeHit, EqualityIgnoresScoresAndCounts) {
	SharedTempVars<uint32_t> sv;
	const Edit mm = mmEdit(4, 'A', 'G');
	const Edit spl = spliceEdit(10, 100, SPL_FW, 7, 9);
	EditList ed = editList({mm, spl});
	Hit a, b;
	a.init(true, 2, 30, 0, 0, 1, 500, sv, &ed, -5, 10.0);
	// Same placement and edits as the first hit but other scores, and the next line changes the
	// hit count too. Equality must ignore all three.
	b.init(true, 2, 30, 0, 0, 1, 500, sv, &ed, -50, 99.0);
	b.hitcount()++;
	EXPECT_TRUE(a == b);
	EXPECT_TRUE(a.contains(b) && b.contains(a));
	// Neither the mismatch nor the splice counts as a gap, and neither involves an N.
	EXPECT_EQ(0u, a.ns());
	EXPECT_EQ(0u, a.ngaps());
	struct Change {
		const char* name;
		bool fw;
		uint32_t rdoff, len, trim5, trim3, tidx, toff;
		std::vector<Edit> edits;
	};
	// Each row departs from the first hit in one respect and is built with the same scores, so a
	// failed comparison points to the field named in the row. The last two differ only in a
	// junction code, which must count even though position and intron length agree.
	const Change changes[] = {
	    {"strand", false, 2, 30, 0, 0, 1, 500, {mm, spl}},
	    {"read offset", true, 3, 30, 0, 0, 1, 500, {mm, spl}},
	    {"length", true, 2, 31, 0, 0, 1, 500, {mm, spl}},
	    {"trim5", true, 2, 30, 1, 0, 1, 500, {mm, spl}},
	    {"trim3", true, 2, 30, 0, 1, 1, 500, {mm, spl}},
	    {"reference", true, 2, 30, 0, 0, 0, 500, {mm, spl}},
	    {"offset", true, 2, 30, 0, 0, 1, 501, {mm, spl}},
	    {"edit", true, 2, 30, 0, 0, 1, 500, {mmEdit(4, 'C', 'G'), spl}},
	    {"more edits", true, 2, 30, 0, 0, 1, 500, {mm, mmEdit(5, 'A', 'G'), spl}},
	    {"no edits", true, 2, 30, 0, 0, 1, 500, {}},
	    {"donor code", true, 2, 30, 0, 0, 1, 500, {mm, spliceEdit(10, 100, SPL_FW, 8, 9)}},
	    {"acceptor code", true, 2, 30, 0, 0, 1, 500, {mm, spliceEdit(10, 100, SPL_FW, 7, 8)}},
	};
	for (const Change& c : changes) {
		EditList e = editList(c.edits);
		Hit x;
		x.init(c.fw, c.rdoff, c.len, c.trim5, c.trim3, c.tidx, c.toff, sv, &e, -5, 10.0);
		EXPECT_FALSE(a == x) << c.name;
		EXPECT_FALSE(a.contains(x)) << c.name;
	}
}

TEST(GenomeHit, EndPiecesAndRightEnd) {
	SharedTempVars<uint32_t> sv;
	struct Case {
		const char* name;
		uint32_t rdoff, len, toff;
		std::vector<Edit> edits;
		uint32_t rightOff;
		uint32_t lOff, lLen, lToff;  // getLeft
		uint32_t rOff, rLen, rToff;  // getRight
	};
	// The right end is offset + length + read gaps - reference gaps + introns, for example 1000 +
	// 50 + 1 + 500 = 1551. Mismatches do not end a piece; the first gap or splice ends the left
	// one and the last starts the right one. After a reference gap at 10 the right piece starts at
	// read 11 but reference 110, since the inserted base uses no reference. After two splices it
	// starts at read 1 + 40 = 41 and reference 10 + 40 + 300 = 350.
	const Case cases[] = {
	    {"no edits", 4, 30, 100, {}, 130, 4, 30, 100, 4, 30, 100},
	    {"mismatches only", 0, 30, 100, {mmEdit(3, 'A', 'C'), mmEdit(20, 'G', 'T')}, 130, 0, 30, 100, 0, 30, 100},
	    {"reference gap", 0, 30, 100, {refGapEdit(10, 'A')}, 129, 0, 10, 100, 11, 19, 110},
	    {"read gaps", 2, 30, 100, {readGapEdit(10, 'A'), readGapEdit(10, 'C')}, 132, 2, 10, 100, 12, 20, 112},
	    {"splice and read gap", 0, 50, 1000, {spliceEdit(20, 500), readGapEdit(35, 'T')}, 1551, 0, 20, 1000, 35, 15, 1536},
	    {"two splices", 1, 60, 10, {spliceEdit(15, 100), mmEdit(30, 'A', 'C'), spliceEdit(40, 200)}, 370, 1, 15, 10, 41, 20, 350},
	};
	for (const Case& c : cases) {
		EditList ed = editList(c.edits);
		Hit h;
		h.init(true, c.rdoff, c.len, 0, 0, 0, c.toff, sv, &ed, 0, 0.0);
		EXPECT_EQ(c.rightOff, h.getRightOff()) << c.name;
		uint32_t r, l, t;
		h.getLeft(r, l, t);
		EXPECT_EQ(c.lOff, r) << c.name;
		EXPECT_EQ(c.lLen, l) << c.name;
		EXPECT_EQ(c.lToff, t) << c.name;
		h.getRight(r, l, t);
		EXPECT_EQ(c.rOff, r) << c.name;
		EXPECT_EQ(c.rLen, l) << c.name;
		EXPECT_EQ(c.rToff, t) << c.name;
	}
}

TEST(GenomeHit, EndPieceMismatchScores) {
	// Qualities '5' (Phred 20, penalty 4) on the left, 'I' (40, penalty 6)
	// on the right; a read N costs the mismatch penalty, a reference N
	// nothing.
	Scoring sc = defaultScoring();
	Read rd;
	makeRead(rd, std::string(20, 'A') + "N" + std::string(19, 'C'),
	         std::string(20, '5') + std::string(20, 'I'));
	SharedTempVars<uint32_t> sv;
	EditList ed = editList({mmEdit(2, 'C', 'A'), mmEdit(5, 'N', 'A'), spliceEdit(10, 300), mmEdit(20, 'A', 'N'),
	                    mmEdit(30, 'G', 'C')});
	Hit h;
	h.init(true, 0, 40, 0, 0, 0, 0, sv, &ed, 0, 0.0);
	uint32_t r, l, t;
	// Starts at 1 so that a score added to the old value would show as -3. The second call
	// likewise starts from -4 and must give -12, not -16.
	int64_t s = 1;
	h.getLeft(r, l, t, &s, &rd, &sc);
	EXPECT_EQ(10u, l);
	// Bases 0 to 9 hold a mismatch at quality 20, which costs 4, and one against a reference N,
	// which costs nothing.
	EXPECT_EQ(-4, s);
	h.getRight(r, l, t, &s, &rd, &sc);
	EXPECT_EQ(10u, r);
	EXPECT_EQ(30u, l);
	// The read N at 20 and the mismatch at 30 cost 6 each. The right piece begins at the splice,
	// so the edits before it are not counted again.
	EXPECT_EQ(-12, s);

	// On the reverse strand the hit reads patRc and the reversed qualities.
	Read rc;
	makeRead(rc, revcomp(std::string(20, 'A') + std::string(20, 'C')),
	         std::string(20, 'I') + std::string(20, '5'));
	// On the hit's strand, base 2 has quality '5' and costs 4. Taking the qualities in the order
	// given would find 'I' there and cost 6.
	EditList one = editList({mmEdit(2, 'C', 'A')});
	Hit back;
	back.init(false, 0, 40, 0, 0, 0, 0, sv, &one, 0, 0.0);
	back.getLeft(r, l, t, &s, &rc, &sc);
	EXPECT_EQ(-4, s);
}

TEST(GenomeHit, LeftAlignSlidesRunsToTheirLeftmostPlace) {
	struct Case {
		const char* name;
		std::string read;  // hit bases from rdoff 0
		std::vector<Edit> before, after;
	};
	// A run moves one place left while the base before it equals its last letter, and that letter
	// then becomes its first. In GGGAATCTAC the run CT at 6 has T before it and becomes TC at 5;
	// the A at 4 differs from C, so it stops. The AC deletion at 8 makes seven such steps down to
	// 1 and ends as CA. Position 0 is never taken, and a neighbouring edit also stops a run.
	const Case cases[] = {
	    {"read gap stops above the previous edit", "CGAAAAACGT",
	     {mmEdit(1, 'A', 'G'), readGapEdit(5, 'A')}, {mmEdit(1, 'A', 'G'), readGapEdit(2, 'A')}},
	    {"read gap never reaches position 0", "AAAAAACGTT", {readGapEdit(5, 'A')}, {readGapEdit(1, 'A')}},
	    {"reference-gap run rotates its letters", "GGGAATCTAC",
	     {refGapEdit(6, 'C'), refGapEdit(7, 'T')}, {refGapEdit(5, 'T'), refGapEdit(6, 'C')}},
	    {"two-base deletion in a dinucleotide repeat", "GCACACACTT",
	     {readGapEdit(8, 'A'), readGapEdit(8, 'C')}, {readGapEdit(1, 'C'), readGapEdit(1, 'A')}},
	    {"different base holds it", "ACGTACGTAC", {readGapEdit(5, 'G')}, {readGapEdit(5, 'G')}},
	    {"splices stay", "AAAAAAAAAA", {spliceEdit(5, 100)}, {spliceEdit(5, 100)}},
	    {"each run on its own", "CAAAAGTTTTC",
	     {readGapEdit(4, 'A'), mmEdit(5, 'C', 'G'), refGapEdit(9, 'T')},
	     {readGapEdit(1, 'A'), mmEdit(5, 'C', 'G'), refGapEdit(6, 'T')}},
	};
	SharedTempVars<uint32_t> sv;
	for (const Case& c : cases) {
		Read rd;
		makeRead(rd, c.read);
		EditList ed = editList(c.before);
		Hit h;
		h.init(true, 0, (uint32_t)c.read.size(), 0, 0, 0, 0, sv, &ed, 0, 0.0);
		h.leftAlign(rd);
		// Asserted because the loop below indexes both lists with the same counter.
		ASSERT_EQ(c.after.size(), h.edits().size()) << c.name;
		for (size_t i = 0; i < c.after.size(); i++) {
			EXPECT_TRUE(c.after[i] == h.edits()[i]) << c.name << " edit " << i << ": " << h.edits()[i];
		}
		// Only the edits move; the hit must keep its place on the reference and its length.
		EXPECT_EQ(0u, h.refoff());
		EXPECT_EQ(c.read.size(), h.len());
	}
}

TEST(GenomeHit, LeftAlignReadsTheHitsStrandAndOffset) {
	// Hit on the reverse strand from read offset 3: its bases are patRc[3..].
	const std::string onStrand = "TTTGCAAAAT";
	Read rd;
	// The read is stored as the reverse complement, so its patRc equals the string above, which is
	// what a hit on the reverse strand compares with.
	makeRead(rd, revcomp(onStrand));
	SharedTempVars<uint32_t> sv;
	EditList ed = editList({readGapEdit(5, 'A')});  // hit position 5 is strand position 8
	Hit h;
	h.init(false, 3, 7, 0, 0, 0, 0, sv, &ed, 0, 0.0);
	h.leftAlign(rd);
	// The hit's own bases are GCAAAAT, so the gap slides from 5 to 2 and the C at 1 holds it.
	// Ignoring the offset would put C before the gap and leave it at 5; reading the forward strand
	// would stop it at 4.
	EXPECT_EQ(2u, h.edits()[0].pos);  // strand positions 5-8 hold the A run
}

TEST(GenomeHit, ConsistencyCheck) {
	//                  0         1         2         3
	//                  0123456789012345678901234567890123456789
	const std::string g = "ACGTTGCAAGGCTTAACCGGNNNNNACGATCGATCGGATC";
	TestGenome genome({{"g", g}});
	const BitPairReference& ref = genome.ref();
	SharedTempVars<uint32_t> sv;
	struct Case {
		const char* name;
		std::string read;
		uint32_t rdoff, len, toff;
		std::vector<Edit> edits;
		bool ok;
	};
	// The check rebuilds the reference from the read and the edits and compares it with the
	// genome. In the splice row ACGT covers 0 to 3 and GATCG resumes at 4 + 23 = 27. A read N on a
	// reference N needs no edit, but a called base there does. A hit of 6 bases from 35 would need
	// 41 of the 40 reference bases. A splice at position 0 fails because no base lies before it.
	const Case cases[] = {
	    {"exact", "GTTGCAAG", 0, 8, 2, {}, true},
	    {"mismatch", "GTAGCAAG", 0, 8, 2, {mmEdit(2, 'T', 'A')}, true},
	    {"mismatch with a wrong letter", "GTAGCAAG", 0, 8, 2, {mmEdit(2, 'G', 'A')}, false},
	    {"unrecorded difference", "GTAGCAAG", 0, 8, 2, {}, false},
	    {"read gap", "GTTCAAG", 0, 7, 2, {readGapEdit(3, 'G')}, true},
	    {"reference gap", "GTTGGCAAG", 0, 9, 2, {refGapEdit(4, 'G')}, true},
	    {"splice", "ACGTGATCG", 0, 9, 0, {spliceEdit(4, 23)}, true},
	    {"splice at the start", "ACGT", 0, 4, 0, {spliceEdit(0, 3)}, false},
	    {"read N on reference N", "CGGNNN", 0, 6, 17, {}, true},
	    {"read A on reference N", "CGGNNA", 0, 6, 17, {mmEdit(5, 'N', 'A')}, true},
	    {"offset into the read", "xxGTTG", 2, 4, 2, {}, true},
	    {"edit beyond the hit", "GTTGCAAG", 0, 8, 2, {mmEdit(8, 'A', 'G')}, false},
	    {"edits out of order", "GTAGCTAG", 0, 8, 2, {mmEdit(5, 'A', 'T'), mmEdit(2, 'T', 'A')}, false},
	    {"past the reference end", "GGATCA", 0, 6, 35, {}, false},
	    {"read shorter than the hit", "GTTG", 0, 8, 2, {}, false},
	};
	for (const Case& c : cases) {
		Read rd;
		std::string bases = c.read;
		for (char& ch : bases) {
			// An x marks a base before the hit's read offset. Any valid letter will do there,
			// since the check must look only at the bases the hit covers.
			if (ch == 'x') ch = 'A';
		}
		makeRead(rd, bases);
		EditList ed = editList(c.edits);
		Hit h;
		h.init(true, c.rdoff, c.len, 0, 0, 0, c.toff, sv, &ed, 0, 0.0);
		EXPECT_EQ(c.ok, h.repOk(rd, ref)) << c.name;
	}
	Hit unset;
	Read rd;
	makeRead(rd, "ACGT");
	// A hit that was never set has no edit list or placement to compare, and must be reported as
	// inconsistent instead of being followed.
	EXPECT_FALSE(unset.repOk(rd, ref));
}

TEST(DepthLists, ListsKeepTheirAddressesWhileDepthsAreAdded) {
	DepthLists<Coord> lists;
	lists.ensureDepth(0);
	// This reference is held while 499 more depths are added, as a caller working at one depth may
	// do while deeper ones are created. If growth moved the lists, it would dangle.
	EList<Coord>& top = lists[0];
	top.push_back(Coord(1, 2, true));
	std::vector<EList<Coord>*> seen;
	for (size_t d = 1; d < 500; d++) {
		lists.ensureDepth(d);
		lists[d].push_back(Coord(0, (int64_t)d, false));
		seen.push_back(&lists[d]);
	}
	EXPECT_EQ(500u, lists.size());
	EXPECT_EQ(&top, &lists[0]);
	EXPECT_EQ(Coord(1, 2, true), top[0]);
	for (size_t d = 1; d < 500; d++) {
		// Checks both the address noted when the depth was added and the contents, so a list that
		// was copied elsewhere and one that was emptied would each be caught.
		EXPECT_EQ(seen[d - 1], &lists[d]);
		EXPECT_EQ((int64_t)d, lists[d][0].off());
	}
	// Asking for a depth that already exists must neither add lists nor drop the deeper ones.
	lists.ensureDepth(10);  // nothing to add
	EXPECT_EQ(500u, lists.size());
}
