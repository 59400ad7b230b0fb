#ifndef TOVRA_PAT_RAW_H_
#define TOVRA_PAT_RAW_H_

// Raw reads: one bare sequence per line, named by its id.

#include "pat_file.h"

class RawPatternSource : public BufferedFilePatternSource {
public:
	RawPatternSource(const EList<std::string>& infiles, const PatternParams& p);
	~RawPatternSource() override {}
	void reset() override;

protected:
	bool read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) override;
	const char* sourceName() const override { return "RawPatternSource"; }
	void resetForNextFile() override { first_ = true; }

private:
	bool first_;
};

#endif  // TOVRA_PAT_RAW_H_
