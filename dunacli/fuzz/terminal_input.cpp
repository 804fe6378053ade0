// The terminal reader compiled for dunacli_terminal_input_fuzz, with a way to
// give it the empty buffer of a program's start before each input (its state
// is the reader's own), and the wake-up pipe of InstallStopSignals without its
// signal handlers (the fuzzer keeps its own).
#include "../src/input.cpp"

#include <cstdlib>

void FreshTerminalInput() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
  g_pos = g_len = 0;
  g_eof = false;
  g_midLine = false;
}
