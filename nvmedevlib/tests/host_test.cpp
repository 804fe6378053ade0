// End to end: a host that loads the built library with dlopen, binds every
// exported function by name and drives the simulated ESXi NVMe driver (the
// stand-in libvmkmgmt.so, found through the library path) and the stand-in
// lspci and esxcli programs (found on PATH).
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "common/testing/temp_dir.h"
#include "nvmedevlib.h"
#include "test_hooks.h"
#include "sim/esxi_nvme_tools/listings.h"
#include "vmksim_control.h"

namespace fs = std::filesystem;

namespace {

// What a test host binds.
struct Api {
  // The pointers start as null and are filled by Bind. TearDown relies on that, because it also
  // runs when SetUp stopped at a failed assertion.
  PFN_NVMEDiscoverDrives discover = nullptr;
  PFN_NVMEDeleteDrives deleteDrives = nullptr;
  PFN_NVMEGetDriverInfo driverInfo = nullptr;
  PFN_NVMEGetLogPage getLog = nullptr;
  PFN_NVMEDeleteLogPage deleteLog = nullptr;
  PFN_NVMEGetDriveInfo driveInfo = nullptr;
  PFN_NVMEGetDriveDeviceName deviceName = nullptr;
  PFN_NVMEEraseDrive erase = nullptr;
  PFN_NVMEShutdownDrive shutdown = nullptr;
  PFN_NVMEUpdateFirmware update = nullptr;
  // This entry and the next exist in the test build only; a test below checks that the delivered
  // library does not export them.
  PFN_NVMETestSetFixedPaths setPaths = nullptr;
  PFN_NVMETestSetProgramDeadline setDeadline = nullptr;
};

// The control calls of the simulated driver. decltype takes their types from the control header,
// so a call here that no longer fits a changed signature fails to compile. Drives are addressed by
// the order in which they were added: in the default set 0 is vmhba20, 1 is vmhba2 and 2 is
// vmhba3.
struct Sim {
  decltype(&vmksim_Reset) reset;
  decltype(&vmksim_AddDrive) addDrive;
  decltype(&vmksim_SetControllerBytes) setCtrl;
  decltype(&vmksim_SetNamespaceCount) setNsCount;
  decltype(&vmksim_SetNamespaceBytes) setNs;
  decltype(&vmksim_SetLogBytes) setLog;
  decltype(&vmksim_SetRegisterBytes) setRegs;
  decltype(&vmksim_FailOpcode) failOpcode;
  decltype(&vmksim_FailRequest) failRequest;
  decltype(&vmksim_FailOpen) failOpen;
  decltype(&vmksim_FailAdapterList) failList;
  decltype(&vmksim_SetReportedCount) reportedCount;
  decltype(&vmksim_SetNamespaceDriverStatus) nsDriverStatus;
  decltype(&vmksim_SetNeedsReset) needsReset;
  decltype(&vmksim_GetSlotImage) slotImage;
  decltype(&vmksim_IsOnline) isOnline;
  decltype(&vmksim_Journal) journal;
  decltype(&vmksim_OpenHandles) openHandles;
  decltype(&vmksim_ProtocolErrors) protocolErrors;
};

// T is deduced from the member passed in, so the cast gives the type the struct declares and no
// call site repeats it. The assertion returns from Bind only: the failure is recorded and SetUp
// goes on with its next statement.
template <typename T>
void Bind(void* lib, const char* name, T& fn) {
  fn = reinterpret_cast<T>(dlsym(lib, name));
  ASSERT_NE(fn, nullptr) << name << ": " << dlerror();
}

using esxisim::kVibs;
using esxisim::LspciD;
using esxisim::LspciP;
using esxisim::SimDrive;

// Opening without append mode empties an existing file, which is how tests swap one listing for
// another under the same path. Binary mode keeps firmware images byte for byte.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// A file that does not exist reads as an empty string, not as an error. The start counter further
// down depends on this after it has removed the log.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = dlopen(KIV_TEST_DIR "/libnvmedevlib_testbuild.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    Bind(lib_, "NVMEDiscoverDrives", api.discover);
    Bind(lib_, "NVMEDeleteDrives", api.deleteDrives);
    Bind(lib_, "NVMEGetDriverInfo", api.driverInfo);
    Bind(lib_, "NVMEGetLogPage", api.getLog);
    Bind(lib_, "NVMEDeleteLogPage", api.deleteLog);
    Bind(lib_, "NVMEGetDriveInfo", api.driveInfo);
    Bind(lib_, "NVMEGetDriveDeviceName", api.deviceName);
    Bind(lib_, "NVMEEraseDrive", api.erase);
    Bind(lib_, "NVMEShutdownDrive", api.shutdown);
    Bind(lib_, "NVMEUpdateFirmware", api.update);
    Bind(lib_, "NVMETestSetFixedPaths", api.setPaths);
    Bind(lib_, "NVMETestSetProgramDeadline", api.setDeadline);

    // The stand-in came in as the library's dependency; reach its control calls.
    sim_ = dlopen("libvmkmgmt.so", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD returns a handle only for a library that is already in the process. A null here
    // therefore means that the dependency was not loaded, and no second copy with separate state
    // can slip in.
    ASSERT_NE(sim_, nullptr) << "the management library was not loaded through the library path";
    Bind(sim_, "vmksim_Reset", sim.reset);
    Bind(sim_, "vmksim_AddDrive", sim.addDrive);
    Bind(sim_, "vmksim_SetControllerBytes", sim.setCtrl);
    Bind(sim_, "vmksim_SetNamespaceCount", sim.setNsCount);
    Bind(sim_, "vmksim_SetNamespaceBytes", sim.setNs);
    Bind(sim_, "vmksim_SetLogBytes", sim.setLog);
    Bind(sim_, "vmksim_SetRegisterBytes", sim.setRegs);
    Bind(sim_, "vmksim_FailOpcode", sim.failOpcode);
    Bind(sim_, "vmksim_FailRequest", sim.failRequest);
    Bind(sim_, "vmksim_FailOpen", sim.failOpen);
    Bind(sim_, "vmksim_FailAdapterList", sim.failList);
    Bind(sim_, "vmksim_SetReportedCount", sim.reportedCount);
    Bind(sim_, "vmksim_SetNamespaceDriverStatus", sim.nsDriverStatus);
    Bind(sim_, "vmksim_SetNeedsReset", sim.needsReset);
    Bind(sim_, "vmksim_GetSlotImage", sim.slotImage);
    Bind(sim_, "vmksim_IsOnline", sim.isOnline);
    Bind(sim_, "vmksim_Journal", sim.journal);
    Bind(sim_, "vmksim_OpenHandles", sim.openHandles);
    Bind(sim_, "vmksim_ProtocolErrors", sim.protocolErrors);

    // mkdtemp replaces the X characters in place, so the folder's path can be taken from the
    // template only after the call.
    kivtest::TempTemplate tmpl("nvmehost.XXXXXX");
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl.str();
    esxi_ = root_ / "esxi";
    pciconfig_ = root_ / "pciconfig";
    // This folder stays empty. With PATH set to it alone, neither lspci nor esxcli can be found,
    // which forces the fallback files.
    noPrograms_ = root_ / "nobin";
    fs::create_directories(esxi_);
    fs::create_directories(pciconfig_);
    fs::create_directories(noPrograms_);
    // The environment is inherited by the programs the library starts; that is how they learn
    // which test's folder to use. It has to be set before the first call that starts one.
    setenv("ESXI_SIM_DIR", esxi_.c_str(), 1);
    UsePrograms(true);
    api.setPaths(pciconfig_.c_str(), 0);

    // The position in this list is also the drive's index in the simulated driver. vmhba2 is a
    // prefix of vmhba20 and comes after it, so a plain substring search for vmhba2 would stop at
    // the wrong line, with bus 0x84 instead of 0x04. The drivers nvme and nvme_pcie overlap in the
    // same way.
    drives = {
        {"vmhba20", "nvme_mgmt_20", 0x84, "a808", "1fbc", "nvme_pcie"},
        {"vmhba2", "nvme_mgmt_2", 0x04, "a808", "1fa5", "nvme_pcie"},
        {"vmhba3", "nvme_mgmt_3", 0x05, "a809", "1f98", "nvme"},
    };
    Install();
  }

