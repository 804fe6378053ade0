// The self-describing object test: a fixed, self-checking script over the
// configuration, binary and binary-array calls of libqzsgen.so.8. Every step
// is a framed line on the run's output; every object is also dumped field by
// field into the result file, with a size check after each dump.
#include <cstring>
#include <string>
#include <vector>

#include "common/platform/qzsgen.h"
#include "hostsvc/framework/safecrt.h"
#include "hostsvc/qzetst32/qzetst32.h"

namespace {

const UVCmdParamDesc kSdoParams[] = {{"tmpfilepfn", SMNATIVE_STRING, 0, "(req.) temp file to output result"}};
const UVCmdHelpDesc kSdoHelp = {"Basal tests for Self-Describing Objects (SDO) API", nullptr, kSdoParams, 1};

const char kAstr0[] = "Now is the time for the quick brown fox to (ASTR) jump over the lazy old dog.";
const char kUstr0Text[] = "Now is the time for the quick brown fox to (USTR) jump over the lazy old dog.";
// Every text conversion and the scratch buffer of the command share this limit. The longest text
// built here is 1331 bytes and the longest field read back by id is 2048, so a longer test value
// must be checked against it.
const uint32_t kTextBufferSize = 4096;

// A UCS-2 text (16-bit little-endian characters and the terminating 0).
std::vector<uint8_t> Ucs2(const char* text) {
  // Each input byte becomes the low half of a character with a high half of 0, so the text must be
  // plain ASCII. The terminator is pushed before the loop tests for it: "U" gives the bytes 55 00
  // 00 00 in hexadecimal, and an empty text gives two zero bytes.
  std::vector<uint8_t> out;
  for (const char* p = text;; ++p) {
    out.push_back(static_cast<uint8_t>(*p));
    out.push_back(0);
    if (*p == '\0') break;
  }
  return out;
}

// The index counts elements, not bytes. The copy through memcpy lets the value start at an address
// that is not aligned for T; the caller keeps i below size / sizeof(T).
template <typename T>
T ElementAt(const void* value, uint32_t i) {
  T v;
  memcpy(&v, static_cast<const uint8_t*>(value) + i * sizeof(T), sizeof(T));
  return v;
}

}  // namespace

// The upper four bits of the type byte are printed as three groups: bits 7 and 6, bit 5, bit 4.
// Type 168 (0xA8) prints fha(2,1,0), and a type of 17 (0x11) prints fha(0,0,1). The low four bits
// are left to the value printer.
void DisplaySDODataHeader(FILE* file, uint16_t fid, uint8_t type, uint32_t size, int32_t index) {
  fprintf(file, "fid(%u) sz(%u) idx(%d) fha(%u,%u,%u) ", fid, size, index, (type >> 6) & 3u, (type >> 5) & 1u,
          (type >> 4) & 1u);
}

