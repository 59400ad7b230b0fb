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
	// Classes of sequence characters besides the base codes 0-4.
	enum : uint8_t { SEQ_SKIP = 5, SEQ_PLUS = 6, SEQ_BLANK = 7 };

	// Where the parse of the current string of bases or qualities stands:
	// the 5' trim in force, the characters counted, the alternate being
	// filled (-1 the primary string).
	struct Scan {
		int trim5;
		size_t count;
		int alt;
	};

	bool endOfFile(Read& r, bool& success, bool& done);
	[[noreturn]] void formatError() const;
	[[noreturn]] void cutRecord() const;
	void buildTables();
	void parseSeq(Read& r);
	void parseSeqFuzzy(Read& r);
	void parseQualChars(Read& r);
	void parseQualCharsFuzzy(Read& r);
	void qualChars(Read& r, const char* s, size_t n, Scan& st, ReadStr*& dst);
	void parseQualInts(Read& r);
	void fitAlternates(Read& r);

	bool first_;
	bool atRecord_;  // the '@' of the next record has been taken
	bool solQuals_;
	bool phred64Quals_;
	bool intQuals_;
	bool fuzzy_;
	EList<std::string> qualToks_;
	uint8_t seqCode_[256];  // base code or SEQ_* class of every byte
	uint8_t qualCode_[256]; // Phred+33 character of every byte, 0 when invalid
};

#endif  // TOVRA_PAT_FASTQ_H_