  // Runs after a failed SetUp too, so each call through a pointer is guarded. Checking the handle
  // count here makes every test of this fixture a leak test, including those that provoke errors
  // halfway through a call.
  void TearDown() override {
    if (sim.openHandles) {
      EXPECT_EQ(sim.openHandles(), 0) << "a management handle was left open";
    }
    if (sim.protocolErrors) {
      EXPECT_EQ(sim.protocolErrors(), 0) << Journal();
    }
    // The overrides are withdrawn while the library is still loaded; after dlclose the pointers
    // could no longer be called.
    if (api.setPaths) api.setPaths(nullptr, 0);
    if (api.setDeadline) api.setDeadline(0);
    // The error_code overload reports a failed cleanup without throwing. The path is empty if
    // SetUp ended before the folder was made.
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
    if (lib_) dlclose(lib_);
  }

  // Simulated drives in the driver, their listings from the programs and in the fallback files.
  void Install() {
    // The reset comes first because addDrive appends: without it, drives of an earlier setup would
    // remain and shift the indexes. Tests call Install again to drop injected failures and changed
    // controller bytes.
    sim.reset();
    for (const SimDrive& d : drives) sim.addDrive(d.name.c_str(), d.mgmt.c_str(), 1);
    WriteListings(drives);
  }
  // Writes the same drives for both roads, so a test can switch roads and expect equal answers. It
  // takes its own list because what lspci shows may differ from what the driver reports.
  void WriteListings(const std::vector<SimDrive>& listed) {
    WriteFile(esxi_ / "lspci-p.txt", LspciP(listed));
    WriteFile(esxi_ / "lspci-d.txt", LspciD(listed));
    WriteFile(esxi_ / "esxcli-vib.txt", kVibs);
    WriteFile(pciconfig_ / "Templspcibdf.txt", LspciP(listed));
    WriteFile(pciconfig_ / "Templspciconfig.txt", LspciD(listed));
    // This fallback file names nvme_pcie only, so in the default set it can give a version for
    // vmhba20 and vmhba2 but has no line for vmhba3, whose driver is nvme.
    WriteFile(pciconfig_ / "TempDriverVersion.txt",
              "nvme_pcie   1.2.3.11-1vmw.703.0.0.17550473       VMW     VMwareCertified   2021-03-01\n");
  }
  void UsePrograms(bool on) {
    const std::string path = on ? std::string(KIV_SIM_DIR "/esxi_nvme_tools/bin:/usr/bin:/bin") : noPrograms_.string();
    setenv("PATH", path.c_str(), 1);
  }

  // Asks for the length first with a null buffer, then fetches the text into a buffer one byte
  // larger. The vector starts zeroed, so the text is terminated when it is turned into a string.
  std::string Journal() {
    std::vector<char> buf(sim.journal(nullptr, 0) + 1);
    sim.journal(buf.data(), uint32_t(buf.size()));
    return buf.data();
  }
  // Counts occurrences, not lines, over the whole journal. The search moves on by one character
  // after a hit; passing npos + 1 is avoided because the loop ends first.
  size_t JournalCount(const std::string& what) {
    const std::string j = Journal();
    size_t n = 0;
    for (size_t at = j.find(what); at != std::string::npos; at = j.find(what, at + 1)) ++n;
    return n;
  }
  // Journal lines since `mark` characters.
  std::vector<std::string> JournalLines(const std::string& filter, size_t mark = 0) {
    // A mark is the journal's size taken before the step under test. It stays valid only while the
    // journal grows: substr throws if the mark lies past the end, so take it after Install, not
    // before.
    std::vector<std::string> out;
    std::istringstream in(Journal().substr(mark));
    for (std::string l; std::getline(in, l);)
      if (l.find(filter) != std::string::npos) out.push_back(l);
    return out;
  }

  // The index is the drive's place in the list, the same number the control calls take. Simulated
  // drives sit at device 0, function 0, so the bus alone tells them apart.
  _NVME_ORVO_BDF Bdf(int i) const { return {drives[size_t(i)].bus, 0, 0}; }

  // Fills the image with a computed pattern (3, 10, 17 and so on, modulo 256) so that it is not
  // uniform, then puts a revision text over the first eight bytes. Below eight bytes the text is
  // left out, which also lets size 0 produce an empty file.
  std::string MakeImage(size_t size, const char* name = "fw.bin") {
    std::string img(size, '\0');
    for (size_t i = 0; i < size; ++i) img[i] = char((i * 7 + 3) & 0xFF);
    if (size >= 8) std::memcpy(&img[0], "2.0.0-fw", 8);
    WriteFile(root_ / name, img);
    return (root_ / name).string();
  }

  Api api;
  // The braces set the pointers to null. Sim has no initialisers of its own, and TearDown tests
  // two of these pointers before calling them.
  Sim sim{};
  std::vector<SimDrive> drives;
  fs::path root_, esxi_, pciconfig_, noPrograms_;
  void* lib_ = nullptr;
  void* sim_ = nullptr;
};

// The record's text fields are fixed in width and carry no terminator, so the length has to come
// from the caller.
std::string Text(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }
// s must not be longer than n: the difference is unsigned and would wrap to a huge count, which
// makes the string constructor throw.
std::string Padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// ---- loading ----

TEST_F(Host, LoadsTheManagementLibraryFromTheLibraryPathOnly) {
  // Every name was bound in SetUp. The delivered library (and its test build)
  // carries no run path of its own.
  void* delivered = dlopen(KIV_LIB_DIR "/libnvmedevlib.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(delivered, nullptr) << dlerror();
  for (void* lib : {delivered, lib_}) {
    struct link_map* map = nullptr;
    ASSERT_EQ(dlinfo(lib, RTLD_DI_LINKMAP, &map), 0);
    // The dynamic section is an array ended by DT_NULL. An RPATH or RUNPATH entry would let the
    // library find its dependency by a built-in folder, and the loads in this test would then
    // prove nothing about the library path.
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
      EXPECT_NE(d->d_tag, DT_RPATH);
      EXPECT_NE(d->d_tag, DT_RUNPATH);
    }
  }
  dlclose(delivered);
  Dl_info info;
  ASSERT_NE(dladdr(reinterpret_cast<void*>(sim.reset), &info), 0);
  EXPECT_EQ(fs::path(info.dli_fname).parent_path(), fs::path(KIV_SIM_DIR "/vmkmgmt"));
}

