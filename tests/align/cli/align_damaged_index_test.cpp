// tovra-align on a damaged index of the demo genome. Index files that
// disagree with each other, or a list of reference names cut short, end the
// run with status 1 and a message naming the files at fault. A sweep cuts
// and flips every file that the builder writes: no run ends by a signal, an
// assertion or a sanitizer report, and every run with status 0 writes the
// intact run's SAM or records that are right against the reference the run
// was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "align_cli_util.h"
#include "sam_records.h"

using namespace aligncli;

namespace {

const std::string kDemo = std::string(TOVRA_TEST_DATA) + "/demo";

// Every file the builder writes for an index.
const char* const kFiles[] = {".1.zr2", ".2.zr2", ".3.zr2", ".4.zr2", ".5.zr2", ".6.zr2",
                              ".rev.1.zr2", ".rev.2.zr2", ".rev.5.zr2", ".rev.6.zr2"};

// The genome of a FASTA file: names up to the first blank, as SAM has them,
// and upper-case sequences.
struct Genome {
	std::vector<std::string> names, seqs;
};

Genome readGenome(const std::string& path) {
	Genome g;
	for (const std::string& l : lines(readAll(path))) {
		if (!l.empty() && l[0] == '>') {
			g.names.push_back(l.substr(1, l.find_first_of(" \t") - 1));
			g.seqs.emplace_back();
		} else if (!g.seqs.empty()) {
			for (char c : l) g.seqs.back().push_back((char)toupper((unsigned char)c));
		}
	}
	return g;
}

// The (RNAME, LN) of every @SQ line, in order.
std::vector<std::pair<std::string, std::string> > sqLines(const std::string& sam) {
	std::vector<std::pair<std::string, std::string> > v;
	for (const std::string& l : lines(sam)) {
		if (l.compare(0, 3, "@SQ") != 0) continue;
		std::string sn, ln;
		for (const std::string& f : fields(l)) {
			if (f.compare(0, 3, "SN:") == 0) sn = f.substr(3);
			if (f.compare(0, 3, "LN:") == 0) ln = f.substr(3);
		}
		v.emplace_back(sn, ln);
	}
	return v;
}

// Primary records by read name and mate.
std::set<std::pair<std::string, int> > primaryReads(const std::vector<Rec>& recs) {
	std::set<std::pair<std::string, int> > s;
	for (const Rec& r : recs) {
		if (!r.secondary()) s.insert(std::make_pair(r.qname, r.mate()));
	}
	return s;
}

// The demo index built once per test suite in a scratch directory, ten read
// pairs, and the SAM of the intact index. Cases damage one file in place
// and put it back afterwards.
class DemoIndex : public testing::Test {
protected:
	static void SetUpTestSuite() {
		s_ = new Scratch();
		ok_ = s_->buildIndex(kDemo + "/genome.fa", "idx");
		for (const char* mate : {"1", "2"}) {
			const std::vector<std::string> l = lines(readAll(kDemo + "/reads_" + mate + ".fq"));
			std::string text;
			for (size_t i = 0; i < 40 && i < l.size(); i++) text += l[i] + "\n";
			writeFile(s_->path(std::string("r") + mate + ".fq"), text);
		}
		genome_ = new Genome(readGenome(kDemo + "/genome.fa"));
		intact_ = new std::string();
		if (!ok_) return;
		const Outcome r = align();
		ok_ = r.status == 0;
		*intact_ = readAll(s_->path("out.sam"));
		if (!ok_) ADD_FAILURE() << "the intact index does not align: " << r.err;
	}
	static void TearDownTestSuite() {
		delete s_;
		delete genome_;
		delete intact_;
		s_ = nullptr;
		genome_ = nullptr;
		intact_ = nullptr;
	}
	void SetUp() override { ASSERT_TRUE(ok_); }

	static Outcome align() {
		remove(s_->path("out.sam").c_str());
		return s_->align("-x idx -1 r1.fq -2 r2.fq -S out.sam", 120);
	}
	static std::string file(const std::string& ext) { return s_->path("idx" + ext); }
	static std::string bytes(const std::string& ext) { return readAll(file(ext)); }
	static void put(const std::string& ext, const std::string& b) { writeFile(file(ext), b); }

