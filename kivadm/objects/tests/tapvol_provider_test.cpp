// The SD card, SD partition and virtual media providers and the Tapvol status
// rule, over doubles of their accessors (entries of the provider call table).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/kivadmconfig.h"
#include "objects/instance.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/method_buffers.h"
#include "objects/provider/provider_calls.h"
#include "objects/provider/tapvol_providers.h"

namespace {

// Script and journal of the accessor doubles. The free functions and captureless lambdas below can
// carry no state of their own, so a test writes here what they should answer and reads back from
// calls what reached them, in order. SetUp replaces the whole struct, so nothing leaks between
// SdTest cases.
struct SdDouble {
  std::vector<std::string> calls;
  // Two statuses in one word: the low 16 bits come from the card controller, the high 16 from the
  // SD side. 0x00010000 is therefore SD status 1 with a clean controller half, and 0x001A0000 is
  // SD status 26.
  uint32_t word = 0;             // the status word every accessor reports
  // Separate from word: a zero result with a failing word is a call that went through and was
  // refused, while a non-zero result is a failure of the call itself. The providers answer the two
  // differently, so tests set them one at a time.
  AccessorStatus result = 0;     // what every accessor answers
  std::string value = "512 MB";  // what every getter reads
  std::string present = "1";
  std::string enabled = "0";
  // Counts attempts, including those that lockResult turns down, so it can exceed releases without
  // a lock being left held.
  int locks = 0;
  int releases = 0;
  AccessorStatus lockResult = 0;
};
SdDouble g_s;

void log(const std::string& s) { g_s.calls.push_back(s); }

// Stands behind every readable card row, so the log shows the buffer size passed on and not which
// property was asked for. Value and word are written even when result reports a failure.
AccessorStatus cardGet(char* buffer, uint16_t size, uint32_t* word) {
  log("card get " + std::to_string(size));
  snprintf(buffer, size, "%s", g_s.value.c_str());
  *word = g_s.word;
  return g_s.result;
}
AccessorStatus cardSet(const char* value, uint32_t* word) {
  log(std::string("card set ") + value);
  *word = g_s.word;
  return g_s.result;
}
// Logs the index instead of the size: the tests use it to see that the partition number parsed
// from the object path reaches the accessor.
AccessorStatus partGet(uint32_t index, char* buffer, uint16_t size, uint32_t* word) {
  log("part get " + std::to_string(index));
  snprintf(buffer, size, "%s", g_s.value.c_str());
  *word = g_s.word;
  return g_s.result;
}
AccessorStatus partSet(uint32_t index, const char* value, uint32_t* word) {
  log("part set " + std::to_string(index) + " " + value);
  *word = g_s.word;
  return g_s.result;
}

// A null name ends the table. The rows cover each shape a lookup can meet: getter only, getter and
// setter, and TapvolSDNothing, which is found by name but has neither.
const MeTapvolCardRow kCardRows[] = {
    {"TapvolSDSize", cardGet, nullptr},    {"TapvolSDHealth", cardGet, nullptr}, {"TapvolSDEnable", cardGet, cardSet},
    {"TapvolSDNothing", nullptr, nullptr}, {nullptr, nullptr, nullptr},
};
// TapvolPartitionWriteOnly has a setter and no getter, which lets the tests tell a property that
// cannot be read (7) from an unknown one (6), and check that building an instance skips it.
const MeTapvolPartitionRow kPartitionRows[] = {
    {"TapvolPartitionIndex", partGet, nullptr},
    {"TapvolPartitionSize", partGet, nullptr},
    {"TapvolEmulationType", partGet, partSet},
    {"TapvolPartitionWriteOnly", nullptr, partSet},
    {nullptr, nullptr, nullptr},
};

KivAuthContext g_all{0xFFFFFFFFu, 1, 0};
// SetUp does not restore this mask, so a test that points record.rights here must assign
// privilegeMask first.
KivAuthContext g_mask{0, 1, 0};

class SdTest : public testing::Test {
 protected:
  // Puts every global the providers consult into a known state: the script, both file mode flags,
  // the kept refusal, the call table and the record. Entries of g_meCalls not assigned here keep
  // what they held before.
  void SetUp() override {
    g_s = SdDouble();
    file_flag = 0;
    file_flag_getconfig = 0;
    // Called for its side effect: taking the kept status word also clears it, so a refusal left by
    // an earlier test cannot show up in this one.
    MeTapvolTakeFileModeRefusal();
    g_meCalls.tapvolCardRows = kCardRows;
    g_meCalls.tapvolPartitionRows = kPartitionRows;
    // The only one of the two calls behind "check" that can fail: it answers g_s.result, while the
    // enabled doubles below always answer 0. A failure seen by CardMethods thus comes from the
    // presence step.
    g_meCalls.tapvolSDCheckCard = [](char* b, uint32_t, uint32_t* w) {
      log("check");
      snprintf(b, 256, "%s", g_s.present.c_str());
      *w = g_s.word;
      return g_s.result;
    };
    // Shared with the card so that one table of cases in CardMethods can drive both the card's and
    // the partition's check method.
    g_meCalls.tapvolPartitionCheckCard = g_meCalls.tapvolSDCheckCard;
    g_meCalls.tapvolSDEnabled = [](char* b, uint16_t size, uint32_t* w) {
      log("enabled " + std::to_string(size));
      snprintf(b, size, "%s", g_s.enabled.c_str());
      *w = g_s.word;
      return static_cast<AccessorStatus>(0);
    };
    g_meCalls.tapvolPartitionCheckStatus = [](char* b, uint32_t, uint32_t* w) {
      log("check status");
      snprintf(b, 256, "%s", g_s.enabled.c_str());
      *w = g_s.word;
      return static_cast<AccessorStatus>(0);
    };
    // Writes a fixed word and ignores g_s.word, so CardMethods can recognise it when the method
    // hands it to the caller.
    g_meCalls.tapvolSDInitialize = [](uint32_t* w) {
      *w = 0x00020000u;
      return static_cast<AccessorStatus>(0);
    };
    // Clears a whole 192-byte row before filling it, with the second text at offset 64, so a
    // caller's buffer must hold all 192 bytes. The answer 26 is no error here; the method is
    // expected to return it as it is.
    g_meCalls.tapvolSDStatus = [](char* row) {
      memset(row, 0, 192);
      strcpy(row, "Initialize SD Card");
      strcpy(row + 64, "40 %");
      return static_cast<AccessorStatus>(26);
    };
    // Logs the arguments in accessor order: index, label, emulation code, format code, access
    // flag, size. That differs from the order of the text arguments, so one string comparison
    // checks the whole mapping.
    g_meCalls.tapvolPartitionCreate = [](uint32_t index, const char* label, uint8_t e, uint8_t f, uint8_t a,
                                         uint32_t size, uint32_t* w) {
      log("create " + std::to_string(index) + " " + label + " " + std::to_string(e) + " " + std::to_string(f) + " " +
          std::to_string(a) + " " + std::to_string(size));
      *w = g_s.word;
      return g_s.result;
    };
    g_meCalls.tapvolPartitionDelete = [](uint16_t mask, uint32_t* w) {
      log("delete " + std::to_string(mask));
      *w = g_s.word;
      return g_s.result;
    };
    // Fills the full 4096 bytes however few partitions are counted: 16 rows of 256 bytes, which is
    // why the second row starts at 256.
    g_meCalls.tapvolPartitionStatus = [](char* rows, uint16_t* count) {
      memset(rows, 0, 4096);
      strcpy(rows, "1");
      strcpy(rows + 256, "3");
      *count = 2;
      return g_s.result;
    };
    // The index is both input and output: the partition number comes in and a 1 or 0 goes out,
    // here 1 for partition 3 alone. The incoming number is logged before it is overwritten.
    g_meCalls.tapvolPartitionStatusIndex = [](char* row, uint32_t* index) {
      log("status index " + std::to_string(*index));
      memset(row, 0, 256);
      *index = *index == 3 ? 1 : 0;
      return g_s.result;
    };
    // Same layout idea as the status rows but with 448-byte rows: 16 * 448 = 7168 bytes are
    // cleared whatever the count says.
    g_meCalls.tapvolPartitionList = [](char* rows, uint16_t* count, uint32_t* w) {
      memset(rows, 0, 7168);
      strcpy(rows + 448, "2");
      *count = 3;
      *w = g_s.word;
      return g_s.result;
    };
    g_meCalls.tapvolPartitionFormat = [](uint8_t type, uint32_t* w) {
      log("format " + std::to_string(type));
      *w = 0;
      return static_cast<AccessorStatus>(1);
    };
    // Logs and counts before answering, so a refused attempt leaves a trace too.
    g_meCalls.virtMedAcquireLock = [](uint32_t wait) {
      log("lock " + std::to_string(wait));
      ++g_s.locks;
      return g_s.lockResult;
    };
    g_meCalls.virtMedReleaseLock = [] {
      ++g_s.releases;
      return static_cast<AccessorStatus>(0);
    };
    // The answer 1 is not treated as a failure of the method: it is expected back in the method's
    // word, with a method status of 0.
    g_meCalls.virtMedImageServerConnect = [] { return static_cast<AccessorStatus>(1); };
    g_meCalls.virtMedImageServerDisconnect = [] { return static_cast<AccessorStatus>(1); };
    g_meCalls.virtMedDisconnectDevices = [] { return g_s.result; };
    g_meCalls.virtMedResetKey = [](uint32_t* w) {
      *w = 0x00010000u;
      return g_s.result;
    };
    // Leaves GetProperty and propertyTable null; a test whose provider needs either must set it
    // itself, as PartitionInstance and VirtualMediaUnderTheLock do.
    memset(&record, 0, sizeof record);
    record.rights = &g_all;
  }
  // The call table and the flags are process-wide, so they go back to their defaults for tests
  // outside this fixture.
  void TearDown() override {
    MeProviderCallsReset();
    file_flag = 0;
    file_flag_getconfig = 0;
  }

