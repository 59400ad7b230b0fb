/*
 * Turns the base probabilities of the two splice contexts into tables of exp(-S), so that a
 * context's code is itself the index of its value. init_junction_prob takes log-odds against the
 * background and passes them to fillSums once per table. The 15 acceptor positions are split 7 and
 * 8, because a single table would need 4^15 entries; multiplying the two values gives exp(-S) for
 * the whole context.
 */
#include "splice_site_prob.h"

#include <cmath>

const float background_prob[4] = {0.272f, 0.211f, 0.217f, 0.300f};

const float donor_prob[4][donor_len] = {
    {0.340f, 0.604f, 0.092f, 0.001f, 0.001f, 0.526f, 0.713f, 0.071f, 0.160f},
    {0.363f, 0.129f, 0.033f, 0.001f, 0.001f, 0.028f, 0.076f, 0.055f, 0.165f},
    {0.183f, 0.125f, 0.803f, 1.000f, 0.001f, 0.419f, 0.118f, 0.814f, 0.209f},
    {0.114f, 0.142f, 0.073f, 0.001f, 1.000f, 0.025f, 0.093f, 0.059f, 0.462f}};

const float acceptor_prob[4][acceptor_len] = {
    {0.090f, 0.084f, 0.075f, 0.068f, 0.076f, 0.080f, 0.097f, 0.092f, 0.076f, 0.078f, 0.237f,
     0.042f, 1.000f, 0.001f, 0.239f},
    {0.310f, 0.310f, 0.307f, 0.293f, 0.326f, 0.330f, 0.373f, 0.385f, 0.410f, 0.352f, 0.309f,
     0.708f, 0.001f, 0.001f, 0.138f},
    {0.125f, 0.115f, 0.106f, 0.104f, 0.110f, 0.113f, 0.113f, 0.085f, 0.066f, 0.064f, 0.212f,
     0.003f, 0.001f, 1.000f, 0.520f},
    {0.463f, 0.440f, 0.470f, 0.494f, 0.471f, 0.463f, 0.408f, 0.429f, 0.445f, 0.504f, 0.240f,
     0.246f, 0.001f, 0.001f, 0.104f}};

float donor_prob_sum[1 << (2 * donor_len)];
float acceptor_prob_sum1[1 << 14];
float acceptor_prob_sum2[1 << 16];

namespace {

bool junctionProbInited = false;

// exp(-S) for every code of the positions first..last of a context, S the
// sum of their log-odds from the last position down to the first; the last
// position sits in the two lowest bits.
void fillSums(const float (*logOdds)[acceptor_len], uint32_t first, uint32_t last,
              float* sums) {
	const uint32_t npos = last - first + 1;
	for (uint32_t k = 0; k < (1u << (2 * npos)); k++) {
		float s = 0.0f;
		// The test comes before the decrement, so the unsigned p stops properly even when first is
		// 0.
		for (uint32_t p = last + 1; p-- > first;) {
			// For the donor, last is 8: position 8 is read with shift 0 and position 0 with shift
			// 16.
			const uint32_t b = (k >> (2 * (last - p))) & 3;
			s += logOdds[b][p];
		}
		sums[k] = (float)exp(-(double)s);
	}
}

}  // namespace

void init_junction_prob() {
	// Log-odds tables, wide enough for either context.
	float donorLo[4][acceptor_len] = {};
	float acceptorLo[4][acceptor_len] = {};
	for (int b = 0; b < 4; b++) {
		for (uint32_t j = 0; j < donor_len; j++) {
			// G at donor position 3 gives log(1.000 / 0.217), about 1.53. The 0.001 entries keep
			// the logarithm finite.
			donorLo[b][j] = (float)log((double)(donor_prob[b][j] / background_prob[b]));
		}
		for (uint32_t j = 0; j < acceptor_len; j++) {
			acceptorLo[b][j] = (float)log((double)(acceptor_prob[b][j] / background_prob[b]));
		}
	}
	fillSums(donorLo, 0, donor_len - 1, donor_prob_sum);
	fillSums(acceptorLo, 0, 6, acceptor_prob_sum1);
	fillSums(acceptorLo, 7, acceptor_len - 1, acceptor_prob_sum2);
	// Raised only after all three tables are filled.
	junctionProbInited = true;
}

bool junction_prob_inited() { return junctionProbInited; }
