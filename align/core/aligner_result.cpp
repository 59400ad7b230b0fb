/*
 * Holds one alignment of a read to the reference: its edits, coordinates, trims and score. The
 * edit lists live in nodes of a shared pool, taken at first need and given back on destruction.
 * init() copies the edits in and calls setShape(), which derives the extents that the coordinate,
 * clipping, overlap and checking methods then read. Edit positions count aligned rows from the
 * read's 5' end, so a method that has to walk from the other end mirrors them and puts them back
 * before it returns.
 */
#include "aligner_result.h"

#include "alphabet.h"
#include "read.h"
#include "reference.h"
#include "stacked_aln.h"

AlnRes::AlnRes()
    : ned_(nullptr), aed_(nullptr), ned_node_(nullptr), aed_node_(nullptr),
      raw_edits_(nullptr) {
	reset();
}

AlnRes::AlnRes(const AlnRes& o)
    : ned_(nullptr), aed_(nullptr), ned_node_(nullptr), aed_node_(nullptr),
      raw_edits_(nullptr) {
	// The scalars need values before the assignment, which takes fresh nodes from the source's
	// pool. The copy therefore shares the pool but not the lists.
	reset();
	*this = o;
}

AlnRes::~AlnRes() {
	// The nodes go back to the pool here, so the pool must outlive every result that took lists
	// from it.
	if (raw_edits_ != nullptr) {
		if (ned_node_ != nullptr) raw_edits_->delete_node(ned_node_);
		if (aed_node_ != nullptr) raw_edits_->delete_node(aed_node_);
	}
}

// Binds the result to a pool and takes its two list nodes once; later calls keep the nodes and
// their contents. Changing pools is not allowed, because the destructor returns both nodes to
// raw_edits_.
void AlnRes::takeLists(EditPool* pool) {
	assert(pool != nullptr);
	assert(raw_edits_ == nullptr || raw_edits_ == pool);
	raw_edits_ = pool;
	if (ned_ != nullptr) return;
	ned_node_ = pool->new_node();
	aed_node_ = pool->new_node();
	ned_ = &ned_node_->payload;
	aed_ = &aed_node_->payload;
	ned_->clear();
	aed_->clear();
}

AlnRes& AlnRes::operator=(const AlnRes& o) {
	if (this == &o) return *this;
	if (o.ned_ != nullptr) {
		takeLists(o.raw_edits_);
		*ned_ = *o.ned_;
		*aed_ = *o.aed_;
	} else if (ned_ != nullptr) {
		// A source without lists has no edits, so ours are emptied but their nodes stay for reuse.
		ned_->clear();
		aed_->clear();
	}
	shapeSet_ = o.shapeSet_;
	readLen_ = o.readLen_;
	readRows_ = o.readRows_;
	score_ = o.score_;
	oppScore_ = o.oppScore_;
	refcoord_ = o.refcoord_;
	refLen_ = o.refLen_;
	refival_ = o.refival_;
	rdextent_ = o.rdextent_;
	readExtentRows_ = o.readExtentRows_;
	rfextent_ = o.rfextent_;
	seedmms_ = o.seedmms_;
	seedlen_ = o.seedlen_;
	seedival_ = o.seedival_;
	minsc_ = o.minsc_;
	nuc5p_ = o.nuc5p_;
	nuc3p_ = o.nuc3p_;
	refNs_ = o.refNs_;
	resultType_ = o.resultType_;
	fraglenSet_ = o.fraglenSet_;
	fraglen_ = o.fraglen_;
	preTrimSoft_ = o.preTrimSoft_;
	preTrim5p_ = o.preTrim5p_;
	preTrim3p_ = o.preTrim3p_;
	trimSoft_ = o.trimSoft_;
	trim5p_ = o.trim5p_;
	trim3p_ = o.trim3p_;
	spliced_ = o.spliced_;
	return *this;
}

void AlnRes::reset() {
	// Clearing keeps the nodes and the pool binding, so a result used again takes no new nodes.
	if (ned_ != nullptr) {
		ned_->clear();
		aed_->clear();
	}
	score_.invalidate();
	refcoord_.reset();
	refival_.reset();
	shapeSet_ = false;
	readLen_ = readRows_ = 0;
	refLen_ = 0;
	rdextent_ = readExtentRows_ = rfextent_ = 0;
	refNs_ = 0;
	seedmms_ = seedlen_ = seedival_ = 0;
	minsc_ = 0;
	nuc5p_ = nuc3p_ = 0;
	resultType_ = ALN_RES_TYPE_UNPAIRED;
	// Here -1 marks a result never given mate parameters; setMateParams() starts from 0 instead.
	fraglen_ = -1;
	fraglenSet_ = false;
	preTrimSoft_ = true;
	preTrim5p_ = preTrim3p_ = 0;
	trimSoft_ = false;
	trim5p_ = trim3p_ = 0;
	spliced_ = false;
}

