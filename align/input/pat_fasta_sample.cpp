/*
 * Slides a fixed-length window along FASTA bases and delivers its content as a read at every step.
 * Each base goes into a ring buffer while toSkip_ counts down, and a window is cut when a base
 * arrives with the count at zero. A '>' line restarts the countdown and the name, so no window
 * joins bases of two records.
 */
#include "pat_fasta_sample.h"

#include <iostream>

#include "limit.h"

FastaContinuousPatternSource::FastaContinuousPatternSource(const EList<std::string>& infiles,
                                                           const PatternParams& p)
    : BufferedFilePatternSource(infiles, p),
      windowLen_((uint64_t)(p.sampleLen > 0 ? p.sampleLen : 0)),
      windowStep_((uint64_t)(p.sampleFreq > 0 ? p.sampleFreq : 0)),
      toSkip_(0),
      atRecordStart_(true),
      ringPos_(0),
      pos_(0),
      recordStartPos_(0) {
	// The ring holds at least one whole window.
	ring_.resize(windowLen_ > 1024 ? windowLen_ : 1024);
	resetForNextFile();
}

void FastaContinuousPatternSource::reset() {
	BufferedFilePatternSource::reset();
	// Must precede the call below, which copies pos_ into recordStartPos_.
	pos_ = 0;
	resetForNextFile();
}

void FastaContinuousPatternSource::resetForNextFile() {
	toSkip_ = windowLen_ > 0 ? windowLen_ - 1 : 0;
	atRecordStart_ = true;
	ringPos_ = 0;
	namePrefix_.clear();
	recordStartPos_ = pos_;
}

bool FastaContinuousPatternSource::read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	success = true;
	done = false;
	r.reset();
	if (windowLen_ == 0) {
		success = false;
		done = true;
		return false;
	}
	const size_t ringLen = ring_.size();
	while (true) {
		int c = fb_.get();
		if (c < 0) {
			success = false;
			done = true;
			return false;
		}
		if (c == '>') {
			resetForNextFile();
			// The first word of the name line, then '_'.
			bool inWord = true;
			while ((c = fb_.get()) >= 0 && !isnewline(c)) {
				if (isspace_notnl(c)) inWord = false;
				if (inWord) namePrefix_.append((char)c);
			}
			while (isnewline(fb_.peek())) fb_.get();
			namePrefix_.append('_');
			continue;
		}
		int cat = asc2dnacat[c];
		if (cat == 0) continue;
		ring_[ringPos_] = (cat == 1) ? (char)c : 'N';
		if (++ringPos_ == ringLen) ringPos_ = 0;
		// With length 4 and step 3, the first three bases only fill the ring and leave pos_ alone.
		// The fourth cuts the window at offset 0, and the seventh cuts the next at offset 3.
		if (toSkip_ > 0) {
			toSkip_--;
			if (!atRecordStart_) pos_++;
			continue;
		}
		// Cut the window: the last windowLen_ bases, oldest first.
		size_t start = (ringPos_ + ringLen - windowLen_) % ringLen;
		// Adding ringLen before subtracting keeps the unsigned start from wrapping: in a ring of
		// 1024, position 2 and length 4 give 1022.
		for (size_t i = 0; i < windowLen_; i++) {
			r.patFw.append((char)asc2dna[(uint8_t)ring_[(start + i) % ringLen]]);
			r.qual.append('I');
		}
		r.name = namePrefix_;
		char buf[24];
		char* end = itoa10(pos_ - recordStartPos_, buf);
		r.name.append(buf, (size_t)(end - buf));
		// Without a step the count is practically endless, which leaves one window per sequence.
		toSkip_ = windowStep_ > 0 ? windowStep_ - 1 : MAX_U64;
		pos_++;
		atRecordStart_ = false;
		nextId(rdid, endid);
		return true;
	}
}
