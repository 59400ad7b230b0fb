/*
 * Delivers one parsed record per call from a list of read files, running a parse step supplied by
 * the derived class. open() leaves filecur_ on the file it opened and its callers then advance it,
 * so between records filecur_ indexes the next file to try and curFile() looks one back. When a
 * file ends, nextRecord opens the next and parses on until the list is used up.
 */
#include "pat_file.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "mem_tally.h"

BufferedFilePatternSource::BufferedFilePatternSource(const EList<std::string>& infiles, const PatternParams& p)
    : PatternSource(p), infiles_(infiles), filecur_(0), fileFirstCnt_(0), exhausted_(false) {
	assert_gt(infiles_.size(), (size_t)0);
	errs_.resize(infiles_.size());
	errs_.fill(false);
	open();
	filecur_++;
}

BufferedFilePatternSource::~BufferedFilePatternSource() {
	if (fb_.isOpen()) fb_.close();
}

void BufferedFilePatternSource::open() {
	if (fb_.isOpen()) fb_.close();
	while (true) {
		if (filecur_ >= infiles_.size()) {
			// An error of the run, not of the process: the caller (a worker
			// thread, or the driver while it builds the sources) ends the run.
			std::cerr << "Error: No input read files were valid" << std::endl;
			throw 1;
		}
		const std::string& name = infiles_[filecur_];
		FILE* f = (name == "-") ? stdin : fopen(name.c_str(), "rb");
		if (f != nullptr) {
			fb_.newFile(f);
			fileFirstCnt_ = readCnt_;
			return;
		}
		// errs_ is not cleared by reset(), so a bad file is reported once even when the list is
		// read again.
		if (!errs_[filecur_]) {
			std::cerr << "Warning: Could not open read file \"" << name << "\" for reading; skipping..." << std::endl;
			errs_[filecur_] = true;
		}
		filecur_++;
	}
}

template <typename F>
bool BufferedFilePatternSource::nextRecord(F parse, bool& success, bool& done) {
	// The ids are handed out inside parse, so holding the lock across it keeps them in the order
	// the records are taken.
	ThreadSafe g(&lock_, doLocking_);
	success = false;
	done = true;
	if (exhausted_) return false;
	while (true) {
		do {
			parse();
		} while (!success && !done);
		if (success) break;
		if (filecur_ >= infiles_.size()) {
			exhausted_ = true;
			break;
		}
		open();
		resetForNextFile();
		filecur_++;
	}
	return success;
}

bool BufferedFilePatternSource::nextReadImpl(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	nextRecord([&]() { read(r, rdid, endid, success, done); }, success, done);
	assert(r.repOk());
	return success;
}

bool BufferedFilePatternSource::nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid,
                                                 bool& success, bool& done, bool& paired) {
	nextRecord([&]() { readPair(ra, rb, rdid, endid, success, done, paired); }, success, done);
	assert(ra.repOk());
	assert(rb.repOk());
	return success;
}

void BufferedFilePatternSource::reset() {
	PatternSource::reset();
	ThreadSafe g(&lock_, doLocking_);
	filecur_ = 0;
	exhausted_ = false;
	// resetForNextFile() is not called here; a derived source re-arms its per-file state in its
	// own reset().
	open();
	filecur_++;
}

bool BufferedFilePatternSource::readPair(Read&, Read&, uint64_t&, uint64_t&, bool&, bool&, bool&) {
	std::cerr << "In " << sourceName() << ".readPair()" << std::endl;
	throw 1;
}

void BufferedFilePatternSource::malformedRecord() const {
	// With 100 reads counted when the file was opened and 103 now, the failing record is number 4.
	std::cerr << "Error: record " << (readCnt_ - fileFirstCnt_ + 1) << " of read file \"" << curFile()
	          << "\" is malformed" << std::endl;
	throw 1;
}

void installDecimal(ReadStr& name, uint64_t n) {
	// The largest 64-bit value has 20 digits.
	char buf[24];
	char* end = itoa10(n, buf);
	name.install(buf, (size_t)(end - buf));
}