TEST_F(Host, DeliveredLibraryExportsTheApiAndNoTestHook) {
  void* delivered = dlopen(KIV_LIB_DIR "/libnvmedevlib.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(delivered, nullptr) << dlerror();
  for (const char* name :
       {"NVMEDiscoverDrives", "NVMEDeleteDrives", "NVMEGetDriverInfo", "NVMEGetLogPage", "NVMEDeleteLogPage",
        "NVMEGetDriveInfo", "NVMEGetDriveDeviceName", "NVMEEraseDrive", "NVMEShutdownDrive", "NVMEUpdateFirmware"}) {
    EXPECT_NE(dlsym(delivered, name), nullptr) << name;
  }
  // SetUp has bound these two names in the test build, so a null here is a difference between the
  // two builds and not a misspelt name.
  for (const char* name : {"NVMETestSetFixedPaths", "NVMETestSetProgramDeadline"}) {
    EXPECT_EQ(dlsym(delivered, name), nullptr) << name;
  }
  dlclose(delivered);
}

// ---- discovery ----

TEST_F(Host, DiscoversEveryDriveWithItsRecord) {
  const uint8_t v121[] = {1, 2, 1, 0};  // tertiary, minor, major
  // The version register is little-endian: the bytes 1, 2, 1, 0 form 0x00010201, version 1.2.1.
  // Only vmhba2 gets it, so the other drives show the value for a version without a tertiary part.
  sim.setRegs(1, 8, v121, sizeof v121);
  uint32_t count = 0;
  _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = nullptr;
  ASSERT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS) << Journal();
  ASSERT_EQ(count, 3u);
  ASSERT_NE(list, nullptr);
  // Last row of the device table first.
  const int order[] = {2, 1, 0};
  // The records come in the reverse of the order in which the drives were added: list[0] is
  // vmhba3, list[1] vmhba2 and list[2] vmhba20.
  for (uint32_t i = 0; i < count; ++i) {
    const SimDrive& d = drives[size_t(order[i])];
    const _NVME_ORVO_DEVICE_DISCOVERY_DATA& r = *list[i];
    SCOPED_TRACE(d.name);
    EXPECT_EQ(r.bus, d.bus);
    EXPECT_EQ(r.device, 0);
    EXPECT_EQ(r.function, 0);
    EXPECT_EQ(r.reserved, 0);
    EXPECT_EQ(r.one, 1u);
    EXPECT_EQ(r.vendorId, 0x1AB0);
    EXPECT_EQ(r.subsystemVendorId, 0x1AB1);
    EXPECT_EQ(r.deviceId, std::stoul(d.devId, nullptr, 16));
    EXPECT_EQ(r.subsystemDeviceId, std::stoul(d.subDevId, nullptr, 16));
    // The simulated capability word has the bus number added, so it differs per drive: vmhba2 on
    // bus 0x04 has 0x10008FC4. A value read from another drive's dump would show here.
    EXPECT_EQ(r.pcieDeviceCapabilities, 0x10008FC0u + d.bus);
    EXPECT_EQ(Text(r.modelNumber, 40), Padded("SIM NVMe Drive " + std::to_string(order[i] + 1), 40));
    EXPECT_EQ(Text(r.serialNumber, 20), Padded("SIMSN000" + std::to_string(order[i] + 1), 20));
    EXPECT_EQ(r.nvmeVersionMajor, 1);
    // Minor 2 with tertiary 1 is reported as decimal 21, so the tertiary digit is not lost in a
    // record that has only major and minor fields.
    EXPECT_EQ(r.nvmeVersionMinor, order[i] == 1 ? 21 : 3);
  }
  EXPECT_EQ(api.deleteDrives(count, &list), NVME_ORVO_SUCCESS);
  EXPECT_EQ(list, nullptr);

  // Programs are started with fixed argument lists: no names on a command line.
  std::istringstream calls(ReadFile(esxi_ / "calls.log"));
  // A set is used because the test pins which command lines occur, not how often or in which
  // order.
  std::set<std::string> ran;
  for (std::string l; std::getline(calls, l);) {
    EXPECT_TRUE(l == "lspci -p" || l == "lspci -d") << l;
    ran.insert(l);
  }
  EXPECT_EQ(ran, (std::set<std::string>{"lspci -d", "lspci -p"})) << "both listings are read";
}

TEST_F(Host, DiscoveryEdgeCases) {
  // The odd starting values separate the two outcomes: the count has to be overwritten with 0,
  // while the pointer has to keep its 0x1. That pointer is compared and never followed.
  uint32_t count = 99;
  _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = reinterpret_cast<_NVME_ORVO_DEVICE_DISCOVERY_DATA**>(0x1);

  // No NVMe adapter: success, count 0, the array pointer as it was.
  sim.reset();
  EXPECT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, reinterpret_cast<_NVME_ORVO_DEVICE_DISCOVERY_DATA**>(0x1));

  // A drive with status word 0 is left out.
  sim.reset();
  sim.addDrive("vmhba20", "nvme_mgmt_20", 1);
  sim.addDrive("vmhba2", "nvme_mgmt_2", 0);
  sim.addDrive("vmhba3", "nvme_mgmt_3", 1);
  list = nullptr;
  ASSERT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS);
  ASSERT_EQ(count, 2u);
  // Leaving out the middle drive closes the gap and keeps the reverse order: bus 0x05 first, then
  // 0x84.
  EXPECT_EQ(list[0]->bus, 0x05);
  EXPECT_EQ(list[1]->bus, 0x84);
  api.deleteDrives(count, &list);

  // The second drive fails to open: the open failure, count 0, no array, nothing leaked.
  Install();
  sim.failOpen(1, 1);
  // The list pointer still holds the null that deleteDrives left behind, so the check below shows
  // that no half-filled array was handed out.
  count = 7;
  EXPECT_EQ(api.discover(&count, &list), NVME_ORVO_GENERAL_FAILURE);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, nullptr);

  // An adapter whose name contains "unknown": no drive at all.
  sim.reset();
  sim.addDrive("vmhba2", "nvme_mgmt_2", 1);
  sim.addDrive("vmhba_unknown", "nvme_mgmt_9", 1);
  EXPECT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS);
  EXPECT_EQ(count, 0u);

  // The driver's adapter list cannot be read.
  Install();
  sim.failList(1);
  EXPECT_EQ(api.discover(&count, &list), NVME_ORVO_ADAPTER_LIST_FAILED);
  sim.failList(0);

  // Identify fails on one drive: its status code, nothing returned.
  sim.failOpcode(0, 0x06, 0, 0x06, 1);
  list = nullptr;
  // A command status comes back as type times 256 plus code. Type 0 with code 0x06 is plain 6;
  // further down type 1 with code 0x09 is 0x109.
  EXPECT_EQ(api.discover(&count, &list), 6u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, nullptr);

  // The management call fails and leaves the completion untouched.
  sim.failRequest(2, 1, 1);
  // Without a completion there is no status to pass on, and an untouched zero must not be taken
  // for success. The general failure covers this case.
  EXPECT_EQ(api.discover(&count, &list), NVME_ORVO_GENERAL_FAILURE);
  EXPECT_EQ(count, 0u);

  // Missing arguments.
  EXPECT_EQ(api.discover(nullptr, &list), NVME_ORVO_NOT_OPENED);
  EXPECT_EQ(api.discover(&count, nullptr), NVME_ORVO_NOT_OPENED);
  EXPECT_EQ(api.deleteDrives(0, nullptr), NVME_ORVO_SUCCESS);
}

TEST_F(Host, DiscoveryKeepsEveryAdapterTheDriverLists) {
  drives.clear();
  for (int i = 0; i < 30; ++i)
    drives.push_back({"vmhba" + std::to_string(40 + i), "nvme_mgmt_" + std::to_string(i), uint8_t(0x10 + i), "a808",
                      "1fa5", "nvme_pcie"});
  Install();
  sim.reportedCount(500);  // more than the list can hold
  uint32_t count = 0;
  _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = nullptr;
  ASSERT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS) << Journal();
  ASSERT_EQ(count, 30u);
  // Thirty drives on buses 0x10 to 0x2D come back reversed: i = 0 expects 0x2D, i = 29 expects
  // 0x10. A list cut short at either end would fail the count above or this comparison.
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(list[i]->bus, 0x10 + 29 - i);
  api.deleteDrives(count, &list);
  _NVME_ORVO_DEVICE_NAME name;
  const _NVME_ORVO_BDF last = {0x10 + 29, 0, 0};
  ASSERT_EQ(api.deviceName(&last, &name), NVME_ORVO_SUCCESS);
  EXPECT_STREQ(name.name, "vmhba69");
}

// ---- drive facts ----

