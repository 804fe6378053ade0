// Fuzz target over the adapter's replies to the storage, event, encryption,
// tiering, PHY and pass-through requests, the adapter settings, battery,
// register, OEM, sensor, block, debug and flash requests, a rescan and the
// boot-disk checks: one simulated adapter answers its
// information record soundly and every other request with the next reply cut
// from the input (then by the array model); one library call picked by the
// input runs against it.
//
// Input: [call, 128 added for a populated array][16 bytes of the caller's record]
//        [replies: status, length, data]...
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/byteorder.h"
#include "hvraid.h"
#include "hvraid_storage.h"
#include "arraymodel.h"
#include "simadapter.h"
#include "common/testing/fuzzkit.h"

namespace {

constexpr size_t kBuffer = 64 * 1024;  // room for any record or list the calls may fill
constexpr uint16_t kMaxCount = 6;      // entries a list asks for (fits kBuffer at any entry size)

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t u8() { return at < size ? data[at++] : 0; }
};

std::string g_root;

// The first requests are answered with the replies of the input (status,
// length in 4-byte units, data); once they run out, by the array model of
// four free disks, so the calls go on along their sound roads.
hvsim::Reply nextReply(Input* in, const hvsim::Request& q,
                       const std::function<hvsim::Reply(const hvsim::Request&)>& model) {
  if (in->at >= in->size || (q.cdb[0] == 0xF0 && q.cdb[1] == 0x01)) return model(q);
  hvsim::Reply r;
  uint8_t status = in->u8();
  r.status = status < 0xF0 ? 0 : uint8_t(status & 0x0F);  // mostly success
  size_t n = size_t(in->u8()) * 4;
  if (n > in->size - in->at) n = in->size - in->at;
  r.data.assign(in->data + in->at, in->data + in->at + n);
  in->at += n;
  return r;
}

// SMART attributes on every disk of a populated array (disk 2 a solid-state one).
void smartAttributes(hvsim::ArrayModel* a) {
  for (uint16_t disk = 1; disk <= 4; ++disk) {
    hvsim::SmartDisk s;
    for (uint8_t id : {1, 5, 9, 12, 194, 197, 231}) {
      hvsim::SmartAttribute at;
      at.id = id;
      at.flags = 0x0032;
      at.current = 100;
      at.worst = 90;
      at.raw = 0x0000112233445566ull + id;
      at.threshold = uint8_t(id / 4);
      s.attributes.push_back(at);
    }
    a->smart[disk] = s;
  }
}

std::shared_ptr<hvsim::Node> adapter(bool populated) {
  hvsim::InfoSpec s;
  s.raid = 0x017F;
  s.maxPd16 = 32;
  s.byte86 = 2;
  s.features = 0xFFFFFFFFu;
  s.features2 = 0xFFFFFFFFu;
  s.maxBlock16 = 200;
  auto n = hvsim::scenario().addAdapter("sg0", hvsim::Form::Havrest48xx, s);
  n->info[74] = 0x01;  // spares supported
  n->info[84] = 128;   // disks a quick create collects
  n->model = std::make_shared<hvsim::DiskModel>();
  for (uint16_t i = 1; i <= 4; ++i) {
    hvsim::SimDisk d;
    d.id = i;
    d.port = uint8_t(i);
    d.blocks = 1u << 21;
    d.serial = "DSK" + std::to_string(i);
    d.ssd = populated && i == 2;
    n->model->disks.push_back(d);
  }
  auto array = std::make_shared<hvsim::ArrayModel>();
  if (populated) smartAttributes(array.get());
  hvsim::attachArray(n, array);
  return n;
}

using Call = std::function<void(uint8_t* rec)>;

// A list request of up to kMaxCount entries, its type and start from the input.
void listHeader(uint8_t* rec) {
  uint16_t count = uint16_t(wire::getLe16(rec + 4) % (kMaxCount + 1));
  std::memset(rec + 4, 0, 12);
  wire::putLe16(rec + 4, count);
}

// A sector request of the record, its sector count (u32 at 8) kept within kBuffer.
uint8_t* sectors(uint8_t* rec) {
  wire::putLe32(rec + 8, wire::getLe32(rec + 8) % ((kBuffer - 12) / 512 + 1));
  return rec;
}

#define HV_LIST(fn) \
  [](uint8_t* r) {  \
    listHeader(r);  \
    (void)fn(0, r); \
  }
#define HV_REC(fn) [](uint8_t* r) { (void)fn(0, r); }
#define HV_ID(fn) [](uint8_t* r) { (void)fn(0, wire::getLe16(r)); }

