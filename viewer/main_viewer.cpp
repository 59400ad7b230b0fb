/*
 * Hands the command line to inspectMain and returns its result as the exit status.
 */
#include "view_driver.h"

int main(int argc, char** argv) { return inspectMain(argc, argv); }