// Sixteen drives: every exported call answers every drive from one PCI
// listing (and one configuration dump, one package list), whatever the number
// of drives, and the answers are each drive's own.
TEST_F(Host, ManyDrivesAreAnsweredFromOneListingPerCall) {
  drives.clear();
  // Device id and driver change with every second drive, the subsystem id with every third, so
  // neighbours differ: drive 0 is a808, 1fbc, nvme_pcie and drive 1 is a809, 1fa5, nvme. An answer
  // taken from the next line would be noticed.
  for (int i = 0; i < 16; ++i)
    drives.push_back({"vmhba" + std::to_string(40 + i), "nvme_mgmt_" + std::to_string(40 + i), uint8_t(0x20 + i),
                      i % 2 ? "a809" : "a808", i % 3 ? "1fa5" : "1fbc", i % 2 ? "nvme" : "nvme_pcie"});
  Install();
  const fs::path log = esxi_ / "calls.log";
  // Counts the program starts since the last count: one log line per start, and the log is removed
  // afterwards. Each limit below thus covers only the call just before it, and a call that starts
  // nothing counts as 0.
  auto starts = [&] {
    std::istringstream in(ReadFile(log));
    size_t n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    fs::remove(log);
    return n;
  };
  uint32_t count = 0;
  _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = nullptr;
  ASSERT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS) << Journal();
  EXPECT_LE(starts(), drives.size() + 2);
  ASSERT_EQ(count, drives.size());
  for (uint32_t i = 0; i < count; ++i) {
    const SimDrive& d = drives[drives.size() - 1 - i];  // last row of the device table first
    SCOPED_TRACE(d.name);
    EXPECT_EQ(list[i]->bus, d.bus);
    EXPECT_EQ(list[i]->deviceId, std::stoul(d.devId, nullptr, 16));
    EXPECT_EQ(list[i]->subsystemDeviceId, std::stoul(d.subDevId, nullptr, 16));
    EXPECT_EQ(list[i]->pcieDeviceCapabilities, 0x10008FC0u + d.bus);
  }
  EXPECT_EQ(api.deleteDrives(count, &list), NVME_ORVO_SUCCESS);
  for (const SimDrive& d : drives) {
    SCOPED_TRACE(d.name);
    const _NVME_ORVO_BDF bdf = {d.bus, 0, 0};
    _NVME_ORVO_DEVICE_INVENTORY_DATA inv;
    // The fill pattern makes a field the library did not write recognisable as 0xEEEEEEEE, where a
    // zeroed record could pass for an answer.
    std::memset(&inv, 0xEE, sizeof inv);
    ASSERT_EQ(api.driveInfo(&bdf, &inv), NVME_ORVO_SUCCESS) << Journal();
    EXPECT_LE(starts(), 3u);
    EXPECT_EQ(inv.supportedLinkSpeed, 3u);
    EXPECT_EQ(inv.negotiatedLinkWidth, 8u);
    EXPECT_EQ(inv.formFactor, d.subDevId == "1fbc" ? 2u : 1u);
    _NVME_ORVO_DRIVERINFO info;
    ASSERT_EQ(api.driverInfo(&bdf, &info), NVME_ORVO_SUCCESS);
    EXPECT_LE(starts(), 3u);
    EXPECT_EQ(std::string(info.driverName), d.driver);
    _NVME_ORVO_DEVICE_NAME name;
    ASSERT_EQ(api.deviceName(&bdf, &name), NVME_ORVO_SUCCESS);
    EXPECT_LE(starts(), 3u);
    EXPECT_EQ(std::string(name.name), d.name);
  }
}

TEST_F(Host, DriveInfoInventoryLinkAndFormFactor) {
  const uint8_t fw[8] = {'F', 'W', '1', '2', '3', '4', ' ', ' '};
  // Byte 64 of the controller data is where the firmware revision starts. The two trailing blanks
  // are part of the eight bytes and must arrive in the record untrimmed.
  sim.setCtrl(1, 64, fw, 8);
  _NVME_ORVO_DEVICE_INVENTORY_DATA inv;
  std::memset(&inv, 0xEE, sizeof inv);
  _NVME_ORVO_BDF bdf = Bdf(1);
  ASSERT_EQ(api.driveInfo(&bdf, &inv), NVME_ORVO_SUCCESS) << Journal();
  EXPECT_EQ(Text(inv.firmwareRevision, 8), "FW1234  ");
  // The capacity is the sum over the drive's two namespaces, 0x300000 here, not the size of the
  // first one.
  EXPECT_EQ(inv.capacity, 0x100000ull + 0x200000ull);
  // The four link values are all different (3, 4, 2, 8), so a swap of speed and width or of
  // supported and current values cannot go unnoticed.
  EXPECT_EQ(inv.supportedLinkSpeed, 3u);
  EXPECT_EQ(inv.maxLinkWidth, 4u);
  EXPECT_EQ(inv.currentLinkSpeed, 2u);
  EXPECT_EQ(inv.negotiatedLinkWidth, 8u);
  EXPECT_EQ(inv.formFactor, 1u);  // 1FA5h

  bdf = Bdf(0);
  ASSERT_EQ(api.driveInfo(&bdf, &inv), NVME_ORVO_SUCCESS);
  EXPECT_EQ(inv.formFactor, 2u);  // 1FBCh

  std::memset(&inv, 0xEE, sizeof inv);
  bdf = Bdf(2);
  sim.setNsCount(2, 0);
  ASSERT_EQ(api.driveInfo(&bdf, &inv), NVME_ORVO_SUCCESS);
  // With no namespace the sum is written as 0, which is a result; the form factor on the next line
  // is a field left unwritten.
  EXPECT_EQ(inv.capacity, 0u);
  EXPECT_EQ(inv.formFactor, 0xEEEEEEEEu);  // 1F98h has none: untouched

  // Without a configuration dump for the drive: the first 16 bytes are
  // written, the link values are not, the result is the failing read's.
  std::vector<SimDrive> others = {drives[0], drives[1]};
  WriteFile(esxi_ / "lspci-d.txt", LspciD(others));
  std::memset(&inv, 0xEE, sizeof inv);
  // The bytes written are the firmware revision and the capacity; the link values begin at offset
  // 16. A caller can therefore hold a partly filled record after a failure and has to look at the
  // result code first.
  EXPECT_EQ(api.driveInfo(&bdf, &inv), NVME_ORVO_GENERAL_FAILURE);
  EXPECT_EQ(Text(inv.firmwareRevision, 5), "1.0.0");
  EXPECT_EQ(inv.supportedLinkSpeed, 0xEEEEEEEEu);

  // Unknown drive, missing arguments, a failing namespace read.
  const _NVME_ORVO_BDF nowhere = {0x99, 0, 0};
  EXPECT_EQ(api.driveInfo(&nowhere, &inv), NVME_ORVO_NOT_OPENED);
  EXPECT_EQ(api.driveInfo(nullptr, &inv), NVME_ORVO_NOT_OPENED);
  bdf = Bdf(1);
  sim.failOpcode(1, 0x06, 0, 0x0B, 2);
  EXPECT_EQ(api.driveInfo(&bdf, &inv), 0x0Bu);
}

