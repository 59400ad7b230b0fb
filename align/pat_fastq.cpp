/*
 * Parses FASTQ records from the buffered input, one per call of read(). It takes the name, the
 * sequence and the '+' line itself, leaves the quality line to parseQualChars or parseQualInts,
 * then trims and compares the lengths. Between calls, first_ means that the file's first '@' is
 * still to be found, and atRecord_ that the '@' of the next record has already been consumed.
 * Malformed records end in an error message and a thrown 1.
 */
#include "pat_fastq.h"

#include <cstdlib>
#include <iostream>

#include "qual.h"

FastqPatternSource::FastqPatternSource(const EList<std::string>& infiles, const PatternParams& p)
    : BufferedFilePatternSource(infiles, p),
      first_(true),
      atRecord_(false),
      solQuals_(p.solexaQuals),
      phred64Quals_(p.phred64Quals),
      intQuals_(p.integerQuals),
      fuzzy_(p.fuzzy) {
	// In fuzzy mode a space starts an alternate quality string, but parseQualInts fills only the
	// primary one.
	if (intQuals_ && fuzzy_) {
		std::cerr << "Error: --fuzzy cannot be combined with --integer-quals" << std::endl;
		throw 1;
	}
}

void FastqPatternSource::reset() {
	first_ = true;
	atRecord_ = false;
	fb_.resetLastN();
	BufferedFilePatternSource::reset();
}

void FastqPatternSource::resetForNextFile() {
	first_ = true;
	atRecord_ = false;
}

// Returns false so that read() can pass the result straight on.
bool FastqPatternSource::endOfFile(Read& r, bool& success, bool& done) {
	r.patFw.clear();
	fb_.resetLastN();
	success = false;
	done = true;
	return false;
}

void FastqPatternSource::formatError() const {
	std::cerr << "Error: reads file does not look like a FASTQ file" << std::endl;
	throw 1;
}

// A record that the input ends before its '+' line is malformed.
void FastqPatternSource::cutRecord() const {
	std::cerr << "Error: reads file does not look like a FASTQ file" << std::endl
	          << "The last record of read file \"" << curFile() << "\" ends before its '+' line." << std::endl;
	throw 1;
}

bool FastqPatternSource::read(Read& r, uint64_t& rdid, uint64_t& endid, bool& success, bool& done) {
	success = true;
	done = false;
	r.reset();
	int c;
	if (first_) {
		c = getOverNewline(fb_);
		if (c < 0) return endOfFile(r, success, done);
		if (c != '@') formatError();
		first_ = false;
		atRecord_ = true;
	}
	if (!atRecord_) return endOfFile(r, success, done);

	// Name: the rest of the '@' line.
	while (true) {
		c = fb_.get();
		if (c < 0) cutRecord();
		if (isnewline(c)) break;
		r.name.append((char)c);
	}
	// Enters with the newline that ended the name, and also skips blank lines before the sequence.
	while (isnewline(c)) {
		c = fb_.get();
		if (c < 0) cutRecord();
	}

	// Sequence up to the '+' line; the primary read, then alternates.
	const bool emptySeq = (c == '+');
	// A local copy, because 5' trimming is switched off for the alternates.
	int trim5 = trim5_;
	size_t letters = 0;       // letters of the string being filled
	int alt = -1;             // -1 the primary read, else the alternate
	ReadDna* dst = &r.patFw;
	while (c != '+') {
		int cat = asc2dnacat[c];
		// Trimmed bases are counted but not stored: with trim5 at 2, "ACGT" stores "GT" and
		// letters reaches 4.
		if (cat == 1) {
			if ((int)letters >= trim5) dst->append((char)asc2dna[c]);
			letters++;
		} else if (cat == 2 || c == '.' || (fuzzy_ && c == '-') || isalpha(c)) {
			int code = (c == '-') ? 0 : (c == '.' ? 4 : readLetterCode(c));
			if ((int)letters >= trim5) dst->append((char)code);
			letters++;
		} else if (fuzzy_ && c == ' ') {
			trim5 = 0;
			// Only a space after at least one letter opens the next alternate, so repeated spaces
			// count as one. "ACGT AC" puts AC into altPatFw[0].
			if (letters > 0) {
				if (++alt >= 3) {
					std::cerr << "At most 3 alternate sequence strings permitted; offending read: " << r.name
					          << std::endl;
					throw 1;
				}
				dst = &r.altPatFw[alt];
				letters = 0;
			}
		}
		c = fb_.get();
		if (c < 0) cutRecord();
	}
	size_t seqLen = r.patFw.length();
	r.patFw.trimEnd((size_t)trim3_);
	// Adds back the bases cut at the 5' end: 10 bases with trim5_ 3 give 7 + 3. A sequence of 2
	// bases gives 0 + 3, so its quality line is still parsed; emptySeq keeps a truly empty one at
	// 0.
	const size_t letterCnt = emptySeq ? 0 : seqLen + (size_t)trim5_;

	// The rest of the '+' line.
	int p = peekToEndOfLine(fb_);
	if (letterCnt == 0) {
		// An empty record: no qualities may follow.
		if (p >= 0 && p != '@') formatError();
		fb_.resetLastN();
		atRecord_ = (fb_.get() == '@');
		nextId(rdid, endid);
		return true;
	}

	if (intQuals_) {
		parseQualInts(r);
	} else {
		parseQualChars(r);
	}

	r.qual.trimEnd((size_t)trim3_);
	// One surplus quality is tolerated and dropped: 50 bases accept 50 or 51 qualities, not 49 or
	// 52.
	size_t nb = r.patFw.length(), nq = r.qual.length();
	if (nq < nb) tooFewQualities(r.name);
	if (nq > nb + 1) tooManyQualities(r.name);
	if (nq == nb + 1) r.qual.trimEnd(1);
	if (fuzzy_) fitAlternates(r);
	peekOverNewline(fb_);

	// The raw text must be saved before the reset, and the reset must precede the read of the next
	// '@', which belongs to the following record.
	r.rawRecord.install(fb_.lastN(), fb_.lastNLen());
	fb_.resetLastN();
	c = fb_.get();
	if (c >= 0 && c != '@') formatError();
	// At the end of the input this becomes false, and the next call reports the end.
	atRecord_ = (c == '@');

	if (r.name.empty()) installDecimal(r.name, readCnt_);
	nextId(rdid, endid);
	return true;
}

