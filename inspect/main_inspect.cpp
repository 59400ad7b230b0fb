/*
 * Hands the command line to inspectMain and returns its result.
 */
#include "tovra_inspect.h"

int main(int argc, char** argv) { return inspectMain(argc, argv); }
