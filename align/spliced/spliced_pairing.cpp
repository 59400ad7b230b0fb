// Concordant pairing: every combination of an unpaired alignment of mate 1
// with one of mate 2 that lies on one reference, in the expected
// orientations and order and within a fixed distance, is reported as a pair
// once, when its score reaches the best pair so far.
#include "assert_helpers.h"
#include "spliced_aligner.h"

namespace {

// Largest distance from the upstream mate's shifted coordinate to the
// downstream mate's leftmost one.
const int64_t MAX_PAIR_DISTANCE = 500000;

}  // namespace

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::pairReads(const Scoring&, const THierEbwt&,
                                                       const THierEbwt*, const BitPairReference&,
                                                       WalkMetrics&, PerReadMetrics&, HIMetrics&,
                                                       RandomSource&, AlnSinkWrap& sink) {
	assert(_paired);
	const EList<AlnRes>* rs1 = nullptr;
	const EList<AlnRes>* rs2 = nullptr;
	sink.getUnp1(rs1);
	sink.getUnp2(rs2);
	const size_t n1 = rs1->size(), n2 = rs2->size();
	for (size_t i = 0; i < n1; i++) {
		for (size_t j = 0; j < n2; j++) {
			bool seen = false;
			for (size_t k = 0; k < _concords.size() && !seen; k++) {
				seen = _concords[k].first == i && _concords[k].second == j;
			}
			if (seen) continue;
			if (sink.state().doneConcordant()) return true;
			const AlnRes& a = (*rs1)[i];
			const AlnRes& b = (*rs2)[j];
			const Coord L1 = a.refcoord(), R1 = a.refcoord_right();
			const Coord L2 = b.refcoord(), R2 = b.refcoord_right();
			if (L1.ref() != L2.ref()) continue;
			bool mate1Upstream;
			if (L1.fw() == _mate1fw) {
				if (L2.fw() != _mate2fw) continue;
				mate1Upstream = true;
			} else {
				if (L2.fw() == _mate2fw) continue;
				mate1Upstream = false;
			}
			const Coord& Lu = mate1Upstream ? L1 : L2;
			const Coord& Ru = mate1Upstream ? R1 : R2;
			const Coord& Ld = mate1Upstream ? L2 : L1;
			const Coord& Rd = mate1Upstream ? R2 : R1;
			if (Lu.off() > Ld.off() || Ru.off() > Rd.off() ||
			    Ld.off() > Ru.off() + MAX_PAIR_DISTANCE) {
				continue;
			}
			if (a.score().score() + b.score().score() >= sink.bestPair()) {
				sink.report(0, &a, &b);
				_concords.push_back(std::make_pair((index_t)i, (index_t)j));
			}
		}
	}
	return true;
}

template bool SplicedAligner<uint32_t, uint16_t>::pairReads(const Scoring&, const THierEbwt&,
                                                            const THierEbwt*,
                                                            const BitPairReference&, WalkMetrics&,
                                                            PerReadMetrics&, HIMetrics&,
                                                            RandomSource&, AlnSinkWrap&);
