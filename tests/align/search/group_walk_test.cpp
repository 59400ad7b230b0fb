// The group walk against the suffix arrays of naively written indexes: every
// element of ranges from patterns and of arbitrary row ranges, in several
// request orders and with both counting paths, for the global (32-bit) and
// a local (16-bit) index; single rows, the $ row, prefilled slots, warm reuse
// without allocation, and a damaged index that must not loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "group_walk.h"
#include "index/index_test_util.h"
#include "reference.h"

namespace {

// The per-read counter the walk adds to.
struct ReadCounters {
	uint64_t countZf = 0;
};

// One set of walk objects, reused for every range like the aligner does.
template <typename T>
struct Walker {
	typedef EListSlice<T, 16> Slice;
	static constexpr T ALL = std::numeric_limits<T>::max();

	Walker() : slots(GW_CAT), gws(GW_CAT) {}

	void start(const Ebwt<T>& e, const BitPairReference& ref, uint32_t top, size_t n, size_t len) {
		slots.resize(n);
		slots.fill(ALL);
		range.init(top, len, Slice(slots, 0, n));
		gw.init(e, ref, range, rnd, met);
	}

	bool get(const Ebwt<T>& e, const BitPairReference& ref, T elt, WalkResult<T>& res) {
		return gw.advanceElement(elt, e, ref, range, gws, res, met, prm);
	}

	void resetCounters() {
		met.reset();
		prm.countZf = 0;
	}

	EList<T, 16> slots;
	SARangeWithOffs<Slice> range;
	GroupWalk2S<T> gw;
	GroupWalkState<T> gws;
	WalkMetrics met;
	ReadCounters prm;
	RandomSource rnd;
};

struct RangeCase {
	uint32_t top;
	uint32_t n;
	std::vector<uint32_t> order;  // request order of the elements
};

class GroupWalkTest : public IndexDirTest {
protected:
	void SetUp() override {
		IndexDirTest::SetUp();
		// The walk takes the packed reference but never reads it.
		ref_.reset(new BitPairReference(base("none")));
	}
	void TearDown() override {
		ref_.reset();
		IndexDirTest::TearDown();
	}

	// A global index over one reference, without local windows.
	std::unique_ptr<Ebwt<uint32_t> > writeGlobal(const std::string& seq, int offRate,
	                                             naive::Written& w) {
		naive::Options opt;
		opt.offRate = offRate;
		opt.ftabChars = 4;
		opt.locals = false;
		w = naive::writeIndex(base(), {{"r", seq}}, opt);
		return loadGlobal(base());
	}