// Only the low four bits of the type choose the format, so a single value and an array take the
// same path and the number of elements follows from the size. Returns 0 or -1. A configuration
// field leads back into DisplaySDOConfig, so nesting in the data becomes recursion here.
int32_t DisplaySDODataTypeValue(SDOTestDisplay* pD, uint8_t type, const void* value, uint32_t size) {
  FILE* f = pD->file;
  // Bytes beyond the last whole element are not printed: 7 bytes at width 2 give cnt(3). The 0 it
  // returns becomes the result of the case that calls it.
  auto list = [&](const char* name, uint32_t width, auto print) {
    uint32_t n = size / width;
    fprintf(f, "type(%s) cnt(%u) val(", name, n);
    for (uint32_t i = 0; i < n; i++) {
      if (i) fputc(',', f);
      print(i);
    }
    fputc(')', f);
    return 0;
  };
  // The 64-bit values are turned into text by the support library. The length goes in as the
  // buffer's capacity and is passed by pointer, so it is set anew for each element. A failed
  // conversion ends the value in mid-line with -1.
  auto wide = [&](const char* name, int32_t xltType) {
    uint32_t n = size / 8;
    fprintf(f, "type(%s) cnt(%u) val(", name, n);
    std::vector<char> text(kTextBufferSize);
    for (uint32_t i = 0; i < n; i++) {
      uint32_t len = kTextBufferSize;
      if (SMXLTTypeValueToUTF8(static_cast<const uint8_t*>(value) + 8 * i, 8, text.data(), &len, xltType) != 0) {
        return -1;
      }
      fprintf(f, "%s%s", i ? "," : "", text.data());
    }
    fputc(')', f);
    return 0;
  };
  switch (type & 0x0F) {
    case SMSDO_TYPE_BOOLN:
      // A booln takes 16 bits, and just the value 1 prints as true.
      return list("booln", 2, [&](uint32_t i) { fputs(ElementAt<int16_t>(value, i) == 1 ? "true" : "false", f); });
    case SMSDO_TYPE_S8:
      return list("s8", 1, [&](uint32_t i) { fprintf(f, "%d", ElementAt<int8_t>(value, i)); });
    case SMSDO_TYPE_S16:
      return list("s16", 2, [&](uint32_t i) { fprintf(f, "%d", ElementAt<int16_t>(value, i)); });
    case SMSDO_TYPE_S32:
      return list("s32", 4, [&](uint32_t i) { fprintf(f, "%d", ElementAt<int32_t>(value, i)); });
    case SMSDO_TYPE_U8:
      return list("u8", 1, [&](uint32_t i) { fprintf(f, "%u", ElementAt<uint8_t>(value, i)); });
    case SMSDO_TYPE_U16:
      return list("u16", 2, [&](uint32_t i) { fprintf(f, "%u", ElementAt<uint16_t>(value, i)); });
    case SMSDO_TYPE_U32:
      return list("u32", 4, [&](uint32_t i) { fprintf(f, "%u", ElementAt<uint32_t>(value, i)); });
    case SMSDO_TYPE_S64:
      return wide("s64", SM_VTYPE_S64);
    case SMSDO_TYPE_U64:
      return wide("u64", SM_VTYPE_U64);
    case SMSDO_TYPE_ASTRING: {
      // The search for the terminator is limited to the field's size, so a value without one can't
      // be read past its end. The count printed is the stored size with the terminator: an empty
      // string prints cnt(1) val().
      std::string text(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
      fprintf(f, "type(astring) cnt(%u) val(%s)", size, text.c_str());
      return 0;
    }
    case SMSDO_TYPE_USTRING: {
      // The text must end inside the value before it is converted.
      std::vector<uint8_t> ucs(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
      ucs.push_back(0);
      ucs.push_back(0);
      std::vector<char> text(kTextBufferSize);
      uint32_t len = kTextBufferSize;
      if (SMUCS2StrToUTF8Str(text.data(), &len, ucs.data()) != 0) {
        UVCmdErrf(pD->pCtl, "DisplaySDODataTypeValue: SMUCS2StrToUTF8Str failed\n");
        return -1;
      }
      fprintf(f, "type(ustring) cnt(%u) val(%s)", size, text.data());
      return 0;
    }
    case SMSDO_TYPE_SDOBINARY:
      // The binary isn't opened up; just an address is printed. It is that of the buffer DumpField
      // read the field into, so it is of no use for comparing two runs.
      fprintf(f, "type(SDOBinary) cnt() val(%p)", value);
      return 0;
    case SMSDO_TYPE_SDOCONFIG:
      // The value is a row of 4-byte handles, each dumped as a configuration of its own. The
      // framed line still open from the enclosing dump is ended first, because the nested dump
      // begins one. That one stays open too, until the next handle or the checked dump ends it.
      for (uint32_t i = 0; i + 4 <= size; i += 4) {
        FTestEndOutf(&pD->ft, 0);
        fputc('\n', f);
        // The nested totals are dropped: the enclosing dump counts just the handles, 12 bytes for
        // a field of three.
        uint32_t total = 0;
        int32_t count = 0;
        if (DisplaySDOConfig(pD, ElementAt<uint32_t>(value, i / 4), &total, &count) != 0) return -1;
      }
      return 0;
    default:
      UVCmdErrf(pD->pCtl, "DisplaySDODataTypeValue: unknown data type(%x)\n", type);
      return -1;
  }
}

namespace {

// One field of a dump: its size asked first (16 expected), then read and written.
template <typename Read>
int32_t DumpField(SDOTestDisplay* pD, int32_t index, uint32_t* pTotal, Read read) {
  // The reader is called twice with the same arguments, first without a buffer and then with one
  // of the size it reported. Values are added to the total only after a successful read.
  uint16_t fid = 0;
  uint8_t type = 0;
  uint32_t size = 0;
  // A plain 0 is a failure here as well, since a call without a buffer has to answer with 16 and
  // the size.
  if (read(&fid, &type, nullptr, &size) != 16) return -1;
  // An empty field still gets one byte, so a null pointer can be taken as a failed allocation.
  void* buf = SMAllocMem(size ? size : 1);
  if (buf == nullptr) return 272;
  int32_t st = read(&fid, &type, buf, &size);
  if (st == 0) {
    *pTotal += size;
    DisplaySDODataHeader(pD->file, fid, type, size, index);
    st = DisplaySDODataTypeValue(pD, type, buf, size) == 0 ? 0 : -1;
  }
  SMFreeMem(buf);
  // The line is ended after a failure too, so whatever is written to the file next starts on a new
  // line.
  fputc('\n', pD->file);
  return st;
}

}  // namespace

// Begins a framed line on the run's output and leaves it open, so the caller has to end it with
// FTestEndOutf on success and on failure. The fields themselves go to the result file. The count
// is handed back only when every field was dumped; the total may hold a partial sum after a
// failure.
int32_t DisplaySDOConfig(SDOTestDisplay* pD, uint32_t config, uint32_t* pTotal, int32_t* pCount) {
  if (pD == nullptr || config == 0 || pTotal == nullptr || pCount == nullptr) return 271;
  FTestBeginOutf(&pD->ft, "Dumping SDOConfig(0x%08X) contents:", config);
  int32_t count = SMSDOConfigGetCount(config);
  fprintf(pD->file, "SDOConfig(0x%08X) count(%d)\n", config, count);
  // The count is written to the file before it is tested, so a negative one can be seen there.
  if (count < 0) return -1;
  *pTotal = 0;
  for (int32_t i = 0; i < count; i++) {
    int32_t st = DumpField(pD, i, pTotal, [&](uint16_t* fid, uint8_t* type, void* buf, uint32_t* size) {
      return SMSDOConfigGetDataByIndex(config, static_cast<uint32_t>(i), fid, type, buf, size);
    });
    if (st != 0) return st;
  }
  *pCount = count;
  return 0;
}

// The counterpart of DisplaySDOConfig for a converted object, with the same open framed line and
// the same use of the two results. The extra size is that of the caller's buffer, which may be
// larger than the binary in it.
int32_t DisplaySDOBinary(SDOTestDisplay* pD, const void* binary, uint32_t binarySize, uint32_t* pTotal,
                         int32_t* pCount) {
  if (pD == nullptr || binary == nullptr || pTotal == nullptr || pCount == nullptr) return 271;
  FTestBeginOutf(&pD->ft, "Dumping SDOBinary(%p) contents:", binary);
  uint32_t size = SMSDOBinaryGetSize(binary, 0);
  int32_t count = static_cast<int32_t>(SMSDOBinaryGetCount(binary, nullptr));
  fprintf(pD->file, "SDOBinary(%p) count(%d) size(%u)\n", binary, count, size);
  // The size the binary states for itself must lie within the buffer before its fields are read.
  if (size == 0 || size > binarySize) return -1;
  *pTotal = 0;
  for (int32_t i = 0; i < count; i++) {
    int32_t st = DumpField(pD, i, pTotal, [&](uint16_t* fid, uint8_t* type, void* buf, uint32_t* sz) {
      return SMSDOBinaryGetDataByIndex(binary, static_cast<uint32_t>(i), fid, type, buf, sz);
    });
    if (st != 0) return st;
  }
  *pCount = count;
  return 0;
}

namespace {

// A dump followed by its size line: fails when the dump fails or counts other
// than the count asked for before it. The dump's framed line is ended here.
int32_t CheckedDump(SDOTestDisplay* pD, int32_t expected, int32_t dumped, uint32_t total) {
  // The sum of the value sizes is printed for the reader of the file; pass or fail depends on the
  // field counts alone.
  fprintf(pD->file, "sizeCheck(%u)\n\n", total);
  return dumped != expected ? -1 : 0;
}

// The count is asked for before the dump and compared with the number of fields the dump went
// through. The starting value of -1 can't be mistaken for a finished dump. The framed line is
// ended on every path, which DisplaySDOConfig relies on.
int32_t DumpConfigChecked(SDOTestDisplay* pD, SMSDOConfig config) {
  int32_t expected = SMSDOConfigGetCount(config);
  uint32_t total = 0;
  int32_t count = -1;
  int32_t st = DisplaySDOConfig(pD, config, &total, &count);
  if (st == 0) st = CheckedDump(pD, expected, count, total);
  FTestEndOutf(&pD->ft, st);
  return st;
}

// Works as DumpConfigChecked does. The size is the room in the buffer, so passing 0x4000 for a
// much smaller binary is fine.
int32_t DumpBinaryChecked(SDOTestDisplay* pD, const void* binary, uint32_t size) {
  int32_t expected = static_cast<int32_t>(SMSDOBinaryGetCount(binary, nullptr));
  uint32_t total = 0;
  int32_t count = -1;
  int32_t st = DisplaySDOBinary(pD, binary, size, &total, &count);
  if (st == 0) st = CheckedDump(pD, expected, count, total);
  FTestEndOutf(&pD->ft, st);
  return st;
}

// A binary as the support library's hexadecimal dump, written unwrapped.
int32_t HexDumpLine(SDOTestDisplay* pD, const void* binary, uint32_t size, char* text, uint32_t textSize) {
  uint32_t len = textSize;
  int32_t st = SMXLTTypeValueToUTF8(binary, size, text, &len, SM_VTYPE_BINARY);
  if (st != 0) return st;
  // The flag lasts for a single write: FTestWrite clears it and sets the column to 0. It must
  // therefore be set right before the output it is meant for, and the status that follows starts
  // on a line of its own.
  pD->ft.flags |= FTEST_FLAG_RAW;
  FTestOutf(&pD->ft, "\n%s\n", text);
  return 0;
}

// Runs titled steps until the first failure; each title's line ends with its status.
struct Script {
  // The first nonzero status sticks. Later steps then neither print nor run, so a body can use
  // what earlier steps allocated without testing it again. Clean-up has to stay outside the steps,
  // or a failure would skip it.
  SDOTestDisplay* pD;
  int32_t status = 0;
  template <typename Body>
  void Step(const std::string& title, Body body) {
    if (status != 0) return;
    FTestBeginOutf(&pD->ft, "%s", title.c_str());
    status = body();
    FTestEndOutf(&pD->ft, status);
  }
  // A step without a title of its own (a dump ends its own line).
  template <typename Body>
  void Run(Body body) {
    if (status == 0) status = body();
  }
};

// Puts a field of three configuration handles into a master and replaces it with three others,
// dumping the master directly and through its binary form each time. The delicate part is who
// frees the handles, as a successful add passes them to the master.
int32_t SDOConfigArrayAddTestBody(SDOTestDisplay* pD, Script& s) {
  uint8_t* bin = nullptr;
  char* text = nullptr;
  SMSDOConfig a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, master = 0;
  // True while the master holds the list. The clean-up frees the handles of a list itself only
  // when its flag is false; otherwise they go with the master.
  bool listAHeld = false, listBHeld = false;
  s.Step("Allocating buffers", [&] {
    bin = static_cast<uint8_t*>(SMAllocMem(512));
    text = static_cast<char*>(SMAllocMem(1024));
    // All allocations are tried before any is judged, and those that failed stay 0 or null, so the
    // clean-up can deal with a partial result.
    for (int i = 0; i < 3; i++) {
      a[i] = SMSDOConfigAlloc();
      b[i] = SMSDOConfigAlloc();
    }
    master = SMSDOConfigAlloc();
    bool ok = bin && text && master && a[0] && a[1] && a[2] && b[0] && b[1] && b[2];
    return ok ? 0 : -1;
  });
  // Both lists use the same ids, so the dumps differ by their values: 1,2,3 under the first list
  // and 7,8,9 under the second.
  const uint16_t kFids[3] = {170, 187, 204};
  s.Step("Adding u32 array into SDA1,SDA2,SDA3", [&] {
    const uint32_t v[3] = {1, 2, 3};
    for (int i = 0; i < 3; i++) {
      int32_t st = SMSDOConfigAddData(a[i], kFids[i], SMSDO_TYPE_U32 | SMSDO_TYPE_ARRAY, v, sizeof v, 1);
      if (st != 0) return st;
    }
    return 0;
  });
  s.Step("Adding u32 array into SDB1,SDB2,SDB3", [&] {
    const uint32_t v[3] = {7, 8, 9};
    for (int i = 0; i < 3; i++) {
      int32_t st = SMSDOConfigAddData(b[i], kFids[i], SMSDO_TYPE_U32 | SMSDO_TYPE_ARRAY, v, sizeof v, 1);
      if (st != 0) return st;
    }
    return 0;
  });
  // The size goes in as the capacity of the 512-byte buffer. The binary is then shown in
  // hexadecimal, and the master is dumped once more after the conversion to show that it can still
  // be read.
  auto convertAndDump = [&] {
    s.Step("Converting SDCmaster to binary", [&] {
      uint32_t size = 512;
      return SMSDOConfigToBinary(master, bin, &size);
    });
    s.Step("Dumping binary to string buffer\n",
           [&] { return HexDumpLine(pD, bin, SMSDOBinaryGetSize(bin, 0), text, 1024); });
    s.Run([&] { return DumpConfigChecked(pD, master); });
  };
  s.Step("Adding sdcListA into SDCmaster", [&] {
    int32_t st = SMSDOConfigAddData(master, 221, SMSDO_TYPE_SDOCONFIG | SMSDO_TYPE_ARRAY, a, sizeof a, 1);
    // Ownership moves only if the add succeeded. After a failure the three handles are still this
    // function's to free.
    listAHeld = st == 0;
    return st;
  });
  s.Run([&] { return DumpConfigChecked(pD, master); });
  convertAndDump();
  s.Step("Adding sdcListB into SDCmaster", [&] {
    int32_t st = SMSDOConfigAddData(master, 221, SMSDO_TYPE_SDOCONFIG | SMSDO_TYPE_ARRAY, b, sizeof b, 1);
    if (st == 0) {
      listAHeld = false;  // freed by the library with the replaced field
      listBHeld = true;
      // The old handles are no longer valid, and with listAHeld false the clean-up would free them
      // again if they weren't zeroed.
      for (SMSDOConfig& h : a) h = 0;
    }
    return st;
  });
  s.Run([&] { return DumpConfigChecked(pD, master); });
  convertAndDump();
  // Runs whatever the status is. Freeing the master takes the list it holds with it, and the loop
  // frees what was never handed over.
  if (master) SMSDOConfigFree(master);
  for (int i = 0; i < 3; i++) {
    if (a[i] && !listAHeld) SMSDOConfigFree(a[i]);
    if (b[i] && !listBHeld) SMSDOConfigFree(b[i]);
  }
  SMFreeMem(bin);
  SMFreeMem(text);
  return s.status;
}

// Replaces a binary field and then a configuration field in one master. The two differ in
// ownership: the binaries remain this function's to free, while a configuration belongs to the
// master once it has been added.
int32_t SDOConfigReplaceBinaryTestBody(SDOTestDisplay* pD, Script& s) {
  char* text = nullptr;
  SMSDOConfig sc1 = 0, sc2 = 0, master = 0;
  uint8_t* sb1 = nullptr;
  uint8_t* sb2 = nullptr;
  bool sc1Held = false, sc2Held = false;
  s.Step("Allocating strbuf pSC1 pSC2 pSCmaster", [&] {
    text = static_cast<char*>(SMAllocMem(1024));
    sc1 = SMSDOConfigAlloc();
    sc2 = SMSDOConfigAlloc();
    master = SMSDOConfigAlloc();
    return text && sc1 && sc2 && master ? 0 : -1;
  });
  // Fills one configuration with a text, converts it and shows the binary. The buffer is returned
  // through sb so that the clean-up can reach it even if a later step fails. Each text is stored
  // with its terminator, 16 characters and 17 bytes.
  auto populate = [&](const char* name, SMSDOConfig sc, uint16_t fid, const char* hello, uint8_t** sb) {
    s.Step(std::string("Allocating populating ") + name,
           [&] { return SMSDOConfigAddData(sc, fid, SMSDO_TYPE_ASTRING, hello, strlen(hello) + 1, 1); });
    s.Step(std::string("Allocating converting ") + name + " to binary", [&] {
      uint32_t size = SMSDOConfigGetBinarySize(sc);
      *sb = static_cast<uint8_t*>(SMAllocMem(size ? size : 1));
      if (*sb == nullptr) return 272;
      return SMSDOConfigToBinary(sc, *sb, &size);
    });
    // The third character of the name is its digit, so "SC1" gives the title "Dumping SB1".
    s.Step(std::string("Dumping SB") + name[2] + "\n",
           [&] { return HexDumpLine(pD, *sb, SMSDOBinaryGetSize(*sb, 0), text, 1024); });
  };
  populate("SC1", sc1, 11, "Hello, from pSC1", &sb1);
  populate("SC2", sc2, 21, "Hello, from pSC2", &sb2);
  s.Step("Adding SB1 into SCmaster",
         [&] { return SMSDOConfigAddData(master, 31, SMSDO_TYPE_SDOBINARY, sb1, SMSDOBinaryGetSize(sb1, 0), 1); });
  s.Run([&] { return DumpConfigChecked(pD, master); });
  s.Step("Adding SB2 into SCmaster replacing SB1",
         [&] { return SMSDOConfigAddData(master, 31, SMSDO_TYPE_SDOBINARY, sb2, SMSDOBinaryGetSize(sb2, 0), 1); });
  s.Run([&] { return DumpConfigChecked(pD, master); });
  s.Step("Adding SC1 into SCmaster", [&] {
    // The value is the handle itself, passed by address, without the array bit because there is
    // just one.
    int32_t st = SMSDOConfigAddData(master, 32, SMSDO_TYPE_SDOCONFIG, &sc1, sizeof sc1, 1);
    sc1Held = st == 0;
    return st;
  });
  s.Run([&] { return DumpConfigChecked(pD, master); });
  s.Step("Adding SC2 into SCmaster replacing SC1", [&] {
    int32_t st = SMSDOConfigAddData(master, 32, SMSDO_TYPE_SDOCONFIG, &sc2, sizeof sc2, 1);
    if (st == 0) {
      sc1Held = false;  // freed by the library with the replaced field
      // The handle died with the field it was stored in. Zeroing it keeps the clean-up from
      // freeing it a second time now that sc1Held is false.
      sc1 = 0;
      sc2Held = true;
    }
    return st;
  });
  s.Run([&] { return DumpConfigChecked(pD, master); });
  SMFreeMem(sb2);
  SMFreeMem(sb1);
  if (master) SMSDOConfigFree(master);
  if (sc1 && !sc1Held) SMSDOConfigFree(sc1);
  if (sc2 && !sc2Held) SMSDOConfigFree(sc2);
  SMFreeMem(text);
  return s.status;
}

}  // namespace

// The test gets a script of its own that starts at status 0; the caller has to carry the returned
// status over into its own.
int32_t SDOConfigArrayAddTest(SDOTestDisplay* pD) {
  Script s{pD};
  return SDOConfigArrayAddTestBody(pD, s);
}

int32_t SDOConfigReplaceBinaryTest(SDOTestDisplay* pD) {
  Script s{pD};
  return SDOConfigReplaceBinaryTestBody(pD, s);
}

// Runs the whole script in a fixed order: one large configuration and its binary, replacements in
// both, a binary array, then the two ownership tests. Later steps depend on the ids and sizes
// added earlier. The result is the status of the first failed step, 0 when all passed, or 17 if
// the result file can't be opened.
int32_t CMDSuptSDOTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kSdoHelp);
  const char* path = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "tmpfilepfn", 1);
  if (path == nullptr) path = "sdotest.out";
  SDOTestDisplay d;
  d.pCtl = pCtl;
  d.file = nullptr;
  // The mode empties an existing file, so results of an earlier run are lost.
  if (fopen_s(&d.file, path, "w") != 0 || d.file == nullptr) {
    UVCmdErrf(pCtl, "CMDSuptSDOTest: failed to open file %s for writing\n", path);
    return 17;
  }
  // Must come before the first step, since it sets the stream and the column that the framed
  // output works with.
  FTestDataInit(&d.ft, pCtl);
  Script s{&d};
  SDOTestDisplay* pD = &d;
  SMSDOConfig c1 = 0;
  uint8_t* binary = nullptr;  // the binary of the latest conversion
  uint8_t* sdb4 = nullptr;
  SMSDOConfig cfg4[3] = {0, 0, 0};
  uint8_t* bin4[3] = {nullptr, nullptr, nullptr};
  uint8_t* array = nullptr;
  uint32_t arraySize = 0;
  std::vector<char> work(kTextBufferSize);

  FTestOutf(&d.ft, "********TEST GROUP: Basic SDO Test\n");
  s.Step("Testing SMSDOConfigAlloc", [&] { return (c1 = SMSDOConfigAlloc()) != 0 ? 0 : -1; });

  // One field of every native type, single and as two-element arrays.
  struct Row {
    uint16_t fid;
    const char* title;
    // The raw type byte: the low four bits name the type and 16 marks an array, so 22 is an array
    // (16) of u8 (6).
    uint8_t type;
    std::vector<uint8_t> value;
    // Passed on as the last argument of SMSDOConfigAddData; the steps that replace a field pass 1
    // there.
    int32_t flag;
  };
  // Copies the values into bytes, so one table can hold rows of different types and each row knows
  // its size.
  auto bytes = [](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
  };
  const int16_t bool1[] = {0}, bool2[] = {0, 1};
  const uint8_t u8a[] = {8}, u8b[] = {81, 82};
  const uint16_t u16a[] = {16}, u16b[] = {161, 162};
  const uint32_t u32a[] = {32}, u32b[] = {321, 322};
  const uint64_t u64a[] = {64}, u64b[] = {641, 642};
  const int8_t s8a[] = {-8}, s8b[] = {-81, -82};
  const int16_t s16a[] = {-16}, s16b[] = {-161, -162};
  const int32_t s32a[] = {-32}, s32b[] = {-321, -322};
  const int64_t s64a[] = {-64}, s64b[] = {-641, -642};
  const std::vector<uint8_t> ustrEmpty = Ucs2(""), ustrU = Ucs2("U");
  // The ids are used again further down: 101 is replaced, 105 and 120 are changed in the binary,
  // and 119 must come back as 16 bytes of s64. The u32 row carries two bits above its type, 168 =
  // 128 + 32 + 8, which the dump shows in the fha group.
  const std::vector<Row> rows = {
      {100, "booln", 1, bytes(bool1, sizeof bool1), 0},
      {101, "u8", 6, bytes(u8a, 1), 1},
      {102, "u16", 7, bytes(u16a, 2), 0},
      {103, "u32", 168, bytes(u32a, 4), 0},
      {104, "u64", 9, bytes(u64a, 8), 0},
      {105, "s8", 2, bytes(s8a, 1), 0},
      {106, "s16", 3, bytes(s16a, 2), 0},
      {107, "s32", 4, bytes(s32a, 4), 0},
      {108, "s64", 5, bytes(s64a, 8), 0},
      {109, "astring", 10, bytes("", 1), 0},
      {110, "ustring", 11, ustrEmpty, 0},
      {111, "booln[2]", 17, bytes(bool2, sizeof bool2), 0},
      {112, "u8[2]", 22, bytes(u8b, 2), 0},
      {113, "u16[2]", 23, bytes(u16b, 4), 0},
      {114, "u32[2]", 24, bytes(u32b, 8), 0},
      {115, "u64[2]", 25, bytes(u64b, 16), 0},
      {116, "s8[2]", 18, bytes(s8b, 2), 0},
      {117, "s16[2]", 19, bytes(s16b, 4), 0},
      {118, "s32[2]", 20, bytes(s32b, 8), 0},
      {119, "s64[2]", 21, bytes(s64b, 16), 0},
      {120, "astring[2]", 26, bytes("A", 2), 0},
      {121, "ustring[2]", 27, ustrU, 0},
  };
  for (const Row& r : rows) {
    s.Step(std::string("Testing SMSDOConfigAddData on ") + r.title, [&] {
      return SMSDOConfigAddData(c1, r.fid, r.type, r.value.data(), static_cast<uint32_t>(r.value.size()), r.flag);
    });
  }

  // The same types as 256-element arrays.
  const uint32_t kN = 256;
  // Headings are written outside the script, so the status is tested here to keep them from
  // appearing after a failure.
  if (s.status == 0)
    FTestOutf(&d.ft, "********TEST GROUP: SDO test on arrays size %lu\n", static_cast<unsigned long>(kN));
  std::vector<int16_t> vb(kN);
  std::vector<uint8_t> vu8(kN);
  std::vector<uint16_t> vu16(kN);
  std::vector<uint32_t> vu32(kN);
  std::vector<uint64_t> vu64(kN);
  std::vector<int8_t> vs8(kN);
  std::vector<int16_t> vs16(kN);
  std::vector<int32_t> vs32(kN);
  std::vector<int64_t> vs64(kN);
  // Element 0 would be 0 by the formulas and is set to 1 or -1 instead. The 8-bit rows follow the
  // index: u8 reaches 255, while s8 turns negative from 128 on, which is stored as -128, and 200
  // as -56.
  for (uint32_t i = 0; i < kN; i++) {
    vb[i] = i % 2 == 0 ? 1 : 0;
    vu8[i] = static_cast<uint8_t>(i == 0 ? 1 : i);
    vu16[i] = static_cast<uint16_t>(i == 0 ? 1 : 16 * i);
    vu32[i] = i == 0 ? 1 : 32 * i;
    vu64[i] = i == 0 ? 1 : 64ull * i;
    vs8[i] = static_cast<int8_t>(i == 0 ? -1 : static_cast<int>(static_cast<int8_t>(i)));
    vs16[i] = static_cast<int16_t>(i == 0 ? -1 : static_cast<int>(16 * i));
    vs32[i] = i == 0 ? -1 : static_cast<int32_t>(32 * i);
    vs64[i] = i == 0 ? -1 : static_cast<int64_t>(64 * i);
  }
  const std::vector<uint8_t> ustr0 = Ucs2(kUstr0Text);
  // The ids go on from the first table. Sizes are in bytes, so the s64 row has 8 * 256 = 2048.
  const std::vector<Row> arrays = {
      {122, "booln[]", 17, bytes(vb.data(), 2 * kN), 0},
      {123, "u8[]", 22, bytes(vu8.data(), kN), 0},
      {124, "u16[]", 23, bytes(vu16.data(), 2 * kN), 0},
      {125, "u32[]", 24, bytes(vu32.data(), 4 * kN), 0},
      {126, "u64[]", 25, bytes(vu64.data(), 8 * kN), 0},
      {127, "s8[]", 18, bytes(vs8.data(), kN), 0},
      {128, "s16[]", 19, bytes(vs16.data(), 2 * kN), 0},
      {129, "s32[]", 20, bytes(vs32.data(), 4 * kN), 0},
      {130, "s64[]", 21, bytes(vs64.data(), 8 * kN), 0},
      {131, "astring[]", 26, bytes(kAstr0, sizeof kAstr0), 0},
      {132, "ustring[]", 27, ustr0, 0},
  };
  for (const Row& r : arrays) {
    s.Step(std::string("Testing SMSDOConfigAddData on ") + r.title, [&] {
      return SMSDOConfigAddData(c1, r.fid, r.type, r.value.data(), static_cast<uint32_t>(r.value.size()), r.flag);
    });
  }
  // With both tables added the dump covers 22 + 11 = 33 fields.
  s.Run([&] { return DumpConfigChecked(pD, c1); });

  // Measures c1, converts it into a buffer of exactly that size and dumps the result. The size
  // lives outside the steps because all three use it, and it is asked for on each call, as
  // replaced fields change it.
  auto convert = [&](const char* which) {
    uint32_t size = 0;
    s.Step("Testing SMSDOConfigGetBinarySize on pSDC1", [&] {
      size = SMSDOConfigGetBinarySize(c1);
      FTestOutf(&d.ft, "\nRESULT= size(%d)", static_cast<int>(size));
      return size != 0 ? 0 : -1;
    });
    s.Step(std::string("Testing SMSDOConfigToBinary on pSDC1 (") + which + ")", [&] {
      // The binary of the call before is released first, so one is held at a time and the clean-up
      // frees the last.
      SMFreeMem(binary);
      binary = static_cast<uint8_t*>(SMAllocMem(size));
      if (binary == nullptr) return 272;
      // A copy goes to the conversion, so that size keeps the allocated length for the dump.
      uint32_t got = size;
      int32_t st = SMSDOConfigToBinary(c1, binary, &got);
      FTestOutf(&d.ft, "\nRESULT= size(%d)", static_cast<int>(got));
      return st;
    });
    s.Run([&] { return DumpBinaryChecked(pD, binary, size); });
  };
  convert("1");

  // The ids are asked for out of ascending order, and just the status is checked. The largest,
  // 130, needs 2048 bytes of the scratch buffer.
  for (uint16_t fid : {130, 100, 116}) {
    s.Step("Testing SMSDOConfigGetDataByID find fid(" + std::to_string(fid) + ")", [&] {
      uint8_t type = 0;
      uint32_t size = kTextBufferSize;
      return SMSDOConfigGetDataByID(c1, fid, &type, work.data(), &size);
    });
  }
  const uint8_t u8new = 101;
  const char kModified[] = "This is a modified version of fid 131 type astring.";
  s.Step("Testing SMSDOConfigAddData with replace fid(101)",
         [&] { return SMSDOConfigAddData(c1, 101, SMSDO_TYPE_U8, &u8new, 1, 1); });
  // The new text is shorter than the one it replaces, 52 bytes against 78 with the terminators,
  // whereas field 101 keeps its size.
  s.Step("Testing SMSDOConfigAddData with replace fid(131)",
         [&] { return SMSDOConfigAddData(c1, 131, 26, kModified, sizeof kModified, 1); });
  s.Run([&] { return DumpConfigChecked(pD, c1); });
  convert("2");

  // Far more than the binary needs, which leaves room for a field to grow in place in the steps
  // below.
  const uint32_t kSdb4Size = 0x4000;
  s.Step("Allocating pSDB4 and filling it with pSDC1", [&] {
    sdb4 = static_cast<uint8_t*>(SMAllocMem(kSdb4Size));
    if (sdb4 == nullptr) return 272;
    uint32_t size = kSdb4Size;
    return SMSDOConfigToBinary(c1, sdb4, &size);
  });
  s.Step("Testing SMSDOBinaryGetDataByID on pSDB4", [&] {
    uint8_t type = 0;
    uint32_t size = kTextBufferSize;
    int32_t st = SMSDOBinaryGetDataByID(sdb4, 119, &type, work.data(), &size);
    if (st != 0) return st;
    // The type comes back with its array bit, so it is masked first: 21 & 15 is 5, the s64 type.
    return (type & 0x0F) == SMSDO_TYPE_S64 && size == 16 ? 0 : -1;
  });
  // A replacement in the binary: the binary's size afterwards against the rule.
  auto setData = [&](uint16_t fid, uint8_t type, const void* value, uint32_t size, int64_t growth) {
    uint32_t before = SMSDOBinaryGetSize(sdb4, 0);
    uint32_t after = kSdb4Size;
    int32_t st = SMSDOBinarySetData(sdb4, &after, fid, type, value, size);
    if (st != 0) return st;
    return static_cast<int64_t>(after) == static_cast<int64_t>(before) + growth ? 0 : -1;
  };
  const int8_t nine = 9;
  s.Step("Testing SMSDOBinarySetData on pSDB4", [&] { return setData(105, SMSDO_TYPE_S8, &nine, 1, 0); });
  std::string runs;
  // Six letters of 35 characters each make 210. Six such runs with 35 letters a at either end give
  // 1330 characters, so the larger value has 1331 bytes with its terminator.
  for (char c = 'b'; c <= 'g'; c++) runs += std::string(35, c);
  const std::string as(35, 'a');
  std::string longRuns;
  for (int i = 0; i < 6; i++) longRuns += runs;
  s.Step("Testing SMSDOBinarySetData on pSDB4 with larger new data size", [&] {
    sprintf_s(work.data(), kTextBufferSize, "%s%s%s", as.c_str(), longRuns.c_str(), as.c_str());
    uint32_t n = static_cast<uint32_t>(strlen(work.data()) + 1);
    // The expected growth is the full 1331 bytes, with nothing taken off for the 2-byte value the
    // field held until now.
    return setData(120, 26, work.data(), n, n);
  });
  s.Run([&] { return DumpBinaryChecked(pD, sdb4, kSdb4Size); });
  s.Step("Testing SMSDOBinarySetData on pSDB4 now with smaller data size", [&] {
    uint8_t type = 0;
    uint32_t old = kTextBufferSize;
    // The length of the present value has to be read before it is overwritten. The new text has 35
    // + 210 + 35 characters and a terminator, 281 bytes, so the binary must change by 281 - 1331 =
    // -1050.
    int32_t st = SMSDOBinaryGetDataByID(sdb4, 120, &type, work.data(), &old);
    if (st != 0) return st;
    sprintf_s(work.data(), kTextBufferSize, "%s%s%s", as.c_str(), runs.c_str(), as.c_str());
    uint32_t n = static_cast<uint32_t>(strlen(work.data()) + 1);
    return setData(120, 26, work.data(), n, static_cast<int64_t>(n) - old);
  });
  s.Run([&] { return DumpBinaryChecked(pD, sdb4, kSdb4Size); });
  SMFreeMem(sdb4);
  // The clean-up at the end frees this pointer again, so it may not keep its old value.
  sdb4 = nullptr;

  // Three small configurations converted and gathered in a binary array.
  for (int i = 0; i < 3; i++) {
    s.Step("SDBArray Test: allocating config4" + std::to_string(i + 1),
           [&] { return (cfg4[i] = SMSDOConfigAlloc()) != 0 ? 0 : -1; });
  }
  for (int i = 0; i < 3; i++) {
    s.Step("Populating config4" + std::to_string(i + 1), [&] {
      // Each configuration takes four ids in a row: 133 to 136, 137 to 140 and 141 to 144. The
      // values carry its number as well: the second one holds -421, -422 and "42astr" in both text
      // forms.
      const uint16_t base = static_cast<uint16_t>(133 + 4 * i);
      const int32_t v32 = -(411 + 10 * i);
      const int64_t v64 = -(412 + 10 * i);
      const std::string astr = "4" + std::to_string(i + 1) + "astr";
      const std::vector<uint8_t> ustr = Ucs2(astr.c_str());
      int32_t st = SMSDOConfigAddData(cfg4[i], base, SMSDO_TYPE_S32, &v32, 4, 0);
      if (st == 0) st = SMSDOConfigAddData(cfg4[i], base + 1, SMSDO_TYPE_S64, &v64, 8, 0);
      if (st == 0)
        st = SMSDOConfigAddData(cfg4[i], base + 2, 26, astr.c_str(), static_cast<uint32_t>(astr.size() + 1), 0);
      if (st == 0) st = SMSDOConfigAddData(cfg4[i], base + 3, 27, ustr.data(), static_cast<uint32_t>(ustr.size()), 0);
      return st;
    });
  }
  uint32_t binSize[3] = {0, 0, 0};
  for (int i = 0; i < 3; i++) {
    s.Step("Converting config4" + std::to_string(i + 1) + " to SDOBinary", [&] {
      // Holds the capacity for the conversion first and the size of the finished binary
      // afterwards. The array is sized from these three values, so this loop must come before it.
      binSize[i] = SMSDOConfigGetBinarySize(cfg4[i]);
      bin4[i] = static_cast<uint8_t*>(SMAllocMem(binSize[i] ? binSize[i] : 1));
      if (bin4[i] == nullptr) return 272;
      int32_t st = SMSDOConfigToBinary(cfg4[i], bin4[i], &binSize[i]);
      FTestOutf(&d.ft, "\nRESULT= size(%d)", static_cast<int>(binSize[i]));
      return st;
    });
  }
  s.Step("Allocating and init SDOBinary Array pSDB4", [&] {
    // Room for the three binaries and 8 bytes more.
    arraySize = binSize[0] + binSize[1] + binSize[2] + 8;
    array = static_cast<uint8_t*>(SMAllocMem(arraySize));
    if (array == nullptr) return 272;
    return SMSDOBinaryArrayInitHeader(array, arraySize);
  });
  for (int i = 0; i < 3; i++) {
    s.Step("Adding pSDB4" + std::to_string(i + 1) + " to pSDB4", [&] {
      // Passed by pointer, so the full capacity is set again for each binary.
      uint32_t size = arraySize;
      return SMSDOBinaryArrayAddData(array, &size, bin4[i], binSize[i]);
    });
  }
  // With the originals gone, the lookups below have nothing but the array to read from. The loop
  // variable is a reference, so the nulls reach bin4 and the clean-up can't free the buffers
  // twice.
  s.Step("Deallocating the 3 SDOBinary added to the array", [&] {
    for (uint8_t*& b : bin4) {
      SMFreeMem(b);
      b = nullptr;
    }
    return 0;
  });
  std::vector<uint8_t> element;
  s.Step("Testing SMSDOBinaryArrayGetByIndex", [&] {
    // The buffer lives outside the step because the dump after it reads the last element fetched.
    element.assign(65535, 0);
    for (uint32_t i = 0; i < 3; i++) {
      uint32_t size = 65535;
      int32_t st = SMSDOBinaryArrayGetByIndex(array, arraySize, i, element.data(), &size);
      if (st != 0) return st;
    }
    uint32_t size = 65535;
    // Index 3 is one past the last element, so here success is the failure.
    if (SMSDOBinaryArrayGetByIndex(array, arraySize, 3, element.data(), &size) == 0) return -1;
    size = 65535;
    // The middle element is fetched last on purpose of the dump: it shows the four fields with ids
    // 137 to 140.
    return SMSDOBinaryArrayGetByIndex(array, arraySize, 1, element.data(), &size);
  });
  s.Run([&] { return DumpBinaryChecked(pD, element.data(), static_cast<uint32_t>(element.size())); });

  if (s.status == 0) {
    FTestOutf(&d.ft, "********TEST GROUP: SDOConfig pointer type Test\n");
    // The test stops on its own status, so it has to be copied back for the next group and for the
    // final result.
    s.status = SDOConfigArrayAddTest(pD);
  }
  if (s.status == 0) {
    FTestOutf(&d.ft, "********TEST GROUP: SDO Config replace Binary Test\n");
    s.status = SDOConfigReplaceBinaryTest(pD);
  }

  // Reached after failures too. Handles and buffers start as 0 or null, and those released earlier
  // were set back to null, so each is freed once.
  SMFreeMem(array);
  for (SMSDOConfig h : cfg4) {
    if (h) SMSDOConfigFree(h);
  }
  for (uint8_t* b : bin4) SMFreeMem(b);
  SMFreeMem(binary);
  SMFreeMem(sdb4);
  if (c1) SMSDOConfigFree(c1);
  // A column other than 0 means that a line is still open after a failure; it is ended here with
  // the failed mark.
  if (s.status != 0 && d.ft.column != 0) FTestEndOutf(&d.ft, 1);
  fclose(d.file);
  return s.status;
}
