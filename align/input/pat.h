#ifndef TOVRA_PAT_H_
#define TOVRA_PAT_H_

// Read input: the settings of the read sources, the abstract source of one
// format over one list of inputs, the shared pair source that every worker
// asks for its next read or pair, and the per-thread view of it.
//
// Ids: every record gets an id, and the pair source makes them dense over
// the whole run: 0, 1, 2, ... in input order across all of its sources
// (mate files or interleaved files first, then unpaired files), whatever the
// number of files or threads.
//
// Errors: a malformed record throws the integer 1 after its message. Every
// lock is held through a scoped guard, so an error never leaves one taken;
// after an error the pair source reports the input as done to every other
// thread, so that the run can end.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "ds.h"
#include "read.h"
#include "threads.h"

// Read format codes.
enum {
	PAT_FASTA = 1,
	PAT_FASTA_CONT = 2,
	PAT_FASTQ = 3,
	PAT_TAB5 = 4,
	PAT_TAB6 = 5,
	PAT_RAW = 6,
	PAT_CMDLINE = 7,
	PAT_QSEQ = 8
};

// Settings of the read sources, filled by the driver from the options.
struct PatternParams {
	int32_t format = PAT_FASTQ;
	bool fileParallel = false;  // one source per input file
	uint32_t seed = 0;          // mixed into every read's seed
	bool useSpinlock = true;
	bool solexaQuals = false;
	bool phred64Quals = false;
	bool integerQuals = false;
	bool fuzzy = false;         // FASTQ alternates
	int32_t sampleLen = 0;      // FASTA sampling window length
	int32_t sampleFreq = 0;     // FASTA sampling window step
	uint32_t skip = 0;          // left to the worker, which passes over ids below it
	int trim5 = 0;              // bases cut from the 5' end of every read (-5)
	int trim3 = 0;              // bases cut from the 3' end of every read (-3)
};

// Per-read pseudo-random seed from the bases, qualities and the name up to
// its first '/'.
uint32_t genRandSeed(const ReadDna& bases, const ReadStr& quals, const ReadStr& name, uint32_t seed);

// Source of reads of one format over one list of inputs. Records are
// numbered 0, 1, 2, ... within the source, under its lock.
class PatternSource {
public:
	explicit PatternSource(const PatternParams& p);
	virtual ~PatternSource() {}

	// Next pair (or single read in ra); finalizes and seeds what it filled.
	virtual bool nextReadPair(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                          bool& success, bool& done, bool& paired, bool fixName);
	// Next read; finalizes and seeds it.
	virtual bool nextRead(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done);

	virtual bool nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                              bool& success, bool& done, bool& paired) = 0;
	virtual bool nextReadImpl(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) = 0;

	virtual void reset() { readCnt_ = 0; }

	// Id of the last record handed out.
	uint64_t readCnt() const { return readCnt_ - 1; }
	// Records handed out so far; final once the source has reported done.
	uint64_t recordsRead() const { return readCnt_; }

	void addWrapper();

	// Creates the source for params.format over the inputs (file names, or
	// sequences for the command-line format); the caller owns it. Defined
	// with the factory in pat_factory.cpp, the one file that knows every format.
	static PatternSource* patsrcFromStrings(const PatternParams& p, const EList<std::string>& inputs);

protected:
	// Finishes a filled read: reverse copies and seed.
	void finishRead(Read& r) {
		r.finalize();
		r.seed = genRandSeed(r.patFw, r.qual, r.name, seed_);
	}

	uint32_t seed_;
	uint64_t readCnt_;
	int32_t numWrappers_;
	bool doLocking_;
	bool useSpinlock_;
	tthread::fast_mutex lock_;
	int trim5_;
	int trim3_;
};

// The shared source of reads and pairs of a run.
class PairedPatternSource {
public:
	explicit PairedPatternSource(const PatternParams& p) : seed_(p.seed), cur_(0), failed_(false) {}
	virtual ~PairedPatternSource() {}

	virtual void addWrapper() = 0;
	virtual void reset() = 0;

	// Fills ra (and rb for a pair) with the next record and its run-wide id.
	// success false with done true: the input is exhausted, or another
	// thread met a record error (which it throws).
	virtual bool nextReadPair(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                          bool& success, bool& done, bool& paired, bool fixName);

	// (reads of unpaired sources, reads of paired sources).
	virtual std::pair<uint64_t, uint64_t> readCnt() const = 0;