  // Runs fn with standard error captured; returns what was printed.
  template <typename Fn>
  std::string stderrOf(Fn fn) {
    // gtest allows one capture of standard error at a time, so fn must not call stderrOf itself.
    // Expectations inside fn are fine; a few callers drop the returned text just to keep the
    // message out of the test output.
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
  }

  // Reads through a 64-byte buffer, the size CardProperties later looks for in the log. The buffer
  // is copied to value whatever the status, so check the status first.
  CIM_STATUS cardGetProperty(const char* name, std::string* value = nullptr) {
    char buffer[64] = {};
    const CIM_STATUS status = MeTapvolSDGetProperty(&record, "OEM_ORVO_TapvolSD", name, sizeof buffer, buffer);
    if (value != nullptr) *value = buffer;
    return status;
  }

  ProviderRecord record;
  uint32_t word = 0;
};

const char kPart3[] = "OEM_ORVO_TapvolPartition.TapvolPartitionIndex=3";

// Judges each word twice, once with the providers' failure code (1000) and once with 2, to show
// that the second argument is what a failure returns and has no say in what is printed.
TEST_F(SdTest, StatusRuleTable) {
  struct Case {
    uint32_t word;
    const char* line;  // printed, or "" for none
  };
  const Case cases[] = {
      {0x00000000u, ""},
      {0x00000002u, ""},
      {0x001A0000u, ""},  // pending counts as success
      {0x001A0002u, ""},
      {0x00010000u, "ERROR: SD card not present.\n"},
      {0x00030000u, "ERROR: Tapvol not disabled.\n"},
      {0x00220000u, "ERROR: Invalid image specified.\n"},
      {0x00630000u, "ERROR: Unknown error.\n"},
      {0x00230000u, ""},  // SD status 35 is in neither table
      {0x00000001u, "ERROR: Tapvol - operation failed.\n"},
      {0x00010009u, "ERROR: Tapvol - not in manufacturing mode.\n"},  // the card controller wins
      {0x0000000Au, ""},  // card-controller status 10: no line, still a failure
  };
  for (const Case& c : cases) {
    uint32_t provider = 0;
    uint32_t command = 0;
    const std::string printed = stderrOf([&] {
      provider = TapvolStatusJudge(c.word, ME_TAPVOL_REPORTED);
      command = TapvolStatusJudge(c.word, 2);
    });
    // Restates the rule apart from the table: the controller half must be 0 or 2 and the SD half 0
    // or 26. For 0x001A0002 the halves are 26 and 2, so it passes; for 0x00230000 the SD half is
    // 35, so it fails without a line.
    const bool ok = (c.word & 0xffffu) <= 2 && (c.word & 0xffffu) != 1 && ((c.word >> 16) == 0 || (c.word >> 16) == 26);
    EXPECT_EQ(provider, ok ? 0u : 1000u) << std::hex << c.word;
    EXPECT_EQ(command, ok ? 0u : 2u) << std::hex << c.word;
    // Both calls ran under one capture, so a failing word with a message must show its line twice.
    EXPECT_EQ(printed, ok || c.line[0] == '\0' ? std::string() : std::string(c.line) + c.line) << std::hex << c.word;
  }
  // Silent while a configuration file is applied or written.
  for (uint8_t* flag : {&file_flag, &file_flag_getconfig}) {
    *flag = 1;
    // File mode suppresses only the message; the failure code still comes back.
    EXPECT_EQ(stderrOf([] { EXPECT_EQ(TapvolStatusJudge(0x00010000u, 1000), 1000u); }), "");
    *flag = 0;
  }
}

TEST_F(SdTest, CardProperties) {
  std::string value;
  g_s.word = 0x001A0000u;
  EXPECT_EQ(stderrOf([&] { EXPECT_EQ(cardGetProperty("TapvolSDSize", &value), 0u); }), "");
  EXPECT_EQ(value, "512 MB");
  g_s.word = 0x00010000u;
  EXPECT_EQ(stderrOf([&] { EXPECT_EQ(cardGetProperty("TapvolSDHealth"), 1000u); }), "ERROR: SD card not present.\n");
  g_s.word = 0;
  EXPECT_EQ(cardGetProperty("TapvolSDUnknown"), 1u);
  EXPECT_EQ(cardGetProperty("TapvolSDNothing"), 1u);
  // A failure of the accessor itself answers 1, the same as an unknown property or one without a
  // getter. 1000 is kept for a call that succeeded but whose word was refused, after the line has
  // been printed.
  g_s.result = 11;
  EXPECT_EQ(cardGetProperty("TapvolSDSize"), 1u);
  g_s.result = 0;
  char buffer[8];
  EXPECT_EQ(MeTapvolSDGetProperty(&record, "OEM_ORVO_TapvolSD", "TapvolSDSize", 0, buffer), 4u);
  EXPECT_EQ(g_s.calls.front(), "card get 64");  // the caller's real size

  // Writes: SD statuses 3 and 4 mean the card already is as asked.
  for (uint32_t w : {0x00030000u, 0x00040000u}) {
    g_s.word = w;
    EXPECT_EQ(
        stderrOf([&] { EXPECT_EQ(MeTapvolSDSetProperty(&record, "OEM_ORVO_TapvolSD", "TapvolSDEnable", "1"), 0u); }),
        "");
  }
  g_s.word = 0x00060000u;
  EXPECT_EQ(
      stderrOf([&] { EXPECT_EQ(MeTapvolSDSetProperty(&record, "OEM_ORVO_TapvolSD", "TapvolSDEnable", "1"), 1000u); }),
      "ERROR: SD card is read only.\n");
  // The row exists but has no setter, so the write answers 1 before the refusal still held in word
  // can matter.
  EXPECT_EQ(MeTapvolSDSetProperty(&record, "OEM_ORVO_TapvolSD", "TapvolSDSize", "1"), 1u);
  g_s.word = 0;
  g_s.result = 2;
  EXPECT_EQ(MeTapvolSDSetProperty(&record, "OEM_ORVO_TapvolSD", "TapvolSDEnable", "1"), 1u);
}

TEST_F(SdTest, ConfigurationFileModes) {
  // getconfig -f: a size of "0" or a refusal leaves the card out; silent.
  file_flag_getconfig = 1;
  const std::string printed = stderrOf([&] {
    // Only the size property treats "0" as no card and answers 1000; the health property reading
    // the same text succeeds.
    g_s.value = "0";
    EXPECT_EQ(cardGetProperty("TapvolSDSize"), 1000u);
    EXPECT_EQ(cardGetProperty("TapvolSDHealth"), 0u);
    g_s.value = "512 MB";
    // The same split for a refused word: the size answers 1000, and the health property turns the
    // refusal into 0 so that the export can go on.
    g_s.word = 0x00010000u;
    EXPECT_EQ(cardGetProperty("TapvolSDSize"), 1000u);
    EXPECT_EQ(cardGetProperty("TapvolSDHealth"), 0u);
    g_s.word = 0;
    EXPECT_EQ(cardGetProperty("TapvolSDSize"), 0u);
    char buffer[64];
    g_s.value = "0";
    EXPECT_EQ(MeTapvolPartitionGetProperty(&record, kPart3, "TapvolPartitionSize", sizeof buffer, buffer), 1000u);
    EXPECT_EQ(MeTapvolPartitionGetProperty(&record, kPart3, "TapvolEmulationType", sizeof buffer, buffer), 0u);
  });
  EXPECT_EQ(printed, "");
  file_flag_getconfig = 0;

  // config -f: a refused write answers 0, silently, and is kept for the caller.
  file_flag = 1;
  g_s.word = 0x00060000u;
  EXPECT_EQ(
      stderrOf([&] { EXPECT_EQ(MeTapvolSDSetProperty(&record, "OEM_ORVO_TapvolSD", "TapvolSDEnable", "1"), 0u); }), "");
  // Taking the word empties it, so the second call answers 0. A caller has to take it after each
  // write it wants to attribute.
  EXPECT_EQ(MeTapvolTakeFileModeRefusal(), 0x00060000u);
  EXPECT_EQ(MeTapvolTakeFileModeRefusal(), 0u);
  g_s.word = 0x00030000u;  // the card's exceptions hold in file mode too
  EXPECT_EQ(MeTapvolSDSetProperty(&record, "OEM_ORVO_TapvolSD", "TapvolSDEnable", "1"), 0u);
  EXPECT_EQ(MeTapvolTakeFileModeRefusal(), 0u);
  // The word is still 0x00030000, which the card write above accepted. The partition setter has no
  // such exception, so here it is a refusal: 0 to the caller, and the word kept.
  EXPECT_EQ(MeTapvolPartitionSetProperty(&record, kPart3, "TapvolEmulationType", "hdd"), 0u);
  EXPECT_EQ(MeTapvolTakeFileModeRefusal(), 0x00030000u);
  // Reads judged while a file is applied print nothing either.
  g_s.word = 0x00010000u;
  EXPECT_EQ(stderrOf([&] { EXPECT_EQ(cardGetProperty("TapvolSDSize"), 1000u); }), "");
}

// Accepts exactly 0 or 1, in decimal or 0x form. 65536 and 0x10001 are in the table because their
// low 16 bits are 0 and 1: the range must be checked before any narrowing. Blanks, signs,
// fractions and a bare "0x" are refused.
TEST_F(SdTest, EnableValidator) {
  struct Case {
    const char* value;
    CIM_STATUS status;
  };
  const Case cases[] = {{"0", 0}, {"1", 0},  {"0x1", 0},   {"0x0", 0},     {"2", 4},  {"0x2", 4}, {"abc", 4},
                        {"", 4},  {"-1", 4}, {"65536", 4}, {"0x10001", 4}, {" 1", 4}, {"1.0", 4}, {"0x", 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(MeTapvolSDPropertyValidate(nullptr, "OEM_ORVO_TapvolSD", "TapvolSDEnable", c.value, nullptr), c.status)
        << c.value;
  }
  // The validator has an opinion on TapvolSDEnable of the card class alone; any text for another
  // property or class here passes with 0. A null value for the checked property is refused, not
  // dereferenced.
  EXPECT_EQ(MeTapvolSDPropertyValidate(nullptr, "OEM_ORVO_TapvolSD", "TapvolSDSize", "abc", nullptr), 0u);
  EXPECT_EQ(MeTapvolSDPropertyValidate(nullptr, "OEM_ORVO_Other", "TapvolSDEnable", "abc", nullptr), 0u);
  EXPECT_EQ(MeTapvolSDPropertyValidate(nullptr, "OEM_ORVO_TapvolSD", "TapvolSDEnable", nullptr, nullptr), 4u);
}

// Only a single TapvolPartitionIndex key from 1 to 16 is accepted. 257 guards the narrowing to
// uint8_t: its low byte is 1, so an unchecked cast would select partition 1. On refusal the index
// must still read 0.
TEST_F(SdTest, PartitionPaths) {
  struct Case {
    const char* path;
    CIM_STATUS status;
    uint8_t index;
  };
  const Case cases[] = {
      {"OEM_ORVO_TapvolPartition.TapvolPartitionIndex=1", 0, 1},
      {"OEM_ORVO_TapvolPartition.TapvolPartitionIndex=16", 0, 16},
      {"OEM_ORVO_TapvolPartition.TapvolPartitionIndex=0", 4, 0},
      {"OEM_ORVO_TapvolPartition.TapvolPartitionIndex=17", 4, 0},
      {"OEM_ORVO_TapvolPartition.TapvolPartitionIndex=257", 4, 0},
      {"OEM_ORVO_TapvolPartition.TapvolPartitionIndex=x", 4, 0},
      {"OEM_ORVO_TapvolPartition.TapvolPartitionIndex=1,Other=2", 4, 0},
      {"OEM_ORVO_TapvolPartition.Index=1", 4, 0},
      {"OEM_ORVO_TapvolPartition", 4, 0},
  };
  for (const Case& c : cases) {
    uint8_t index = 0;
    EXPECT_EQ(MeTapvolPartitionGroupId(c.path, &index), c.status) << c.path;
    EXPECT_EQ(index, c.index) << c.path;
  }
}

TEST_F(SdTest, PartitionProperties) {
  char buffer[64] = {};
  EXPECT_EQ(MeTapvolPartitionGetProperty(&record, kPart3, "TapvolEmulationType", sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "512 MB");
  EXPECT_EQ(g_s.calls, std::vector<std::string>{"part get 3"});
  memset(buffer, 0, sizeof buffer);
  // Unknown name and missing getter have separate codes for partitions, 6 and 7, where the card
  // answers 1 to both. Neither may touch the buffer, which was cleared just above for this check.
  EXPECT_EQ(MeTapvolPartitionGetProperty(&record, kPart3, "Unknown", sizeof buffer, buffer), 6u);
  EXPECT_EQ(MeTapvolPartitionGetProperty(&record, kPart3, "TapvolPartitionWriteOnly", sizeof buffer, buffer), 7u);
  EXPECT_STREQ(buffer, "");
  g_s.result = 11;
  EXPECT_EQ(MeTapvolPartitionGetProperty(&record, kPart3, "TapvolPartitionSize", sizeof buffer, buffer), 1u);
  g_s.result = 0;
  EXPECT_EQ(MeTapvolPartitionGetProperty(&record, "OEM_ORVO_TapvolPartition.TapvolPartitionIndex=17",
                                         "TapvolPartitionSize", sizeof buffer, buffer),
            4u);
  // A partition setter's SD statuses 3 and 4 have no exception.
  g_s.word = 0x00040000u;
  EXPECT_EQ(
      stderrOf([&] { EXPECT_EQ(MeTapvolPartitionSetProperty(&record, kPart3, "TapvolEmulationType", "hdd"), 1000u); }),
      "ERROR: Tapvol not enabled.\n");
  g_s.word = 0;
  EXPECT_EQ(MeTapvolPartitionSetProperty(&record, kPart3, "TapvolEmulationType", "hdd"), 0u);
  EXPECT_EQ(MeTapvolPartitionSetProperty(&record, kPart3, "TapvolPartitionSize", "1"), 1u);
  EXPECT_EQ(MeTapvolPartitionSetProperty(&record, kPart3, "Unknown", "1"), 1u);
  // A partition setter's result 2 becomes 4, the code used for bad arguments, while other failures
  // such as 11 become 1. The card's setter makes no such distinction and maps 2 to 1.
  g_s.result = 2;
  EXPECT_EQ(MeTapvolPartitionSetProperty(&record, kPart3, "TapvolEmulationType", "tape"), 4u);
  g_s.result = 11;
  EXPECT_EQ(MeTapvolPartitionSetProperty(&record, kPart3, "TapvolEmulationType", "hdd"), 1u);
}

TEST_F(SdTest, PartitionInstance) {
  // The instance is built inside this storage, hence the pointer alignment. Calling
  // ObjMgrInitInstance again starts a fresh instance in the same bytes, so earlier instance
  // pointers and property values must no longer be used.
  alignas(void*) char storage[1024];
  Instance* instance = ObjMgrInitInstance(storage, sizeof storage);
  record.GetProperty = MeTapvolPartitionGetProperty;
  ASSERT_EQ(MeTapvolPartitionGetInstance(&record, kPart3, nullptr, instance), 0u);
  // The index from the path first, then every row with a getter, in order.
  EXPECT_EQ(g_s.calls, (std::vector<std::string>{"part get 3", "part get 3", "part get 3"}));
  // The double answers "512 MB" to every read, so "3" proves that the value from the path is the
  // one a lookup finds, although the index row's getter ran as well.
  EXPECT_STREQ(InstanceGetPropertyValue(instance, "TapvolPartitionIndex"), "3");
  EXPECT_STREQ(InstanceGetPropertyValue(instance, "TapvolEmulationType"), "512 MB");
  EXPECT_EQ(InstanceGetPropertyValue(instance, "TapvolPartitionWriteOnly"), nullptr);

  instance = ObjMgrInitInstance(storage, sizeof storage);
  g_s.calls.clear();
  // "Size" occurs in only one row name, TapvolPartitionSize, so a single getter call is expected
  // instead of three.
  ASSERT_EQ(MeTapvolPartitionGetInstance(&record, kPart3, "Size", instance), 0u);
  EXPECT_EQ(g_s.calls, std::vector<std::string>{"part get 3"});
  g_s.word = 0x00010000u;
  instance = ObjMgrInitInstance(storage, sizeof storage);
  stderrOf([&] { EXPECT_EQ(MeTapvolPartitionGetInstance(&record, kPart3, nullptr, instance), 1000u); });
  record.rights = nullptr;
  EXPECT_EQ(MeTapvolPartitionGetInstance(&record, kPart3, nullptr, instance), 4u);
}

TEST_F(SdTest, CardMethods) {
  char reply[32];
  MeMethodBuffers buffers;
  MeMethodBuffersInit(&buffers, reply, sizeof reply, nullptr, 0);
  // The output pointer carries the MeMethodBuffers struct, not text, and the length passed with it
  // is the size of that struct. Replies land in the buffers it describes.
  char* out = reinterpret_cast<char*>(&buffers);
  struct Case {
    const char* present;
    const char* enabled;
    const char* reply;
  };
  // In the last case the enabled accessor would say 1, but without a card the reply must still be
  // Enabled=0.
  const Case cases[] = {
      {"1", "1", "Present=1,Enabled=1"}, {"1", "0", "Present=1,Enabled=0"}, {"0", "1", "Present=0,Enabled=0"}};
  for (const Case& c : cases) {
    g_s.present = c.present;
    g_s.enabled = c.enabled;
    EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "check", nullptr, sizeof buffers, out, &word), 0u);
    EXPECT_STREQ(reply, c.reply);
    EXPECT_EQ(
        MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionCheck", nullptr, sizeof buffers, out, &word),
        0u);
    EXPECT_STREQ(reply, c.reply);
  }
  // Methods return the accessor's failure unchanged, unlike property reads, which fold it into 1.
  g_s.result = 11;
  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "check", nullptr, sizeof buffers, out, &word), 11u);
  g_s.result = 0;
  MeMethodBuffers small;
  // One byte short: "Present=1,Enabled=1" has 19 characters and needs a twentieth for the
  // terminator. The method must refuse instead of cutting the text.
  char tiny[19];
  MeMethodBuffersInit(&small, tiny, sizeof tiny, nullptr, 0);
  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "check", nullptr, sizeof small, reinterpret_cast<char*>(&small), &word),
            4u);
  char plain[512] = {};
  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "check", nullptr, sizeof plain, plain, &word), 4u);

  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "initialize", nullptr, 0, nullptr, &word), 0u);
  EXPECT_EQ(word, 0x00020000u);
  // Eight guard bytes follow the row; they must still be '#' after the call, which shows that
  // nothing is written past the 192 bytes announced.
  std::vector<char> row(192 + 8, '#');
  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "status", nullptr, 192, row.data(), &word), 26u);
  EXPECT_STREQ(row.data() + 64, "40 %");
  for (size_t i = 192; i < row.size(); ++i) EXPECT_EQ(row[i], '#');
  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "status", nullptr, 191, row.data(), &word), 4u);
  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "format", nullptr, 192, row.data(), &word), 7u);
  // Every card method needs the write right, "status" too.
  g_mask.privilegeMask = ME_RIGHT_READ;
  record.rights = &g_mask;
  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "status", nullptr, 192, row.data(), &word), 2u);
  // Missing rights answer 4 for card methods, as against 2 for rights that are present but too
  // small.
  record.rights = nullptr;
  EXPECT_EQ(MeTapvolSDInvokeMethod(&record, "", "status", nullptr, 192, row.data(), &word), 4u);
}

