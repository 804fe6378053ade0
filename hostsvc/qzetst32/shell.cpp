// Shell helpers of qzetst32: the data-manager readiness waits, the framed test
// output, the hexadecimal dump text and the dirlist placeholder.
#include <cstdarg>
#include <cstring>
#include <string>

#include "common/byteorder.h"
#include "hostsvc/qzetst32/qzetst32.h"

const char kDMConnectFailed[] = "Failed to connect to Data Manager, try later\n";

// Takes over the list and frees it, so the caller may not use the pointer afterwards. The list is
// a little-endian 32-bit count followed by that many 32-bit ids, the first at offset 4 and the
// second at offset 8. A null list gives an empty vector.
std::vector<uint32_t> DTTakeOIDList(void* list) {
  std::vector<uint32_t> v;
  if (list == nullptr) return v;
  const uint8_t* b = static_cast<const uint8_t*>(list);
  uint32_t n = wire::getLe32(b);
  v.reserve(n);
  for (uint32_t i = 0; i < n; i++) v.push_back(wire::getLe32(b + 4 + 4 * static_cast<size_t>(i)));
  SMILFreeGeneric(list);
  return v;
}

// A parameter that can't be read counts as 0. For the timeout this means a single query without a
// wait.
void DTReadSmilWait(int32_t argc, char** argv, int32_t* pTimeout, int32_t* pPing) {
  if (SMNVPUTF8ToTypeValue(argc, argv, "smiltimeout", 1, pTimeout, 4, SM_VTYPE_S32) != 0) *pTimeout = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, "smilping", 1, pPing, 4, SM_VTYPE_S32) != 0) *pPing = 0;
}

// One rule for both waits: ask once; then, unless the timeout is 0, pause by
// the interval and ask again until ready, exiting, or (positive timeout) the
// next pause would pass the timeout. A negative ping counts as 0.
static int16_t WaitForDataManager(UVCmdControl* pCtl, int32_t timeoutMs, int32_t pingMs) {
  int16_t ready = SMILIsDataManagerReady();
  if (ready || timeoutMs == 0) return ready;
  if (pingMs < 0) pingMs = 0;
  int64_t interval;
  if (timeoutMs < 0)
    interval = DTForeverPingMs();
  else
    interval = (pingMs != 0 && pingMs < timeoutMs) ? pingMs : timeoutMs;
  if (pCtl) UVCmdErrf(pCtl, "Trying to connect to Data Manager...");
  for (int64_t waited = 1;; waited++) {
    UVCmdModExitListenerPause(static_cast<uint32_t>(interval));
    ready = SMILIsDataManagerReady();
    if (ready || UVCmdIsModuleExiting()) break;
    // The test looks one pause ahead, so the wait never plans to pass the timeout. With a timeout
    // of 10000 and a ping of 3000 it pauses three times, as a fourth would reach 12000. Without a
    // usable ping the interval is the whole timeout and there is one pause. The product is 64 bits
    // wide and can't overflow.
    if (timeoutMs > 0 && (waited + 1) * interval > timeoutMs) break;
  }
  if (pCtl) UVCmdErrf(pCtl, "\n");
  return ready;
}

// Without a control block the wait writes no progress text.
int16_t DTModIsDataManagerReady(int32_t timeoutMs, int32_t pingMs) {
  return WaitForDataManager(nullptr, timeoutMs, pingMs);
}

int32_t UVCmdIsDataManagerReady(UVCmdControl* pCtl, int32_t argc, char** argv) {
  int32_t t = 0, p = 0;
  DTReadSmilWait(argc, argv, &t, &p);
  if (WaitForDataManager(pCtl, t, p)) return 0;
  UVCmdErrf(pCtl, "%s", kDMConnectFailed);
  return 3;
}

int32_t ProcHelpRequest_ValidateInput_CheckDataManager(UVCmdControl* pCtl, int32_t argc, char** argv,
                                                       const UVCmdHelpDesc* pHelp, int32_t* pStatus) {
  // Returns 1 only if the command should go on. On 0 the caller ends with the status: 0 after help
  // was printed, 271 for invalid input, 3 if the data manager isn't ready.
  int32_t st;
  int32_t goOn = 0;
  if (UVCmdPrintHelpCmdParamList(pCtl, pHelp)) {
    st = 0;
  } else if (!UVCmdValidateInputParameter(pCtl, argc, argv, pHelp)) {
    st = 271;
  } else {
    st = UVCmdIsDataManagerReady(pCtl, argc, argv);
    goOn = st == 0 ? 1 : 0;
  }
  if (pStatus) *pStatus = st;
  return goOn;
}

// ---- framed test output ----

FILE* FTestDataInit(FTestData* pFT, UVCmdControl* pCtl) {
  if (pFT == nullptr) return nullptr;
  pFT->column = 0;
  pFT->flags = 0;
  pFT->out = (pCtl && pCtl->pOutStream) ? pCtl->pOutStream : stdout;
  return pFT->out;
}

