/*
 * Converts quality values from characters or integers to Phred+33. Characters go through
 * tryCharToPhred33, whose -1 is turned into a message and an exception by charToPhred33; integer
 * fields are parsed, clamped and passed to intToPhred33. Both routes share one Solexa table,
 * filled on first use.
 */
#include "qual.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "tokenize.h"
#include "whole_number.h"

int solexaToPhred(int s) {
	if (s < -10) return 0;
	// The rule is the identity from 10 up; large values would overflow pow.
	if (s > 255) return s;
	// For s = 0 this is 10 * log10(2), about 3.01, giving 3; for s = 10 it is about 10.41, giving
	// 10.
	double p = 10.0 * std::log10(1.0 + std::pow(10.0, s / 10.0));
	return (int)std::floor(p + 0.5);
}

namespace {

// solexaToPhred for s = -10..255, indexed by s + 10.
struct SolexaTable {
	// 266 entries: -10 lands at index 0 and 255 at index 265.
	int v[266];
	SolexaTable() {
		for (int i = 0; i < 266; i++) v[i] = solexaToPhred(i - 10);
	}
	int operator()(int s) const {
		if (s < -10) return 0;
		if (s > 255) return solexaToPhred(s);
		return v[s + 10];
	}
};

const SolexaTable& solexaTable() {
	// A function-local static is initialised once, even when several threads arrive together.
	static const SolexaTable t;
	return t;
}

}  // namespace

int tryCharToPhred33(int c, bool solexa, bool phred64) {
	// Bytes from 128 up become negative, so both Phred encodings reject them, while the Solexa
	// branch maps them to quality 0.
	c = (int)(signed char)c;
	if (c == ' ') return -1;
	if (solexa) return 33 + solexaTable()(c - 64);
	// Subtracting 31 removes the 64 offset and adds 33: 'h' (104) becomes 'I' (73), quality 40.
	if (phred64) return c < 64 ? -1 : c - 31;
	return c < 33 ? -1 : c;
}

int charToPhred33(int c, bool solexa, bool phred64) {
	int q = tryCharToPhred33(c, solexa, phred64);
	if (q >= 0) return q;
	// Narrowed again so that the message shows the value that was tested.
	c = (int)(signed char)c;
	if (c == ' ') {
		std::cerr << "Saw a space but expected an ASCII-encoded quality value." << std::endl
		          << "Are quality values formatted as integers?  If so, try --integer-quals." << std::endl;
	} else if (phred64) {
		std::cerr << "Saw ASCII character " << c << " but expected 64-based Phred qual." << std::endl
		          << "Try not specifying --solexa1.3-quals/--phred64-quals." << std::endl;
	} else {
		std::cerr << "Saw ASCII character " << c << " but expected 33-based Phred qual." << std::endl;
	}
	throw 1;
}

int intToPhred33(int v, bool solexa) {
	int p = solexa ? solexaTable()(v) : v;
	// 93 + 33 is 126, the last printable ASCII character.
	if (p > 93) p = 93;
	// Only plain Phred input can get here negative, since the Solexa conversion never goes below
	// 0.
	if (p < 0) {
		std::cerr << "Saw negative Phred quality " << p << "." << std::endl;
		throw 1;
	}
	return p + 33;
}

bool intFieldToPhred33(const std::string& field, bool solexa, int& q) {
	int v = 0;
	switch (parseWhole<int>(field.c_str(), v)) {
		case WholeNumber::OK: break;
		// Clamped values then follow the normal rules: a huge one is capped at 93, a hugely
		// negative one is 0 as Solexa and an error as Phred.
		case WholeNumber::TOO_SMALL: v = std::numeric_limits<int>::min(); break;
		case WholeNumber::TOO_LARGE: v = std::numeric_limits<int>::max(); break;
		case WholeNumber::NOT_WHOLE: return false;
	}
	q = intToPhred33(v, solexa);
	return true;
}

bool tokenizeQualLine(FileBuf& fb, char* buf, size_t len, EList<std::string>& toks) {
	size_t n = fb.gets(buf, len);
	if (n == 0) return false;
	tokenize(std::string(buf, n), " ", toks);
	return true;
}

void tooFewQualities(const ReadStr& name) {
	std::cerr << "Error: Read " << name << " has more read characters than quality values." << std::endl;
	throw 1;
}

void tooManyQualities(const ReadStr& name) {
	std::cerr << "Error: Read " << name << " has more quality values than read characters." << std::endl;
	throw 1;
}

void wrongQualityFormat(const ReadStr& name) {
	std::cerr << "Error: Encountered one or more spaces while parsing the quality string for read "
	          << name << ".  If this is a FASTQ file with integer (non-ASCII-encoded) qualities, try "
	          << "re-running with the --integer-quals option." << std::endl;
	throw 1;
}
