// Standard input for the prompts and the stop menu, and the stop requests
// (SIGINT, SIGTERM, SIGHUP) that may interrupt a wait for it.
#pragma once

#include <string>

// Installs the handlers: a signal only records itself and wakes a waiter.
void InstallStopSignals();
// The signal that asked the run to stop, 0 when none.
int PendingSignal();
// Wakes a thread waiting in WaitInput or PollPause (from any thread).
void WakeInput();
// Wakes the threads waiting in PollPause only (from any thread).
void WakePolls();
// One round of a poll for a state another thread changes (a medium ending, an
// eject): returns after `ms` milliseconds at the most, early on WakePolls.
// Unlike the program's fixed pauses it is a wait on a condition, not a sleep,
// so a test that records the sleeps (and skips them) still sees it wait.
void PollPause(int ms);

enum class InputWait { kReady, kEnd, kWoken };
// Waits until a character can be read, input ended, or WakeInput/a signal.
InputWait WaitInput();
// True once standard input has ended.
bool InputEnded();

// One word (whitespace skipped before it), at most maxLength characters; a
// longer word's rest stays pending. False at end of input.
bool ReadWord(std::string* word, size_t maxLength);
// One line without its end, at most maxLength characters (the rest of a
// longer line is discarded). False at end of input.
bool ReadLine(std::string* line, size_t maxLength);
// Discards the rest of the pending input line.
void ClearBuffer();
// Upper case in place (at most 255 characters).
void String_toupper(std::string& text);
void String_toupper(char* text);
// Turns terminal echo off or on again (when standard input is a terminal).
void SetEcho(bool on);