// Every key is required and keywords match in either case. Codes seen in the log: cddvd 0, hdd 1,
// floppy 2; raw 0, ext3 2, fat32 4. A label is cut to six characters (BOOT01x becomes BOOT01) but
// must be non-empty and alphanumeric. readwrite=300 does not fit the 8-bit argument and is
// refused. Nothing may reach the accessor unless all arguments pass.
TEST_F(SdTest, PartitionCreateArguments) {
  struct Case {
    const char* args;
    CIM_STATUS status;
    const char* call;
  };
  const Case cases[] = {
      {"emulationtype=HDD,oslabel=BOOT01x,userindex=3,size=256,format=fat32,readwrite=1", 0,
       "create 3 BOOT01 1 4 1 256"},
      {"emulationtype=floppy,oslabel=a1,userindex=16,size=1,format=RAW,readwrite=0", 0, "create 16 a1 2 0 0 1"},
      {"emulationtype=cddvd,oslabel=iso,userindex=1,size=700,format=ext3,readwrite=0", 0, "create 1 iso 0 2 0 700"},
      {"emulationtype=tape,oslabel=a,userindex=1,size=1,format=raw,readwrite=0", 4, ""},
      {"oslabel=a,userindex=1,size=1,format=raw,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=a-b,userindex=1,size=1,format=raw,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=,userindex=1,size=1,format=raw,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=a,userindex=0,size=1,format=raw,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=a,userindex=17,size=1,format=raw,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=a,userindex=33,size=1,format=raw,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=a,size=1,format=raw,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=a,userindex=1,size=big,format=raw,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=a,userindex=1,size=1,format=ntfs,readwrite=0", 4, ""},
      {"emulationtype=hdd,oslabel=a,userindex=1,size=1,format=raw,readwrite=300", 4, ""},
      {"emulationtype=hdd,oslabel=a,userindex=1,size=1,format=raw", 4, ""},
      {nullptr, 4, ""},
  };
  for (const Case& c : cases) {
    g_s.calls.clear();
    // A non-zero start value shows that the method clears the word, even when it refuses the
    // arguments.
    word = 9;
    EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionCreate", c.args, 0, nullptr, &word),
              c.status)
        << (c.args ? c.args : "(null)");
    EXPECT_EQ(word, 0u);
    if (c.call[0] != '\0') {
      EXPECT_EQ(g_s.calls, std::vector<std::string>{c.call});
    } else {
      EXPECT_TRUE(g_s.calls.empty()) << c.args;
    }
  }
}