// Copies entries ned_i to ned_i + ned_n - 1 of the source, and likewise for aed; a null source
// gives an empty list. The sources must not be this result's own lists, which are emptied before
// the copying.
void AlnRes::init(size_t rdlen, AlnScore score, const EditList* ned,
                  size_t ned_i, size_t ned_n, const EditList* aed,
                  size_t aed_i, size_t aed_n, Coord refcoord, int64_t reflen,
                  EditPool* raw_edits, int seedmms, int seedlen, int seedival,
                  int64_t minsc, int nuc5p, int nuc3p, bool pretrimSoft,
                  size_t pretrim5p, size_t pretrim3p, bool trimSoft,
                  size_t trim5p, size_t trim3p) {
	takeLists(raw_edits);
	readLen_ = readRows_ = rdlen;
	score_ = score;
	ned_->clear();
	aed_->clear();
	if (ned != nullptr) {
		for (size_t i = ned_i; i < ned_i + ned_n; i++) ned_->push_back((*ned)[i]);
	}
	if (aed != nullptr) {
		for (size_t i = aed_i; i < aed_i + aed_n; i++) aed_->push_back((*aed)[i]);
	}
	refcoord_ = refcoord;
	refLen_ = reflen;
	seedmms_ = seedmms;
	seedlen_ = seedlen;
	seedival_ = seedival;
	minsc_ = minsc;
	nuc5p_ = nuc5p;
	nuc3p_ = nuc3p;
	// Must follow the copying: setShape() shifts the positions in ned_ and counts its gaps.
	setShape(refcoord.ref(), refcoord.off(), reflen, refcoord.fw(), rdlen,
	         pretrimSoft, pretrim5p, pretrim3p, trimSoft, trim5p, trim3p);
	spliced_ = false;
	for (size_t i = 0; i < ned_->size(); i++) {
		if ((*ned_)[i].isSpliced()) {
			spliced_ = true;
			break;
		}
	}
}

void AlnRes::setShape(int64_t refid, int64_t refoff, int64_t reflen, bool fw,
                      size_t rdlen, bool pretrimSoft, size_t pretrim5p,
                      size_t pretrim3p, bool trimSoft, size_t trim5p,
                      size_t trim3p) {
	readLen_ = readRows_ = rdlen;
	refcoord_.init(refid, refoff, fw);
	preTrimSoft_ = pretrimSoft;
	preTrim5p_ = pretrim5p;
	preTrim3p_ = pretrim3p;
	trimSoft_ = trimSoft;
	trim5p_ = trim5p;
	trim3p_ = trim3p;
	assert(ned_ != nullptr);
	// Incoming positions still count the rows trimmed from the 5' end. With trim5p 3, an edit at
	// 10 moves to 7, and one below 3 would lie in the trimmed part and wrap around.
	if (trim5p > 0) {
		for (size_t i = 0; i < ned_->size(); i++) {
			assert_geq((*ned_)[i].pos, trim5p);
			(*ned_)[i].pos -= static_cast<uint32_t>(trim5p);
		}
	}
	// Rows left aligned: a read of 100 with soft pretrims 5 and 0 and trims 3 and 2 gives 90. Hard
	// pretrims are not subtracted, since rdlen does not include them.
	size_t ext = rdlen;
	if (pretrimSoft) ext -= pretrim5p + pretrim3p;
	ext -= trim5p + trim3p;
	assert_gt(ext, 0u);
	rdextent_ = readExtentRows_ = ext;
	// A reference gap uses a row but no reference column, a read gap the reverse: 90 rows with two
	// read gaps and one reference gap span 91 columns. splLen is not added, so rfextent_ leaves
	// introns out.
	size_t rf = ext;
	for (size_t i = 0; i < ned_->size(); i++) {
		if ((*ned_)[i].isRefGap()) rf--;
		else if ((*ned_)[i].isReadGap()) rf++;
	}
	rfextent_ = rf;
	refival_.init(refid, refoff, fw, static_cast<int64_t>(rfextent_));
	refLen_ = reflen;
	shapeSet_ = true;
}

