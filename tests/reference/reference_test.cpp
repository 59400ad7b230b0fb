// The packed reference end to end: FASTA -> szsFromFasta -> files -> loader
// (read and mapped) -> fetches, checked against a naive decode of the FASTA.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "alphabet.h"
#include "ref_fixture.h"
#include "ref_write.h"
#include "reference.h"
#include "word_io.h"

namespace {

// One list of codes per sequence: 0 to 3 for bases and 4 for a gap.
typedef std::vector<std::vector<int> > Seqs;

// Codes of every FASTA sequence that has a base: letters of class 1 give
// their code, gap letters 4, everything else occupies no position.
Seqs naiveDecode(const std::vector<std::string>& texts) {
	Seqs out;
	for (const std::string& t : texts) {
		size_t i = 0;
		// Every '>' starts a record, even in the middle of a line.
		while ((i = t.find('>', i)) != std::string::npos) {
			size_t eol = t.find_first_of("\r\n", i);
			size_t next = t.find('>', i + 1);
			std::vector<int> seq;
			bool hasBase = false;
			// If another '>' comes before the end of the name line, this one has no sequence of
			// its own and is dropped below as having no base.
			if (eol != std::string::npos && (next == std::string::npos || eol < next)) {
				size_t stop = next == std::string::npos ? t.size() : next;
				for (size_t j = eol; j < stop; j++) {
					int cat = asc2dnacat[(unsigned char)t[j]];
					if (cat == 1) {
						seq.push_back(asc2dna[(unsigned char)t[j]]);
						hasBase = true;
					} else if (cat >= 2) {
						seq.push_back(4);
					}
				}
			}
			// References without a base get no number in the packed files, so leaving them out
			// keeps the indices here equal to those of the loader.
			if (hasBase) out.push_back(seq);
			i++;
		}
	}
	return out;
}

// Writes and loads a packed reference under one base name in the scratch directory, so a second
// build replaces the files of the first.
class PackedRef : public ScratchDir {
protected:
	std::string base() const { return path("idx"); }

	// Returns the number of bases and the number of positions with gaps. The files go to base()
	// unless another name is given.
	std::pair<uint64_t, uint64_t> build(const std::vector<std::string>& texts, bool bigEndian = false,
	                                    const std::string& b = "") {
		FastaInputs in(texts);
		EList<RefRecord> szs;
		return szsFromFasta(in.list(), b.empty() ? base() : b, bigEndian,
		                    RefReadInParams(false, 0, false, false), szs, false);
	}

	// The caller owns the returned object. Loading may throw, and then there is nothing to free.
	BitPairReference* load(bool useMm, bool sanity = false, EList<std::string>* files = nullptr) {
		RefLoadParams p;
		p.sanity = sanity;
		p.fastaFiles = files;
		p.useMm = useMm;
		p.mmSweep = useMm;
		return new BitPairReference(base(), p);
	}