	// Ends by neither a signal nor an assertion nor a sanitizer report.
	static void expectOrderly(const Outcome& r, const std::string& what) {
		EXPECT_TRUE(r.status == 0 || r.status == 1) << what << ": status " << r.status << "\n" << r.err;
		for (const char* s : {"Sanitizer", "runtime error", "Assertion", "assert_"}) {
			EXPECT_EQ(std::string::npos, r.err.find(s)) << what << ": " << s << "\n" << r.err;
			EXPECT_EQ(std::string::npos, r.out.find(s)) << what << ": " << s << "\n" << r.out;
		}
	}

	static Scratch* s_;
	static bool ok_;
	static Genome* genome_;
	static std::string* intact_;
};

Scratch* DemoIndex::s_ = nullptr;
bool DemoIndex::ok_ = false;
Genome* DemoIndex::genome_ = nullptr;
std::string* DemoIndex::intact_ = nullptr;

void putWord(std::string& b, size_t off, uint32_t v) { memcpy(&b[off], &v, 4); }

// The demo genome: chr1, 90000 bases without N; chr2, 12000 bases, 200 N
// and 17800 bases. Records of .3.zr2 at 8 + 9k: (0, 90000, first),
// (0, 12000, first), (200, 17800); fragments of .1.zr2 from byte 44:
// (0, 0, 0), (90000, 1, 0), (102000, 1, 12200).
TEST_F(DemoIndex, FilesThatDisagreeAreRefusedNamingThem) {
	struct Case {
		const char* what;
		const char* ext;
		void (*edit)(std::string& b);
		const char* err;
	};
	const Case cases[] = {
	    {"the gap before chr1 grows to 32", ".3.zr2", [](std::string& b) { b[8] ^= 0x20; },
	     "Error: reference 1 (chr1 demo chromosome one) has length 90000 in the index idx.1.zr2 but "
	     "90032 in the packed reference idx.3.zr2"},
	    {"the last fragment starts 8 bases early", ".1.zr2", [](std::string& b) { b[76] ^= 0x08; },
	     "Error: the packed reference idx.3.zr2 has 17800 bases at offset 12200 of reference 2, but "
	     "fragment 3 of the index idx.1.zr2 has 17800 at offset 12192 of reference 2"},
	    {"the records place chr2's gap one base later", ".3.zr2",
	     [](std::string& b) {
		     putWord(b, 21, 11999);
		     putWord(b, 26, 201);
	     },
	     "Error: the packed reference idx.3.zr2 has 11999 bases at offset 0 of reference 2, but "
	     "fragment 2 of the index idx.1.zr2 has 12000 at offset 0 of reference 2"},
	    {"the records start a third reference", ".3.zr2", [](std::string& b) { b[34] = 1; },
	     "Error: the index idx.1.zr2 has 2 references but the packed reference idx.3.zr2 holds 3"},
	    {"a record asks for 2^29 more bases", ".3.zr2", [](std::string& b) { b[15] ^= 0x20; },
	     "Error: the records of idx.3.zr2 call for 134247678 bytes of bases, but idx.4.zr2 holds 29950"},
	    {"a base under read r8 flipped in the packed bases", ".4.zr2", [](std::string& b) { b[2560] ^= 0x04; },
	     "Error: the text of the index idx.1.zr2 differs from the packed reference idx.4.zr2 under read "
	     "r8_tx_10/1; one of the files is damaged"},
	    {"five bytes cut off: chr2 becomes c", ".1.zr2", [](std::string& b) { b.resize(b.size() - 5); },
	     "Error: index file idx.1.zr2 is damaged: its reference names do not end as written"},
	    {"the names' zero byte cut off", ".1.zr2", [](std::string& b) { b.resize(b.size() - 1); },
	     "Error: index file idx.1.zr2 is damaged: its reference names do not end as written"},
	    {"a zero byte inside chr2", ".1.zr2", [](std::string& b) { b[b.size() - 3] = 0; },
	     "Error: index file idx.1.zr2 is damaged: its reference names do not end as written"},
	    {"cut inside the fragment table", ".1.zr2", [](std::string& b) { b.resize(48); },
	     "Error: the index idx.1.zr2 has 2 references but 0 reference names"},
	};
	for (const Case& c : cases) {
		const std::string orig = bytes(c.ext);
		std::string b = orig;
		c.edit(b);
		put(c.ext, b);
		const Outcome r = align();
		put(c.ext, orig);
		expectOrderly(r, c.what);
		EXPECT_EQ(1, r.status) << c.what;
		EXPECT_NE(std::string::npos, r.err.find(c.err)) << c.what << "\n" << r.err;
	}
}

// An index whose names SAM would write alike (an older build, or one made
// by hand) is refused before any output is written: a SAM reader refuses a
// second @SQ line of the same name. The names, the last block of .1.zr2,
// are replaced whole; names that differ in SAM still align, and samtools,
// where installed, reads the SAM.
TEST_F(DemoIndex, NamesThatSamWouldWriteAlikeAreRefused) {
	const std::string orig = bytes(".1.zr2");
	const std::string names = "chr1 demo chromosome one\nchr2\n";
	ASSERT_EQ(orig.size() - names.size() - 1, orig.rfind(names + '\0'));
	const std::string head = orig.substr(0, orig.size() - names.size() - 1);
	const std::string same = "Error: the index idx.1.zr2 gives references 1 (\"";
	const std::string alike = "\" in SAM records, which end a name at its first white space; "
	                          "rebuild the index with a name of its own for each sequence\n";
	struct Case {
		const char* names;
		std::string err;  // empty: the run aligns
		const char* sq;   // the SN: of the @SQ lines when it aligns
	};
	const Case cases[] = {
	    {"chr1 demo chromosome one\nchr1\n",
	     same + "chr1 demo chromosome one\") and 2 (\"chr1\") the same name \"chr1" + alike, ""},
	    {"chr2\tx\nchr2\n", same + "chr2\tx\") and 2 (\"chr2\") the same name \"chr2" + alike, ""},
	    {"chr1\nCHR1 two\n", "", "chr1 CHR1"},
	    {"chr1\nchr1.2\n", "", "chr1 chr1.2"},
	};
	const std::string earlier = "an earlier SAM file\n";
	for (const Case& c : cases) {
		put(".1.zr2", head + c.names + '\0');
		writeFile(s_->path("out.sam"), earlier);
		const Outcome r = s_->align("-x idx -1 r1.fq -2 r2.fq -S out.sam", 120);
		put(".1.zr2", orig);
		expectOrderly(r, c.names);
		const std::string sam = readAll(s_->path("out.sam"));
		if (!c.err.empty()) {
			EXPECT_EQ(1, r.status) << c.names;
			EXPECT_NE(std::string::npos, r.err.find(c.err)) << c.names << "\n" << r.err;
			EXPECT_EQ(earlier, sam) << c.names;
			for (const auto& e : std::filesystem::directory_iterator(s_->dir())) {
				const std::string name = e.path().filename().string();
				EXPECT_EQ(std::string::npos, name.find(".tmp-")) << name;
			}
			continue;
		}
		EXPECT_EQ(0, r.status) << c.names << "\n" << r.err;
		std::string sn;
		for (const auto& l : sqLines(sam)) sn += (sn.empty() ? "" : " ") + l.first;
		EXPECT_EQ(c.sq, sn) << c.names;
		if (system("command -v samtools > /dev/null 2>&1") != 0) {
			std::cout << "samtools is not installed (scripts/install-deps); check skipped\n";
			continue;
		}
		const Outcome v = s_->sh("samtools view out.sam > /dev/null");
		EXPECT_EQ(0, v.status) << c.names << "\n" << v.err;
	}
}

// Where a flipped bit of the packed bases (.4.zr2) lies in the genome: the
// bases of all references without their N, two bits each, four a byte from
// the lowest bits up. The byte of the flip names no base past the last.
bool packedBase(const Genome& g, uint64_t byte, int bit, size_t& ref, size_t& pos) {
	uint64_t want = byte * 4 + (uint64_t)bit / 2, p = 0;
	for (ref = 0; ref < g.seqs.size(); ref++) {
		for (pos = 0; pos < g.seqs[ref].size(); pos++) {
			if (g.seqs[ref][pos] == 'N') continue;
			if (p++ == want) return true;
		}
	}
	return false;
}

// The SAM of a run with status 0 against the intact run: the same, or the
// same references (their names aside: a flipped letter of a name is still a
// name) and reads, every aligned record right against genome g. Returns ""
// when that holds.
std::string judgeSam(const std::string& sam, const std::string& intact, const Genome& g) {
	if (sam == intact) return "";
	const auto sq = sqLines(sam), sqIntact = sqLines(intact);
	if (sq.size() != sqIntact.size()) return "other references in the header";
	std::vector<std::string> names;
	for (size_t i = 0; i < sq.size(); i++) {
		if (sq[i].second != sqIntact[i].second) return "other reference lengths in the header";
		names.push_back(sq[i].first);
	}
	const std::vector<Rec> recs = parseSam(sam);
	if (primaryReads(recs) != primaryReads(parseSam(intact))) return "other reads";
	for (const Rec& r : recs) {
		const std::string e = checkRecord(r, names, g.seqs);
		if (!e.empty()) return r.qname + " " + r.rname + ":" + std::to_string(r.pos) + " " + r.cigar + ": " + e;
	}
	return "";
}

class IndexSweep : public DemoIndex, public testing::WithParamInterface<const char*> {};

// A handful of cuts and flipped bits of one file, half of the flips in its
// first 256 bytes (header, lengths, fragment table, window records), a sixth
// in its last 64 (names, k-mer tables, last samples), the rest anywhere.
TEST_P(IndexSweep, CutsAndFlipsEndInOrderOrWriteRightRecords) {
	const std::string ext = GetParam();
	const std::string orig = bytes(ext);
	const uint64_t size = orig.size();
	ASSERT_GT(size, 1u);
	std::mt19937_64 rng(2500 + (uint64_t)(std::find(std::begin(kFiles), std::end(kFiles), ext) - std::begin(kFiles)));
	int refused = 0, same = 0, other = 0;
	auto judge = [&](const std::string& what, const Genome& g) {
		const Outcome r = align();
		expectOrderly(r, what);
		if (r.status == 1) {
			EXPECT_NE(std::string::npos, r.err.find("Error")) << what << "\n" << r.err;
			refused++;
			return;
		}
		if (r.status != 0) return;
		const std::string sam = readAll(s_->path("out.sam"));
		const std::string e = judgeSam(sam, *intact_, g);
		EXPECT_EQ("", e) << what;
		(sam == *intact_ ? same : other)++;
	};
	std::set<uint64_t> cuts = {0, 4, 28, size / 2, size - 1, rng() % size};
	for (uint64_t keep : cuts) {
		put(ext, orig.substr(0, keep));
		judge(ext + " cut to " + std::to_string(keep) + " bytes", *genome_);
	}
	const int flips = 60;
	for (int i = 0; i < flips; i++) {
		const uint64_t u = rng() % 6;
		uint64_t byte = u < 3 ? rng() % std::min<uint64_t>(size, 256)
		                      : u < 4 ? size - 1 - rng() % std::min<uint64_t>(size, 64) : rng() % size;
		const int bit = (int)(rng() % 8);
		std::string b = orig;
		b[byte] = (char)(b[byte] ^ (1 << bit));
		put(ext, b);
		// A flipped base of the packed reference is a reference the index
		// does not contradict; the records must be right against it.
		Genome g = *genome_;
		size_t ref = 0, pos = 0;
		if (ext == ".4.zr2" && packedBase(g, byte, bit, ref, pos)) {
			const int code = (int)(std::string("ACGT").find(g.seqs[ref][pos])) ^ (1 << (bit % 2));
			g.seqs[ref][pos] = "ACGT"[code];
		}
		judge(ext + " byte " + std::to_string(byte) + " bit " + std::to_string(bit), g);
	}
	put(ext, orig);
	std::cout << ext << ": " << refused << " refused, " << same << " as intact, " << other
	          << " other right records\n";
}

std::string fileName(const testing::TestParamInfo<const char*>& info) {
	std::string n = info.param;
	for (char& c : n) {
		if (c == '.') c = '_';
	}
	return "idx" + n;
}

INSTANTIATE_TEST_SUITE_P(EveryIndexFile, IndexSweep, testing::ValuesIn(kFiles), fileName);

}  // namespace
