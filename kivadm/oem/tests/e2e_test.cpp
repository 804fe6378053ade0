// The OEM extension operations end to end: the controller interface started
// with the stand-in libqzhipm.so.9 over the simulated controller's token
// store; writes are checked in the controller's journal and read back after
// a fresh start (a new private block, so nothing comes from a cache).
#include "accessors/syscore.h"
#include "common/byteorder.h"
#include "ipmi/table/ipmi_table.h"
#include "oem/kivextcfg.h"
#include "oem/kivextgroups.h"
#include "sim/controller/store.h"
#include "group_slots.h"
#include "../../ipmi/tests/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes uppercase pairs without separators, the form of the request bytes in the journal, so that
// expected lines can be built from a record.
std::string hex(const Bytes& b) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t x : b) s += {d[x >> 4], d[x & 15]};
  return s;
}

// For texts behind a one-byte length. Those with a two-byte length, such as the LDAP server, have
// to be taken apart by hand.
std::string text(const Bytes& rec, size_t lengthAt) {
  return std::string(rec.begin() + long(lengthAt) + 1, rec.begin() + long(lengthAt) + 1 + rec[lengthAt]);
}

// Starts nothing by itself: tests call restart() when they need the interface, which lets them
// change the controller's state or plant a fault first.
class Tokens : public SimControllerTest {
 protected:
  Tokens() : SimControllerTest("kivext") {}
};

// Views the vector's bytes as the record type a slot expects. The vector must already have the
// full record size, because the slot sees only a pointer.
template <typename Rec>
Rec* as(Bytes& b) {
  return reinterpret_cast<Rec*>(b.data());
}

}  // namespace

TEST_F(Tokens, EveryGroupReadsTheSeededValues) {
  restart();
  size_t n = 0;
  const KivExtGroup* const* groups = kivExtGroups(&n);
  for (size_t i = 0; i < n; ++i) {
    // Groups with several instances are read at their highest index, the others at 0.
    uint8_t index = groups[i]->maxIndex ? groups[i]->maxIndex : 0;
    Bytes dst(groups[i]->recordSize);
    uint16_t got = 0;
    EXPECT_EQ(getKivExtCfgParam(t()->pPrivateData, groups[i]->token, index, groups[i]->recordSize, &got, dst.data()),
              0u)
        << groups[i]->name;
    // A status of 0 alone would also accept an empty answer, so each group must deliver at least
    // one byte.
    EXPECT_GT(got, 0u) << groups[i]->name;
  }
  // The sizes are those of the whole records; the offsets used below count from their start.
  Bytes web(11), snmp(67), ldap(3344), ad(2324), v6(812), info(377), cfg(2);
  ASSERT_EQ(t()->getKivWebServerCfg(t(), as<WebServerCfgRecord>(web)), 0u);
  EXPECT_EQ(wire::getLe16(&web[7]), 80);
  EXPECT_EQ(wire::getLe16(&web[9]), 443);
  EXPECT_EQ(wire::getLe32(&web[3]), 1800u);
  ASSERT_EQ(t()->getKivSnmpGroup(t(), as<SnmpGroupRecord>(snmp)), 0u);
  EXPECT_EQ(text(snmp, 1), "public");
  EXPECT_EQ(text(snmp, 34), "private");
  ASSERT_EQ(t()->getKivLDAPCfg(t(), as<LDAPCfgRecord>(ldap)), 0u);
  // The length takes two bytes at offset 1, so the text starts at 3 and not at 2.
  EXPECT_EQ(std::string(ldap.begin() + 3, ldap.begin() + 3 + wire::getLe16(&ldap[1])), "ldap.example.com");
  EXPECT_EQ(wire::getLe16(&ldap[1028]), 636);
  ASSERT_EQ(t()->getKivAdCfg(t(), as<AdCfgRecord>(ad)), 0u);
  EXPECT_EQ(text(ad, 262), "example.com");
  EXPECT_EQ(text(ad, 781), "dc1.example.com");
  EXPECT_EQ(ad[2323], 1);
  ASSERT_EQ(t()->getKivIPv6ExtGroup(t(), as<IPv6ExtGroupRecord>(v6)), 0u);
  EXPECT_EQ(text(v6, 85), "fe80::21e:c9ff:fe12:3456");
  ASSERT_EQ(t()->getKivInfo(t(), as<KivInfoRecord>(info)), 0u);
  EXPECT_EQ(text(info, 0), "KIV");
  ASSERT_EQ(t()->KivGetKivLocalConfigDisable(t(), as<CfgDisableRecord>(cfg)), 0u);
  EXPECT_EQ(cfg, (Bytes{0, 0}));
  // Ends the interface before the journal is read, because the line with the count of unreleased
  // items is written at the unload.
  FwcoreUninit();
  EXPECT_EQ(countLines(journal(), "unload unreleased=0"), 1u);
}

