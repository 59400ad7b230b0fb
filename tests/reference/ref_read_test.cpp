// FASTA scanning into reference records, record serialization and reversal.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "ref_fixture.h"
#include "ref_read.h"
#include "word_io.h"

namespace {

// Everything a scan reports, copied out so that it outlives the input streams.
struct ScanResult {
	std::vector<RefRecord> recs;
	int seqs;
	uint64_t bases, positions;
};

// Scans the texts as separate input files and returns the records with the totals; nsToAs is
// passed on to the scanner.
ScanResult scan(const std::vector<std::string>& texts, bool nsToAs = false) {
	FastaInputs in(texts);
	EList<RefRecord> recs;
	ScanResult r;
	r.seqs = 0;
	RefReadInParams p(false, 0, nsToAs, false);
	std::pair<uint64_t, uint64_t> tot = fastaRefReadSizes(in.list(), recs, p, nullptr, r.seqs);
	r.recs = toVector(recs);
	r.bases = tot.first;
	r.positions = tot.second;
	return r;
}

typedef std::vector<RefRecord> Recs;
// Short forms for the tables: F starts a sequence and N continues it. The first number counts the
// gap positions before the stretch, the second its bases.
RefRecord F(uint32_t off, uint32_t len) { return RefRecord(off, len, true); }
RefRecord N(uint32_t off, uint32_t len) { return RefRecord(off, len, false); }

struct ScanCase {
	const char* name;
	std::string fasta;
	bool nsToAs;
	Recs expect;
};

// In "mixed", ACGTNNAC gives four bases without a gap, then two after a gap of two. NNNN gives a
// gap of four with no bases, and the empty s3 gives no record. In "ns to as" the two leading N
// stay a gap, while the inner ones count as bases, making six.
TEST(FastaScan, RecordsOfTable) {
	const ScanCase cases[] = {
	    {"mixed", ">s1\nACGTNNAC\n>s2\nNNNN\n>s3\n\n>s4\nAC-GT", false,
	     {F(0, 4), N(2, 2), F(4, 0), F(0, 2), N(1, 2)}},
	    {"trailing gaps", ">a\nACGTNN\n", false, {F(0, 4), N(2, 0)}},
	    {"ns to as", ">a\nNNACNNGT\n", true, {F(2, 6)}},
	    {"ns kept", ">a\nNNACNNGT\n", false, {F(2, 2), N(2, 2)}},
	    {"gap at end, no newline", ">a\nACGTN", false, {F(0, 4)}},
	    {"gap at end, newline", ">a\nACGTN\n", false, {F(0, 4), N(1, 0)}},
	    {"name then end", ">a\n", false, {F(0, 0)}},
	    {"line of blanks", ">a\n  \n>b\nACGT\n", false, {F(0, 0), F(0, 4)}},
	    {"stray digit", ">a\nAC1GT\n", false, {F(0, 4)}},
	    {"lower case, U stray", ">a\nacgUt\n", false, {F(0, 4)}},
	    {"leading blank lines", "\n\n  \n>a\nAC\n", false, {F(0, 2)}},
	    {"crlf", ">a\r\nAC\r\nNG\r\n>b\r\nT\r\n", false, {F(0, 2), N(1, 1), F(0, 1)}},
	    {"iupac gaps", ">a\nRYKMSWBDHVX-A\n", false, {F(12, 1)}},
	    {"caret mid line", ">a\nAC>b\nGT\n", false, {F(0, 2), F(0, 2)}},
	    // '#' as the joining reader reads it: it ends a stretch and starts a
	    // comment line where a record begins; elsewhere it is ignored.
	    {"comment after name", ">a\n#note\nACGT\n", false, {F(0, 4)}},
	    {"comment ends stretch", ">a\nAC#xx\nGT\n", false, {F(0, 2), F(0, 2)}},
	    {"comment before name", ">a\nAC\n#note\n>b\nGT\n", false, {F(0, 2), F(0, 2)}},
	    {"hash inside gap", ">a\nNN#\nAC\n", false, {F(2, 2)}},
	    {"comment at end", ">a\nAC\n#x\n", false, {F(0, 2), F(0, 0)}},
	    {"hash with ns to as", ">a\nANA#\nNA\n", true, {F(0, 3), F(1, 1)}},
	};
	for (const ScanCase& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(scan({c.fasta}, c.nsToAs).recs, c.expect);
	}
}

TEST(FastaScan, CountsAndRewind) {
	ScanResult r = scan({">s1\nACGTNNAC\n>s2\nNNNN\n>s3\n\n>s4\nAC-GT"});
	// s1, s2 and s4 count and the empty s3 does not. The bases are 4 + 2 + 2 + 2 = 10, and the
	// gaps of 2, 4 and 1 bring the positions to 17.
	EXPECT_EQ(r.seqs, 3);
	EXPECT_EQ(r.bases, 10u);
	EXPECT_EQ(r.positions, 17u);

	// Two inputs: records of the first, then of the second; both rewound.
	FastaInputs in({">a\nAC\n", ">b\nNGT\n"});
	EList<RefRecord> recs;
	int seqs = 0;
	fastaRefReadSizes(in.list(), recs, RefReadInParams(false, 0, false, false), nullptr, seqs);
	EXPECT_EQ(toVector(recs), (Recs{F(0, 2), F(1, 2)}));
	EXPECT_EQ(seqs, 2);
	// Reading '>' again shows that the scan left each input at its start, ready for a second pass.
	EXPECT_EQ(in.list()[0]->get(), '>');
	EXPECT_EQ(in.list()[1]->get(), '>');
}

TEST(FastaScan, EmptyInputWarnsAndNonFastaIsRefused) {
	testing::internal::CaptureStderr();
	ScanResult r = scan({"  \n"});
	std::string err = testing::internal::GetCapturedStderr();
	// Blank input is accepted with a warning and still yields one record of zero length.
	EXPECT_EQ(r.recs, (Recs{F(0, 0)}));
	EXPECT_NE(err.find("Warning: Empty input file"), std::string::npos);

	testing::internal::CaptureStderr();
	// The first character that is not white space has to be '>'; a comment line ahead of the first
	// name is refused too.
	EXPECT_THROW(scan({"ACGT\n"}), int);
	EXPECT_THROW(scan({"#c\n>a\nACGT\n"}), int);
	err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Reference file does not seem to be a FASTA file"), std::string::npos);
}

TEST(FastaScan, Warnings) {
	testing::internal::CaptureStderr();
	scan({">s1\nACGTNNAC\n>s2\nNNNN\n>s3\n\n>s4\nAC-GT"});
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Warning: Encountered reference sequence with only gaps"), std::string::npos);
	EXPECT_NE(err.find("Warning: Encountered empty reference sequence"), std::string::npos);

	testing::internal::CaptureStderr();
	// The digit is reported as itself, while the control character with code 1 is reported as its
	// number in parentheses.
	scan({">a\nAC1G\x01T\n"});
	err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Unexpected character in sequence: 1\n"), std::string::npos);
	EXPECT_NE(err.find("Unexpected character in sequence: (1)\n"), std::string::npos);
}

TEST(RefRecordIo, ByteImageAndRoundTripInBothOrders) {
	// A record takes nine bytes: two words of four bytes and one flag byte. The byte order changes
	// the words alone.
	std::ostringstream le, be;
	RefRecord(5, 7, true).write(le, false);
	RefRecord(5, 7, true).write(be, true);
	EXPECT_EQ(le.str(), std::string("\x05\0\0\0\x07\0\0\0\x01", 9));
	EXPECT_EQ(be.str(), std::string("\0\0\0\x05\0\0\0\x07\x01", 9));

	// Three whole records follow each other, the third with flag byte 7, and then a fourth that
	// stops inside its first word.
	std::string bytes = le.str() + be.str() + std::string("\x02\0\0\0\x03\0\0\0\x07", 9) + "\x01\0";
	int fd = test_support::descriptorWith(bytes);
	ASSERT_GE(fd, 0);
	bool hostBig = currentlyBigEndian();
	// The second argument asks for the words to be swapped. The first record is little-endian, so
	// it needs a swap just on a big-endian host, and the second record the opposite. All reads
	// share one descriptor, so their order must match the bytes.
	EXPECT_EQ(RefRecord(fd, hostBig), RefRecord(5, 7, true));
	EXPECT_EQ(RefRecord(fd, !hostBig), RefRecord(5, 7, true));
	EXPECT_EQ(RefRecord(fd, hostBig), RefRecord(2, 3, true));  // any non-zero flag is first
	testing::internal::CaptureStderr();
	EXPECT_THROW(RefRecord(fd, false), int);  // ends inside a word
	close(fd);
	testing::internal::GetCapturedStderr();

	// Words present, flag byte missing.
	fd = test_support::descriptorWith(bytes.substr(0, 8));
	// Eight bytes hold both words and end where the flag should be, which has its own error
	// message.
	ASSERT_GE(fd, 0);
	testing::internal::CaptureStderr();
	EXPECT_THROW(RefRecord(fd, false), int);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Error reading RefRecord 'first' flag"),
	          std::string::npos);
	close(fd);
}

