// A stand-in for the outside storage management host driving the array
// operations: it dlopens the library, binds the names it uses and works on
// two simulated adapters (the shim is linked into this program).
//
//   hvraid_storagehost LIB      quick create, lists, spares and SMART rows
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "arraymodel.h"
#include "common/byteorder.h"
#include "hvraid_storage.h"
#include "simadapter.h"
#include "hostlib.h"

namespace {

using hvtest::list;

std::string field(const uint8_t* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
}

// Registers one simulated adapter with the scenario and returns its array model. Disks are
// numbered from 1 and only the highest id is an SSD, so with 10 disks that is disk 10.
std::shared_ptr<hvsim::ArrayModel> adapter(const char* name, uint32_t features, uint32_t features2, uint16_t disks) {
  hvsim::InfoSpec s;
  s.raid = 0x017F;
  s.maxPd16 = 32;
  s.maxBlock16 = 200;
  s.byte86 = 2;
  s.features = features;
  s.features2 = features2;
  auto n = hvsim::scenario().addAdapter(name, hvsim::Form::Havrest48xx, s);
  n->info[74] = 0x01;
  n->info[84] = 8;
  n->model = std::make_shared<hvsim::DiskModel>();
  auto a = std::make_shared<hvsim::ArrayModel>();
  hvsim::attachArray(n, a);
  for (uint16_t id = 1; id <= disks; ++id) {
    hvsim::SimDisk d;
    d.id = id;
    d.blocks = 1u << 21;
    d.ssd = id == disks;
    d.serial = "DSK" + std::to_string(id);
    n->model->disks.push_back(d);
    hvsim::SmartDisk smart;
    // Every disk gets the same four attributes and values, so differences between the printed
    // SMART rows do not come from this data.
    for (uint8_t attr : {1, 9, 194, 199}) {
      hvsim::SmartAttribute x;
      x.id = attr;
      x.current = 100;
      x.worst = 99;
      x.threshold = 10;
      smart.attributes.push_back(x);
    }
    a->smart[id] = smart;
  }
  return a;
}

// The scenario is reset and both adapters are added before the library is initialized. Call
// statuses are printed rather than acted on, so the outcome is in the output and not in the return
// value.
int run() {
  hvsim::scenario().reset();
  auto a0 = adapter("sg0", 1u << 27, (1u << 1) | (1u << 2), 10);  // SMART over SCSI, package virtual disks
  auto a1 = adapter("sg1", 0, 0, 2);                              // SMART over ATA registers
  BIND(HV_API_Initialize);
  BIND(HV_API_Finalize);
  BIND(HV_LD_DG_QuickCreate);
  BIND(HV_DG_GetInfo);
  BIND(HV_LD_GetConfig);
  BIND(HV_LD_GetStatus);
  BIND(HV_PD_FreeHD2GlobalSpare);
  BIND(HV_PD_Spare2FreeHD);
  BIND(HV_PD_GetHDRaidStatus);
  BIND(HV_PD_GetFreeSpaceInfo);
  BIND(HV_PD_GET_SMART_INFO);
  HV_API_Initialize_();

  std::printf("quick %u\n", HV_LD_DG_QuickCreate_(0, 1));
  // Replies are read as a 16-byte header, with a little-endian count at offset 6, followed by the
  // records. Index 16 + 20 is therefore byte 20 of the first record.
  auto dg = list(1, 0, 4, HV_DG_INFO_SIZE);
  HV_STATUS st = HV_DG_GetInfo_(0, dg.data());
  std::printf("groups %u %u %s %02x %u\n", st, wire::getLe16(&dg[6]), field(&dg[16 + 4], 16).c_str(), dg[16 + 20],
              dg[16 + 59]);
  auto vc = list(1, 0, 4, HV_LD_CONFIG_SIZE);
  st = HV_LD_GetConfig_(0, vc.data());
  std::printf("vds %u %u %s\n", st, wire::getLe16(&vc[6]), field(&vc[16 + 8], 16).c_str());
  auto vs = list(1, 0, 4, HV_LD_STATUS_SIZE);
  st = HV_LD_GetStatus_(0, vs.data());
  std::printf("status %u %u\n", st, wire::getLe16(&vs[6]));
  auto fs = list(1, 0, 8, HV_FREE_SPACE_SIZE);
  st = HV_PD_GetFreeSpaceInfo_(0, fs.data());
  std::printf("free %u %u %u\n", st, wire::getLe16(&fs[6]), wire::getLe16(&fs[16]));

  // Builds a new request on each call, so a reading taken after a spare change holds nothing from
  // the earlier one.
  auto flags = [&](uint16_t id) {
    auto r = list(2, id, 1, 8);
    HV_PD_GetHDRaidStatus_(0, r.data());
    return unsigned(r[16 + 4]);
  };
  // Each change is its own statement because the evaluation order of printf arguments is
  // unspecified. The last flags(9) may stay inline, since both changes are complete by then.
  HV_STATUS give = HV_PD_FreeHD2GlobalSpare_(0, 9);
  unsigned asSpare = flags(9);
  HV_STATUS back = HV_PD_Spare2FreeHD_(0, 9);
  std::printf("spare %u %02x %u %02x\n", give, asSpare, back, flags(9));

  // Pairs a non-SSD disk with an SSD on each adapter, covering both SMART routes.
  struct Disk {
    uint8_t adapter;
    uint16_t disk;
  } disks[] = {{0, 9}, {0, 10}, {1, 1}, {1, 2}};
  for (const Disk& d : disks) {
    // A 4-byte header plus 8 rows of 48 bytes gives 388 bytes.
    std::vector<uint8_t> out(4 + 48 * 8, 0);
    st = HV_PD_GET_SMART_INFO_(d.adapter, d.disk, 8, out.data());
    uint16_t rows = wire::getLe16(&out[2]);
    std::printf("smart %u %u %u %02x %u", d.adapter, d.disk, st, out[0], rows);
    // Row 1 starts at byte 52, so its text is at 53 and its value at 95.
    for (uint16_t i = 0; i < rows; ++i)
      std::printf("|%s|%u", reinterpret_cast<char*>(&out[4 + 48 * i + 1]), out[4 + 48 * i + 43]);
    std::printf("\n");
  }
  HV_API_Finalize_();
  // Summed after finalizing, so errors recorded during shutdown count too.
  size_t errors = 0;
  for (auto& n : hvsim::scenario().nodes()) errors += n->protocolErrors.size();
  std::printf("protocol-errors %zu\n", errors);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LIB\n", argv[0]);
    return 2;
  }
  // RTLD_NOW makes unresolved functions fail here instead of midway through the run.
  hvtest::loadedLibrary() = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!hvtest::loadedLibrary()) {
    std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
    return 2;
  }
  int rc = run();
  std::fflush(stdout);
  return rc;
}
