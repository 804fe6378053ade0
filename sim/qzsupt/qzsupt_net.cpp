// Network and OS functions of the support-library stand-in, over the fixture
// file $QZSIM_ROOT/sim/net.txt ("hostname=NAME", "dnssuffix=TEXT" and
// "addr=ipv4|ipv6 TEXT" lines; without the file: host "simhost", suffix
// "sim.test", 127.0.0.1 and ::1). SMOSShutdown only appends "force restart"
// to $QZSIM_ROOT/sim/shutdown.log (the switch fail=1 in sim/shutdown.ini makes
// it answer 0): the machine is never shut down. Every writer stays within the
// count or size it was given.
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/platform/qzsupt.h"
#include "sim/qzsupt/qzsupt_sim.h"

// Answers queries for the host name, DNS suffix and addresses from a fixture, without asking the
// real machine. Load reads it afresh on each use, so an edited file counts from the next call on.
// Queries gather their result first; if the buffer is null or too small they store the needed
// count or byte size and copy nothing. The address conversions use only their arguments, through
// inet_ntop and inet_pton, and the shutdown call just writes to a log.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Net {
  std::string host = "simhost";
  std::string suffix = "sim.test";
  std::vector<std::pair<int, std::string>> addrs;
};

Net Load() {
  Net n;
  std::ifstream in(qzsim::Root() + "/sim/net.txt");
  if (!in) {
    // The built-in addresses stand in only when the file cannot be opened. A file without addr
    // lines gives an empty list, while host and suffix keep their defaults.
    n.addrs = {{1, "127.0.0.1"}, {2, "::1"}};
    return n;
  }
  std::string line;
  while (std::getline(in, line)) {
    // A line shorter than the prefix simply does not match. Of several hostname lines the last one
    // wins, whereas addr lines add up in file order.
    if (line.compare(0, 9, "hostname=") == 0) n.host = line.substr(9);
    if (line.compare(0, 10, "dnssuffix=") == 0) n.suffix = line.substr(10);
    if (line.compare(0, 10, "addr=ipv4 ") == 0) n.addrs.push_back({1, line.substr(10)});
    if (line.compare(0, 10, "addr=ipv6 ") == 0) n.addrs.push_back({2, line.substr(10)});
  }
  return n;
}

