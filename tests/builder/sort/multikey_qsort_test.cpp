#include "multikey_qsort.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "suffix_oracle.h"

namespace {

struct MkeyCase {
	const char* text;
	std::vector<uint32_t> in;
	size_t upto;
	std::vector<uint32_t> want;
};

// Worked examples: full sorts and depth-limited ones whose ties keep the
// order the partition steps leave.
TEST(MkeyQSortSuf, WorkedExamples) {
	const size_t kAll = 0xffffffffu;
	const std::vector<MkeyCase> cases = {
	    {"AA", {0, 1, 2}, kAll, {0, 1, 2}},
	    {"AA", {2, 1, 0}, kAll, {0, 1, 2}},
	    {"ACACAC", {0, 1, 2, 3, 4, 5, 6}, kAll, {0, 2, 4, 1, 3, 5, 6}},
	    {"ACACAC", {0, 1, 2, 3, 4, 5, 6}, 1, {0, 4, 2, 1, 3, 5, 6}},
	    {"ACACAC", {0, 1, 2, 3, 4, 5, 6}, 2, {0, 4, 2, 1, 3, 5, 6}},
	    {"ACACAC", {0, 1, 2, 3, 4, 5, 6}, 3, {0, 2, 4, 1, 3, 5, 6}},
	    {"TGCAT", {4, 3, 2, 1, 0}, 1, {3, 2, 1, 0, 4}},
	    {"TGCAT", {4, 3, 2, 1, 0}, kAll, {3, 2, 1, 0, 4}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.text) + " upto " + std::to_string(c.upto));
		auto t = oracle::fromLetters(c.text);
		SString<char> b;
		S2bDnaString p;
		oracle::toBytes(t, b);
		oracle::toS2b(t, p);
		std::vector<uint32_t> s = c.in, s2 = c.in;
		mkeyQSortSuf(b, s.data(), s.size(), 4, false, true, c.upto);
		EXPECT_EQ(c.want, s);
		mkeyQSortSuf(p, s2.data(), s2.size(), 4, false, true, c.upto);
		EXPECT_EQ(c.want, s2);
	}
}

// The paired form moves s2 with s: entry i of s is the one that stood at
// s2[i] before the sort.
TEST(MkeyQSortSuf2, SecondArrayFollows) {
	struct Case {
		const char* text;
		std::vector<uint32_t> in;
		size_t upto;
		std::vector<uint32_t> want, want2;
	};
	const std::vector<Case> cases = {
	    {"AA", {2, 1, 0}, 0xffffffffu, {0, 1, 2}, {2, 1, 0}},
	    {"TGCAT", {4, 3, 2, 1, 0}, 1, {3, 2, 1, 0, 4}, {1, 2, 3, 4, 0}},
	};
	for (const auto& c : cases) {
		auto t = oracle::fromLetters(c.text);
		SString<char> b;
		oracle::toBytes(t, b);
		std::vector<uint32_t> s = c.in, s2(c.in.size());
		std::iota(s2.begin(), s2.end(), 0);
		mkeyQSortSuf2(b, s.data(), s.size(), s2.data(), 4, false, true, c.upto);
		EXPECT_EQ(c.want, s);
		EXPECT_EQ(c.want2, s2);
	}
	// An empty array is accepted outside sanity mode.
	SString<char> b;
	mkeyQSortSuf2(b, (uint32_t*)nullptr, 0, (uint32_t*)nullptr, 4, false, false, 4);
}

// Full sorts of random and repetitive texts in both text forms match the
// oracle; a depth-limited sort orders by the limited prefix.
TEST(MkeyQSortSuf, MatchesOracle) {
	std::vector<std::vector<uint8_t>> texts = {
	    oracle::randomText(1, 1),          oracle::randomText(2000, 2),
	    oracle::periodic(1500, {0, 1}),    oracle::tandemRepeat(3000, 171, 3),
	    oracle::duplicatedSegment(4000, 1000, 4),
	};
	for (size_t ti = 0; ti < texts.size(); ti++) {
		SCOPED_TRACE(ti);
		const auto& t = texts[ti];
		auto want = oracle::suffixArray(t);
		SString<char> b;
		S2bDnaString p;
		oracle::toBytes(t, b);
		oracle::toS2b(t, p);
		std::vector<uint32_t> s(t.size() + 1), s2;
		std::iota(s.rbegin(), s.rend(), 0);
		s2 = s;
		mkeyQSortSuf(b, s.data(), s.size(), 4, false, ti < 2, 0xffffffffu);
		EXPECT_EQ(want, s);
		mkeyQSortSuf(p, s2.data(), s2.size(), 4, false, false, 0xffffffffu);
		EXPECT_EQ(want, s2);
		// Depth 8: every neighbour pair is ordered within the first 8 characters.
		std::vector<uint32_t> s3(t.size() + 1);
		std::iota(s3.begin(), s3.end(), 0);
		mkeyQSortSuf(b, s3.data(), s3.size(), 4, false, false, 8);
		for (size_t i = 0; i + 1 < s3.size(); i++) {
			ASSERT_FALSE(sstr_suf_upto_lt(b, s3[i + 1], b, s3[i], 8, false)) << i;
		}
	}
}

// A long run of one letter nests as deep as the run is long; the explicit
// stack must carry it without overflowing the call stack.
TEST(MkeyQSortSuf, LongRunDoesNotOverflowStack) {
#ifdef NDEBUG
	const size_t n = 40000;
#else
	const size_t n = 8000;
#endif
	auto t = oracle::allOneLetter(n);
	S2bDnaString p;
	oracle::toS2b(t, p);
	std::vector<uint32_t> s(n + 1);
	std::iota(s.begin(), s.end(), 0);
	mkeyQSortSuf(p, s.data(), s.size(), 4, false, false, 0xffffffffu);
	for (size_t i = 0; i <= n; i++) ASSERT_EQ(i, s[i]);
}

TEST(SanityChecks, DetectBadInputAndOrder) {
	std::vector<uint32_t> dup = {3, 1, 3};
	EXPECT_THROW(sanityCheckInputSufs(dup.data(), dup.size()), int);
	EXPECT_THROW(sanityCheckInputSufs(dup.data(), 0), int);
	auto t = oracle::fromLetters("ACGT");
	SString<char> b;
	oracle::toBytes(t, b);
	std::vector<uint32_t> bad = {1, 0, 4};
	EXPECT_THROW(sanityCheckOrderedSufs(b, 4, bad.data(), bad.size(), 0xffffffffu), int);
	std::vector<uint32_t> good = {0, 1, 2, 3, 4};  // last entry the empty suffix: skipped
	EXPECT_NO_THROW(sanityCheckOrderedSufs(b, 4, good.data(), good.size(), 0xffffffffu));
}

}  // namespace
