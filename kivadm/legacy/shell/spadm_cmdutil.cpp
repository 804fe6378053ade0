// Shared routines of the firmware update, controller control, log and
// certificate handlers.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "legacy/shell/spadm.h"
#include "legacy/shell/spadm_handlers.h"

namespace kivlegacy {

// Takes the whole string or nothing, with the base chosen by prefix: "0x10" gives 16, "010" gives
// 8 and "12k" fails. On failure *out keeps its old value.
bool spadmReadNumber(const char* text, long* out) {
  if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a stale error would reject a good
  // number.
  errno = 0;
  long v = std::strtol(text, &end, 0);
  if (end == text || *end != '\0' || errno != 0) return false;
  *out = v;
  return true;
}

// Blanks inside the number still fail, and all-blank text becomes empty and is refused.
bool spadmReadNumberTrimmed(const std::string& text, long* out) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return spadmReadNumber(text.substr(a, b - a).c_str(), out);
}

std::string spadmClearLine(int blanks) { return "\r" + std::string(static_cast<size_t>(blanks), ' ') + "\r"; }

void spadmShowClearLine(int blanks) { spadm_msg(SPADM_MSG_OUT, spadmClearLine(blanks).c_str()); }

bool spadmPagePrompt() {
  spadm_msg(SPADM_MSG_OUT, "[more]");
  // End of input is neither q nor Q, so it counts as going on.
  int c = std::fgetc(stdin);
  if (c == 'q' || c == 'Q') {
    spadm_msg(SPADM_MSG_OUT, "\r       ");
    return false;
  }
  spadm_msg(SPADM_MSG_OUT, "\r");
  return true;
}

void spadmExchange(const char* command, SpadmExchange* out) {
  std::memset(out->reply, 0, sizeof out->reply);
  out->firmware = 0;
  out->library = send_rec_cmd(command, out->reply, &out->firmware);
}

int spadmSendAndReport(const char* command) {
  SpadmExchange x;
  spadmExchange(command, &x);
  // The firmware status is looked at only when the library call succeeded.
  if (x.library != 0) return spadm_tp_err_msg(x.library);
  return spadm_cmd_exit_msg(x.firmware, x.reply);
}

std::string spadmClientIdentity(const char* extension) {
  char uid[64];
  spadm_getuid(uid);
  std::string id = uid;
  if (extension) id += std::string("_") + extension;
  // The extension is cut first: a 20-character uid with "ab" makes 23 characters and loses the b.
  if (id.size() > 22) id.resize(22);
  return id;
}

}  // namespace kivlegacy
