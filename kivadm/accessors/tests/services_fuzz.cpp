// Random stored records to the indexed group getters (alerts, role groups,
// user domains) and the SSH key view, random texts and indexes to their
// setters. A getter never writes past the caller's length, nor on failure
// (the privilege getters clear the caller's buffer first); a setter that
// refuses sends nothing.
#include "accessors/alerting.h"
#include "accessors/certs.h"
#include "accessors/directory.h"
#include "indexed_slots.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <cstdlib>

namespace {

using namespace svcdouble;
using Alert = IndexedSlots<EmailAlertCfgRecord, 99>;
using Ssad = IndexedSlots<SsadCfgRecord, 518>;
using Role = IndexedSlots<LDAPRoleGroupCfgRecord, 1031>;
using Ud = IndexedSlots<UdCfgRecord, 257>;

Bytes g_keys(4109, 0);
size_t g_keyWrites = 0;

void check(bool ok) {
  if (!ok) std::abort();
}

typedef AccessorStatus (*Getter)(uint32_t, char*, uint16_t);
typedef AccessorStatus (*Setter)(uint32_t, const char*);
struct Entry {
  Getter get;
  Setter set;
  bool clears;  // clears the caller's buffer before it reads
};
const Entry kEntries[] = {
    {AlertEnabled, AlertEnable, false},
    {AlertGetEmailAddress, AlertSetEmailAddress, false},
    {AlertGetCustomMessage, AlertSetCustomMessage, false},
    {AlertGetAlertID, nullptr, false},
    {SsadGetRoleGroupName, SsadSetRoleGroupName, false},
    {SsadGetRoleGroupDomain, SsadSetRoleGroupDomain, false},
    {SsadGetRoleGroupPrivilege, SsadSetRoleGroupPrivilege, true},
    {SsadGetRoleGroupID, nullptr, false},
    {LDAPGetRoleGroupDN, LDAPSetRoleGroupDN, false},
    {LDAPGetRoleGroupPrivilege, LDAPSetRoleGroupPrivilege, true},
    {UdGetDomainName, UdSetDomainName, false},
    {UdGetDomainID, nullptr, false},
};

KivIpmi g_table{};

void install() {
  g_table.getKivEmailAlertCfg = Alert::get;
  g_table.setKivEmailAlertCfg = Alert::set;
  g_table.getKivSsadCfg = Ssad::get;
  g_table.setKivSsadCfg = Ssad::set;
  g_table.getKivLDAPRoleGroupCfg = Role::get;
  g_table.setKivLDAPRoleGroupCfg = Role::set;
  g_table.getKivUdCfg = Ud::get;
  g_table.setKivUdCfg = Ud::set;
  g_table.getKivPKSSH = [](KivIpmi*, uint8_t, PKSSHRecord* r, uint32_t* s) -> KivIpmiStatus {
    std::memcpy(r, g_keys.data(), g_keys.size());
    *s = 0;
    return 0;
  };
  g_table.setKivPKSSH = [](KivIpmi*, uint8_t, uint16_t, PKSSHRecord*, uint32_t* s) -> KivIpmiStatus {
    ++g_keyWrites;
    *s = 0;
    return 0;
  };
  g_pKivIpmi = &g_table;
}

size_t writes() { return Alert::writes.size() + Ssad::writes.size() + Role::writes.size() + Ud::writes.size(); }

// Byte k of record i is the input's byte (k + i) mod its size: copied out of
// the input repeated once over the longest record, so that the filling (the
// harness's, not the accessors') costs a copy per record instead of an
// instrumented loop per byte.
void fillRecords(const uint8_t* data, size_t size) {
  static Bytes repeated;
  repeated.assign(g_keys.size() + 42, 0);
  for (size_t j = 0; size && j < repeated.size(); j += size)
    std::memcpy(repeated.data() + j, data, std::min(size, repeated.size() - j));
  for (uint8_t i = 0; i <= 41; ++i) {
    for (Bytes* b : {&Alert::at(i), &Ssad::at(i), &Role::at(i), &Ud::at(i)})
      std::memcpy(b->data(), repeated.data() + (size ? i % size : 0), b->size());
  }
  std::memcpy(g_keys.data(), repeated.data(), g_keys.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (install(), true);
  (void)installed;
  if (size < 4) return 0;
  const Entry& e = kEntries[data[0] % (sizeof kEntries / sizeof kEntries[0])];
  uint32_t index = data[1] % 48;
  uint16_t length = uint16_t(data[2] * 5);  // 0 .. 1275: around every buffer check
  bool wantGetter = (data[3] & 1) != 0;
  data += 4;
  size -= 4;
  if (wantGetter) {
    fillRecords(data, size);
    std::vector<char> buffer(size_t(length) + 16, 'Q');
    bool keyView = size && (data[0] & 0x80);
    uint32_t status = 0;
    AccessorStatus rc = keyView ? PKSSHKeyView(buffer.data(), length, 2 + index % 16, 1 + index % 4, &status)
                                : e.get(index, buffer.data(), length);
    for (size_t i = length; i < buffer.size(); ++i) check(buffer[i] == 'Q');
    if (rc == 0) {
      check(std::memchr(buffer.data(), 0, length) != nullptr);
    } else if (keyView || !e.clears) {
      for (char c : buffer) check(c == 'Q');
    }
  } else if (e.set) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    Alert::writes.clear();
    Ssad::writes.clear();
    Role::writes.clear();
    Ud::writes.clear();
    AccessorStatus rc = e.set(index, text.c_str());
    check(writes() <= 1);
    if (rc != 0 && rc != 11) check(writes() == 0);
  }
  return 0;
}
