// SCSI transport: send pages, identification, SG_IO retries, the diagnostic
// exchange, the 10-byte CDB path and the scan of the genscsi directory.
#include <cerrno>
#include <fcntl.h>
#include <scsi/sg.h>

#include "hvtest.h"

using hvsim::Fault;
using hvsim::Form;
using hvtest::Fixture;

namespace {

// Tests the transport in layers, from single SG_IO calls through whole request exchanges to the
// managers that scan for devices and hold their handles. A test sets up simulated nodes with
// scripted replies or faults, calls a handle through its function pointers, then checks both the
// returned status and the simulator's record of what arrived. Table-driven tests reset the
// simulator for each row, so faults, logs and counts don't carry over. A PageCase row pairs a
// payload length with the page size the device must see.
struct PageCase {
  uint64_t length;
  bool withData;
  uint32_t pageSize;  // 0: refused, nothing sent
};

class TransportTest : public Fixture {};

TEST_F(TransportTest, SendPageBytesAndSizes) {
  // The page needs 60 bytes besides the data and grows in steps of 4096: 4036 + 60 fills 4096
  // exactly and one byte more takes 8192. The largest page is 61440, so 61380 bytes still fit and
  // 61381 are refused.
  const PageCase cases[] = {
      {0, false, 4096},     {1, true, 4096},  {4036, true, 4096}, {4037, true, 8192},
      {61380, true, 61440}, {61381, true, 0}, {100000, true, 0},
  };
  for (const PageCase& c : cases) {
    sim().reset();
    auto n = sim().addAdapter("sg0", Form::Havrest48xx);
    std::vector<uint8_t> data(c.length);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
    hvsim::Reply r;
    // Neither 0 nor 1, so it can't be mistaken for a status made up by the transport itself.
    r.status = 0x42;
    r.data.assign(c.length, 0xC3);
    n->scripted[0xF0AA] = r;
    HV_FILE_HANDLE* h = hvtest::openNode("sg0");
    ASSERT_NE(h, nullptr);
    uint8_t cdb[16] = {0xF0, 0xAA, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    HV_STATUS st = h->process(h, cdb, data.empty() ? nullptr : data.data(), c.length, 1);
    SCOPED_TRACE(c.length);
    if (c.pageSize == 0) {
      EXPECT_EQ(st, 1u);
      // The refusal must come before any SG_IO call, not as an error from the device.
      EXPECT_EQ(n->sgCalls, 0);
    } else {
      EXPECT_EQ(st, 0x42u);
      ASSERT_EQ(n->log.size(), 1u);
      EXPECT_EQ(n->log[0].pageSize, c.pageSize);
      EXPECT_EQ(0, std::memcmp(n->log[0].cdb, cdb, 16));
      EXPECT_EQ(n->log[0].data.size(), c.length);
      EXPECT_TRUE(n->protocolErrors.empty()) << n->protocolErrors.front();
      EXPECT_TRUE(n->log[0].pcvFirst);
      // direction 1: the reply data replaced the caller's data
      for (uint8_t b : data) ASSERT_EQ(b, 0xC3);
    }
    h->destructor(h);
  }
}

TEST_F(TransportTest, DirectionZeroCopiesNothingBack) {
  auto n = sim().addAdapter("sg0", Form::Havrest48xx);
  hvsim::Reply r;
  r.data.assign(8, 0xEE);
  n->scripted[0xF011] = r;
  HV_FILE_HANDLE* h = hvtest::openNode("sg0");
  uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t cdb[16] = {0xF0, 0x11};
  EXPECT_EQ(h->process(h, cdb, data, 8, 0), 0u);
  // The adapter did answer with 0xEE bytes, but direction 0 leaves the caller's buffer as it was.
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(n->log[0].data, std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8}));
  h->destructor(h);
}

