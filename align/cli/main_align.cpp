// Entry of tovra-align: one alignment from the command line, or one per
// line of an argument file given as "-A <file>".

#include "align_entry.h"
#include "arg_file.h"

int main(int argc, const char** argv) { return runWithArgFile(argc, argv, tovra); }
