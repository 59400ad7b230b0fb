// A junction given in the site file never costs a read its alignment.
//
// The genome is 17,000,000 random bases (the global index's minimum match
// length is then 13) with two fixed 200-base pieces; the read spans a
// 24,334-base CT..AC intron between them with 4 bases on the far side and an
// N near its middle. Its known-site join used to be judged again as a new
// splice when the other end was closed (4 bases of anchor allow no intron),
// and the failed branches spent the local-index budget, which then also
// skipped the soft clip: the read came out unaligned with the site file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "align/cli/align_cli_util.h"

using namespace aligncli;

namespace {

const uint64_t kGenomeLen = 17000000;
const uint64_t kPiece1At = 16435800, kPiece2At = 16460200;
const char* const kPiece1 =
    "GAGATTTTTCAAAGTTTAAAAGCTAGAACAGTTAGTATTAAGCAATTTTCTAATTTAGTTTTTTATCAGTTGAGCGTAATTCTAAGCTTCATCTTAGTTTTGAAATA"
    "TTTACCTGTTTTCCTTTTACACCAGTGTTTTTGGCACAATCTCAACTATGTTTGTTACCCTGTTCACTAGGGATGAGCGTTTTCAATTTAGAG";
const char* const kPiece2 =
    "TTGGGCAATATATTTATAACTTGATCAGTCTAGATTCCTTAGACTCTTCCGGATTTTTTTAATTTTGTCGGATTGGGTGCTCATACTACACACTTTGTGTTATTAT"
    "ATTTCAACCATGATTTTAGTCATTTGAGTCATCAAGCTTTGAATTTGAACAATTAAATATAAGCATGTGGTACAGAAGTACTATAATTTTCTAT";
const char* const kRead =
    "@read1\n"
    "TGTATTGAGATTGTGCCAAAAACACTGGTGTAAAAGGAAAACAGGTAANTATTTCAAAACTAAGATGAAGCTTAGAATTACGCTCAACTGATAAAAAACT\n"
    "+\n"
    "EGFIDAFCFHFHGHFH?ECBEDGEFCHHCIHDJAEDDGCDECGAFGGE#EE>ED?DIDABFDDBD@C=CEE;F@BEGFABDCGDBAFH:A==EDD>?FB<\n";

// The genome and its index, made once per test process (the checked build
// repeats the tests in one process) and removed at its exit.
const Scratch& genomeDir() {
	static Scratch dir;
	static bool built = false;
	if (!built) {
		std::string seq(kGenomeLen, 'A');
		uint64_t x = 0x9E3779B97F4A7C15ull;  // xorshift64*, fixed seed
		for (uint64_t i = 0; i < kGenomeLen; i++) {
			x ^= x >> 12;
			x ^= x << 25;
			x ^= x >> 27;
			seq[i] = "ACGT"[(x * 0x2545F4914F6CDD1Dull) >> 62];
		}
		seq.replace(kPiece1At, 200, kPiece1);
		seq.replace(kPiece2At, 200, kPiece2);
		{
			std::ofstream fa(dir.path("syn.fa").c_str(), std::ios::binary);
			fa << ">chrS\n";
			for (uint64_t i = 0; i < kGenomeLen; i += 60) fa << seq.substr(i, 60) << '\n';
		}
		built = dir.buildIndex("syn.fa", "syn");
		writeFile(dir.path("read.fq"), kRead);
		writeFile(dir.path("site.txt"), "chrS\t16435951\t16460286\t-\n");
	}
	return dir;
}

// The read's one record, with its optional fields from AS:i on.
std::vector<std::string> alignRead(const std::string& extra) {
	const Scratch& d = genomeDir();
	const Outcome r = d.align("-x syn -U read.fq --no-head" + extra);
	EXPECT_EQ(0, r.status) << r.err;
	const std::vector<std::string> recs = records(r.out);
	if (recs.size() != 1) {
		ADD_FAILURE() << r.out;
		return {};
	}
	return fields(recs[0]);
}

std::string field(const std::vector<std::string>& f, const std::string& tag) {
	for (size_t i = 11; i < f.size(); i++) {
		if (f[i].compare(0, tag.size(), tag) == 0) return f[i];
	}
	return "";
}

}  // namespace

TEST(KnownSitesEndToEnd, TheReadsOwnJunctionKeepsItAlignedAndSplicesIt) {
	const std::vector<std::string> plain = alignRead("");
	ASSERT_GE(plain.size(), 11u);
	EXPECT_EQ("16", plain[1]);
	EXPECT_EQ("16435857", plain[3]);
	EXPECT_EQ("96M4S", plain[5]);
	EXPECT_EQ("AS:i:-2", field(plain, "AS:i:"));

	const std::vector<std::string> known = alignRead(" --known-splicesite-infile site.txt");
	ASSERT_GE(known.size(), 11u);
	EXPECT_EQ("16", known[1]);
	EXPECT_EQ("chrS", known[2]);
	EXPECT_EQ("16435857", known[3]);
	EXPECT_EQ("96M24334N4M", known[5]);
	EXPECT_EQ("AS:i:-2", field(known, "AS:i:"));
	EXPECT_EQ("MD:Z:51T48", field(known, "MD:Z:"));
	EXPECT_EQ("XS:A:-", field(known, "XS:A:"));
}
