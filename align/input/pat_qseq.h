#ifndef TOVRA_PAT_QSEQ_H_
#define TOVRA_PAT_QSEQ_H_

// Illumina qseq reads: eleven tab-separated fields per line.

#include "pat_tab.h"

class QseqPatternSource : public FieldPatternSource {
public:
	QseqPatternSource(const EList<std::string>& infiles, const PatternParams& p);
	~QseqPatternSource() override {}

protected:
	bool read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) override;
	const char* sourceName() const override { return "QseqPatternSource"; }

private:
	// Appends one name field up to upto; -1 when the line or input ends first.
	int parseName(Read& r, bool clearFirst, int upto);
};

#endif  // TOVRA_PAT_QSEQ_H_
