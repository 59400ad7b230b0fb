// Genome hit set-up, copying, comparison, ungapped pieces, gap
// normalisation and the consistency check.

#include "genome_hit.h"

#include "genome_hit_bases.h"
#include "read.h"
#include "reference.h"
#include "scoring.h"

// Delegates to the default constructor first because operator=, and through it init, look at this
// hit's node and block pointers to decide whether to borrow a list. They must already be null, or
// the copy would take garbage for a list it holds.
template <typename index_t>
GenomeHit<index_t>::GenomeHit(const GenomeHit& o) : GenomeHit() {
	*this = o;
}

// Copies by value through init, so the two hits never share an edit list. A target that already
// holds a list keeps its node and must have borrowed it from the source's block. The hit count is
// not copied but restarts at 1.
template <typename index_t>
GenomeHit<index_t>& GenomeHit<index_t>::operator=(const GenomeHit& o) {
	if (this == &o) return *this;
	if (o._sharedVars == nullptr) {
		// A hit that was never set has no edits to copy; the copy is unset too.
		if (_edits != nullptr) _edits->clear();
		_fw = o._fw;
		_rdoff = o._rdoff;
		_len = o._len;
		_trim5 = o._trim5;
		_trim3 = o._trim3;
		_tidx = o._tidx;
		_toff = o._toff;
		_score = o._score;
		_splicescore = o._splicescore;
		_hitcount = 1;
		return *this;
	}
	init(o._fw, o._rdoff, o._len, o._trim5, o._trim3, o._tidx, o._toff, *o._sharedVars,
	     o._edits, o._score, o._splicescore);
	return *this;
}

// Returns the node to the pool it came from, so the SharedTempVars block has to outlive each hit
// that borrowed from it.
template <typename index_t>
GenomeHit<index_t>::~GenomeHit() {
	if (_edits_node != nullptr) {
		assert(_sharedVars != nullptr);
		_sharedVars->editPool.delete_node(_edits_node);
		_edits_node = nullptr;
		_edits = nullptr;
		_sharedVars = nullptr;
	}
}

template <typename index_t>
void GenomeHit<index_t>::init(bool fw, index_t rdoff, index_t len, index_t trim5, index_t trim3,
                              index_t tidx, index_t toff, Shared& sharedVars,
                              const EditList* edits, int64_t score, double splicescore) {
	_fw = fw;
	_rdoff = rdoff;
	_len = len;
	_trim5 = trim5;
	_trim3 = trim3;
	_tidx = tidx;
	_toff = toff;
	_score = score;
	_splicescore = splicescore;
	assert(_sharedVars == nullptr || _sharedVars == &sharedVars);
	_sharedVars = &sharedVars;
	if (_edits_node == nullptr) {
		_edits_node = sharedVars.editPool.new_node();
		_edits = &_edits_node->payload;
	}
	assert(_edits != nullptr);
	// When the caller passes the hit's own list, clearing it first would lose the edits, so that
	// case leaves them in place.
	if (edits != _edits) {
		_edits->clear();
		if (edits != nullptr) *_edits = *edits;
	}
	_hitcount = 1;
}

template <typename index_t>
bool GenomeHit<index_t>::operator==(const GenomeHit& o) const {
	if (_fw != o._fw || _rdoff != o._rdoff || _len != o._len || _tidx != o._tidx ||
	    _toff != o._toff || _trim5 != o._trim5 || _trim3 != o._trim3) {
		return false;
	}
	// A hit without a list compares like one with an empty list.
	size_t n = _edits == nullptr ? 0 : _edits->size();
	size_t on = o._edits == nullptr ? 0 : o._edits->size();
	if (n != on) return false;
	for (size_t i = 0; i < n; i++) {
		// Edit equality leaves out the junction codes; a hit compares them too.
		const Edit& e = (*_edits)[i];
		const Edit& oe = (*o._edits)[i];
		if (!(e == oe) || e.donorFlank != oe.donorFlank || e.acceptorFlank != oe.acceptorFlank) {
			return false;
		}
	}
	return true;
}

// Example: _toff 100, _len 50, a splice of 200, two read gaps and one reference gap give 100 + 50
// + 200 + 2 - 1 = 351.
template <typename index_t>
index_t GenomeHit<index_t>::getRightOff() const {
	assert(inited());
	index_t off = _toff + _len;
	for (size_t i = 0; i < _edits->size(); i++) {
		const Edit& e = (*_edits)[i];
		if (e.isSpliced()) {
			off += e.splLen;
		} else if (e.isReadGap()) {
			off++;
		} else if (e.isRefGap()) {
			off--;
		}
	}
	return off;
}

// Walks the edits from the chosen end, adding mismatch scores, until the first gap or splice
// bounds the piece. With _len 50 and one reference gap at position 20, the left piece is 20 bases
// long and the right one starts at _rdoff + 21 with 29.
template <typename index_t>
void GenomeHit<index_t>::getPiece(bool rightmost, index_t& rdoff, index_t& len, index_t& toff,
                                  int64_t* score, const Read* rd, const Scoring* sc) const {
	assert(inited());
	assert(score == nullptr || (rd != nullptr && sc != nullptr));
	rdoff = _rdoff;
	len = _len;
	toff = _toff;
	if (score != nullptr) *score = 0;
	const size_t n = _edits->size();
	for (size_t k = 0; k < n; k++) {
		const Edit& e = (*_edits)[rightmost ? n - 1 - k : k];
		if (e.isSpliced() || e.isReadGap() || e.isRefGap()) {
			if (rightmost) {
				// The piece starts at the gap's read base, after an inserted one.
				const index_t skip = e.isRefGap() ? 1 : 0;
				rdoff = _rdoff + e.pos + skip;
				len = _len - e.pos - skip;
				// No gap or splice lies between this piece and the hit's end, so its reference
				// start is the right end minus its length.
				toff = getRightOff() - len;
			} else {
				len = e.pos;
			}
			break;
		}
		if (score != nullptr && e.isMismatch()) {
			*score += editMismatchScore(*sc, e, hitQualAt(*rd, _fw, _rdoff + e.pos));
		}
	}
	// Fails when a gap sits at the very edge of the hit, which would leave an empty piece.
	assert_gt(len, (index_t)0);
}

