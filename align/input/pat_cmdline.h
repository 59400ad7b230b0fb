#ifndef TOVRA_PAT_CMDLINE_H_
#define TOVRA_PAT_CMDLINE_H_

// Reads given on the command line: "SEQ" or "SEQ:QUALS" entries, parsed once
// when the source is built and handed out one (or two, as mates) at a time.

#include "pat.h"

class VectorPatternSource : public PatternSource {
public:
	VectorPatternSource(const EList<std::string>& entries, const PatternParams& p);
	~VectorPatternSource() override {}

	bool nextReadImpl(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) override;
	bool nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                      bool& success, bool& done, bool& paired) override;
	void reset() override;

private:
	EList<ReadDna> v_;
	EList<ReadStr> quals_;
	uint64_t cur_;
	bool paired_;
};

#endif  // TOVRA_PAT_CMDLINE_H_
