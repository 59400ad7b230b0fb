// Backtrace candidates: their try order against a sorted oracle, and the
// bounded per-diagonal bins against a model that keeps each bin's entries
// in rank order.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "sw_candidates.h"

namespace {

std::tuple<int64_t, size_t, size_t> key(const DpBtCandidate& c) {
	return std::make_tuple(c.score, c.row, c.col);
}

TEST(DpBtCandidate, WorkedOrderAndEquality) {
	EList<DpBtCandidate> l;
	l.push_back(DpBtCandidate(3, 5, 10));
	l.push_back(DpBtCandidate(4, 1, 10));
	l.push_back(DpBtCandidate(0, 0, 12));
	l.sort();
	EXPECT_EQ(DpBtCandidate(0, 0, 12), l[0]);
	EXPECT_EQ(DpBtCandidate(4, 1, 10), l[1]);
	EXPECT_EQ(DpBtCandidate(3, 5, 10), l[2]);

	DpBtCandidate a(2, 3, -7), b(2, 3, -7);
	b.fate = BT_CAND_FATE_FAILED;
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a < b);
	EXPECT_FALSE(a > b);
	EXPECT_EQ(BT_CAND_FATE_UNTRIED, a.fate);
}

// Sorting with operator< puts the highest score first, then the higher row,
// then the higher column; a > b exactly when b < a. Scores are signed.
TEST(DpBtCandidate, SortMatchesOracleOrder) {
	std::mt19937 rng(11);
	for (int trial = 0; trial < 20; trial++) {
		EList<DpBtCandidate> l;
		std::vector<DpBtCandidate> v;
		for (int i = 0; i < 200; i++) {
			DpBtCandidate c(rng() % 6, rng() % 6, (int64_t)(rng() % 9) - 4);
			l.push_back(c);
			v.push_back(c);
		}
		l.sort();
		std::sort(v.begin(), v.end(), [](const DpBtCandidate& x, const DpBtCandidate& y) {
			return key(x) > key(y);
		});
		for (size_t i = 0; i < v.size(); i++) ASSERT_EQ(key(v[i]), key(l[i])) << i;
		for (size_t i = 0; i + 1 < v.size(); i++) {
			for (size_t j = i + 1; j < std::min(v.size(), i + 4); j++) {
				ASSERT_EQ(v[i] > v[j], v[j] < v[i]);
				ASSERT_EQ(v[j] > v[i], v[i] < v[j]);
			}
		}
	}
}

TEST(NBest, WorkedBinKeepsBestRanked) {
	NBest<DpBtCandidate> nb;
	nb.init(1, 2);
	EXPECT_TRUE(nb.empty());
	EXPECT_TRUE(nb.add(0, DpBtCandidate(0, 0, 5)));
	EXPECT_TRUE(nb.add(0, DpBtCandidate(0, 0, 7)));
	EXPECT_FALSE(nb.add(0, DpBtCandidate(0, 0, 3)));
	EXPECT_TRUE(nb.add(0, DpBtCandidate(0, 0, 9)));
	EXPECT_FALSE(nb.empty());
	EList<DpBtCandidate> out;
	out.push_back(DpBtCandidate(9, 9, 99));  // dump appends
	nb.dump(out);
	ASSERT_EQ(3u, out.size());
	EXPECT_EQ(9, out[1].score);
	EXPECT_EQ(7, out[2].score);

	// Re-initialised over stale slots: nothing is read back.
	nb.init(1, 2);
	EXPECT_TRUE(nb.empty());
	out.clear();
	nb.dump(out);
	EXPECT_TRUE(out.empty());
	// Equal entries go after their equals while there is room.
	DpBtCandidate c(1, 2, 4);
	c.fate = 0;
	EXPECT_TRUE(nb.add(0, c));
	DpBtCandidate d(1, 2, 4);
	d.fate = BT_CAND_FATE_SUCCEEDED;  // marks the second copy
	EXPECT_TRUE(nb.add(0, d));
	nb.dump(out);
	ASSERT_EQ(2u, out.size());
	EXPECT_EQ(0, out[0].fate);
	EXPECT_EQ(BT_CAND_FATE_SUCCEEDED, out[1].fate);
	// A full bin refuses an entry equal to its lowest-ranked one.
	EXPECT_FALSE(nb.add(0, DpBtCandidate(1, 2, 4)));
}

// Offers to many diagonals, as the checkpointing fills make them, against
// a model: each bin a list best first, an offer inserted after its equals
// and the list cut back to perBin.
TEST(NBest, DiagonalBinsMatchModel) {
	std::mt19937 rng(5);
	NBest<DpBtCandidate> nb;
	for (size_t perBin : {size_t(1), size_t(2), size_t(3)}) {
		const size_t rows = 7, cols = 9, nbins = rows + cols - 1;
		// Reused across fills: the second init runs over old slots.
		for (int fill = 0; fill < 3; fill++) {
			nb.init(nbins, perBin);
			std::vector<std::vector<DpBtCandidate>> model(nbins);
			for (int i = 0; i < 400; i++) {
				size_t r = rng() % rows, c = rng() % cols;
				DpBtCandidate o(r, c, (int64_t)(rng() % 7) - 3);
				o.fate = i;  // identifies the offer
				size_t bin = (rows - 1 - r) + c;
				std::vector<DpBtCandidate>& b = model[bin];
				auto pos = std::upper_bound(b.begin(), b.end(), o,
				                            [](const DpBtCandidate& x, const DpBtCandidate& y) {
					                            return key(x) > key(y);
				                            });
				bool expect = !(b.size() == perBin && pos == b.end());
				if (expect) {
					b.insert(pos, o);
					if (b.size() > perBin) b.pop_back();
				}
				ASSERT_EQ(expect, nb.add(bin, o)) << "offer " << i;
			}
			EList<DpBtCandidate> out;
			nb.dump(out);
			size_t k = 0;
			for (size_t bin = 0; bin < nbins; bin++) {
				for (const DpBtCandidate& e : model[bin]) {
					ASSERT_LT(k, out.size());
					EXPECT_EQ(e, out[k]);
					EXPECT_EQ(e.fate, out[k].fate);
					k++;
				}
			}
			EXPECT_EQ(k, out.size());
		}
	}
}

}  // namespace
