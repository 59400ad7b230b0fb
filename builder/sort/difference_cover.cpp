/*
 * Produces difference covers, sets of residues mod v in which every non-zero distance mod v occurs
 * between two members. Periods up to 64 are read from a fixed table, while larger ones are adapted
 * from rows that are computed on first need and kept in a global array. getDeltaMap then turns a
 * cover into a lookup from a distance to the member where a pair with that distance starts. It
 * expects the cover to be ascending and to contain 0, which getDiffCover provides. With sanity on,
 * a finished cover is verified by dcRepOk before it is returned.
 */
#include "difference_cover.h"

#include <iostream>
#include <vector>

#include "assert_helpers.h"
#include "processor_support.h"
#include "sort_check.h"

// Non-zero members of the cover of each period 0..64 (0 is implied). Rows 0
// to 2 hold no cover.
static const uint32_t dc0to64[65][10] = {
	{0xffffffffu, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 0
	{0xffffffffu, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 1
	{0xffffffffu, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 2
	{1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 3
	{1, 2, 0, 0, 0, 0, 0, 0, 0, 0},  // 4
	{1, 2, 0, 0, 0, 0, 0, 0, 0, 0},  // 5
	{1, 3, 0, 0, 0, 0, 0, 0, 0, 0},  // 6
	{1, 3, 0, 0, 0, 0, 0, 0, 0, 0},  // 7
	{1, 2, 4, 0, 0, 0, 0, 0, 0, 0},  // 8
	{1, 2, 4, 0, 0, 0, 0, 0, 0, 0},  // 9
	{1, 2, 5, 0, 0, 0, 0, 0, 0, 0},  // 10
	{1, 2, 5, 0, 0, 0, 0, 0, 0, 0},  // 11
	{1, 3, 7, 0, 0, 0, 0, 0, 0, 0},  // 12
	{1, 3, 9, 0, 0, 0, 0, 0, 0, 0},  // 13
	{1, 2, 3, 7, 0, 0, 0, 0, 0, 0},  // 14
	{1, 2, 3, 7, 0, 0, 0, 0, 0, 0},  // 15
	{1, 2, 5, 8, 0, 0, 0, 0, 0, 0},  // 16
	{1, 2, 4, 12, 0, 0, 0, 0, 0, 0},  // 17
	{1, 2, 5, 11, 0, 0, 0, 0, 0, 0},  // 18
	{1, 2, 6, 9, 0, 0, 0, 0, 0, 0},  // 19
	{1, 2, 3, 6, 10, 0, 0, 0, 0, 0},  // 20
	{1, 4, 14, 16, 0, 0, 0, 0, 0, 0},  // 21
	{1, 2, 3, 7, 11, 0, 0, 0, 0, 0},  // 22
	{1, 2, 3, 7, 11, 0, 0, 0, 0, 0},  // 23
	{1, 2, 3, 7, 15, 0, 0, 0, 0, 0},  // 24
	{1, 2, 3, 8, 12, 0, 0, 0, 0, 0},  // 25
	{1, 2, 5, 9, 15, 0, 0, 0, 0, 0},  // 26
	{1, 2, 5, 13, 22, 0, 0, 0, 0, 0},  // 27
	{1, 4, 15, 20, 22, 0, 0, 0, 0, 0},  // 28
	{1, 2, 3, 4, 9, 14, 0, 0, 0, 0},  // 29
	{1, 2, 3, 4, 9, 19, 0, 0, 0, 0},  // 30
	{1, 3, 8, 12, 18, 0, 0, 0, 0, 0},  // 31
	{1, 2, 3, 7, 11, 19, 0, 0, 0, 0},  // 32
	{1, 2, 3, 6, 16, 27, 0, 0, 0, 0},  // 33
	{1, 2, 3, 7, 12, 20, 0, 0, 0, 0},  // 34
	{1, 2, 3, 8, 12, 21, 0, 0, 0, 0},  // 35
	{1, 2, 5, 12, 14, 20, 0, 0, 0, 0},  // 36
	{1, 2, 4, 10, 15, 22, 0, 0, 0, 0},  // 37
	{1, 2, 3, 4, 8, 14, 23, 0, 0, 0},  // 38
	{1, 2, 4, 13, 18, 33, 0, 0, 0, 0},  // 39
	{1, 2, 3, 4, 9, 14, 24, 0, 0, 0},  // 40
	{1, 2, 3, 4, 9, 15, 25, 0, 0, 0},  // 41
	{1, 2, 3, 4, 9, 15, 25, 0, 0, 0},  // 42
	{1, 2, 3, 4, 10, 15, 26, 0, 0, 0},  // 43
	{1, 2, 3, 6, 16, 27, 38, 0, 0, 0},  // 44
	{1, 2, 3, 5, 12, 18, 26, 0, 0, 0},  // 45
	{1, 2, 3, 6, 18, 25, 38, 0, 0, 0},  // 46
	{1, 2, 3, 5, 16, 22, 40, 0, 0, 0},  // 47
	{1, 2, 5, 9, 20, 26, 36, 0, 0, 0},  // 48
	{1, 2, 5, 24, 33, 36, 44, 0, 0, 0},  // 49
	{1, 3, 8, 17, 28, 32, 38, 0, 0, 0},  // 50
	{1, 2, 5, 11, 18, 30, 38, 0, 0, 0},  // 51
	{1, 2, 3, 4, 6, 14, 21, 30, 0, 0},  // 52
	{1, 2, 3, 4, 7, 21, 29, 44, 0, 0},  // 53
	{1, 2, 3, 4, 9, 15, 21, 31, 0, 0},  // 54
	{1, 2, 3, 4, 6, 19, 26, 47, 0, 0},  // 55
	{1, 2, 3, 4, 11, 16, 33, 39, 0, 0},  // 56
	{1, 3, 13, 32, 36, 43, 52, 0, 0, 0},  // 57
	{1, 2, 3, 7, 21, 33, 37, 50, 0, 0},  // 58
	{1, 2, 3, 6, 13, 21, 35, 44, 0, 0},  // 59
	{1, 2, 4, 9, 15, 25, 30, 42, 0, 0},  // 60
	{1, 2, 3, 7, 15, 25, 36, 45, 0, 0},  // 61
	{1, 2, 4, 10, 32, 39, 46, 51, 0, 0},  // 62
	{1, 2, 6, 8, 20, 38, 41, 54, 0, 0},  // 63
	{1, 2, 5, 14, 16, 34, 42, 59, 0, 0},  // 64
};

// Row layout: period, member count, then the members. The largest row, r = 15, has 94 members and
// so fills 96 of the 130 columns.
uint32_t clDCs[16][130];
// Set once all rows are filled; getDiffCover tests it to avoid recomputing them.
bool clDCs_calced = false;

void calcColbournAndLingDCs(bool verbose, bool sanity) {
	(void)verbose;
	for (uint32_t r = 0; r < 16; r++) {
		uint32_t* row = clDCs[r];
		row[0] = 24 * r * r + 36 * r + 13;
		row[1] = 6 * r + 4;
		for (int i = 2; i < 130; i++) row[i] = 0;
		// Six runs of equal steps from 0 (the Wichmann ruler for r, 2r+1).
		const uint32_t runs[6][2] = {{r, 1},           {1, r + 1},     {r, 2 * r + 1},
		                             {2 * r + 1, 4 * r + 3}, {r + 1, 2 * r + 2}, {r, 1}};
		// x is the running sum of the steps. For r = 0 the runs of length 0 drop out and steps 1,
		// 3, 2 remain, giving 0, 1, 4, 6, a cover of period 13.
		uint32_t m = 0, x = 0;
		row[2 + m++] = 0;
		for (int k = 0; k < 6; k++) {
			for (uint32_t i = 0; i < runs[k][0]; i++) {
				x += runs[k][1];
				row[2 + m++] = x;
			}
		}
		// The run lengths add up to 6r + 3, and the leading 0 makes 6r + 4.
		assert_eq(row[1], m);
		if (sanity) {
			uint32_t N = row[0];
			std::vector<char> seen(N, 0);
			for (uint32_t a = 0; a < m; a++) {
				for (uint32_t b = a + 1; b < m; b++) {
					// Each pair yields two distances, one in each direction around the period.
					seen[row[2 + b] - row[2 + a]] = 1;
					seen[N + row[2 + a] - row[2 + b]] = 1;
				}
			}
			for (uint32_t c = 1; c < N; c++) {
				if (!seen[c]) {
					std::cout << r << ", " << c << std::endl;
					SORT_CHECK(seen[c]);
				}
			}
		}
	}
	clDCs_calced = true;
}

EList<uint32_t> getDiffCover(uint32_t v, bool verbose, bool sanity) {
	assert_geq(v, 3u);
	EList<uint32_t> ret;
	if (v <= 64) {
		ret.push_back(0);
		// Members are non-zero, so the first 0 is padding and ends the row; the implied 0 was
		// pushed above.
		for (int i = 0; i < 10 && dc0to64[v][i] != 0; i++) ret.push_back(dc0to64[v][i]);
	} else {
		if (!clDCs_calced) calcColbournAndLingDCs(verbose, sanity);
		int row = -1;
		// Periods grow with r (13, 73, 181, ...), so the first match is the smallest row that
		// suffices; v = 128 takes the row of period 181 with 16 members. A row of period N still
		// covers a smaller v because its members measure every distance up to (N - 1) / 2, and
		// longer distances mod v are the complements of those.
		for (int r = 0; r < 16; r++) {
			if (clDCs[r][0] >= v) {
				row = r;
				break;
			}
		}
		// The last row has period 5953; a larger v has no cover here.
		if (row < 0) {
			std::cerr << "Error: Could not find a difference cover sample for v=" << v << std::endl;
			throw 1;
		}
		uint32_t m = clDCs[row][1];
		for (uint32_t i = 0; i < m; i++) {
			uint32_t x = clDCs[row][2 + i];
			if (x < v) {
				ret.push_back(x);
				continue;
			}
			// Fold a member past the period back in, keeping the list ascending.
			x %= v;
			// For v = 80 the row ends in 76, 82, 88, 89, 90. Folding gives 2, 8, 9 and 10: 2 and
			// 10 are already present and skipped, while 8 and 9 go between 5 and 10. Residues are
			// unchanged, so no distance is lost.
			size_t j = 0;
			while (j < ret.size() && ret[j] < x) j++;
			if (j < ret.size() && ret[j] == x) continue;
			ret.insert(x, j);
		}
	}
	if (sanity) SORT_CHECK(dcRepOk(v, ret));
	return ret;
}

// For each distance d, finds a member x such that x + d mod v is also a member. Cover {0, 1, 2, 4}
// with v = 8 gives 0, 0, 0, 1, 0, 4, 2, 1. A distance that no pair produces would keep 0xffffffff.
EList<uint32_t> getDeltaMap(uint32_t v, const EList<uint32_t>& cover) {
	EList<uint32_t> amap;
	amap.resizeExact(v);
	amap.fill(0xffffffffu);
	// Distance 0 pairs a member with itself, which is valid because 0 belongs to the cover.
	amap[0] = 0;
	for (size_t a = 0; a < cover.size(); a++) {
		for (size_t b = a + 1; b < cover.size(); b++) {
			assert_lt(cover[a], cover[b]);
			uint32_t d1 = cover[b] - cover[a];
			uint32_t d2 = v + cover[a] - cover[b];
			assert_lt(d1, v);
			assert_lt(d2, v);
			// The first pair found wins. d1 leads from the smaller member up to the larger, and d2
			// from the larger one around the period back to the smaller.
			if (amap[d1] == 0xffffffffu) amap[d1] = cover[a];
			if (amap[d2] == 0xffffffffu) amap[d2] = cover[b];
		}
	}
	return amap;
}

// Counts the shifts needed to bring the single set bit to position 0, so 8 gives 3. The 32 at the
// end is reached only for v = 0, which the assertion rejects.
uint32_t myLog2(uint32_t v) {
	assert_eq(1, popCount(v));
	for (uint32_t i = 0; i < 32; i++) {
		if ((v & 1) != 0) return i;
		v >>= 1;
	}
	return 32;
}

bool dcRepOk(uint32_t v, const EList<uint32_t>& cover) {
	std::vector<char> seen(v, 0);
	for (size_t a = 0; a < cover.size(); a++) {
		for (size_t b = a + 1; b < cover.size(); b++) {
			assert_lt(cover[a], cover[b]);
			assert_lt(cover[b], v);
			seen[cover[b] - cover[a]] = 1;
			seen[v + cover[a] - cover[b]] = 1;
		}
	}
	// Distance 0 needs no pair, so the scan starts at 1; a single gap disqualifies the cover.
	for (uint32_t d = 1; d < v; d++) {
		if (!seen[d]) return false;
	}
	return true;
}
