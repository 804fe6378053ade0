// Adapter registry, adapter objects, normalisation, the API frame and the
// first lifecycle.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <thread>

#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;
using hvtest::Fixture;

namespace {

class RegistryTest : public Fixture {};

// Fetches a single adapter's record as raw bytes, so tests can check offsets such as 120, where
// the simulator's tag ends up. The count starts at 9, so a result of 1 proves the call wrote it.
std::vector<uint8_t> infoOf(uint8_t adapter) {
  _Adapter_Info info[1];
  uint8_t count = 9;
  EXPECT_EQ(HV_Adapter_GetInfo(adapter, &count, info), 0u);
  EXPECT_EQ(count, 1);
  return hvtest::bytesOf(info, sizeof info);
}

// The registry pointer is still null here, so each entry point must cope without it. Record reads
// and paged requests answer 187, while counts, rescan and finalise answer 0. After HV_API_Finalize
// the same record read gives 13 instead, because a null registry object is then in place.
TEST_F(RegistryTest, BeforeInitialisationNothingIsDereferenced) {
  ASSERT_EQ(gAdapterManagement, nullptr);
  EXPECT_STREQ(HV_API_Version(), "5.0.13.1079");
  EXPECT_EQ(std::string(RAIDAPI_VERSION), "5.0.13.1079");
  EXPECT_EQ(HV_Adapter_GetCount(), 0);
  // A non-zero start value shows that a failing call still resets the count to 0, so a caller
  // looping over it reads no records.
  uint8_t count = 7;
  _Adapter_Info info[2];
  EXPECT_EQ(HV_Adapter_GetInfo(0, &count, info), 187u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(HV_Adapter_GetInfo(255, &count, info), 187u);
  EXPECT_EQ(HV_API_GetRescanCount(1), 0);
  EXPECT_EQ(HV_API_RescanAdapter(), 0u);
  EXPECT_EQ(HV_API_Finalize(), 0u);
  EXPECT_EQ(gAdapterManagement, nullptr);
  HV_DATA_PACKAGE* p = PageDataPackage(0);
  // The buffer is a 16-byte list header followed by one 248-byte entry, and byte 4 holds the
  // requested count, least significant byte first.
  std::vector<uint8_t> buf(16 + 248, 0);
  buf[4] = 1;
  uint8_t cdb[16] = {0xF3, 1};
  p->addData(p, buf.data(), buf.size(), cdb);
  EXPECT_EQ(p->process(p, 2), 187u);
  p->destructor(p);
}

// The registry holds at most eight adapters. Nodes sg0 to sg7 fill it in order, and sg8 and sg9
// are left without a number.
TEST_F(RegistryTest, TenAnsweringNodesGiveEight) {
  for (int i = 0; i < 10; ++i) {
    InfoSpec s;
    s.tag = uint8_t(i);
    sim().addAdapter("sg" + std::to_string(i), Form::Havrest48xx, s);
  }
  HV_API_Initialize();
  EXPECT_EQ(HV_Adapter_GetCount(), 8);
  _Adapter_Info all[8];
  uint8_t count = 0;
  EXPECT_EQ(HV_Adapter_GetInfo(255, &count, all), 0u);
  EXPECT_EQ(count, 8);
  // The tag given to node i comes back in byte 120 of record i, which shows that adapter numbers
  // follow node order and that 255 fills the array without gaps.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(reinterpret_cast<uint8_t*>(&all[i])[120], i);
  // the two beyond the eighth were identified but never asked for information
  EXPECT_EQ(sim().find("sg8")->log.size(), 0u);
  // Index 8 is one past the last valid index, 7, so it is refused with 13 and the count goes from
  // 5 to 0.
  uint8_t c = 5;
  EXPECT_EQ(HV_Adapter_GetInfo(8, &c, all), 13u);
  EXPECT_EQ(c, 0);
}

// Adapter numbers are compact but handle numbers are not. When sg0 fails its information request,
// sg1 becomes adapter 0 and keeps handle 1. Code that needs the device must use handleIndex, not
// the adapter number.
TEST_F(RegistryTest, FirstNodeFailingGivesAdapterZeroOnSecondHandle) {
  InfoSpec a, b;
  a.tag = 1;
  b.tag = 2;
  sim().addAdapter("sg0", Form::Havrest48xx, a)->infoStatus = 1;
  sim().addAdapter("sg1", Form::Havrest47xx, b);
  HV_API_Initialize();
  ASSERT_EQ(HV_Adapter_GetCount(), 1);
  EXPECT_EQ(infoOf(0)[120], 2);
  HV_ADAPTER* ad = gAdapterManagement->getAdapter(gAdapterManagement, 0);
  EXPECT_EQ(ad->handleIndex, 1);
  EXPECT_EQ(ad->getDeviceID(ad), 0);
  // The package must carry the adapter number 0 and not the handle number 1, since requests are
  // addressed by adapter number.
  EXPECT_EQ(ad->package->adapter, 0);
}

TEST_F(RegistryTest, RaidRequestWithoutRaidCapabilitySendsNothing) {
  InfoSpec s;
  s.raid = 0;
  auto n = sim().addAdapter("sg0", Form::Havrest48xx, s);
  HV_API_Initialize();
  HV_ADAPTER* a = gAdapterManagement->getAdapter(gAdapterManagement, 0);
  // Initialisation has already logged an information request, so the test compares against this
  // size and not against zero.
  size_t before = n->log.size();
  uint8_t cdb[16] = {0xF1, 0x02};
  uint8_t buf[8];
  // Opcodes 0xF1 and 0xF2 are refused with 19 for an adapter without RAID. The first check calls
  // the function directly and the second goes through the object's process pointer, and both must
  // refuse.
  EXPECT_EQ(AdapterData_process(a, cdb, buf, 8, 1), 19u);
  cdb[0] = 0xF2;
  EXPECT_EQ(a->process(a, cdb, buf, 8, 1), 19u);
  EXPECT_EQ(n->log.size(), before);
  // Opcode 0xF3 is not covered by the RAID check and reaches the node. The status is 19 either
  // way, so only the log growing by one tells a sent request from a refused one.
  cdb[0] = 0xF3;
  EXPECT_EQ(a->process(a, cdb, buf, 8, 1), 19u);  // unscripted: the simulator's own 19
  EXPECT_EQ(n->log.size(), before + 1);
  EXPECT_EQ(AdapterData_process(nullptr, cdb, buf, 8, 1), 181u);
}

// Each case edits a fresh default record, runs the in-place normalisation and checks the bytes it
// cares about. Rules interact, so some cases set a second field to keep another rule from
// interfering.
TEST_F(RegistryTest, NormalisationTable) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> set;
    std::function<void(const std::vector<uint8_t>&)> check;
  };
  auto le16 = [](const std::vector<uint8_t>& r, size_t at) { return wire::getLe16(&r[at]); };
  const Case cases[] = {
      {"86 default", [](auto& r) { r[86] = 0; }, [](auto& r) { EXPECT_EQ(r[86], 3); }},
      {"86 kept", [](auto& r) { r[86] = 9; }, [](auto& r) { EXPECT_EQ(r[86], 9); }},
      {"104 above 128", [](auto& r) { wire::putLe16(&r[104], 300); },
       [&](auto& r) {
         // Byte 90 is the 8-bit form of word 104 and is capped at 128, so 300 gives 128 there
         // while the word keeps its full value.
         EXPECT_EQ(r[90], 128);
         EXPECT_EQ(le16(r, 104), 300);
       }},
      {"104 small",
       [](auto& r) {
         wire::putLe16(&r[104], 100);
         // The 7 is a wrong value on purpose: a non-zero word 104 overrides whatever byte 90 held.
         r[90] = 7;
       },
       [&](auto& r) { EXPECT_EQ(r[90], 100); }},
      {"104 zero",
       [](auto& r) {
         wire::putLe16(&r[104], 0);
         r[90] = 40;
       },
       [&](auto& r) {
         // With word 104 at zero the copy runs the other way, and the word takes 40 from byte 90.
         EXPECT_EQ(le16(r, 104), 40);
         EXPECT_EQ(r[90], 40);
       }},
      {"90 clamped",
       [](auto& r) {
         wire::putLe16(&r[104], 0);
         r[90] = 200;
       },
       [&](auto& r) {
         // The order matters: 200 is copied to the word before byte 90 is capped. Capping first
         // would leave 128 in both.
         EXPECT_EQ(le16(r, 104), 200);
         EXPECT_EQ(r[90], 128);
       }},
      {"component cleared",
       [](auto& r) {
         wire::putLe32(&r[0], 5);
         wire::putLe16(&r[24], 9);
         wire::putLe16(&r[16], 8);
         r[30] = 1;
       },
       [&](auto& r) {
         // With 5 in the first dword, the word at 24 and byte 30 are cleared while the word at 16
         // survives, so the clearing must not reach back to that earlier word.
         EXPECT_EQ(le16(r, 24), 0);
         EXPECT_EQ(r[30], 0);
         EXPECT_EQ(le16(r, 16), 8);
       }},
      {"component huge major",
       [](auto& r) {
         // The largest possible first dword must leave the word at 32 alone, so the comparison
         // must not wrap or treat the value as negative.
         wire::putLe32(&r[0], 0xFFFFFFFF);
         wire::putLe16(&r[32], 0xFFFF);
       },
       [&](auto& r) { EXPECT_EQ(le16(r, 32), 0xFFFF); }},
      {"transfer 1 with RAID",
       [](auto& r) {
         // A 1 in word 106 is raised to 2 when word 94 is non-zero. The next case has word 94 at
         // zero and keeps the 1.
         wire::putLe16(&r[94], 1);
         wire::putLe16(&r[106], 1);
       },
       [&](auto& r) { EXPECT_EQ(le16(r, 106), 2); }},
      {"transfer 1 without RAID",
       [](auto& r) {
         wire::putLe16(&r[94], 0);
         wire::putLe16(&r[106], 1);
       },
       [&](auto& r) { EXPECT_EQ(le16(r, 106), 1); }},
      {"112 from 0x400",
       [](auto& r) {
         // Either 0x400 or 0x200 in word 94 turns a zero byte 112 into 1. A value already present,
         // such as 4, is kept.
         wire::putLe16(&r[94], 0x400);
         r[112] = 0;
       },
       [](auto& r) { EXPECT_EQ(r[112], 1); }},
      {"112 from 0x200",
       [](auto& r) {
         wire::putLe16(&r[94], 0x200);
         r[112] = 0;
       },
       [](auto& r) { EXPECT_EQ(r[112], 1); }},
      {"112 kept",
       [](auto& r) {
         wire::putLe16(&r[94], 0x200);
         r[112] = 4;
       },
       [](auto& r) { EXPECT_EQ(r[112], 4); }},
      {"77 from 90",
       [](auto& r) {
         r[77] = 0;
         // Zeroing word 104 keeps it from overwriting byte 90, so the 20 set below is the value
         // that byte 77 inherits.
         wire::putLe16(&r[104], 0);
         r[90] = 20;
       },
       [](auto& r) { EXPECT_EQ(r[77], 20); }},
      {"77 kept", [](auto& r) { r[77] = 6; }, [](auto& r) { EXPECT_EQ(r[77], 6); }},
      {"bit 22 implies 12",
       [](auto& r) {
         wire::putLe32(&r[80], 0x400000);
         r[113] = 0;
       },
       [](auto& r) {
         // Bit 22 adds bit 12, so 0x400000 becomes 0x401000. That must happen before byte 113 is
         // examined, because its default of 10 depends on bit 12.
         EXPECT_EQ(wire::getLe32(&r[80]), 0x401000u);
         EXPECT_EQ(r[113], 10);
       }},
      {"113 kept",
       [](auto& r) {
         wire::putLe32(&r[80], 0x1000);
         r[113] = 3;
       },
       [](auto& r) { EXPECT_EQ(r[113], 3); }},
      {"113 without bit 12",
       [](auto& r) {
         wire::putLe32(&r[80], 0);
         r[113] = 0;
       },
       [](auto& r) { EXPECT_EQ(r[113], 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record is rebuilt for each case, so no edit carries over to the next one.
    std::vector<uint8_t> r = hvsim::infoRecord(InfoSpec());
    c.set(r);
    inner_MapAdapterInfo(r.data());
    c.check(r);
  }
}

// A non-zero 16-bit limit wins and a zero one falls back to the 8-bit field: 300 is used as it
// stands, and 0 with 12 gives 12. A zero disks-per-volume limit becomes 128.
TEST_F(RegistryTest, LimitsAndPackageKind) {
  InfoSpec paged;
  paged.maxPd16 = 300;
  paged.maxBlock16 = 0;
  paged.maxBlock8 = 12;
  paged.maxPdPerVd = 0;
  InfoSpec fixed;
  // The zero transfer size sets this adapter apart from the one above, which keeps the default;
  // this one is served by the fixed package.
  fixed.maxTransferKB = 0;
  fixed.maxPd16 = 0;
  fixed.maxPd8 = 40;
  fixed.maxBlock16 = 500;
  fixed.maxPdPerVd = 16;
  sim().addAdapter("sg0", Form::Havrest48xx, paged);
  sim().addAdapter("sg1", Form::Havrest48xx, fixed);
  HV_API_Initialize();
  HV_ADAPTER* a = gAdapterManagement->getAdapter(gAdapterManagement, 0);
  HV_ADAPTER* b = gAdapterManagement->getAdapter(gAdapterManagement, 1);
  EXPECT_EQ(a->getMaxHD(a), 300);
  EXPECT_EQ(a->getMaxBlock(a), 12);
  EXPECT_EQ(a->getMaxPDPerVD(a), 128);
  // The spec above leaves these four limits unset, so the expected numbers depend on defaults held
  // outside this test.
  EXPECT_EQ(a->getMaxVD(a), 64);
  EXPECT_EQ(a->getMaxDG(a), 32);
  EXPECT_EQ(a->getMaxExp(a), 4);
  EXPECT_EQ(a->getMaxPM(a), 2);
  EXPECT_EQ(b->getMaxHD(b), 40);
  EXPECT_EQ(b->getMaxBlock(b), 500);
  EXPECT_EQ(b->getMaxPDPerVD(b), 16);
  // paged package sets byte 15; fixed sets byte 2
  uint8_t cdb[16] = {0};
  std::vector<uint8_t> buf(16 + 8, 0);
  buf[1] = 1;
  buf[4] = 1;
  a->package->addData(a->package, buf.data(), buf.size(), cdb);
  EXPECT_EQ(cdb[15], 1);
  // A second request block is needed because the paged package has already set byte 15 of the
  // first, which would spoil the zero check on that byte.
  uint8_t cdb2[16] = {0};
  b->package->addData(b->package, buf.data(), buf.size(), cdb2);
  EXPECT_EQ(cdb2[2], 0xFF);
  EXPECT_EQ(cdb2[15], 0);
  // An index with no adapter yields the shared null adapter instead of a null pointer, so callers
  // can use its methods at once. Its limits are 0 and its device number is 255.
  HV_ADAPTER* nul = gAdapterManagement->getAdapter(gAdapterManagement, 7);
  EXPECT_EQ(nul, AdapterDefaultDataClass());
  EXPECT_EQ(nul->getMaxHD(nul), 0);
  EXPECT_EQ(nul->getDeviceID(nul), 255);
  EXPECT_EQ(nul->package, getDefaultDataPackage());
}

TEST_F(RegistryTest, GetInfoEdgeCases) {
  InfoSpec s;
  s.tag = 4;
  sim().addAdapter("sg0", Form::HavrestF3b6, s);
  HV_API_Initialize();
  _Adapter_Info info[2];
  uint8_t count = 9;
  // With a single adapter, index 1 is already out of range. A null count or record pointer is a
  // different error, 4.
  EXPECT_EQ(HV_Adapter_GetInfo(1, &count, info), 13u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(HV_Adapter_GetInfo(0, nullptr, info), 4u);
  EXPECT_EQ(HV_Adapter_GetInfo(0, &count, nullptr), 4u);
  EXPECT_EQ(infoOf(0)[120], 4);
  HV_API_Finalize();
  // finalised: the null registry; 255 answers 0 with count 0
  EXPECT_EQ(gAdapterManagement, DefaultAdapterManagementClass());
  count = 9;
  EXPECT_EQ(HV_Adapter_GetInfo(255, &count, info), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(HV_Adapter_GetInfo(0, &count, info), 13u);
}

// A device that is not one of ours leaves an empty registry. Asking for all adapters then succeeds
// with count 0, while asking for adapter 0 fails with 13.
TEST_F(RegistryTest, NoAdaptersAnswerZeroForAll) {
  sim().addForeign("sg0");
  HV_API_Initialize();
  _Adapter_Info info[1];
  uint8_t count = 9;
  EXPECT_EQ(HV_Adapter_GetInfo(255, &count, info), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(HV_Adapter_GetInfo(0, &count, info), 13u);
}

TEST_F(RegistryTest, LifecycleEdgeCases) {
  auto n = sim().addAdapter("sg0", Form::Havrest48xx);
  EXPECT_EQ(HV_API_Initialize(), 0u);
  // A repeated initialise succeeds without scanning again, so the log still holds the single
  // information request from the first call.
  EXPECT_EQ(HV_API_Initialize(), 0u);
  EXPECT_EQ(n->log.size(), 1u);  // scanned once
  EXPECT_FALSE(gAdapterManagement->isDefault(gAdapterManagement));
  EXPECT_EQ(HV_API_RescanAdapter(), 0u);
  EXPECT_EQ(HV_API_RescanAdapter(), 0u);
  // One request from the initial scan and one from each of the two rescans make three.
  EXPECT_EQ(n->log.size(), 3u);
  EXPECT_EQ(HV_API_GetRescanCount(0), 2);
  EXPECT_EQ(HV_Adapter_GetCount(), 1);
  EXPECT_EQ(HV_API_Finalize(), 0u);
  // Finalising twice is harmless, because the second call meets the null registry left by the
  // first.
  EXPECT_EQ(HV_API_Finalize(), 0u);
  EXPECT_TRUE(gAdapterManagement->isDefault(gAdapterManagement));
  EXPECT_EQ(HV_Adapter_GetCount(), 0);
  EXPECT_EQ(HV_API_GetRescanCount(0), 0);
  EXPECT_EQ(sim().openFds(), 0);
  // initialise again: scans again, rescan count restarts at 0
  sim().addAdapter("sg1", Form::Console);
  EXPECT_EQ(HV_API_Initialize(), 0u);
  // The simulator still has sg0, so together with sg1 the new scan finds two adapters.
  EXPECT_EQ(HV_Adapter_GetCount(), 2);
  EXPECT_EQ(HV_API_GetRescanCount(0), 0);
}

// A rescan must not replace adapters while a request holds a reference. It gives up with 1, and
// the registry stays in a waiting state that refuses new references until HV_API_GetRescanCount(1)
// clears it.
TEST_F(RegistryTest, RescanWaitsForRequestsInFlight) {
  sim().addAdapter("sg0", Form::Havrest48xx);
  HV_API_Initialize();
  HV_ADAPTER_MANAGEMENT* reg = gAdapterManagement;
  ASSERT_EQ(reg->AddSelfRef(reg), 1);  // a request in flight that never finishes in time
  EXPECT_EQ(HV_API_RescanAdapter(), 1u);
  // rescan pending: no new reference, count 0, null adapter, paged request 187
  EXPECT_EQ(reg->AddSelfRef(reg), 0);
  EXPECT_EQ(HV_Adapter_GetCount(), 0);
  EXPECT_EQ(reg->getAdapter(reg, 0), AdapterDefaultDataClass());
  HV_DATA_PACKAGE* p = PageDataPackage(0);
  std::vector<uint8_t> buf(16 + 248, 0);
  buf[1] = 1;
  buf[4] = 1;
  // The returned count at offset 6 gets a recognisable value, so the later check can show that the
  // refused request did not write to the list.
  wire::putLe16(&buf[6], 0x1234);
  uint8_t cdb[16] = {0xF3, 1};
  p->addData(p, buf.data(), buf.size(), cdb);
  // The buffer size is accepted, so the 187 that follows comes from the pending rescan and not
  // from a bad list.
  EXPECT_EQ(p->checkMemorySize(p, 248), 0u);
  EXPECT_EQ(p->process(p, 2), 187u);
  EXPECT_EQ(wire::getLe16(&buf[6]), 0x1234);  // untouched
  p->destructor(p);
  HV_DATA_PACKAGE* f = PredefineDataPackage(0);
  f->addData(f, buf.data(), buf.size(), cdb);
  EXPECT_EQ(f->process(f, 2), 13u);  // the fixed package reaches the null adapter
  f->destructor(f);
  _Adapter_Info info[1];
  uint8_t count = 3;
  EXPECT_EQ(HV_Adapter_GetInfo(0, &count, info), 13u);
  // Reading the rescan count with 0 leaves the wait state in place, as the adapter count of 0 on
  // the following line shows.
  EXPECT_EQ(HV_API_GetRescanCount(0), 0);
  EXPECT_EQ(HV_Adapter_GetCount(), 0);
  EXPECT_EQ(HV_API_GetRescanCount(1), 0);  // clears the wait state
  EXPECT_EQ(HV_Adapter_GetCount(), 1);
  // Gives back the reference taken at the start. The later AddSelfRef answered 0 and took none, so
  // a single release balances the count and lets the rescan finish.
  reg->ReduceSelfRef(reg);
  EXPECT_EQ(HV_API_RescanAdapter(), 0u);
  // The rescan that timed out was not counted, so this is the first.
  EXPECT_EQ(HV_API_GetRescanCount(0), 1);
}

// The null objects are shared and must survive any call. References are granted, scan and
// destructor leave them intact, and disable does not clear the notifier's enabled flag, since
// other users would see the change.
TEST_F(RegistryTest, NullRegistryAndNotifier) {
  HV_ADAPTER_MANAGEMENT* d = DefaultAdapterManagementClass();
  EXPECT_EQ(d->isDefault(d), 1);
  EXPECT_EQ(d->getCount(d), 0);
  EXPECT_EQ(d->AddSelfRef(d), 1);
  EXPECT_EQ(d->WaitRef(d), 1);
  EXPECT_EQ(d->getRescanCount(d), 0);
  EXPECT_EQ(d->getAdapter(d, 0), AdapterDefaultDataClass());
  EXPECT_EQ(d->getScaner(d), CreateDefaultReScanNotify());
  HV_RESCAN_NOTIFY* n = CreateDefaultReScanNotify();
  EXPECT_EQ(n->enabled, 1);
  n->send(n, 1);
  n->disable(n);
  EXPECT_EQ(n->enabled, 1);
  d->scan(d);
  d->destructor(d);
  EXPECT_EQ(d->isDefault(d), 1);
  HV_ADAPTER* a = AdapterDefaultDataClass();
  uint8_t cdb[16] = {0xF0, 1};
  EXPECT_EQ(a->process(a, cdb, nullptr, 0, 0), 13u);
  EXPECT_EQ(a->init(a), 0);
}

}  // namespace

namespace {

// A directory created at a lock's path keeps that lock from being made. Each stage blocks one
// lock, checks what is still usable and removes the directory before the next. Mismatches are
// added up in bad and returned, so the one assertion at the end covers them.
TEST_F(RegistryTest, LocksThatCannotBeMadeLeaveObjectsOut) {
  auto n = sim().addAdapter("sg0", Form::Havrest48xx);
  int failures = hvtest::inPrivateTmp([&] {
    int bad = 0;
    // registry lock: no registry, calls keep answering 187
    ::mkdir("/tmp/g_ada_lock", 0700);
    HV_API_Initialize();
    bad += gAdapterManagement != nullptr;
    uint8_t count = 1;
    _Adapter_Info info[1];
    bad += HV_Adapter_GetInfo(0, &count, info) != 187;
    bad += HV_Adapter_GetCount() != 0;
    // No registry means no scan, so not even an information request may reach the node.
    bad += !n->log.empty();
    ::rmdir("/tmp/g_ada_lock");
    // adapter lock: the adapter is left out, nothing is sent to it
    ::mkdir("/tmp/adalock", 0700);
    // The failed attempt left the pointer null, so this call tries again in full and now gets a
    // registry, but one without adapters.
    HV_API_Initialize();
    bad += gAdapterManagement == nullptr;
    bad += HV_Adapter_GetCount() != 0;
    bad += !n->log.empty();
    // Without this the next initialise would find a registry in place and skip its scan, and the
    // adapter would stay missing.
    HV_API_Finalize();
    ::rmdir("/tmp/adalock");
    // both usable again
    HV_API_Initialize();
    bad += HV_Adapter_GetCount() != 1;
    // the SSD dialogue without its lock: 1, nothing sent
    ::mkdir("/tmp/HV_SSD_Diagnostic", 0700);
    // The successful scan has logged a request by now, so silence is measured from this size.
    size_t sent = n->log.size();
    uint8_t done = 0;
    bad += HV_SSD_Diagnostic(0, 1, 1, 7, 0, 0, nullptr, &done) != 1;
    bad += n->log.size() != sent;
    // the configuration file without its lock: an object without a stream
    ::mkdir("/tmp/HvApiConfigFile", 0700);
    HV_CONFIG_FILE* c = ConfigFileClass();
    // The null test comes first so that the later operands are not evaluated on a null object.
    // Without a stream, gotoSection must answer 1.
    bad += c == nullptr || c->stream != nullptr || c->gotoSection(c, "A", "1") != 1;
    if (c) c->destructor(c);
    HV_API_Finalize();
    return bad;
  });
  // A negative result means the private environment could not be set up, which is a reason to skip
  // and not a count of mismatches.
  if (failures < 0) KIV_SKIP_UNLESS_REQUIRED("no private mount and IPC namespaces here (root is needed)");
  EXPECT_EQ(failures, 0);
}

}  // namespace
