#include "splice_site.h"

#include <iostream>

#include "aligner_result.h"
#include "assert_helpers.h"
#include "edit.h"
#include "read.h"
#include "ref_names.h"
#include "reference.h"

namespace {

// Tree pages hold 256 nodes; a pool holds 64 pages, so the nodes of 8,192
// junctions of one reference (two nodes each).
const uint32_t kTreePageBytes = 16384;
const uint64_t kPoolBytes = 1048576;
const int kSpliceSiteCat = 3;

}  // namespace

std::ostream& operator<<(std::ostream& out, const SpliceSite& s) {
	out << s.ref() << "\t" << s.left() << "\t" << s.right() << "\t" << (s.fw() ? "+" : "-")
	    << std::endl;
	return out;
}

SpliceSiteDB::SpliceSiteDB(const BitPairReference& refs, const EList<std::string>& refnames,
                           bool threadSafe, bool write, bool read)
    : _refCount(refs.numRefs()),
      _refNames(kSpliceSiteCat),
      _refLens(kSpliceSiteCat),
      _fwIndex(kSpliceSiteCat),
      _bwIndex(kSpliceSiteCat),
      _siteLists(kSpliceSiteCat),
      _poolLists(kSpliceSiteCat),
      _writeOn(write),
      _readOn(read),
      _learnedOn(true),
      _learnedDist(0),
      _refLocks(kSpliceSiteCat),
      _multiThreaded(threadSafe) {
	// The counts come from two index files; a mismatch is bad input.
	if (_refCount == 0 || _refCount != refnames.size()) {
		std::cerr << "Error: the index names " << refnames.size() << " references but the "
		          << "packed reference holds " << _refCount << std::endl;
		throw 1;
	}
	for (uint64_t i = 0; i < _refCount; i++) {
		// Files name a reference as the SAM records do: up to the first white
		// space, so that a header's description neither breaks the written
		// records nor keeps a file's records from matching.
		_refNames.push_back(samRefName(refnames[i]));
		_refLens.push_back(refs.approxLen(i));
		_fwIndex.push_back(new Tree(kTreePageBytes, kSpliceSiteCat));
		_bwIndex.push_back(new Tree(kTreePageBytes, kSpliceSiteCat));
		_siteLists.expand();
		_poolLists.expand();
		_refLocks.expand();
	}
	assert(repOk());
}

SpliceSiteDB::~SpliceSiteDB() {
	for (uint64_t i = 0; i < _refCount; i++) {
		delete _fwIndex[i];
		delete _bwIndex[i];
		for (size_t j = 0; j < _poolLists[i].size(); j++) delete _poolLists[i][j];
	}
}

Pool& SpliceSiteDB::pool(uint64_t ref) {
	assert_lt(ref, _refCount);
	EList<Pool*>& pools = _poolLists[ref];
	if (pools.empty() || pools.back()->full()) {
		// The slot first, so that a failed pool leaves nothing to leak.
		pools.push_back(NULL);
		pools.back() = new Pool(kPoolBytes, kTreePageBytes, kSpliceSiteCat);
	}
	return *pools.back();
}

uint32_t SpliceSiteDB::insert(const SpliceSitePos& pos, bool& added) {
	assert(pos.inited());
	const uint32_t ref = pos.ref();
	assert_lt(ref, _refCount);
	Node* fwNode = _fwIndex[ref]->add(pool(ref), pos, &added);
	assert(fwNode != NULL);
	if (!added) return fwNode->payload;
	EList<SpliceSite>& sites = _siteLists[ref];
	sites.expand();
	sites.back().init(ref, pos.left(), pos.right(), pos.fw(), pos.canonical());
	const uint32_t idx = (uint32_t)(sites.size() - 1);
	fwNode->payload = idx;
	bool bwAdded = false;
	SpliceSitePos swapped(ref, pos.right(), pos.left(), pos.fw(), pos.canonical());
	Node* bwNode = _bwIndex[ref]->add(pool(ref), swapped, &bwAdded);
	assert(bwNode != NULL);
	assert(bwAdded);
	bwNode->payload = idx;
	return idx;
}

