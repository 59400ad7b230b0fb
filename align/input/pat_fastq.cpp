#include "pat_fastq.h"

#include <algorithm>
#include <cstring>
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
	if (intQuals_ && fuzzy_) {
		std::cerr << "Error: --fuzzy cannot be combined with --integer-quals" << std::endl;
		throw 1;
	}
	buildTables();
}

// Classifies every byte once, so that the record loops need one look-up per
// character: '.' counts as N, '-' as A in the alternates mode, any other
// letter by readLetterCode.
void FastqPatternSource::buildTables() {
	for (int c = 0; c < 256; c++) {
		int cat = asc2dnacat[c];
		uint8_t code;
		if (c == '+') {
			code = SEQ_PLUS;
		} else if (cat == 1) {
			code = asc2dna[c];
		} else if (cat == 2 || c == '.' || (fuzzy_ && c == '-') || isalpha(c)) {
			code = (uint8_t)((c == '-') ? 0 : (c == '.' ? 4 : readLetterCode(c)));
		} else if (fuzzy_ && c == ' ') {
			code = SEQ_BLANK;
		} else {
			code = SEQ_SKIP;
		}
		seqCode_[c] = code;
		int q = tryCharToPhred33(c, solQuals_, phred64Quals_);
		qualCode_[c] = (uint8_t)(q < 0 ? 0 : q);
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
	const char* span;
	size_t n;
	while ((n = fb_.peekSpan(span)) > 0) {
		r.name.append(span, n);
		fb_.take(n);
	}
	c = fb_.peek();
	if (c < 0) cutRecord();
	while (isnewline(c)) {
		fb_.get();
		c = fb_.peek();
		if (c < 0) cutRecord();
	}

	// Sequence up to the '+', which is taken; the primary read, then alternates.
	const bool emptySeq = (c == '+');
	if (fuzzy_) {
		parseSeqFuzzy(r);
	} else {
		parseSeq(r);
	}
	size_t seqLen = r.patFw.length();
	r.patFw.trimEnd((size_t)trim3_);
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
	size_t nb = r.patFw.length(), nq = r.qual.length();
	if (nq < nb) tooFewQualities(r.name);
	if (nq > nb + 1) tooManyQualities(r.name);
	if (nq == nb + 1) r.qual.trimEnd(1);
	if (fuzzy_) fitAlternates(r);
	peekOverNewline(fb_);

	r.rawRecord.install(fb_.lastN(), fb_.lastNLen());
	fb_.resetLastN();
	c = fb_.get();
	if (c >= 0 && c != '@') formatError();
	atRecord_ = (c == '@');

	if (r.name.empty()) installDecimal(r.name, readCnt_);
	nextId(rdid, endid);
	return true;
}

// Without alternates every letter belongs to the primary read, so the
// letters of each span are translated and appended at once and the 5' trim
// is applied at the end.
void FastqPatternSource::parseSeq(Read& r) {
	ReadDna& fw = r.patFw;
	const char* span;
	size_t n;
	while (true) {
		if ((n = fb_.peekSpan(span)) == 0) {
			if (fb_.get() < 0) cutRecord();  // a line break: skipped
			continue;
		}
		size_t len = fw.length();
		fw.resize(len + n);
		char* out = fw.wbuf() + len;
		// Most spans hold only letters: translate them all, and look for a
		// '+' or characters to skip only when the translation met one.
		uint8_t classes = 0;
		for (size_t i = 0; i < n; i++) {
			uint8_t code = seqCode_[(uint8_t)span[i]];
			out[i] = (char)code;
			classes |= (uint8_t)(code + 3);  // bit 3 set only for codes 5 and up
		}
		if ((classes & 8) == 0) {
			fb_.take(n);
			continue;
		}
		const char* plus = (const char*)memchr(span, '+', n);
		size_t m = plus == nullptr ? n : (size_t)(plus - span);
		size_t k = 0;
		for (size_t i = 0; i < m; i++) {
			uint8_t code = seqCode_[(uint8_t)span[i]];
			out[k] = (char)code;
			k += (code < 5);
		}
		fw.resize(len + k);
		fb_.take(plus == nullptr ? m : m + 1);
		if (plus != nullptr) break;
	}
	if (trim5_ > 0) fw.trimBegin(std::min((size_t)trim5_, fw.length()));
}

// Blanks separate the primary read from up to three alternates; each string
// counts its own letters, and the first blank ends the 5' trim.
void FastqPatternSource::parseSeqFuzzy(Read& r) {
	Scan st{trim5_, 0, -1};
	ReadDna* dst = &r.patFw;
	const char* span;
	size_t n;
	while (true) {
		if ((n = fb_.peekSpan(span)) == 0) {
			if (fb_.get() < 0) cutRecord();
			continue;
		}
		for (size_t i = 0; i < n; i++) {
			uint8_t code = seqCode_[(uint8_t)span[i]];
			if (code < 5) {
				if ((int)st.count >= st.trim5) dst->append((char)code);
				st.count++;
			} else if (code == SEQ_BLANK) {
				st.trim5 = 0;
				if (st.count > 0) {
					if (++st.alt >= 3) {
						std::cerr << "At most 3 alternate sequence strings permitted; offending read: "
						          << r.name << std::endl;
						throw 1;
					}
					dst = &r.altPatFw[st.alt];
					st.count = 0;
				}
			} else if (code == SEQ_PLUS) {
				fb_.take(i + 1);
				return;
			}
		}
		fb_.take(n);
	}
}

namespace {

// Copies n Phred+33 characters; false when one of them is invalid.
inline bool copyPhred33(const char* s, size_t n, char* out) {
	uint8_t bad = 0;
	for (size_t i = 0; i < n; i++) {
		uint8_t c = (uint8_t)s[i];
		out[i] = (char)c;
		bad |= (uint8_t)(c - 33) > 94;
	}
	return bad == 0;
}

// Converts n characters through table; false when one of them is invalid.
inline bool convertQuals(const char* s, size_t n, const uint8_t* table, char* out) {
	uint8_t bad = 0;
	for (size_t i = 0; i < n; i++) {
		uint8_t q = table[(uint8_t)s[i]];
		out[i] = (char)q;
		bad |= (q == 0);
	}
	return bad == 0;
}

}  // namespace

// The quality line, taken with its first line break. Without alternates the
// characters past the 5' trim are converted a span at a time; a span with
// an invalid character is handed to qualChars, which names the fault.
void FastqPatternSource::parseQualChars(Read& r) {
	if (fuzzy_) {
		parseQualCharsFuzzy(r);
		return;
	}
	const bool plain = !solQuals_ && !phred64Quals_;
	Scan st{trim5_, 0, -1};
	ReadStr* dst = &r.qual;
	const char* span;
	size_t n;
	while ((n = fb_.peekSpan(span)) > 0) {
		size_t i = 0;
		if ((int)st.count < st.trim5) {
			// Trimmed characters are not converted; only a blank is refused.
			i = std::min(n, (size_t)st.trim5 - st.count);
			if (memchr(span, ' ', i) != nullptr) wrongQualityFormat(r.name);
		}
		size_t len = r.qual.length();
		r.qual.resize(len + (n - i));
		char* out = r.qual.wbuf() + len;
		bool ok = plain ? copyPhred33(span + i, n - i, out) : convertQuals(span + i, n - i, qualCode_, out);
		if (ok) {
			st.count += n;
		} else {
			r.qual.resize(len);
			st.count += i;
			qualChars(r, span + i, n - i, st, dst);
		}
		fb_.take(n);
	}
	fb_.get();
}

void FastqPatternSource::parseQualCharsFuzzy(Read& r) {
	Scan st{trim5_, 0, -1};
	ReadStr* dst = &r.qual;
	const char* span;
	size_t n;
	while ((n = fb_.peekSpan(span)) > 0) {
		qualChars(r, span, n, st, dst);
		fb_.take(n);
	}
	fb_.get();
}

// One quality character at a time: blanks separate alternates (or are
// refused without them), characters past the 5' trim are converted.
void FastqPatternSource::qualChars(Read& r, const char* s, size_t n, Scan& st, ReadStr*& dst) {
	const bool plain = !solQuals_ && !phred64Quals_;
	for (size_t i = 0; i < n; i++) {
		int c = (uint8_t)s[i];
		if (c == ' ') {
			if (!fuzzy_) wrongQualityFormat(r.name);
			st.trim5 = 0;
			if (st.count > 0) {
				if (++st.alt >= 3) {
					std::cerr << "At most 3 alternate quality strings permitted; offending read: " << r.name
					          << std::endl;
					throw 1;
				}
				dst = &r.altQual[st.alt];
				st.count = 0;
			}
			continue;
		}
		if ((int)st.count >= st.trim5) {
			dst->append((char)(plain ? phred33Char(c) : charToPhred33(c, solQuals_, phred64Quals_)));
		}
		st.count++;
	}
}

void FastqPatternSource::parseQualInts(Read& r) {
	char buf[4096];
	qualToks_.clear();
	tokenizeQualLine(fb_, buf, sizeof(buf), qualToks_);
	for (size_t i = 0; i < qualToks_.size(); i++) {
		int q = 0;
		if (!intFieldToPhred33(qualToks_[i], solQuals_, q)) malformedRecord();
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
		if (qual.empty()) continue;
		if (seq.length() > len) seq.trimBegin(seq.length() - len);
		if (qual.length() > len) qual.trimBegin(qual.length() - len);
		padFront(seq, len, 4);
		padFront(qual, len, '!');
		r.alts++;
	}
}