// Delete turns a partition number into a one-bit mask, 1 << (n - 1): 3 gives 4, and 16 gives
// 32768, the top bit of the 16-bit mask. The range check has to come before the shift, since 17
// and above have no bit.
TEST_F(SdTest, PartitionDeleteAndFormat) {
  struct Case {
    const char* args;
    CIM_STATUS status;
    const char* call;
  };
  const Case cases[] = {{"userindex=1", 0, "delete 1"},
                        {"userindex=3", 0, "delete 4"},
                        {"userindex=16", 0, "delete 32768"},
                        {"userindex=0", 4, ""},
                        {"userindex=17", 4, ""},
                        {"userindex=33", 4, ""},
                        {"userindex=-1", 4, ""},
                        {"other=1", 4, ""}};
  for (const Case& c : cases) {
    g_s.calls.clear();
    EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionDelete", c.args, 0, nullptr, &word),
              c.status)
        << c.args;
    if (c.call[0] != '\0') {
      EXPECT_EQ(g_s.calls, std::vector<std::string>{c.call});
    } else {
      EXPECT_TRUE(g_s.calls.empty()) << c.args;
    }
  }
  // Format needs only the read right and answers the accessor (always 1).
  g_mask.privilegeMask = ME_RIGHT_READ;
  record.rights = &g_mask;
  // The format type is narrowed to the accessor's 8 bits and not range-checked: 260 - 256 = 4, as
  // the log shows.
  EXPECT_EQ(
      MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionFormat", "FormatType=260", 0, nullptr, &word), 1u);
  EXPECT_EQ(g_s.calls.back(), "format 4");
  // Without the FormatType key the call answers 7, as for an unknown method, and not the 4 that
  // Delete gives for a missing userindex.
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionFormat", "Type=1", 0, nullptr, &word), 7u);
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionDelete", "userindex=1", 0, nullptr, &word),
            2u);
  record.rights = nullptr;
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionFormat", "FormatType=1", 0, nullptr, &word),
            2u);
  record.rights = &g_all;
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "Other", nullptr, 0, nullptr, &word), 7u);
  // The null word pointer is refused before the method name is looked up; otherwise the unknown
  // name would give 7.
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "Other", nullptr, 0, nullptr, nullptr), 4u);
}

