// Entry of tovra-align: one alignment from the command line, or one per
// line of an argument file given as "-A <file>".

#include "align_arg_file.h"
#include "align_entry.h"

int main(int argc, const char** argv) { return runArgFile(argc, argv, tovra); }
