// The controller and log providers end to end: the object manager with its
// class catalogue, the real accessors and the stand-in libqzhipm.so.9 over
// the simulated controller (a state of its own in a temporary folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "accessors/kiv.h"
#include "accessors/tapvol.h"
#include "objects/instance.h"
#include "objects/map.h"
#include "objects/omapi.h"
#include "objects/provider/method_buffers.h"
#include "objects/tests/objmgr_session.h"

namespace {

// Sends requests through a client session, so each passes the object manager, a provider and an
// accessor before the simulated controller answers. The fixture opens the session with all rights
// bits set. Controller state is kept in a file under dir_, and a simSet in the middle of a test is
// seen by the next request. Results have two layers: the returned CIM_STATUS says whether the
// request was carried out, and rc holds the method's own answer, so tests check both where a
// method can fail by itself.
class KivProviderEndToEnd : public objtest::ObjMgrSessionTest {
 protected:
  void SetUp() override { open(KivAuthContext{0xFFFFFFFFu, 1, 0}); }

  // The session list as "name,name,..." and the reply.
  std::string sessions(std::string* reply) {
    // Rows and reply text both travel through one MeMethodBuffers record, because InvokeMethod
    // takes a single output pointer. The length passed is that of the record, not of the rows.
    SessionRow rows[SESSION_MAX];
    char text[32] = {};
    MeMethodBuffers buffers;
    MeMethodBuffersInit(&buffers, text, sizeof text, rows, sizeof rows);
    uint32_t rc = 99;
    const CIM_STATUS status = client_->InvokeMethod(session_, "OEM_ORVO_KIV", "GetSessionInfo", "NumSessions=32",
                                                    sizeof buffers, reinterpret_cast<char*>(&buffers), &rc);
    // On failure the codes are returned in place of the names and *reply keeps its old value, so
    // the caller's check of the reply fails and prints them.
    if (status != 0 || rc != 0) return "status " + std::to_string(status) + " rc " + std::to_string(rc);
    *reply = text;
    std::string names;
    // Skips the 12 characters of the key: "NumSessions=2" gives 2.
    const int count = atoi(text + strlen("NumSessions="));
    for (int i = 0; i < count; ++i) names += std::string(i ? "," : "") + rows[i].userName + "/" + rows[i].id;
    return names;
  }

