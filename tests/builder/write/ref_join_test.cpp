// The join of all inputs into one text, the sequence table and the
// fragment table, forward and mirrored.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "build_flow.h"
#include "ref_join.h"
#include "reference/ref_fixture.h"

namespace {

std::vector<uint32_t> words32(const std::string& b) {
	std::vector<uint32_t> w(b.size() / 4);
	memcpy(w.data(), b.data(), w.size() * 4);
	return w;
}

struct Joined {
	std::vector<uint32_t> table;  // nPat, plen..., nFrag, then the triples
	std::string text;             // codes as digits
	std::vector<std::string> names;
};

// Scans the inputs, joins them with the given reversal mode and writes the
// fragment table as the construction flow does.
Joined joinAll(const std::vector<std::string>& fastas, int reverse) {
	FastaInputs in(fastas);
	EList<RefRecord> szs;
	int seqs = 0;
	RefReadInParams p(false, reverse, false, false);
	uint64_t tot = fastaRefReadSizes(in.list(), szs, p, nullptr, seqs).first;
	Ebwt<uint32_t> e;
	SString<char> t;
	t.resize(joinedLength(szs));
	std::ostringstream o1, o2;
	ebwtJoinToDisk(e, in.list(), szs, (uint32_t)tot, p, t, o1, o2);
	if (reverse == 1) {
		EList<RefRecord> rev;
		t.reverse();
		reverseRefRecords(szs, rev);
		ebwtSzsToDisk(e, rev, o1, 1);
	} else {
		ebwtSzsToDisk(e, szs, o1, reverse);
	}
	Joined j;
	j.table = words32(o1.str());
	for (size_t i = 0; i < t.length(); i++) j.text += (char)('0' + t[i]);
	for (size_t i = 0; i < e.refnames().size(); i++) j.names.push_back(e.refnames()[i]);
	EXPECT_TRUE(o2.str().empty());
	// Every input is rewound for the next reader.
	for (size_t i = 0; i < in.list().size(); i++) EXPECT_NE(-1, in.list()[i]->peek());
	return j;
}

typedef std::vector<uint32_t> W;

TEST(RefJoin, TablesOfEachReversalMode) {
	const std::string one = ">s\nNNACGTNNNACNN\n";
	struct Case {
		int reverse;
		std::string text;
		W table;
	} cases[] = {
	    {0, "012301", {1, 13, 2, 0, 0, 2, 4, 0, 9}},
	    {1, "103210", {1, 13, 2, 0, 0, 9, 2, 0, 2}},
	    {2, "321010", {1, 13, 2, 0, 0, 2, 4, 0, 9}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.reverse);
		Joined j = joinAll({one}, c.reverse);
		EXPECT_EQ(j.text, c.text);
		EXPECT_EQ(j.table, c.table);
		EXPECT_EQ(j.names, std::vector<std::string>({"s"}));
	}
}

TEST(RefJoin, SequencesWithoutBasesTakeNoNumberOrLength) {
	// Two inputs; an all-gap, an empty and an unnamed sequence among them.
	const std::vector<std::string> in = {">a\nACNG\n>gaps\nNNNN\n>empty\n",
	                                     ">\nNTT\n>c\nG\n"};
	Joined f = joinAll(in, 0);
	EXPECT_EQ(f.text, "012332");
	// nPat 3; plen 4, 3, 1 (no gap counts of "gaps" added to "a");
	// fragments (0,0,0) (2,0,3) (3,1,1) (5,2,0).
	EXPECT_EQ(f.table, W({3, 4, 3, 1, 4, 0, 0, 0, 2, 0, 3, 3, 1, 1, 5, 2, 0}));
	EXPECT_EQ(f.names, std::vector<std::string>({"a", "1", "c"}));
	Joined m = joinAll(in, 1);
	EXPECT_EQ(m.text, "233210");
	// Mirrored: the last sequence first, named by forward numbers and
	// forward offsets of each fragment's leftmost base.
	EXPECT_EQ(m.table, W({3, 4, 3, 1, 4, 0, 2, 0, 1, 1, 1, 3, 0, 3, 4, 0, 0}));
}

TEST(RefJoin, LocalWordsWrap) {
	EList<RefRecord> szs;
	szs.push_back(RefRecord(70000, 10, true));
	szs.push_back(RefRecord(1, 65536, false));
	EXPECT_EQ(joinedLen<uint16_t>(szs), (uint16_t)10);
	EXPECT_EQ(joinedLen<uint32_t>(szs), 65546u);
	std::ostringstream o;
	uint16_t plen = (uint16_t)(70000 + 10 + 1 + 65536);
	writeFragmentTable<uint16_t>(szs, o, 0, 1, &plen, currentlyBigEndian());
	std::vector<uint16_t> w(o.str().size() / 2);
	memcpy(w.data(), o.str().data(), w.size() * 2);
	EXPECT_EQ(w, std::vector<uint16_t>({0, 0, (uint16_t)70000, 10, 0, (uint16_t)70011}));
}

TEST(RefJoin, ReadingThatDisagreesWithTheScanStops) {
	FastaInputs in({">a\nACGT\n>b\nGG\n"});
	EList<RefRecord> szs;
	szs.push_back(RefRecord(0, 4, true));
	szs.push_back(RefRecord(0, 3, true));  // the scan saw a longer second sequence
	RefReadInParams p(false, 0, false, false);
	SString<char> t;
	t.resize(7);
	EXPECT_THROW(readJoinedText(in.list(), szs, p, t, nullptr), int);
	// Fewer records read than scanned.
	FastaInputs in2({">a\nACGT\n"});
	szs.clear();
	szs.push_back(RefRecord(0, 4, true));
	szs.push_back(RefRecord(0, 2, true));
	t.resize(6);
	EXPECT_THROW(readJoinedText(in2.list(), szs, p, t, nullptr), int);
}

TEST(RefJoin, InMemoryJoinEqualsJoinToDisk) {
	std::mt19937 rng(11);
	std::string fasta = randomFasta(rng, 12);
	FastaInputs in({fasta});
	EList<RefRecord> szs;
	int seqs = 0;
	RefReadInParams p(false, 0, false, false);
	uint64_t tot = fastaRefReadSizes(in.list(), szs, p, nullptr, seqs).first;
	SString<char> a;
	ebwtJoin(in.list(), szs, (uint32_t)tot, p, 0, a);
	S2bDnaString b;
	b.resize(tot);
	readJoinedText(in.list(), szs, p, b, nullptr);
	ASSERT_EQ(a.length(), b.length());
	for (size_t i = 0; i < a.length(); i++) ASSERT_EQ((int)a[i], b.get(i)) << i;
}

// The names read ahead of the build, without a size scan, are the names
// that the join gives, on awkward inputs and random ones with empty and
// gap-only sequences.
TEST(RefJoin, NamesReadAloneAreTheJoinsNames) {
	std::mt19937 rng(29);
	const std::vector<std::vector<std::string> > inputs = {
	    {">a\nACNG\n>gaps\nNNNN\n>empty\n", ">\nNTT\n>c\nG\n"},
	    {">x one\r\n>y two\r\nAC\r\n>\r\nNN\r\n>z\tthree\nGT", ">only\n"},
	    {"\n  >first\nAC#skipped\nGT\n>second\n# a comment\nTT\n"},
	    {randomFasta(rng, 30), randomFasta(rng, 30)},
	};
	for (const auto& fastas : inputs) {
		SCOPED_TRACE(fastas[0].substr(0, 20));
		const Joined j = joinAll(fastas, 0);
		FastaInputs in(fastas);
		EList<IndexRefName> names;
		readIndexRefNames(in.list(), RefReadInParams(false, 0, false, false), names);
		ASSERT_EQ(j.names.size(), names.size());
		for (size_t i = 0; i < names.size(); i++) {
			EXPECT_EQ(j.names[i], names[i].name) << i;
			EXPECT_EQ(names[i].numbered, names[i].name == std::to_string(i)) << i;
			EXPECT_LT(names[i].input, fastas.size());
			if (i > 0) {
				EXPECT_LE(names[i - 1].input, names[i].input);
			}
		}
		for (size_t i = 0; i < in.list().size(); i++) EXPECT_NE(-1, in.list()[i]->peek());
	}
}

}  // namespace
