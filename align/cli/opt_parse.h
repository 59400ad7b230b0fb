#ifndef TOVRA_OPT_PARSE_H_
#define TOVRA_OPT_PARSE_H_

// Converters from option arguments to numbers. Every value must be a whole
// number of its type (a decimal number for the fractional ones), the whole
// text and nothing else; anything else ends the run (message, usage screen,
// throw 1). parseInt and parseInt64 also check a range.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "elist.h"
#include "tokenize.h"
#include "whole_number.h"

// Checked against [lower, upper]; a value outside it prints errmsg.
int parseInt(int lower, int upper, const char* errmsg, const char* arg);
int parseInt(int lower, const char* errmsg, const char* arg);

// The same with 64-bit values and the upper bound INT64_MAX.
int64_t parseInt64(int64_t lower, const char* errmsg, const char* arg);

// Prints "Error: " and what is wrong with an option value, then the usage
// screen, on standard error, and throws 1.
[[noreturn]] void refuseOptionValue(const std::string& problem);

// A decimal number that is the whole text (no blanks, no trailing text),
// finite; false otherwise.
bool parseDecimal(const char* s, double& value);

// One value of type T, without a range check beyond T's own.
template <typename T>
T parse(const char* s) {
	const char* text = s == nullptr ? "" : s;
	if constexpr (std::is_integral<T>::value) {
		T v = 0;
		const WholeNumber r = parseWhole<T>(text, v);
		if (r != WholeNumber::OK) refuseOptionValue(wholeNumberProblem<T>(text, r));
		return v;
	} else {
		double d = 0;
		if (!parseDecimal(text, d)) refuseOptionValue("'" + std::string(text) + "' is not a number");
		return (T)d;
	}
}

// Two values separated by sep; missing or empty fields give 0, extra ones are
// ignored.
template <typename T>
std::pair<T, T> parsePair(const char* str, char sep) {
	std::string s(str == nullptr ? "" : str);
	EList<std::string> ss(9);
	tokenize(s, sep, ss);
	std::pair<T, T> ret((T)0, (T)0);
	if (ss.size() > 0 && !ss[0].empty()) ret.first = parse<T>(ss[0].c_str());
	if (ss.size() > 1 && !ss[1].empty()) ret.second = parse<T>(ss[1].c_str());
	return ret;
}

#endif  // TOVRA_OPT_PARSE_H_
