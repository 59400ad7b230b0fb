// A junction given in the site file never costs a read its alignment.
//
// KnownSitesEndToEnd: the genome is 17,000,000 random bases (the global
// index's minimum match length is then 13) with two fixed 200-base pieces;
// the read spans a 24,334-base CT..AC intron between them with 4 bases on the
// far side and an N near its middle. Its known-site join used to be judged
// again as a new splice when the other end was closed (4 bases of anchor
// allow no intron), and the failed branches spent the local-index budget,
// which then also skipped the soft clip: the read came out unaligned with the
// site file.
//
// KnownSiteWindow: two 600-base pieces of a real genome (tests/data) at
// offsets O and O + 7,700 of 140,000 random bases; the read has a 3-base
// insertion 24 bases from its start and a 7,683-base GT..AG intron. The
// branch through the site aligns the read's last 4 bases with a mismatch and
// then cannot afford the insertion. Its searches were charged to the
// local-index budget, and outside the first local window (which has no window
// before it) each left-end search looks in two indexes, so the branch the
// read has without the file ran out of searches: the read came out unaligned
// with the site file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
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

// len uniformly random bases from xorshift64* with the given seed.
std::string randomBases(uint64_t len, uint64_t seed) {
	std::string seq(len, 'A');
	uint64_t x = seed;
	for (uint64_t i = 0; i < len; i++) {
		x ^= x >> 12;
		x ^= x << 25;
		x ^= x >> 27;
		seq[i] = "ACGT"[(x * 0x2545F4914F6CDD1Dull) >> 62];
	}
	return seq;
}

// Writes seq as the FASTA file name in d, one sequence called ref, and
// builds the index base from it; true on success.
bool buildGenome(const Scratch& d, const std::string& name, const std::string& ref,
                 const std::string& seq, const std::string& base) {
	{
		std::ofstream fa(d.path(name).c_str(), std::ios::binary);
		fa << ">" << ref << "\n";
		for (size_t i = 0; i < seq.size(); i += 60) fa << seq.substr(i, 60) << '\n';
	}
	return d.buildIndex(name, base);
}

// The genome and its index, made once per test process (the checked build
// repeats the tests in one process) and removed at its exit.
const Scratch& genomeDir() {
	static Scratch dir;
	static bool built = false;
	if (!built) {
		std::string seq = randomBases(kGenomeLen, 0x9E3779B97F4A7C15ull);
		seq.replace(kPiece1At, 200, kPiece1);
		seq.replace(kPiece2At, 200, kPiece2);
		built = buildGenome(dir, "syn.fa", "chrS", seq, "syn");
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

namespace {

const uint64_t kWindowGenomeLen = 140000;
const uint64_t kPiece2Shift = 7700;
const std::string kWindowData = std::string(TOVRA_TEST_DATA) + "/align/known_site_window";

// The sequences of a FASTA file in file order.
std::vector<std::string> fastaSeqs(const std::string& path) {
	std::vector<std::string> seqs;
	std::istringstream in(readAll(path));
	std::string l;
	while (std::getline(in, l)) {
		if (!l.empty() && l[0] == '>') {
			seqs.emplace_back();
		} else if (!seqs.empty()) {
			seqs.back() += l;
		}
	}
	return seqs;
}

// FLAG, RNAME, POS, MAPQ, CIGAR and AS:i of the read's record, from a run on
// the index in d with or without the site file.
std::vector<std::string> windowRead(const Scratch& d, bool withSite) {
	const Outcome r = d.align("-x win -U '" + kWindowData + "/read.fq' --no-head" +
	                          std::string(withSite ? " --known-splicesite-infile site.txt" : ""));
	EXPECT_EQ(0, r.status) << r.err;
	const std::vector<std::string> recs = records(r.out);
	if (recs.size() != 1) {
		ADD_FAILURE() << r.out;
		return {};
	}
	const std::vector<std::string> f = fields(recs[0]);
	if (f.size() < 11) {
		ADD_FAILURE() << recs[0];
		return {};
	}
	return {f[1], f[2], f[3], f[4], f[5], field(f, "AS:i:")};
}

class KnownSiteWindow : public testing::TestWithParam<uint64_t> {};

}  // namespace

TEST_P(KnownSiteWindow, TheSiteKeepsTheAlignmentInEveryWindow) {
	const uint64_t o = GetParam();
	const std::vector<std::string> exons = fastaSeqs(kWindowData + "/exons.fa");
	ASSERT_EQ(2u, exons.size());
	ASSERT_EQ(600u, exons[0].size());
	ASSERT_EQ(600u, exons[1].size());
	std::string seq = randomBases(kWindowGenomeLen, 0x2545F4914F6CDD1Dull);
	seq.replace(o, 600, exons[0]);
	seq.replace(o + kPiece2Shift, 600, exons[1]);
	Scratch d;
	ASSERT_TRUE(buildGenome(d, "win.fa", "chrT", seq, "win"));
	// The last base of the first exon and the first base of the second.
	writeFile(d.path("site.txt"),
	          "chrT\t" + std::to_string(o + 369) + "\t" + std::to_string(o + 8053) + "\t+\n");

	const std::vector<std::string> plain = windowRead(d, false);
	ASSERT_EQ(6u, plain.size());
	EXPECT_EQ("16", plain[0]);
	EXPECT_EQ("chrT", plain[1]);
	EXPECT_EQ(std::to_string(o + 289), plain[2]);
	EXPECT_EQ("24M3I58M7683N11M4S", plain[4]);
	EXPECT_EQ(plain, windowRead(d, true));
}

// Offsets in the first local window (below 64,256) and in the later ones.
INSTANTIATE_TEST_SUITE_P(Offsets, KnownSiteWindow,
                         testing::Values(2000, 50000, 64000, 66000, 70000, 100000, 130000),
                         [](const testing::TestParamInfo<uint64_t>& p) {
	                         return "At" + std::to_string(p.param);
                         });
