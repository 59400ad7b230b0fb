// The junction model: worked scores, a direct log-odds oracle and repeat runs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "splice_site.h"
#include "support/random_seq.h"

namespace {

int32_t code(const std::string& s) {
	int32_t c = 0;
	for (char ch : s) c = (c << 2) | (int32_t)std::string("ACGT").find(ch);
	return c;
}

// 1 / (1 + exp(-T)) with T the summed log-odds, in double precision.
double direct(const std::string& donor, const std::string& acceptor) {
	double t = 0;
	for (size_t j = 0; j < donor.size(); j++) {
		const int b = (int)std::string("ACGT").find(donor[j]);
		t += std::log((double)donor_prob[b][j] / background_prob[b]);
	}
	for (size_t j = 0; j < acceptor.size(); j++) {
		const int b = (int)std::string("ACGT").find(acceptor[j]);
		t += std::log((double)acceptor_prob[b][j] / background_prob[b]);
	}
	return 1.0 / (1.0 + std::exp(-t));
}

}  // namespace

TEST(JunctionProb, WorkedScores) {
	init_junction_prob();
	struct Case {
		const char* donor;
		const char* acceptor;
		double score;
	};
	const Case cases[] = {
	    {"TTTGTTTTT", "TTTTTTTTTTTTAGT", 0.58155},
	    {"CAGGTAAGT", "AAAAAAAAAAAAAGA", 0.066517},
	    {"GGGGTGGGG", "GGGGGGGGGGGGAGG", 0.019441},
	    {"AAAGTAAAA", "AAAAAAAAAAAAAGA", 0.00012577},
	};
	for (const Case& c : cases) {
		const float s = SpliceSiteDB::probscore(code(c.donor), code(c.acceptor));
		EXPECT_NEAR(c.score, s, c.score * 1e-4) << c.donor << " " << c.acceptor;
	}
	// The consensus at every position saturates single precision.
	EXPECT_EQ(1.0f, SpliceSiteDB::probscore(code("CAGGTAAGT"), code("TCTTTCCCCTCCAGG")));
}

TEST(JunctionProb, TablesMatchDirectSumAndRepeat) {
	init_junction_prob();
	std::mt19937 rng(7);
	std::vector<std::pair<std::string, std::string> > ctx;
	std::vector<float> first;
	for (int i = 0; i < 2000; i++) {
		const std::string d = test_support::randomBases(rng, 9);
		const std::string a = test_support::randomBases(rng, 15);
		ctx.emplace_back(d, a);
		const float s = SpliceSiteDB::probscore(code(d), code(a));
		const double want = direct(d, a);
		ASSERT_NEAR(want, s, std::max(want * 1e-4, 1e-30)) << d << " " << a;
		first.push_back(s);
	}
	// A second run in the same process gives exactly the same scores.
	init_junction_prob();
	for (size_t i = 0; i < ctx.size(); i++) {
		EXPECT_EQ(first[i], SpliceSiteDB::probscore(code(ctx[i].first), code(ctx[i].second)));
	}
}

// Guards the typed-in tables: every column is close to a distribution.
TEST(JunctionProb, ColumnsSumNearOne) {
	for (int j = 0; j < 9; j++) {
		float s = 0;
		for (int b = 0; b < 4; b++) s += donor_prob[b][j];
		EXPECT_GE(s, 0.9f);
		EXPECT_LE(s, 1.05f);
	}
	for (int j = 0; j < 15; j++) {
		float s = 0;
		for (int b = 0; b < 4; b++) s += acceptor_prob[b][j];
		EXPECT_GE(s, 0.9f);
		EXPECT_LE(s, 1.05f);
	}
}
