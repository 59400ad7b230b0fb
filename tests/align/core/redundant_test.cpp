#include <gtest/gtest.h>

#include "redundant.h"

namespace {

struct RedFixture : testing::Test {
	AlnRes make(int64_t off, bool fw, size_t rows, std::vector<Edit> edits, int64_t ref = 0) {
		EditList ed;
		for (const Edit& e : edits) ed.push_back(e);
		AlnRes r;
		r.init(rows, AlnScore(-1, 0, 0, 0), &ed, 0, ed.size(), nullptr, 0, 0,
		       Coord(ref, off, fw), 1000, &pool, -1, -1, -1, 0, -1, -1, false, 0,
		       0, false, 0, 0);
		return r;
	}
	EditPool pool;
};

}  // namespace

TEST_F(RedFixture, CellsFollowGaps) {
	RedundantAlns red;
	red.init(10);
	AlnRes plain = make(100, true, 3, {});
	red.add(plain);
	EXPECT_TRUE(red.overlap(plain));
	AlnRes shifted = make(101, true, 3, {});
	EXPECT_FALSE(red.overlap(shifted));
	AlnRes otherStrand = make(100, false, 3, {});
	EXPECT_FALSE(red.overlap(otherStrand));
	AlnRes otherRef = make(100, true, 3, {}, 1);
	EXPECT_FALSE(red.overlap(otherRef));

	// A read gap before row 1: row 0 spans 100-101, row 1 sits at 102, so the
	// diagonal starting at 101 meets it at row 1 (column 102).
	RedundantAlns g;
	g.init(10);
	AlnRes gapped = make(100, true, 3, {Edit(1, 'A', '-', 1, true)});
	g.add(gapped);
	EXPECT_TRUE(g.overlap(shifted));
	AlnRes diag99 = make(99, true, 3, {});  // (99,0) (100,1) (101,2)
	EXPECT_FALSE(g.overlap(diag99));

	// A reference gap at row 1: rows 1 and 2 share column 101, so the
	// diagonal starting at 100 meets it at row 1 only; the one starting at 99
	// meets it at row 2 (column 101).
	RedundantAlns r;
	r.init(10);
	AlnRes refGapped = make(100, true, 3, {Edit(1, '-', 'G', 2, true)});
	r.add(refGapped);
	EXPECT_TRUE(r.overlap(diag99));
	AlnRes diag101 = make(101, true, 3, {});  // (101,0) (102,1) (103,2)
	EXPECT_FALSE(r.overlap(diag101));

	// Reverse-strand results are walked in reference order and left intact.
	RedundantAlns rv;
	rv.init(10);
	AlnRes rc = make(100, false, 5, {Edit(1, 'A', 'C', 3, true)});
	rv.add(rc);
	EXPECT_TRUE(rv.overlap(rc));
	EXPECT_EQ(1u, rc.ned()[0].pos);
}
