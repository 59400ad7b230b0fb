#include "opt_parse.h"

#include <cstdlib>
#include <iostream>

#include "aligner_usage.h"

// The message and the usage screen on standard error, then the run ends.
static void refuse(const char* errmsg) {
	std::cerr << errmsg << std::endl;
	printUsage(std::cerr);
	throw 1;
}

int parseInt(int lower, int upper, const char* errmsg, const char* arg) {
	long l = strtol(arg == nullptr ? "" : arg, nullptr, 10);
	if (l < (long)lower || l > (long)upper) refuse(errmsg);
	return (int)l;
}

int parseInt(int lower, const char* errmsg, const char* arg) {
	return parseInt(lower, INT32_MAX, errmsg, arg);
}

int64_t parseInt64(int64_t lower, const char* errmsg, const char* arg) {
	long long l = strtoll(arg == nullptr ? "" : arg, nullptr, 10);
	if ((int64_t)l < lower) refuse(errmsg);
	return (int64_t)l;
}