TEST_F(TransportTest, IdentificationForms) {
  struct {
    Form form;
    int expect;
  } cases[] = {{Form::Havrest48xx, 1}, {Form::Havrest47xx, 1},   {Form::HavrestF3b6, 1}, {Form::Console, 1},
               {Form::QB30xx, 1},      {Form::ConsoleByte36, 0}, {Form::Foreign, 0}};
  // Every node can be opened, so the last two forms are turned down by what they answer and not by
  // a failed open.
  for (auto& c : cases) {
    sim().reset();
    sim().addAdapter("sgX", c.form);
    HV_FILE_HANDLE* h = hvtest::openNode("sgX");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(VmwareATAPIDeviceFileHandle_identify(h), c.expect) << int(c.form);
    EXPECT_TRUE(sim().find("sgX")->protocolErrors.empty());
    h->destructor(h);
  }
}

TEST_F(TransportTest, PassCommandErrnoRules) {
  // EIO and EAGAIN are tried up to five times: four failures still end in success on the fifth
  // call, five give status 1. The errors that mean the device or descriptor is unusable answer 186
  // after a single call.
  struct {
    int err;
    int times;
    HV_STATUS expect;
    int calls;
  } cases[] = {
      {EIO, 2, 0, 3},      {EIO, 4, 0, 5},     {EIO, 5, 1, 5},      {EAGAIN, 9, 1, 5},   {ENODEV, 9, 186, 1},
      {ENOTTY, 9, 186, 1}, {EBADF, 9, 186, 1}, {ENOENT, 9, 186, 1}, {EBADFD, 9, 186, 1},
  };
  for (auto& c : cases) {
    sim().reset();
    auto n = sim().addAdapter("sg0", Form::Havrest48xx);
    // Opcode 0 makes the fault apply to any command, here an INQUIRY.
    n->faults.push_back(Fault{0, c.times, c.err, 0, 0});
    HV_FILE_HANDLE* h = hvtest::openNode("sg0");
    uint8_t cdb[6] = {0x12, 0, 0, 0, 0xFF, 0};
    uint8_t buf[255], sense[32];
    sg_io_hdr_t hdr{};
    hdr.interface_id = 'S';
    hdr.cmd_len = 6;
    hdr.cmdp = cdb;
    hdr.dxfer_direction = SG_DXFER_FROM_DEV;
    hdr.dxferp = buf;
    hdr.dxfer_len = sizeof buf;
    hdr.sbp = sense;
    hdr.mx_sb_len = 32;
    EXPECT_EQ(VmwareFileHandle_passCommand(h, SG_IO, &hdr), c.expect) << c.err << "x" << c.times;
    EXPECT_EQ(n->sgCalls, c.calls) << c.err << "x" << c.times;
    h->destructor(h);
  }
}

TEST_F(TransportTest, ExchangeFailuresAnswerOne) {
  // On the diagnostic path every failed exchange answers 1, device gone included.
  struct {
    Fault fault;
    int shortReply;
    HV_STATUS expect;
  } cases[] = {
      {Fault{0x1D, 1, ENODEV, 0, 0}, -1, 1},   // SEND: device gone
      {Fault{0x1D, 1, 0, 0x07, 0}, -1, 1},     // SEND: host status not good
      {Fault{0x1D, 1, 0, 0, 0x02}, -1, 1},     // SEND: CHECK CONDITION
      {Fault{0x1C, 6, 0, 0x07, 0}, -1, 1},     // RECEIVE fails on all six tries
      {Fault{0x1C, 5, 0, 0x07, 0}, -1, 0x33},  // the sixth try succeeds
      {Fault{0x1C, 1, EIO, 0, 0}, -1, 0x33},   // a failed call is retried by the SG_IO layer
      {Fault{0x1C, 0, 0, 0, 0}, 24, 1},        // the reply stops before byte 24
      {Fault{0x1C, 0, 0, 0, 0}, 25, 0x33},     // the reply reaches byte 24
  };
  for (auto& c : cases) {
    sim().reset();
    auto n = sim().addAdapter("sg0", Form::Havrest48xx);
    hvsim::Reply r;
    r.status = 0x33;
    n->scripted[0xF022] = r;
    n->faults.push_back(c.fault);
    n->shortReply = c.shortReply;
    HV_FILE_HANDLE* h = hvtest::openNode("sg0");
    uint8_t cdb[16] = {0xF0, 0x22};
    EXPECT_EQ(h->process(h, cdb, nullptr, 0, 1), c.expect) << int(c.fault.opcode) << "/" << c.fault.remaining;
    h->destructor(h);
  }
}

