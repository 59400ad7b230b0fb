#ifndef TOVRA_QUAL_H_
#define TOVRA_QUAL_H_

// Quality encodings of read files and their conversion to the Phred+33
// characters used everywhere inside the aligner. Every failure writes its
// message to standard error and throws the integer 1.

#include <cstddef>
#include <string>

#include "ds.h"
#include "filebuf.h"
#include "read.h"

// Phred value of a Solexa value: 0 below -10, else
// 10 * log10(1 + 10^(s/10)) rounded half up.
int solexaToPhred(int s);

// One quality character (taken as a signed byte) in the chosen encoding to
// its Phred+33 character.
int charToPhred33(int c, bool solexa, bool phred64);

// charToPhred33 without the reports: -1 for a character it rejects.
int tryCharToPhred33(int c, bool solexa, bool phred64);

// One integer quality (Solexa when solexa is set) to a Phred+33 character,
// capped at 93.
int intToPhred33(int v, bool solexa);

// One field of an integer quality line to its Phred+33 character through
// intToPhred33; false, with q untouched, when the field is not a whole
// number (an optional sign and digits, nothing else), which makes its
// record malformed. Values beyond 32 bits count as the nearest 32-bit value.
bool intFieldToPhred33(const std::string& field, bool solexa, int& q);

// Reads one line (at most len - 1 characters) and appends its blank-
// separated fields to toks; false, leaving toks alone, for an empty line or
// the end of the input.
bool tokenizeQualLine(FileBuf& fb, char* buf, size_t len, EList<std::string>& toks);

// The shared quality-count and quality-format errors, naming the read.
[[noreturn]] void tooFewQualities(const ReadStr& name);
[[noreturn]] void tooManyQualities(const ReadStr& name);
[[noreturn]] void wrongQualityFormat(const ReadStr& name);

// Fast path for a Phred+33 character: returned as it is when valid, else
// charToPhred33 reports the error.
inline int phred33Char(int c) {
	if (c > 32 && c < 128) return c;
	return charToPhred33(c, false, false);
}

#endif  // TOVRA_QUAL_H_
