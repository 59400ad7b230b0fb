#ifndef TOVRA_PAT_FASTA_H_
#define TOVRA_PAT_FASTA_H_

// FASTA reads: a '>' name line and any number of sequence lines; every base
// gets the quality 'I'.

#include "pat_file.h"

class FastaPatternSource : public BufferedFilePatternSource {
public:
	FastaPatternSource(const EList<std::string>& infiles, const PatternParams& p);
	~FastaPatternSource() override {}
	void reset() override;

protected:
	bool read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) override;
	const char* sourceName() const override { return "FastaPatternSource"; }
	void resetForNextFile() override { first_ = true; }

private:
	bool endOfFile(Read& r, bool& success, bool& done);

	bool first_;
};

#endif  // TOVRA_PAT_FASTA_H_