// Records the pairing type and, given a mate, its score and the signed fragment length. The length
// is set for mates on one reference or for a concordant pair; otherwise it stays 0 with
// fraglenSet_ false.
void AlnRes::setMateParams(int type, const AlnRes* omate, const AlnFlags& flags) {
	assert_gt(type, 0);
	resultType_ = type;
	fraglen_ = 0;
	fraglenSet_ = false;
	if (omate != nullptr) {
		oppScore_ = omate->score_;
		bool sameRef = refcoord_.ref() == omate->refcoord_.ref();
		if (sameRef || flags.alignedConcordant()) setFragmentLength(*omate);
	}
}

void AlnRes::getCoords(Coord& st, Coord& en) const {
	assert(shapeSet_);
	st = refcoord_;
	en = refcoord_;
	// The end is inclusive: offset 100 with 90 columns ends at 189. As rfextent_ holds no introns,
	// neither does this span.
	en.adjustOff(static_cast<int64_t>(rfextent_) - 1);
}

void AlnRes::getExtendedCoords(Coord& st, Coord& en) const {
	getCoords(st, en);
	size_t left, right;
	// Both kinds of trimmed bases, soft or hard, are added back as if they had aligned without
	// gaps. On the reverse strand the read's 3' end lies on the left, so the sides swap.
	if (refcoord_.fw()) {
		left = trim5p_ + preTrim5p_;
		right = trim3p_ + preTrim3p_;
	} else {
		left = trim3p_ + preTrim3p_;
		right = trim5p_ + preTrim5p_;
	}
	st.adjustOff(-static_cast<int64_t>(left));
	en.adjustOff(static_cast<int64_t>(right));
}

int64_t AlnRes::setFragmentLength(const AlnRes& omate) {
	Coord st, en, ost, oen;
	getExtendedCoords(st, en);
	omate.getExtendedCoords(ost, oen);
	assert_eq(st.ref(), ost.ref());
	// Measures from the outermost ends, both inclusive: mates at 100 to 149 and 250 to 299 give
	// 200, stored as 200 in the left mate and -200 in the right one.
	int64_t up = st.off() < ost.off() ? st.off() : ost.off();
	int64_t down = en.off() > oen.off() ? en.off() : oen.off();
	int64_t len = down - up + 1;
	// Mates that start together still need opposite signs: mate 1 takes the
	// positive one.
	bool upstream = st.off() < ost.off() || (st.off() == ost.off() && readMate1());
	fraglen_ = upstream ? len : -len;
	fraglenSet_ = true;
	return fraglen_;
}

// Shifts the left coordinate by what the edits add to the reference span, leaving out the rows
// themselves. From 1000, an intron of 500 and one read gap give 1501; with 90 rows the last base
// is then at 1501 + 89 = 1590.
Coord AlnRes::refcoord_right() const {
	Coord c = refcoord_;
	int64_t shift = 0;
	for (size_t i = 0; i < ned_->size(); i++) {
		const Edit& e = (*ned_)[i];
		if (e.isSpliced()) shift += e.splLen;
		else if (e.isReadGap()) shift++;
		else if (e.isRefGap()) shift--;
	}
	c.adjustOff(shift);
	return c;
}

// Returns the one direction that the edits agree on. The value 1 is neutral: it is skipped in the
// loop and returned when there is no splice, no direction or a conflict, so a caller cannot tell
// these apart.
int AlnRes::spliced_whichsense_transcript() const {
	if (!spliced_) return 1;
	int dir = 1;
	for (size_t i = 0; i < ned_->size(); i++) {
		int d = (*ned_)[i].splDir;
		if (d == 1) continue;
		if (dir == 1) {
			dir = d;
		} else if (d != dir) {
			return 1;
		}
	}
	return dir;
}

// Mirrors the positions of both lists within the aligned rows. Calling it a second time restores
// them, which overlap() relies on.
void AlnRes::invertEdits() {
	assert(shapeSet_);
	assert_gt(readLen_, 0u);
	assert_gt(readRows_, 0u);
	Edit::invertPoss(*ned_, readExtentRows_, false);
	Edit::invertPoss(*aed_, readExtentRows_, false);
}

void AlnRes::reverseEdits() {
	ned_->reverse();
	aed_->reverse();
}

