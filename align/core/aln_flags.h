#ifndef TOVRA_ALN_FLAGS_H_
#define TOVRA_ALN_FLAGS_H_

// Flags of one reported SAM record: its pairing type, primary status, the
// read filters it passed and the reporting state; writes YF, YM, YP and YT.

#include "sstring.h"

enum {
	ALN_FLAG_PAIR_CONCORD_MATE1 = 1,
	ALN_FLAG_PAIR_CONCORD_MATE2,
	ALN_FLAG_PAIR_DISCORD_MATE1,
	ALN_FLAG_PAIR_DISCORD_MATE2,
	ALN_FLAG_PAIR_UNPAIRED_MATE1,
	ALN_FLAG_PAIR_UNPAIRED_MATE2,
	ALN_FLAG_PAIR_UNPAIRED
};

class AlnFlags {
public:
	typedef SStringExpandable<char, 1024, 2> TextBuf;

	AlnFlags() {
		init(ALN_FLAG_PAIR_UNPAIRED, false, false, false, false, false, false,
		     false, false, false, false);
	}

	// The opposite mate's strand is accepted for callers that pass it and is
	// not kept.
	AlnFlags(int alignType, bool canMax, bool maxed, bool maxedPair, bool nfilt,
	         bool scfilt, bool lenfilt, bool qcfilt, bool mixedMode, bool primary,
	         bool oppAligned, bool oppFw = false) {
		init(alignType, canMax, maxed, maxedPair, nfilt, scfilt, lenfilt, qcfilt,
		     mixedMode, primary, oppAligned, oppFw);
	}

	void init(int alignType, bool canMax, bool maxed, bool maxedPair,
	          bool nfilt, bool scfilt, bool lenfilt, bool qcfilt,
	          bool mixedMode, bool primary, bool oppAligned, bool oppFw = false);

	void setPrimary(bool primary) { primary_ = primary; }

	bool alignedConcordant() const { return alignType_ == 1 || alignType_ == 2; }
	bool alignedDiscordant() const { return alignType_ == 3 || alignType_ == 4; }
	bool alignedUnpairedMate() const { return alignType_ == 5 || alignType_ == 6; }
	bool alignedUnpaired() const { return alignType_ == 7; }
	bool partOfPair() const { return alignType_ >= 1 && alignType_ <= 6; }
	bool readMate1() const {
		return alignType_ == 1 || alignType_ == 3 || alignType_ == 5;
	}

	int alignType() const { return alignType_; }
	bool canMax() const { return canMax_; }
	bool maxed() const { return maxed_; }
	bool maxedPair() const { return maxedPair_; }
	bool isMixedMode() const { return mixedMode_; }
	bool isPrimary() const { return primary_; }
	bool mateAligned() const { return mateAligned_; }

	// The read failed at least one of its filters.
	bool filtered() const {
		return !nFilterPassed_ || !scoreFilterPassed_ || !lengthFilterPassed_ ||
		       !qcFilterPassed_;
	}

	// Writes YF:Z with the first failed filter (a tab first unless `first`);
	// returns false: a field has been written.
	bool printYF(TextBuf& o, bool first) const;
	void printYM(TextBuf& o) const;
	void printYP(TextBuf& o) const;
	// Throws 1 for a type outside 1-7.
	void printYT(TextBuf& o) const;

private:
	int alignType_;
	bool canMax_;
	bool maxed_;
	bool maxedPair_;
	bool nFilterPassed_;
	bool scoreFilterPassed_;
	bool lengthFilterPassed_;
	bool qcFilterPassed_;
	bool mixedMode_;
	bool primary_;
	bool mateAligned_;
};

#endif  // TOVRA_ALN_FLAGS_H_
