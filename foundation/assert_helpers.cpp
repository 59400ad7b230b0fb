/*
 * Searches a character set on behalf of assert_in and reports a miss, and instantiates the range
 * check for int and float.
 */
#include "assert_helpers.h"

void assert_in2(char c, const char* set, const char* file, int line) {
	// A zero c fails, since the terminator is never compared.
	for (const char* p = set; *p != '\0'; ++p) {
		if (*p == c) return;
	}
	std::cout << "assert_in: (" << c << ") not in  (" << set << ")" << std::endl;
	std::cout << file << ":" << line << std::endl;
	assert(0);
	(void)file;
	(void)line;
}

template void assert_range_helper<int>(const int&, const int&, const int&, const char*, int);
template void assert_range_helper<float>(const float&, const float&, const float&, const char*, int);
