// FASTA -> tovra-build -> tovra-inspect gives back the input's sequences,
// through the packed reference and through the index alike.
#include <gtest/gtest.h>

#include <random>

#include "support/random_seq.h"
#include "view_test_util.h"

using namespace inspect_test;
using test_support::randomBases;

namespace {

class BuildInspectRoundTrip : public InspectDir {
protected:
	RunResult runBuild(const std::vector<std::string>& args) const {
		std::string cmd = "cd " + quoted(dir_) + " && " + quoted(std::string(TOVRA_BIN_DIR) + "/tovra-build");
		for (const std::string& a : args) cmd += " " + quoted(a);
		cmd += " >" + quoted(path(".bstdout")) + " 2>" + quoted(path(".bstderr"));
		const int rc = system(cmd.c_str());
		RunResult r;
		r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
		r.err = readFile(path(".bstderr"));
		return r;
	}
};

std::string wrapped(const std::string& s, size_t width, const char* eol) {
	std::string out;
	for (size_t i = 0; i < s.size(); i += width) out += s.substr(i, width) + eol;
	return out;
}

TEST_F(BuildInspectRoundTrip, EverySequenceComesBackWithItsName) {
	std::mt19937 rng(11);
	// Gaps at both ends and inside, lower case, IUPAC letters, CRLF, an
	// empty and an all-N sequence, and one longer than a local window.
	const std::string chr1 = "NNN" + randomBases(rng, 70000) + std::string(500, 'N') +
	                         randomBases(rng, 300, "acgtn") + "RYKMSWBDHV" + randomBases(rng, 2000) + "NN";
	const std::string chr2 = randomBases(rng, 123);
	std::string fa = ">chr1 the first\r\n" + wrapped(chr1, 70, "\r\n") + ">empty\r\n>allN\r\n" +
	                 wrapped(std::string(130, 'N'), 50, "\r\n") + ">chr2\n" + wrapped(chr2, 61, "\n") +
	                 ">chr3\n" + randomBases(rng, 1) + "\n";
	writeFile(path("g.fa"), fa);
	ASSERT_EQ(0, runBuild({"-q", "g.fa", "idx"}).status);

	const std::vector<naive::Ref> refs = parseFasta(fa);
	const std::string expected = expectedFasta(refs, 60);
	RunResult packed = runInspect(dir_, {"idx"});
	ASSERT_EQ(0, packed.status) << packed.err;
	EXPECT_EQ(expected, packed.out);
	RunResult fromIndex = runInspect(dir_, {"-e", "idx"});
	ASSERT_EQ(0, fromIndex.status) << fromIndex.err;
	EXPECT_EQ(expected, fromIndex.out);

	RunResult names = runInspect(dir_, {"-n", "idx"});
	ASSERT_EQ(0, names.status);
	EXPECT_EQ("chr1 the first\nchr2\nchr3\n", names.out);
}

}  // namespace