bool SpliceSiteDB::addSpliceSite(const Read& rd, const AlnRes& res, uint32_t minAnchorLen) {
	if (!_writeOn) return false;
	if (res.trimmed5p(true) + res.trimmed3p(true) > 0) return false;
	const Coord& coord = res.refcoord();
	assert_lt((uint64_t)coord.ref(), _refCount);
	const uint32_t ref = (uint32_t)coord.ref();
	const EditList& ned = res.ned();
	const size_t len = rd.length();
	const bool fw = coord.orient() != 0;
	const size_t n = ned.size();
	// Edits as seen from the leftmost reference base: on the reverse strand
	// the list read backwards with mirrored positions. Gaps and splices lie
	// between bases, so they mirror to len - pos, the others to len - pos - 1.
	auto editAt = [&](size_t k) -> const Edit& { return ned[fw ? k : n - 1 - k]; };
	auto posOf = [&](const Edit& e) -> size_t {
		if (fw) return e.pos;
		assert_leq(e.pos, len);
		return (e.isReadGap() || e.isSpliced()) ? len - e.pos : len - e.pos - 1;
	};
	uint32_t r = (uint32_t)coord.off();
	bool havePending = false;
	SpliceSitePos pending;
	size_t anchor = 0;      // left anchor of the pending junction
	size_t lastSplice = 0;  // read position of the pending junction's splice edit
	auto insertPending = [&](size_t rightAnchor) {
		if (anchor < minAnchorLen || rightAnchor < minAnchorLen) return;
		// Coordinates that wrapped past either end of the offset range.
		if (!pending.inited()) return;
		ThreadSafe guard(&_refLocks[ref], locking());
		bool added = false;
		SpliceSite& site = _siteLists[ref][insert(pending, added)];
		if (added || rd.rdid < site._minReadId) site._minReadId = rd.rdid;
	};
	// Positions of the mirrored list need not ascend, so each read position
	// takes its edits, in list order, from the whole list.
	for (size_t i = 0; i < len; i++) {
		for (size_t k = 0; k < n; k++) {
			const Edit& e = editAt(k);
			if (posOf(e) != i) continue;
			if (e.isReadGap()) {
				r++;
			} else if (e.isRefGap()) {
				r--;
			} else if (e.isSpliced()) {
				if (havePending) {
					const size_t rightAnchor = i - lastSplice;
					insertPending(rightAnchor);
					anchor = rightAnchor;
				} else {
					anchor = i;
				}
				const bool sfw = e.splDir == SPL_FW || e.splDir == SPL_UNKNOWN;
				const bool canonical = e.splDir != SPL_UNKNOWN;
				pending.init(ref, r - 1, r + e.splLen, sfw, canonical);
				havePending = true;
				r += e.splLen;
				lastSplice = i;
			}
		}
		r++;
	}
	if (havePending) insertPending(len - lastSplice);
	return true;
}

bool SpliceSiteDB::getSpliceSite(SpliceSite& ss) const {
	if (!_readOn) return false;
	assert_lt(ss.ref(), _refCount);
	ThreadSafe guard(&_refLocks[ss.ref()], locking());
	const Node* node = _fwIndex[ss.ref()]->lookup(ss);
	if (node == NULL) return false;
	ss = _siteLists[ss.ref()][node->payload];
	return true;
}

void SpliceSiteDB::getLeftSpliceSites(uint32_t ref, uint32_t left, uint32_t range,
                                      EList<SpliceSite>& sites) const {
	if (!_readOn) return;
	assert_lt(ref, _refCount);
	assert_geq(range, 1u);
	assert_geq((uint64_t)left + 1, (uint64_t)range);
	ThreadSafe guard(&_refLocks[ref], locking());
	getSpliceSites_recur(_bwIndex[ref]->root(), ref, left + 1 - range, left, sites);
}

void SpliceSiteDB::getRightSpliceSites(uint32_t ref, uint32_t right, uint32_t range,
                                       EList<SpliceSite>& sites) const {
	if (!_readOn) return;
	assert_lt(ref, _refCount);
	assert_geq(range, 1u);
	assert_leq((uint64_t)right + range - 1, (uint64_t)0xffffffffu);
	ThreadSafe guard(&_refLocks[ref], locking());
	getSpliceSites_recur(_fwIndex[ref]->root(), ref, right, right + range - 1, sites);
}

void SpliceSiteDB::getSpliceSites_recur(const Node* node, uint32_t ref, uint32_t lo,
                                        uint32_t hi, EList<SpliceSite>& sites) const {
	if (node == NULL) return;
	const SpliceSitePos& key = node->key;
	if (!(key.ref() < ref || (key.ref() == ref && key.left() < lo))) {
		getSpliceSites_recur(node->left, ref, lo, hi, sites);
	}
	if (key.ref() == ref && lo <= key.left() && key.left() <= hi) {
		sites.push_back(_siteLists[ref][node->payload]);
	}
	if (!(key.ref() > ref || (key.ref() == ref && key.left() > hi))) {
		getSpliceSites_recur(node->right, ref, lo, hi, sites);
	}
}

uint64_t SpliceSiteDB::size(uint64_t ref) const {
	if (!_readOn) return 0;
	assert_lt(ref, _refCount);
	ThreadSafe guard(&_refLocks[ref], locking());
	return _siteLists[ref].size();
}

bool SpliceSiteDB::repOk() const {
	if (_refNames.size() != _refCount || _fwIndex.size() != _refCount ||
	    _bwIndex.size() != _refCount || _siteLists.size() != _refCount ||
	    _poolLists.size() != _refCount || _refLocks.size() != _refCount) {
		return false;
	}
	for (uint64_t i = 0; i < _refCount; i++) {
		const size_t n = _siteLists[i].size();
		if (_fwIndex[i]->size() != n || _bwIndex[i]->size() != n) return false;
		if (!_fwIndex[i]->repOk() || !_bwIndex[i]->repOk()) return false;
	}
	return true;
}

float SpliceSiteDB::probscore(int32_t donor, int32_t acceptor) {
	assert(junction_prob_inited());
	assert_range(0, (1 << (2 * donor_len)) - 1, donor);
	assert_range(0, (1 << (2 * acceptor_len)) - 1, acceptor);
	const float d = donor_prob_sum[donor];
	const float a1 = acceptor_prob_sum1[acceptor >> 16];
	const float a2 = acceptor_prob_sum2[acceptor & 0xffff];
	const float p = (d * a1) * a2;
	return (float)(1.0 / (1.0 + (double)p));
}
