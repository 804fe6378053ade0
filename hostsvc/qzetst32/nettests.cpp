// Network and OS shutdown tests: thin wrappers of the support library's host
// name, DNS suffix, address list, address conversion and shutdown calls.
#include <cstring>
#include <string>

#include "hostsvc/qzetst32/qzetst32.h"

namespace {

// Runs single library calls from test commands and prints either the answer or the failing status.
// A command reads its parameters through U32, ReadConvFamily, ReadAddr or ReadHexAddr, then passes
// the library call to TextCall, DumpCall or ListCall, which own the answer buffer from allocation
// to release. The IPv4 text-to-binary command and the shutdown command need no answer buffer and
// make their calls directly. Since bufsize and count come from the command line, a small value can
// drive the library into its too-small answer. Bad parameters give 2 and a failed buffer
// allocation gives 272; a library failure gives its own status, or -1 for shutdown.
struct Family {
  const char* word;
  int32_t code;
  uint32_t bytes;
  const char* label;
};
// bytes is the binary address length: it sets the expected hex length (4 gives 8 characters, 16
// gives 32) and the default buffer of the text-to-binary conversion. The codes go to the library
// unchanged.
const Family kFamilies[] = {{"unspec", 0, 0, ""}, {"ipv4", 1, 4, "IPv4"}, {"ipv6", 2, 16, "IPv6"}};

// The match is case-sensitive, so "IPv4" is not found. With allowUnspec false the entry of code 0
// is passed over, which leaves the conversions with a family whose bytes is not zero.
const Family* FindFamily(const char* word, bool allowUnspec) {
  for (const Family& f : kFamilies)
    if (strcmp(f.word, word) == 0 && (allowUnspec || f.code != 0)) return &f;
  return nullptr;
}

uint32_t U32(int32_t argc, char** argv, const char* name, uint32_t def) {
  uint32_t v = def;
  // The default is put back after a failure, so the result does not depend on whether the failed
  // conversion wrote to v.
  if (SMNVPUTF8ToTypeValue(argc, argv, name, 1, &v, 4, SM_VTYPE_U32) != 0) v = def;
  return v;
}

// count entries of size bytes, refused when the product cannot be had.
void* AllocEntries(uint32_t count, size_t size) {
  size_t total = static_cast<size_t>(count) * size;
  // Dividing back detects a product that wrapped in size_t. With 0x10000000 entries of 16 bytes, a
  // 32-bit size_t wraps to 0, and 0 / count is not 16, so the request is refused. A count of 0
  // skips the test to avoid dividing by zero.
  if (count != 0 && total / count != size) return nullptr;
  // SMAllocMem takes a 32-bit size. Where size_t is 64 bits, the same 0x100000000 bytes pass the
  // division test, and the cast below would cut them to 0.
  if (total > UINT32_MAX) return nullptr;
  return SMAllocMem(static_cast<uint32_t>(total));
}

// The addrtype word of a conversion: required, ipv4 or ipv6; null after the message.
const Family* ReadConvFamily(UVCmdControl* pCtl, int32_t argc, char** argv) {
  const char* t = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "addrtype", 1);
  if (t == nullptr) {
    UVCmdOutf(pCtl, "Error! addrtype parameter not specified\n");
    return nullptr;
  }
  // A conversion needs a definite address length, so "unspec" is rejected here like an unknown
  // word.
  const Family* f = FindFamily(t, false);
  if (f == nullptr) UVCmdOutf(pCtl, "Error! invalid addrtype value: '%s'\n", t);
  return f;
}

// The addr word; null after the message when it is missing (or, with
// nonEmpty, empty).
const char* ReadAddr(UVCmdControl* pCtl, int32_t argc, char** argv, bool nonEmpty) {
  const char* a = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "addr", 1);
  if (a == nullptr) {
    UVCmdOutf(pCtl, "Error! addr parameter not specified\n");
    return nullptr;
  }
  if (nonEmpty && a[0] == '\0') {
    UVCmdOutf(pCtl, "Error! addr value not specified\n");
    return nullptr;
  }
  return a;
}

