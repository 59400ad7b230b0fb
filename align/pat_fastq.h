#ifndef TOVRA_PAT_FASTQ_H_
#define TOVRA_PAT_FASTQ_H_

// FASTQ reads: '@' name line, sequence lines, '+' line, one quality line.

#include "pat_file.h"

class FastqPatternSource : public BufferedFilePatternSource {
public:
	FastqPatternSource(const EList<std::string>& infiles, const PatternParams& p);
	~FastqPatternSource() override {}
	void reset() override;

protected:
	bool read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) override;
	const char* sourceName() const override { return "FastqPatternSource"; }
	void resetForNextFile() override;

private:
	bool endOfFile(Read& r, bool& success, bool& done);
	[[noreturn]] void formatError() const;
	[[noreturn]] void cutRecord() const;
	void parseQualChars(Read& r);
	void parseQualInts(Read& r);
	void fitAlternates(Read& r);

	bool first_;
	bool atRecord_;  // the '@' of the next record has been taken
	bool solQuals_;
	bool phred64Quals_;
	bool intQuals_;
	bool fuzzy_;
	EList<std::string> qualToks_;
};

#endif  // TOVRA_PAT_FASTQ_H_
