#ifndef TOVRA_OPT_PARSE_H_
#define TOVRA_OPT_PARSE_H_

// Converters from option arguments to numbers. parseInt and parseInt64 check
// a range and end the run (message, usage screen, throw 1) when the value is
// outside it; parse and parsePair convert without any check.

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

#include "elist.h"
#include "tokenize.h"

// strtol conversion checked against [lower, upper]; text after the number is
// ignored and text without a number converts to 0.
int parseInt(int lower, int upper, const char* errmsg, const char* arg);
int parseInt(int lower, const char* errmsg, const char* arg);

// The same with 64-bit values and the upper bound INT64_MAX (a larger value
// saturates there and is accepted).
int64_t parseInt64(int64_t lower, const char* errmsg, const char* arg);

// Formatted stream extraction of one value; 0 when the text holds no number.
template <typename T>
T parse(const char* s) {
	T tmp = 0;
	std::istringstream ss(s == nullptr ? "" : s);
	ss >> tmp;
	return tmp;
}

// Two values separated by sep; missing fields give 0, extra ones are ignored.
template <typename T>
std::pair<T, T> parsePair(const char* str, char sep) {
	std::string s(str == nullptr ? "" : str);
	EList<std::string> ss(9);
	tokenize(s, sep, ss);
	std::pair<T, T> ret((T)0, (T)0);
	if (ss.size() > 0) ret.first = parse<T>(ss[0].c_str());
	if (ss.size() > 1) ret.second = parse<T>(ss[1].c_str());
	return ret;
}

#endif  // TOVRA_OPT_PARSE_H_