// A hexadecimal addr word of bytes bytes into out; 0, 2 or the conversion's status.
int32_t ReadHexAddr(UVCmdControl* pCtl, int32_t argc, char** argv, uint32_t bytes, void* out) {
  const char* a = ReadAddr(pCtl, argc, argv, true);
  if (a == nullptr) return 2;
  // The exact length is required before converting, because out holds just bytes bytes. For IPv4,
  // "01020304" has 8 characters and passes; "1020304" has 7 and is refused with status 2.
  if (strlen(a) != 2 * bytes) {
    UVCmdOutf(pCtl, "Error! addr value should be %u hex characters\n", 2 * bytes);
    return 2;
  }
  int32_t st = SMXLTUTF8ToTypeValue(a, out, bytes, SM_VTYPE_HEX_TEXT);
  if (st != 0) UVCmdOutf(pCtl, "Error! SMXLTUTF8ToTypeValue failed: status: %d\n", st);
  return st;
}

// The number at the end of a help descriptor is the length of its parameter array and must be
// changed together with it.
const UVCmdParamDesc kInetListParams[] = {
    {"addrtype", SMNATIVE_STRING, 0, "(opt.) internet address type to get (unspec | ipv4 | ipv6)"},
    {"count", SMNATIVE_u32, 0, "(opt.) number of entries to allocate for list"}};
const UVCmdHelpDesc kInetListHelp = {"Get Internet address list", "Tests Internet address list support.",
                                     kInetListParams, 2};
const UVCmdParamDesc kIPListParams[] = {{"count", SMNATIVE_u32, 0, "(opt.) number of entries to allocate for list"}};
const UVCmdHelpDesc kIPListHelp = {"Get IP address list", "Tests IP address list support.", kIPListParams, 1};
const UVCmdParamDesc kDnsParams[] = {
    {"bufsize", SMNATIVE_u32, 0, "(opt.) buffer size in bytes to allocate for suffix"}};
const UVCmdHelpDesc kDnsHelp = {"Get DNS suffix", "Tests DNS suffix support.", kDnsParams, 1};
const UVCmdParamDesc kHostParams[] = {
    {"bufsize", SMNATIVE_u32, 0, "(opt.) buffer size in bytes to allocate for host name"}};
const UVCmdHelpDesc kHostHelp = {"Get host name", "Tests host name support.", kHostParams, 1};
const UVCmdHelpDesc kUcs2HostHelp = {"Get host name in UCS2 format", "Tests host name support.", kHostParams, 1};
const UVCmdParamDesc kToNetParams[] = {
    {"addrtype", SMNATIVE_STRING, 0, "(req.) internet address type (ipv4 | ipv6)"},
    {"addr", SMNATIVE_STRING, 0, "(req.) internet address UTF8 string (e.g. 1.2.3.4)"},
    {"bufsize", SMNATIVE_u32, 0, "(opt.) buffer size in bytes to allocate for binary address"}};
const UVCmdHelpDesc kToNetHelp = {"Convert internet address from UTF8 string to binary network format",
                                  "Tests internet address conversion support.", kToNetParams, 3};
const UVCmdParamDesc kToUtf8Params[] = {
    {"addrtype", SMNATIVE_STRING, 0, "(req.) internet address type (ipv4 | ipv6)"},
    {"addr", SMNATIVE_STRING, 0, "(req.) internet address binary hex string (e.g. 01020304)"},
    {"bufsize", SMNATIVE_u32, 0, "(opt.) buffer size in bytes to allocate for UTF8 string"}};
const UVCmdHelpDesc kToUtf8Help = {"Convert internet address from binary network to UTF8 string format",
                                   "Tests internet address conversion support.", kToUtf8Params, 3};
const UVCmdParamDesc kAsciiToNetParams[] = {{"addr", SMNATIVE_STRING, 0, "(req.) IPv4 address ASCII string"}};
const UVCmdHelpDesc kAsciiToNetHelp = {"Convert IPv4 address from ASCII string to binary network format",
                                       "Tests IP address conversion support.", kAsciiToNetParams, 1};
const UVCmdParamDesc kNetToAsciiParams[] = {
    {"addr", SMNATIVE_STRING, 0, "(req.) IPv4 address binary network string (e.g. 01020304)"},
    {"bufsize", SMNATIVE_u32, 0, "(opt.) buffer size in bytes to allocate for ASCII string"}};