TEST_F(SdTest, PartitionRowsThroughMethodBuffers) {
  char reply[32];
  // Sized for the largest reply, the 7168-byte list, plus 16 guard bytes. The smaller calls
  // announce less than is really there, so a write past the announced size lands in memory the
  // test owns and can inspect.
  std::vector<char> rows(7168 + 16, '#');
  MeMethodBuffers buffers;
  char* out = reinterpret_cast<char*>(&buffers);

  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows.data(), 4096);
  EXPECT_EQ(
      MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionStatusAll", nullptr, sizeof buffers, out, &word),
      0u);
  EXPECT_STREQ(reply, "NumPartitions=2");
  EXPECT_STREQ(rows.data() + 256, "3");
  EXPECT_EQ(rows[4096], '#');
  // Each row method is tried at its exact size and one byte below, since the accessor fills the
  // full area regardless of the count.
  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows.data(), 4095);
  EXPECT_EQ(
      MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionStatusAll", nullptr, sizeof buffers, out, &word),
      4u);

  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows.data(), 256);
  EXPECT_EQ(
      MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionStatusIndex", "3", sizeof buffers, out, &word),
      0u);
  EXPECT_STREQ(reply, "Return=1");
  // A 0 written back by the accessor is an ordinary answer, reported as Return=0 with status 0;
  // only text that is not a number is refused.
  EXPECT_EQ(
      MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionStatusIndex", "5", sizeof buffers, out, &word),
      0u);
  EXPECT_STREQ(reply, "Return=0");
  EXPECT_EQ(
      MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionStatusIndex", "x", sizeof buffers, out, &word),
      4u);
  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows.data(), 255);
  EXPECT_EQ(
      MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionStatusIndex", "3", sizeof buffers, out, &word),
      4u);

  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows.data(), 7168);
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionList", nullptr, sizeof buffers, out, &word),
            0u);
  // Here the number after Return= is the row count, whereas for StatusIndex it is the value the
  // accessor wrote back through the index.
  EXPECT_STREQ(reply, "Return=3");
  for (size_t i = 7168; i < rows.size(); ++i) EXPECT_EQ(rows[i], '#');
  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows.data(), 7167);
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionList", nullptr, sizeof buffers, out, &word),
            4u);
  // The old form, a plain 512-byte output, is refused.
  char plain[512] = {};
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionList", nullptr, sizeof plain, plain, &word),
            4u);
  // A failure leaves the reply empty and is the answer.
  g_s.result = 11;
  MeMethodBuffersInit(&buffers, reply, sizeof reply, rows.data(), 7168);
  EXPECT_EQ(MeTapvolPartitionInvokeMethod(&record, kPart3, "TapvolPartitionList", nullptr, sizeof buffers, out, &word),
            11u);
  EXPECT_STREQ(reply, "");
}

