// Support-library tests: INI lists and the INI test, install paths, XML
// buffers and hash IDs.
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "hostsvc/qzetst32/qzetst32.h"

namespace {

const UVCmdParamDesc kSecParams[] = {{"inipfname", SMNATIVE_STRING, 0, "(req.) Absolute pathfilename of INI file"},
                                     {"hexdump", SMNATIVE_BOOLN, 0, "(opt.) Dump section data in hex format"}};
// The last number is the length of the parameter table, here and in the other help records, so a
// row added to a table needs the count raised with it.
const UVCmdHelpDesc kSecHelp = {"List all section names in INI file", "None", kSecParams, 2};
const UVCmdParamDesc kKeyParams[] = {{"inipfname", SMNATIVE_STRING, 0, "(req.) Absolute pathfilename of INI file"},
                                     {"secname", SMNATIVE_STRING, 0, "(req.) Section name"},
                                     {"hexdump", SMNATIVE_BOOLN, 0, "(opt.) Dump key data in hex format"}};
const UVCmdHelpDesc kKeyHelp = {"List all keys for specified section in INI file", "None", kKeyParams, 3};
// CMDSuptINITest reads iniPFName itself. It leaves numiterate to UVCmdFunctionIterator, which is
// why it passes argc and argv on to that call.
const UVCmdParamDesc kIniTestParams[] = {{"iniPFName", SMNATIVE_STRING, 0, "ini path file name"},
                                         {"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"}};
const UVCmdHelpDesc kIniTestHelp = {"Module qzsupt ini file tests",
                                    "Range for numiterate [1...-1], default (1), and (-N) indicates infinite",
                                    kIniTestParams, 2};
const UVCmdParamDesc kPathParams[] = {{"productID", SMNATIVE_s32, 0, "(opt.) product ID from the product table"},
                                      {"pathType", SMNATIVE_u32, 0, "Path type needed from bvref config file"}};
const UVCmdHelpDesc kPathHelp = {
    "Get InstallPath test",
    "productID:\n\t-1 = SM_PRODUCT_ID_BVROOT (brovane root)\n\t33 = SM_PRODUCT_ID_STORAGE_SVC (storage services)\n"
    "\t34 = SM_PRODUCT_ID_ULVANE (ulvane)\n\t35 = SM_PRODUCT_ID_INST_SVC (instrumentation service)\n"
    "\t44 = SM_PRODUCT_ID_KORDI (kordi)\n\t45 = SM_PRODUCT_ID_SUPTLIB (shared library qzsupt)\npathType:\n"
    "\t2 = SM_PATH_TYPE_INST (Install Path)\n\t4 = SM_PATH_TYPE_VDAT (VarData Path)\n"
    "\t8 = SM_PATH_TYPE_PLOG (Product Log Path)\n\t16 = SM_PATH_TYPE_CFGT (Config Tool Path)\n"
    "\t32 = SM_PATH_TYPE_LOG (Log Event (XML/UCS2) Path)\n\t64 = SM_PATH_TYPE_INI (INI Path)\n",
    kPathParams, 2};
const UVCmdHelpDesc kXmlBufHelp = {"Basal tests for QZSUPT XML Buffer API", nullptr, nullptr, 0};
const UVCmdHelpDesc kHashHelp = {"Tests the hash id generation API", nullptr, nullptr, 0};

// The double-NUL list of sections (null section) or of a section's keys.
int32_t IniList(UVCmdControl* pCtl, int32_t argc, char** argv, bool keys) {
  const char* path = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "inipfname", 1);
  if (path == nullptr) {
    UVCmdErrf(pCtl, "Error! INI pathfilename not specified\n");
    return 271;
  }
  // The section name is looked up in both modes but required only for keys. When sections are
  // listed it is ignored and the read gets a null section instead.
  const char* sec = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "secname", 1);
  if (keys && sec == nullptr) {
    UVCmdErrf(pCtl, "Error! Section name not specified\n");
    return 271;
  }
  int16_t hex = 0;
  // The 2 is the byte size of hex. Any failed conversion, a missing argument included, puts the
  // flag back to 0, whatever the call may have left in it.
  if (SMNVPUTF8ToTypeValue(argc, argv, "hexdump", 1, &hex, 2, SM_VTYPE_BOOLEAN) != 0) hex = 0;
  UVCmdOutf(pCtl, "\n");
  UVCmdOutf(pCtl, "INI file: %s\n", path);
  if (keys) UVCmdOutf(pCtl, "Section name: %s\n", sec);
  UVCmdOutf(pCtl, "\n");
  // Two bytes are just enough for an empty list, which is two NULs. For a longer one the first
  // read is expected to fail and leave the needed size in size, which sets the next allocation.
  uint32_t size = 2;
  char* buf = static_cast<char*>(SMAllocMem(size));
  if (buf == nullptr) return 272;
  int32_t st;
  // With tries running from 0 to 8 there are at most nine reads and eight larger buffers. After
  // that the too-small status leaves the loop and is reported as an ordinary failure.
  for (int tries = 0;; tries++) {  // bounded: a library that keeps asking for more is a failure
    st = SMReadINIPathFileValue(keys ? sec : nullptr, nullptr, SM_INI_TYPE_UTF8, buf, &size, nullptr, 0, path, 1);
    if (st != SM_STATUS_BUFFER_TOO_SMALL || tries >= 8) break;
    // The old buffer goes first because each read fills the buffer from the start and nothing has
    // to be carried over. It also means the 272 return below has nothing left to free.
    SMFreeMem(buf);
    buf = static_cast<char*>(SMAllocMem(size));
    if (buf == nullptr) return 272;
  }
  if (st == 0) {
    UVCmdOutf(pCtl, keys ? "Keys\n----\n" : "Sections\n--------\n");
    uint32_t at = 0;
    // An empty string ends the list, and size bounds the walk if that end mark is absent. For the
    // six bytes A, NUL, B, C, NUL, NUL the offset goes 0, 2, 5: it prints A and BC, then stops on
    // the NUL at 5.
    while (at < size && buf[at] != '\0') {
      size_t n = strnlen(buf + at, size - at);
      // The copy supplies a terminator of its own, which matters when strnlen stopped at the end
      // of the data and not at a NUL.
      UVCmdOutf(pCtl, "%s\n", std::string(buf + at, n).c_str());
      at += static_cast<uint32_t>(n) + 1;
    }
    UVCmdOutf(pCtl, "\n");
    if (hex) {
      UVCmdOutf(pCtl, "Data size: %u\n", size);
      UVCmdDumpBufOutf(pCtl, buf, size);
      UVCmdOutf(pCtl, "\n");
    }
  } else if (st == SM_STATUS_FILE_NOT_FOUND) {
    UVCmdErrf(pCtl, "Error! INI file not found\n");
  } else if (st == SM_STATUS_SECTION_NOT_FOUND && keys) {
    // Only a key listing names a section, so in the other mode this status falls through to the
    // general message with its number.
    UVCmdErrf(pCtl, "Error! Section not found\n");
  } else {
    UVCmdErrf(pCtl, "Error! Command failed with status: %d\n", st);
  }
  SMFreeMem(buf);
  return st;
}