const UVCmdHelpDesc kNetToAsciiHelp = {"Convert IPv4 address from binary network to ASCII string format",
                                       "Tests IP address conversion support.", kNetToAsciiParams, 2};
const UVCmdParamDesc kShutdownParams[] = {
    {"restartaftershutdown", SMNATIVE_BOOLN, 0, "if true system will reboot after shutdown"},
    {"forceit", SMNATIVE_BOOLN, 0, "(opt.) force the OS to shutdown despite unfinished tasks"}};
const UVCmdHelpDesc kShutdownHelp = {"Shut down OS", "Tests OS shutdown support.", kShutdownParams, 2};

// A text answer into a buffer of bufsize bytes: call(buf, &size) gives the
// status; the text is shown through okFmt (one %s), a failure by failName.
template <typename Call>
int32_t TextCall(UVCmdControl* pCtl, uint32_t bufsize, Call call, const char* okFmt, const char* failName,
                 bool sizeLine) {
  // The buffer has the size asked for by the user, with no extra byte for a terminator. From here
  // on there is one exit, so the buffer is released on success and on failure alike.
  char* buf = static_cast<char*>(SMAllocMem(bufsize));
  if (buf == nullptr) return 272;
  uint32_t size = bufsize;
  int32_t st = call(buf, &size);
  if (st != 0) {
    UVCmdOutf(pCtl, "Error! %s failed: status: %d\n", failName, st);
    // On a too-small status, size is taken as the length the library needs. The line is printed
    // just for the commands that pass sizeLine as true.
    if (st == SM_STATUS_BUFFER_TOO_SMALL && sizeLine) UVCmdOutf(pCtl, "Buffer size required: %u\n", size);
  } else {
    // strnlen stops at bufsize, so an answer that fills the buffer without a terminator is still
    // printed within bounds. With bufsize 0 the buffer is not read at all. okFmt is used as the
    // format itself, so it must hold exactly one %s and no text from the command line.
    UVCmdOutf(pCtl, okFmt, bufsize ? std::string(buf, strnlen(buf, bufsize)).c_str() : "");
  }
  SMFreeMem(buf);
  return st;
}

// A binary answer into a buffer of bufsize bytes: call(buf, &size) gives the
// status; the bytes it reports (at most bufsize) are dumped under heading.
template <typename Call>
int32_t DumpCall(UVCmdControl* pCtl, uint32_t bufsize, Call call, const std::string& heading, const char* failName) {
  uint8_t* buf = static_cast<uint8_t*>(SMAllocMem(bufsize));
  if (buf == nullptr) return 272;
  uint32_t size = bufsize;
  int32_t st = call(buf, &size);
  if (st != 0) {
    UVCmdOutf(pCtl, "Error! %s failed: status: %d\n", failName, st);
  } else {
    UVCmdOutf(pCtl, "%s", heading.c_str());
    // The smaller of the two sizes is dumped: if the call reports 16 bytes for a buffer of 4, 4
    // are shown.
    UVCmdDumpBufOutf(pCtl, buf, size < bufsize ? size : bufsize);
  }
  SMFreeMem(buf);
  return st;
}

// A list answer into count entries of entrySize bytes: call(list, &n) gives
// the status and the entry count; entry i (from 1) is shown by show(i, entry).
template <typename Call, typename Show>
int32_t ListCall(UVCmdControl* pCtl, uint32_t count, size_t entrySize, Call call, const char* failName,
                 const char* countLabel, Show show) {
  uint8_t* list = static_cast<uint8_t*>(AllocEntries(count, entrySize));
  if (list == nullptr) return 272;
  // n goes in as the capacity and comes back as the number of entries, or as the number required
  // when the list was too small.
  uint32_t n = count;
  int32_t st = call(list, &n);
  if (st != 0) {
    UVCmdOutf(pCtl, "Error! %s failed: status: %d\n", failName, st);
    if (st == SM_STATUS_BUFFER_TOO_SMALL) UVCmdOutf(pCtl, "Count required: %u\n", n);
  } else {
    // A reported count above the capacity is cut down before the loop, which would otherwise walk
    // past the allocation.
    if (n > count) n = count;
    UVCmdOutf(pCtl, "%s count: %u\n", countLabel, n);
    // The index is widened before the multiplication, so the offset is computed in size_t and not
    // in 32 bits. Numbers shown to the user start at 1.
    for (uint32_t i = 0; i < n; i++) show(i + 1, list + static_cast<size_t>(i) * entrySize);
  }
  SMFreeMem(list);
  return st;
}

}  // namespace