TEST_F(TransportTest, ReceiveRetryClearsPcvAndKeepsSecondReply) {
  auto n = sim().addAdapter("sg0", Form::Havrest48xx);
  hvsim::Reply r;
  r.status = 7;
  n->scripted[0xF033] = r;
  // The fault is a bad host status and not an errno, so the diagnostic exchange has to repeat the
  // RECEIVE itself; the SG_IO layer retries only failed calls.
  n->faults.push_back(Fault{0x1C, 1, 0, 0x07, 0});
  HV_FILE_HANDLE* h = hvtest::openNode("sg0");
  uint8_t cdb[16] = {0xF0, 0x33};
  EXPECT_EQ(h->process(h, cdb, nullptr, 0, 1), 7u);
  ASSERT_EQ(n->log.size(), 1u);
  // the failed try never reached the simulator's receive; the retry has PCV clear
  EXPECT_EQ(n->log[0].receiveTries, 1);
  EXPECT_FALSE(n->log[0].pcvFirst);
  EXPECT_TRUE(n->protocolErrors.empty());
  h->destructor(h);
}

TEST_F(TransportTest, TenByteCdbPath) {
  auto n = sim().addAdapter("sg0", Form::Havrest48xx);
  hvsim::Cdb10Reply read;
  read.data = {9, 8, 7, 6};
  n->cdb10[0x3C] = read;
  hvsim::Cdb10Reply sensed;
  sensed.sense = {0x70, 0, 0x05, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0x24};
  sensed.scsiStatus = 2;
  n->cdb10[0x3B] = sensed;
  HV_FILE_HANDLE* dev = hvtest::openNode("sg0");
  // Borrows the descriptor of dev, which stays the owner. That is why h is destroyed first and dev
  // last.
  HV_FILE_HANDLE* h = SCSIFileHandleClass(dev->fd);
  EXPECT_EQ(h->identify(h), 1);
  uint8_t cdb[10] = {0x3C, 0x02};
  uint8_t buf[4] = {0};
  EXPECT_EQ(h->process(h, cdb, buf, 4, 1), 0u);
  EXPECT_EQ(buf[0], 9);
  EXPECT_EQ(buf[3], 6);
  uint8_t wcdb[10] = {0x3B, 0x05};
  EXPECT_EQ(h->process(h, wcdb, buf, 4, 0), 0x70u);  // the sense response code
  n->faults.push_back(Fault{0x3C, 1, ENODEV, 0, 0});
  // The 10-byte path passes "device gone" on as 186, where the diagnostic path would turn it into
  // 1.
  EXPECT_EQ(h->process(h, cdb, buf, 4, 1), 186u);
  // The faulted third command never reached the device, so only two are logged.
  ASSERT_EQ(n->cdb10Log.size(), 2u);
  h->destructor(h);  // leaves the descriptor open
  EXPECT_TRUE(sim().owns(dev->fd));
  dev->destructor(dev);
}

