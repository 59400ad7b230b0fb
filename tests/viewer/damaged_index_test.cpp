// Indexes built by tovra-build, then damaged byte by byte: tovra-inspect
// refuses them with a message that names the damaged file and status 1,
// and never prints more than the index's own lengths account for.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBuild = std::string(TOVRA_BIN_DIR) + "/tovra-build";
const std::string kInspect = std::string(TOVRA_BIN_DIR) + "/tovra-inspect";
const char* kExts[] = {".1.zr2", ".2.zr2", ".3.zr2", ".4.zr2", ".5.zr2", ".6.zr2",
                       ".rev.1.zr2", ".rev.2.zr2", ".rev.5.zr2", ".rev.6.zr2"};

std::string readAll(const std::string& path) {
	std::ifstream f(path.c_str(), std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
	std::ofstream f(path.c_str(), std::ios::binary | std::ios::trunc);
	f << bytes;
}

struct Outcome {
	int status;
	std::string out, err;
};

Outcome shell(const std::string& dir, const std::string& cmd) {
	const std::string full = "cd '" + dir + "' && " + cmd + " > out.txt 2> err.txt";
	const int st = system(full.c_str());
	Outcome r;
	r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
	r.out = readAll(dir + "/out.txt");
	r.err = readAll(dir + "/err.txt");
	return r;
}

// Two references: the first with an inner gap (two fragments), so the
// forward fragment table is (0,0,0) (300,0,304) (600,1,0).
class DamagedIndex : public testing::Test {
protected:
	static void SetUpTestSuite() {
		char tmpl[] = "/tmp/tovra_damaged_XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(tmpl));
		built_ = new std::string(tmpl);
		std::mt19937 rng(21);
		auto dna = [&](size_t n) {
			std::string s;
			for (size_t i = 0; i < n; i++) s.push_back("ACGT"[rng() % 4]);
			return s;
		};
		fasta_ = new std::string(">a\n" + dna(300) + "NNNN" + dna(300) + "\n>b\n" + dna(500) + "\n");
		writeAll(*built_ + "/g.fa", *fasta_);
		const Outcome r = shell(*built_, "'" + kBuild + "' -q g.fa idx");
		ASSERT_EQ(0, r.status) << r.err;
	}
	static void TearDownTestSuite() {
		EXPECT_EQ(0, system(("rm -rf '" + *built_ + "'").c_str()));
		delete built_;
		delete fasta_;
	}

	// A fresh copy of the built index in a scratch directory.
	void SetUp() override {
		char tmpl[] = "/tmp/tovra_damaged_case_XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(tmpl));
		dir_ = tmpl;
		restore();
	}
	void TearDown() override { EXPECT_EQ(0, system(("rm -rf '" + dir_ + "'").c_str())); }

	void restore() const {
		for (const char* ext : kExts) writeAll(file(ext), readAll(*built_ + "/idx" + ext));
	}
	std::string file(const std::string& ext) const { return dir_ + "/idx" + ext; }

	// Overwrites four bytes at off with the little-endian word v.
	void putWord(const std::string& ext, size_t off, uint32_t v) const {
		std::string b = readAll(file(ext));
		ASSERT_LE(off + 4, b.size());
		memcpy(&b[off], &v, 4);
		writeAll(file(ext), b);
	}
	uint32_t word(const std::string& ext, size_t off) const {
		const std::string b = readAll(file(ext));
		uint32_t v = 0;
		memcpy(&v, b.data() + off, 4);
		return v;
	}
	void flipBit(const std::string& ext, size_t byte, int bit) const {
		std::string b = readAll(file(ext));
		b[byte] = (char)(b[byte] ^ (1 << bit));
		writeAll(file(ext), b);
	}

	Outcome inspect(const std::string& args) const { return shell(dir_, "'" + kInspect + "' " + args); }

	std::string dir_;
	static std::string* built_;
	static std::string* fasta_;
};

std::string* DamagedIndex::built_ = nullptr;
std::string* DamagedIndex::fasta_ = nullptr;

TEST_F(DamagedIndex, IntactIndexPrintsItsSequencesAndZr2RefIsTheLongFormOfE) {
	const Outcome e = inspect("-e idx");
	ASSERT_EQ(0, e.status) << e.err;
	EXPECT_EQ(0, inspect("idx").status);
	const Outcome z = inspect("--zr2-ref idx");
	EXPECT_EQ(0, z.status) << z.err;
	EXPECT_EQ(e.out, z.out);
	EXPECT_EQ(e.out, inspect("idx").out);
	EXPECT_EQ("a\nb\n", inspect("-n idx").out);
	// The fragment table's layout, which the damage below relies on.
	EXPECT_EQ(3u, word(".1.zr2", 40));
	EXPECT_EQ(304u, word(".1.zr2", 64));
	EXPECT_EQ(1u, word(".1.zr2", 72));
	EXPECT_EQ(604u, word(".1.zr2", 32));
	EXPECT_EQ(500u, word(".1.zr2", 36));
}

// Damage to the fragment table and the reference lengths, for both FASTA
// forms: the message names the file, nothing is printed.
TEST_F(DamagedIndex, FragmentsAndLengthsThatDisagreeAreRefusedAtLoad) {
	struct Case {
		const char* what;
		size_t off;
		uint32_t value;
		const char* err;  // after "Error: index file <dir>/idx"
	};
	const Case cases[] = {
	    {"second fragment moved to the second reference", 60, 1, ".1.zr2 is damaged: fragment runs past its reference"},
	    {"last fragment moved to the first reference", 72, 0, ".1.zr2 is damaged: fragments of a reference out of order"},
	    {"first fragment names the second reference", 48, 1, ".1.zr2 is damaged: fragments do not start with the first reference"},
	    {"offset going backwards in a reference", 64, 100, ".1.zr2 is damaged: fragments of a reference out of order"},
	    {"high bit of the first length", 32, 604u | 0x80000000u,
	     ".5.zr2 is damaged: its windows disagree with the reference lengths of "},
	    {"high bit of the second length", 36, 500u | 0x80000000u,
	     ".5.zr2 is damaged: its windows disagree with the reference lengths of "},
	    {"second length one short", 36, 499, ".1.zr2 is damaged: fragment runs past its reference"},
	    {"second length one longer", 36, 501, ".5.zr2 is damaged: its windows disagree with the reference lengths of "},
	};
	for (const Case& c : cases) {
		restore();
		putWord(".1.zr2", c.off, c.value);
		for (const char* mode : {"-e", "--zr2-ref", ""}) {
			const Outcome r = inspect(std::string(mode) + " idx");
			EXPECT_EQ(1, r.status) << c.what << " " << mode;
			EXPECT_EQ("", r.out) << c.what << " " << mode;
			EXPECT_NE(std::string::npos, r.err.find("Error: index file idx" + std::string(c.err)))
			    << c.what << " " << mode << "\n" << r.err;
		}
	}
}

// Every bit of the header words that place the names: -n prints the true
// names or ends with status 1, and a truncated file always ends with 1.
TEST_F(DamagedIndex, NamesAgreeWithTheReferenceCountOrTheRunFails) {
	const size_t words[] = {4, 20, 28, 40};  // len, ftabChars, nPat, nFrag
	int refused = 0;
	for (size_t w : words) {
		for (int bit = 0; bit < 32; bit++) {
			restore();
			flipBit(".1.zr2", w + bit / 8, bit % 8);
			const Outcome r = inspect("-n idx");
			if (r.status == 0) {
				EXPECT_EQ("a\nb\n", r.out) << "word " << w << " bit " << bit;
			} else {
				EXPECT_EQ(1, r.status) << "word " << w << " bit " << bit;
				refused++;
			}
		}
	}
	EXPECT_GT(refused, 0);
	const size_t size = readAll(*built_ + "/idx.1.zr2").size();
	for (size_t keep : {(size_t)0, (size_t)10, (size_t)30, (size_t)40, (size_t)100, size / 2, size - 3}) {
		restore();
		writeAll(file(".1.zr2"), readAll(file(".1.zr2")).substr(0, keep));
		const Outcome r = inspect("-n idx");
		EXPECT_EQ(1, r.status) << keep;
		EXPECT_EQ("", r.out) << keep;
	}
	restore();
	writeAll(file(".1.zr2"), readAll(file(".1.zr2")).substr(0, size / 2));
	EXPECT_NE(std::string::npos, inspect("-n idx").err.find("Error: the index idx.1.zr2 has 2 references but 0 reference names"));
}

// Damage in the secondary, local and local-sample files is reported against
// that file, by its path.
TEST_F(DamagedIndex, MessagesNameTheFileAtFault) {
	struct Case {
		const char* ext;
		size_t off;
		uint32_t value;  // written at off; 0 with keep > 0 truncates instead
		size_t keep;
		const char* err;
		bool packedOnly;  // read by the default form only
	};
	const Case cases[] = {
	    {".1.zr2", 0, 0, 20, ".1.zr2 is damaged: shorter than its header", false},
	    {".1.zr2", 0, 0, 34, ".1.zr2 is truncated", false},
	    {".1.zr2", 8, 7, 0, ".1.zr2 is damaged: its header holds invalid index parameters", false},
	    {".3.zr2", 0, 0, 12, "Reference index file idx.3.zr2 is truncated", true},
	    {".3.zr2", 8, 9999, 0, "in the packed reference idx.3.zr2", true},
	    {".2.zr2", 4, 0xffffff00u, 0, ".2.zr2 is damaged: suffix-array sample out of range", false},
	    {".2.zr2", 0, 0, 20, ".2.zr2 is truncated", false},
	    {".6.zr2", 4, 0xffffffffu, 0, ".6.zr2 is damaged: suffix-array sample out of range", false},
	    {".6.zr2", 0, 0, 12, ".6.zr2 is truncated", false},
	    {".6.zr2", 0, 0, 2, ".6.zr2 is damaged: shorter than its header", false},
	    {".5.zr2", 28, 7, 0, ".5.zr2 is damaged: window of a reference that does not exist", false},
	    {".5.zr2", 0, 0, 20, ".5.zr2 is damaged: shorter than its header", false},
	};
	for (const Case& c : cases) {
		restore();
		if (c.keep > 0) {
			writeAll(file(c.ext), readAll(file(c.ext)).substr(0, c.keep));
		} else {
			putWord(c.ext, c.off, c.value);
		}
		for (const char* mode : {"-e", ""}) {
			if (c.packedOnly && std::string(mode) == "-e") continue;
			const Outcome r = inspect(std::string(mode) + " idx");
			EXPECT_EQ(1, r.status) << c.ext << " " << c.err << " " << mode;
			EXPECT_EQ("", r.out) << c.ext << " " << mode;
			const std::string err = c.packedOnly ? c.err : "index file idx" + std::string(c.err);
			EXPECT_NE(std::string::npos, r.err.find(err)) << c.ext << " " << mode << "\n" << r.err;
		}
	}
}

// The packed reference against the fragment table, and a name list cut
// short: every form that reads the damaged part refuses the index by the
// files at fault, before printing a sequence.
TEST_F(DamagedIndex, PackedReferenceAndNamesAgreeWithTheIndex) {
	struct Case {
		const char* what;
		std::function<void()> edit;
		std::vector<std::string> modes;
		const char* err;
	};
	const Case cases[] = {
	    {"second fragment one base early", [this] { putWord(".1.zr2", 64, 303); }, {""},
	     "Error: the packed reference idx.3.zr2 has 300 bases at offset 304 of reference 1, but fragment 2 "
	     "of the index idx.1.zr2 has 300 at offset 303 of reference 1"},
	    {"first stretch one base shorter, gap one longer",
	     [this] {
		     putWord(".3.zr2", 12, 299);
		     putWord(".3.zr2", 17, 5);
	     },
	     {""},
	     "Error: the packed reference idx.3.zr2 has 299 bases at offset 0 of reference 1, but fragment 1 "
	     "of the index idx.1.zr2 has 300 at offset 0 of reference 1"},
	    {"names cut short: b lost its line feed and the zero byte",
	     [this] {
		     const std::string b = readAll(file(".1.zr2"));
		     writeAll(file(".1.zr2"), b.substr(0, b.size() - 2));
	     },
	     {"", "-e", "-n", "-s"},
	     "Error: index file idx.1.zr2 is damaged: its reference names do not end as written"},
	};
	for (const Case& c : cases) {
		restore();
		c.edit();
		for (const std::string& mode : c.modes) {
			const Outcome r = inspect(mode + " idx");
			EXPECT_EQ(1, r.status) << c.what << " " << mode;
			// The summary prints its six parameter lines before the names.
			if (mode != "-s") {
				EXPECT_EQ("", r.out) << c.what << " " << mode;
			}
			EXPECT_NE(std::string::npos, r.err.find(c.err)) << c.what << " " << mode << "\n" << r.err;
		}
	}
}

// The mirror index lists its fragments backwards; -e reads forward indexes
// and says so rather than printing a runaway text.
TEST_F(DamagedIndex, RebuildingFromTheMirrorIndexIsRefused) {
	const Outcome r = inspect("-e idx.rev");
	EXPECT_EQ(1, r.status);
	EXPECT_EQ("", r.out);
	EXPECT_NE(std::string::npos, r.err.find("Error: idx.rev.1.zr2 is a mirror index")) << r.err;
}

}  // namespace
