// Ungapped extension of a genome hit into the reference on both sides.
//
// Bases are compared as codes, a reference N as 4, so a read N facing a
// reference N agrees. Each side stops before the mismatch that would exceed
// its own allowance, at its limit or at the end of the read; a side whose
// reach would leave the reference does not grow.

#include "genome_hit.h"

#include "genome_hit_bases.h"
#include "read.h"
#include "reference.h"

template <typename index_t>
bool GenomeHit<index_t>::extend(const Read& rd, const BitPairReference& ref,
                                const SpliceSiteDB& ssdb, PerReadMetrics& /*prm*/,
                                const Scoring& sc, int64_t /*minsc*/, RandomSource& /*rnd*/,
                                index_t minK_local, index_t& leftext, index_t& rightext,
                                index_t max_mm) {
	assert(inited());
	assert(_sharedVars != nullptr);
	assert_lt(_tidx, ref.numRefs());
	const index_t maxLeft = leftext;
	const index_t maxRight = rightext;
	leftext = rightext = 0;
	const ReadDna& seq = hitSeq(rd, _fw);
	const size_t rdlen = rd.length();
	SStringExpandable<char>& buf = _sharedVars->raw_refbuf;
	EditList& ed = *_edits;

	if (maxLeft > 0 && _rdoff > 0) {
		if (_rdoff > _toff) return false;  // the read's left part would start before the reference
		const index_t reach = maxLeft < _rdoff ? maxLeft : _rdoff;
		buf.resize(reach + 16);
		const int off = ref.getStretch(reinterpret_cast<uint32_t*>(buf.wbuf()), _tidx,
		                               _toff - reach, reach, _sharedVars->destU32);
		// Window position j holds reference offset _toff - reach + j.
		const char* win = buf.wbuf() + off;
		index_t taken = 0, mms = 0;
		for (; taken < reach; taken++) {
			const int rdc = seq[_rdoff - 1 - taken];
			const int rfc = win[reach - 1 - taken];
			if (rdc != rfc && ++mms > max_mm) break;
		}
		if (taken > 0) {
			// Make room in front for the new mismatches, then fill them in
			// increasing position.
			const size_t old = ed.size();
			const size_t added = mms > max_mm ? max_mm : mms;
			ed.resize(old + added);
			for (size_t i = old; i-- > 0;) {
				ed[i + added] = ed[i];
				ed[i + added].pos += taken;
			}
			size_t w = 0;
			for (index_t pos = 0; pos < taken; pos++) {
				const index_t k = taken - 1 - pos;  // step that reached this position
				const int rdc = seq[_rdoff - 1 - k];
				const int rfc = win[reach - 1 - k];
				if (rdc != rfc) ed[w++] = Edit(pos, rfc, rdc, EDIT_TYPE_MM, false);
			}
			assert_eq(added, w);
			_toff -= taken;
			_rdoff -= taken;
			_len += taken;
			leftext = taken;
		}
	}

	if (maxRight > 0 && (size_t)_rdoff + _len < rdlen) {
		const index_t end = getRightOff();
		const index_t rest = (index_t)(rdlen - _rdoff - _len);
		if ((uint64_t)end + rest <= ref.approxLen(_tidx)) {
			const index_t reach = maxRight < rest ? maxRight : rest;
			buf.resize(reach + 16);
			const int off = ref.getStretch(reinterpret_cast<uint32_t*>(buf.wbuf()), _tidx, end,
			                               reach, _sharedVars->destU32);
			const char* win = buf.wbuf() + off;
			const index_t base = _rdoff + _len;
			index_t taken = 0, mms = 0;
			for (; taken < reach; taken++) {
				const int rdc = seq[base + taken];
				const int rfc = win[taken];
				if (rdc != rfc) {
					if (++mms > max_mm) break;
					ed.push_back(Edit(_len + taken, rfc, rdc, EDIT_TYPE_MM, false));
				}
			}
			_len += taken;
			rightext = taken;
		}
	}

	_score = calculateScore(rd, ssdb, sc, minK_local, ref, true);
	return leftext > 0 || rightext > 0;
}

template bool GenomeHit<uint32_t>::extend(const Read&, const BitPairReference&,
                                          const SpliceSiteDB&, PerReadMetrics&, const Scoring&,
                                          int64_t, RandomSource&, uint32_t, uint32_t&, uint32_t&,
                                          uint32_t);