TEST_F(SdTest, VirtualMediaUnderTheLock) {
  static uint32_t (*const setter)(const char*) = [](const char* v) -> uint32_t {
    log(std::string("set ") + v);
    return g_s.result;
  };
  const ProviderPropertyRow table[] = {{"KeyEnabled", nullptr, setter}, {nullptr, nullptr, nullptr}};
  record.propertyTable = table;
  EXPECT_EQ(MeVirtMedSetProperty(&record, "OEM_ORVO_VirtualMedia", "KeyEnabled", "1"), 0u);
  // Set to a non-zero answer to show that the setter's result comes back untouched; no status rule
  // is applied to it.
  g_s.result = 26;
  EXPECT_EQ(MeVirtMedSetProperty(&record, "OEM_ORVO_VirtualMedia", "KeyEnabled", "1"), 26u);
  g_s.result = 0;
  EXPECT_EQ(g_s.calls, (std::vector<std::string>{"lock 5", "set 1", "lock 5", "set 1"}));
  // With the lock refused, both calls must answer 507 and stop there: the log holds the two
  // attempts and no "set".
  g_s.lockResult = 1;
  g_s.calls.clear();
  EXPECT_EQ(MeVirtMedSetProperty(&record, "OEM_ORVO_VirtualMedia", "KeyEnabled", "1"), 507u);
  EXPECT_EQ(MeVirtMedInvokeMethod(&record, "OEM_ORVO_VirtualMedia", "DisconnectDevices", nullptr, 0, nullptr, &word),
            507u);
  EXPECT_EQ(g_s.calls, (std::vector<std::string>{"lock 5", "lock 5"}));
  g_s.lockResult = 0;

  struct Case {
    const char* method;
    CIM_STATUS status;
    uint32_t word;
  };
  // A word of 1 for the image server calls is the accessor's own answer, moved into the word while
  // the method reports 0. ResetKey instead passes on the word its accessor filled in. An unknown
  // method leaves the word cleared.
  const Case cases[] = {{"ConnectImageServer", 0, 1},
                        {"DisconnectImageServer", 0, 1},
                        {"DisconnectDevices", 0, 0},
                        {"ResetKey", 0, 0x00010000u},
                        {"Eject", 7, 0}};
  for (const Case& c : cases) {
    word = 9;
    EXPECT_EQ(MeVirtMedInvokeMethod(&record, "OEM_ORVO_VirtualMedia", c.method, nullptr, 0, nullptr, &word), c.status)
        << c.method;
    EXPECT_EQ(word, c.word) << c.method;
  }
  // The same failure travels two ways: ResetKey returns 11 as its status, while DisconnectDevices
  // returns 0 and puts the 11 in the word, so its callers must look at both.
  g_s.result = 11;
  EXPECT_EQ(MeVirtMedInvokeMethod(&record, "OEM_ORVO_VirtualMedia", "ResetKey", nullptr, 0, nullptr, &word), 11u);
  EXPECT_EQ(MeVirtMedInvokeMethod(&record, "OEM_ORVO_VirtualMedia", "DisconnectDevices", nullptr, 0, nullptr, &word),
            0u);
  EXPECT_EQ(word, 11u);
  // Every lock taken was released.
  EXPECT_EQ(g_s.locks - 2, g_s.releases);

  char out[8];
  EXPECT_EQ(MeVirtMedInvokeMethod(&record, "OEM_ORVO_VirtualMedia", "ResetKey", "x=1", 0, nullptr, &word), 4u);
  EXPECT_EQ(MeVirtMedInvokeMethod(&record, "OEM_ORVO_VirtualMedia", "ResetKey", nullptr, sizeof out, out, &word), 4u);
  EXPECT_EQ(MeVirtMedInvokeMethod(&record, nullptr, "ResetKey", nullptr, 0, nullptr, &word), 4u);
  // Sets the low nine bits except bit 6 (0x1FF - 0x40 = 0x1BF), so many rights are present and the
  // call is still denied.
  g_mask.privilegeMask = 0x1BF;
  record.rights = &g_mask;
  EXPECT_EQ(MeVirtMedInvokeMethod(&record, "OEM_ORVO_VirtualMedia", "ResetKey", nullptr, 0, nullptr, &word), 2u);
  record.rights = nullptr;
  EXPECT_EQ(MeVirtMedInvokeMethod(&record, "OEM_ORVO_VirtualMedia", "ResetKey", nullptr, 0, nullptr, &word), 2u);
}

// Outside the fixture on purpose: it checks the default tables that MeProviderCallsReset installs,
// not the doubles. Names, order and the closing null row are all pinned, so adding or moving a
// card row means changing this list too.
TEST(TapvolRows, NamesFollowTheCatalogueTables) {
  MeProviderCallsReset();
  const char* card[] = {"TapvolSDSize", "TapvolSDAvailableSize", "TapvolSDHealth", "TapvolSDWriteLatch",
                        "TapvolSDEnable"};
  for (size_t i = 0; i < 5; ++i) EXPECT_STREQ(g_meCalls.tapvolCardRows[i].name, card[i]);
  EXPECT_EQ(g_meCalls.tapvolCardRows[5].name, nullptr);
  EXPECT_NE(g_meCalls.tapvolCardRows[4].setter, nullptr);
  size_t n = 0;
  while (g_meCalls.tapvolPartitionRows[n].name != nullptr) ++n;
  EXPECT_EQ(n, 7u);
}

}  // namespace
