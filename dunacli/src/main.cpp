/*
 * Starts the program; the exit status is what DunacliMain returns.
 */
#include "src/cmdline.h"

int main(int argc, char** argv) { return DunacliMain(argc, argv); }