TEST_F(TransportTest, ScanSkipsLinksForeignAndUnopenable) {
  sim().addLink("sgA", "sgC");
  sim().addForeign("sgB");
  sim().addAdapter("sgC", Form::Havrest47xx)->openErrno = EACCES;
  sim().addAdapter("sgD", Form::QB30xx);
  sim().addAdapter(".hidden", Form::QB30xx);
  HV_DEVICE_HANDLE_MANAGEMENT* m = DeviceHandleManagementClass();
  ASSERT_NE(m, nullptr);
  m->scan(m);
  // Only sgD is left: sgC can't be opened and the others are no adapters or are skipped by name or
  // kind.
  EXPECT_EQ(m->getCount(m), 1);
  // Links and dot names must be skipped before they are opened, not opened and then rejected.
  EXPECT_EQ(sim().find("sgA")->opens, 0);
  EXPECT_EQ(sim().find(".hidden")->opens, 0);
  EXPECT_EQ(sim().find("sgD")->opens, 1);
  EXPECT_EQ(sim().openFds(), 1);  // the foreign disk was closed again
  // An index without an adapter gives the null handle instead of a null pointer, both inside the
  // table (5) and past its end (40). Callers can use it unchecked, and its process answers 13.
  EXPECT_EQ(m->getFileHandle(m, 5), m->nullHandle);
  EXPECT_EQ(m->getFileHandle(m, 40), m->nullHandle);
  uint8_t cdb[16] = {0xF0, 0x01};
  EXPECT_EQ(m->getFileHandle(m, 5)->process(m->getFileHandle(m, 5), cdb, nullptr, 0, 0), 13u);
  m->releaseAll(m);
  EXPECT_EQ(sim().openFds(), 0);
  m->destructor(m);
}

TEST_F(TransportTest, FullManagerClosesExtraHandles) {
  for (int i = 0; i < 14; ++i) sim().addAdapter("sg" + std::to_string(10 + i), Form::Havrest48xx);
  HV_DEVICE_HANDLE_MANAGEMENT* m = DeviceHandleManagementClass();
  m->scan(m);
  // The manager holds 12 handles. The other two of the 14 adapters must be closed again, or 14
  // descriptors would stay open.
  EXPECT_EQ(m->getCount(m), 12);
  EXPECT_EQ(sim().openFds(), 12);
  m->releaseAll(m);
  m->destructor(m);
  EXPECT_EQ(sim().openFds(), 0);
}

TEST_F(TransportTest, EnclosureManagerStartsEmpty) {
  sim().addAdapter("sg0", Form::Havrest48xx);
  HV_DEVICE_HANDLE_MANAGEMENT* e = EDeviceHandleManagementClass();
  // A second call returns the same object, so its state is shared by all users.
  EXPECT_EQ(e, EDeviceHandleManagementClass());
  e->scan(e);
  // The scan adds nothing although an adapter is present, and index 0 then yields the shared
  // default handle.
  EXPECT_EQ(e->getCount(e), 0);
  EXPECT_EQ(e->getFileHandle(e, 0), DefaultFileHandleClass());
  e->destructor(e);
  HV_SCSI_HANDLE_LIST* l = SCSIDeviceHandleManagementClass();
  // Registering is accepted but stores nothing: the lookup stays null and the count 0.
  l->registerHandle(l, 0, 1);
  EXPECT_EQ(l->getHandle(l, 0, 1), nullptr);
  EXPECT_EQ(l->count, 0u);
  l->destructor(l);
}

TEST_F(TransportTest, SingleStepsAndInquiry) {
  sim().addAdapter("sg0", Form::Console);
  HV_FILE_HANDLE* h = hvtest::openNode("sg0");
  uint8_t reply[255], sense[4];
  EXPECT_EQ(SendInquiryCommand(h->fd, reply, sense), 0);
  // The product name starts at byte 16 of standard INQUIRY data.
  EXPECT_EQ(0, std::memcmp(reply + 16, "Console", 7));
  EXPECT_EQ(SendInquiryCommand(-1, reply, sense), 1);
  std::vector<uint8_t> page(4096, 0);
  uint8_t cdb[16] = {0xF0, 0x01};
  page[0] = 0xE0;
  page[4] = 4;
  std::memcpy(&page[8], cdb, 16);
  EXPECT_EQ(HVDiagnostic_send(h, page.data(), 4096), 1);
  EXPECT_EQ(SendCommand(h->fd, cdb, 6), 0);
  dump_mem(page.data(), 64);
  h->destructor(h);
}

}  // namespace
