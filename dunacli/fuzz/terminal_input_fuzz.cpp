// The answers typed at dunacli's prompts and its stop menu: the input is what
// the terminal (here a pipe as the standard input) delivers before it ends,
// read as the prompts read it: words, lines, the rest of a line dropped. The
// reader's buffer starts empty for each input, as at a program's start
// (terminal_input.cpp).
//
// Input: [the prompts' order: two bits per read, word / line / the rest of
// the line dropped (every other time with a wake-up, as the eject watcher
// gives) / the text in upper case][the terminal's bytes]
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "src/input.h"

void FreshTerminalInput();

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // All of it fits the pipe before any read.
  if (size < 1 || size > 60000) return 0;
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return 0;
  for (size_t done = 1; done < size;) {
    ssize_t n = write(p[1], data + done, size - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  close(p[1]);
  int saved = dup(0);
  if (saved < 0 || dup2(p[0], 0) != 0) std::abort();
  close(p[0]);
  FreshTerminalInput();

  const uint8_t order = data[0];
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    switch ((order >> (2 * (i % 4))) & 3) {
      case 0: {
        const size_t most = i & 1 ? 63 : 1023;
        if (!ReadWord(&text, most)) break;
        check(!text.empty() && text.size() <= most);
        for (char c : text) check(!std::isspace(static_cast<unsigned char>(c)));
        continue;
      }
      case 1: {
        const size_t most = i & 1 ? 127 : 254;
        if (!ReadLine(&text, most)) break;
        check(text.size() <= most && text.find('\n') == std::string::npos);
        continue;
      }
      case 2:
        ClearBuffer();
        if (i & 2) WakeInput();
        if (WaitInput() == InputWait::kEnd) break;
        continue;
      default:
        String_toupper(text);
        SetEcho(i & 1);
        if (!ReadWord(&text, 31)) break;
        continue;
    }
    break;
  }
  // What the prompts left is read to the end (a read a wake-up cut short is
  // tried again), and then the terminal has ended.
  for (int woken = 0; !InputEnded(); ++woken) {
    check(woken < 2);
    while (ReadLine(&text, 4096)) check(text.size() <= 4096);
  }
  check(!ReadWord(&text, 10));

  if (dup2(saved, 0) != 0) std::abort();
  close(saved);
  return 0;
}