const Call kCalls[] = {
    // disk groups and virtual disks
    [](uint8_t* r) { (void)HV_CreateOrModify_DG(0, r, r[15] & 1); },
    HV_REC(HV_CreateOrModify_VD),
    HV_LIST(HV_DG_GetInfo),
    HV_ID(HV_DG_Delete),
    HV_REC(HV_LD_DG_StartRebuild),
    HV_REC(HV_DG_StartMigration),
    [](uint8_t* r) { (void)HV_DG_BGAControl(0, wire::getLe16(r), r[2]); },
    HV_LIST(HV_DG_GetConfig),
    [](uint8_t* r) { (void)HV_DG_SetConfig(0, wire::getLe16(r), r + 2); },
    [](uint8_t* r) {
      uint16_t ids[kMaxCount];
      for (unsigned i = 0; i < kMaxCount; ++i) ids[i] = r[2 + i];
      uint32_t bs = 0;
      (void)CheckUsabePdAndGetBlockSize(0, uint8_t(r[0] % (kMaxCount + 1)), ids, &bs);
    },
    [](uint8_t* r) { (void)HV_LD_GetTargetLDInfo(0, wire::getLe16(r), r + 16); },
    [](uint8_t* r) { (void)HV_LD_Delete(0, wire::getLe16(r), r[2] & 1); },
    HV_REC(HV_LD_Create),
    HV_REC(HV_LD_GetMaxSize),
    [](uint8_t*) { (void)HV_LD_PauseAll(0); },
    HV_REC(HV_Create_PackageVD),
    [](uint8_t* r) { (void)HV_PackageVD_Delete(0, wire::getLe16(r), r[2] & 1); },
    HV_LIST(HV_LD_GetStatus),
    HV_LIST(HV_LD_GetConfig),
    [](uint8_t* r) { (void)HV_LD_SetConfig(0, wire::getLe16(r), r + 2); },
    [](uint8_t* r) { (void)HV_LD_StartRebuild(0, wire::getLe16(r), wire::getLe16(r + 2)); },
    [](uint8_t* r) { (void)HV_LD_StartConsistencyCheck(0, wire::getLe16(r), r[2]); },
    [](uint8_t* r) { (void)HV_LD_StartINIT(0, wire::getLe16(r), r[2]); },
    HV_REC(HV_LD_StartMigration),
    HV_REC(HV_LD_GetMigratedLdSize),
    [](uint8_t* r) { (void)HV_LD_BGAControl(0, wire::getLe16(r), r[2]); },
    HV_ID(HV_LD_Import),
    HV_ID(HV_LD_Report),
    HV_REC(HV_LD_GetCrossInfo),
    HV_LIST(HV_LD_GetInfo),
    [](uint8_t* r) { (void)HV_LD_DG_QuickCreate(0, r[0] & 1); },
    // physical disks
    HV_LIST(HV_PD_GetExpanderInfo),
    HV_LIST(HV_PD_GetPMInfo),
    HV_LIST(HV_PD_GetFreeSpaceInfo),
    [](uint8_t* r) { (void)HV_PD_SetConfig(0, wire::getLe16(r), r + 2); },
    HV_LIST(HV_PD_GetSmartStatus),
    [](uint8_t* r) { (void)HV_PD_WipeHDMDD(0, wire::getLe16(r), r[2]); },
    [](uint8_t* r) { (void)HV_PD_SetHDStatus(0, wire::getLe16(r), r[2]); },
    HV_ID(HV_PD_FreeHD2GlobalSpare),
    [](uint8_t* r) { (void)HV_PD_FreeHD2DGSpare(0, wire::getLe16(r), wire::getLe16(r + 2)); },
    HV_ID(HV_PD_Spare2FreeHD),
    HV_REC(HV_PD_GetMBRInfo),
    [](uint8_t* r) {
      uint32_t count = 0;
      (void)HV_PD_RCT_GetCount(0, wire::getLe16(r), &count);
      (void)HV_PD_GetRCT(0, wire::getLe16(r), r + 16, r[2] % (kMaxCount + 1));
    },
    HV_LIST(HV_PD_GetBGAStatus),
    [](uint8_t* r) { (void)HV_PD_BGAControl(0, wire::getLe16(r), r[2]); },
    HV_ID(HV_PD_StartDataScrub),
    HV_ID(HV_PD_StartMediaPatrol),
    HV_REC(HV_PD_OEMData),
    HV_REC(HV_VD_OEMData),
    HV_LIST(HV_PD_GetHDInfo),
    HV_LIST(HV_PD_GetHDInfo_Ext),
    HV_LIST(HV_PD_GetConfig),
    HV_LIST(HV_PD_GetHDRaidStatus),
    // pass-through and SSD dialogue
    HV_REC(HV_PassThrough_Common),
    [](uint8_t* r) { (void)HV_PassThrough_ATA(0, r + 2, wire::getLe16(r)); },
    [](uint8_t* r) { (void)HV_PassThrough_SCSI(0, wire::getLe16(r), r + 2); },
    [](uint8_t* r) { (void)HV_SSD_SmartReadData(0, wire::getLe16(r), r + 16); },
    [](uint8_t* r) {
      uint8_t done = 0;
      (void)HV_SSD_Diagnostic(0, wire::getLe16(r), r[2], r[3], wire::getLe32(r + 4), r[8] % 4, r + 16, &done);
    },
    [](uint8_t* r) { (void)HV_Download_SSD_Microcode(0, wire::getLe16(r)); },
    // encryption
    HV_LIST(HV_AES_GetPortConfig),
    HV_REC(HV_AES_GetEntryInfo),
    HV_REC(HV_AES_SetLink),
    [](uint8_t* r) { (void)HV_AES_ClearLink(0, r[0]); },
    HV_REC(HV_AES_SetPortConfig),
    HV_LIST(HV_AES_GetEntryConfig),
    HV_REC(HV_AES_SetEntryConfig),
    HV_REC(HV_AES_VerifyKey),
    HV_REC(HV_AES_ChangePwd),
    [](uint8_t* r) { (void)HV_AES_ForcePDOnline(0, r + 2, r[0], r[1]); },
    HV_LIST(HV_AES_OnlyGetPortInfo),
    HV_LIST(HV_AES_OnlyGetEntryInfo),
    // tiering
    HV_REC(HV_Tandrium_AddSegment),
    HV_LIST(HV_Tandrium_GetSegment),
    HV_ID(HV_Tandrium_RemoveSegments),
    HV_REC(HV_Tandr_GetFreeSize),
    [](uint8_t* r) {
      uint16_t table = wire::getLe16(r);
      listHeader(r + 16);
      (void)HV_Tandrium_AddFSEntries(0, table, r + 16, r[2]);
    },
    [](uint8_t* r) { (void)HV_Tandrium_GetEntriesTableInfo(0, wire::getLe16(r), r + 16); },
    HV_ID(HV_Tandrium_RemoveEntriesTable),
    [](uint8_t* r) { (void)HV_Tandr_GetVDMagic(0, r[0] % (kMaxCount + 1), r + 16); },
    [](uint8_t* r) { (void)HV_Tandr_GetHDMagic(0, r[0] % (kMaxCount + 1), r + 16); },
    [](uint8_t* r) { (void)HV_Tandr_GetVDLink(0, r[0] % (kMaxCount + 1), r + 16); },
    [](uint8_t* r) { (void)HV_Tandr_GetHDLink(0, r[0] % (kMaxCount + 1), r + 16); },
    HV_REC(HV_Tandr_GetLinkInfo),
    // PHY
    [](uint8_t* r) { (void)HV_PHY_Test(0, r[0], r[1]); },
    [](uint8_t* r) { (void)HV_PHY_Status(0, r[0], r[1], r + 16); },
    [](uint8_t* r) { (void)HV_PHY_Config(0, r[0]); },
    [](uint8_t* r) { (void)HV_PHY_SetConfig(0, r[0], r[1], r + 16); },
    [](uint8_t* r) { (void)HV_PHY_GetConfig(0, r[0], r[1], r + 16); },
    // events and spares
    [](uint8_t* r) {
      uint8_t got = 0;
      (void)HV_EVT_GetEvent(0, uint8_t(r[0] % (kMaxCount + 1)), &got, r + 16);
      if (got > kMaxCount) __builtin_trap();
    },
    [](uint8_t* r) {
      uint8_t got = 0;
      (void)HV_EVT_GetEventMessage(0, uint8_t(r[0] % (kMaxCount + 1)), &got, r + 16);
      if (got > kMaxCount) __builtin_trap();
    },
    [](uint8_t*) { (void)HV_EVT_FlushEvent(0); },
    HV_REC(HV_Spare_GetCurrentInfo),
    // adapter settings, battery, registers, OEM and sensor records, blocks
    [](uint8_t* r) {
      uint8_t count = 0;
      (void)HV_Adapter_GetConfig(0, &count, r + 16);
    },
    HV_REC(HV_Adapter_SetConfig),
    [](uint8_t* r) { (void)HV_BBU_GetInfo(0, r + 16); },
    [](uint8_t* r) { (void)HV_BBU_SetThreshold(0, r[0], wire::getLe16(r + 2), wire::getLe16(r + 4)); },
    [](uint8_t* r) { (void)HV_BBU_ChangePower(0, r[0]); },
    [](uint8_t* r) { (void)HV_BBU_SetStatus(0, r[0]); },
    [](uint8_t*) { (void)HV_AdapterMute(0); },
    [](uint8_t* r) { (void)HV_Adapter_Read_Register(0, r[0], wire::getLe32(r + 2), r + 16); },
    [](uint8_t* r) { (void)HV_Adapter_Write_Register(0, r[0], wire::getLe32(r + 2), r + 16); },
    HV_REC(HV_Adapter_Get_OEM_Data),  // the record's u16 at 0 is its length: within kBuffer
    HV_REC(HV_Adapter_Set_OEM_Data),
    HV_REC(HV_Adapter_Get_OEM_Info),
    [](uint8_t* r) { (void)HV_Adapter_Get_SensorData(0, r + 16); },
    HV_LIST(HV_BLK_GetInfo),
    HV_LIST(HV_BLK_GetHDBlock),
    [](uint8_t* r) { (void)HV_DBG_PDWR(0, wire::getLe16(r), r[2] & 1, sectors(r)); },
    [](uint8_t* r) { (void)HV_DBG_LDWR(0, wire::getLe16(r), r[2] & 1, sectors(r)); },
    [](uint8_t* r) { (void)HV_DBG_Map(0, r + 16); },
    [](uint8_t* r) { (void)HV_DBG_RCT(0, wire::getLe16(r), r[2], r + 16); },
    [](uint8_t* r) { (void)HV_DBG_ErrorInjection(0, wire::getLe16(r), r[2], r + 16); },
    // firmware pieces and flash records
    [](uint8_t* r) {
      static const uint8_t kTypes[] = {0xF0, 0x0F, 0x01};
      wire::putLe32(r + 16, wire::getLe32(r + 4) % (32768 + 1));  // the piece's length
      (void)HV_Flash_Bin(0, kTypes[r[2] % 3], r[3] % 11, r + 16);
    },
    [](uint8_t* r) { (void)HV_Flash_Erase(0, r[0]); },
    [](uint8_t* r) {
      wire::putLe16(r + 4, wire::getLe16(r + 4) % 4096);  // the record's length: within kBuffer
      (void)HV_Flash_Byte(0, r[2] % 3, r);
    },
    [](uint8_t* r) { (void)HV_Flash_NVSRAM(0, r[2] % 3, r); },
    [](uint8_t* r) { (void)HV_Flash_PreData(0, r + 16); },
    // a rescan of the adapters, their SMART pages, the boot-disk checks
    [](uint8_t* r) {
      (void)HV_API_RescanAdapter();
      (void)HV_API_GetRescanCount(r[0] & 1);
    },
    [](uint8_t* r) { (void)HV_PD_GET_SMART_INFO(0, wire::getLe16(r), uint8_t(r[2] % 31), r + 16); },
    [](uint8_t* r) {
      uint16_t ids[kMaxCount];
      for (unsigned i = 0; i < kMaxCount; ++i) ids[i] = r[2 + i];
      (void)HV_DiskHasOS(0, r[0] % 3, uint8_t(r[1] % (kMaxCount + 1)), ids);
    },
    [](uint8_t* r) { (void)inter_OSCheckManagement_checkFreeHD(0, wire::getLe16(r)); },
    [](uint8_t* r) { (void)inter_OSCheckManagement_checkMemberHD(0, wire::getLe16(r)); },
    [](uint8_t* r) { (void)inter_isFreeDisk(0, wire::getLe16(r)); },
    // device links of the tiering
    HV_REC(HV_VDHDD_AddLink),
    HV_LIST(HV_VDHDD_GetLink),
};