TEST_F(Tokens, WritesTakeOnlyTheMaskedFieldsAndPersist) {
  restart();
  Bytes web(11, 0);
  // Both ports are changed in the record, but mask 20h covers only the second; 81 must not show up
  // when the record is read back.
  wire::putLe16(&web[7], 81);    // not selected: the controller keeps 80
  wire::putLe16(&web[9], 8443);  // selected
  // Drops earlier lines, so the single match below belongs to this write.
  clearJournal();
  ASSERT_EQ(t()->setKivWebServerCfg(t(), 0x20, as<WebServerCfgRecord>(web)), 0u);
  std::string j = journal();
  // Token 0Ch, index 0, image of 16 bytes: total, header byte, mask 20h, the whole record.
  EXPECT_EQ(countLines(j, "cmd=03 req=0C0010001000012000" + hex(web) + " status=0"), 1u) << j;

  Bytes snmp(67, 0);
  snmp[1] = 6;
  std::memcpy(&snmp[2], "kivget", 6);
  ASSERT_EQ(t()->setKivSnmpGroup(t(), 0x2, as<SnmpGroupRecord>(snmp)), 0u);
  // The image has 5 + 9 = 14 bytes, 0Eh: the unselected first byte goes as 00, the selected text
  // as 06 and its letters, and the unselected second text as a bare zero length.
  EXPECT_EQ(countLines(journal(), "req=05000E000E0001020000066B697667657400 status=0"), 1u) << journal();

  Bytes mail(99, 0);
  mail[0] = 1;
  // The text is 16 characters including its final dot, and mask 3 selects both the switch and the
  // text.
  mail[1] = 16;
  std::memcpy(&mail[2], "ops@example.com.", 16);
  ASSERT_EQ(t()->setKivEmailAlertCfg(t(), 3, 0x3, as<EmailAlertCfgRecord>(mail)), 0u);

  Bytes local{0, 1};
  ASSERT_EQ(t()->KivSetKivLocalConfigDisable(t(), 2, as<CfgDisableRecord>(local)), 0u);
  // Both payload bytes are 01 under mask 2, yet the first still reads back as 0 below: the
  // controller goes by the mask and not by what was sent.
  EXPECT_EQ(countLines(journal(), "req=1D00070007000102000101 status=0"), 1u) << journal();

  restart();
  Bytes back(11);
  ASSERT_EQ(t()->getKivWebServerCfg(t(), as<WebServerCfgRecord>(back)), 0u);
  EXPECT_EQ(wire::getLe16(&back[9]), 8443);
  EXPECT_EQ(wire::getLe16(&back[7]), 80);
  EXPECT_EQ(back[0], 1);
  Bytes s2(67);
  ASSERT_EQ(t()->getKivSnmpGroup(t(), as<SnmpGroupRecord>(s2)), 0u);
  EXPECT_EQ(text(s2, 1), "kivget");
  EXPECT_EQ(text(s2, 34), "private");
  Bytes m3(99), m2(99);
  // Index 3 was written and index 2 was not, so the second read shows that the instances are kept
  // apart.
  ASSERT_EQ(t()->getKivEmailAlertCfg(t(), 3, as<EmailAlertCfgRecord>(m3)), 0u);
  ASSERT_EQ(t()->getKivEmailAlertCfg(t(), 2, as<EmailAlertCfgRecord>(m2)), 0u);
  EXPECT_EQ(m3[0], 1);
  EXPECT_EQ(text(m3, 1), "ops@example.com.");
  EXPECT_EQ(m2[0], 0);
  EXPECT_EQ(m2[1], 0);
  Bytes cfg(2);
  ASSERT_EQ(t()->KivGetKivPostConfigDisable(t(), as<CfgDisableRecord>(cfg)), 0u);
  EXPECT_EQ(cfg, (Bytes{0, 1})) << "POST switch kept, local switch set";
}