int32_t CMDSMGetInetAddrList(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kInetListHelp);
  const char* t = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "addrtype", 1);
  // A missing addrtype is read as "unspec", which is in the table. A null f therefore means that t
  // was given, and the message below can print it.
  const Family* f = FindFamily(t ? t : "unspec", true);
  if (f == nullptr) {
    UVCmdOutf(pCtl, "Error! invalid addrtype value: '%s'\n", t);
    return 2;
  }
  return ListCall(
      pCtl, U32(argc, argv, "count", 20), SM_INET_ADDR_ENTRY_SIZE,
      [&](uint8_t* list, uint32_t* n) { return SMGetInetAddrStrList(f->code, n, list); }, "SMGetINetAddrStrList",
      "Inet Addr",
      [&](uint32_t number, const uint8_t* e) {
        // An entry starts with a 16-bit family, low byte first, and its text begins at offset 4.
        // Bytes 02 00 give 2, shown as IPv6. Putting the value together from bytes avoids any
        // alignment demand on e.
        uint16_t fam = static_cast<uint16_t>(e[0] | (e[1] << 8));
        const char* text = reinterpret_cast<const char*>(e + 4);
        UVCmdOutf(pCtl, "Inet Addr %u: %s: %s\n", number,
                  fam == 1   ? "IPv4"
                  : fam == 2 ? "IPv6"
                             : "Unknown",
                  std::string(text, strnlen(text, SM_INET_ADDR_ENTRY_SIZE - 4)).c_str());
      });
}

int32_t CMDSMInetAddrNetworkToUTF8(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kToUtf8Help);
  const Family* f = ReadConvFamily(pCtl, argc, argv);
  if (f == nullptr) return 2;
  // 16 bytes hold the longest address in kFamilies; a family with a larger bytes value would need
  // a larger array.
  uint8_t addr[16];
  int32_t st = ReadHexAddr(pCtl, argc, argv, f->bytes, addr);
  if (st != 0) return st;
  // The label is joined in before the call because TextCall formats with a single argument. The
  // string must outlive the call, since just its pointer is passed.
  const std::string okFmt = std::string(f->label) + " addr: '%s'\n";
  return TextCall(
      pCtl, U32(argc, argv, "bufsize", 256),
      [&](char* buf, uint32_t* size) { return SMInetAddrNetworkToUTF8(f->code, addr, f->bytes, buf, size); },
      okFmt.c_str(), "SMInetAddrNetworkToUTF8", false);
}

int32_t CMDSMInetAddrUTF8ToNetwork(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kToNetHelp);
  const Family* f = ReadConvFamily(pCtl, argc, argv);
  if (f == nullptr) return 2;
  // An empty addr is let through here, unlike in the other conversions, so the library itself
  // answers for it.
  const char* a = ReadAddr(pCtl, argc, argv, false);
  if (a == nullptr) return 2;
  return DumpCall(
      pCtl, U32(argc, argv, "bufsize", f->bytes),
      [&](uint8_t* buf, uint32_t* size) { return SMInetAddrUTF8ToNetwork(f->code, a, buf, size); },
      std::string(f->label) + " addr:\n", "SMInetAddrUTF8ToNetwork");
}

int32_t CMDSMIPAddrNetworkToASCII(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kNetToAsciiHelp);
  uint32_t addr = 0;
  int32_t st = ReadHexAddr(pCtl, argc, argv, 4, &addr);
  if (st != 0) return st;
  return TextCall(
      pCtl, U32(argc, argv, "bufsize", 16),
      [&](char* buf, uint32_t* size) { return SMIPAddrNetworkToASCII(addr, buf, size); }, "IP addr: '%s'\n",
      "SMIPAddrNetworkToASCII", true);
}