// Handed to SuptINITestIterator as its untyped argument. It sits on the stack of CMDSuptINITest
// and borrows the path, so it is valid only until that command returns.
struct IniTest {
  UVCmdControl* pCtl;
  const char* path;
};

struct Product {
  int32_t id;
  const char* name;
};
// Both the set of accepted product IDs and the order of the full run. An ID that is not in this
// table, such as 7, ends the command with 271 before any lookup.
const Product kProducts[] = {{-1, "osia"}, {34, "BVUlvane"}, {35, "Instrumentation"}, {45, "suptlib"}};
// The types tried when no pathType is given. The values 32 and 64 pass the argument check too, but
// they are looked up only when asked for by number.
const uint32_t kAllTypes[] = {2, 4, 8, 16};

// One lookup on the current framed line; the line ends with its status.
int32_t PathLine(UVCmdControl* pCtl, FTestData* ft, int32_t product, uint32_t type) {
  char buf[256];
  uint32_t size = sizeof buf;
  int32_t st = SMGetPathByProductIDandType(product, static_cast<int32_t>(type), buf, &size);
  // The buffer has no initial contents, so it is printed only after a successful lookup, and
  // strnlen keeps the print inside it. On failure the line carries just the status that
  // FTestEndOutf adds.
  if (st == 0) FTestOutf(ft, "path(%s)", std::string(buf, strnlen(buf, sizeof buf)).c_str());
  FTestEndOutf(ft, st);
  (void)pCtl;
  return st;
}

}  // namespace