  // The value goes to the shell without quotes, so texts with spaces or line breaks must pass
  // through hex first. The ASSERT leaves this helper only; the calling test goes on.
  void simSet(const std::string& key, const std::string& value) {
    const std::string cmd =
        std::string(KIV_SIM_DIR) + "/kivsimctl --state '" + dir_ + "/controller.state' set " + key + " " + value;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // Two digits per byte: "DATA03" becomes 444154413033. The unsigned loop variable keeps bytes
  // above 0x7F from being sign-extended to more digits.
  static std::string hex(const std::string& text) {
    std::string out;
    char two[3];
    for (unsigned char c : text) {
      snprintf(two, sizeof two, "%02x", c);
      out += two;
    }
    return out;
  }

  // The buffer starts zeroed, so a request that writes nothing gives an empty string; *status
  // tells that apart from an empty value.
  std::string property(const char* path, const char* name, CIM_STATUS* status) {
    char value[256] = {};
    *status = client_->GetProperty(session_, path, name, sizeof value, value);
    return value;
  }
};

// The simulated controller's two sessions, whole names and ids, and one closed by id.
TEST_F(KivProviderEndToEnd, SessionListAndClose) {
  std::string reply;
  const std::string before = sessions(&reply);
  ASSERT_EQ(reply, "NumSessions=2") << before;
  EXPECT_EQ(before, "root/257,alice/258");
  // Takes the text between the first slash and the first comma, here "257".
  const std::string firstId = before.substr(before.find('/') + 1, before.find(',') - before.find('/') - 1);
  uint32_t rc = 99;
  const std::string args = "SessionID=" + firstId;
  EXPECT_EQ(client_->InvokeMethod(session_, "OEM_ORVO_KIV", "CloseSsn", args.c_str(), 0, nullptr, &rc), 0u);
  EXPECT_EQ(rc, 0u);
  const std::string after = sessions(&reply);
  EXPECT_EQ(reply, "NumSessions=1") << after;
  // The rest must equal the old list after its first comma, "alice/258", which shows that the
  // other session was left alone.
  EXPECT_EQ(after, before.substr(before.find(',') + 1));
  // A caller without the session right is refused before the controller is asked.
  KivAuthContext reader{0x2, 1, 0};
  ASSERT_EQ(client_->SetSessionContext(session_, &reader), 0u);
  SessionRow rows[SESSION_MAX];
  char text[32] = {};
  MeMethodBuffers buffers;
  MeMethodBuffersInit(&buffers, text, sizeof text, rows, sizeof rows);
  // Called directly because sessions() would turn the status into text. The mask 0x2 lacks bit
  // 0x1, which this method needs.
  EXPECT_EQ(client_->InvokeMethod(session_, "OEM_ORVO_KIV", "GetSessionInfo", "NumSessions=32", sizeof buffers,
                                  reinterpret_cast<char*>(&buffers), &rc),
            2u);
}

TEST_F(KivProviderEndToEnd, ControllerLogRecordsAndClear) {
  simSet("log.03.lines", "3");  // a trace log of three records
  // Each line is split into time, source and message. The second gives source "login" and a
  // description that starts after the year.
  simSet("tok.15.01", hex("Mar 14 09:26:50 kiv kernel: 2026 Controller started\n"
                          "Mar 14 09:26:53 kiv login: 2026 Session opened for root from 192.0.2.5\n"
                          "Mar 14 09:30:01 kiv login: 2026 Session closed for root\n"));
  CIM_STATUS status = 99;
  EXPECT_EQ(property("OEM_ORVO_MessageLog.Name=KIVLOG", "NumRecords", &status), "3");
  EXPECT_EQ(status, 0u);

  alignas(void*) char storage[4096];
  // The Instance is set up in the caller's storage, which is why the array is aligned for
  // pointers.
  Instance* instance = client_->InitInstance(storage, sizeof storage);
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(client_->GetInstance(session_, "OEM_ORVO_LogRecord.LogName=KIVLOG,RecordNum=2", nullptr, instance), 0u);
  EXPECT_STREQ(client_->InstanceGetPropertyValue(instance, "LogName"), "KIVLOG");
  EXPECT_STREQ(client_->InstanceGetPropertyValue(instance, "Severity"), "255");
  const char* description = client_->InstanceGetPropertyValue(instance, "Description");
  ASSERT_NE(description, nullptr);
  EXPECT_STREQ(description, "Session opened for root from 192.0.2.5");
  EXPECT_STREQ(client_->InstanceGetPropertyValue(instance, "Source"), "login");
  EXPECT_STREQ(client_->InstanceGetPropertyValue(instance, "RecordNum"), "2");
  EXPECT_NE(std::string(client_->InstanceGetPropertyValue(instance, "Timestamp")).find("09:26:53"), std::string::npos)
      << client_->InstanceGetPropertyValue(instance, "Timestamp");
  // Set up again so that values of record 2 cannot be taken for those of the next request. Record
  // 4 is one past the last.
  instance = client_->InitInstance(storage, sizeof storage);
  EXPECT_EQ(client_->GetInstance(session_, "OEM_ORVO_LogRecord.LogName=KIVLOG,RecordNum=4", nullptr, instance), 4u);

  uint32_t rc = 99;
  EXPECT_EQ(client_->InvokeMethod(session_, "OEM_ORVO_MessageLog.Name=KIVLOG", "Clear", nullptr, 0, nullptr, &rc), 0u);
  EXPECT_EQ(rc, 0u);
  // Clearing KIVLOG must leave the trace log's count as it was.
  EXPECT_EQ(property("OEM_ORVO_MessageLog.Name=TRACELOG", "NumRecords", &status), "3");
  // The trace log cannot be cleared: the method's result says so.
  EXPECT_EQ(client_->InvokeMethod(session_, "OEM_ORVO_MessageLog.Name=TRACELOG", "Clear", nullptr, 0, nullptr, &rc),
            0u);
  EXPECT_EQ(rc, 2u);
}

TEST_F(KivProviderEndToEnd, SystemEventLogAndTime) {
  CIM_STATUS status = 99;
  const std::string count = property("OEM_ORVO_MessageLog.Name=SEL", "NumRecords", &status);
  ASSERT_EQ(status, 0u);
  alignas(void*) char storage[4096];
  Instance* instance = client_->InitInstance(storage, sizeof storage);
  // The number of events is read rather than assumed, and the record one above it must be refused:
  // with 5 events, record 6 is asked for.
  const std::string beyond = "OEM_ORVO_LogRecord.LogName=SEL,RecordNum=" + std::to_string(atoi(count.c_str()) + 1);
  EXPECT_EQ(client_->GetInstance(session_, beyond.c_str(), nullptr, instance), 4u);

  char text[255] = {};
  uint32_t rc = 99;
  EXPECT_EQ(
      client_->InvokeMethod(session_, "OEM_ORVO_KIV", "GetKivTime", "Format=YYYYMMDDHHMMSS", sizeof text, text, &rc),
      0u);
  EXPECT_EQ(rc, 0u);
  // 14 digits of date and time plus the 7 characters of ".000000".
  EXPECT_EQ(strlen(text), 21u) << text;
  EXPECT_STREQ(text + 14, ".000000");
  // No sensor can be read on this controller interface.
  EXPECT_EQ(property("OEM_ORVO_Sensor.Index=1", "Name", &status), "");
  EXPECT_EQ(status, 6u);
}

}  // namespace

namespace {

// The SD card and partition methods over the accessors: the reply pairs and
// the rows in the caller's buffers.
TEST_F(KivProviderEndToEnd, SdCardCheckStatusAndPartitionList) {
  char reply[32] = {};
  MeMethodBuffers buffers;
  // No rows are given, since the check answers in the reply text alone.
  MeMethodBuffersInit(&buffers, reply, sizeof reply, nullptr, 0);
  uint32_t rc = 99;
  ASSERT_EQ(client_->InvokeMethod(session_, "OEM_ORVO_TapvolSD", "check", "", sizeof buffers,
                                  reinterpret_cast<char*>(&buffers), &rc),
            0u);
  EXPECT_EQ(rc, 0u);
  EXPECT_STREQ(reply, "Present=1,Enabled=1");

  TapvolSDStatusRow status;
  // This method fills a plain row, so the row itself is the output and no MeMethodBuffers record
  // is used.
  ASSERT_EQ(client_->InvokeMethod(session_, "OEM_ORVO_TapvolSD", "status", "", sizeof status,
                                  reinterpret_cast<char*>(&status), &rc),
            0u);
  EXPECT_STREQ(status.operation, "Initialize SD Card");

  // The size is read as hexadecimal: 40 is 0x40, shown below as "64 MB".
  simSet("sd.part.3.size", "40");
  simSet("sd.part.3.label", hex("DATA03"));
  simSet("sd.part.3.emu", "2");
  TapvolPartitionRow rows[TAPVOL_PARTITIONS];
  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows, sizeof rows);
  ASSERT_EQ(client_->InvokeMethod(session_, "OEM_ORVO_TapvolPartition.TapvolPartitionIndex=3", "TapvolPartitionList",
                                  "", sizeof buffers, reinterpret_cast<char*>(&buffers), &rc),
            0u);
  EXPECT_EQ(rc, 0u);
  EXPECT_STREQ(reply, "Return=1");
  // Partition 3 lands in the first row, not in the row of its own index.
  EXPECT_STREQ(rows[0].index, "3");
  EXPECT_STREQ(rows[0].label, "DATA03");
  EXPECT_STREQ(rows[0].size, "64 MB");
  EXPECT_STREQ(rows[0].emulation, "Floppy");

  // Without a card the check still answers, and says so.
  simSet("sd.present", "0");
  MeMethodBuffersInit(&buffers, reply, sizeof reply, nullptr, 0);
  ASSERT_EQ(client_->InvokeMethod(session_, "OEM_ORVO_TapvolPartition.TapvolPartitionIndex=1", "TapvolPartitionCheck",
                                  "", sizeof buffers, reinterpret_cast<char*>(&buffers), &rc),
            0u);
  // Enabled drops to 0 along with Present, although only sd.present was changed.
  EXPECT_STREQ(reply, "Present=0,Enabled=0");
}

}  // namespace
