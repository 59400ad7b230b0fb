#ifndef TOVRA_PAT_TAB_H_
#define TOVRA_PAT_TAB_H_

// Tab-separated reads (one record per line) and the field parsers that the
// qseq source shares.

#include "pat_file.h"

// A file source whose records are lines of tab-separated fields.
class FieldPatternSource : public BufferedFilePatternSource {
public:
	// dotIsN: a '.' in a sequence is the base N; otherwise it is skipped.
	FieldPatternSource(const EList<std::string>& infiles, const PatternParams& p, bool dotIsN);

protected:
	// Reads the sequence field up to upto (taken); letters (and '.' when it
	// stands for N) count into charsRead, every other character is skipped.
	// Returns the bases kept after both trims, or -1 when the line or the
	// input ends inside the field.
	int parseSeq(Read& r, int& charsRead, int trim5, int upto);
	// Reads the quality field after a sequence; lastChar is the last
	// character taken. Fewer qualities than kept bases are an error; the
	// surplus is skipped up to upto or upto2 (-1 for none).
	int parseQuals(Read& r, int charsRead, int keptLen, int trim5, int& lastChar, int upto, int upto2);
	// The end of the current file: no record delivered.
	bool endOfFile(Read& r, bool& success, bool& done);

	bool solQuals_;
	bool phred64Quals_;
	bool intQuals_;
	EList<std::string> qualToks_;
	bool dotIsN_;
};

class TabbedPatternSource : public FieldPatternSource {
public:
	TabbedPatternSource(const EList<std::string>& infiles, const PatternParams& p, bool secondName);
	~TabbedPatternSource() override {}

protected:
	bool read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) override;
	bool readPair(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	              bool& success, bool& done, bool& paired) override;
	const char* sourceName() const override { return "TabbedPatternSource"; }

private:
	// Fills the names of r (and r2) up to upto, giving the default name to
	// an empty field. -1 when the line or the input ends first.
	int parseName(Read& r, Read* r2, int upto);

	bool hasSecondName_;
};

#endif  // TOVRA_PAT_TAB_H_
