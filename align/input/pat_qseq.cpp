/*
 * Parses one qseq line into a read: eight fields joined into the name, then sequence, qualities
 * and a one-character filter mark. read() checks the field boundaries itself and leaves bases and
 * qualities to the inherited parsers, whose order matters because the quality parser needs the
 * counts from the sequence parser.
 */
#include "pat_qseq.h"

#include <iostream>

QseqPatternSource::QseqPatternSource(const EList<std::string>& infiles, const PatternParams& p)
    : FieldPatternSource(infiles, p, true) {
	if (intQuals_) {
		std::cerr << "Error: integer qualities are not supported for qseq reads" << std::endl;
		throw 1;
	}
}

int QseqPatternSource::parseName(Read& r, bool clearFirst, int upto) {
	if (clearFirst) r.name.clear();
	while (true) {
		int c = fb_.get();
		if (c < 0 || isnewline(c)) return -1;
		if (c == upto) break;
		r.name.append((char)c);
	}
	if (r.name.empty()) std::cerr << "Warning: read had an empty name field" << std::endl;
	return (int)r.name.length();
}

bool QseqPatternSource::read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	r.reset();
	success = true;
	done = false;
	peekOverNewline(fb_);
	// Dropping the skipped line ends here makes rawRecord start at the record's first character.
	fb_.resetLastN();
	if (fb_.peek() < 0) return endOfFile(r, success, done);
	// Fields 1-8: machine_run_lane_tile_x_y_index/readnumber.
	for (int f = 1; f <= 8; f++) {
		if (parseName(r, f == 1, '\t') < 0) malformedRecord();
		// Fields M, 1, 2, 3, 4, 5, 0 and 1 give the name M_1_2_3_4_5_0/1.
		if (f <= 6) r.name.append('_');
		if (f == 7) r.name.append('/');
	}
	if (fb_.peek() == '\t') {
		// An empty sequence takes an empty quality field; qualities without
		// bases make the record malformed.
		fb_.get();
		if (fb_.get() != '\t') malformedRecord();
		fb_.resetLastN();
		std::cerr << "Warning: skipping empty QSEQ read with name '" << r.name << "'" << std::endl;
	} else {
		int count = 0, lastChar = 0;
		int kept = parseSeq(r, count, trim5_, '\t');
		if (kept < 0) malformedRecord();
		parseQuals(r, count, kept, trim5_, lastChar, '\t', '\n');
		if (lastChar != '\t') {
			std::cerr << "Error: QSEQ with name " << r.name << " did not have tab after qualities" << std::endl;
			throw 1;
		}
	}
	int c = fb_.get();
	if (c < 0) malformedRecord();
	r.filter = (char)c;
	// Takes the character after the mark, normally the line end, so that rawRecord includes it.
	fb_.get();
	r.rawRecord.install(fb_.lastN(), fb_.lastNLen());
	fb_.resetLastN();
	nextId(rdid, endid);
	return true;
}
