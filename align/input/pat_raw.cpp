/*
 * Turns the first word of each line into a read with made-up uniform qualities and its id as the
 * name. The first record of every file is checked for a plausible first character, so a file in
 * another format stops the run early; first_ arms that check and is set again on reset and on each
 * file change.
 */
#include "pat_raw.h"

#include <iostream>

RawPatternSource::RawPatternSource(const EList<std::string>& infiles, const PatternParams& p)
    : BufferedFilePatternSource(infiles, p), first_(true) {}

void RawPatternSource::reset() {
	first_ = true;
	BufferedFilePatternSource::reset();
}

bool RawPatternSource::read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	success = true;
	done = false;
	r.reset();
	int c = getOverNewline(fb_);
	if (c < 0) {
		r.patFw.clear();
		fb_.resetLastN();
		success = false;
		done = true;
		return false;
	}
	if (first_) {
		if (asc2dnacat[c] == 0) {
			std::cerr << "Error: reads file does not look like a Raw file" << std::endl;
			if (c == '>') std::cerr << "Reads file looks like a FASTA file; please use -f" << std::endl;
			if (c == '@') std::cerr << "Reads file looks like a FASTQ file; please use -q" << std::endl;
			throw 1;
		}
		first_ = false;
	}
	// The first word of the line; every character takes a position for the
	// 5' trim, letters become bases.
	int count = 0;
	while (true) {
		if (isalpha(c)) {
			// With a trim of 3, AC-GT keeps GT: the dash uses up position 2.
			if (count >= trim5_) {
				r.patFw.append((char)readLetterCode(c));
				r.qual.append('I');
			}
		}
		count++;
		int p = fb_.peek();
		if (p < 0 || isspace(p)) break;
		c = fb_.get();
	}
	r.patFw.trimEnd((size_t)trim3_);
	r.qual.trimEnd((size_t)trim3_);
	if (fb_.peek() >= 0) peekToEndOfLine(fb_);
	r.rawRecord.install(fb_.lastN(), fb_.lastNLen());
	fb_.resetLastN();
	// Must precede nextId(), which advances readCnt_; this way name and id agree.
	installDecimal(r.name, readCnt_);
	nextId(rdid, endid);
	return true;
}
