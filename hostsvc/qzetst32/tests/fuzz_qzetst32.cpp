// Fuzzes qzetst32's readers of outside input: the object dump file reader, the
// data-manager event printer and the object line (with header and body).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "hostsvc/qzetst32/qzetst32.h"
#include "common/testing/temp_dir.h"

namespace {

// The first input byte modulo 3 picks one of three readers, and the bytes after it become a dump
// file, an event record or an object. Init comes first in each call; gNull doubles as its done
// flag and is the stream the two printers write to. Sized prepares the buffers for the event and
// object modes, while the dump mode goes through a real file at gDumpPath.
FILE* gNull = nullptr;
std::string gDumpPath;

void Init() {
  if (gNull) return;
  gNull = fopen("/dev/null", "w");
  static const kivtest::TempDir folder("qzetst32-fuzz-");  // removed when the run ends
  std::string dir = folder.path().empty() ? kivtest::tempRoot() : folder.path();
  setenv("QZSIM_ROOT", dir.c_str(), 1);
  gDumpPath = dir + "/dump.bin";
}

// The record's size word is bounded by the bytes given (the library's contract).
std::vector<uint8_t> Sized(const uint8_t* data, size_t size, size_t min) {
  std::vector<uint8_t> b(data, data + size);
  if (b.size() < min) b.resize(min, 0);
  uint32_t field = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  // A size word above the buffer length is cut to it, and smaller ones pass unchanged. Five bytes
  // FF 00 00 00 01 claim 255, so the word is written back as 5.
  if (field > b.size()) field = static_cast<uint32_t>(b.size());
  for (int i = 0; i < 4; i++) b[i] = static_cast<uint8_t>(field >> (8 * i));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Init();
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  data++;
  size--;
  if (mode == 0) {
    FILE* f = fopen(gDumpPath.c_str(), "wb");
    if (f == nullptr) return 0;
    // Thirteen bytes are the twelve characters of the tag plus its terminating zero, so the fuzzed
    // bytes begin right after the header.
    fwrite("qzetst32.exe", 1, 13, f);
    fwrite(data, 1, size, f);
    fclose(f);
    BinObjDumpIO* h = BinObjDumpIOReadOpen(gDumpPath.c_str(), "qzetst32.exe");
    if (h == nullptr) return 0;
    while (void* r = BinObjDumpIORead(h)) {
      uint32_t n = 0;
      const void* body = BinObjDumpGetBinary(r, &n);
      // The volatile read really touches the last byte of the reported length, which lets a
      // sanitizer notice a length that passes the allocation.
      if (n) (void)static_cast<const volatile uint8_t*>(body)[n - 1];
      (void)strlen(BinObjDumpGetObjectName(r));
      SMFreeMem(r);
    }
    BinObjDumpIOReadWriteClose(h);
  } else if (mode == 1) {
    std::vector<uint8_t> rec = Sized(data, size, 4);
    SamConPrintEvent(gNull, rec.data());
  } else {
    std::vector<uint8_t> obj = Sized(data, size, 4);
    UVCmdControl ctl;
    memset(&ctl, 0, sizeof ctl);
    ctl.pOutStream = gNull;
    ctl.pErrStream = gNull;
    OIDView* v = OIDViewCreate();
    if (v == nullptr) return 0;
    v->flags = OIDV_SHOWBODY | OIDV_SHOWHEADER;
    OIDViewLevel lv = {0x30, 0, 0, 0};
    DisplayNodeData(&ctl, v, &lv, obj.data(), nullptr);
    OIDViewDestroy(v);
  }
  return 0;
}
