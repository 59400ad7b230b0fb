#ifndef TOVRA_STACKED_ALN_H_
#define TOVRA_STACKED_ALN_H_

// An alignment laid out column by column along the reference, as parallel
// stacks of reference characters, relations ('=', 'X', 'I', 'D', 'N') and
// read characters, plus the splice lengths. CIGAR and MD:Z are built from it
// after gaps have been slid to their leftmost equivalent position.

#include <cstddef>
#include <cstdint>

#include "ds.h"
#include "edit.h"
#include "sstring.h"

class StackedAln {
public:
	typedef SStringExpandable<char, 1024, 2> TextBuf;

	StackedAln();

	void reset();

	// s: read codes in reference order, trimmed bases included; ed: edits in
	// reference order, positions counted from the first aligned base.
	void init(const SDnaStringExpandable<1024, 2>& s, const EList<Edit, 128>& ed,
	          size_t trimLS, size_t trimLH, size_t trimRS, size_t trimRH);

	// Slides gaps left; with pastMms false not across a mismatch or splice.
	void leftAlign(bool pastMms);

	// Both return false when the operations were already up to date.
	bool buildCigar(bool xeq);
	bool buildMdz();

	// Append to o and/or copy NUL-terminated into oc; either may be null.
	void writeCigar(TextBuf* o, char* oc) const;
	void writeMdz(TextBuf* o, char* oc) const;

	bool inited() const { return inited_; }

private:
	bool inited_;
	size_t trimLeftSoft_;
	size_t trimLeftHard_;
	size_t trimRightSoft_;
	size_t trimRightHard_;
	EList<char> stackRef_;
	EList<char> stackRel_;
	EList<char> stackRead_;
	EList<uint32_t> stackSpliceLen_;
	bool cigarBuilt_;
	EList<char> cigarOps_;
	EList<size_t> cigarRuns_;
	bool mdzBuilt_;
	EList<char> mdzOps_;
	EList<char> mdzChars_;
	EList<size_t> mdzRuns_;
};

#endif  // TOVRA_STACKED_ALN_H_