TEST_F(Host, DriverInfoAndDeviceName) {
  _NVME_ORVO_DRIVERINFO info;
  _NVME_ORVO_BDF bdf = Bdf(1);
  ASSERT_EQ(api.driverInfo(&bdf, &info), NVME_ORVO_SUCCESS);
  EXPECT_STREQ(info.driverName, "nvme_pcie");
  // The field has 32 bytes and takes 31 characters plus the terminator. The version itself has 30
  // characters, so what follows it on the line gets in as well. That is why the text is compared
  // as a prefix: rfind with position 0 can match at the start only.
  EXPECT_EQ(std::strlen(info.driverVersion), 31u);
  EXPECT_EQ(std::string(info.driverVersion).rfind("1.2.3.11-1vmw.703.0.0.17550473", 0), 0u);

  // Package names are whole fields: "nvme" is neither nvme-pcie nor nvme_pcie.
  bdf = Bdf(2);
  ASSERT_EQ(api.driverInfo(&bdf, &info), NVME_ORVO_SUCCESS);
  EXPECT_STREQ(info.driverName, "nvme");
  EXPECT_EQ(std::string(info.driverVersion).rfind("1.2.1.14-1vmw.670.0.0.8169922", 0), 0u);

  // No package line for the driver, unknown drive, missing argument.
  WriteFile(esxi_ / "esxcli-vib.txt", "Name Version\nother 1.0\n");
  EXPECT_EQ(api.driverInfo(&bdf, &info), NVME_ORVO_NOT_OPENED);
  const _NVME_ORVO_BDF nowhere = {0x99, 0, 0};
  EXPECT_EQ(api.driverInfo(&nowhere, &info), NVME_ORVO_NOT_OPENED);
  EXPECT_EQ(api.driverInfo(&bdf, nullptr), NVME_ORVO_NOT_OPENED);

  _NVME_ORVO_DEVICE_NAME name;
  bdf = Bdf(1);
  ASSERT_EQ(api.deviceName(&bdf, &name), NVME_ORVO_SUCCESS);
  EXPECT_STREQ(name.name, "vmhba2");
  bdf = Bdf(0);
  ASSERT_EQ(api.deviceName(&bdf, &name), NVME_ORVO_SUCCESS);
  EXPECT_STREQ(name.name, "vmhba20");
  // Filled beforehand so that the check below can show the record is left alone when the drive is
  // not found.
  std::memset(&name, 'x', sizeof name);
  EXPECT_EQ(api.deviceName(&nowhere, &name), NVME_ORVO_DEVICE_NOT_IN_TABLE);
  EXPECT_EQ(name.name[0], 'x');
}

