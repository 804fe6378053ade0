// Shared routines of the firmware update, controller control, log and
// certificate handlers of the legacy shell.
#pragma once

#include <cstdint>
#include <string>

namespace kivlegacy {

// A whole word as a number: decimal, 0x-hexadecimal or 0-octal (a sign is
// allowed). False for an empty word or one with anything after the number.
bool spadmReadNumber(const char* text, long* out);
// The same with blanks allowed around the number (firmware replies).
bool spadmReadNumberTrimmed(const std::string& text, long* out);

// "\r", the given number of blanks, "\r".
std::string spadmClearLine(int blanks);
// Shows a clearing line of that width at class 1.
void spadmShowClearLine(int blanks);

// The paging prompt: "[more]", one character from standard input. False
// when the user typed "q" or "Q" (the listing ends), true otherwise (also
// at the end of input).
bool spadmPagePrompt();

// The firmware text-command exchange: sends the text, reports a library
// status with its text or the reply (and a firmware status) and returns
// the status.
int spadmSendAndReport(const char* command);

// The client identity ("kivadm_LINUX"), extended by "_" and the text when
// one is given, cut to at most 22 characters.
std::string spadmClientIdentity(const char* extension);

// A request of one text command into a fresh reply buffer.
struct SpadmExchange {
  int library = 0;   // library status (0: it reached the firmware)
  int firmware = 0;  // the firmware's status word
  char reply[4096];
};
void spadmExchange(const char* command, SpadmExchange* out);

// The image name check of fwupdate -p: 0 when the file's base name is the
// platform's image name, else 255 after a message.
int verifyFwupdFilename(const char* fileName);
// fwupdate -S: not built on this system (255).
int fwupdStatusPoll();

}  // namespace kivlegacy