// Goes through 10 sections of 10 keys, 100 reads per iteration. A read that fails is followed by a
// write of the key's own number, so the file is filled in as the test runs.
UVCMD_EXPORT int32_t SuptINITestIterator(void* pArg, int32_t iteration, int32_t) {
  IniTest* t = static_cast<IniTest*>(pArg);
  // Checked only on entry: an iteration already under way runs to its end. Returning 0 keeps a
  // module exit from being counted as a test failure.
  if (UVCmdIsModuleExiting()) return 0;
  UVCmdOutf(t->pCtl, "Enter iteration: %d\n", iteration);
  int32_t st = 0;
  for (int s = 1; s <= 10; s++) {
    char sec[256];
    SMsnprintf(sec, sizeof sec, "%s %d", "Section Header Number", s);
    for (int k = 1; k <= 10; k++) {
      char key[256];
      SMsnprintf(key, sizeof key, "%s %d", "Key Number", k);
      // The default and the value written after a failed read are both k, so "Key Number 7" stands
      // for 7 in every section. Value and size are set afresh for each key because the read
      // receives both by address.
      uint32_t value = 0, def = static_cast<uint32_t>(k), size = 4;
      st = SMReadINIPathFileValue(sec, key, SM_INI_TYPE_U32, &value, &size, &def, 4, t->path, 1);
      if (st == 0) {
        UVCmdOutf(t->pCtl, "SMReadINIPathFileValue: Read Section:%s Key:%s Value:%d\n", sec, key,
                  static_cast<int>(value));
      } else {
        UVCmdErrf(t->pCtl, "SMReadINIPathFileValue: Read Section:%s Key:%s failed with status:%d\n", sec, key, st);
        uint32_t w = static_cast<uint32_t>(k);
        int32_t ws = SMWriteINIPathFileValue(sec, key, SM_INI_TYPE_U32, &w, 4, t->path, 1);
        UVCmdErrf(t->pCtl, "SMWriteINIPathFileValue: Write Section:%s Key:%s Value:%d returned with status:%d\n", sec,
                  key, k, ws);
        // A failed write replaces the read's status, while a write that succeeds leaves the read's
        // failure in st.
        if (ws != 0) st = ws;
      }
      SMThreadYield();
    }
    SMThreadYield();
  }
  UVCmdOutf(t->pCtl, "Exit iteration: %d\n", iteration);
  return st;
}

int32_t CMDSuptINIListSections(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kSecHelp);
  return IniList(pCtl, argc, argv, false);
}

int32_t CMDSuptINIListSecKeys(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kKeyHelp);
  return IniList(pCtl, argc, argv, true);
}

int32_t CMDSuptINITest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kIniTestHelp);
  const char* path = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "iniPFName", 1);
  // Without an argument the test uses a relative file name. A given path still points to the
  // caller's argument and is not copied here.
  IniTest t = {pCtl, path ? path : "qzetst32.ini"};
  UVCmdOutf(pCtl, "Start testing INI file routines\n");
  int32_t st = 0;
  UVCmdFunctionIterator(pCtl, argc, argv, SuptINITestIterator, &t, &st, 1, 0, 1);
  UVCmdOutf(pCtl, st != 0 ? "\nTest failed\n" : "\nTest successful\n");
  return st;
}

int32_t CMDSuptGetPathTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kPathHelp);
  FTestData ft;
  FTestDataInit(&ft, pCtl);
  int32_t product = 0;
  uint32_t type = 0;
  // These flags, not the values, tell whether an argument was given, since 0 is only a filler. A
  // value that fails to convert counts as absent and so widens the run to all products or types.
  const bool haveProduct = SMNVPUTF8ToTypeValue(argc, argv, "productID", 1, &product, 4, SM_VTYPE_S32) == 0;
  const bool haveType = SMNVPUTF8ToTypeValue(argc, argv, "pathType", 1, &type, 4, SM_VTYPE_U32) == 0;
  const Product* prod = nullptr;
  int32_t status = 0;
  if (haveProduct) {
    // After this search prod is set whenever a product was given and status is still 0. The
    // branches below rely on that when they use prod without a test of their own.
    for (const Product& p : kProducts)
      if (p.id == product) prod = &p;
    if (prod == nullptr) status = 271;
  }
  // Accepts a single set bit from 2 to 64. For 8, 8 & 7 is 0 and it passes; for 12, 12 & 11 is 8
  // and it is refused. The lower bound is needed because 0 and 1 would pass the bit test.
  if (haveType && (type < 2 || type > 64 || (type & (type - 1)) != 0)) status = 271;
  if (status == 0) {
    bool allOK = true;
    if (haveProduct && haveType) {
      FTestBeginOutf(&ft, "Testing SMGetPathByProductIDandType for product: %s and pathType: %u", prod->name, type);
      allOK = PathLine(pCtl, &ft, prod->id, type) == 0;
    } else if (haveProduct) {
      FTestBeginOutf(&ft, "Testing SMGetPathByProductIDandType for all pathType(s) for product: %s", prod->name);
      // The call stands to the left of && so that each type is looked up even after a failure.
      // With allOK first, the first failure would skip the remaining lookups and their output.
      for (uint32_t t : kAllTypes) allOK = PathLine(pCtl, &ft, prod->id, t) == 0 && allOK;
    } else if (haveType) {
      FTestBeginOutf(&ft, "Testing SMGetPathByProductIDandType for all productID(s) and pathType: %u\n", type);
      for (const Product& p : kProducts) {
        FTestBeginOutf(&ft, "Testing product: %s", p.name);
        allOK = PathLine(pCtl, &ft, p.id, type) == 0 && allOK;
      }
    } else {
      FTestBeginOutf(&ft, "Testing SMGetPathByProductIDandType for all productID and pathType\n");
      for (const Product& p : kProducts) {
        FTestBeginOutf(&ft, "\nTesting product: %s\n", p.name);
        for (uint32_t t : kAllTypes) allOK = PathLine(pCtl, &ft, p.id, t) == 0 && allOK;
      }
    }
    // The separate codes have already been printed on their own lines, so the total is only 0 or
    // -1. That keeps a failed lookup apart from refused arguments, which leave 271.
    status = allOK ? 0 : -1;
  }
  // Printed for refused arguments as well, so each run that gets this far closes with a status
  // line.
  FTestBeginOutf(&ft, "\nOverall Test Status:");
  FTestEndOutf(&ft, status);
  return status;
}