static int32_t FTestWrite(FTestData* pFT, const char* fmt, va_list ap) {
  if (pFT == nullptr || fmt == nullptr || pFT->out == nullptr) return 0;
  char buf[2048];
  int n = SMvsnprintf(buf, sizeof buf, fmt, ap);
  if (n <= 0) return 0;
  // The length is taken from the buffer and not from n, so it can't go past what the buffer holds.
  size_t len = strnlen(buf, sizeof buf);
  if (pFT->flags & FTEST_FLAG_RAW) {
    fputs(buf, pFT->out);
    fflush(pFT->out);
    // Raw mode holds for one write, without wrapping, and leaves the column at 0.
    pFT->flags &= ~static_cast<uint32_t>(FTEST_FLAG_RAW);
    pFT->column = 0;
    return 1;
  }
  size_t sum = len + pFT->column;
  // Text that is too long with its line breaks is dropped whole, not cut. From column 0, 2019
  // characters still pass and 2020 don't: 2020 + 29 is over 2048.
  if (sum + sum / 68 > sizeof buf) return 0;
  std::string text;
  text.reserve(sum + sum / 66 + 1);
  uint32_t col = pFT->column;
  for (size_t i = 0; i < len; i++) {
    if (buf[i] == '\n') {
      text += '\n';
      col = 0;
      continue;
    }
    // The break comes before the next character, not after the 66th, so a text of exactly 66 stays
    // on one line and the column never exceeds 66.
    if (col >= 66) {
      text += '\n';
      col = 0;
    }
    text += buf[i];
    col++;
  }
  fputs(text.c_str(), pFT->out);
  fflush(pFT->out);
  pFT->column = col;
  return 1;
}

int32_t FTestOutf(FTestData* pFT, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int32_t r = FTestWrite(pFT, fmt, ap);
  va_end(ap);
  return r;
}

int32_t FTestBeginOutf(FTestData* pFT, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int32_t r = FTestWrite(pFT, fmt, ap);
  va_end(ap);
  return r;
}

int32_t FTestEndOutf(FTestData* pFT, int32_t status) {
  if (pFT == nullptr || pFT->out == nullptr) return 0;
  // Fills the line to column 69, so the marks stand in one column: after a title of 20 characters
  // come 49 dots. Since wrapping stops at 66, at least three dots remain.
  uint32_t dots = pFT->column < 69 ? 69 - pFT->column : 0;
  char* line = static_cast<char*>(SMAllocMem(dots + 16));
  if (line == nullptr) return 0;
  memset(line, '.', dots);
  const char* tag = status == 0 ? "[  OK  ]" : status == 302 ? "[ WARN ]" : "[FAILED]";
  memcpy(line + dots, tag, 8);
  line[dots + 8] = '\n';
  line[dots + 9] = '\0';
  fputs(line, pFT->out);
  fflush(pFT->out);
  SMFreeMem(line);
  pFT->column = 0;
  return 1;
}

// ---- hexadecimal dump text ----

char* DTDumpText(const void* data, uint32_t size, uint32_t perLine, bool retry) {
  // Room for one line per 16 bytes and one more: 40 bytes at 82 a line give 2 * 82 + 82 = 246. The
  // sum is made in 64 bits, and a result beyond 32 bits gives null.
  uint64_t want = static_cast<uint64_t>(size / 16) * perLine + perLine;
  if (want > UINT32_MAX) return nullptr;
  uint32_t bufSize = static_cast<uint32_t>(want);
  char* buf = static_cast<char*>(SMAllocMem(bufSize));
  if (buf == nullptr) return nullptr;
  uint32_t got = bufSize;
  int32_t st = SMXLTTypeValueToUTF8(data, size, buf, &got, SM_VTYPE_BINARY);
  if (st == SM_STATUS_BUFFER_TOO_SMALL && retry && got > bufSize) {
    SMFreeMem(buf);
    // Must follow the new size, because the terminator is written at bufSize - 1.
    bufSize = got;
    buf = static_cast<char*>(SMAllocMem(bufSize));
    if (buf == nullptr) return nullptr;
    st = SMXLTTypeValueToUTF8(data, size, buf, &got, SM_VTYPE_BINARY);
  }
  if (st != 0) {
    SMFreeMem(buf);
    return nullptr;
  }
  buf[bufSize - 1] = '\0';
  // Turns each CR LF pair into LF within the same buffer; the write position never gets ahead of
  // the read position. The caller owns the returned buffer, which came from SMAllocMem.
  char* w = buf;
  for (const char* r = buf; *r; r++) {
    if (r[0] == '\r' && r[1] == '\n') continue;
    *w++ = *r;
  }
  *w = '\0';
  return buf;
}

char* DumpDataBufferToNTListUTF8(const void* data, uint32_t size) { return DTDumpText(data, size, 82, true); }

// ---- dirlist ----

static const UVCmdParamDesc kDirListParams[] = {
    {"startdir", SMNATIVE_STRING, 0, "start list from absolute path DIR"},
};
static const UVCmdHelpDesc kDirListHelp = {"Tests text tree viewing using directory list", nullptr, kDirListParams, 1};

int32_t CMDDirList(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kDirListHelp);
  UVCmdErrf(pCtl, "CMDDirList: not implemented yet\n");
  return -1;
}
