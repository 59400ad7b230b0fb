#ifndef TOVRA_PAT_FASTA_SAMPLE_H_
#define TOVRA_PAT_FASTA_SAMPLE_H_

// Fixed-length windows cut every windowStep_ bases from FASTA sequences,
// named <first word of the '>' line>_<offset>. Windows get dense ids.

#include "pat_file.h"

class FastaContinuousPatternSource : public BufferedFilePatternSource {
public:
	FastaContinuousPatternSource(const EList<std::string>& infiles, const PatternParams& p);
	~FastaContinuousPatternSource() override {}
	void reset() override;

protected:
	bool read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) override;
	const char* sourceName() const override { return "FastaContinuousPatternSource"; }
	// Starts a new sequence.
	void resetForNextFile() override;

private:
	uint64_t windowLen_;
	uint64_t windowStep_;
	uint64_t toSkip_;         // bases still to take before the next window
	bool atRecordStart_;      // no window of this sequence cut yet
	EList<char> ring_;        // the last bases taken, at least 1,024
	ReadStr namePrefix_;
	uint64_t ringPos_;
	uint64_t pos_;            // bases passed over or ending a window, run-wide
	uint64_t recordStartPos_; // pos_ when the current sequence began
};

#endif  // TOVRA_PAT_FASTA_SAMPLE_H_