TEST_F(Tokens, ControllerInformationAndFirmwareFollowTheIdentity) {
  // Changed before restart(), so the new process state reads these values and not the seeded ones.
  edit([](kivsim::State& s) {
    s.setU("id.fw_major", 3);
    s.setU("id.fw_minor", 0x05);
    s.setU("id.fw_build", 42);
  });
  restart();
  Bytes fw(387);
  ASSERT_EQ(t()->getKivFwUpdate(t(), as<FwUpdateRecord>(fw)), 0u);
  // The minor number is shown as two hex digits: 05h gives "05", and 10h further down gives "10",
  // where decimal would give 16.
  EXPECT_EQ(text(fw, 0), "3.05");
  EXPECT_EQ(text(fw, 18), "42");
  // A flash changes the facts; a new process sees them.
  edit([](kivsim::State& s) { s.setU("id.fw_minor", 0x10); });
  ASSERT_EQ(t()->getKivFwUpdate(t(), as<FwUpdateRecord>(fw)), 0u);
  EXPECT_EQ(text(fw, 0), "3.05") << "the cache serves the rest of this process";
  // Only the new private block makes the change visible, as the record is already cached in the
  // old one.
  restart();
  ASSERT_EQ(t()->getKivFwUpdate(t(), as<FwUpdateRecord>(fw)), 0u);
  EXPECT_EQ(text(fw, 0), "3.10");
  // The information group has no setter; the controller refuses a write.
  uint8_t one = 1;
  EXPECT_EQ(setKivExtCfgParam(t()->pPrivateData, 0x0F, 0, 1, 1, 1, &one), KIV_IPMI_COMMAND_FAILED);
}

// Each row plants one fault, reads the token directly and compares the result. The same 10CBh
// gives 11 for token 0Ch but 18 for token 09h, so the mapping depends on the token as well as on
// the answer.
TEST_F(Tokens, FaultsOfTheController) {
  restart();
  Bytes rec(2324);
  struct Case {
    const char* plan;  // a fault plan, or "key=value" for a one-shot length fault
    uint8_t token;
    KivIpmiStatus rc;
  } cases[] = {
      {"typed 2E 02 0C status 10CB 1", 0x0C, 11}, {"typed 2E 02 09 status 10CB 1", 0x09, 18},
      {"typed 2E 02 09 cc C1 1", 0x09, 15},       {"typed 2E 02 2B cc 83 1", 0x2B, 0},
      {"tok.fault.05=chunk 0", 0x05, 10},         {"tok.fault.05=chunk 17", 0x05, 10},
      {"tok.fault.0A=header 3", 0x0A, 10},
  };
  for (const auto& c : cases) {
    std::string p = c.plan;
    // A row with an equals sign is written into the controller's state as a key and its value, and
    // one without goes to fault() as a whole.
    size_t eq = p.find('=');
    if (eq != std::string::npos)
      edit([&](kivsim::State& s) { s.set(p.substr(0, eq), p.substr(eq + 1)); });
    else
      fault(p);
    uint16_t got = 0;
    // The multiplication gives index 2 for token 2Bh, whose users begin at 2, and index 0 for the
    // rest.
    EXPECT_EQ(getKivExtCfgParam(t()->pPrivateData, c.token, 2 * (c.token == 0x2B), 2324, &got, rec.data()), c.rc)
        << c.plan;
    if (c.token == 0x2B) {
      // For the key token a completion code is no failure: the read returns 0 and the code is kept
      // in the private block, where the key slots pick it up.
      EXPECT_EQ(t()->pPrivateData->ext.pkSshAuthErrorCode, 0x83u);
    }
  }
  // Every plan fired once and is gone; the reads answer again.
  uint16_t got = 0;
  EXPECT_EQ(getKivExtCfgParam(t()->pPrivateData, 0x05, 0, 2324, &got, rec.data()), 0u);
  Bytes web(11);
  EXPECT_EQ(t()->getKivWebServerCfg(t(), as<WebServerCfgRecord>(web)), 0u);
  // Object absent on a write of the virtual media group: 17 with bit 10h, else 11.
  fault("typed 2E 03 0E status 10CB 2");
  Bytes vm(526);
  EXPECT_EQ(t()->setKivVmCfg(t(), 0x10, as<VmCfgRecord>(vm)), KIV_IPMI_SD_ABSENT);
  EXPECT_EQ(t()->setKivVmCfg(t(), 0x01, as<VmCfgRecord>(vm)), KIV_IPMI_COMMAND_FAILED);
}

