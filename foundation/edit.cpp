/*
 * Prints, checks and transforms lists of edits against a read. Printing and rebuilding the
 * reference walk the read once and advance a second index through the list, so they depend on the
 * edits being ordered by pos. For a reverse alignment, toRef and repOk mirror the caller's own
 * list with invertPoss and mirror it back before returning, so nothing else may use the list
 * during the call. Clipping and merging change a list in place and depend on the same order.
 */
#include "edit.h"

#include <utility>

std::ostream& operator<<(std::ostream& os, const Edit& e) {
	os << e.pos << ":";
	if (e.type == EDIT_TYPE_SPL) {
		os << e.splLen;
	} else {
		os << (char)e.chr << ">" << (char)e.qchr;
	}
	return os;
}

// An unset edit passes, and a splice needs only a positive length; the letter rules bind the other
// types.
bool Edit::repOk() const {
	if (!inited()) return true;
	if (type == EDIT_TYPE_SPL) {
		assert_gt(splLen, 0u);
		return true;
	}
	// Equal letters are accepted only for N, so N against N may stand as a mismatch.
	assert(qchr != chr || qchr == 'N');
	assert(chr != '-' || type == EDIT_TYPE_REF_GAP);
	assert(qchr != '-' || type == EDIT_TYPE_READ_GAP);
	assert(type != EDIT_TYPE_MM || (chr != '-' && qchr != '-'));
	assert_in((char)chr, "ACMGRSVTWYHKDBN-");
	assert_in((char)qchr, "ACGTN-");
	return true;
}

void Edit::print(std::ostream& os, const List& edits, char delim) {
	for (size_t i = 0; i < edits.size(); i++) {
		if (i > 0) os << delim;
		os << edits[i];
	}
}

void Edit::printQAlign(std::ostream& os, const Read& read, const List& edits) {
	printQAlign(os, "", read, edits, true);
}

void Edit::printQAlign(std::ostream& os, const char* prefix, const Read& read,
                       const List& edits) {
	printQAlign(os, prefix, read, edits, true);
}

// Leaves out the comparison of edits with the read's letters, so a list that disagrees with the
// read still prints.
void Edit::printQAlignNoCheck(std::ostream& os, const Read& read, const List& edits) {
	printQAlign(os, "", read, edits, false);
}

void Edit::printQAlignNoCheck(std::ostream& os, const char* prefix, const Read& read,
                              const List& edits) {
	printQAlign(os, prefix, read, edits, false);
}

// Line 0 shows the read, line 1 the matches, line 2 the reference; each has
// one column per read character plus one per read gap.
void Edit::printQAlign(std::ostream& os, const char* prefix, const Read& read,
                       const List& edits, bool check) {
	const size_t L = read.length();
	for (int line = 0; line < 3; line++) {
		os << prefix;
		size_t e = 0;
		for (size_t i = 0; i < L; i++) {
			const char rc = read.toChar(i);
			bool covered = false;  // a reference gap or mismatch took column i
			// A read gap adds a column and leaves the read character to be printed after it. For
			// read ACG with a mismatch T>C at 1 and a read gap of A at 2, the lines are "AC-G", "|
			// |" and "ATAG".
			for (; e < edits.size() && edits[e].pos == i; e++) {
				const Edit& ed = edits[e];
				if (ed.type == EDIT_TYPE_READ_GAP) {
					os << (line == 0 ? '-' : line == 1 ? ' ' : (char)ed.chr);
					continue;
				}
				if (check) {
					assert(ed.isRefGap() || ed.isMismatch());
					assert_eq((char)ed.qchr, rc);
				}
				covered = true;
				if (ed.type == EDIT_TYPE_REF_GAP) {
					os << (line == 0 ? rc : line == 1 ? ' ' : '-');
				} else {
					os << (line == 0 ? (char)ed.qchr : line == 1 ? ' ' : (char)ed.chr);
				}
			}
			if (!covered) os << (line == 1 ? '|' : rc);
		}
		os << std::endl;
	}
}

void Edit::toRef(const Read& read, const List& edits, Read& ref, bool fw, size_t trim5,
                 size_t trim3) {
	// This comes before the mirroring because repOk expects the list as the caller holds it and
	// does its own mirroring.
	assert(repOk(edits, read, fw, trim5, trim3));
	// Mirrored in place and restored below, so the caller's list is unchanged.
	List& eds = const_cast<List&>(edits);
	const size_t L = read.length();
	const size_t trimBeg = fw ? trim5 : trim3;
	const size_t trimEnd = fw ? trim3 : trim5;
	if (!fw) invertPoss(eds, L - trimBeg - trimEnd, false);
	size_t e = 0;
	for (size_t i = 0; i < L; i++) {
		const int c = read[i];
		assert_range(0, 4, c);
		const bool charInside = i >= trimBeg && i < L - trimEnd;
		// A gap lies before character i, so one at the far boundary still belongs to the aligned
		// part. With L 10 and trimEnd 2, character 8 is trimmed but a read gap at column 8 is
		// kept.
		const bool gapInside = i >= trimBeg && i <= L - trimEnd;
		bool skipRead = false;  // inserted or replaced
		for (; e < eds.size() && eds[e].pos + trimBeg == i; e++) {
			const Edit& ed = eds[e];
			if (ed.isReadGap()) {
				if (gapInside) ref.appendChar((char)ed.chr);
			} else if (ed.isRefGap()) {
				assert_eq((char)ed.qchr, "ACGTN"[c]);
				skipRead = true;
			} else if (ed.isMismatch()) {
				assert(ed.qchr != ed.chr || ed.qchr == 'N');
				assert_eq((char)ed.qchr, "ACGTN"[c]);
				skipRead = true;
				if (charInside) ref.appendChar((char)ed.chr);
			}
		}
		if (!skipRead && charInside) ref.append((char)c);
	}
	if (trimEnd == 0) {
		// Read gaps behind the last read character.
		for (; e < eds.size(); e++) {
			assert_lt(eds[e].pos, L);
			if (eds[e].isReadGap()) ref.appendChar((char)eds[e].chr);
		}
	}
	// Mirroring is its own inverse: with a length of 10, a mismatch goes from 3 to 6 and back, a
	// read gap from 3 to 7 and back.
	if (!fw) invertPoss(eds, L - trimBeg - trimEnd, false);
}

