#include "dc_guided_sort.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "suffix_oracle.h"

namespace {

// Sorts the positions 0..len-1 (no empty suffix) with both instantiations.
void sortBoth(const std::vector<uint8_t>& t, uint32_t v, bool sanity,
              std::vector<uint32_t>& outBytes, std::vector<uint32_t>& outPacked) {
	SString<char> b;
	S2bDnaString p;
	oracle::toBytes(t, b);
	oracle::toS2b(t, p);
	outBytes.resize(t.size());
	std::iota(outBytes.rbegin(), outBytes.rend(), 0);
	outPacked = outBytes;
	DifferenceCoverSample<SString<char>> db(b, v, false, false);
	db.build();
	mkeyQSortSufDcU8(b, (const unsigned char*)b.buf(), t.size(), outBytes.data(), outBytes.size(),
	                 db, 4, false, sanity);
	DifferenceCoverSample<S2bDnaString> dp(p, v, false, false);
	dp.build();
	mkeyQSortSufDcU8(p, p, t.size(), outPacked.data(), outPacked.size(), dp, 4, false, sanity);
}

TEST(DcGuidedSort, SmallExamples) {
	struct Case {
		const char* text;
		std::vector<uint32_t> want;
	};
	const std::vector<Case> cases = {{"A", {0}}, {"AA", {0, 1}}, {"ACA", {0, 2, 1}}, {"CA", {1, 0}}};
	for (const auto& c : cases) {
		std::vector<uint32_t> b, p;
		sortBoth(oracle::fromLetters(c.text), 4, true, b, p);
		EXPECT_EQ(c.want, b) << c.text;
		EXPECT_EQ(c.want, p) << c.text;
	}
}

// Random and repeat-rich blocks against the oracle, with periods small
// enough that long shared prefixes reach the rank-based quicksort.
TEST(DcGuidedSort, MatchesOracle) {
	struct Case {
		std::vector<uint8_t> text;
		uint32_t v;
		bool sanity;
	};
	std::vector<Case> cases = {
	    {oracle::randomText(7, 1), 4, true},
	    {oracle::randomText(5000, 2), 64, true},
	    {oracle::allOneLetter(3000), 16, true},
	    {oracle::periodic(4000, {0, 1}), 4, true},
	    {oracle::tandemRepeat(6000, 171, 3), 32, true},
	    {oracle::duplicatedSegment(60000, 20000, 4), 256, false},
	    {oracle::randomText(50000, 5), 1024, false},
	};
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(i);
		const auto& c = cases[i];
		std::vector<uint32_t> want = oracle::suffixArray(c.text);
		want.pop_back();  // the empty suffix is not sorted here
		std::vector<uint32_t> b, p;
		sortBoth(c.text, c.v, c.sanity, b, p);
		EXPECT_EQ(want, b);
		EXPECT_EQ(want, p);
	}
}

// Ranges that stay large past the first dozen levels and then split at
// scattered depths: mutated copies of one segment (differences at every
// place of a word), and runs of T where suffixes of the last run end inside
// the characters compared at once while the long run goes on with T.
TEST(DcGuidedSort, DeepRangesSplitLate) {
	std::vector<uint8_t> copies;
	{
		oracle::Lcg r(11);
		std::vector<uint8_t> seg = oracle::randomText(400, 12);
		for (int i = 0; i < 40; i++) {
			std::vector<uint8_t> c = seg;
			for (int m = 0; m < 2; m++) c[r.next() % c.size()] = (uint8_t)(r.next() & 3);
			copies.insert(copies.end(), c.begin(), c.end());
			for (int k = 0; k < 20; k++) copies.push_back((uint8_t)(r.next() & 3));
		}
	}
	std::vector<uint8_t> runs = oracle::randomText(500, 13);
	runs.insert(runs.end(), 3000, 3);
	std::vector<uint8_t> mid = oracle::randomText(500, 14);
	runs.insert(runs.end(), mid.begin(), mid.end());
	runs.insert(runs.end(), 150, 3);
	struct Case {
		std::vector<uint8_t> text;
		uint32_t v;
	};
	const std::vector<Case> cases = {{copies, 1024}, {runs, 64}, {runs, 256}};
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(i);
		std::vector<uint32_t> want = oracle::suffixArray(cases[i].text);
		want.pop_back();
		std::vector<uint32_t> b, p;
		sortBoth(cases[i].text, cases[i].v, true, b, p);
		EXPECT_EQ(want, b);
		EXPECT_EQ(want, p);
	}
}

// The selection sort at its bounds (2 and 6 entries), deep inside a run of
// one letter, where pairs sharing more than their tie-break offset are
// decided by the ranks alone.
TEST(DcGuidedSort, SelectionAndPairPaths) {
	auto t = oracle::allOneLetter(40);
	SString<char> b;
	oracle::toBytes(t, b);
	DifferenceCoverSample<SString<char>> dc(b, 4, false, false);
	dc.build();
	for (size_t m : {2, 6}) {
		std::vector<uint32_t> s;
		for (size_t i = 0; i < m; i++) s.push_back((uint32_t)(3 * i + 1));
		std::vector<uint32_t> want = s;  // longest first in a run of one letter
		std::reverse(s.begin(), s.end());
		selectionSortSufDcU8(b, (const unsigned char*)b.buf(), 40, s.data(), s.size(), dc, 4, 0, m,
		                     10, true);
		EXPECT_EQ(want, s) << m;
	}
}

}  // namespace