int32_t CMDSuptXMLBufTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kXmlBufHelp);
  FTestData ft;
  FTestDataInit(&ft, pCtl);
  SMXGValOpts opts;
  memset(&opts, 0, sizeof opts);
  opts.reserved = 3;
  SMXGBuf* doc = nullptr;
  SMXGBuf* attr = nullptr;
  int32_t st = 0;
  // Runs one titled step and keeps its result in st. Once st is not 0 the later steps return at
  // once without even a title, so the last line printed by a step is the one that failed.
  auto step = [&](const char* title, auto body) {
    if (st != 0) return;
    FTestBeginOutf(&ft, "%s", title);
    st = body();
    FTestEndOutf(&ft, st);
  };
  step("Testing SMXGBufAlloc", [&] { return (doc = SMXGBufAlloc(64, 1)) ? 0 : -1; });
  step("Testing SMXGBufCatAttribute", [&] {
    if ((attr = SMXGBufAlloc(64, 0)) == nullptr) return -1;
    return SMXGBufCatAttribute(attr, "type", "u32", 0, SM_VTYPE_STRING, nullptr);
  });
  // Opens two levels. The outer TESTING node stays open across the following steps and is closed
  // by the last one, so the steps can't be reordered without breaking the nesting.
  step("Testing SMXGBufCatBeginNode", [&] {
    int32_t r = SMXGBufCatBeginNode(doc, "TESTING", nullptr);
    return r ? r : SMXGBufCatBeginNode(doc, "u32Test", attr);
  });
  uint32_t u = 320;
  int32_t s = -320;
  step("Testing SMXGBufCatNodeValue", [&] { return SMXGBufCatNodeValue(doc, &u, 4, SM_VTYPE_U32, 0); });
  step("Testing SMXGBufCatEndNode", [&] { return SMXGBufCatEndNode(doc, "u32Test"); });
  // The pointer is cleared along with the free because the cleanup at the end passes attr on
  // whatever it holds, and an old address there would be freed twice.
  step("Testing SMXGBufFree", [&] {
    SMXGBufFree(attr);
    attr = nullptr;
    return 0;
  });
  step("Testing SMXGBufCatAttribute", [&] {
    if ((attr = SMXGBufAlloc(64, 0)) == nullptr) return -1;
    // The apostrophe has a meaning of its own in XML, which makes this value a harder case than
    // the plain type names. This is the one call that gets opts.
    int32_t r = SMXGBufCatAttribute(attr, "displayName", "You're Friend", 0, SM_VTYPE_STRING, &opts);
    return r ? r : SMXGBufCatAttribute(attr, "type", "s32", 0, SM_VTYPE_STRING, nullptr);
  });
  // Here one call takes the name, attributes and value together, so no end call follows for
  // s32Test. The u32Test node above was built from separate begin, value and end calls.
  step("Testing SMXGBufCatNode", [&] { return SMXGBufCatNode(doc, "s32Test", attr, &s, 4, SM_VTYPE_S32, 0); });
  step("Testing SMXGBufCatEmptyNode", [&] {
    int32_t r = SMXGBufCatEmptyNode(doc, "EmptyNodeTest", 0);
    return r ? r : SMXGBufCatEndNode(doc, "TESTING");
  });
  FTestBeginOutf(&ft, "%s", "");
  // doc is known to exist only when all steps passed, and its text has to be printed before the
  // buffer is freed below.
  if (st == 0) UVCmdOutf(pCtl, "Result XML:\n%s\n", doc->pText);
  SMXGBufFree(attr);
  SMXGBufFree(doc);
  FTestEndOutf(&ft, st);
  return st;
}