TEST_F(Host, LogPages) {
  const _NVME_ORVO_BDF bdf = Bdf(1);
  _NVME_ORVO_LOG_PAGE_BUF buf = {nullptr};
  uint32_t len = 0;
  const struct {
    uint16_t id;
    uint32_t length;
    uint8_t firstByte;
  } cases[] = {{1, 256, 7}, {2, 512, 0}, {3, 512, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(api.getLog(&bdf, c.id, &buf, &len), NVME_ORVO_SUCCESS) << c.id;
    EXPECT_EQ(len, c.length);
    ASSERT_NE(buf.pLogPage, nullptr);
    EXPECT_EQ(buf.pLogPage[0], c.firstByte);
    EXPECT_EQ(api.deleteLog(&buf), NVME_ORVO_SUCCESS);
    EXPECT_EQ(buf.pLogPage, nullptr);
  }
  // The upper half of cdw10 is the length in dwords less one, the lower half the page id. 256
  // bytes are 64 dwords, so 0x3f; 512 bytes are 128, so 0x7f. The namespace ffffffff asks for the
  // whole controller.
  EXPECT_EQ(JournalLines("op=02 nsid=ffffffff cdw10=003f0001").size(), 1u);
  EXPECT_EQ(JournalLines("op=02 nsid=ffffffff cdw10=007f0002").size(), 1u);
  EXPECT_EQ(JournalLines("op=02 nsid=ffffffff cdw10=007f0003").size(), 1u);

  // A drive that keeps SMART per namespace is asked for the record's namespace (0).
  const uint8_t lpa = 1, elpe = 255;
  sim.setCtrl(1, 261, &lpa, 1);
  sim.setCtrl(1, 262, &elpe, 1);
  ASSERT_EQ(api.getLog(&bdf, 2, &buf, &len), NVME_ORVO_SUCCESS);
  EXPECT_EQ(JournalLines("op=02 nsid=00000000 cdw10=007f0002").size(), 1u);
  // Each page is released before the next getLog, which overwrites the pointer and would leave the
  // earlier buffer without an owner.
  api.deleteLog(&buf);
  ASSERT_EQ(api.getLog(&bdf, 1, &buf, &len), NVME_ORVO_SUCCESS);
  // The entry count in byte 262 is zero-based: 255 stands for 256 entries of 64 bytes, 16384
  // bytes. The 256 bytes of the first round are four entries.
  EXPECT_EQ(len, 16384u);
  api.deleteLog(&buf);

  // Invalid id, a failing command, an unknown drive: no buffer, length 0.
  buf.pLogPage = reinterpret_cast<uint8_t*>(0x1);
  len = 5;
  EXPECT_EQ(api.getLog(&bdf, 4, &buf, &len), NVME_ORVO_NOT_SUPPORTED);
  EXPECT_EQ(buf.pLogPage, nullptr);
  EXPECT_EQ(len, 0u);
  sim.failOpcode(1, 0x02, 1, 0x09, 1);
  EXPECT_EQ(api.getLog(&bdf, 3, &buf, &len), 0x109u);
  EXPECT_EQ(buf.pLogPage, nullptr);
  const _NVME_ORVO_BDF nowhere = {0x99, 0, 0};
  EXPECT_EQ(api.getLog(&nowhere, 3, &buf, &len), NVME_ORVO_NOT_OPENED);
  EXPECT_EQ(api.getLog(&bdf, 3, nullptr, &len), NVME_ORVO_NOT_OPENED);
  EXPECT_EQ(api.deleteLog(nullptr), NVME_ORVO_SUCCESS);
}

// ---- firmware ----

TEST_F(Host, FirmwareUpdateReassemblesTheImageInTheChosenSlot) {
  const _NVME_ORVO_BDF bdf = Bdf(1);
  const std::string path = MakeImage(1000);
  const std::string file = ReadFile(path);
  const size_t mark = Journal().size();
  ASSERT_EQ(api.update(&bdf, path.c_str()), NVME_ORVO_SUCCESS) << Journal();
  // The buffer is larger than the image, so a returned 1000 is the size that was stored and not a
  // limit set by the buffer.
  std::vector<char> img(2000);
  ASSERT_EQ(sim.slotImage(1, 2, img.data(), uint32_t(img.size())), 1000u);  // first empty slot
  EXPECT_EQ(std::string(img.data(), 1000), file);

  const std::vector<std::string> pieces = JournalLines("op=11", mark);
  ASSERT_EQ(pieces.size(), 4u);
  // Both words count dwords, and cdw10 is zero-based. A full piece of 256 bytes gives 64 - 1 =
  // 0x3f, and the offsets go up by 0x40. The last piece holds 1000 - 3 * 256 = 232 bytes, 58
  // dwords, so 0x39 at offset 0xc0.
  const char* expect[] = {"cdw10=0000003f cdw11=00000000 len=256", "cdw10=0000003f cdw11=00000040 len=256",
                          "cdw10=0000003f cdw11=00000080 len=256", "cdw10=00000039 cdw11=000000c0 len=232"};
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(pieces[i].find(expect[i]), std::string::npos) << pieces[i];
  // Commit puts the slot in the low three bits and the action in the three above: action 1 and
  // slot 2 give 8 + 2 = 0x0a. It must occur once, after the pieces.
  EXPECT_EQ(JournalLines("op=10 nsid=00000000 cdw10=0000000a", mark).size(), 1u);

  // The next updates: slot 3 (still empty), then, all full with slot 3 active, slot 1.
  const std::string second = MakeImage(512, "fw2.bin");
  ASSERT_EQ(api.update(&bdf, second.c_str()), NVME_ORVO_SUCCESS);
  EXPECT_EQ(sim.slotImage(1, 3, nullptr, 0), 512u);
  ASSERT_EQ(api.update(&bdf, path.c_str()), NVME_ORVO_SUCCESS);
  EXPECT_EQ(sim.slotImage(1, 1, nullptr, 0), 1000u);

  // Conventional reset needed: 267, the image is in place.
  sim.needsReset(1, 1);
  EXPECT_EQ(api.update(&bdf, second.c_str()), NVME_ORVO_FW_NEEDS_RESET);
  // Slot 1 became active with the update before, so the choice moves on to slot 2, where 512 bytes
  // replace the first image of 1000. The special result reports a needed reset, not a lost image.
  EXPECT_EQ(sim.slotImage(1, 2, nullptr, 0), 512u);
}

TEST_F(Host, FirmwareUpdateFailures) {
  const _NVME_ORVO_BDF bdf = Bdf(1);
  const std::string good = MakeImage(1000);
  struct Case {
    const char* what;
    const _NVME_ORVO_BDF* bdf;
    std::string path;
    uint32_t result;
  };
  // These paths get past the argument check and fail on the file itself. 1001 bytes are not a
  // whole number of dwords, the unit in which the download command states its length.
  const Case cases[] = {
      {"odd size", &bdf, MakeImage(1001, "odd.bin"), NVME_ORVO_NOT_OPENED},
      {"empty image", &bdf, MakeImage(0, "empty.bin"), NVME_ORVO_NOT_OPENED},
      {"missing file", &bdf, (root_ / "none.bin").string(), NVME_ORVO_NOT_OPENED},
      {"a folder", &bdf, root_.string(), NVME_ORVO_NOT_OPENED},
  };
  for (const Case& c : cases) {
    const size_t mark = Journal().size();
    EXPECT_EQ(api.update(c.bdf, c.path.c_str()), c.result) << c.what;
    EXPECT_TRUE(JournalLines("op=11", mark).empty()) << c.what;
    EXPECT_TRUE(JournalLines("op=10", mark).empty()) << c.what;
  }
  // Rejected before the drive is opened: no BDF, no path, a path of 1024 characters.
  for (const std::string& p : {std::string(1024, 'a'), std::string()}) {
    const size_t mark = Journal().size();
    EXPECT_EQ(api.update(&bdf, p.c_str()), NVME_ORVO_NOT_OPENED);
    // Stricter than the filters above: the journal may not grow by a single character, so the
    // driver was not contacted at all.
    EXPECT_EQ(Journal().size(), mark);
  }
  EXPECT_EQ(api.update(nullptr, good.c_str()), NVME_ORVO_NOT_OPENED);
  EXPECT_EQ(api.update(&bdf, nullptr), NVME_ORVO_NOT_OPENED);

  // One read-only slot: the slot choice fails, nothing is downloaded.
  const uint8_t frmw = 0x03;
  // In byte 260 bit 0 marks slot 1 as read-only and bits 1 to 3 hold the number of slots: 0x03 is
  // one slot that cannot be written.
  sim.setCtrl(1, 260, &frmw, 1);
  size_t mark = Journal().size();
  EXPECT_EQ(api.update(&bdf, good.c_str()), NVME_ORVO_GENERAL_FAILURE);
  EXPECT_TRUE(JournalLines("op=11", mark).empty());
  // Bit 2 of byte 256 announces the firmware commands and bit 1 Format. 0x02 has Format only, so
  // the update has to stop before it chooses a slot.
  const uint8_t noFw = 0x02;
  sim.setCtrl(1, 256, &noFw, 1);
  EXPECT_EQ(api.update(&bdf, good.c_str()), NVME_ORVO_GENERAL_FAILURE);

  // A failing piece ends the download with its status; no commit follows.
  Install();
  sim.failOpcode(1, 0x11, 1, 0x14, 1);
  // The mark is taken anew because Install has reset the simulated driver; the old value belongs
  // to the earlier journal.
  mark = Journal().size();
  EXPECT_EQ(api.update(&bdf, good.c_str()), 0x114u);
  // A 1000-byte image would need four pieces. Seeing one shows that the loop ends at the first
  // error and does not send the rest.
  EXPECT_EQ(JournalLines("op=11", mark).size(), 1u);
  EXPECT_TRUE(JournalLines("op=10", mark).empty());
  // The slot log cannot be read: its status.
  sim.failOpcode(1, 0x02, 0, 0x04, 1);
  EXPECT_EQ(api.update(&bdf, good.c_str()), 0x04u);
  // The commit fails.
  sim.failOpcode(1, 0x10, 1, 0x06, 1);
  EXPECT_EQ(api.update(&bdf, good.c_str()), 0x106u);
  const _NVME_ORVO_BDF nowhere = {0x99, 0, 0};
  EXPECT_EQ(api.update(&nowhere, good.c_str()), NVME_ORVO_NOT_OPENED);
}

// ---- erase and shutdown ----

TEST_F(Host, SecureEraseFormatsEveryNamespace) {
  const _NVME_ORVO_BDF bdf = Bdf(1);
  const struct {
    _NVME_ORVO_ERASE_TYPE type;
    const char* ses;
  } cases[] = {{NVME_ORVO_CRYPTOGRAPHIC_ERASE, "ses=2"}, {NVME_ORVO_USER_DATA_ERASE, "ses=1"}};
  // Either type goes through the same steps per namespace: one format, one update and one online
  // request, so two of each for two namespaces. Only the ses value differs.
  for (const auto& c : cases) {
    const size_t mark = Journal().size();
    ASSERT_EQ(api.erase(&bdf, c.type), NVME_ORVO_SUCCESS) << Journal();
    const std::vector<std::string> formats = JournalLines("formatted", mark);
    ASSERT_EQ(formats.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_NE(formats[k].find("vmhba2 formatted nsid=" + std::to_string(k + 1) + " " + c.ses), std::string::npos)
          << formats[k];
    }
    EXPECT_EQ(JournalLines("namespace-update", mark).size(), 2u);
    EXPECT_EQ(JournalLines("namespace-online", mark).size(), 2u);
  }
  // Erase type 2: 1, no command.
  size_t mark = Journal().size();
  // The cast makes a value outside the enumeration, as a host written in C could pass. It has to
  // be refused before a command is sent.
  EXPECT_EQ(api.erase(&bdf, static_cast<_NVME_ORVO_ERASE_TYPE>(2)), NVME_ORVO_ERASE_FAILED);
  EXPECT_TRUE(JournalLines("admin", mark).empty());

  // One Format covers all namespaces: exactly one, for namespace 1.
  const uint8_t fna = 0x07;
  // Byte 524 describes Format: bit 0 makes a format apply to all namespaces, bit 1 makes an erase
  // do so, bit 2 offers the cryptographic erase. With 0x07 and four namespaces, a loop over the
  // namespaces would erase everything four times.
  sim.setCtrl(1, 524, &fna, 1);
  sim.setNsCount(1, 4);
  mark = Journal().size();
  ASSERT_EQ(api.erase(&bdf, NVME_ORVO_CRYPTOGRAPHIC_ERASE), NVME_ORVO_SUCCESS);
  const std::vector<std::string> formats = JournalLines("formatted", mark);
  ASSERT_EQ(formats.size(), 1u);
  EXPECT_NE(formats[0].find("nsid=1 "), std::string::npos);

  // Protection information and metadata settings reach the Format command.
  Install();
  const uint8_t nsFields[] = {0x01, 0x11, 0x01, 0x1B, 0x0A};  // NLBAF 1, FLBAS fmt 1 + extended, MC, DPC, DPS
  // Read from byte 25 on: two formats (1 is zero-based); format 1 in use, with bit 4 for extended
  // metadata; metadata capability; protection types 1 and 2 at either end; and 0x0A, type 2 in the
  // first eight bytes. The expected Format line repeats this as lbaf=1, mset=1, pi=2 and pil=1.
  sim.setNs(1, 1, 25, nsFields, sizeof nsFields);
  const uint8_t ms8[] = {8, 0};
  // Format descriptors start at byte 128 and take four bytes each, so 132 is format 1. Its first
  // two bytes are the metadata size, here 8, which protection information needs as its room.
  sim.setNs(1, 1, 128 + 4, ms8, 2);
  mark = Journal().size();
  ASSERT_EQ(api.erase(&bdf, NVME_ORVO_USER_DATA_ERASE), NVME_ORVO_SUCCESS);
  EXPECT_EQ(JournalLines("formatted nsid=1 ses=1 pil=1 pi=2 mset=1 lbaf=1", mark).size(), 1u) << Journal();
}

TEST_F(Host, SecureEraseFailures) {
  const _NVME_ORVO_BDF bdf = Bdf(1);
  const _NVME_ORVO_BDF nowhere = {0x99, 0, 0};
  EXPECT_EQ(api.erase(&nowhere, NVME_ORVO_USER_DATA_ERASE), NVME_ORVO_ERASE_FAILED);
  EXPECT_EQ(api.erase(nullptr, NVME_ORVO_USER_DATA_ERASE), NVME_ORVO_ERASE_FAILED);

  // No cryptographic erase, no Format NVM: not supported, nothing formatted.
  const uint8_t noCrypto = 0x00, noFormat = 0x04;
  sim.setCtrl(1, 524, &noCrypto, 1);
  // With 0x00 in byte 524 bit 2 is clear, so the cryptographic erase is refused. The 0x04 set next
  // in byte 256 leaves the firmware commands but no Format, which rules out the user data erase
  // too.
  EXPECT_EQ(api.erase(&bdf, NVME_ORVO_CRYPTOGRAPHIC_ERASE), NVME_ORVO_NOT_SUPPORTED);
  sim.setCtrl(1, 256, &noFormat, 1);
  EXPECT_EQ(api.erase(&bdf, NVME_ORVO_USER_DATA_ERASE), NVME_ORVO_NOT_SUPPORTED);
  EXPECT_EQ(JournalCount("formatted"), 0u);

  // A namespace that fails validation (PI type 1 the drive cannot do).
  Install();
  const uint8_t dps = 0x01;
  // Byte 29 of namespace 2 asks for protection type 1. Validation takes place per namespace just
  // before its Format, not for all in advance, so an erase that fails here has already erased
  // namespace 1.
  sim.setNs(1, 2, 29, &dps, 1);
  EXPECT_EQ(api.erase(&bdf, NVME_ORVO_USER_DATA_ERASE), NVME_ORVO_NOT_SUPPORTED);
  EXPECT_EQ(JournalCount("formatted"), 1u);  // namespace 1 went through before

  // The driver reports a namespace request not done; the request itself fails; Format fails.
  Install();
  sim.nsDriverStatus(1, 5);
  // The request itself succeeds, but the driver's own status in it says otherwise. Both have to be
  // checked, or a namespace that was not taken offline would count as done.
  EXPECT_EQ(api.erase(&bdf, NVME_ORVO_USER_DATA_ERASE), NVME_ORVO_GENERAL_FAILURE);
  // The driver status stays set until cleared; without this line the next two failures would not
  // show whether failRequest caused them.
  sim.nsDriverStatus(1, 0);
  sim.failRequest(1, 14, 1);
  EXPECT_EQ(api.erase(&bdf, NVME_ORVO_USER_DATA_ERASE), NVME_ORVO_GENERAL_FAILURE);
  sim.failRequest(1, 12, 1);
  EXPECT_EQ(api.erase(&bdf, NVME_ORVO_USER_DATA_ERASE), NVME_ORVO_GENERAL_FAILURE);
  sim.failOpcode(1, 0x80, 1, 0x0A, 1);
  EXPECT_EQ(api.erase(&bdf, NVME_ORVO_USER_DATA_ERASE), 0x10Au);
}

TEST_F(Host, ShutdownTakesOnlyThatDriveOffline) {
  const _NVME_ORVO_BDF bdf = Bdf(1);
  ASSERT_EQ(api.shutdown(&bdf), NVME_ORVO_SUCCESS);
  EXPECT_EQ(sim.isOnline(1), 0);
  EXPECT_EQ(sim.isOnline(0), 1);  // vmhba20 is listed before vmhba2
  EXPECT_EQ(sim.isOnline(2), 1);
  const _NVME_ORVO_BDF nowhere = {0x99, 0, 0};
  EXPECT_EQ(api.shutdown(&nowhere), NVME_ORVO_NOT_OPENED);
  EXPECT_EQ(api.shutdown(nullptr), NVME_ORVO_NOT_OPENED);
  sim.failRequest(2, 10, 1);
  const _NVME_ORVO_BDF third = Bdf(2);
  EXPECT_EQ(api.shutdown(&third), NVME_ORVO_GENERAL_FAILURE);
  // A refused request leaves the drive online, so the host may not infer from a failed call that
  // the drive is gone.
  EXPECT_EQ(sim.isOnline(2), 1);
  // The adapter cannot be opened.
  sim.failOpen(2, 1);
  // A failed open has its own result here, while the failed request above gives the general
  // failure. Discovery reports a failed open as a general failure instead.
  EXPECT_EQ(api.shutdown(&third), NVME_ORVO_NOT_OPENED);
}

// ---- the fallback road ----

TEST_F(Host, FallbackFilesWhenTheProgramsCannotStart) {
  UsePrograms(false);
  uint32_t count = 0;
  _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = nullptr;
  ASSERT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS) << Journal();
  ASSERT_EQ(count, 3u);
  // The values equal those from the programs, because Install wrote both sets of listings from the
  // same drives.
  EXPECT_EQ(list[1]->bus, 0x04);
  EXPECT_EQ(list[1]->subsystemDeviceId, 0x1fa5);
  EXPECT_EQ(list[1]->pcieDeviceCapabilities, 0x10008FC4u);
  api.deleteDrives(count, &list);
  // The lock exists only while the fallback files are being read. If it stayed behind, the next
  // reader would find it held.
  EXPECT_FALSE(fs::exists(pciconfig_ / "bvpci.lck"));
  EXPECT_FALSE(fs::exists(esxi_ / "calls.log"));  // no program ran

  // The fallback line of an adapter is the one that ends with its name.
  _NVME_ORVO_DRIVERINFO info;
  const _NVME_ORVO_BDF bdf = Bdf(1);
  ASSERT_EQ(api.driverInfo(&bdf, &info), NVME_ORVO_SUCCESS);
  EXPECT_STREQ(info.driverName, "nvme_pcie");
  EXPECT_EQ(std::string(info.driverVersion).rfind("1.2.3.11-1vmw", 0), 0u);
  _NVME_ORVO_DEVICE_INVENTORY_DATA inv;
  ASSERT_EQ(api.driveInfo(&bdf, &inv), NVME_ORVO_SUCCESS);
  EXPECT_EQ(inv.formFactor, 1u);

  // A missing fallback file: unreadable, and the lock is released.
  fs::remove(pciconfig_ / "TempDriverVersion.txt");
  EXPECT_EQ(api.driverInfo(&bdf, &info), NVME_ORVO_NOT_OPENED);
  EXPECT_FALSE(fs::exists(pciconfig_ / "bvpci.lck"));
  fs::remove(pciconfig_ / "Templspcibdf.txt");
  // An unreadable listing must be a failure. Success with count 0 is the answer for a server
  // without NVMe adapters, and a host could not tell the two apart.
  EXPECT_EQ(api.discover(&count, &list), NVME_ORVO_GENERAL_FAILURE);
  EXPECT_EQ(count, 0u);

  // No fallback folder at all: unreadable at once, nothing created.
  api.setPaths((root_ / "missing").c_str(), 60000);
  EXPECT_EQ(api.discover(&count, &list), NVME_ORVO_GENERAL_FAILURE);
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

TEST_F(Host, LockHeldByAnotherProcessIsAFailureNotAnEmptyServer) {
  UsePrograms(false);
  const fs::path lock = pciconfig_ / "bvpci.lck";
  WriteFile(lock, "held");
  uint32_t count = 5;
  _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = nullptr;
  EXPECT_EQ(api.discover(&count, &list), NVME_ORVO_GENERAL_FAILURE);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(fs::exists(lock));  // the other process's lock is left alone
  // The content is compared as well, since a lock that was deleted and created again would still
  // pass the check for existence.
  EXPECT_EQ(ReadFile(lock), "held");

  // Released: the next call goes through.
  fs::remove(lock);
  ASSERT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS);
  EXPECT_EQ(count, 3u);
  api.deleteDrives(count, &list);
}

