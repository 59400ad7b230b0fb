/*
 * Stores the state of one SAM record and appends its YF, YM, YP and YT fields to a text buffer;
 * the alignment type is stored unchecked, and printYT is what rejects a bad one.
 */
#include "aln_flags.h"

#include <iostream>

void AlnFlags::init(int alignType, bool canMax, bool maxed, bool maxedPair,
                    bool nfilt, bool scfilt, bool lenfilt, bool qcfilt,
                    bool mixedMode, bool primary, bool oppAligned, bool) {
	alignType_ = alignType;
	canMax_ = canMax;
	maxed_ = maxed;
	maxedPair_ = maxedPair;
	nFilterPassed_ = nfilt;
	scoreFilterPassed_ = scfilt;
	lengthFilterPassed_ = lenfilt;
	qcFilterPassed_ = qcfilt;
	mixedMode_ = mixedMode;
	primary_ = primary;
	mateAligned_ = oppAligned;
}

bool AlnFlags::printYF(TextBuf& o, bool first) const {
	const char* flag = "";
	// The order is the precedence: a read failing both the length and the N filter is reported as
	// LN.
	if (!lengthFilterPassed_) flag = "LN";
	else if (!nFilterPassed_) flag = "NS";
	else if (!scoreFilterPassed_) flag = "SC";
	else if (!qcFilterPassed_) flag = "QC";
	if (!first) o.append('\t');
	o.append("YF:Z:");
	o.append(flag);
	return false;
}

void AlnFlags::printYM(TextBuf& o) const {
	// No tab is written here, unlike in printYF, so the caller must supply the separator.
	o.append("YM:i:");
	o.append(maxed_ ? '1' : '0');
}

void AlnFlags::printYP(TextBuf& o) const {
	o.append("YP:i:");
	o.append(maxedPair_ ? '1' : '0');
}

void AlnFlags::printYT(TextBuf& o) const {
	o.append("YT:Z:");
	switch (alignType_) {
		case 1: case 2: o.append("CP"); break;
		case 3: case 4: o.append("DP"); break;
		case 5: case 6: o.append("UP"); break;
		case 7: o.append("UU"); break;
		default:
			// The tag name is already in the buffer when this throws.
			std::cerr << "Error: unknown alignment type " << alignType_
			          << " in alignment flags" << std::endl;
			throw 1;
	}
}
