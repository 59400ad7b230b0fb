#include "ls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "suffix_oracle.h"

namespace {

// Ranks by direct comparison, with a terminator below every symbol.
std::vector<int> naiveRanks(const std::vector<int>& x) {
	int n = (int)x.size();
	std::vector<int> sa(n + 1);
	std::iota(sa.begin(), sa.end(), 0);
	std::sort(sa.begin(), sa.end(), [&](int a, int b) {
		while (a < n && b < n && x[a] == x[b]) {
			a++;
			b++;
		}
		if (a == n || b == n) return a == n && b != n;  // the ended one is smaller
		return x[a] < x[b];
	});
	std::vector<int> rank(n + 1);
	for (int r = 0; r <= n; r++) rank[sa[r]] = r;
	return rank;
}

void check(const std::vector<int>& in, int k) {
	int n = (int)in.size();
	std::vector<int> x(in), p(n + 1);
	x.push_back(n);
	LarssonSadakane<int> ls;
	ls.suffixsort(x.data(), p.data(), n, k, 0);
	std::vector<int> want = naiveRanks(in);
	ASSERT_EQ(want, x);
	for (int i = 0; i <= n; i++) ASSERT_EQ(i, x[p[i]]);
}

TEST(LarssonSadakane, SmallCases) {
	check({0}, 2);  // symbols 1, 0; work 1, 0
	check({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 11);
	check({3, 1, 4, 1, 5, 9, 2, 6}, 9);
}

// The sample's call: k = n + 1 symbols, with long runs and repeats.
TEST(LarssonSadakane, MatchesOracle) {
	oracle::Lcg r(5);
	for (int n : {7, 40, 41, 300, 2000}) {
		for (int alpha : {1, 2, 4, n}) {
			std::vector<int> x(n);
			for (auto& c : x) c = (int)(r.next() % (uint32_t)alpha);
			check(x, n + 1);
			for (int i = 0; i < n; i++) x[i] = (i % 7) % alpha;  // periodic
			check(x, n + 1);
		}
	}
	// A small alphabet takes the bucket-sort route.
	std::vector<int> x(500);
	for (auto& c : x) c = (int)(r.next() % 3);
	check(x, 3);
}

}  // namespace