	// Loads, expecting an orderly error (message and throw 1).
	void expectLoadError(bool useMm, const char* what) {
		// GoogleTest allows one capture of stderr at a time, so a test must end its own capture
		// before calling this.
		testing::internal::CaptureStderr();
		// The delete frees the reference in case the load succeeds against expectation.
		EXPECT_THROW(delete load(useMm), int) << what;
		std::string err = testing::internal::GetCapturedStderr();
		EXPECT_FALSE(err.empty()) << what;
	}
};

// Fetches [toff, toff+count) with both fetchers and checks them against the
// expected codes, and that getStretch writes nothing past its window.
void checkWindow(const BitPairReference& ref, uint32_t tidx, uint64_t toff, uint64_t count,
                 const std::vector<int>& seq) {
	SStringExpandable<uint32_t, 1024, 2> scratch;
	// One byte per code, plus spare words for the offset and a margin behind the window. The 0xEE
	// filling shows which bytes were written. For count 10 this is 10 words, or 40 bytes.
	std::vector<uint32_t> buf(count / 4 + 8, 0xEEEEEEEEu);
	int off = ref.getStretch(buf.data(), tidx, toff, count, scratch);
	const uint8_t* b = (const uint8_t*)buf.data();
	std::vector<uint32_t> nbuf(count / 4 + 2);
	EXPECT_EQ(ref.getStretchNaive(nbuf.data(), tidx, toff, count), 0);
	const uint8_t* nb = (const uint8_t*)nbuf.data();
	if (count == 0) {
		// An empty window gives offset 0 and must leave the buffer alone.
		EXPECT_EQ(off, 0);
		EXPECT_EQ(buf[0], 0xEEEEEEEEu);
		return;
	}
	// The codes start a few bytes into the buffer, at a place the fetcher chooses, so readers have
	// to add the returned offset. The naive fetcher starts at byte 0.
	ASSERT_GE(off, 1);
	ASSERT_LE(off, 7);
	for (int k = 0; k < off; k++) ASSERT_EQ(b[k], 4) << "byte before the offset " << k;
	for (uint64_t k = 0; k < count; k++) {
		uint64_t pos = toff + k;
		// Positions past the end of the sequence read as gaps.
		int want = pos < seq.size() ? seq[pos] : 4;
		ASSERT_EQ(b[off + k], want) << "tidx " << tidx << " pos " << pos;
		ASSERT_EQ(nb[k], want) << "naive, tidx " << tidx << " pos " << pos;
	}
	for (size_t k = off + count; k < buf.size() * 4; k++) ASSERT_EQ(b[k], 0xEE) << "past window";
}

void checkAgainst(const BitPairReference& ref, const Seqs& seqs, std::mt19937& rng) {
	ASSERT_TRUE(ref.loaded());
	// Must hold before the loop, which uses the same index for both sides.
	ASSERT_EQ(ref.numRefs(), seqs.size());
	for (uint32_t t = 0; t < seqs.size(); t++) {
		const std::vector<int>& s = seqs[t];
		ASSERT_EQ(ref.approxLen(t), s.size());
		// Goes three positions past the end, where a gap is expected.
		for (size_t p = 0; p < s.size() + 3; p++) {
			ASSERT_EQ(ref.getBase(t, p), p < s.size() ? s[p] : 4) << "tidx " << t << " pos " << p;
		}
		checkWindow(ref, t, 0, s.size(), s);
		for (int w = 0; w < 30; w++) {
			// The start may lie up to nine positions past the end, so windows inside, across and
			// wholly beyond the end all occur.
			uint64_t toff = rng() % (s.size() + 10);
			uint64_t count = rng() % 7 == 0 ? 0 : rng() % 120;
			checkWindow(ref, t, toff, count, s);
		}
	}
}

TEST_F(PackedRef, RandomFastaRoundTripsInReadAndMappedMode) {
	std::mt19937 rng(12345);
	for (int trial = 0; trial < 25; trial++) {
		std::vector<std::string> texts;
		int nfiles = 1 + rng() % 3;
		for (int f = 0; f < nfiles; f++) texts.push_back(randomFasta(rng, 1 + rng() % 6));
		Seqs seqs = naiveDecode(texts);
		// Without any base the writer reports an error, so such a text has nothing to load.
		if (seqs.empty()) continue;
		testing::internal::CaptureStderr();
		// Odd trials write big-endian files and even ones little-endian.
		build(texts, trial % 2 == 1);
		testing::internal::GetCapturedStderr();
		for (bool useMm : {false, true}) {
			SCOPED_TRACE(useMm ? "mapped" : "read");
			// Mapped words are used in place and cannot be swapped, so mapped mode runs when the
			// files have the byte order of the host.
			if (useMm && currentlyBigEndian() != (trial % 2 == 1)) continue;
			std::unique_ptr<BitPairReference> ref(load(useMm));
			checkAgainst(*ref, seqs, rng);
		}
	}
}

// Four sequences of which s1 and s4 have bases, so two references remain after loading.
const char* kExample = ">s1\nACGTNNAC\n>s2\nNNNN\n>s3\n\n>s4\nAC-GT";

TEST_F(PackedRef, ByteImagesInBothOrders) {
	// A word with the value 1 tells the byte order, the next gives the five records, and then come
	// nine bytes for each record.
	const std::string le = std::string("\x01\0\0\0\x05\0\0\0", 8) +
	                       std::string("\0\0\0\0\x04\0\0\0\x01", 9) +
	                       std::string("\x02\0\0\0\x02\0\0\0\0", 9) +
	                       std::string("\x04\0\0\0\0\0\0\0\x01", 9) +
	                       std::string("\0\0\0\0\x02\0\0\0\x01", 9) +
	                       std::string("\x01\0\0\0\x02\0\0\0\0", 9);
	const std::string be = std::string("\0\0\0\x01\0\0\0\x05", 8) +
	                       std::string("\0\0\0\0\0\0\0\x04\x01", 9) +
	                       std::string("\0\0\0\x02\0\0\0\x02\0", 9) +
	                       std::string("\0\0\0\x04\0\0\0\0\x01", 9) +
	                       std::string("\0\0\0\0\0\0\0\x02\x01", 9) +
	                       std::string("\0\0\0\x01\0\0\0\x02\0", 9);
	testing::internal::CaptureStderr();
	for (bool big : {false, true}) {
		std::pair<uint64_t, uint64_t> tot = build({kExample}, big);
		EXPECT_EQ(tot.first, 10u);
		EXPECT_EQ(tot.second, 17u);
		EXPECT_EQ(readFile(base() + ".3.zr2"), big ? be : le);
		// The ten bases ACGTACACGT are packed four to a byte with the first in the lowest bits.
		// Codes 0, 1, 2, 3 give 0xE4, then 0, 1, 0, 1 give 0x44, and the last two, 2 and 3, give
		// 0x0E. Being bytes, they are the same in both orders.
		EXPECT_EQ(readFile(base() + ".4.zr2"), std::string("\xE4\x44\x0E", 3));
		// Either order loads to the same references; the all-gap and the
		// empty sequence take no number.
		std::unique_ptr<BitPairReference> ref(load(false));
		std::mt19937 rng(1);
		checkAgainst(*ref, {{0, 1, 2, 3, 4, 4, 0, 1}, {0, 1, 4, 2, 3}}, rng);
	}
	testing::internal::GetCapturedStderr();
}

TEST_F(PackedRef, OppositeOrderCannotBeMapped) {
	testing::internal::CaptureStderr();
	// Builds in the order the host does not use, so this holds on either kind of machine.
	build({kExample}, !currentlyBigEndian());
	EXPECT_THROW(delete load(true), int);
	EXPECT_NE(testing::internal::GetCapturedStderr().find(
	              "Error: Can't use memory-mapped files when the index is the opposite endianness"),
	          std::string::npos);
}

// A window, the offset it should return and the buffer contents from byte 0 on, including the
// filling before the offset.
struct FetchCase {
	uint64_t toff, count;
	int result;
	std::vector<int> bytes;  // from byte 0
};

TEST_F(PackedRef, StretchOffsetsAndLayout) {
	// R: gap 2, then ACGTACGTACGTA from packed index 0.
	build({">R\nNNACGTACGTACGTA\n"});
	std::unique_ptr<BitPairReference> ref(load(false));
	// In the first case the offset 2 and the gap of two put packed base 0 on byte 4. In the
	// second, position 5 is packed base 3 and the offset 7 puts base 4 on byte 8. The shorter
	// windows here all return 4. Positions from 15 on read as gaps.
	const FetchCase cases[] = {
	    {0, 15, 2, {4, 4, 4, 4, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}},
	    {5, 10, 7, {4, 4, 4, 4, 4, 4, 4, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}},
	    {0, 8, 4, {4, 4, 4, 4, 4, 4, 0, 1, 2, 3, 0, 1}},
	    {13, 5, 4, {4, 4, 4, 4, 3, 0, 4, 4, 4}},
	    {20, 3, 4, {4, 4, 4, 4, 4, 4, 4}},
	    {0, 1, 4, {4, 4, 4, 4, 4}},
	};
	SStringExpandable<uint32_t, 1024, 2> scratch;
	for (const FetchCase& c : cases) {
		SCOPED_TRACE(c.toff);
		// 32 bytes are enough for the largest offset, 7, and the longest window, 15.
		uint32_t buf[8];
		EXPECT_EQ(ref->getStretch(buf, 0, c.toff, c.count, scratch), c.result);
		std::vector<int> got((const uint8_t*)buf, (const uint8_t*)buf + c.bytes.size());
		EXPECT_EQ(got, c.bytes);
	}
	// Both sides of each edge: position 1 is the last of the gap, 2 the first base, 14 the last
	// base and 15 past the end.
	EXPECT_EQ(ref->getBase(0, 1), 4);
	EXPECT_EQ(ref->getBase(0, 2), 0);
	EXPECT_EQ(ref->getBase(0, 14), 0);
	EXPECT_EQ(ref->getBase(0, 15), 4);

	// S: gap 3, twelve bases from a word-aligned packed index.
	build({">S\nNNNACGTACGTACGT\n"});
	ref.reset(load(false));
	uint32_t buf[8];
	// With a gap of three the offset becomes 1, so the first base again falls on byte 4.
	EXPECT_EQ(ref->getStretch(buf, 0, 0, 15, scratch), 1);
	std::vector<int> got((const uint8_t*)buf, (const uint8_t*)buf + 16);
	EXPECT_EQ(got, (std::vector<int>{4, 4, 4, 4, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST_F(PackedRef, HandWrittenRecordsInBothOrders) {
	// Records (0,5,first) (3,4,-) (2,6,first): T = 15, 4 packed bytes.
	auto rec = [](uint32_t off, uint32_t len, bool first, bool swap) {
		// Swapping both words gives the record as a host of the other byte order would write it;
		// the flag is a single byte and stays.
		uint32_t o = swap ? endianSwapU32(off) : off, l = swap ? endianSwapU32(len) : len;
		return std::string((const char*)&o, 4) + std::string((const char*)&l, 4) +
		       std::string(1, first ? '\x01' : '\0');
	};
	const std::string packed("\x1B\xE4\x93\x27", 4);
	std::vector<int> bases;
	for (unsigned char b : packed) {
		// Takes the lowest two bits first: 0x1B unpacks to 3, 2, 1, 0.
		for (int i = 0; i < 4; i++) bases.push_back((b >> (2 * i)) & 3);
	}
	Seqs want(2);
	// The first reference is 5 bases, 3 gaps and 4 bases, so 12 positions; the second is 2 gaps
	// and 6 bases, so 8. The 15 bases leave the last slot of the four bytes unused.
	for (int i = 0; i < 5; i++) want[0].push_back(bases[i]);
	for (int i = 0; i < 3; i++) want[0].push_back(4);
	for (int i = 5; i < 9; i++) want[0].push_back(bases[i]);
	for (int i = 0; i < 2; i++) want[1].push_back(4);
	for (int i = 9; i < 15; i++) want[1].push_back(bases[i]);
	for (bool swap : {false, true}) {
		// The same two header words, byte-order mark and record count, in host order or swapped.
		uint32_t one = swap ? 0x01000000u : 1u, n = swap ? endianSwapU32(3) : 3u;
		writeFile(base() + ".3.zr2", std::string((const char*)&one, 4) +
		                                 std::string((const char*)&n, 4) + rec(0, 5, true, swap) +
		                                 rec(3, 4, false, swap) + rec(2, 6, true, swap));
		writeFile(base() + ".4.zr2", packed);
		std::unique_ptr<BitPairReference> ref(load(false));
		std::mt19937 rng(3);
		checkAgainst(*ref, want, rng);
		EXPECT_EQ(ref->approxLen(0), 12u);
		EXPECT_EQ(ref->approxLen(1), 8u);
	}
}

TEST_F(PackedRef, DamagedFilesAreOrderlyErrors) {
	testing::internal::CaptureStderr();
	build({">a\nACGTACGTAC\n>b\nNNGGTTN\n"});
	testing::internal::GetCapturedStderr();
	const std::string f3 = readFile(base() + ".3.zr2");
	const std::string f4 = readFile(base() + ".4.zr2");
	// Puts both files back after each case, so that every damage is tried alone.
	auto restore = [&]() {
		writeFile(base() + ".3.zr2", f3);
		writeFile(base() + ".4.zr2", f4);
	};
	struct Damage {
		const char* what;
		std::string d3, d4;
	};
	std::string notFirst = f3;
	// Byte 16 is the flag of the first record: eight bytes of header and two words come before it.
	// Clearing it leaves a list that does not begin with a new sequence.
	notFirst[16] = 0;
	std::string zero = f3;
	// Bytes 4 to 7 hold the record count.
	zero[4] = zero[5] = zero[6] = zero[7] = 0;
	std::string garbage = f3;
	garbage[0] = 7;
	const Damage damages[] = {
	    {"records cut inside a word", f3.substr(0, 6), f4},
	    {"records cut before a flag byte", f3.substr(0, f3.size() - 1), f4},
	    {"record count 0", zero, f4},
	    {"first record not first", notFirst, f4},
	    {"bad byte-order word", garbage, f4},
	    {"bases cut short", f3, f4.substr(0, f4.size() - 1)},
	    {"bases too long", f3, f4 + "x"},
	    {"bases empty", f3, ""},
	};
	for (const Damage& d : damages) {
		writeFile(base() + ".3.zr2", d.d3);
		writeFile(base() + ".4.zr2", d.d4);
		// Each damage has to be noticed by both the reading and the mapping loader.
		expectLoadError(false, d.what);
		expectLoadError(true, d.what);
		restore();
	}
	// The restored files load, so the errors above came from the damage and not from the files as
	// built.
	std::unique_ptr<BitPairReference> ok(load(true));
	EXPECT_EQ(ok->numRefs(), 2u);
}

TEST_F(PackedRef, MissingFilesLeaveItUnloaded) {
	testing::internal::CaptureStderr();
	std::unique_ptr<BitPairReference> ref(load(false));
	std::string err = testing::internal::GetCapturedStderr();
	// Missing files are no exception: the constructor returns an object that is not loaded and has
	// no references, with a message on stderr.
	EXPECT_FALSE(ref->loaded());
	EXPECT_EQ(ref->numRefs(), 0u);
	EXPECT_NE(err.find("Could not open reference-string index file " + base() +
	                   ".3.zr2 for reading.\nThis is most likely"),
	          std::string::npos);

	testing::internal::CaptureStderr();
	build({">a\nACGT\n"});
	// With the record file present, the message must name the file of bases.
	unlink((base() + ".4.zr2").c_str());
	ref.reset(load(true));
	err = testing::internal::GetCapturedStderr();
	EXPECT_FALSE(ref->loaded());
	EXPECT_NE(err.find("Could not open reference-string index file " + base() + ".4.zr2 for reading."),
	          std::string::npos);
}

TEST_F(PackedRef, BaseFileBufferBoundary) {
	// 524288 bases fill 131072 packed bytes exactly. One base more, like 5 after 4, needs a byte
	// of its own.
	for (size_t n : {(size_t)4, (size_t)5, (size_t)524288, (size_t)524289}) {
		std::string fasta = ">a\n";
		for (size_t i = 0; i < n; i++) fasta += "ACGT"[i % 4];
		fasta += "\n";
		build({fasta});
		std::string packed = readFile(base() + ".4.zr2");
		// The size rounds up to whole bytes: 5 bases take 2 and 524289 take 131073.
		ASSERT_EQ(packed.size(), (n + 3) / 4);
		for (size_t i = 0; i + 1 < packed.size(); i++) ASSERT_EQ((uint8_t)packed[i], 0xE4);
		// A single base in the last byte leaves the other slots zero, and A itself has code 0, so
		// the byte is 0x00.
		uint8_t last = n % 4 == 1 ? 0x00 : 0xE4;  // the fifth base (A) alone
		EXPECT_EQ((uint8_t)packed.back(), last);
	}
}

TEST_F(PackedRef, WriterErrors) {
	testing::internal::CaptureStderr();
	// No base at all: an error when files are written, totals otherwise.
	EXPECT_THROW(build({">a\nNNNN\n"}), int);
	const std::string other = path("none");
	{
		// An empty base name asks for no files, so the same text gives its totals of no base and
		// four positions, and the input is left rewound.
		FastaInputs in({">a\nNNNN\n"});
		EList<RefRecord> szs;
		std::pair<uint64_t, uint64_t> tot =
		    szsFromFasta(in.list(), "", false, RefReadInParams(false, 0, false, false), szs, false);
		EXPECT_EQ(tot.first, 0u);
		EXPECT_EQ(tot.second, 4u);
		EXPECT_EQ(in.list()[0]->get(), '>');
	}
	EXPECT_FALSE(exists(other + ".3.zr2"));

	// A directory that does not exist: the record file is named, no base file.
	EXPECT_THROW(build({">a\nACGT\n"}, false, path("no/such")), int);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Could not open index file for writing: \"" + path("no/such") + ".3.zr2\": " +
	                   strerror(ENOENT) + "\n"),
	          std::string::npos);
	EXPECT_FALSE(exists(path("no/such.4.zr2")));

	// Writes that fail reach the caller as errors, for either file.
	for (const char* which : {".3.zr2", ".4.zr2"}) {
		const std::string b = path(std::string("full") + which);
		// Links one of the two outputs to the Linux device on which every write fails for lack of
		// space. Opening it works, so the error has to come from the writing.
		ASSERT_EQ(symlink("/dev/full", (b + which).c_str()), 0);
		testing::internal::CaptureStderr();
		EXPECT_THROW(build({">a\nACGTACGT\n"}, false, b), int) << which;
		EXPECT_NE(testing::internal::GetCapturedStderr().find("Error writing"), std::string::npos);
	}
}

TEST_F(PackedRef, SanityCheckAgainstFastaFiles) {
	const std::string text = ">a\nNNACGTRAC\n>b\nNNN\n>c\nGGTT\n";
	writeFile(path("ref.fa"), text);
	// Leaving out b makes no difference, as it has no base. The last base of c is A instead of T,
	// so a comparison has to reach the very end to notice.
	writeFile(path("other.fa"), ">a\nNNACGTRAC\n>c\nGGTA\n");
	build({text});
	for (bool useMm : {false, true}) {
		// The list is passed by pointer, so it must live through the load that reads it; it is
		// then refilled for the second one.
		EList<std::string> files;
		files.push_back(path("ref.fa"));
		std::unique_ptr<BitPairReference> ref(load(useMm, true, &files));
		EXPECT_EQ(ref->numRefs(), 2u);
		files.clear();
		files.push_back(path("other.fa"));
		testing::internal::CaptureStderr();
		EXPECT_THROW(delete load(useMm, true, &files), int);
		testing::internal::GetCapturedStderr();
	}
}

}  // namespace