	// Builds every source from the lists of the command line; the caller
	// owns the result. Separate quality files are not read. Defined in
	// pat_factory.cpp.
	static PairedPatternSource* setupPatternSources(
	    const EList<std::string>& singles, const EList<std::string>& mates1,
	    const EList<std::string>& mates2, const EList<std::string>& mates12,
	    const EList<std::string>& qualities, const EList<std::string>& qualities1,
	    const EList<std::string>& qualities2, const PatternParams& p, bool verbose);

protected:
	virtual bool nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                              bool& success, bool& done, bool& paired, bool fixName) = 0;

	// Moves cur_ past source c unless another thread already did, fixing the
	// id base of the next source; then reloads c and its base. Call with
	// lock_ held; count is the number of records source c handed out.
	void advance(size_t& c, uint64_t& base, uint64_t count, size_t nsrc);
	// Reads cur_ and its id base under the lock.
	void current(size_t& c, uint64_t& base, size_t nsrc);

	tthread::fast_mutex lock_;
	uint32_t seed_;
	size_t cur_;                  // index of the current source
	EList<uint64_t> idBase_;      // run-wide id of each source's first record
	std::atomic<bool> failed_;    // a record error ended the input
};

// Pair source over sources that yield both mates themselves (interleaved
// and tab-separated lists).
class PairedSoloPatternSource : public PairedPatternSource {
public:
	PairedSoloPatternSource(EList<PatternSource*>* src, const PatternParams& p);
	~PairedSoloPatternSource() override;

	void addWrapper() override;
	void reset() override;
	std::pair<uint64_t, uint64_t> readCnt() const override;

protected:
	bool nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                      bool& success, bool& done, bool& paired, bool fixName) override;

private:

	EList<PatternSource*>* src_;
};

// Pair source over mate-1 sources joined with mate-2 sources; an entry
// without a mate-2 source is an unpaired source.
class PairedDualPatternSource : public PairedPatternSource {
public:
	PairedDualPatternSource(EList<PatternSource*>* srca, EList<PatternSource*>* srcb,
	                        const PatternParams& p);
	~PairedDualPatternSource() override;

	void addWrapper() override;
	void reset() override;
	std::pair<uint64_t, uint64_t> readCnt() const override;

protected:
	bool nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
	                      bool& success, bool& done, bool& paired, bool fixName) override;

private:

	EList<PatternSource*>* srca_;
	EList<PatternSource*>* srcb_;
};

// A worker's own read buffers, refilled from the shared pair source.
class PatternSourcePerThread {
public:
	PatternSourcePerThread() : rdid_(0xffffffffu), endid_(0xffffffffu) {}
	virtual ~PatternSourcePerThread() {}

	virtual bool nextReadPair(bool& success, bool& done, bool& paired, bool fixName) {
		(void)done;
		(void)paired;
		(void)fixName;
		return success;
	}

	virtual void reset() { rdid_ = endid_ = 0xffffffffu; }

	Read& bufa() { return bufa_; }
	Read& bufb() { return bufb_; }
	const Read& bufa() const { return bufa_; }
	const Read& bufb() const { return bufb_; }
	uint64_t rdid() const { return rdid_; }

protected:
	Read bufa_;
	Read bufb_;
	uint64_t rdid_;
	uint64_t endid_;
};

class WrappedPatternSourcePerThread : public PatternSourcePerThread {
public:
	explicit WrappedPatternSourcePerThread(PairedPatternSource& patsrc) : patsrc_(patsrc) {
		patsrc_.addWrapper();
	}

	bool nextReadPair(bool& success, bool& done, bool& paired, bool fixName) override;

private:
	PairedPatternSource& patsrc_;
};

class PatternSourcePerThreadFactory {
public:
	virtual ~PatternSourcePerThreadFactory() {}
	virtual PatternSourcePerThread* create() const = 0;
	virtual EList<PatternSourcePerThread*>* create(uint32_t n) const = 0;

	virtual void destroy(PatternSourcePerThread* patsrc) const {
		assert(patsrc != nullptr);
		delete patsrc;
	}

	virtual void destroy(EList<PatternSourcePerThread*>* patsrcs) const;
};

class WrappedPatternSourcePerThreadFactory : public PatternSourcePerThreadFactory {
public:
	explicit WrappedPatternSourcePerThreadFactory(PairedPatternSource& patsrc) : patsrc_(patsrc) {}

	PatternSourcePerThread* create() const override {
		return new WrappedPatternSourcePerThread(patsrc_);
	}

	EList<PatternSourcePerThread*>* create(uint32_t n) const override;

private:
	PairedPatternSource& patsrc_;
};

#endif  // TOVRA_PAT_H_
