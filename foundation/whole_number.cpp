#include "whole_number.h"

// Splits text into its sign and the magnitude of its digits; false unless
// the text is exactly an optional sign and one or more digits. A magnitude
// past 64 bits sets overflow (the digits are still all checked).
static bool splitWhole(const char* text, bool& negative, uint64_t& magnitude, bool& overflow) {
	negative = false;
	magnitude = 0;
	overflow = false;
	if (text == nullptr) return false;
	const char* p = text;
	if (*p == '+' || *p == '-') negative = *p++ == '-';
	if (*p == '\0') return false;
	for (; *p != '\0'; p++) {
		if (*p < '0' || *p > '9') return false;
		const uint64_t d = (uint64_t)(*p - '0');
		if (magnitude > (UINT64_MAX - d) / 10) overflow = true;
		if (!overflow) magnitude = magnitude * 10 + d;
	}
	return true;
}

WholeNumber parseWholeSigned(const char* text, int64_t lo, int64_t hi, int64_t& value) {
	bool negative = false, overflow = false;
	uint64_t m = 0;
	if (!splitWhole(text, negative, m, overflow)) return WholeNumber::NOT_WHOLE;
	if (negative && m == 0) negative = false;  // "-0" is 0
	if (negative) {
		// -m is representable only for m <= 2^63.
		if (overflow || m > (uint64_t)INT64_MAX + 1) return WholeNumber::TOO_SMALL;
		const int64_t v = m == (uint64_t)INT64_MAX + 1 ? INT64_MIN : -(int64_t)m;
		if (v < lo) return WholeNumber::TOO_SMALL;
		if (v > hi) return WholeNumber::TOO_LARGE;
		value = v;
		return WholeNumber::OK;
	}
	if (overflow || m > (uint64_t)INT64_MAX || (int64_t)m > hi) return WholeNumber::TOO_LARGE;
	if ((int64_t)m < lo) return WholeNumber::TOO_SMALL;
	value = (int64_t)m;
	return WholeNumber::OK;
}

WholeNumber parseWholeUnsigned(const char* text, uint64_t hi, uint64_t& value) {
	bool negative = false, overflow = false;
	uint64_t m = 0;
	if (!splitWhole(text, negative, m, overflow)) return WholeNumber::NOT_WHOLE;
	if (negative && m != 0) return WholeNumber::TOO_SMALL;
	if (overflow || m > hi) return WholeNumber::TOO_LARGE;
	value = m;
	return WholeNumber::OK;
}

std::string wholeNumberProblem(const char* text, WholeNumber why, const std::string& smallest,
                               const std::string& largest) {
	const std::string t = text == nullptr ? "" : text;
	switch (why) {
		case WholeNumber::TOO_SMALL: return t + " is too small; the smallest value is " + smallest;
		case WholeNumber::TOO_LARGE: return t + " is too large; the largest value is " + largest;
		default: return "'" + t + "' is not a whole number";
	}
}