int32_t CMDSMIPAddrASCIIToNetwork(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kAsciiToNetHelp);
  const char* a = ReadAddr(pCtl, argc, argv, true);
  if (a == nullptr) return 2;
  uint32_t addr = 0;
  // The result has a fixed size of 4 bytes, so no bufsize parameter is offered. It is dumped byte
  // by byte in memory order rather than printed as a number.
  int32_t st = SMIPAddrASCIIToNetwork(a, &addr);
  if (st != 0) {
    UVCmdOutf(pCtl, "Error! SMIPAddrASCIIToNetwork failed: status: %d\n", st);
  } else {
    UVCmdOutf(pCtl, "IP addr:\n");
    UVCmdDumpBufOutf(pCtl, &addr, 4);
  }
  return st;
}

int32_t CMDSMGetDNSSuffixName(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kDnsHelp);
  return TextCall(pCtl, U32(argc, argv, "bufsize", 64), SMGetDNSSuffixNameName, "DNS suffix: '%s'\n",
                  "SMGetDNSSuffixName", true);
}

int32_t CMDSMGetIPHostName(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kHostHelp);
  return TextCall(pCtl, U32(argc, argv, "bufsize", 64), SMGetIPHostName, "Host name: '%s'\n", "SMGetIPHostName", false);
}

int32_t CMDSMGetIPAddrList(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kIPListHelp);
  // Two calls are chained: the host name is fetched first and is then the key for the address
  // list.
  uint32_t count = U32(argc, argv, "count", 20);
  char* host = static_cast<char*>(SMAllocMem(64));
  if (host == nullptr) return 272;
  uint32_t hs = 64;
  int32_t st = SMGetIPHostName(host, &hs);
  if (st != 0) {
    SMFreeMem(host);
    return st;
  }
  // The name is used as a C string below, so the last of the 64 bytes is forced to zero in case
  // the name filled the buffer.
  host[63] = '\0';
  st = ListCall(
      pCtl, count, SM_IP_ADDR_ENTRY_SIZE, [&](uint8_t* list, uint32_t* n) { return SMGetIPAddrStrList(host, n, list); },
      "SMGetIPAddrStrList", "IP Addr",
      [&](uint32_t number, const uint8_t* entry) {
        const char* e = reinterpret_cast<const char*>(entry);
        UVCmdOutf(pCtl, "IP Addr %u: %s\n", number, std::string(e, strnlen(e, SM_IP_ADDR_ENTRY_SIZE)).c_str());
      });
  // The lambda reads host by reference while ListCall runs, so host can be released only after
  // ListCall has returned.
  SMFreeMem(host);
  return st;
}

int32_t CMDSMUCS2GetIPHostName(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kUcs2HostHelp);
  // A UCS2 name may hold zero bytes inside its characters, so it is dumped as bytes instead of
  // being printed as text. The default of 128 bytes is room for 64 two-byte units.
  return DumpCall(pCtl, U32(argc, argv, "bufsize", 128), SMUCS2GetIPHostName, "Host name:\n", "SMUCS2GetIPHostName");
}

int32_t CMDSMOSShutdown(UVCmdControl* pCtl, int32_t argc, char** argv) {
  QZETST_OPENING(kShutdownHelp);
  // 0xFFFF marks "not given", apart from the false and true a boolean can take.
  // restartaftershutdown has no default, so a command without it ends with 2 before SMOSShutdown
  // is reached.
  uint16_t restart = 0xFFFF;
  if (SMNVPUTF8ToTypeValue(argc, argv, "restartaftershutdown", 1, &restart, 2, SM_VTYPE_BOOLEAN) != 0) restart = 0xFFFF;
  if (restart == 0xFFFF) {
    UVCmdOutf(pCtl, "Error! restartaftershutdown parameter not specified\n");
    return 2;
  }
  int16_t force = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, "forceit", 1, &force, 2, SM_VTYPE_BOOLEAN) != 0) force = 0;
  // Success is 1 here, whereas the other library calls in these commands report success as 0.
  if (SMOSShutdown(force, static_cast<int16_t>(restart)) == 1) {
    UVCmdOutf(pCtl, "SMOSShutdown called successfully\n");
    return 0;
  }
  UVCmdOutf(pCtl, "Error! SMOSShutdown failed\n");
  return -1;
}