TEST_F(Tokens, HeaderTimingOutThreeTimesSleepsFifteenRecordedSeconds) {
  // Planted before the probe starts. The probe is a process of its own and finds the fault through
  // the state path in its environment.
  fault("typed 2E 02 0A timeout 0 3");
  std::string cmd = "LD_LIBRARY_PATH='" + std::string(KIV_SIM_DIR) + "/qzhipm' KIV_SIM_STATE='" + state_ +
                    "' LD_PRELOAD='" + KIV_SIM_DIR + "/sleeprec/libkivsleeprec.so' " + KIV_TEST_DIR +
                    "/kivext_probe -d 0A 00 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // Waits for the probe to exit, so the journal is complete, with its unload line, when it is read
  // below.
  pclose(p);
  // Three header requests fail and the fourth succeeds, so the read still ends with status 0 and
  // nine bytes.
  EXPECT_NE(out.find("read=0 length=9"), std::string::npos) << out;
  for (const char* line : {"Command Retry count: 9\n", "Command Retry count: 8\n", "Command Retry count: 7\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  EXPECT_EQ(countLines(out, "Command Retry count: "), 3u);
  std::string j = journal();
  EXPECT_EQ(countLines(j, "sleep us=5000000"), 3u) << j;
  // Counts sleeps of every length; together with the line above it rules out a further one of
  // another duration.
  EXPECT_EQ(countLines(j, "sleep "), 3u) << j;
  EXPECT_EQ(countLines(j, "req=0A00000005 status=10C3"), 3u) << j;
  EXPECT_EQ(countLines(j, "unload unreleased=0"), 1u) << j;
}

namespace {

// Fields the controller does not take from a write (its identity facts) or
// whose bytes do not travel.
bool comparable(const KivExtGroup& g, size_t i) {
  const KivExtField& f = g.layout->fields[i];
  // A field without a mask bit cannot be selected for a write, and a length-only field has no
  // content to compare.
  if (!f.mask || f.form == KX_LENGTH_ONLY) return false;
  return !(g.token == 0x10 && i < 2);
}

// A record with every field that `comparable` names set to a pattern of its
// own (texts 3 short of their limit), and the mask of every writable field.
Bytes sampleRecord(const KivExtGroup& g, uint16_t* mask) {
  // The pattern depends only on the layout, so a second call builds the same record again and can
  // serve as the expected value after a restart.
  const KivExtLayout& l = *g.layout;
  Bytes rec(g.recordSize, 0);
  *mask = 0;
  for (size_t i = 0; i < l.count; ++i) {
    KivExtPlace p = kivExtPlace(l, i);
    const KivExtField& f = l.fields[i];
    *mask = uint16_t(*mask | f.mask);
    // Placed after the mask is extended, so a field that is not compared is still selected and is
    // written as zeros.
    if (!comparable(g, i)) continue;
    if (p.areaSize) {
      // Without a limit the area size counts, capped at 255 to fit a one-byte length. An area of
      // 32 gives a text of 29, and one of 3 or less is filled whole.
      size_t len = f.limit ? f.limit : (p.areaSize < 255 ? p.areaSize : 255);
      len = len > 3 ? len - 3 : len;
      if (p.width == 2)
        wire::putLe16(&rec[p.offset], uint16_t(len));
      else
        rec[p.offset] = uint8_t(len);
      // Starts at a letter that depends on the field, so neighbouring fields swapped with each
      // other are noticed.
      for (size_t k = 0; k < len; ++k) rec[p.areaOffset + k] = uint8_t('A' + (i + k) % 26);
    } else {
      // Successive bytes differ, so a wrong byte order is noticed: field 2 with four bytes becomes
      // 33 34 35 36.
      for (uint16_t k = 0; k < p.width; ++k) rec[p.offset + k] = uint8_t(0x11 * (i + 1) + k);
    }
  }
  return rec;
}

}  // namespace

// The client's packing and the controller's own field list are written apart:
// a record with every writable field set, written with every bit and read back
// in a new start, comes back field for field.
TEST_F(Tokens, EveryGroupRoundTripsThroughTheController) {
  restart();
  // All groups are written before the first is read back, so a write that spoiled another group
  // would show as well.
  for (size_t n = 0; n < kGroupSlotCount; ++n) {
    const GroupSlots& s = kGroupSlots[n];
    if (!writesFieldForField(s)) continue;
    const KivExtGroup& g = *kivExtGroupByToken(s.token);
    uint16_t all = 0;
    Bytes rec = sampleRecord(g, &all);
    // Groups with instances use index 2 here and again when reading.
    ASSERT_EQ(s.set(t(), g.maxIndex ? 2 : 0, all, rec.data()), 0u) << g.name;
  }
  restart();
  for (size_t n = 0; n < kGroupSlotCount; ++n) {
    const GroupSlots& s = kGroupSlots[n];
    if (!writesFieldForField(s)) continue;
    const KivExtGroup& g = *kivExtGroupByToken(s.token);
    uint16_t all = 0;
    // Built anew instead of kept from the first loop; both calls give the same bytes.
    Bytes expected = sampleRecord(g, &all);
    Bytes back(g.recordSize, 0);
    ASSERT_EQ(s.get(t(), g.maxIndex ? 2 : 0, back.data()), 0u) << g.name;
    for (size_t i = 0; i < g.layout->count; ++i) {
      if (!comparable(g, i)) continue;
      KivExtPlace p = kivExtPlace(*g.layout, i);
      const char* name = g.layout->fields[i].name;
      // The number or length is compared first and the whole text area after it, including the
      // zeros behind a short text.
      for (uint16_t k = 0; k < p.width; ++k)
        ASSERT_EQ(back[p.offset + k], expected[p.offset + k]) << g.name << ": " << name;
      for (uint16_t k = 0; k < p.areaSize; ++k)
        ASSERT_EQ(back[p.areaOffset + k], expected[p.areaOffset + k]) << g.name << ": " << name;
    }
  }
}

// One field at a time: a write with one bit changes that field on the
// controller and no other.
TEST_F(Tokens, OneBitWritesChangeOneField) {
  restart();
  // A selection of groups without instances, since every read and write below uses index 0.
  for (uint8_t token : {0x06, 0x0D, 0x29, 0x2D, 0x20}) {
    const GroupSlots* s = nullptr;
    for (size_t n = 0; n < kGroupSlotCount; ++n)
      if (kGroupSlots[n].token == token) s = &kGroupSlots[n];
    // Stops at a token that has no entry in the slot table, before s is used.
    ASSERT_NE(s, nullptr);
    const KivExtGroup& g = *kivExtGroupByToken(token);
    const KivExtLayout& l = *g.layout;
    for (size_t i = 0; i < l.count; ++i) {
      const KivExtField& f = l.fields[i];
      // Nothing could select such a field, so there is no write to try.
      if (!f.mask) continue;
      Bytes before(g.recordSize);
      // Done for each field, so that the state taken as "before" is read from the controller and
      // not from a cache.
      restart();
      ASSERT_EQ(s->get(t(), 0, before.data()), 0u);
      Bytes rec(g.recordSize, 0);
      KivExtPlace p = kivExtPlace(l, i);
      if (p.areaSize) {
        // A two-letter text leaves the rest of its area zero, and that area is compared whole
        // below: what remains of a longer earlier text must be gone.
        rec[p.offset] = 2;
        rec[p.areaOffset] = 'Q';
        rec[p.areaOffset + 1] = 'R';
      } else {
        // Only the first byte of a wider field is set; its other bytes are written as 0 and
        // expected back as 0.
        rec[p.offset] = 0x5A;
      }
      ASSERT_EQ(s->set(t(), 0, f.mask, rec.data()), 0u) << g.name << ": " << f.name;
      Bytes after(g.recordSize);
      // Read without a restart, so this also depends on the setter having dropped the cached
      // record; a stale one would still match "before" inside the field.
      ASSERT_EQ(s->get(t(), 0, after.data()), 0u);
      for (size_t k = 0; k < g.recordSize; ++k) {
        // A field covers its number or length bytes and, for a text, a separate area. Bytes in
        // either must match what was written, and all others must be as they were before.
        bool inField = (k >= p.offset && k < size_t(p.offset) + p.width) ||
                       (p.areaSize && k >= p.areaOffset && k < size_t(p.areaOffset) + p.areaSize);
        if (inField)
          ASSERT_EQ(after[k], rec[k]) << g.name << ": " << f.name << " byte " << k;
        else
          ASSERT_EQ(after[k], before[k]) << g.name << ": " << f.name << " changed byte " << k;
      }
    }
  }
}
