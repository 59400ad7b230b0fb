// The second reading of FASTA inputs: records equal to the size scan's,
// base codes stored in place, names, and the reading options.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fasta_appender.h"
#include "reference/ref_fixture.h"
#include "s2b_dna_string.h"
#include "sstring.h"

namespace {

typedef std::vector<RefRecord> Recs;
RefRecord F(uint32_t off, uint32_t len) { return RefRecord(off, len, true); }
RefRecord N(uint32_t off, uint32_t len) { return RefRecord(off, len, false); }

struct Appended {
	Recs recs;
	std::string codes;  // stored codes as digits
	std::vector<std::string> names;
};

// Reads the one input with the appender into a text of `size` bases.
template <typename TStr>
Appended append(const std::string& fasta, size_t size, bool nsToAs, int reverse) {
	FastaInputs in({fasta});
	RefReadInParams p(false, reverse, nsToAs, false);
	TStr t;
	t.resize(size);
	for (size_t i = 0; i < size; i++) t.set(0, i);
	size_t off = 0;
	Appended a;
	bool first = true;
	while (!in.list()[0]->eof()) {
		std::string name;
		a.recs.push_back(fastaRefReadAppend(*in.list()[0], first, t, off, p, &name));
		first = false;
		if (a.recs.back().first) a.names.push_back(name);
	}
	for (size_t i = 0; i < off; i++) a.codes += (char)('0' + (int)t[i]);
	return a;
}

Recs scanRecords(const std::string& fasta, bool nsToAs) {
	FastaInputs in({fasta});
	EList<RefRecord> recs;
	int seqs = 0;
	RefReadInParams p(false, 0, nsToAs, false);
	fastaRefReadSizes(in.list(), recs, p, nullptr, seqs);
	return toVector(recs);
}

struct AppendCase {
	const char* what;
	std::string fasta;
	bool nsToAs;
	int reverse;
	Recs recs;
	std::string codes;
	std::vector<std::string> names;  // of the records that begin a sequence
};

TEST(FastaAppender, TableOfInputs) {
	const AppendCase cases[] = {
	    {"plain", ">s\nACGT\n", false, 0, {F(0, 4)}, "0123", {"s"}},
	    {"name with blank and tab, crlf", ">s one\ttwo\r\nAC\r\n", false, 0, {F(0, 2)}, "01",
	     {"s one\ttwo"}},
	    {"lower case", ">s\nacgT\n", false, 0, {F(0, 4)}, "0123", {"s"}},
	    {"inner gaps", ">s\nNNACGTNNNAC\n", false, 0, {F(2, 4), N(3, 2)}, "012301", {"s"}},
	    {"trailing gaps", ">s\nACGTNN\n", false, 0, {F(0, 4), N(2, 0)}, "0123", {"s"}},
	    {"empty sequence replaced by next name", ">a\n>b\nAC\n", false, 0, {F(0, 2)}, "01", {"b"}},
	    {"last line is a name", ">a\nA\n>b\n", false, 0, {F(0, 1), F(0, 0)}, "0", {"a", "b"}},
	    {"gaps only", ">a\nNNNN\n>b\nG\n", false, 0, {F(4, 0), F(0, 1)}, "2", {"a", "b"}},
	    {"stray U and digits skipped", ">a\nACU1GT\n", false, 0, {F(0, 4)}, "0123", {"a"}},
	    {"ns to as", ">a\nNNACNNGT\n", true, 0, {F(2, 6)}, "010023", {"a"}},
	    {"dash to a", ">a\nAC-GT\n", true, 0, {F(0, 5)}, "01023", {"a"}},
	    {"reverse each stretch", ">a\nACNGT\n", false, 2, {F(0, 2), N(1, 2)}, "1032", {"a"}},
	    {"caret mid line", ">a\nAC>b\nGT\n", false, 0, {F(0, 2), F(0, 2)}, "0123", {"a", "b"}},
	    {"blank input", " \n\t\n", false, 0, {F(0, 0)}, "", {""}},
	    // '#' is read as the size scan reads it: a comment line where a record
	    // begins, the end of a stretch inside one; the next record begins anew.
	    {"comment before name", ">a\nAC\n#note\n>b\nGT\n", false, 0, {F(0, 2), F(0, 2)}, "0123",
	     {"a", "b"}},
	    {"hash ends stretch", ">a\nAC#xx\nGT\n", false, 0, {F(0, 2), F(0, 2)}, "0123", {"a", ""}},
	    {"hash inside gaps ignored", ">a\nNN#N\nAC\n", false, 0, {F(3, 2)}, "01", {"a"}},
	};
	for (const AppendCase& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(scanRecords(c.fasta, c.nsToAs), c.recs) << "size scan disagrees with the case";
		Appended a = append<SString<char> >(c.fasta, c.codes.size(), c.nsToAs, c.reverse);
		EXPECT_EQ(a.recs, c.recs);
		EXPECT_EQ(a.codes, c.codes);
		EXPECT_EQ(a.names, c.names);
		Appended p = append<S2bDnaString>(c.fasta, c.codes.size(), c.nsToAs, c.reverse);
		EXPECT_EQ(p.recs, c.recs);
		EXPECT_EQ(p.codes, c.codes);
	}
}

TEST(FastaAppender, RandomInputsAgreeWithScanAndLetters) {
	std::mt19937 rng(7);
	for (int round = 0; round < 40; round++) {
		std::string fasta = randomFasta(rng, 1 + rng() % 8);
		// Oracle for the text: the A/C/G/T letters of the sequence lines.
		std::string want;
		bool nameLine = false, lineStart = true;
		for (char ch : fasta) {
			if (lineStart) nameLine = ch == '>';
			lineStart = ch == '\n' || ch == '\r';
			if (nameLine || lineStart) continue;
			const char* p = strchr("ACGTacgt", ch);
			if (p != nullptr && ch != '\0') want += (char)('0' + (p - "ACGTacgt") % 4);
		}
		SCOPED_TRACE(fasta);
		Appended a = append<SString<char> >(fasta, want.size(), false, 0);
		EXPECT_EQ(a.recs, scanRecords(fasta, false));
		EXPECT_EQ(a.codes, want);
		Appended p = append<S2bDnaString>(fasta, want.size(), false, 0);
		EXPECT_EQ(p.codes, want);
	}
}

TEST(FastaAppender, BadInputStopsInOrder) {
	// Not FASTA: no name line first.
	EXPECT_THROW(append<SString<char> >("ACGT\n", 4, false, 0), int);
	EXPECT_THROW(append<S2bDnaString>("  ACGT\n", 4, false, 0), int);
	// More bases than the text was sized for (the input changed since the scan).
	EXPECT_THROW(append<SString<char> >(">a\nACGTA\n", 4, false, 0), int);
}

}  // namespace
