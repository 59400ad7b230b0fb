// Aligned vector lists and the striped DP matrix: growth, alignment and
// memory accounting of the lists, cell addressing against the striped
// layout written lane by lane, and the per-cell backtrace masks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>

#include "mem_tally.h"
#include "sse_matrix.h"

namespace {

// The tests put their lists and matrices under one tally category, so growth and release show up
// as differences in the global memory tally. The layout tests write lanes through the vector
// accessors, using their own segment and lane arithmetic, and read them back through the per-cell
// accessors. The mask tests follow the order the matrix requires: initMasks, then resetRow for a
// row, and only then reads and updates of that row's masks. The tally outlives each test, so
// totals are compared with a value taken at the start.
const int kDpCat = 6;

// An address is a multiple of 16 when its low four bits are 0, as aligned SSE loads and stores
// require.
bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// Copies bytes so that the lane can be chosen at run time; lane must be 0 to 7.
void setLane16(__m128i* v, size_t lane, int16_t x) {
	std::memcpy(reinterpret_cast<char*>(v) + 2 * lane, &x, 2);
}
void setLane8(__m128i* v, size_t lane, uint8_t x) {
	std::memcpy(reinterpret_cast<char*>(v) + lane, &x, 1);
}
int16_t lane16(const __m128i* v, size_t lane) {
	int16_t x;
	std::memcpy(&x, reinterpret_cast<const char*>(v) + 2 * lane, 2);
	return x;
}

TEST(EListM128i, GrowthCapacitiesAlignmentAndTally) {
	uint64_t start = gMemTally.total(kDpCat);
	{
		EList_m128i l(kDpCat);
		// A size of 0 allocates nothing, so the pointer stays null.
		l.resize(0);
		EXPECT_EQ(nullptr, l.ptr());
		EXPECT_EQ(0u, l.capacity());
		EXPECT_TRUE(l.empty());
		l.resize(5);
		EXPECT_EQ(8u, l.capacity());
		EXPECT_EQ(5u, l.size());
		EXPECT_TRUE(aligned16(l.ptr()));
		// The tally counts vectors of capacity, not bytes and not the size in use: 5 requested
		// vectors add 8.
		EXPECT_EQ(start + 8, gMemTally.total(kDpCat));
		l.resize(9);
		// Growth goes to twice the old capacity plus one, here 2 * 8 + 1 = 17.
		EXPECT_EQ(17u, l.capacity());
		EXPECT_TRUE(aligned16(l.ptr()));
		EXPECT_EQ(start + 17, gMemTally.total(kDpCat));
		// Only a lower bound, since earlier lists in the same category may have pushed the peak
		// higher.
		EXPECT_GE(gMemTally.peak(kDpCat), start + 17);
		// Never shrinks.
		l.resize(2);
		EXPECT_EQ(17u, l.capacity());
		l.resizeNoCopy(40);
		EXPECT_EQ(70u, l.capacity());  // 2*17+1 = 35, doubled once
		EXPECT_TRUE(aligned16(l.ptr()));
		EXPECT_EQ(start + 70, gMemTally.total(kDpCat));
		l.free();
		EXPECT_EQ(nullptr, l.ptr());
		EXPECT_EQ(0u, l.size());
		EXPECT_EQ(start, gMemTally.total(kDpCat));
		// After free the growth rule starts afresh, so 3 vectors get a capacity of 4 and nothing
		// of the old 70 remains.
		l.resizeNoCopy(3);
		EXPECT_EQ(4u, l.capacity());
	}
	// The destructor gives back the 4 vectors still held.
	EXPECT_EQ(start, gMemTally.total(kDpCat));
}

TEST(EListM128i, ResizeKeepsContentsResizeNoCopyOnlyWithoutGrowth) {
	EList_m128i l(kDpCat);
	l.resize(3);
	for (int i = 0; i < 3; i++) l.ptr()[i] = _mm_set1_epi16((short)(100 + i));
	l.resize(30);  // grows: contents kept
	for (int i = 0; i < 3; i++) EXPECT_EQ(100 + i, lane16(l.ptr() + i, 7));
	l.resizeNoCopy(20);  // within capacity: contents kept
	for (int i = 0; i < 3; i++) EXPECT_EQ(100 + i, lane16(l.ptr() + i, 0));
	l.zero();
	for (size_t i = 0; i < l.size(); i++)
		for (size_t k = 0; k < 8; k++) EXPECT_EQ(0, lane16(l.ptr() + i, k));
}

// wperv is the number of lanes per vector: 8 for 16-bit cells, 16 for 8-bit cells.
struct Shape {
	size_t nrow, ncol, wperv;
};

// Writes every cell through the segment/column accessors at lane
// row / nseg of segment row mod nseg, with a value unique to (row, col,
// kind), then reads each back through elt/eltSlow.
TEST(SSEMatrixLayout, CellsRoundTripThroughStripedVectors) {
	// Covers single rows, row counts that fill the lanes exactly, and counts that leave padding,
	// such as 33 rows in 8 lanes, which need 5 segments.
	const Shape shapes[] = {{10, 5, 8}, {17, 4, 16}, {1, 1, 8}, {1, 3, 16}, {33, 7, 8},
	                        {16, 2, 16}, {8, 3, 8}, {50, 6, 16}};
	for (const Shape& s : shapes) {
		SCOPED_TRACE(::testing::Message() << s.nrow << "x" << s.ncol << "/" << s.wperv);
		SSEMatrix m(kDpCat);
		m.init(s.nrow, s.ncol, s.wperv);
		size_t nseg = (s.nrow + s.wperv - 1) / s.wperv;
		ASSERT_EQ(nseg, m.nseg());
		ASSERT_EQ(4 * nseg, m.colstride());
		ASSERT_EQ(4u, m.rowstride());
		// Every quartet vector is distinct, aligned and where the layout puts it.
		std::set<const void*> seen;
		for (size_t c = 0; c < s.ncol; c++) {
			for (size_t g = 0; g < nseg; g++) {
				__m128i* q[4] = {m.evec(g, c), m.fvec(g, c), m.hvec(g, c), m.tmpvec(g, c)};
				for (size_t k = 0; k < 4; k++) {
					// Columns are contiguous, and within a column each segment holds its E, F, H
					// and temporary vectors in that order.
					EXPECT_EQ(m.ptr() + (c * 4 * nseg + g * 4 + k), q[k]);
					EXPECT_TRUE(aligned16(q[k]));
					EXPECT_TRUE(seen.insert(q[k]).second);
				}
			}
		}
		for (size_t g = 0; g < nseg; g++) {
			// One column past the last must still have an address; the checked accessor evec
			// asserts on that column.
			EXPECT_EQ(m.ptr() + (s.ncol * 4 * nseg + g * 4), m.evecUnsafe(g, s.ncol));
		}
		auto value = [&](size_t r, size_t c, size_t k) {
			// The modulus keeps values within a positive 16-bit lane or an unsigned byte.
			return (int)((r * 7 + c * 3 + k) % (s.wperv == 8 ? 30000 : 256));
		};
		for (size_t c = 0; c < s.ncol; c++) {
			for (size_t r = 0; r < s.nrow; r++) {
				size_t seg = r % nseg, lane = r / nseg;
				__m128i* q[4] = {m.evec(seg, c), m.fvec(seg, c), m.hvec(seg, c), m.tmpvec(seg, c)};
				for (size_t k = 0; k < 4; k++) {
					int v = value(r, c, k);
					// Negative values in 16-bit lanes show that reads extend the sign, while bytes
					// must come back unsigned.
					if (s.wperv == 8) setLane16(q[k], lane, (int16_t)(-v));
					else setLane8(q[k], lane, (uint8_t)v);
				}
			}
		}
		// Reading starts only after all writes are done, so a write that landed in another cell's
		// lane can show up.
		for (size_t c = 0; c < s.ncol; c++) {
			for (size_t r = 0; r < s.nrow; r++) {
				int sign = s.wperv == 8 ? -1 : 1;
				EXPECT_EQ(sign * value(r, c, 0), m.eelt(r, c));
				EXPECT_EQ(sign * value(r, c, 1), m.felt(r, c));
				EXPECT_EQ(sign * value(r, c, 2), m.helt(r, c));
				EXPECT_EQ(sign * value(r, c, 3), m.eltSlow(r, c, 3));
			}
		}
	}
}

TEST(SSEMatrixLayout, WorkedAddressesAndLaneExtension) {
	SSEMatrix m(kDpCat);
	m.init(10, 5, 8);
	EXPECT_EQ(2u, m.nseg());
	EXPECT_EQ(8u, m.colstride());
	EXPECT_EQ(4u, m.rowstride());
	// Column 3 starts at 3 * 8 = 24, segment 1 adds 4 and H adds 2, which gives 30.
	EXPECT_EQ(m.ptr() + 30, m.hvec(1, 3));  // row 9, column 3: segment 1, lane 4
	setLane16(m.hvec(1, 3), 4, -32768);
	EXPECT_EQ(-32768, m.helt(9, 3));
	// Storage is reused: a smaller problem with 16 lanes reads bytes unsigned.
	m.init(17, 4, 16);
	EXPECT_EQ(2u, m.nseg());
	setLane8(m.hvec(0, 2), 8, 255);  // row 16: segment 0, lane 8
	EXPECT_EQ(255, m.helt(16, 2));
}

TEST(SSEMatrixMasks, ChoiceMasksAndReportedThrough) {
	SSEMatrix m(kDpCat);
	m.init(4, 3, 8);
	m.initMasks();
	for (size_t r = 0; r < 4; r++) EXPECT_FALSE(m.isReset(r));
	m.resetRow(2);
	EXPECT_TRUE(m.isReset(2));
	EXPECT_EQ(0, m.mask(2, 1));
	m.hMaskSet(2, 1, 16);
	// A second set replaces the first; merging the bits would give 19 instead of 3.
	m.hMaskSet(2, 1, 3);
	EXPECT_EQ(3, (m.mask(2, 1) >> 2) & 31);
	EXPECT_TRUE(m.isHMaskSet(2, 1));
	EXPECT_FALSE(m.isEMaskSet(2, 1));
	// Zero is a valid choice mask. The separate set bit tells a cell with no choices left from one
	// not yet computed.
	m.eMaskSet(2, 1, 0);
	EXPECT_TRUE(m.isEMaskSet(2, 1));
	EXPECT_EQ(0, (m.mask(2, 1) >> 8) & 3);
	m.fMaskSet(2, 1, 2);
	m.fMaskSet(2, 1, 1);
	EXPECT_TRUE(m.isFMaskSet(2, 1));
	EXPECT_EQ(1, (m.mask(2, 1) >> 11) & 3);
	EXPECT_FALSE(m.reportedThrough(2, 1));
	m.setReportedThrough(2, 1);
	m.hMaskSet(2, 1, 31);
	m.eMaskSet(2, 1, 3);
	EXPECT_TRUE(m.reportedThrough(2, 1));
	// Bit 0 is reported-through. The H set bit is 1 with its choices in bits 2-6, E has 7 and 8-9,
	// and F has 10 and 11-12.
	EXPECT_EQ(0x0001 | 0x0002 | (31 << 2) | 0x0080 | (3 << 8) | 0x0400 | (1 << 11),
	          (int)m.mask(2, 1));
	// Neighbouring cells are untouched.
	EXPECT_EQ(0, m.mask(2, 0));
	EXPECT_EQ(0, m.mask(2, 2));
	// Reported-through bits survive until the row is opened again after
	// the next initMasks.
	m.initMasks();
	m.resetRow(2);
	EXPECT_FALSE(m.reportedThrough(2, 1));
	EXPECT_EQ(0, m.mask(2, 1));
}

// Random mask updates against a model keeping the four fields apart.
TEST(SSEMatrixMasks, RandomUpdatesMatchFieldModel) {
	SSEMatrix m(kDpCat);
	m.init(5, 6, 16);
	m.initMasks();
	for (size_t r = 0; r < 5; r++) m.resetRow(r);
	struct Model {
		bool rep = false, hs = false, es = false, fs = false;
		int h = 0, e = 0, f = 0;
		// With only H set to 5 this gives 2 | (5 << 2) = 22.
		uint16_t bits() const {
			return (uint16_t)((rep ? 1 : 0) | (hs ? 2 : 0) | (h << 2) | (es ? 0x80 : 0) | (e << 8) |
			                  (fs ? 0x400 : 0) | (f << 11));
		}
	} model[5][6];
	std::mt19937 rng(7);
	for (int it = 0; it < 2000; it++) {
		size_t r = rng() % 5, c = rng() % 6;
		Model& md = model[r][c];
		switch (rng() % 4) {
		case 0: { int v = (int)(rng() % 32); m.hMaskSet(r, c, v); md.hs = true; md.h = v; break; }
		case 1: { int v = (int)(rng() % 4); m.eMaskSet(r, c, v); md.es = true; md.e = v; break; }
		case 2: { int v = (int)(rng() % 4); m.fMaskSet(r, c, v); md.fs = true; md.f = v; break; }
		default: m.setReportedThrough(r, c); md.rep = true; break;
		}
		// Compares the whole cell, so an update that spills into a neighbouring field fails at
		// once.
		ASSERT_EQ(md.bits(), m.mask(r, c));
	}
}

TEST(SSEData, TalliesUnderItsCategoryAndReleasesAll) {
	uint64_t start = gMemTally.total(kDpCat);
	uint64_t start0 = gMemTally.total(0);
	{
		SSEData d(kDpCat);
		d.profbuf_.resizeNoCopy(10 * 3 + 64);
		d.colbuf_.resize(8 * 3);
		d.colbuf_.zero();
		d.mat_.init(20, 30, 8);
		EXPECT_TRUE(aligned16(d.profbuf_.ptr()));
		EXPECT_TRUE(aligned16(d.colbuf_.ptr()));
		// profile 128 (94 rounded), matrix 31 columns * 3 groups * 4 = 372 -> 512.
		EXPECT_EQ(start + 128 + 512, gMemTally.total(kDpCat));
		// The column buffer is tallied under category 0 despite the category given to d; its 8 * 3
		// = 24 vectors round up to 32.
		EXPECT_EQ(start0 + 32, gMemTally.total(0));
	}
	EXPECT_EQ(start, gMemTally.total(kDpCat));
	EXPECT_EQ(start0, gMemTally.total(0));
}

#ifndef NDEBUG
TEST(SSEMatrixDeathTest, InvariantViolationsAssert) {
	SSEMatrix m(kDpCat);
	m.init(10, 5, 8);
	// elt takes only E, F and H; the temporary vector, kind 3, is read through eltSlow.
	EXPECT_DEATH(m.elt(0, 0, 3), "");
	EXPECT_DEATH(m.evec(0, 5), "");
	EXPECT_DEATH(m.helt(10, 0), "");
	m.initMasks();
	EXPECT_DEATH(m.reportedThrough(0, 0), "");
	// Death statements run in a child process, so the row has to be opened here in the parent
	// before a second reset can be shown to fail.
	m.resetRow(0);
	EXPECT_DEATH(m.resetRow(0), "");
}
#endif

}  // namespace
