#ifndef TOVRA_SPLICE_SITE_PROB_H_
#define TOVRA_SPLICE_SITE_PROB_H_

// Position weight model of the sequence around a canonical splice junction:
// the donor context (3 exonic, 6 intronic bases) and the acceptor context
// (14 intronic, 1 exonic base), as log-odds against a background base
// composition. Contexts are coded two bits per base (A 0, C 1, G 2, T 3),
// first base in the highest bits, in transcript orientation.

#include <cstdint>

static const uint32_t donor_exonic_len = 3;
static const uint32_t donor_intronic_len = 6;
static const uint32_t donor_len = donor_exonic_len + donor_intronic_len;
static const uint32_t acceptor_intronic_len = 14;
static const uint32_t acceptor_exonic_len = 1;
static const uint32_t acceptor_len = acceptor_intronic_len + acceptor_exonic_len;
static const uint32_t intronic_len =
    donor_intronic_len > acceptor_intronic_len ? donor_intronic_len : acceptor_intronic_len;

// Probabilities by base (row) and context position (column).
extern const float background_prob[4];
extern const float donor_prob[4][donor_len];
extern const float acceptor_prob[4][acceptor_len];

// exp(-sum of log-odds) for every donor 9-mer, for every code of acceptor
// positions 0-6 and for every code of acceptor positions 7-14.
extern float donor_prob_sum[1 << (2 * donor_len)];
extern float acceptor_prob_sum1[1 << 14];
extern float acceptor_prob_sum2[1 << 16];

// Fills the three sum tables; run on one thread before any junction is
// scored. Calling it again recomputes the same values.
void init_junction_prob();

// Whether init_junction_prob has filled the tables.
bool junction_prob_inited();

#endif  // TOVRA_SPLICE_SITE_PROB_H_