// Copies the records into the list type, reverses them and copies the result back, so the source
// stays as it was.
Recs reversed(const Recs& src) {
	EList<RefRecord> s, d;
	fromVector(src, s);
	reverseRefRecords(s, d);
	return toVector(d);
}

TEST(ReverseRefRecords, KnownListsAndInvolution) {
	Recs scanned{F(0, 4), N(2, 2), F(4, 0), F(0, 2), N(1, 2)};
	// Sequences come in reverse order and each is read backwards: ACGTNNAC becomes two bases, a
	// gap of two, then four bases.
	Recs rev{F(0, 2), N(1, 2), F(4, 0), F(0, 2), N(2, 4)};
	EXPECT_EQ(reversed(scanned), rev);
	EXPECT_EQ(reversed(rev), scanned);
	// The gap after the last base becomes the gap before the first one, so the record without
	// bases merges into the stretch.
	EXPECT_EQ(reversed({F(0, 4), N(2, 0)}), (Recs{F(2, 4)}));
	// Two gaps, five bases and one gap turn into one gap, five bases and two trailing gaps, which
	// again need a record of their own. Sequences without bases keep their gap and just change
	// place.
	EXPECT_EQ(reversed({F(0, 0), F(3, 0), F(2, 5), N(1, 0)}), (Recs{F(1, 5), N(2, 0), F(3, 0), F(0, 0)}));
}

// Random texts bring in empty sequences, sequences of gaps alone and gaps at both ends; the fixed
// seed makes a failure repeatable.
TEST(ReverseRefRecords, TwiceGivesBackScannedLists) {
	std::mt19937 rng(7);
	for (int trial = 0; trial < 50; trial++) {
		Recs recs = scan({randomFasta(rng, 1 + rng() % 8)}).recs;
		EXPECT_EQ(reversed(reversed(recs)), recs);
	}
}

}  // namespace
