#ifndef TOVRA_EDIT_H_
#define TOVRA_EDIT_H_

// One place where an alignment departs from an exact match of read and
// reference: a mismatch, a read gap, a reference gap or a splice, and the
// operations on lists of them ordered by read position.

#include <cstdint>
#include <ostream>

#include "assert_helpers.h"
#include "ds.h"
#include "sstring.h"

// Edit types; 4 is not used.
enum {
	EDIT_TYPE_READ_GAP = 1,  // a reference base the read lacks
	EDIT_TYPE_REF_GAP = 2,   // a read base the reference lacks
	EDIT_TYPE_MM = 3,        // mismatch
	EDIT_TYPE_SPL = 5        // intron skipped in the reference
};

// Splice directions.
enum {
	SPL_UNKNOWN = 1,  // any motif other than the two below
	SPL_FW = 2,       // GT..AG on the forward strand
	SPL_RC = 3        // CT..AC on the forward strand
};

struct Edit {
	Edit() : donorFlank(0), acceptorFlank(0) { reset(); }

	Edit(uint32_t po, int ch, int qc, int ty, bool chrsAsChars)
	    : donorFlank(0), acceptorFlank(0) {
		init(po, ch, qc, ty, chrsAsChars);
	}

	Edit(uint32_t po, int ch, int qc, int ty, uint32_t sl, uint8_t sd, bool chrsAsChars)
	    : donorFlank(0), acceptorFlank(0) {
		init(po, ch, qc, ty, sl, sd, chrsAsChars);
	}

	// Unset; the flank words are left as they are.
	void reset() {
		pos = pos2 = 0xffffffffu;
		chr = qchr = type = 0;
		splLen = 0;
		splDir = SPL_UNKNOWN;
		knownSpl = false;
	}

	// With chrsAsChars false, ch and qc are base codes 0-4 stored as letters.
	void init(uint32_t po, int ch, int qc, int ty, bool chrsAsChars) {
		chr = (uint8_t)ch;
		qchr = (uint8_t)qc;
		type = (uint8_t)ty;
		splLen = 0;
		splDir = SPL_UNKNOWN;
		knownSpl = false;
		pos = po;
		pos2 = (qc == '-') ? (0xffffffffu >> 1) : 0xffffffffu;
		if (!chrsAsChars) {
			assert_range(0, 4, (int)chr);
			assert_range(0, 4, (int)qchr);
			chr = (uint8_t)"ACGTN"[chr];
			qchr = (uint8_t)"ACGTN"[qchr];
		}
		if (type != EDIT_TYPE_SPL) {
			assert_in((char)chr, "ACMGRSVTWYHKDBN-");
			assert_in((char)qchr, "ACGTN-");
			assert(chr != qchr || chr == 'N');
		}
		assert(inited());
	}

	void init(uint32_t po, int ch, int qc, int ty, uint32_t sl, uint32_t sd, bool chrsAsChars) {
		assert_eq(EDIT_TYPE_SPL, ty);
		init(po, ch, qc, ty, chrsAsChars);
		splLen = sl;
		splDir = (uint8_t)sd;
	}

	bool inited() const { return pos != 0xffffffffu; }

	bool isReadGap() const { return isType(EDIT_TYPE_READ_GAP); }
	bool isRefGap() const { return isType(EDIT_TYPE_REF_GAP); }
	bool isMismatch() const { return isType(EDIT_TYPE_MM); }
	bool isSpliced() const { return isType(EDIT_TYPE_SPL); }
	bool isGap() const { return isType(EDIT_TYPE_REF_GAP) || type == EDIT_TYPE_READ_GAP; }

	// By pos, pos2, type, chr, qchr; splice lengths, directions and flanks
	// take no part.
	bool operator<(const Edit& o) const {
		assert(inited());
		if (pos != o.pos) return pos < o.pos;
		if (pos2 != o.pos2) return pos2 < o.pos2;
		if (type != o.type) return type < o.type;
		if (chr != o.chr) return chr < o.chr;
		return qchr < o.qchr;
	}

	// Every field but the flank words and the known-site mark.
	bool operator==(const Edit& o) const {
		assert(inited());
		return pos == o.pos && pos2 == o.pos2 && chr == o.chr && qchr == o.qchr &&
		       type == o.type && splLen == o.splLen && splDir == o.splDir;
	}

	bool repOk() const;

	typedef EList<Edit, 128> List;
	typedef SDnaStringExpandable<1024, 2> Read;

	static void print(std::ostream& os, const List& edits, char delim);

	static void printQAlign(std::ostream& os, const Read& read, const List& edits);
	static void printQAlign(std::ostream& os, const char* prefix, const Read& read,
	                        const List& edits);
	static void printQAlignNoCheck(std::ostream& os, const Read& read, const List& edits);
	static void printQAlignNoCheck(std::ostream& os, const char* prefix, const Read& read,
	                               const List& edits);

	// Appends to ref the reference bases that read and edits imply, in the
	// orientation of the read string. With fw false the list is mirrored in
	// place and restored before returning.
	static void toRef(const Read& read, const List& edits, Read& ref, bool fw = true,
	                  size_t trim5 = 0, size_t trim3 = 0);

	// Asserts the list invariants against read; mirrors and restores the list
	// in place when fw is false.
	static bool repOk(const List& edits, const Read& read, bool fw = true, size_t trim5 = 0,
	                  size_t trim3 = 0);

	// Mirrors the num edits from start for the other end of a part of length sz.
	static void invertPoss(List& edits, size_t sz, size_t start, size_t num,
	                       bool sortAfter = false);
	static void invertPoss(List& edits, size_t sz, bool sortAfter = false) {
		invertPoss(edits, sz, 0, edits.size(), sortAfter);
	}

	static void clipLo(List& edits, size_t len, size_t amt);
	static void clipHi(List& edits, size_t len, size_t amt);
	static void merge(List& dst, const List& src);
	static size_t numGaps(const List& edits);
	static void sort(List& edits) { edits.sort(); }

	uint8_t chr;             // reference letter, one of "ACMGRSVTWYHKDBN-"
	uint8_t qchr;            // read letter, one of "ACGTN-"
	uint8_t type;            // EDIT_TYPE_*; 0 when unset
	uint32_t pos;            // read position from the first aligned character
	uint32_t pos2;           // tie-break: 0x7fffffff read gap, else 0xffffffff
	uint32_t splLen;         // splice: intron length; 0 otherwise
	uint8_t splDir;          // splice: SPL_*; SPL_UNKNOWN otherwise
	bool knownSpl;           // splice: found in the splice-site database; rescoring keeps it exempt
	uint32_t donorFlank;     // splice: 9 bases, 2 bits each, first base highest
	uint32_t acceptorFlank;  // splice: 15 bases, 2 bits each, first base highest

private:
	bool isType(int t) const {
		assert(inited());
		return type == t;
	}

	static void printQAlign(std::ostream& os, const char* prefix, const Read& read,
	                        const List& edits, bool check);
};

// pos:splLen for a splice, else pos:chr>qchr; no line end.
std::ostream& operator<<(std::ostream& os, const Edit& e);

#endif  // TOVRA_EDIT_H_
