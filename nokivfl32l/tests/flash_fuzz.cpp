// Fuzz target: the flasher's controller queries (Get Device ID and the
// feature request, over the fuzzing stand-in of the host IPMI library) and
// the flash sequence over the session library, whose Init Flash reply, status
// records and completion codes come from the input, as does the image file.
// The run's files stay in a private folder; no program can be started (the
// search path is empty and the helper scripts are absent).
//
// Input: [operation][u16 image length; bit 15 pads the image to a block]
// [image][u16 length][the IPMI library's answers][the session library's
// answers: per call a result byte, then its completion code or record]. An
// operation with bit 7 set runs the program's own entry instead, with the
// command line: [operation][u8 n][n bytes: its words, split at blanks] and the
// rest as above; a word naming a path outside the private folder (one holding
// '/'), the endless loop (-tloop) or the Enter prompt (-prompt) drops the
// input.
#include "common/platform/libipmi.h"
#include "nokivfl32l/nokivfl.h"
#include "common/testing/fuzzkit.h"
#include "sim/qzhipm_fuzz/fuzzkordi.h"

#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int nokivfl32l_main(int argc, char** argv);

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0, g_at = 0;
std::string g_dir;

uint8_t take() { return g_at < g_size ? g_data[g_at++] : 0; }
bool more() { return g_at < g_size; }
// A call's result: 0 (success) unless the input says otherwise or has run out.
uint16_t result() { return more() ? uint16_t(take() >= 0xF0) : 1; }
void fill(uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = take();
}

// The command line's words from `n` bytes of the input, the program's name
// first; false when a word is one the target must not run.
bool commandLine(const uint8_t* text, size_t n, std::vector<std::string>* words) {
  words->assign(1, "nokivfl32l");
  std::string word;
  for (size_t i = 0; i <= n; ++i) {
    char c = i < n ? char(text[i]) : ' ';
    if (c != ' ' && c != '\0') {
      word += c;
      continue;
    }
    if (word.empty()) continue;
    if (word.find('/') != std::string::npos || strcasecmp(word.c_str(), "-tloop") == 0 ||
        strcasecmp(word.c_str(), "-prompt") == 0)
      return false;
    words->push_back(word);
    word.clear();
  }
  return true;
}

// Every option flag and value as a fresh start of the program has them; the
// log file an earlier run's -l= opened is closed (by its main) and not used.
void freshOptions() {
  gLogFilePtr = nullptr;
  for (uint32_t* f : {&gLogFileFlag, &gQuietModeFlag, &gAdvHelpFlag, &gXMLOptionFlag, &gNoXMLOptionFlag,
                      &gOrvoDebugONFlag, &gForceFlag, &gHelpFlag, &gInputFlag, &gRevisionFlag, &gVersionFlag,
                      &gNoPresConfigFlag, &gPromptFlag, &gSysIdFlag, &gTloopFlag, &gUpUbootFlag})
    *f = 0;
  std::memset(gLogFileName, 0, sizeof gLogFileName);
  std::snprintf(gInputDataFileName, sizeof gInputDataFileName, "%s/firmimg.vyt", g_dir.c_str());
}

}  // namespace

// The session library double.
extern "C" {
uint16_t LIBIPMI_Create_IPMI20_Session(IPMI20_SESSION_T*, const char*, uint16_t, const char*, const char*, uint8_t,
                                       uint8_t, uint8_t, uint8_t*, uint8_t, uint8_t, uint8_t, const void*, uint32_t,
                                       int) {
  return result();
}
uint16_t IPMICMD_AMIInitFlash(IPMI20_SESSION_T*, uint8_t*, uint8_t* reply, int) {
  uint16_t rc = result();
  if (rc == 0) fill(reply, kInitFlashReplySize);
  return rc;
}
uint16_t LIBIPMI_HL_AMIUpgradeBlock(IPMI20_SESSION_T*, uint8_t*, int) { return result(); }
uint16_t IPMICMD_AMIExitFlash(IPMI20_SESSION_T*, uint8_t*, uint8_t* cc, int) {
  uint16_t rc = result();
  *cc = take();
  return rc;
}
uint16_t IPMICMD_AMIStartFirmwareUpdate(IPMI20_SESSION_T*, uint8_t*, uint8_t* cc, int) {
  uint16_t rc = result();
  *cc = take();
  return rc;
}
uint16_t IPMICMD_AMIGetFirmwareUpdateStatus(IPMI20_SESSION_T*, uint8_t*, uint8_t* status, int) {
  uint16_t rc = result();
  if (rc == 0) fill(status, kUpdateStatusSize);
  return rc;
}
uint16_t IPMICMD_AMIResetCard(IPMI20_SESSION_T*, uint8_t*, uint8_t* cc, int) {
  uint16_t rc = result();
  *cc = take();
  return rc;
}
uint16_t LIBIPMI_CloseSession(IPMI20_SESSION_T*) { return 0; }
}  // extern "C"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzzkit::privateFolder();
  setenv("PATH", (g_dir + "/no-programs").c_str(), 1);
  std::snprintf(gInputDataFileName, sizeof gInputDataFileName, "%s/firmimg.vyt", g_dir.c_str());
  // The progress lines go to the standard output.
  fuzzkit::quietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  size_t at = 1;
  const bool wholeProgram = data[0] & 0x80;
  std::vector<std::string> words;
  if (wholeProgram) {
    size_t n = std::min<size_t>(data[at], size - at - 1);
    if (!commandLine(data + at + 1, n, &words)) return 0;
    at += 1 + n;
    if (size - at < 2) return 0;
  }
  freshOptions();
  // Bit 15 of the length makes the file one whole 64 KiB block (the image's
  // bytes, then zeros), the size of an image the flasher takes.
  const unsigned lengthWord = data[at] | data[at + 1] << 8;
  size_t imageLength = std::min<size_t>((lengthWord & 0x7FFF) % 4097, size - at - 2);
  at += 2;
  std::vector<uint8_t> image(data + at, data + at + imageLength);
  if (lengthWord & 0x8000) image.resize(65536, 0);
  fuzzkit::writeFile(gInputDataFileName, image);
  at += imageLength;
  // Each input starts as a new run: no image copy held from an earlier one.
  (void)LoadImageFile(nullptr);
  size_t kordiLength = 0;
  if (size - at >= 2) {
    kordiLength = std::min<size_t>(size_t(data[at] | data[at + 1] << 8), size - at - 2);
    at += 2;
  }
  kivfuzz_kordi_feed(data + at, kordiLength);
  at += kordiLength;
  g_data = data + at;
  g_size = size - at;
  g_at = 0;
  if (!wholeProgram) {
    gNoXMLOptionFlag = data[0] & 0x10;
    gNoPresConfigFlag = data[0] & 0x20;
    gUpUbootFlag = data[0] & 0x40;
  }

  // The device file of the session retries (and a log file of -l=) is
  // written to the working folder.
  int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0) return 0;
  if (chdir(g_dir.c_str()) != 0) {
    // Nothing runs outside the private folder.
  } else if (wholeProgram) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    (void)nokivfl32l_main(int(words.size()), argv.data());
  } else {
    switch (data[0] % 4) {
      case 0:
        (void)FlashFirmwareImage();
        break;
      case 1:
        (void)ReadFirmwareVersions();
        break;
      case 2:
        (void)ExecuteInventory();
        break;
      default:
        (void)ExecuteInventoryinXML();
        break;
    }
  }
  if (fchdir(back) != 0) abort();
  close(back);
  KordiCleanup();
  if (kivfuzz_kordi_blocks_out() != 0) __builtin_trap();
  return 0;
}
