#ifndef TOVRA_VERSION_H_
#define TOVRA_VERSION_H_

// The release of the three programs and the version block they print.

#include <ostream>

inline constexpr char TOVRA_VERSION[] = "0.1.0-beta";

// The --version text: the program and its release, then where, when and how
// it was built, and the sizes of the basic types.
void printVersionBlock(std::ostream& out, const char* argv0);

#endif  // TOVRA_VERSION_H_