template <typename index_t>
void GenomeHit<index_t>::leftAlign(const Read& rd) {
	assert(inited());
	const ReadDna& seq = hitSeq(rd, _fw);
	EditList& ed = *_edits;
	for (size_t i = 0; i < ed.size();) {
		if (!ed[i].isReadGap() && !ed[i].isRefGap()) {
			i++;
			continue;
		}
		const bool readGap = ed[i].isReadGap();
		size_t end = i + 1;  // one past the run
		while (end < ed.size()) {
			const Edit& e = ed[end];
			// Within a run, read gaps repeat the first one's position, while the reference gap at
			// index end must lie end - i bases after it.
			if (readGap ? (e.isReadGap() && e.pos == ed[i].pos)
			            : (e.isRefGap() && e.pos == ed[i].pos + (end - i))) {
				end++;
			} else {
				break;
			}
		}
		// The edit before the run has already been placed, and the strict bound below keeps the
		// run to the right of its base.
		const int64_t lower = (i == 0) ? 0 : (int64_t)ed[i - 1].pos;
		// Moving a run one base left keeps the alignment equivalent only if the read base before
		// it equals the run's last base. The run's bases then rotate: deleted CA at position 10
		// after a read A at 9 becomes AC at position 9.
		for (int64_t l = (int64_t)ed[i].pos - 1; l > lower; l--) {
			const char x = "ACGTN"[(int)seq[_rdoff + (size_t)l]];
			Edit& last = ed[end - 1];
			const char c = (char)(readGap ? last.chr : last.qchr);
			if (c != x) break;
			// Goes from the back so that each base is copied before it is overwritten.
			for (size_t k = end - 1; k > i; k--) {
				if (readGap) {
					ed[k].chr = ed[k - 1].chr;
				} else {
					ed[k].qchr = ed[k - 1].qchr;
				}
				ed[k].pos--;
			}
			if (readGap) {
				ed[i].chr = (uint8_t)x;
			} else {
				ed[i].qchr = (uint8_t)x;
			}
			ed[i].pos--;
		}
		i = end;
	}
}

template <typename index_t>
bool GenomeHit<index_t>::repOk(const Read& rd, const BitPairReference& ref) const {
	if (_sharedVars == nullptr || _edits == nullptr || !inited()) return false;
	if (_tidx >= ref.numRefs()) return false;
	// Widened to 64 bits so that the sum cannot wrap and pass the test.
	if ((uint64_t)_rdoff + _len > rd.length()) return false;
	const EditList& ed = *_edits;
	for (size_t i = 0; i < ed.size(); i++) {
		if (ed[i].pos >= _len) return false;
		if (i > 0 && ed[i].pos < ed[i - 1].pos) return false;
	}
	const ReadDna& seq = hitSeq(rd, _fw);
	const uint64_t reflen = ref.approxLen(_tidx);
	// Walk the read bases, spelling the reference each piece implies.
	uint64_t t = _toff;
	uint64_t pieceStart = t;
	size_t ei = 0;
	// Runs one step past the last base, p == _len, where the loop ends before any read base is
	// fetched.
	for (index_t p = 0; p <= _len; p++) {
		// Splices and read gaps use no read base, so all those at p are handled before the base
		// itself.
		while (ei < ed.size() && ed[ei].pos == p) {
			const Edit& e = ed[ei];
			if (e.isSpliced()) {
				if (t == pieceStart) return false;  // a piece without reference bases
				t += e.splLen;
				pieceStart = t;
				ei++;
			} else if (e.isReadGap()) {
				if (t >= reflen || ref.getBase(_tidx, t) != asc2dna[e.chr] ||
				    e.qchr != '-') {
					return false;
				}
				t++;
				ei++;
			} else {
				break;  // mismatch or reference gap: consumed with the read base
			}
		}
		if (p == _len) break;
		if (ei < ed.size() && ed[ei].pos == p && ed[ei].isRefGap()) {
			if (ed[ei].chr != '-' || ed[ei].qchr != "ACGTN"[(int)seq[_rdoff + p]]) return false;
			ei++;
			continue;  // the read base has no reference base
		}
		int implied = seq[_rdoff + p];
		if (ei < ed.size() && ed[ei].pos == p && ed[ei].isMismatch()) {
			if (ed[ei].qchr != "ACGTN"[implied]) return false;
			implied = asc2dna[ed[ei].chr];
			ei++;
		}
		if (t >= reflen || ref.getBase(_tidx, t) != implied) return false;
		t++;
	}
	// An edit is left over when the walk could not use it, such as a second mismatch at one
	// position.
	if (ei != ed.size()) return false;
	if (t == pieceStart) return false;
	return t == getRightOff();
}

// Instantiates the members defined above; extend, compatibleWith and combineWith are instantiated
// next to their own definitions.
template class GenomeHit<uint32_t>;
