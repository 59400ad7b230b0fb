/*
 * Range-checked integers go through parseOptionNumber, and a false result prints the usage screen
 * and throws 1. parseDecimal instead returns false and leaves the reaction to its caller.
 */
#include "opt_parse.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "aligner_usage.h"

void refuseOptionValue(const std::string& problem) {
	std::cerr << "Error: " << problem << std::endl;
	printUsage(std::cerr);
	throw 1;
}

bool parseDecimal(const char* s, double& value) {
	// strtod skips leading white space itself, so " 5" has to be refused here.
	if (s == nullptr || *s == '\0' || isspace((unsigned char)*s)) return false;
	char* end = nullptr;
	const double d = strtod(s, &end);
	// "1.5x" fails because end stops at the x; "inf", "nan" and an overflowing "1e999" fail
	// isfinite. On failure value keeps its old content.
	if (end == s || *end != '\0' || !std::isfinite(d)) return false;
	value = d;
	return true;
}

int parseInt(int lower, int upper, const char* errmsg, const char* arg) {
	int v = 0;
	if (parseOptionNumber<int>(arg == nullptr ? "" : arg, lower, upper, errmsg, std::cerr, v)) return v;
	printUsage(std::cerr);
	throw 1;
}

int parseInt(int lower, const char* errmsg, const char* arg) {
	return parseInt(lower, INT32_MAX, errmsg, arg);
}

int64_t parseInt64(int64_t lower, const char* errmsg, const char* arg) {
	int64_t v = 0;
	if (parseOptionNumber<int64_t>(arg == nullptr ? "" : arg, lower, INT64_MAX, errmsg, std::cerr, v)) {
		return v;
	}
	printUsage(std::cerr);
	throw 1;
}