bool Edit::repOk(const List& edits, const Read& read, bool fw, size_t trim5, size_t trim3) {
	List& eds = const_cast<List&>(edits);
	const size_t L = read.length();
	if (!fw) {
		invertPoss(eds, L - trim5 - trim3, false);
		// After the mirroring, positions count from the other end, so trim5 must now hold the trim
		// at the start of the read string.
		std::swap(trim5, trim3);
	}
	// Per run of one position: whether a mismatch or a reference gap was seen.
	bool mm = false, refGap = false;
	for (size_t i = 0; i < eds.size(); i++) {
		const Edit& e = eds[i];
		if (i == 0 || e.pos != eds[i - 1].pos) mm = refGap = false;
		if (i > 0) assert_geq(e.pos, eds[i - 1].pos);
		assert_lt(e.pos, L);
		if (!e.isSpliced() && e.qchr != '-') {
			assert(e.isRefGap() || e.isMismatch());
			assert_eq((char)e.qchr, read.toChar(trim5 + e.pos));
		}
		if (e.isMismatch()) {
			assert(!mm && !refGap);
			mm = true;
		} else if (e.isRefGap()) {
			assert(!mm && !refGap);
			refGap = true;
		} else if (e.isReadGap()) {
			// A read gap lies before the character at its position, so it may not follow a
			// mismatch there.
			assert(!mm);
		}
	}
	(void)mm;
	(void)refGap;
	if (!fw) {
		std::swap(trim5, trim3);
		invertPoss(eds, L - trim5 - trim3, false);
	}
	return true;
}

void Edit::invertPoss(List& edits, size_t sz, size_t start, size_t num, bool sortAfter) {
	assert_leq(start + num, edits.size());
	// Mirrored positions run backwards, so reversing the order first leaves them ascending.
	for (size_t k = 0; k < num / 2; k++) std::swap(edits[start + k], edits[start + num - 1 - k]);
	for (size_t k = start; k < start + num; k++) {
		Edit& e = edits[k];
		assert(e.pos < sz || (e.pos == sz && e.isReadGap()));
		if (e.isReadGap() || e.isSpliced()) {
			// Between characters: the gap before p lies before sz - p.
			e.pos = (uint32_t)(sz - e.pos);
			if (e.isReadGap()) {
				const uint32_t old = e.pos2;
				// The default 0x7fffffff maps to itself; the assertion keeps other values from
				// landing on it.
				e.pos2 = 0xfffffffeu - e.pos2;
				assert(old == 0x7fffffffu || e.pos2 != 0x7fffffffu);
				(void)old;
			}
		} else {
			// On character p, which lands on sz - 1 - p.
			e.pos = (uint32_t)(sz - e.pos - 1);
		}
	}
	if (sortAfter) {
		edits.sortPortion(start, num);
		for (size_t k = start + 1; k < start + num; k++) assert_leq(edits[k - 1].pos, edits[k].pos);
	}
}

// Drops the edits on the first amt characters and shifts the rest down. Only a count is kept, so
// the dropped edits must lead the list: with amt 3, positions 1, 3, 5 become 0, 2.
void Edit::clipLo(List& edits, size_t len, size_t amt) {
	size_t n = 0;
	for (size_t i = 0; i < edits.size(); i++) {
		assert_lt(edits[i].pos, len);
		if (edits[i].pos < amt) {
			n++;
		} else {
			edits[i].pos -= (uint32_t)amt;
		}
	}
	(void)len;
	edits.erase(0, n);
}

void Edit::clipHi(List& edits, size_t len, size_t amt) {
	assert_leq(amt, len);
	const size_t max = len - amt;
	size_t n = 0;
	for (size_t i = edits.size(); i-- > 0;) {
		const Edit& e = edits[i];
		assert_lt(e.pos, len);
		// With len 10 and amt 3, a mismatch at 7 is on a clipped character and goes, while a read
		// gap at 7 follows the last kept character and stays.
		if (e.pos > max || (e.pos == max && !e.isReadGap())) {
			n++;
		} else {
			break;
		}
	}
	edits.resize(edits.size() - n);
}

// Both lists must be ordered by pos. Where positions meet, exactly one of the two edits must be a
// read gap, and it ends up first.
void Edit::merge(List& dst, const List& src) {
	size_t di = 0, si = 0;
	while (di < dst.size() && si < src.size()) {
		const Edit& s = src[si];
		const Edit& d = dst[di];
		if (s.pos < d.pos) {
			dst.insert(s, di);
			si++;
			di++;
		} else if (s.pos == d.pos) {
			assert(s.isReadGap() != d.isReadGap());
			if (s.isReadGap()) {
				dst.insert(s, di);
				si++;
			}
			// Either the gap from src was just inserted and this returns to d, or d is the gap and
			// s waits to go in behind it.
			di++;
		} else {
			di++;
		}
	}
	for (; si < src.size(); si++) dst.push_back(src[si]);
}

size_t Edit::numGaps(const List& edits) {
	size_t n = 0;
	for (size_t i = 0; i < edits.size(); i++) {
		if (edits[i].isGap()) n++;
	}
	return n;
}
