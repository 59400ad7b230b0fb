#ifndef TOVRA_WHOLE_NUMBER_H_
#define TOVRA_WHOLE_NUMBER_H_

// Whole-number option values: the whole text must be one base-10 integer
// (an optional sign, then digits, nothing before or after) that fits the
// target type. Shared by the option parsers of all three programs, which
// refuse anything else with a message and status 1.

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>

enum class WholeNumber {
	OK,
	NOT_WHOLE,  // empty, blanks, letters, a fraction, text after the digits
	TOO_SMALL,  // below the smallest value of the type
	TOO_LARGE,  // above the largest value of the type
};

// Parses text into value within [lo, hi]; value is set only when OK.
WholeNumber parseWholeSigned(const char* text, int64_t lo, int64_t hi, int64_t& value);
WholeNumber parseWholeUnsigned(const char* text, uint64_t hi, uint64_t& value);

// The same for any integer type T, within T's range.
template <typename T>
WholeNumber parseWhole(const char* text, T& value) {
	static_assert(std::is_integral<T>::value, "whole numbers are integers");
	if (std::is_signed<T>::value) {
		int64_t v = 0;
		WholeNumber r = parseWholeSigned(text, (int64_t)std::numeric_limits<T>::min(),
		                                 (int64_t)std::numeric_limits<T>::max(), v);
		if (r == WholeNumber::OK) value = (T)v;
		return r;
	}
	uint64_t v = 0;
	WholeNumber r = parseWholeUnsigned(text, (uint64_t)std::numeric_limits<T>::max(), v);
	if (r == WholeNumber::OK) value = (T)v;
	return r;
}

// What is wrong with a refused value, for the message line: "'12abc' is not
// a whole number" or "99999999999 is too large; the largest value is 4294967295".
std::string wholeNumberProblem(const char* text, WholeNumber why, const std::string& smallest,
                               const std::string& largest);

template <typename T>
std::string wholeNumberProblem(const char* text, WholeNumber why) {
	return wholeNumberProblem(text, why, std::to_string(std::numeric_limits<T>::min()),
	                          std::to_string(std::numeric_limits<T>::max()));
}

// An option value that must be a whole number of T within [lower, upper].
// On refusal it prints on err what is wrong with the text (when it is not a
// whole number of T at all), then errmsg, and returns false; the caller adds
// its usage screen and ends the run with status 1.
template <typename T>
bool parseOptionNumber(const char* text, T lower, T upper, const char* errmsg, std::ostream& err,
                       T& value) {
	T v = 0;
	const WholeNumber r = parseWhole<T>(text, v);
	if (r == WholeNumber::OK && v >= lower && v <= upper) {
		value = v;
		return true;
	}
	if (r == WholeNumber::NOT_WHOLE || (r == WholeNumber::TOO_LARGE && upper == std::numeric_limits<T>::max())) {
		err << "Error: " << wholeNumberProblem<T>(text, r) << std::endl;
	}
	err << errmsg << std::endl;
	return false;
}

#endif  // TOVRA_WHOLE_NUMBER_H_