	std::unique_ptr<BitPairReference> ref_;
};

// Row of each text offset.
std::vector<uint32_t> rowsByOffset(const naive::Image& im) {
	std::vector<uint32_t> rowOf(im.sa.size());
	for (uint32_t r = 0; r < im.sa.size(); r++) rowOf[im.sa[r]] = r;
	return rowOf;
}

// Rows whose suffix starts with text[from, from + len).
std::pair<uint32_t, uint32_t> patternRange(const naive::Image& im, uint32_t from, uint32_t len) {
	const uint32_t n = (uint32_t)im.text.size();
	uint32_t lo = 0, hi = 0;
	bool found = false;
	for (uint32_t r = 0; r < im.sa.size(); r++) {
		const uint32_t s = im.sa[r];
		bool match = s + len <= n;
		for (uint32_t k = 0; match && k < len; k++) match = im.text[s + k] == im.text[from + k];
		if (match) {
			if (!found) lo = r;
			found = true;
			hi = r + 1;
		} else if (found) {
			break;
		}
	}
	return std::make_pair(lo, hi);
}

// Arbitrary ranges stop before the last row (the empty suffix), which no
// search yields and whose bottom locus the range LF map does not accept.
std::vector<RangeCase> makeRanges(const naive::Image& im, uint32_t perSide, std::mt19937& rng) {
	const uint32_t rows = (uint32_t)im.sa.size() - 1;
	const uint32_t n = (uint32_t)im.text.size();
	std::vector<std::pair<uint32_t, uint32_t> > spans;
	for (int i = 0; i < 40 && n > 0; i++) {
		const uint32_t len = 1 + rng() % std::min<uint32_t>(10, n);
		spans.push_back(patternRange(im, rng() % (n - len + 1), len));
	}
	for (int i = 0; i < 40; i++) {
		if (rows == 0) break;
		const uint32_t top = rng() % rows;
		const uint32_t cap = i % 4 == 0 ? 3 * perSide : 12;
		spans.push_back(std::make_pair(top, std::min(rows, top + 1 + (uint32_t)(rng() % cap))));
	}
	if (rows <= 4000) spans.push_back(std::make_pair(0u, rows));
	std::vector<RangeCase> out;
	for (const auto& s : spans) {
		RangeCase c{s.first, s.second - s.first, {}};
		for (uint32_t k = 0; k < c.n; k++) c.order.push_back(k);
		out.push_back(c);
		std::shuffle(c.order.begin(), c.order.end(), rng);
		out.push_back(c);
	}
	return out;
}

// Resolves every case and checks each delivered offset against the suffix
// array, and the counters the walk keeps.
template <typename T>
void walkCases(const Ebwt<T>& e, const BitPairReference& ref, const naive::Image& im,
               Walker<T>& wk, const std::vector<RangeCase>& cases) {
	for (const RangeCase& c : cases) {
		wk.resetCounters();
		wk.start(e, ref, c.top, c.n, 17);
		for (uint32_t k : c.order) {
			WalkResult<T> res;
			ASSERT_TRUE(wk.get(e, ref, (T)k, res));
			ASSERT_EQ(res.textOffset, (T)im.sa[c.top + k]) << "row " << c.top + k;
			ASSERT_EQ(wk.slots[k], res.textOffset);
			ASSERT_EQ(res.bwRow, (T)(c.top + k));
			ASSERT_EQ(res.origin.element, (T)k);
			ASSERT_EQ(res.origin.length, (T)17);
			ASSERT_EQ(res.origin.originIndex, (T)0);
			ASSERT_FALSE(res.origin.originForward);
		}
		ASSERT_TRUE(wk.gw.done());
		// Every slot is set by exactly one resolution; every request is a report.
		ASSERT_EQ(wk.met.resolves, c.n);
		ASSERT_EQ(wk.met.reports, c.n);
		ASSERT_EQ(wk.met.bwOps, wk.prm.countZf);
		ASSERT_LE(wk.met.branches, wk.met.bwOps);
		if (e.eh().offRate() == 0) {
			ASSERT_EQ(wk.met.bwOps, 0u);
		}
	}
}

// Both counting paths; then the same cases twice more on the warm objects.
// The second pass may still grow the maps of states that moved when the
// state list grew during the first; the third must not allocate at all.
template <typename T>
void checkAgainstSuffixArray(Ebwt<T>& e, const BitPairReference& ref, const naive::Image& im,
                             std::mt19937& rng) {
	const uint64_t before = gMemTally.total(GW_CAT);
	const std::vector<RangeCase> cases = makeRanges(im, e.eh()._sideBwtLen, rng);
	const bool hasPopcnt = ProcessorSupport().POPCNTenabled();
	for (int path = 0; path < (hasPopcnt ? 2 : 1); path++) {
		SCOPED_TRACE(path == 1 ? "popcount" : "table");
		e._popcntEnabled = path == 1;
		Walker<T> wk;
		walkCases(e, ref, im, wk, cases);
		EXPECT_GT(gMemTally.total(GW_CAT), before);
		walkCases(e, ref, im, wk, cases);
		const uint64_t warm = gMemTally.total(GW_CAT);
		walkCases(e, ref, im, wk, cases);
		EXPECT_EQ(gMemTally.total(GW_CAT), warm) << "a warm walk allocated";
	}
	e._popcntEnabled = hasPopcnt;
	EXPECT_EQ(gMemTally.total(GW_CAT), before);
}

struct Shape {
	uint32_t len;
	int offRate;
};

// Readable names for the cases, in test names and in ctest's list.
std::string shapeName(const Shape& s) {
	return "len" + std::to_string(s.len) + "_offrate" + std::to_string(s.offRate);
}
void PrintTo(const Shape& s, std::ostream* os) { *os << shapeName(s); }

class GlobalWalkTest : public GroupWalkTest, public testing::WithParamInterface<Shape> {};

// Every row sampled, dense and sparse samples, texts across side ends.
INSTANTIATE_TEST_SUITE_P(Shapes, GlobalWalkTest,
                         testing::Values(Shape{1, 0}, Shape{60, 0}, Shape{191, 2}, Shape{700, 4},
                                         Shape{3000, 6}, Shape{500, 12}),
                         [](const testing::TestParamInfo<Shape>& i) { return shapeName(i.param); });

TEST_P(GlobalWalkTest, EveryElementMatchesSuffixArray) {
	const Shape s = GetParam();
	std::mt19937 rng(s.len * 31 + s.offRate);
	naive::Written w;
	auto e = writeGlobal(randomSeq(rng, s.len), s.offRate, w);
	checkAgainstSuffixArray(*e, *ref_, w.global, rng);
}

// A full-size window and the short last window of one reference.
TEST_F(GroupWalkTest, LocalWindowsMatchSuffixArray) {
	std::mt19937 rng(5);
	naive::Options opt;
	opt.offRate = 4;
	opt.localOffRate = 5;
	opt.ftabChars = 6;
	const naive::Written w = naive::writeIndex(base(), {{"r", randomSeq(rng, 70000)}}, opt);
	auto h = loadHier(base());
	ASSERT_EQ(h->_localEbwts[0].size(), 2u);
	for (size_t k = 0; k < 2; k++) {
		SCOPED_TRACE(k);
		LocalEbwt<>& le = *h->_localEbwts[0][k];
		ASSERT_EQ(le.eh()._len, (uint16_t)w.windows[k].text.size());
		checkAgainstSuffixArray<uint16_t>(le, *ref_, w.windows[k], rng);
	}
}

// A one-row range takes exactly as many single-row steps as separate its
// row from the nearest sampled row (or the $ row) to the left in the text.
TEST_F(GroupWalkTest, SingleRowsStepToNearestSample) {
	std::mt19937 rng(9);
	naive::Written w;
	auto e = writeGlobal(randomSeq(rng, 300), 3, w);
	const naive::Image& im = w.global;
	const std::vector<uint32_t> rowOf = rowsByOffset(im);
	Walker<uint32_t> wk;
	for (uint32_t r = 0; r < im.sa.size(); r++) {
		uint32_t k = 0;
		while (im.sa[r] - k != 0 && rowOf[im.sa[r] - k] % 8 != 0) k++;
		wk.resetCounters();
		wk.start(*e, *ref_, r, 1, 3);
		WalkResult<uint32_t> res;
		ASSERT_TRUE(wk.get(*e, *ref_, 0, res));
		ASSERT_EQ(res.textOffset, im.sa[r]);
		ASSERT_EQ(wk.met.bwOps, k) << "row " << r;
		ASSERT_EQ(wk.prm.countZf, k);
		ASSERT_EQ(wk.met.branches, 0u);
		ASSERT_EQ(wk.met.resolves, 1u);
		ASSERT_EQ(wk.met.reports, 1u);
	}
}

// One range step splits the rows by preceding character: a range of
// unsampled rows whose first row steps onto a sampled row is done for
// element 0 after that step, with one further group per extra character.
TEST_F(GroupWalkTest, OneRangeStepBranchesPerCharacter) {
	std::mt19937 rng(3);
	naive::Written w;
	auto e = writeGlobal(randomSeq(rng, 600), 3, w);
	const naive::Image& im = w.global;
	const std::vector<uint32_t> rowOf = rowsByOffset(im);
	Walker<uint32_t> wk;
	int tried[5] = {0, 0, 0, 0, 0};
	for (uint32_t top = 1; top + 7 < im.sa.size() - 1; top++) {
		for (uint32_t n = 2; n <= 7; n++) {
			bool ok = im.sa[top] > 0 && rowOf[im.sa[top] - 1] % 8 == 0;
			bool chars[4] = {false, false, false, false};
			for (uint32_t k = 0; ok && k < n; k++) {
				ok = (top + k) % 8 != 0 && im.sa[top + k] != 0;
				if (ok) chars[im.text[im.sa[top + k] - 1]] = true;
			}
			if (!ok) continue;
			const int distinct = chars[0] + chars[1] + chars[2] + chars[3];
			tried[distinct]++;
			wk.resetCounters();
			wk.start(*e, *ref_, top, n, 1);
			WalkResult<uint32_t> res;
			ASSERT_TRUE(wk.get(*e, *ref_, 0, res));
			ASSERT_EQ(res.textOffset, im.sa[top]);
			ASSERT_EQ(wk.met.bwOps, 1u);
			ASSERT_EQ(wk.met.branches, (uint64_t)(distinct - 1)) << top << " " << n;
			ASSERT_FALSE(wk.gw.done());
		}
	}
	EXPECT_GT(tried[3] + tried[4], 0);
}

// Ranges with the $ row first, last, inside, and ranges next to it, with
// sparse samples so that most rows walk far.
TEST_F(GroupWalkTest, RangesAroundTheDollarRow) {
	std::mt19937 rng(13);
	naive::Written w;
	auto e = writeGlobal(randomSeq(rng, 150), 6, w);
	const naive::Image& im = w.global;
	const uint32_t rows = (uint32_t)im.sa.size();
	const uint32_t z = e->_zOff;
	ASSERT_EQ(z, im.zOff);
	ASSERT_GT(z, 5u);
	ASSERT_LT(z + 6, rows);
	std::vector<RangeCase> cases;
	for (uint32_t top = z - 5; top <= z + 1; top++) {
		for (uint32_t n = 1; n <= 8 && top + n < rows; n++) {
			RangeCase c{top, n, {}};
			for (uint32_t k = 0; k < n; k++) c.order.push_back(k);
			cases.push_back(c);
			std::reverse(c.order.begin(), c.order.end());
			cases.push_back(c);
		}
	}
	Walker<uint32_t> wk;
	walkCases(*e, *ref_, im, wk, cases);
}

// A slot the caller filled before the walk is never walked nor rewritten.
TEST_F(GroupWalkTest, PrefilledSlotIsDeliveredAsGiven) {
	std::mt19937 rng(17);
	naive::Written w;
	auto e = writeGlobal(randomSeq(rng, 400), 5, w);
	Walker<uint32_t> wk;
	const uint32_t top = 101, n = 24;
	wk.slots.resize(n);
	wk.slots.fill(Walker<uint32_t>::ALL);
	wk.slots[7] = 999999;
	wk.range.init(top, 4, EListSlice<uint32_t, 16>(wk.slots, 0, n));
	wk.gw.init(*e, *ref_, wk.range, wk.rnd, wk.met);
	for (uint32_t k = n; k-- > 0;) {
		WalkResult<uint32_t> res;
		ASSERT_TRUE(wk.get(*e, *ref_, k, res));
		ASSERT_EQ(res.textOffset, k == 7 ? 999999u : w.global.sa[top + k]) << k;
	}
	EXPECT_EQ(wk.met.resolves, n - 1);
	EXPECT_EQ(wk.met.reports, n);
}

// With the $ row unrecognisable and only row 0 counted as sampled, LF from
// the $ row jumps back into the text and some rows cycle forever. Row 0, the
// smallest suffix, is placed near the end of the text by a long run of A, so
// that the cycle misses it. Such walks stop after as many steps as the text
// is long and report all-ones instead of hanging.
TEST_F(GroupWalkTest, DamagedIndexStopsAtTextLength) {
	std::mt19937 rng(21);
	const uint32_t len = 200;
	naive::Written w;
	auto e = writeGlobal(randomSeq(rng, len - 12) + "AAAAAAAAAAAC", 2, w);
	e->_zOff = e->eh()._bwtLen;  // matches no row
	e->_eh._offMask = 0x80000000u;
	// Rows that never reach row 0 by LF, found by following LF with a visited set.
	std::vector<uint32_t> cycling;
	for (uint32_t r = 1; r < e->eh()._bwtLen; r++) {
		std::vector<bool> seen(e->eh()._bwtLen, false);
		uint32_t row = r;
		while (row != 0 && !seen[row]) {
			seen[row] = true;
			SideLocus<uint32_t> l(row, e->eh(), e->ebwt());
			e->mapLF1(row, l);
		}
		if (row != 0) cycling.push_back(r);
	}
	ASSERT_FALSE(cycling.empty());
	Walker<uint32_t> wk;
	for (uint32_t r : cycling) {
		wk.resetCounters();
		wk.start(*e, *ref_, r, 1, 1);
		WalkResult<uint32_t> res;
		ASSERT_FALSE(wk.get(*e, *ref_, 0, res));
		ASSERT_EQ(res.textOffset, 0xffffffffu);
		ASSERT_EQ(wk.met.bwOps, len);
		ASSERT_EQ(wk.met.reports, 1u);
		ASSERT_TRUE(wk.gw.done());
	}
}

TEST(WalkMetricsTest, MergeAddsWithWrapAndResetZeroes) {
	WalkMetrics a, b;
	a.merge(b, true);
	EXPECT_EQ(a.bwOps + a.branches + a.resolves + a.reports, 0u);
	a.bwOps = 1;
	a.branches = 2;
	a.resolves = 3;
	a.reports = ~0ull;
	b.bwOps = 10;
	b.branches = 20;
	b.resolves = 30;
	b.reports = 2;
	a.merge(b, false);
	EXPECT_EQ(a.bwOps, 11u);
	EXPECT_EQ(a.branches, 22u);
	EXPECT_EQ(a.resolves, 33u);
	EXPECT_EQ(a.reports, 1u);
	EXPECT_EQ(b.bwOps, 10u);
	a.reset();
	EXPECT_EQ(a.bwOps + a.branches + a.resolves + a.reports, 0u);
}

}  // namespace
