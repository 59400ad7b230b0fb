#include "pat_fasta.h"

#include <iostream>

FastaPatternSource::FastaPatternSource(const EList<std::string>& infiles, const PatternParams& p)
    : BufferedFilePatternSource(infiles, p), first_(true) {}

void FastaPatternSource::reset() {
	first_ = true;
	BufferedFilePatternSource::reset();
}

bool FastaPatternSource::endOfFile(Read& r, bool& success, bool& done) {
	r.reset();
	fb_.resetLastN();
	success = false;
	done = true;
	return false;
}

bool FastaPatternSource::read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	success = true;
	done = false;
	r.reset();
	int c = fb_.get();
	if (c < 0) return endOfFile(r, success, done);
	// Comment and blank lines before a record.
	while (c == '#' || c == ';' || isnewline(c)) {
		if (c == '#' || c == ';') {
			while (c >= 0 && !isnewline(c)) c = fb_.get();
		}
		while (isnewline(fb_.peek())) fb_.get();
		fb_.resetLastN();
		c = fb_.get();
	}
	if (first_) {
		if (c != '>') {
			std::cerr << "Error: reads file does not look like a FASTA file" << std::endl;
			throw 1;
		}
		first_ = false;
	}
	if (c < 0) return endOfFile(r, success, done);

	// Name: the rest of the '>' line. A '>' cuts it short and begins the
	// next record.
	bool atCaret = false;
	// The input ends before the record's sequence: nothing to deliver.
	auto dropLast = [&]() {
		std::cerr << "Warning: skipping FASTA record '" << r.name << "' without sequence at the end of read file \""
		          << curFile() << "\"" << std::endl;
		return endOfFile(r, success, done);
	};
	c = fb_.get();
	while (true) {
		if (c < 0) return dropLast();
		if (isnewline(c)) {
			int p;
			while (isnewline(p = fb_.peek())) fb_.get();
			if (p < 0) return dropLast();
			if (p == '>') {
				atCaret = true;
			} else {
				c = fb_.get();
			}
			break;
		}
		r.name.append((char)c);
		if (fb_.peek() == '>') {
			atCaret = true;
			break;
		}
		c = fb_.get();
	}

	if (atCaret) {
		std::cerr << "Warning: skipping empty FASTA read with name '" << r.name << "'" << std::endl;
	} else {
		// Sequence up to the next '>' or the end; non-base characters are
		// skipped and take no position.
		size_t count = 0;
		while (true) {
			int cat = asc2dnacat[c];
			if (cat != 0) {
				if ((int)count >= trim5_) {
					r.patFw.append((char)(cat == 3 ? 0 : readLetterCode(c)));
					r.qual.append('I');
				}
				count++;
			}
			int p = fb_.peek();
			if (p == '>' || p < 0) break;
			c = fb_.get();
		}
	}
	r.patFw.trimEnd((size_t)trim3_);
	r.qual.trimEnd((size_t)trim3_);
	if (r.name.empty()) installDecimal(r.name, readCnt_);
	r.rawRecord.install(fb_.lastN(), fb_.lastNLen());
	fb_.resetLastN();
	nextId(rdid, endid);
	return true;
}
