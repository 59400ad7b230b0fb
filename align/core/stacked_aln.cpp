/*
 * Lays a read and its edits out as parallel columns of reference, relation and read characters,
 * and derives the CIGAR and MD:Z text from them. init fills the columns, leftAlign may then slide
 * gaps, the build methods condense the columns into run lists, and the write methods print those
 * lists. Two built flags let a repeated build return at once, and a slide that moves a gap clears
 * them. init leaves both flags and the splice lengths as they are, so a reused object needs reset
 * first.
 */
#include "stacked_aln.h"

#include <cstdio>
#include <utility>

#include "assert_helpers.h"

static const int STACKED_ALN_CAT = 7;

StackedAln::StackedAln()
    : stackRef_(STACKED_ALN_CAT), stackRel_(STACKED_ALN_CAT),
      stackRead_(STACKED_ALN_CAT), stackSpliceLen_(STACKED_ALN_CAT),
      cigarOps_(STACKED_ALN_CAT), cigarRuns_(STACKED_ALN_CAT),
      mdzOps_(STACKED_ALN_CAT), mdzChars_(STACKED_ALN_CAT),
      mdzRuns_(STACKED_ALN_CAT) {
	reset();
}

void StackedAln::reset() {
	inited_ = false;
	trimLeftSoft_ = trimLeftHard_ = trimRightSoft_ = trimRightHard_ = 0;
	stackRef_.clear();
	stackRel_.clear();
	stackRead_.clear();
	stackSpliceLen_.clear();
	cigarBuilt_ = false;
	cigarOps_.clear();
	cigarRuns_.clear();
	mdzBuilt_ = false;
	mdzOps_.clear();
	mdzChars_.clear();
	mdzRuns_.clear();
}

void StackedAln::init(const SDnaStringExpandable<1024, 2>& s,
                      const EList<Edit, 128>& ed, size_t trimLS, size_t trimLH,
                      size_t trimRS, size_t trimRH) {
	static const char letters[] = "ACGTN";
	trimLeftSoft_ = trimLS;
	trimLeftHard_ = trimLH;
	trimRightSoft_ = trimRS;
	trimRightHard_ = trimRH;
	stackRef_.clear();
	stackRel_.clear();
	stackRead_.clear();
	assert_geq(s.length(), trimLS + trimRS);
	size_t end = s.length() - trimRS;
	size_t i = trimLS;
	auto pushMatches = [&](size_t upTo) {
		for (; i < upTo; i++) {
			char c = letters[static_cast<int>(s[i])];
			stackRef_.push_back(c);
			stackRel_.push_back('=');
			stackRead_.push_back(c);
		}
	};
	for (size_t k = 0; k < ed.size(); k++) {
		const Edit& e = ed[k];
		assert_leq(e.pos, end - trimLS);
		// Bases between the previous edit and this one are matches, so they are laid out first;
		// with trimLS 5 and e.pos 3 that fills up to, but not including, s[8].
		pushMatches(trimLS + e.pos);
		if (e.isMismatch()) {
			assert_eq(static_cast<char>(e.qchr), letters[static_cast<int>(s[i])]);
			stackRef_.push_back(static_cast<char>(e.chr));
			stackRel_.push_back('X');
			stackRead_.push_back(letters[static_cast<int>(s[i])]);
			i++;
		} else if (e.isRefGap()) {
			stackRef_.push_back('-');
			stackRel_.push_back('I');
			stackRead_.push_back(letters[static_cast<int>(s[i])]);
			i++;
		} else if (e.isReadGap()) {
			// The read has no base here, so i stays put and the next edit may have the same
			// position.
			stackRef_.push_back(static_cast<char>(e.chr));
			stackRel_.push_back('D');
			stackRead_.push_back('-');
		} else if (e.isSpliced()) {
			assert_gt(e.splLen, 0u);
			// An intron takes one column however long it is; its length waits in stackSpliceLen_,
			// in column order.
			stackRef_.push_back('N');
			stackRel_.push_back('N');
			stackRead_.push_back('N');
			stackSpliceLen_.push_back(e.splLen);
		}
	}
	pushMatches(end);
	inited_ = true;
}

void StackedAln::leftAlign(bool pastMms) {
	assert(inited_);
	bool moved = false;
	size_t ncol = stackRel_.size();
	size_t i = 0;
	while (i < ncol) {
		char rel = stackRel_[i];
		if (rel != 'I' && rel != 'D') {
			i++;
			continue;
		}
		size_t g = 1;
		while (i + g < ncol && stackRel_[i + g] == rel) g++;
		// The gap stack holds '-' in the gap columns; the other stack holds
		// the bases that must agree for the gap to slide.
		EList<char>& gapStack = rel == 'I' ? stackRef_ : stackRead_;
		EList<char>& otherStack = rel == 'I' ? stackRead_ : stackRef_;
		if (i > 0) {
			size_t l = i - 1;
			size_t r = i + g - 1;
			// The gap moves a column left while the base before it equals the base at its last
			// column: reference ACCT over read AC-T becomes ACCT over A-CT. Stopping at l 0 keeps
			// one column ahead of the gap.
			while (l > 0 && otherStack[l] == otherStack[r]) {
				if (!pastMms && (stackRel_[l] == 'X' || stackRel_[l] == 'N')) break;
				std::swap(gapStack[l], gapStack[r]);
				std::swap(stackRel_[l], stackRel_[r]);
				moved = true;
				l--;
				r--;
			}
		}
		i += g;
	}
	if (moved) {
		cigarBuilt_ = false;
		mdzBuilt_ = false;
	}
}