#undef HV_LIST
#undef HV_REC
#undef HV_ID

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The library's locks are semaphores keyed by files of fixed names: a
  // private SysV IPC namespace when there is one, so parallel runs never meet.
  (void)::unshare(CLONE_NEWIPC);
  g_root = fuzzkit::privateFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  static std::vector<uint8_t> rec(kBuffer);
  std::memset(rec.data(), 0, rec.size());
  std::memcpy(rec.data(), data + 1, 16);
  Input in{data, size, 17};
  hvsim::scenario().reset(g_root);
  // A call byte of 128 or more: the array holds a disk group with a virtual
  // disk (quick-created by the model before the input's replies) and SMART data.
  const bool populated = data[0] & 0x80;
  auto node = adapter(populated);
  auto model = node->handler;
  auto replies = [&in, model](const hvsim::Request& q) { return nextReply(&in, q, model); };
  node->handler = replies;
  if (HV_API_Initialize() == 0 && HV_Adapter_GetCount() == 1) {
    if (populated) {
      node->handler = model;
      (void)HV_LD_DG_QuickCreate(0, 0);
      node->handler = replies;
    }
    kCalls[(data[0] & 0x7F) % (sizeof kCalls / sizeof kCalls[0])](rec.data());
  }
  HV_API_Finalize();
  node->handler = nullptr;
  // The adapter goes with the input that made it: an input that ends holding
  // more of the heap than it began with has the fuzzer look for a leak.
  hvsim::scenario().reset(g_root);
  return 0;
}