int32_t CMDSuptHashID(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kHashHelp);
  UVCmdOutf(pCtl, "Start testing hash id generation\nThis may take a while\n");
  const uint32_t kMax = 0x7FFF;
  uint32_t bytes = SMHashTableBytesNeeded(kMax);
  // The highest ID is 32767, and 4096 bytes have 4096 * 8 = 32768 bits, as many as there are
  // numbers from 0 to 32767.
  if (bytes != 4096) {
    UVCmdOutf(pCtl, "failed SMHashTableBytesNeeded returned: %lu\n", static_cast<unsigned long>(bytes));
    return -1;
  }
  void* table = SMAllocMem(bytes);
  if (table == nullptr) {
    UVCmdOutf(pCtl, "failed to allocate the table\n");
    return -1;
  }
  // Reports, frees the table and yields -1, so a caller can return its result directly. The table
  // must not be used after it, and the numbers go in as unsigned long to suit the %lu in the
  // messages.
  auto fail = [&](const char* fmt, unsigned long a, unsigned long b) {
    UVCmdOutf(pCtl, fmt, a, b);
    SMFreeMem(table);
    return -1;
  };
  int32_t st = SMClearHashTable(table, bytes);
  if (st != 0) {
    UVCmdOutf(pCtl, "failed SMClearHashTable with status: %ld\n", static_cast<long>(st));
    SMFreeMem(table);
    return -1;
  }
  // Needs 1 to n-1 in use and leaves n in use too. For n = 5 the lowest free ID must be 5; it is
  // verified and released, and then the highest mode must also give 5, the number just above those
  // in use, not 32767.
  auto round = [&](uint32_t n) -> int32_t {
    uint32_t id = SMAcquireHashID(table, bytes, SM_HASH_TYPE_LOWEST_AVAILABLE);
    if (id != n) return fail("failed SMAcquireHashID SM_HASH_TYPE_LOWEST_AVAILABLE ii,jj:%lu,%lu\n", n, id);
    int32_t r = SMVerifyHashID(table, bytes, n);
    if (r != 0) return fail("failed SMVerifyHashID for jj: %lu with status: %ld\n", n, static_cast<unsigned long>(r));
    r = SMReleaseHashID(table, bytes, n);
    if (r != 0) return fail("failed SMReleaseHashID for jj: %lu with status: %ld\n", n, static_cast<unsigned long>(r));
    id = SMAcquireHashID(table, bytes, SM_HASH_TYPE_HIGHEST_AVAILABLE);
    if (id != n) return fail("failed SMAcquireHashID SM_HASH_TYPE_HIGHEST_AVAILABLE ii,jj:%lu,%lu\n", n, id);
    return 0;
  };
  // A failed round has already freed the table through fail, so this return must not free it
  // again. After the loop exactly 1 to 3275 are in use.
  for (uint32_t n = 1; n <= 3275; n++)
    if (round(n) != 0) return -1;
  // The two positions carry the state of the walk from the first call to the next ones, so nothing
  // may change them or the table in between.
  uint32_t pos = 0, pos2 = 0;
  uint32_t id = SMFindFirstHashID(table, bytes, &pos, &pos2);
  for (uint32_t n = 1; n <= 3275; n++) {
    if (id != n) return fail("failed SMFindFirstHashID, SMFindNextHashID ii,jj:%lu,%lu\n", n, id);
    // The check comes before the step, and no successor is asked for after 3275, the last ID in
    // use at this stage.
    if (n < 3275) id = SMFindNextHashID(table, bytes, &pos, &pos2);
  }
  if ((id = SMGetMinInUseID(table, bytes)) != 1) return fail("failed SMGetMinInUseID ii,jj:%lu,%lu\n", 1, id);
  if ((id = SMGetMaxInUseID(table, bytes)) != 3275) return fail("failed SMGetMaxInUseID ii,jj:%lu,%lu\n", 3275, id);
  // Carries on from the partly filled table, since round(3276) depends on 1 to 3275 still being
  // held. At the end all IDs up to 32767 are taken.
  for (uint32_t n = 3276; n <= kMax; n++)
    if (round(n) != 0) return -1;
  // With the table full, both modes must answer 0. That is the value for no ID, which is why the
  // numbering in this test starts at 1.
  if ((id = SMAcquireHashID(table, bytes, SM_HASH_TYPE_LOWEST_AVAILABLE)) != 0)
    return fail("failed SMAcquireHashID SM_HASH_TYPE_LOWEST_AVAILABLE boundary ii,jj:%lu,%lu\n", 0, id);
  if ((id = SMAcquireHashID(table, bytes, SM_HASH_TYPE_HIGHEST_AVAILABLE)) != 0)
    return fail("failed SMAcquireHashID SM_HASH_TYPE_HIGHEST_AVAILABLE boundary ii,jj:%lu,%lu\n", 0, id);
  SMClearHashTable(table, bytes);
  if ((id = SMGetMinInUseID(table, bytes)) != 0)
    return fail("failed SMGetMinInUseID  after clear ii,jj:%lu,%lu\n", 0, id);
  if ((id = SMGetMaxInUseID(table, bytes)) != 0)
    return fail("failed SMGetMaxInUseID after clear ii,jj:%lu,%lu\n", 0, id);
  SMFreeMem(table);
  UVCmdOutf(pCtl, "\nDone\n");
  return 0;
}

