/*
 * Gives the prompts and the stop menu one buffered view of standard input that a signal or another
 * thread can interrupt. Peek fills the buffer through WaitInput, which polls standard input
 * together with a wake pipe; the signal handler and WakeInput write to that pipe. Waits for other
 * state go through PollPause and its condition variable instead. The buffer and its positions have
 * no lock, so only one thread may read input.
 */
#include "src/input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

std::atomic<int> g_signal{0};
int g_wake[2] = {-1, -1};
std::mutex g_pollMu;
std::condition_variable g_pollWake;

void OnStopSignal(int sig) {
  g_signal.store(sig);
  // write may change errno, which the interrupted code may be about to test.
  int saved = errno;
  // The pipe is non-blocking, so the handler cannot hang on a full pipe, and bytes already in it
  // wake the poll anyway.
  if (g_wake[1] >= 0) {
    char c = 1;
    ssize_t ignored = write(g_wake[1], &c, 1);
    (void)ignored;
  }
  errno = saved;
}

// Buffered standard input shared by the prompts and the menu.
char g_buf[4096];
size_t g_pos = 0, g_len = 0;
bool g_eof = false;
bool g_midLine = false;  // characters of the current line were taken

// Next character without taking it; -1 at end of input or when woken.
int Peek() {
  while (g_pos == g_len) {
    if (g_eof) return -1;
    InputWait w = WaitInput();
    if (w == InputWait::kWoken) return -1;
    if (w == InputWait::kEnd) {
      g_eof = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(g_buf[g_pos]);
}

int Take() {
  int c = Peek();
  if (c >= 0) {
    ++g_pos;
    g_midLine = c != '\n';
  }
  return c;
}

}  // namespace

void InstallStopSignals() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int PendingSignal() { return g_signal.load(); }

void PollPause(int ms) {
  std::unique_lock<std::mutex> lock(g_pollMu);
  // May return early without a wake; callers check their state again in a loop.
  g_pollWake.wait_for(lock, std::chrono::milliseconds(ms));
}

void WakePolls() {
  {
    std::lock_guard<std::mutex> g(g_pollMu);  // a poller between its check and its wait sees the change
  }
  g_pollWake.notify_all();
}

void WakeInput() {
  WakePolls();
  if (g_wake[1] >= 0) {
    char c = 2;
    ssize_t ignored = write(g_wake[1], &c, 1);
    (void)ignored;
  }
}

InputWait WaitInput() {
  if (g_pos < g_len) return InputWait::kReady;
  if (g_eof) return InputWait::kEnd;
  for (;;) {
    // A signal that lands between this test and poll is not lost: its byte in the pipe makes poll
    // return at once.
    if (g_signal.load()) return InputWait::kWoken;
    struct pollfd fds[2] = {{0, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    int n = poll(fds, g_wake[0] >= 0 ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return InputWait::kEnd;
    }
    // Looked at before standard input, and drained so that several wakes count as one.
    if (g_wake[0] >= 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (read(g_wake[0], drain, sizeof drain) > 0) {
      }
      return InputWait::kWoken;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t r = read(0, g_buf, sizeof g_buf);
      if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (r <= 0) {
        g_eof = true;
        return InputWait::kEnd;
      }
      g_pos = 0;
      g_len = size_t(r);
      return InputWait::kReady;
    }
    if (fds[0].revents & POLLNVAL) {
      g_eof = true;
      return InputWait::kEnd;
    }
  }
}

bool InputEnded() { return g_pos == g_len && g_eof; }

bool ReadWord(std::string* word, size_t maxLength) {
  word->clear();
  int c;
  while ((c = Peek()) >= 0 && std::isspace(c)) Take();
  if (c < 0) return false;
  while (word->size() < maxLength && (c = Peek()) >= 0 && !std::isspace(c)) word->push_back(char(Take()));
  return true;
}

bool ReadLine(std::string* line, size_t maxLength) {
  line->clear();
  int c = Peek();
  if (c < 0) return false;
  while ((c = Take()) >= 0 && c != '\n') {
    // Characters past the limit are still taken, so the next read starts on a new line.
    if (line->size() < maxLength) line->push_back(char(c));
  }
  return true;
}

void ClearBuffer() {
  int c;
  // Looks only at characters already buffered, so it does not wait; g_midLine keeps it from
  // dropping a line that has not been started.
  while (g_midLine && g_pos < g_len && (c = Take()) >= 0 && c != '\n') {
  }
}

void String_toupper(std::string& text) {
  for (size_t i = 0; i < text.size() && i < 255; ++i) text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
}

void String_toupper(char* text) {
  for (size_t i = 0; text[i] && i < 255; ++i) text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
}

void SetEcho(bool on) {
  struct termios t;
  if (!isatty(0) || tcgetattr(0, &t) != 0) return;
  if (on)
    t.c_lflag |= ECHO;
  else
    t.c_lflag &= ~tcflag_t(ECHO);
  tcsetattr(0, TCSANOW, &t);
}