// Splits at spaces just as the sequence loop does, so that alternate i gets quality string i.
// Qualities end at the first line end.
void FastqPatternSource::parseQualChars(Read& r) {
	int trim5 = trim5_;
	size_t count = 0;
	int alt = -1;
	ReadStr* dst = &r.qual;
	const bool plain = !solQuals_ && !phred64Quals_;
	while (true) {
		int c = fb_.get();
		if (c < 0 || isnewline(c)) break;
		if (c == ' ') {
			if (!fuzzy_) wrongQualityFormat(r.name);
			trim5 = 0;
			if (count > 0) {
				if (++alt >= 3) {
					std::cerr << "At most 3 alternate quality strings permitted; offending read: " << r.name
					          << std::endl;
					throw 1;
				}
				dst = &r.altQual[alt];
				count = 0;
			}
			continue;
		}
		if ((int)count >= trim5) {
			dst->append((char)(plain ? phred33Char(c) : charToPhred33(c, solQuals_, phred64Quals_)));
		}
		count++;
	}
}

void FastqPatternSource::parseQualInts(Read& r) {
	char buf[4096];
	qualToks_.clear();
	tokenizeQualLine(fb_, buf, sizeof(buf), qualToks_);
	for (size_t i = 0; i < qualToks_.size(); i++) {
		// The index counts tokens from the start of the line, so the first trim5_ values are
		// dropped as the bases were.
		int q = intToPhred33((int)strtol(qualToks_[i].c_str(), nullptr, 10), solQuals_);
		if ((int)i >= trim5_) r.qual.append((char)q);
	}
}

namespace {

// Moves the contents of s to the end of a string of length len, filling the
// front with fill.
template <typename TStr>
void padFront(TStr& s, size_t len, char fill) {
	size_t n = s.length();
	if (n >= len) return;
	size_t pad = len - n;
	s.resize(len);
	// Copies from the back so that no element is overwritten before it has moved. With n 3 and len
	// 5, elements 2, 1, 0 go to 4, 3, 2, and then 0 and 1 are filled.
	for (size_t j = n; j-- > 0;) s.set(s[j], j + pad);
	for (size_t j = 0; j < pad; j++) s.set(fill, j);
}

}  // namespace

// Trims the alternates at their 3' end and lines them up with the primary
// read by that end: longer ones lose their first bases, shorter ones are
// padded in front with N and quality '!'.
void FastqPatternSource::fitAlternates(Read& r) {
	size_t len = r.patFw.length();
	r.alts = 0;
	for (int i = 0; i < 3; i++) {
		ReadDna& seq = r.altPatFw[i];
		ReadStr& qual = r.altQual[i];
		seq.trimEnd((size_t)trim3_);
		qual.trimEnd((size_t)trim3_);
		// An alternate without qualities is neither fitted nor counted in alts.
		if (qual.empty()) continue;
		// For a primary read of 5 bases, an alternate of 7 loses its first 2 and one of 3 gains 2
		// in front.
		if (seq.length() > len) seq.trimBegin(seq.length() - len);
		if (qual.length() > len) qual.trimBegin(qual.length() - len);
		padFront(seq, len, 4);
		padFront(qual, len, '!');
		r.alts++;
	}
}
