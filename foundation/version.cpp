/*
 * Writes the version block to the caller's stream as one chain of insertions, from texts fixed
 * when this source is compiled; a macro the build system leaves undefined gets its default here
 * first.
 */
#include "version.h"

#include <sys/types.h>

// Build-time descriptions; the build system may define them, otherwise the
// compiler's own texts stand in.
#ifndef TOVRA_BUILD_HOST
#define TOVRA_BUILD_HOST "(unknown host)"
#endif
#ifndef TOVRA_BUILD_TIME
#define TOVRA_BUILD_TIME __DATE__ " " __TIME__
#endif
#ifndef TOVRA_COMPILER
#define TOVRA_COMPILER __VERSION__
#endif
#ifndef TOVRA_COMPILE_OPTIONS
#ifdef NDEBUG
// Without a definition from the build, NDEBUG alone picks this text, so a build with other flags
// must define the macro itself.
#define TOVRA_COMPILE_OPTIONS "-O3 -DNDEBUG"
#else
#define TOVRA_COMPILE_OPTIONS "-O1 -g -fsanitize=address,undefined"
#endif
#endif

void printVersionBlock(std::ostream& out, const char* argv0) {
	out << argv0 << " version " << TOVRA_VERSION << std::endl
	    << "64-bit" << std::endl
	    << "Built on " << TOVRA_BUILD_HOST << std::endl
	    << TOVRA_BUILD_TIME << std::endl
	    << "Compiler: " << TOVRA_COMPILER << std::endl
	    << "Options: " << TOVRA_COMPILE_OPTIONS << std::endl
	    << "Sizeof {int, long, long long, void*, size_t, off_t}: {" << sizeof(int) << ", "
	    << sizeof(long) << ", " << sizeof(long long) << ", " << sizeof(void*) << ", "
	    << sizeof(size_t) << ", " << sizeof(off_t) << "}" << std::endl;
}
