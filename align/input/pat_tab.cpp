/*
 * Parses lines of tab-separated fields into single reads or pairs. For each mate the name is taken
 * first, then parseSeq reports the letters seen and the bases kept after trimming, and parseQuals
 * uses both numbers to keep exactly one quality per kept base. All of them consume the same buffer
 * from left to right, so the calls must follow the field order. The raw text is saved and the id
 * assigned only after the whole line has been parsed.
 */
#include "pat_tab.h"

#include <iostream>

#include "qual.h"

FieldPatternSource::FieldPatternSource(const EList<std::string>& infiles, const PatternParams& p, bool dotIsN)
    : BufferedFilePatternSource(infiles, p),
      solQuals_(p.solexaQuals),
      phred64Quals_(p.phred64Quals),
      intQuals_(p.integerQuals),
      dotIsN_(dotIsN) {}

int FieldPatternSource::parseSeq(Read& r, int& charsRead, int trim5, int upto) {
	r.patFw.clear();
	while (true) {
		int c = fb_.get();
		if (c < 0 || isnewline(c)) return -1;
		if (c == upto) break;
		if ((c == '.' && dotIsN_) || isalpha(c)) {
			// Trimmed letters still count, because the quality field has entries for them too.
			if (charsRead >= trim5) r.patFw.append((char)(c == '.' ? 4 : readLetterCode(c)));
			charsRead++;
		}
	}
	r.patFw.trimEnd((size_t)trim3_);
	return (int)r.patFw.length();
}

int FieldPatternSource::parseQuals(Read& r, int charsRead, int keptLen, int trim5, int& lastChar, int upto,
                                   int upto2) {
	int n = 0;
	int c = 0;
	if (intQuals_) {
		char buf[4096];
		// Integer qualities run to the end of the line, and on over further
		// lines while values are missing.
		do {
			// tokenizeQualLine appends, so the values of the previous line must go first.
			qualToks_.clear();
			if (!tokenizeQualLine(fb_, buf, sizeof(buf), qualToks_)) break;
			for (size_t i = 0; i < qualToks_.size(); i++) {
				int q = 0;
				if (!intFieldToPhred33(qualToks_[i], solQuals_, q)) malformedRecord();
				if (n >= trim5) r.qual.append((char)q);
				n++;
			}
		} while (n < charsRead);
		if (n < charsRead) tooFewQualities(r.name);
		// Ten letters with trims of 2 and 3 keep 5 bases; ten values leave 8 after the 5' trim,
		// and the last 3 are dropped here.
		r.qual.trimEnd(r.qual.length() - (size_t)keptLen);
		lastChar = '\n';
		return n;
	}
	// Stops once the kept bases are covered: with 10 letters and trims of 2 and 3, it reads 7
	// characters and stores the last 5.
	while (n < keptLen + trim5) {
		c = fb_.get();
		lastChar = c;
		if (c == ' ') wrongQualityFormat(r.name);
		if (c < 0 || isspace(c) || c == upto || c == upto2) break;
		if (n >= trim5) r.qual.append((char)charToPhred33(c, solQuals_, phred64Quals_));
		n++;
	}
	if ((int)r.qual.length() < keptLen) tooFewQualities(r.name);
	r.qual.trimEnd(r.qual.length() - (size_t)keptLen);
	// Skips qualities of 3'-trimmed bases and any surplus. c starts at 0, so the delimiter is
	// consumed even when the loop above never ran.
	while (c >= 0 && c != upto && c != upto2) {
		c = fb_.get();
		lastChar = c;
	}
	return n;
}

bool FieldPatternSource::endOfFile(Read& r, bool& success, bool& done) {
	r.reset();
	fb_.resetLastN();
	success = false;
	done = true;
	return false;
}

TabbedPatternSource::TabbedPatternSource(const EList<std::string>& infiles, const PatternParams& p, bool secondName)
    : FieldPatternSource(infiles, p, false), hasSecondName_(secondName) {}

int TabbedPatternSource::parseName(Read& r, Read* r2, int upto) {
	r.name.clear();
	if (r2 != nullptr) r2->name.clear();
	while (true) {
		int c = fb_.get();
		if (c < 0 || isnewline(c)) return -1;
		if (c == upto) break;
		r.name.append((char)c);
		if (r2 != nullptr) r2->name.append((char)c);
	}
	if (r.name.empty()) {
		// nextId() runs later, so readCnt_ is still the id this record will get; both mates
		// receive the same number.
		installDecimal(r.name, readCnt_);
		if (r2 != nullptr) installDecimal(r2->name, readCnt_);
	}
	return (int)r.name.length();
}

bool TabbedPatternSource::read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	r.reset();
	success = true;
	done = false;
	if (fb_.peek() < 0) return endOfFile(r, success, done);
	// Blank lines end the file; a line after them is an error.
	if (isnewline(fb_.peek())) {
		if (peekOverNewline(fb_) < 0) return endOfFile(r, success, done);
		malformedRecord();
	}
	int count = 0, lastChar = 0, kept;
	if (parseName(r, nullptr, '\t') < 0 || (kept = parseSeq(r, count, trim5_, '\t')) < 0) malformedRecord();
	parseQuals(r, count, kept, trim5_, lastChar, '\n', -1);
	r.rawRecord.install(fb_.lastN(), fb_.lastNLen());
	fb_.resetLastN();
	nextId(rdid, endid);
	return true;
}

bool TabbedPatternSource::readPair(Read& ra, Read& rb, uint64_t& rdid, uint64_t& endid, bool& success, bool& done,
                                   bool& paired) {
	success = true;
	done = false;
	if (isnewline(fb_.peek())) {
		peekOverNewline(fb_);
		fb_.resetLastN();
	}
	if (fb_.peek() < 0) {
		rb.reset();
		return endOfFile(ra, success, done);
	}
	// Integer parsing takes the rest of the line, which would swallow the second mate's fields.
	if (intQuals_) {
		std::cerr << "Error: integer qualities are not supported for pairs in tab-separated reads" << std::endl;
		throw 1;
	}
	int count = 0, lastChar = 0, kept;
	if (parseName(ra, &rb, '\t') < 0 || (kept = parseSeq(ra, count, trim5_, '\t')) < 0) malformedRecord();
	parseQuals(ra, count, kept, trim5_, lastChar, '\t', '\n');
	// The line ended after the first mate's qualities, so this record is a single read.
	if (lastChar == '\n' || lastChar == '\r' || lastChar < 0) {
		rb.reset();
		paired = false;
	} else {
		paired = true;
		// parseSeq adds to count and compares it with the 5' trim; a leftover 50 would leave the
		// second mate untrimmed at that end.
		count = 0;
		// Without a second name field, rb keeps the name that parseName copied from the first
		// mate's field.
		if ((hasSecondName_ && parseName(rb, nullptr, '\t') < 0) || (kept = parseSeq(rb, count, trim5_, '\t')) < 0) {
			malformedRecord();
		}
		parseQuals(rb, count, kept, trim5_, lastChar, '\n', -1);
	}
	ra.rawRecord.install(fb_.lastN(), fb_.lastNLen());
	fb_.resetLastN();
	nextId(rdid, endid);
	return true;
}