bool AlnRes::operator==(const AlnRes& o) const {
	bool listsEq;
	// A result that never took lists equals one whose lists are empty.
	if (ned_ == nullptr || o.ned_ == nullptr) {
		size_t a = ned_ == nullptr ? 0 : ned_->size() + aed_->size();
		size_t b = o.ned_ == nullptr ? 0 : o.ned_->size() + o.aed_->size();
		listsEq = (a == 0 && b == 0);
	} else {
		listsEq = *ned_ == *o.ned_ && *aed_ == *o.aed_;
	}
	// Coordinates are compared when both are set; two unset ones count as equal whatever they
	// hold.
	bool coordEq = refcoord_.inited() == o.refcoord_.inited() &&
	               (!refcoord_.inited() || refcoord_ == o.refcoord_);
	bool ivalEq = refival_.inited() == o.refival_.inited() &&
	              (!refival_.inited() || refival_ == o.refival_);
	return shapeSet_ == o.shapeSet_ && readLen_ == o.readLen_ &&
	       readRows_ == o.readRows_ && score_ == o.score_ && listsEq &&
	       coordEq && refLen_ == o.refLen_ && ivalEq &&
	       rdextent_ == o.rdextent_ && readExtentRows_ == o.readExtentRows_ &&
	       rfextent_ == o.rfextent_ && seedmms_ == o.seedmms_ &&
	       seedlen_ == o.seedlen_ && seedival_ == o.seedival_ &&
	       minsc_ == o.minsc_ && nuc5p_ == o.nuc5p_ && nuc3p_ == o.nuc3p_ &&
	       refNs_ == o.refNs_ && resultType_ == o.resultType_ &&
	       fraglen_ == o.fraglen_ && preTrimSoft_ == o.preTrimSoft_ &&
	       preTrim5p_ == o.preTrim5p_ && preTrim3p_ == o.preTrim3p_ &&
	       trimSoft_ == o.trimSoft_ && trim5p_ == o.trim5p_ &&
	       trim3p_ == o.trim3p_ && spliced_ == o.spliced_;
}

// Moves rd_amt rows from the aligned part to the soft trim at one read end and takes rf_amt
// columns off the reference extent. The caller moves the coordinate when the clipped end is the
// left one.
void AlnRes::clipReadEnd(bool fivePrime, size_t rd_amt, size_t rf_amt) {
	assert(trimSoft_);
	assert_leq(rd_amt, readExtentRows_);
	assert_leq(rf_amt, rfextent_);
	if (fivePrime) {
		trim5p_ += rd_amt;
		// The edit clipping needs the row count from before the clip, so the extents are lowered
		// afterwards.
		Edit::clipLo(*ned_, readExtentRows_, rd_amt);
		Edit::clipLo(*aed_, readExtentRows_, rd_amt);
	} else {
		trim3p_ += rd_amt;
		Edit::clipHi(*ned_, readExtentRows_, rd_amt);
		Edit::clipHi(*aed_, readExtentRows_, rd_amt);
	}
	readExtentRows_ -= rd_amt;
	rdextent_ -= rd_amt;
	rfextent_ -= rf_amt;
}

void AlnRes::clipLeft(size_t rd_amt, size_t rf_amt) {
	// The left end is the 5' end on the forward strand and the 3' end on the reverse.
	clipReadEnd(refcoord_.fw(), rd_amt, rf_amt);
	refcoord_.adjustOff(static_cast<int64_t>(rf_amt));
	refival_.adjustOff(static_cast<int64_t>(rf_amt));
}

void AlnRes::clipRight(size_t rd_amt, size_t rf_amt) {
	clipReadEnd(!refcoord_.fw(), rd_amt, rf_amt);
}

// Soft-clips whatever lies outside the reference window from refi up to, not including, reff. The
// alignment must reach into the window, or the amount to clip exceeds rfextent_ and trips the
// assertion in clipReadEnd().
void AlnRes::clipOutside(bool, int64_t refi, int64_t reff) {
	if (refoff() < refi) {
		size_t rf = static_cast<size_t>(refi - refoff());
		size_t rd = rf;
		bool fwd = refcoord_.fw();
		if (!fwd) Edit::invertPoss(*ned_, readExtentRows_, false);
		// Each inserted row before the cut adds a row to clip without using a column: start 95 and
		// refi 100 give rf 5, and a reference gap at row 2 makes rd 6. The <= also takes an
		// insertion lying right at the cut. Positions must ascend, as the loop stops at the first
		// one beyond it.
		for (size_t i = 0; i < ned_->size() && (*ned_)[i].pos <= rd; i++) {
			if ((*ned_)[i].isRefGap()) rd++;
		}
		if (!fwd) Edit::invertPoss(*ned_, readExtentRows_, false);
		clipLeft(rd, rf);
	}
	int64_t end = refoff() + static_cast<int64_t>(rfextent_);
	if (end > reff) {
		size_t rf = static_cast<size_t>(end - reff);
		size_t rd = rf;
		// Count from the right end: mirror on the forward strand.
		bool fwd = refcoord_.fw();
		if (fwd) Edit::invertPoss(*ned_, readExtentRows_, false);
		for (size_t i = 0; i < ned_->size() && (*ned_)[i].pos <= rd; i++) {
			if ((*ned_)[i].isRefGap()) rd++;
		}
		// Positions must count from the 5' end again before clipRight(), which edits the lists on
		// that basis.
		if (fwd) Edit::invertPoss(*ned_, readExtentRows_, false);
		clipRight(rd, rf);
	}
}

