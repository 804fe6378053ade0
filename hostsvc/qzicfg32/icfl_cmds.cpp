// Fault thresholds and the master user's password. A password is never
// printed: bad words that name a password parameter are reported by the name.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "hostsvc/qzicfg32/qzicfg32.h"
#include "common/platform/qzicfl.h"
#include "hostsvc/registry/cmdargs.h"

namespace {

// Turns two commands into calls of the ICFL library: one clears the fault thresholds, the other
// sets the master user's password. Both handlers answer help first, validate the words next and
// reach the library last. The password handler checks presence and length, then passes plain text
// straight on, or decodes encoded text into buffers that it wipes and frees once the library call
// has returned. Its help texts live in shared buffers that must be filled before the help table is
// used.
const UVCmdParamDesc kThresholdParams[] = {
    {"inifile", SMNATIVE_STRING, 0, "ini file name, default is qzisdy32.ini"},
    {"reboot", SMNATIVE_BOOLN, 0, "system will be rebooted if TRUE, default is FALSE"}};
const UVCmdHelpDesc kThresholdHelp = {
    "resets the thresholds stored in the BMC .\n",
    "and clears the INI file settings. provides option to reboot after the BMC is reset.\n", kThresholdParams, 2};

char gNewPwHelp[128];
char gOldPwHelp[128];
const UVCmdParamDesc kPwParams[] = {{"newpw", SMNATIVE_STRING, 0, gNewPwHelp},
                                    {"oldpw", SMNATIVE_STRING, 0, gOldPwHelp},
                                    {"encoded", SMNATIVE_BOOLN, 0, "new password is encoded"}};
const UVCmdHelpDesc kPwHelp = {"Sets password for master user",
                               "This command allows you to set the password for the master user.\n"
                               "If old password is specified, the master user must exist and\n"
                               "the old password must match the current password for the master user.\n"
                               "If old password is not specified, the master user must not exist or\n"
                               "the current password for the master user must be the default password.",
                               kPwParams, 3};

const uint32_t kPlainMax = 255;
// Compared with the text as typed, so it counts the "0x" prefix and both digits of each byte, not
// the decoded length.
const uint32_t kEncodedMax = 514;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast matters: tolower is undefined for a negative char other than EOF, which a byte above
  // 127 can be.
  c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes "0x" and pairs of hexadecimal digits into NUL-ended bytes. Refused:
// no digits, an odd length, a non-digit, or a zero byte (which would cut the
// password short).
bool Decode(const char* text, char** out) {
  size_t len = strlen(text);
  // Four characters are the prefix and one digit pair, so "0x" alone is refused here.
  if (len < 4 || len % 2 != 0 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  size_t n = (len - 2) / 2;
  char* bytes = static_cast<char*>(SMAllocMem(static_cast<uint32_t>(n + 1)));
  if (bytes == nullptr) return false;
  for (size_t i = 0; i < n; i++) {
    // Pair i starts at text[2 + 2 * i]. For "0x4142", n is 2: the first pair gives 4 * 16 + 1 = 65
    // ('A') and the second gives 66 ('B').
    int hi = HexDigit(text[2 + 2 * i]), lo = HexDigit(text[3 + 2 * i]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
      memset(bytes, 0, n + 1);
      SMFreeMem(bytes);
      return false;
    }
    bytes[i] = static_cast<char>(hi * 16 + lo);
  }
  bytes[n] = '\0';
  *out = bytes;
  return true;
}

void Wipe(char* p) {
  if (p == nullptr) return;
  // Writing through volatile keeps the compiler from dropping the stores as dead before the free.
  // The loop stops at the first NUL, which covers the whole password because Decode refuses zero
  // bytes.
  volatile char* v = p;
  while (*v) *v++ = 0;
  SMFreeMem(p);
}

// Prints the closing line after any specific message and hands the status back, so that a caller
// can report and return in one statement.
int32_t Failed(UVCmdControl* pCtl, int32_t st) {
  UVCmdErrf(pCtl, "Password setting failed\n");
  return st;
}

}  // namespace

int32_t CMDClearFaultThresholds(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kThresholdHelp)) return 0;
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &kThresholdHelp)) return -1;
  const char* ini = ArgText(argc, argv, "inifile");
  // reboot is accepted and not used: the library call takes only the file.
  return ICFLClearFaultThresholds(ini ? ini : "qzisdy32.ini");
}

int32_t CMDSetMasterUserPswd(UVCmdControl* pCtl, int32_t argc, char** argv) {
  // kPwParams points at these two buffers, which are empty until now, so they are filled before
  // the help call and the validation that use the table.
  sprintf_s(gNewPwHelp, sizeof gNewPwHelp, "new password (required); maximum length is %u", kPlainMax);
  sprintf_s(gOldPwHelp, sizeof gOldPwHelp, "old password (required); maximum length is %u", kPlainMax);
  if (UVCmdPrintHelpCmdParamList(pCtl, &kPwHelp)) return 0;
  static const char* const kSecrets[] = {"newpw", "oldpw"};
  if (!UVCmdValidateInputParameterSecret(pCtl, argc, argv, &kPwHelp, kSecrets, 2)) return Failed(pCtl, 271);
  bool encoded = ArgBool(argc, argv, "encoded", false);
  // The one limit serves both passwords, since encoded applies to the old password as well as the
  // new one.
  size_t limit = encoded ? kEncodedMax : kPlainMax;
  const char* newPw = ArgText(argc, argv, "newpw");
  if (newPw == nullptr) return Failed(pCtl, 271);
  if (newPw[0] == '\0') {
    UVCmdErrf(pCtl, "Error! New password must be specified\n");
    return Failed(pCtl, 271);
  }
  if (strlen(newPw) > limit) {
    UVCmdErrf(pCtl, "Error! New password too long; maximum length is %u\n", kPlainMax);
    return Failed(pCtl, 271);
  }
  const char* oldPw = ArgText(argc, argv, "oldpw");
  // An empty old password counts as not given, so the library gets null for it.
  if (oldPw != nullptr && oldPw[0] == '\0') oldPw = nullptr;
  if (oldPw != nullptr && strlen(oldPw) > limit) {
    UVCmdErrf(pCtl, "Error! Old password too long; maximum length is %u\n", kPlainMax);
    return Failed(pCtl, 271);
  }
  // Plain text is passed on directly from the argument words; no copy is made, so there is nothing
  // to wipe.
  if (!encoded) {
    int32_t st = ICFLSetMasterPswd(newPw, oldPw);
    return st == 0 ? 0 : Failed(pCtl, st);
  }
  char* newBytes = nullptr;
  // Stays null when no old password was given; Wipe accepts that.
  char* oldBytes = nullptr;
  if (!Decode(newPw, &newBytes)) {
    UVCmdErrf(pCtl, "Error! new password improperly encoded\n");
    return Failed(pCtl, 271);
  }
  if (oldPw != nullptr && !Decode(oldPw, &oldBytes)) {
    // The new password is already decoded at this point and has to be wiped on this exit too.
    Wipe(newBytes);
    UVCmdErrf(pCtl, "Error! old password improperly encoded\n");
    return Failed(pCtl, 271);
  }
  int32_t st = ICFLSetMasterPswd(newBytes, oldBytes);
  Wipe(newBytes);
  Wipe(oldBytes);
  return st == 0 ? 0 : Failed(pCtl, st);
}