// ---- conversions ----

namespace {

const UVCmdHelpDesc kXltHelp = {"Basal tests for QZSUPT XLT Convertion API", nullptr, nullptr, 0};
const UVCmdParamDesc kXmlLogParams[] = {{"numiterate", SMNATIVE_s32, 0, "(opt.) number of iterations"},
                                        {"poid", SMNATIVE_u32, 0, "the parent oid, defaults to ROOT"}};
const UVCmdHelpDesc kXmlLogHelp = {"XML logging API test",
                                   "Range for numiterate [1...-1], default (1), and (-N) indicates infinite",
                                   kXmlLogParams, 2};

// "Hello, uWorld" as UCS-2.
const uint16_t gXLTUstrTest[] = {'H', 'e', 'l', 'l', 'o', ',', ' ', 'u', 'W', 'o', 'r', 'l', 'd', 0};

// Text is the shared middle station: To writes it and From parses what the last To left there. A
// From without its matching To would read some other value's text.
struct Xlt {
  FTestData* ft;
  char* text;
  int32_t st = 0;
  // One call into the text buffer; false when the chain stops.
  bool To(const void* v, uint32_t size, int32_t type, uint32_t* pSize) {
    *pSize = 256;
    // The size argument is the length of the input, while pSize goes in as the room in text and is
    // printed afterwards. The 256 set above must match the allocation in CMDSuptXLTConvertTest.
    st = SMXLTTypeValueToUTF8(v, size, text, pSize, type);
    return st == 0;
  }
  bool From(void* v, uint32_t size, int32_t type, uint32_t* pSize) {
    *pSize = size;
    // This call doesn't receive pSize, so the size printed after a From is the room offered by the
    // caller, not a count of what was written.
    st = SMXLTUTF8ToTypeValue(text, v, size, type);
    return st == 0;
  }
};

// Takes one value to text and back. Each result is printed before its status is tested, so a
// failing conversion still shows its line; true means that both calls returned 0.
template <typename T>
bool Typed(Xlt& x, T value, int32_t type, const char* toFmt, const char* fromFmt) {
  uint32_t size = 0;
  bool ok = x.To(&value, sizeof value, type, &size);
  FTestOutf(x.ft, toFmt, size, x.text);
  if (!ok) return false;
  T back{};
  ok = x.From(&back, sizeof back, type, &size);
  // The floating test has to come first, because std::is_signed is true for double as well and 6.4
  // would otherwise be cut to 6.
  if (std::is_floating_point<T>::value)
    FTestOutf(x.ft, fromFmt, size, static_cast<double>(back));
  else if (std::is_signed<T>::value)
    FTestOutf(x.ft, fromFmt, size, static_cast<int>(back));
  else
    FTestOutf(x.ft, fromFmt, size, static_cast<unsigned long>(back));
  return ok;
}

struct XmlLog {
  UVCmdControl* pCtl;
  std::vector<uint32_t> kids;
};

}  // namespace

int32_t CMDSuptXLTConvertTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kXltHelp);
  FTestData ft;
  FTestDataInit(&ft, pCtl);
  char* text = static_cast<char*>(SMAllocMem(256));
  uint8_t* wide = static_cast<uint8_t*>(SMAllocMem(256));
  uint8_t* bin = static_cast<uint8_t*>(SMAllocMem(256));
  if (text == nullptr || wide == nullptr || bin == nullptr) {
    SMFreeMem(text);
    SMFreeMem(wide);
    SMFreeMem(bin);
    return 272;
  }
  memset(text, 0, 256);
  memset(wide, 0, 256);
  memset(bin, 0, 256);
  Xlt x;
  x.ft = &ft;
  x.text = text;
  FTestOutf(&ft, "Test begin\n\n");
  static const char kHello[] = "Hello, aWorld";
  uint32_t size = 0;
  // Stops at the first failure, which stays in x.st for the closing line and the return value. The
  // bool it returns serves only to leave early.
  auto chain = [&]() -> bool {
    bool ok = x.To(gXLTUstrTest, SMUCS2Strlen(gXLTUstrTest), SM_VTYPE_UCS2, &size);
    FTestOutf(&ft, "  ustr->astr size(%u)  val(%s)\n", size, text);
    if (!ok) return false;
    size = 256;
    // Called directly and not through From because the source is kHello, not text. The status is
    // stored in x.st by hand so that a failure here still reaches the end of the command.
    x.st = SMXLTUTF8ToTypeValue(kHello, wide, size, SM_VTYPE_UCS2);
    FTestOutf(&ft, "  astr->ustr size(%u)", size);
    if (x.st != 0) return false;
    uint32_t lang = 1028;
    ok = x.To(&lang, 4, SM_VTYPE_LANGID, &size);
    FTestOutf(&ft, "  langid->astr size(%u)  val(%s)\n", size, text);
    if (!ok) return false;
    // Cleared so that the number printed next comes from the parsed text and not from the value
    // set above.
    lang = 0;
    ok = x.From(&lang, 4, SM_VTYPE_LANGID, &size);
    FTestOutf(&ft, "  astr->langid size(%u)  val(%u)\n", size, lang);
    if (!ok) return false;
    uint32_t now = static_cast<uint32_t>(time(nullptr));
    ok = x.To(&now, 4, SM_VTYPE_TIME, &size);
    FTestOutf(&ft, "  timet->astr size(%u)  val(%s)\n", size, text);
    if (!ok) return false;
    // sizeof counts the terminator, so 14 bytes are converted for 13 characters. The NUL travels
    // through the hex text and ends the string again when bin is printed.
    ok = x.To(kHello, sizeof kHello, SM_VTYPE_HEX_TEXT | SM_VTYPE_HEX_FLAG, &size);
    ft.flags |= FTEST_FLAG_RAW;
    FTestOutf(&ft, "  binary_hexlist->astr size(%u)  val:\n%s\n", size, text);
    if (!ok) return false;
    ok = x.From(bin, 256, SM_VTYPE_HEX_TEXT | SM_VTYPE_HEX_FLAG, &size);
    FTestOutf(&ft, "  astr->binary_hex_list size(%u)  val(%s)\n", size, reinterpret_cast<char*>(bin));
    if (!ok) return false;
    // The second hex form reuses both buffers, and clearing them keeps the first form's result
    // from passing for its own.
    memset(text, 0, 256);
    memset(bin, 0, 256);
    ok = x.To(kHello, sizeof kHello, SM_VTYPE_HEX_TEXT, &size);
    FTestOutf(&ft, "  binary_hex->astr size(%u)  val:\n%s\n", size, text);
    if (!ok) return false;
    ok = x.From(bin, 256, SM_VTYPE_HEX_TEXT, &size);
    FTestOutf(&ft, "  astr->binary_hex size(%u)  val(%s)\n", size, reinterpret_cast<char*>(bin));
    if (!ok) return false;
    ok = x.To(kHello, sizeof kHello, SM_VTYPE_BINARY, &size);
    ft.flags |= FTEST_FLAG_RAW;
    FTestOutf(&ft, "  binary_hexdump->astr size(%u)  val:\n%s", size, text);
    if (!ok) return false;
    FTestOutf(&ft, "  astr->binary_hex_dump !NOT YET SUPPORTED!\n");
    // The && chain runs the types in this order and ends at the first that fails.
    return Typed<int16_t>(x, 1, SM_VTYPE_BOOLEAN, "  booln->astr size(%u)  val(%s)\n",
                          "  astr->booln size(%u)  val(%lu)\n") &&
           Typed<int8_t>(x, -8, SM_VTYPE_S8, "  s8->astr size(%u)  val(%s)\n", "  astr->s8 size(%u)  val(%d)\n") &&
           Typed<int16_t>(x, -16, SM_VTYPE_S16, "  s16->astr size(%u)  val(%s)\n", "  astr->s16 size(%u)  val(%d)\n") &&
           Typed<int32_t>(x, -32, SM_VTYPE_S32, "  s32->astr size(%u)  val(%s)\n", "  astr->s32 size(%u)  val(%d)\n") &&
           Typed<int64_t>(x, -64, SM_VTYPE_S64, "  s64->astr size(%u)  val(%s)\n", "  astr->s64 size(%u)  val(%d)\n") &&
           Typed<uint8_t>(x, 8, SM_VTYPE_U8, "  u8->astr size(%u)  val(%s)\n", "  astr->u8 size(%u)  val(%lu)\n") &&
           Typed<uint16_t>(x, 16, SM_VTYPE_U16, "  u16->astr size(%u)  val(%s)\n",
                           "  astr->u16 size(%u)  val(%lu)\n") &&
           Typed<uint32_t>(x, 32, SM_VTYPE_U32, "  u32->astr size(%u)  val(%s)\n",
                           "  astr->u32 size(%u)  val(%lu)\n") &&
           Typed<uint64_t>(x, 64, SM_VTYPE_U64, "  u64->astr size(%u)  val(%s)\n",
                           "  astr->u64 size(%u)  val(%lu)\n") &&
           Typed<double>(x, 6.4, SM_VTYPE_D64, "  d64->astr size(%u)  val(%s)\n", "  astr->d64 size(%u)  val(%f)\n");
  };
  chain();
  FTestOutf(&ft, "\n");
  FTestEndOutf(&ft, x.st);
  SMFreeMem(text);
  SMFreeMem(wide);
  SMFreeMem(bin);
  return x.st;
}

