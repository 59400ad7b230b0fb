// The index files that tovra-build writes for fixed genomes are byte for
// byte the ones recorded in tests/data/index_sums.txt (SHA-256 per file), so
// a change meant to keep the output as it is shows whether it did. After an
// intended change of the format, regenerate the file by running this test
// with TOVRA_INDEX_SUMS_OUT=<path>.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/random_seq.h"
#include "support/sha256.h"
#include "support/temp_dir.h"

namespace {

const std::string kBin = std::string(TOVRA_BIN_DIR) + "/tovra-build";
const std::string kData = TOVRA_TEST_DATA;

const char* kFiles[] = {".1.zr2", ".2.zr2", ".3.zr2", ".4.zr2", ".5.zr2", ".6.zr2",
                        ".rev.1.zr2", ".rev.2.zr2", ".rev.5.zr2", ".rev.6.zr2"};

using test_support::randomBases;
using test_support::readFile;

std::string wrapped(const std::string& s, size_t width, const char* eol) {
	std::string out;
	for (size_t i = 0; i < s.size(); i += width) out += s.substr(i, width) + eol;
	return out;
}

// The genome of the build-and-inspect round trip: gaps at both ends and
// inside, lower case, IUPAC letters, CRLF, an empty and an all-N sequence.
std::string roundTripGenome() {
	std::mt19937 rng(11);
	const std::string chr1 = "NNN" + randomBases(rng, 70000) + std::string(500, 'N') +
	                         randomBases(rng, 300, "acgtn") + "RYKMSWBDHV" + randomBases(rng, 2000) + "NN";
	const std::string chr2 = randomBases(rng, 123);
	return ">chr1 the first\r\n" + wrapped(chr1, 70, "\r\n") + ">empty\r\n>allN\r\n" +
	       wrapped(std::string(130, 'N'), 50, "\r\n") + ">chr2\n" + wrapped(chr2, 61, "\n") + ">chr3\n" +
	       randomBases(rng, 1) + "\n";
}

class IndexBytes : public test_support::TempDirTest {};

TEST_F(IndexBytes, DemoAndRoundTripIndexesMatchTheRecordedSums) {
	writeFile(path("roundtrip.fa"), roundTripGenome());
	struct Case {
		const char* name;
		std::string args;
	};
	const std::vector<Case> cases = {
	    {"demo", "-q '" + kData + "/demo/genome.fa'"},
	    {"demo-rates", "-q -o 3 -t 9 --localoffrate 2 --localftabchars 5 '" + kData + "/demo/genome.fa'"},
	    {"roundtrip", "-q roundtrip.fa"},
	};
	std::string sums;
	for (const Case& c : cases) {
		const std::string cmd = "cd '" + dir_ + "' && '" + kBin + "' " + c.args + " " + c.name + " >/dev/null";
		ASSERT_EQ(0, system(cmd.c_str())) << cmd;
		for (const char* ext : kFiles) {
			const std::string file = std::string(c.name) + ext;
			sums += test_support::sha256Hex(readFile(path(file))) + "  " + file + "\n";
		}
	}
	if (const char* out = getenv("TOVRA_INDEX_SUMS_OUT")) std::ofstream(out, std::ios::binary) << sums;
	EXPECT_EQ(readFile(kData + "/index_sums.txt"), sums);
}

// The hash itself, on the standard test vectors.
TEST(Sha256, KnownDigests) {
	EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", test_support::sha256Hex(""));
	EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", test_support::sha256Hex("abc"));
	EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
	          test_support::sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
	EXPECT_EQ("41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3",
	          test_support::sha256Hex(std::string(1000, 'a')));
}

}  // namespace
