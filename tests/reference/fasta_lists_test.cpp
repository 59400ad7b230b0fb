// FASTA files read whole into name and sequence lists.
#include <gtest/gtest.h>

#include "fasta_lists.h"
#include "ref_fixture.h"

namespace {

// The four output lists of a parse, with converters to standard vectors so that GoogleTest can
// compare and print them.
struct Lists {
	EList<SString<char> > names, seqs;
	EList<uint64_t> nameLens, seqLens;

	std::vector<std::string> get(const EList<SString<char> >& l) const {
		std::vector<std::string> v;
		for (size_t i = 0; i < l.size(); i++) {
			// An empty string has no element 0 whose address could be taken, so a literal stands
			// in for it.
			v.push_back(std::string(l[i].length() ? &l[i][0] : "", l[i].length()));
		}
		return v;
	}
	std::vector<uint64_t> get(const EList<uint64_t>& l) const {
		std::vector<uint64_t> v;
		for (size_t i = 0; i < l.size(); i++) v.push_back(l[i]);
		return v;
	}
};

class FastaLists : public ScratchDir {};

TEST_F(FastaLists, RecordsOfTable) {
	// Expected results hold just the records that survive. In "basic" the record b has no sequence
	// and vanishes from names and sequences alike, while c x after it is kept; the blank inside AC
	// GT is dropped and the N are kept.
	struct Case {
		const char* name;
		std::string text;
		std::vector<std::string> names, seqs;
	} cases[] = {
	    {"basic", ">a\nAC GT\nNN\n>b\n\n>c x\nT\n", {"a", "c x"}, {"ACGTNN", "T"}},
	    {"carets", "> >chr1\nAC\n", {"chr1"}, {"AC"}},
	    {"empty name", ">\nACGT\n", {""}, {"ACGT"}},
	    {"crlf", ">a\r\nAC\r\nGT\r\n", {"a"}, {"ACGT"}},
	    {"caret mid line", ">a\nAC>b\nGT\n", {"a", "b"}, {"AC", "GT"}},
	    {"blank lines first", "\n\n>a\nA\n", {"a"}, {"A"}},
	    {"no caret", "xy\nAC\n", {"xy"}, {"AC"}},
	    {"empty file", "", {}, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		writeFile(path("f.fa"), c.text);
		Lists l;
		parseFasta(path("f.fa"), l.names, l.nameLens, l.seqs, l.seqLens);
		EXPECT_EQ(l.get(l.names), c.names);
		EXPECT_EQ(l.get(l.seqs), c.seqs);
		// The expected lengths come from the expected strings, so the length lists must stay in
		// step with the lists of text.
		std::vector<uint64_t> nl, sl;
		for (const std::string& s : c.names) nl.push_back(s.size());
		for (const std::string& s : c.seqs) sl.push_back(s.size());
		EXPECT_EQ(l.get(l.nameLens), nl);
		EXPECT_EQ(l.get(l.seqLens), sl);
		// The variant that gives lengths alone has to drop and keep the same records as the full
		// parse.
		Lists m;
		parseFastaLens(path("f.fa"), m.nameLens, m.seqLens);
		EXPECT_EQ(m.get(m.nameLens), nl);
		EXPECT_EQ(m.get(m.seqLens), sl);
	}
}

TEST_F(FastaLists, SeveralFilesAndMissingFile) {
	writeFile(path("1.fa"), ">a\nAC\n");
	writeFile(path("2.fa"), ">b\nGT\n>c\nT\n");
	EList<std::string> files;
	files.push_back(path("1.fa"));
	files.push_back(path("2.fa"));
	Lists l;
	parseFastas(files, l.names, l.nameLens, l.seqs, l.seqLens);
	// Records follow the order of the files and, within a file, the order of the text.
	EXPECT_EQ(l.get(l.names), (std::vector<std::string>{"a", "b", "c"}));
	EXPECT_EQ(l.get(l.seqs), (std::vector<std::string>{"AC", "GT", "T"}));

	// The second path now names no file, so parsing fails after the first file has been read.
	files[1] = path("missing.fa");
	Lists m;
	testing::internal::CaptureStderr();
	EXPECT_THROW(parseFastas(files, m.names, m.nameLens, m.seqs, m.seqLens), int);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open sequence file\n");
	// The throw does not take back what was already parsed: the record of the first file stays in
	// the list.
	EXPECT_EQ(m.get(m.seqs), (std::vector<std::string>{"AC"}));
}

}  // namespace