UVCMD_EXPORT int32_t XMLLogTestIterator(void* pArg, int32_t, int32_t) {
  XmlLog* l = static_cast<XmlLog*>(pArg);
  UVCmdOutf(l->pCtl, ".");
  // A copy of each ID, so the lookup, which gets its address, can't alter the list that later
  // iterations walk again. With no children the loop does nothing and the result is 0.
  for (uint32_t oid : l->kids) {
    void* obj = SMILGetObjByOID(&oid);
    if (obj == nullptr) {
      UVCmdErrf(l->pCtl, "Error: failed to get object for oid: %u\n", oid);
      return 256;
    }
    const uint8_t* b = static_cast<const uint8_t*>(obj);
    // The object starts with its size, lowest byte first: 0x10, 0x01, 0, 0 gives 0x110 = 272. The
    // top byte is widened to unsigned before the shift, since a value of 0x80 or more would not
    // fit in a signed int.
    uint32_t size = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    // Bytes 4 to 7 hold the ID, but they are read only if the object is long enough to have them.
    // A shorter one is logged under the ID from the list.
    uint32_t id = size >= 8 ? (b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24)) : oid;
    char label[256];
    SMsnprintf(label, sizeof label, "OID(0x%08X)", id);
    int32_t st = SMAppendToXMLLog("xlogtst.xml", 12, 1, id, "uvtst32", label, label, 0, obj, size, 0x8000);
    // The object is freed before the status is looked at, so a failed append doesn't leak it.
    SMILFreeGeneric(obj);
    if (st != 0) return st;
  }
  return 0;
}

int32_t CMDSuptXMLLogTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kXmlLogHelp);
  UVCmdOutf(pCtl, "XML Log API test begin\n");
  uint32_t poid = 1;
  // The parent ID is tried as a plain number first and then with the hex flag. If both fail it is
  // set back to 1, as a failed call may have touched it.
  if (SMNVPUTF8ToTypeValue(argc, argv, "poid", 1, &poid, 4, SM_VTYPE_U32) != 0 &&
      SMNVPUTF8ToTypeValue(argc, argv, "poid", 1, &poid, 4, SM_VTYPE_HEX_FLAG | SM_VTYPE_U32) != 0)
    poid = 1;
  void* list = SMILListChildOID(&poid);
  if (list == nullptr) {
    UVCmdErrf(pCtl, "Error: failed to get child objects for oid: %u\n", poid);
    return 256;
  }
  // The children are collected once, before the iterations, so each iteration logs the same set of
  // IDs even if the tree changes meanwhile.
  XmlLog l = {pCtl, DTTakeOIDList(list)};
  int32_t st = 0;
  UVCmdFunctionIterator(pCtl, argc, argv, XMLLogTestIterator, &l, &st, 1, 0, 1);
  if (st == 0) {
    UVCmdOutf(pCtl, "\nXML Log API test success\n");
    return 0;
  }
  UVCmdErrf(pCtl, "\nXML Log API test failed status: %d\n", st);
  return st;
}
