/*
 * Parses the entries once, at construction, into a list of bases and a parallel list of qualities,
 * so that handing out a read is only a copy made under the lock. One index, cur_, addresses both
 * lists: single reads move it by one and pairs by two, while readCnt_ grows by one per record
 * either way and supplies the ids. The last record arrives with success and done both true; a
 * later call fills nothing and returns false.
 */
#include "pat_cmdline.h"

#include <iostream>

#include "alphabet.h"
#include "mem_tally.h"
#include "pat_file.h"
#include "qual.h"
#include "tokenize.h"

VectorPatternSource::VectorPatternSource(const EList<std::string>& entries, const PatternParams& p)
    : PatternSource(p), cur_(0), paired_(false) {
	const size_t trim = (size_t)trim5_ + (size_t)trim3_;
	for (size_t i = 0; i < entries.size(); i++) {
		EList<std::string> fields;
		tokenize(entries[i], ":", fields, 2);
		std::string seq = fields[0];
		std::string qual = fields.size() > 1 ? fields[1] : std::string();
		// An entry no longer than the two trims together becomes an empty read. With trims of 2
		// and 1, ACGTACGT keeps GTACG.
		if (seq.length() > trim) {
			seq = seq.substr((size_t)trim5_, seq.length() - trim);
		} else {
			seq.clear();
		}
		if (qual.length() > trim) qual = qual.substr((size_t)trim5_, qual.length() - trim);
		// Missing qualities become 'I' and surplus ones are cut, so bases and qualities have equal
		// length at every index.
		if (qual.length() < seq.length()) qual.append(seq.length() - qual.length(), 'I');
		if (qual.length() > seq.length()) qual.resize(seq.length());

		v_.expand();
		ReadDna& bases = v_.back();
		bases.clear();
		for (size_t j = 0; j < seq.length(); j++) {
			int c = (unsigned char)seq[j];
			int cat = asc2dnacat[c];
			if (cat == 0) {
				std::cerr << "Error: read \"" << entries[i] << "\" given on the command line holds the character '"
				          << seq[j] << "', which is not a base" << std::endl;
				throw 1;
			}
			bases.append((char)(cat == 3 ? 0 : readLetterCode(c)));
		}
		quals_.expand();
		ReadStr& q = quals_.back();
		q.clear();
		for (size_t j = 0; j < qual.length(); j++) q.append((char)phred33Char((unsigned char)qual[j]));
	}
}

void VectorPatternSource::reset() {
	PatternSource::reset();
	ThreadSafe g(&lock_, true);
	cur_ = 0;
	paired_ = false;
}

bool VectorPatternSource::nextReadImpl(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	r.reset();
	ThreadSafe g(&lock_, true);
	if (cur_ < v_.size()) {
		r.patFw = v_[cur_];
		r.qual = quals_[cur_];
		installDecimal(r.name, cur_);
		cur_++;
		done = (cur_ == v_.size());
		rdid = endid = readCnt_++;
		success = true;
		return true;
	}
	r.reset();
	success = false;
	done = true;
	return false;
}

bool VectorPatternSource::nextReadPairImpl(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid, bool& success,
                                           bool& done, bool& paired) {
	ra.reset();
	rb.reset();
	paired = true;
	ThreadSafe g(&lock_, true);
	paired_ = true;
	if (cur_ + 1 < v_.size()) {
		ra.patFw = v_[cur_];
		ra.qual = quals_[cur_];
		rb.patFw = v_[cur_ + 1];
		rb.qual = quals_[cur_ + 1];
		// Both mates are named by the pair's number rather than by cur_, which counts entries: the
		// second pair is named 1, not 2.
		installDecimal(ra.name, readCnt_);
		rb.name = ra.name;
		cur_ += 2;
		done = (cur_ + 1 >= v_.size());
		rdid = endid = readCnt_++;
		success = true;
		return true;
	}
	ra.reset();
	rb.reset();
	success = false;
	done = true;
	return false;
}