bool StackedAln::buildCigar(bool xeq) {
	assert(inited_);
	if (cigarBuilt_) return false;
	cigarOps_.clear();
	cigarRuns_.clear();
	if (trimLeftSoft_ > 0) {
		cigarOps_.push_back('S');
		cigarRuns_.push_back(trimLeftSoft_);
	}
	// Without xeq, '=' and 'X' both count as M and merge into one run: the columns ==X= give 4M,
	// or 2=1X1= with xeq.
	auto opOf = [&](size_t c) {
		char rel = stackRel_[c];
		if (!xeq && (rel == '=' || rel == 'X')) return 'M';
		return rel;
	};
	size_t splice = 0;
	size_t ncol = stackRel_.size();
	size_t c = 0;
	while (c < ncol) {
		char op = opOf(c);
		// Splice columns are not merged, because each stands for a whole intron and takes the next
		// stored length.
		if (op == 'N') {
			cigarOps_.push_back('N');
			cigarRuns_.push_back(stackSpliceLen_[splice++]);
			c++;
			continue;
		}
		size_t run = 1;
		while (c + run < ncol && opOf(c + run) == op) run++;
		cigarOps_.push_back(op);
		cigarRuns_.push_back(run);
		c += run;
	}
	if (trimRightSoft_ > 0) {
		cigarOps_.push_back('S');
		cigarRuns_.push_back(trimRightSoft_);
	}
	cigarBuilt_ = true;
	return true;
}

// Appends one piece of text to whichever outputs are given.
static void emit(StackedAln::TextBuf* o, char*& oc, const char* text) {
	// oc refers to the caller's cursor, so successive pieces land one after another; the
	// terminator is left to the write methods, and the buffer must have room for it all.
	for (const char* p = text; *p != '\0'; p++) {
		if (o != nullptr) o->append(*p);
		if (oc != nullptr) *oc++ = *p;
	}
}

static void emitNum(StackedAln::TextBuf* o, char*& oc, size_t n) {
	char buf[32];
	snprintf(buf, sizeof(buf), "%zu", n);
	emit(o, oc, buf);
}

static void emitChar(StackedAln::TextBuf* o, char*& oc, char c) {
	char buf[2] = {c, '\0'};
	emit(o, oc, buf);
}

void StackedAln::writeCigar(TextBuf* o, char* oc) const {
	assert_eq(cigarOps_.size(), cigarRuns_.size());
	for (size_t i = 0; i < cigarOps_.size(); i++) {
		if (cigarRuns_[i] == 0) continue;
		emitNum(o, oc, cigarRuns_[i]);
		emitChar(o, oc, cigarOps_[i]);
	}
	if (oc != nullptr) *oc = '\0';
}

bool StackedAln::buildMdz() {
	assert(inited_);
	if (mdzBuilt_) return false;
	mdzOps_.clear();
	mdzChars_.clear();
	mdzRuns_.clear();
	size_t ncol = stackRel_.size();
	size_t c = 0;
	while (c < ncol) {
		char rel = stackRel_[c];
		if (rel == '=') {
			// A match run goes on through inserted bases and introns, which
			// MD:Z does not show.
			size_t matches = 0;
			while (c < ncol && stackRel_[c] != 'X' && stackRel_[c] != 'D') {
				if (stackRel_[c] == '=') matches++;
				c++;
			}
			mdzOps_.push_back('=');
			mdzChars_.push_back('-');
			mdzRuns_.push_back(matches);
			continue;
		}
		if (rel == 'X' || rel == 'D') {
			mdzOps_.push_back(rel == 'X' ? 'X' : 'G');
			mdzChars_.push_back(stackRef_[c]);
			mdzRuns_.push_back(1);
		}
		c++;
	}
	mdzBuilt_ = true;
	return true;
}

void StackedAln::writeMdz(TextBuf* o, char* oc) const {
	// mm and del tell whether the last output was a mismatch or a deleted base, nothing that there
	// is none yet. They decide where a 0 must separate neighbours: columns ==XDDX= with reference
	// bases A, C, G, T at the edits give 2A0^CG0T1.
	bool mm = false, del = false, nothing = true;
	for (size_t i = 0; i < mdzOps_.size(); i++) {
		if (mdzRuns_[i] == 0) continue;
		char op = mdzOps_[i];
		if (op == '=') {
			emitNum(o, oc, mdzRuns_[i]);
			mm = del = nothing = false;
		} else if (op == 'X') {
			if (del || mm || nothing) emit(o, oc, "0");
			emitChar(o, oc, mdzChars_[i]);
			mm = true;
			del = nothing = false;
		} else if (op == 'G') {
			if (mm || nothing) emit(o, oc, "0");
			if (!del) emit(o, oc, "^");
			emitChar(o, oc, mdzChars_[i]);
			del = true;
			mm = nothing = false;
		}
	}
	// The text has to end in a number, so a final mismatch or deletion gets a 0; an empty list
	// writes no characters before the terminator.
	if (mm || del) emit(o, oc, "0");
	if (oc != nullptr) *oc = '\0';
}