TEST_F(Host, ListingProgramsThatDoNotEndAreStoppedAndFail) {
  // Each listing program in turn is replaced by one that never ends: silent,
  // printing without end, or printing its listing and then waiting. The call
  // that needs its listing fails as on an unreadable listing, the program is
  // killed and reaped, and with the ordinary program back the call succeeds.
  enum class Call { Discover, DriveInfo, DriverInfo };
  struct Case {
    const char* program;
    const char* args;
    Call call;
    uint32_t failure;
  };
  const std::string standIns = KIV_SIM_DIR "/esxi_nvme_tools/bin/";
  const std::vector<Case> programs = {{"lspci", "-p", Call::Discover, NVME_ORVO_GENERAL_FAILURE},
                                      {"lspci", "-d", Call::DriveInfo, NVME_ORVO_GENERAL_FAILURE},
                                      {"esxcli", "software vib list", Call::DriverInfo, NVME_ORVO_NOT_OPENED}};
  struct Behaviour {
    const char* script;
    bool waitsOutTheDeadline;  // false: stopped at the output limit
  };
  // The third script prints the complete listing before it hangs, so full output alone does not
  // count as success: the program has to end as well. exec puts sleep or yes in the shell's place,
  // so the process that is killed is the one that hangs.
  const std::vector<Behaviour> behaviours = {
      {"exec sleep 3600", true},
      {"exec yes '0000:04:00.0 1ab0:a808 1028:1fa5 V nvme_pcie vmhba2'", false},
      {"\"$real\" \"$@\"; exec sleep 3600", true},
  };
  // A short deadline, which the stuck program waits out; the ordinary
  // programs (a shell and cat) end far within it on a loaded machine too.
  // The delivered deadline is 30 s (ProgramWaits.TheDeliveredBuildKeepsTheRealWaits).
  const uint32_t deadlineMs = 250;
  const long long realDeadlineMs = 30000;
  const fs::path bin = root_ / "stuck";
  fs::create_directories(bin);
  const std::string path = bin.string() + ":" + KIV_SIM_DIR "/esxi_nvme_tools/bin:/usr/bin:/bin";
  setenv("PATH", path.c_str(), 1);
  const _NVME_ORVO_BDF bdf = Bdf(1);
  // The call of a case: its result, and whether it wrote its answer.
  auto call = [&](Call c, bool& wrote) -> uint32_t {
    uint32_t rc = 0;
    if (c == Call::Discover) {
      // The count starts at 7, so the answer counts as written only if it became 3 and an array
      // came with it.
      uint32_t count = 7;
      _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = nullptr;
      rc = api.discover(&count, &list);
      wrote = count == 3 && list != nullptr;
      if (list) api.deleteDrives(count, &list);
    } else if (c == Call::DriveInfo) {
      _NVME_ORVO_DEVICE_INVENTORY_DATA inv;
      std::memset(&inv, 0xEE, sizeof inv);
      rc = api.driveInfo(&bdf, &inv);
      wrote = inv.supportedLinkSpeed == 3u && inv.negotiatedLinkWidth == 8u;
    } else {
      _NVME_ORVO_DRIVERINFO info;
      // The record is filled without a terminator, so the name is measured with strnlen; strlen
      // could run past the field if the library wrote nothing.
      std::memset(&info, 'x', sizeof info);
      rc = api.driverInfo(&bdf, &info);
      wrote = std::string(info.driverName, strnlen(info.driverName, sizeof info.driverName)) == "nvme_pcie";
    }
    return rc;
  };
  for (const Case& c : programs) {
    for (const Behaviour& behaviour : behaviours) {
      SCOPED_TRACE(std::string(c.program) + " " + c.args + ": " + behaviour.script);
      api.setDeadline(deadlineMs);
      const fs::path script = bin / c.program;
      WriteFile(script, "#!/bin/sh\nreal=" + standIns + c.program + "\ncase \"$*\" in\n  \"" + c.args +
                            "\") echo started >> \"$ESXI_SIM_DIR/stuck.log\"; " + behaviour.script +
                            " ;;\nesac\nexec \"$real\" \"$@\"\n");
      fs::permissions(script, fs::perms::owner_all);
      fs::remove(esxi_ / "stuck.log");

      bool wrote = true;
      const auto begin = std::chrono::steady_clock::now();
      EXPECT_EQ(call(c.call, wrote), c.failure);
      const long long took =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
      if (behaviour.waitsOutTheDeadline) {
        // The lower bound shows that the program was given its full 250 ms. The endless printer is
        // exempt because the output limit may stop it earlier.
        EXPECT_GE(took, deadlineMs);
      }
      // 7500 ms leaves room for a loaded machine and is still well below the ordinary 30 s, so a
      // call that ignored the short deadline would fail here.
      EXPECT_LT(took, realDeadlineMs / 4);
      EXPECT_FALSE(wrote);
      EXPECT_EQ(ReadFile(esxi_ / "stuck.log"), "started\n");  // once, and no child is left
      int status = 0;
      errno = 0;
      // With WNOHANG a result of 0 would mean a child still running, and a positive one a child
      // that ended but was not yet collected. -1 with ECHILD means there is none, which holds only
      // as long as the test starts no children of its own.
      EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
      EXPECT_EQ(errno, ECHILD);

      fs::remove(script);
      api.setDeadline(0);
      // Cleared first, so that the true expected below can come only from this second call.
      wrote = false;
      EXPECT_EQ(call(c.call, wrote), NVME_ORVO_SUCCESS);
      EXPECT_TRUE(wrote);
    }
  }
}

