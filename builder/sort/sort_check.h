#ifndef TOVRA_SORT_CHECK_H_
#define TOVRA_SORT_CHECK_H_

// Sanity-mode self-checks of the suffix sorts. They are switched on at run
// time (the builder's sanity option), so they must work in every build; a
// failed check is an internal error, reported and raised like any error.

#include <iostream>

// kind names the checked structure in the message.
inline void selfCheck(bool ok, const char* kind, const char* what, const char* file, int line) {
	if (ok) return;
	std::cerr << "Internal error: " << kind << " self-check failed: " << what << " (" << file << ":"
	          << line << ")" << std::endl;
	throw 1;
}

#define SORT_CHECK(cond) selfCheck((cond), "suffix-sorting", #cond, __FILE__, __LINE__)

#endif  // TOVRA_SORT_CHECK_H_