int32_t PutText(const std::string& t, char* buf, uint32_t* pSize) {
  if (pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  uint32_t need = static_cast<uint32_t>(t.size() + 1);
  if (buf == nullptr || *pSize < need) {
    *pSize = need;
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  memcpy(buf, t.c_str(), need);
  *pSize = need;
  return 0;
}

// Uses the same numbers as Load, 1 for IPv4 and 2 for IPv6. The 0 that selects both families in
// SMGetInetAddrStrList gives -1 here, so the conversions refuse it.
int Af(int32_t family) { return family == 1 ? AF_INET : family == 2 ? AF_INET6 : -1; }

}  // namespace

EXPORT int32_t SMGetInetAddrStrList(int32_t family, uint32_t* pCount, void* entries) {
  if (pCount == nullptr || family < 0 || family > 2) return SM_STATUS_INVALID_PARAMETER;
  std::vector<std::pair<int, std::string>> sel;
  // The loop's reference to a member of the temporary keeps the whole Net alive until the loop
  // ends.
  for (const auto& a : Load().addrs)
    if (family == 0 || a.first == family) sel.push_back(a);
  // With a buffer given, an empty selection succeeds with count 0; a null buffer gets the count
  // and SM_STATUS_BUFFER_TOO_SMALL even then.
  if (entries == nullptr || *pCount < sel.size()) {
    *pCount = static_cast<uint32_t>(sel.size());
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  uint8_t* e = static_cast<uint8_t*>(entries);
  for (size_t i = 0; i < sel.size(); i++, e += SM_INET_ADDR_ENTRY_SIZE) {
    // Clears bytes 1 to 3 and the space behind the text, so nothing from the caller's buffer
    // remains in the entry. The family goes into byte 0 and the text starts at byte 4, cut if too
    // long.
    memset(e, 0, SM_INET_ADDR_ENTRY_SIZE);
    e[0] = static_cast<uint8_t>(sel[i].first);
    snprintf(reinterpret_cast<char*>(e + 4), SM_INET_ADDR_ENTRY_SIZE - 4, "%s", sel[i].second.c_str());
  }
  *pCount = static_cast<uint32_t>(sel.size());
  return 0;
}

EXPORT int32_t SMGetIPAddrStrList(const char* hostName, uint32_t* pCount, void* entries) {
  if (hostName == nullptr || pCount == nullptr) return SM_STATUS_INVALID_PARAMETER;
  Net n = Load();
  // Only the fixture's own host is known, and the comparison is exact, letter case included.
  if (n.host != hostName) return SM_STATUS_DATA_NOT_FOUND;
  std::vector<std::string> sel;
  for (const auto& a : n.addrs)
    if (a.first == 1) sel.push_back(a.second);
  if (entries == nullptr || *pCount < sel.size()) {
    *pCount = static_cast<uint32_t>(sel.size());
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  char* e = static_cast<char*>(entries);
  for (size_t i = 0; i < sel.size(); i++, e += SM_IP_ADDR_ENTRY_SIZE) {
    memset(e, 0, SM_IP_ADDR_ENTRY_SIZE);
    snprintf(e, SM_IP_ADDR_ENTRY_SIZE, "%s", sel[i].c_str());
  }
  *pCount = static_cast<uint32_t>(sel.size());
  return 0;
}

EXPORT int32_t SMInetAddrNetworkToUTF8(int32_t family, const void* addr, uint32_t addrSize, char* buf,
                                       uint32_t* pSize) {
  int af = Af(family);
  // The length must match the family exactly, because inet_ntop is not told how many bytes addr
  // holds.
  if (af < 0 || addr == nullptr || addrSize != (af == AF_INET ? 4u : 16u)) return SM_STATUS_INVALID_PARAMETER;
  char text[INET6_ADDRSTRLEN];
  if (inet_ntop(af, addr, text, sizeof text) == nullptr) return SM_STATUS_INVALID_PARAMETER;
  return PutText(text, buf, pSize);
}

EXPORT int32_t SMInetAddrUTF8ToNetwork(int32_t family, const char* text, void* buf, uint32_t* pSize) {
  int af = Af(family);
  if (af < 0 || text == nullptr || pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  // Parsing goes to a local array, so bad text leaves buf untouched, and even a query for the size
  // needs valid text.
  uint8_t bin[16];
  if (inet_pton(af, text, bin) != 1) return SM_STATUS_INVALID_PARAMETER;
  uint32_t need = af == AF_INET ? 4 : 16;
  if (buf == nullptr || *pSize < need) {
    *pSize = need;
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  memcpy(buf, bin, need);
  *pSize = need;
  return 0;
}

EXPORT int32_t SMIPAddrNetworkToASCII(uint32_t addr, char* buf, uint32_t* pSize) {
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, &addr, text, sizeof text) == nullptr) return SM_STATUS_INVALID_PARAMETER;
  return PutText(text, buf, pSize);
}

EXPORT int32_t SMIPAddrASCIIToNetwork(const char* text, uint32_t* pAddr) {
  if (text == nullptr || pAddr == nullptr) return SM_STATUS_INVALID_PARAMETER;
  return inet_pton(AF_INET, text, pAddr) == 1 ? 0 : SM_STATUS_INVALID_PARAMETER;
}

EXPORT int32_t SMGetDNSSuffixNameName(char* buf, uint32_t* pSize) { return PutText(Load().suffix, buf, pSize); }

EXPORT int32_t SMGetIPHostName(char* buf, uint32_t* pSize) { return PutText(Load().host, buf, pSize); }

EXPORT int32_t SMUCS2GetIPHostName(void* buf, uint32_t* pSize) {
  if (pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  std::string h = Load().host;
  // Bytes, not characters: "simhost" needs (7 + 1) * 2 = 16.
  uint32_t need = static_cast<uint32_t>((h.size() + 1) * 2);
  if (buf == nullptr || *pSize < need) {
    *pSize = need;
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  uint8_t* o = static_cast<uint8_t*>(buf);
  // Runs one step past the name to write the terminator. Each byte becomes one unit, low byte
  // first with a zero high byte, which is right for ASCII names.
  for (size_t i = 0; i <= h.size(); i++) {
    o[2 * i] = i < h.size() ? static_cast<uint8_t>(h[i]) : 0;
    o[2 * i + 1] = 0;
  }
  *pSize = need;
  return 0;
}

EXPORT int16_t SMOSShutdown(int32_t force, int32_t restart) {
  std::string root = qzsim::Root();
  // With the switch set the call returns before the log is opened, so a refused shutdown leaves no
  // line.
  if (qzsim::Setting(root, "shutdown.ini", "fail", 0)) return 0;
  std::ofstream log(root + "/sim/shutdown.log", std::ios::app);
  log << force << ' ' << restart << '\n';
  // A log that could not be opened also gives 0, since the stream is then in a failed state.
  return log ? 1 : 0;
}