TEST_F(Host, ProgramOutputWithWrongOrMissingLines) {
  // lspci lists vmhba2 under a line with too few fields: no ids, no form factor, no wrong values.
  std::string p = LspciP(drives);
  const std::string good = "0000:04:00.0 1ab0:a808 1028:1fa5";
  // Replaces the colons inside the id pairs by dashes and keeps the length. If the listing no
  // longer had this line, find would return npos and replace would throw, so the test cannot run
  // on an unchanged listing by mistake.
  p.replace(p.find(good), good.size(), "0000:04:00.0 1ab0-a808 1028-1fa5");
  WriteFile(esxi_ / "lspci-p.txt", p);
  uint32_t count = 0;
  _NVME_ORVO_DEVICE_DISCOVERY_DATA** list = nullptr;
  ASSERT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(list[1]->bus, 0x04);
  // The address on the line is still readable, so the drive keeps its place and its bus. Ids that
  // cannot be parsed become 0 and are not taken from a neighbour.
  EXPECT_EQ(list[1]->deviceId, 0);
  EXPECT_EQ(list[1]->subsystemDeviceId, 0);
  api.deleteDrives(count, &list);
  _NVME_ORVO_DEVICE_INVENTORY_DATA inv;
  std::memset(&inv, 0xEE, sizeof inv);
  const _NVME_ORVO_BDF bdf = Bdf(1);
  ASSERT_EQ(api.driveInfo(&bdf, &inv), NVME_ORVO_SUCCESS);
  EXPECT_EQ(inv.formFactor, 0xEEEEEEEEu);

  // An adapter lspci does not list is left out of the device table.
  std::vector<SimDrive> listed = {drives[0], drives[2]};
  WriteFile(esxi_ / "lspci-p.txt", LspciP(listed));
  ASSERT_EQ(api.discover(&count, &list), NVME_ORVO_SUCCESS);
  // The driver still reports three adapters. vmhba2 has lost the line that gives its address, so
  // discovery returns the other two and succeeds.
  EXPECT_EQ(count, 2u);
  api.deleteDrives(count, &list);
  _NVME_ORVO_DEVICE_NAME name;
  EXPECT_EQ(api.deviceName(&bdf, &name), NVME_ORVO_DEVICE_NOT_IN_TABLE);
}

}  // namespace
