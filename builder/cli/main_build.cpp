// Entry of tovra-build: one build from the command line, or one per line
// of an argument file given as "-A <file>".

#include "alphabet.h"
#include "arg_file.h"
#include "builder_run.h"
#include "registered_files.h"

int main(int argc, const char** argv) {
	// The sanity checks walk the built index; the table path of occurrence
	// counting needs the count tables filled first.
	initializeCntLut();
	// Each line of an argument file is its own run: a failed line removes
	// only the files that it wrote.
	return runWithArgFile(argc, argv, tovra_build, clearFilesWritten);
}
