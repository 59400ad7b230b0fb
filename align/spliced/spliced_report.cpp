// Reporting of full-length hits: the test for an alignment already reported
// for the mate, and the hand-over of a hit to the collector as an unpaired
// alignment.
#include "spliced_aligner.h"

#include <iostream>

#include "assert_helpers.h"

template <typename index_t, typename local_index_t>
void SplicedAligner<index_t, local_index_t>::editsFor5pFrame(const TGenomeHit& hit, size_t rdlen,
                                                             EditList& buf) const {
	// Hit edits count from the hit's first base on its strand; reported ones
	// from the read's 5' end, the trimmed bases included.
	buf.clear();
	const EditList& ed = hit.edits();
	const uint32_t t5 = (uint32_t)hit.trim5();
	for (size_t i = 0; i < ed.size(); i++) {
		buf.push_back(ed[i]);
		buf.back().pos += t5;
	}
	if (!hit.fw()) Edit::invertPoss(buf, rdlen);
}

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::redundant(const AlnSinkWrap& sink, index_t rdi,
                                                       const TGenomeHit& hit) {
	assert_lt(rdi, (index_t)2);
	assert(_rds[rdi] != nullptr);
	const EList<AlnRes>& rs = unpList(sink, rdi);
	const Coord c = hit.coord();
	bool converted = false;
	for (size_t i = 0; i < rs.size(); i++) {
		const AlnRes& r = rs[i];
		if (!(r.refcoord() == c) || r.ned().size() != hit.edits().size()) continue;
		if (!converted) {
			// The collector keeps edits counted from the first aligned base
			// on the read's 5' side: compare in that frame, so that hits
			// with a soft-trimmed 5' end are recognised too.
			editsFor5pFrame(hit, _rds[rdi]->length(), _reportEdits);
			const uint32_t trim5p = (uint32_t)(hit.fw() ? hit.trim5() : hit.trim3());
			for (size_t e = 0; e < _reportEdits.size(); e++) _reportEdits[e].pos -= trim5p;
			converted = true;
		}
		bool same = true;
		for (size_t e = 0; e < r.ned().size() && same; e++) same = r.ned()[e] == _reportEdits[e];
		if (same) return true;
	}
	return false;
}

template <typename index_t, typename local_index_t>
bool SplicedAligner<index_t, local_index_t>::reportHit(const Scoring& sc,
                                                       const Ebwt<index_t>& ebwt,
                                                       const BitPairReference& ref,
                                                       AlnSinkWrap& sink, index_t rdi,
                                                       const TGenomeHit& hit) {
	(void)sc;
	assert_lt(rdi, (index_t)2);
	assert(_rds[rdi] != nullptr);
	const Read& rd = *_rds[rdi];
	const size_t L = rd.length();
	const size_t t5 = hit.trim5(), t3 = hit.trim3();
	// Only a hit that starts right after its 5' trim and spans the read
	// exactly with both trims: anything else would give a CIGAR whose length
	// differs from the read's.
	if ((uint32_t)(hit.rdoff() - t5) != 0) return false;
	if ((size_t)hit.len() + t5 + t3 != L) return false;
	if (hit.score() < _minsc[rdi]) return false;
	editsFor5pFrame(hit, L, _reportEdits);
	const AlnScore asc(hit.score(), hit.ns(), hit.ngaps(), (int64_t)hit.splicescore());
	const bool trimSoft = t5 > 0 || t3 > 0;
	// AlnRes counts trims from the read's 5' end: a reverse-complement hit's
	// 3' trim is the read's 5' one.
	const size_t trim5p = hit.fw() ? t5 : t3;
	const size_t trim3p = hit.fw() ? t3 : t5;
	AlnRes res;
	res.init(L, asc, &_reportEdits, 0, _reportEdits.size(), nullptr, 0, 0, hit.coord(),
	         ebwt.plen()[hit.ref()], &_raw_edits, -1, -1, -1, 0, -1, -1, false, 0, 0, trimSoft,
	         trim5p, trim3p);
	// The hit's exact parts come from the index's text and the rest from
	// the packed bases; edits that do not rebuild the packed reference mean
	// that the two disagree: one of the index files is damaged.
	if (!res.matchesRef(rd, ref, tmp_rf_, tmp_rdseq_, tmp_refbuf_, tmp_scratch_)) {
		const std::string& in1 = ebwt._in1Name;
		const std::string base = in1.substr(0, in1.size() - std::string(".1.zr2").size());
		std::cerr << "Error: the text of the index " << in1 << " differs from the packed reference "
		          << base << ".4.zr2 under read " << rd.name << "; one of the files is damaged"
		          << std::endl;
		throw 1;
	}
	if (sinkMate(rdi) == 0) return sink.report(0, &res, nullptr);
	return sink.report(0, nullptr, &res);
}

template bool SplicedAligner<uint32_t, uint16_t>::redundant(const AlnSinkWrap&, uint32_t,
                                                            const GenomeHit<uint32_t>&);
template bool SplicedAligner<uint32_t, uint16_t>::reportHit(const Scoring&, const Ebwt<uint32_t>&,
                                                            const BitPairReference&,
                                                            AlnSinkWrap&, uint32_t,
                                                            const GenomeHit<uint32_t>&);
