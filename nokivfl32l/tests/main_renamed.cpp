// The program's state and result functions for the fuzz target, whose own
// entry is the fuzzer's: the program's main() compiled under another name.
#define main nokivfl32l_main
#include "../main.cpp"
#undef main