// Tells whether the two alignments place the same row, counted from the left, on a common
// reference column. Crossing spans are not enough: without gaps, starts 100 and 102 stay two
// columns apart in every row and give false.
bool AlnRes::overlap(AlnRes& o) {
	if (fw() != o.fw() || refid() != o.refid()) return false;
	int64_t my_end = refoff() + static_cast<int64_t>(rfextent_);
	int64_t o_end = o.refoff() + static_cast<int64_t>(o.rfextent_);
	if (my_end < o.refoff() || o_end < refoff()) return false;
	// Rows are walked left to right, so reverse-strand edits are mirrored first. The loop ends
	// through its condition rather than a return, so that the lists are restored below.
	if (!fw()) {
		invertEdits();
		o.invertEdits();
	}
	AlnRes* rs[2] = {this, &o};
	int64_t left[2] = {refoff(), o.refoff()};
	size_t ei[2] = {0, 0};
	bool found = false;
	size_t rows = readExtentRows_;
	for (size_t r = 0; r < rows && !found; r++) {
		int64_t lo[2], hi[2];
		for (int j = 0; j < 2; j++) {
			const EditList& ed = *rs[j]->ned_;
			bool refGap = false;
			while (ei[j] < ed.size() && ed[ei[j]].pos == r) {
				if (ed[ei[j]].isRefGap()) refGap = true;
				ei[j]++;
			}
			int64_t right = left[j] + 1;
			// Read gaps ahead of the next row widen this one. With starts 100 and 102, two gaps
			// before row 5 of the first make its row 4 cover 104 to 106, which meets the other's
			// row 4 at 106.
			if (r + 1 < rows) {
				for (size_t k = ei[j]; k < ed.size() && ed[k].pos == r + 1; k++) {
					if (ed[k].isReadGap()) right++;
				}
			}
			lo[j] = left[j];
			hi[j] = right;
			// An inserted row uses no reference column, so the next row starts one column earlier.
			left[j] = refGap ? right - 1 : right;
		}
		if (lo[0] < hi[1] && lo[1] < hi[0]) found = true;
	}
	if (!fw()) {
		invertEdits();
		o.invertEdits();
	}
	return found;
}

void AlnRes::initStacked(const Read& rd, StackedAln& st) const {
	size_t soft5 = trimmed5p(true), hard5 = trimmed5p(false);
	size_t soft3 = trimmed3p(true), hard3 = trimmed3p(false);
	size_t n = rd.length() - soft5 - soft3;
	bool fwd = refcoord_.fw();
	// The stacked form is in reference order; mirror the edits meanwhile and
	// put them back, so that the result is unchanged.
	EditList& ed = *ned_;
	if (!fwd) {
		Edit::invertPoss(ed, n, false);
		// The trims follow the mirrored edits, because the 3' end is now on the left.
		std::swap(soft5, soft3);
		std::swap(hard5, hard3);
	}
	st.init(fwd ? rd.patFw : rd.patRc, ed, soft5, hard5, soft3, hard3);
	if (!fwd) Edit::invertPoss(ed, n, false);
}

void AlnRes::printSeq(const Read&, const SDnaStringExpandable<1024, 2>& dns,
                      SStringExpandable<char, 1024, 2>& o) const {
	for (size_t i = 0; i < dns.length(); i++) {
		// Accepts the codes 0 to 3; any other code has no letter here.
		assert_lt(dns[i], 4);
		o.append("ACGT"[static_cast<int>(dns[i])]);
	}
}

void AlnRes::printQuals(const Read&, const SStringExpandable<char, 1024, 2>& dqs,
                        SStringExpandable<char, 1024, 2>& o) const {
	// Leaves out the first and last characters. Writing the bound as i + 1 keeps an empty string
	// from wrapping the unsigned length.
	for (size_t i = 1; i + 1 < dqs.length(); i++) o.append(dqs[i]);
}

// Rebuilds the reference text that the read and its edits imply and compares it with the real one,
// printing each exon that differs. ned_ may be mirrored during the call despite the const, so no
// other thread may use this result meanwhile.
bool AlnRes::matchesRef(const Read& rd, const BitPairReference& ref,
                        SDnaStringExpandable<1024, 2>& rf,
                        SDnaStringExpandable<1024, 2>& rdseq,
                        SStringExpandable<uint32_t, 1024, 2>& raw_refbuf,
                        SStringExpandable<uint32_t, 1024, 2>& scratch) const {
	assert(shapeSet_);
	bool fwd = refcoord_.fw();
	size_t trimBeg = fwd ? trimmed5p(true) : trimmed3p(true);
	rdseq.clear();
	const SDnaStringExpandable<1024, 2>& seq = fwd ? rd.patFw : rd.patRc;
	for (size_t i = trimBeg; i < trimBeg + rdextent_; i++) rdseq.append(seq[i]);

	EditList& ed = *ned_;
	if (!fwd) Edit::invertPoss(ed, rdextent_, false);

	// Walk the aligned columns, building the implied reference text exon by
	// exon and comparing each exon with the packed reference.
	bool ok = true;
	int64_t exonStart = refcoord_.off();
	rf.clear();
	size_t e = 0;
	// Compares the exon collected in rf, which starts at exonStart. A failure clears ok but does
	// not end the walk, so later exons are checked too.
	auto checkExon = [&]() {
		size_t len = rf.length();
		if (len == 0) return;
		raw_refbuf.resize((len + 16) / 4 + 4);
		int off = ref.getStretch(raw_refbuf.wbuf(), static_cast<uint64_t>(refcoord_.ref()),
		                         static_cast<uint64_t>(exonStart), len, scratch);
		// getStretch() returns how many bytes into the buffer the bases begin, one byte for each.
		const uint8_t* bytes = reinterpret_cast<const uint8_t*>(raw_refbuf.wbuf()) + off;
		bool exonOk = true;
		for (size_t i = 0; i < len; i++) {
			if (bytes[i] != static_cast<uint8_t>(rf[i])) exonOk = false;
		}
		if (exonOk) return;
		ok = false;
		// Implied text, reference text, and a star under each difference.
		std::cerr << "Exon at " << refcoord_.ref() << ":" << exonStart
		          << " differs from the reference:" << std::endl << "  ";
		for (size_t i = 0; i < len; i++) std::cerr << "ACGTN"[(int)rf[i]];
		std::cerr << std::endl << "  ";
		for (size_t i = 0; i < len; i++) std::cerr << "ACGTN"[bytes[i] < 4 ? bytes[i] : 4];
		std::cerr << std::endl << "  ";
		for (size_t i = 0; i < len; i++) std::cerr << (bytes[i] != (uint8_t)rf[i] ? '*' : ' ');
		std::cerr << std::endl;
	};
	int64_t cur = exonStart;
	// Runs one step past the last row so that edits placed after it are handled as well.
	for (size_t i = 0; i <= rdextent_; i++) {
		bool consumed = false;
		while (e < ed.size() && ed[e].pos == i) {
			const Edit& x = ed[e++];
			if (x.isReadGap()) {
				rf.append(static_cast<char>(asc2dna[x.chr]));
				cur++;
			} else if (x.isSpliced()) {
				// The exon must be checked before its text and start are replaced. From 1000, a
				// splice of 500 at row 20 closes the exon 1000 to 1019 and opens the next at 1520.
				checkExon();
				rf.clear();
				cur += x.splLen;
				exonStart = cur;
			} else if (x.isMismatch()) {
				rf.append(static_cast<char>(asc2dna[x.chr]));
				cur++;
				consumed = true;
			} else if (x.isRefGap()) {
				consumed = true;
			}
		}
		// A row that no mismatch or insertion has used matches, so its read base stands for the
		// reference base.
		if (i < rdextent_ && !consumed) {
			rf.append(rdseq[i]);
			cur++;
		}
	}
	checkExon();
	// Printed before the edits are mirrored back, since rdseq is in left-to-right order.
	if (!ok) Edit::printQAlignNoCheck(std::cerr, "  ", rdseq, ed);
	if (!fwd) Edit::invertPoss(ed, rdextent_, false);
	return ok;
}
