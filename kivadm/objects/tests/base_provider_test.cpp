// The shared provider operations over a test class whose accessors are a
// store with fault injection.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "objects/instance.h"
#include "objects/provider/base_provider.h"

namespace {

// Backs every accessor in kTable. A name entered in faults makes its reads and writes return that
// code before values or writes is touched.
struct Store {
  std::map<std::string, std::string> values;
  std::map<std::string, uint32_t> faults;  // accessor result instead of success
  std::vector<std::string> writes;         // in call order
};
// Global because the accessors in a property table are plain functions and have no way to reach
// the fixture.
Store g_store;

uint32_t storeGet(const char* name, char* buffer, uint16_t size) {
  auto fault = g_store.faults.find(name);
  if (fault != g_store.faults.end()) return fault->second;
  // Cuts the text to the buffer and ends it with a zero byte. Indexing the map adds an empty entry
  // for a name it does not have, so an unset property reads as empty text.
  snprintf(buffer, size, "%s", g_store.values[name].c_str());
  return 0;
}

// Only successful writes are logged, so a test can compare the log with what really reached the
// store.
uint32_t storeSet(const char* name, const char* value) {
  auto fault = g_store.faults.find(name);
  if (fault != g_store.faults.end()) return fault->second;
  g_store.values[name] = value;
  g_store.writes.push_back(std::string(name) + "=" + value);
  return 0;
}

// STORE_ACCESSORS(Port) defines PortGet and PortSet. Both use the text "Port" as the key, so the
// functions and the store cannot disagree on a name.
#define STORE_ACCESSORS(name)                                                               \
  uint32_t name##Get(char* buffer, uint16_t size) { return storeGet(#name, buffer, size); } \
  uint32_t name##Set(const char* value) { return storeSet(#name, value); }
STORE_ACCESSORS(Enabled)
STORE_ACCESSORS(IPv4Enabled)
STORE_ACCESSORS(Port)
uint32_t ReadOnlyGet(char* buffer, uint16_t size) { return storeGet("ReadOnly", buffer, size); }
// Has no getter, and ReadOnly has no setter; their null entries in kTable are what the
// CIM_STATUS_NOT_SUPPORTED cases rest on.
uint32_t WriteOnlySet(const char* value) { return storeSet("WriteOnly", value); }
STORE_ACCESSORS(KeyEnabled)

const ProviderPropertyRow kTable[] = {
    {"Enabled", EnabledGet, EnabledSet},  {"IPv4Enabled", IPv4EnabledGet, IPv4EnabledSet},
    {"Port", PortGet, PortSet},           {"ReadOnly", ReadOnlyGet, nullptr},
    {"WriteOnly", nullptr, WriteOnlySet}, {"KeyEnabled", KeyEnabledGet, KeyEnabledSet},
    {nullptr, nullptr, nullptr},
};
// Only the end row: a table that exists but offers no property, as opposed to a null table.
const ProviderPropertyRow kEmptyTable[] = {{nullptr, nullptr, nullptr}};

// Runs the shared operations on a record that points at kTable. Tests vary a case by swapping
// record.rights, record.propertyTable or a function pointer, or by adding a fault to the store.
class BaseProviderTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fresh store for each test, so faults and logged writes do not leak from one into the next.
    g_store = Store();
    g_store.values = {{"Enabled", "1"}, {"IPv4Enabled", "0"}, {"Port", "80"}, {"ReadOnly", "ro"}, {"KeyEnabled", "0"}};
    memset(&record, 0, sizeof record);
    strcpy(record.className, "OEM_ORVO_Test");
    record.propertyTable = kTable;
    record.capability = PROVIDER_CAPABILITY;
    record.GetProperty = MeGetProperty;
    // MeModifyInstance depends on this pointer; a test below clears it and expects
    // CIM_STATUS_NOT_SUPPORTED.
    record.SetProperty = MeSetProperty;
    record.rights = &all;
  }
  CIM_STATUS get(const char* property, std::string* value = nullptr) {
    char buffer[64];
    // Cleared first, so a read that fails before it fills the buffer gives an empty string and not
    // stray stack bytes.
    memset(buffer, 0, sizeof buffer);
    CIM_STATUS status = MeGetProperty(&record, "OEM_ORVO_Test", property, sizeof buffer, buffer);
    if (value != nullptr) *value = buffer;
    return status;
  }
  CIM_STATUS set(const char* property, const char* value) {
    return MeSetProperty(&record, "OEM_ORVO_Test", property, value);
  }

  // The first number is the privilege mask. In the cases below bit 0x1 allows reading and
  // enumerating, and bit 0x2 writing, creating and deleting.
  KivAuthContext all = {0xFFFFFFFFu, 0, 1};
  KivAuthContext readOnly = {0x1, 0, 1};
  KivAuthContext writeOnly = {0x2, 0, 1};
  KivAuthContext none = {0x0, 0, 1};
  ProviderRecord record;
};

TEST_F(BaseProviderTest, PropertyReadStatuses) {
  std::string value;
  EXPECT_EQ(get("Port", &value), CIM_STATUS_SUCCESS);
  EXPECT_EQ(value, "80");
  EXPECT_EQ(get("Nope"), CIM_STATUS_NOT_FOUND);
  EXPECT_EQ(get("port"), CIM_STATUS_NOT_FOUND);  // exact names
  EXPECT_EQ(get("WriteOnly"), CIM_STATUS_NOT_SUPPORTED);
  g_store.faults["Port"] = 11;
  EXPECT_EQ(get("Port"), CIM_STATUS_FAILED);  // the accessor's own code is not passed up
  char buffer[8];
  // A zero size, a null path and a null buffer are parameter errors, whereas a null record or a
  // null table counts as a plain failure.
  EXPECT_EQ(MeGetProperty(&record, "OEM_ORVO_Test", "Port", 0, buffer), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(MeGetProperty(&record, nullptr, "Port", 8, buffer), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(MeGetProperty(&record, "OEM_ORVO_Test", "Port", 8, nullptr), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(MeGetProperty(nullptr, "OEM_ORVO_Test", "Port", 8, buffer), CIM_STATUS_FAILED);
  record.propertyTable = nullptr;
  EXPECT_EQ(get("Enabled"), CIM_STATUS_FAILED);
}

TEST_F(BaseProviderTest, PropertyWriteStatuses) {
  EXPECT_EQ(set("Port", "443"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(g_store.values["Port"], "443");
  EXPECT_EQ(set("Nope", "1"), CIM_STATUS_FAILED);  // unknown names differ between read and write
  EXPECT_EQ(set("ReadOnly", "x"), CIM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(set("WriteOnly", "secret"), CIM_STATUS_SUCCESS);
  g_store.faults["KeyEnabled"] = 26;
  EXPECT_EQ(set("KeyEnabled", "1"), CIM_STATUS_KEY_ENABLE_REFUSED);  // passed through
  g_store.faults["KeyEnabled"] = 11;
  // Even for KeyEnabled, a code other than 26 becomes the general failure.
  EXPECT_EQ(set("KeyEnabled", "1"), CIM_STATUS_FAILED);
  g_store.faults["Port"] = 26;
  EXPECT_EQ(set("Port", "1"), CIM_STATUS_FAILED);  // 26 only for KeyEnabled
  EXPECT_EQ(MeSetProperty(&record, "OEM_ORVO_Test", "Port", nullptr), CIM_STATUS_INVALID_PARAMETER);
}

// Shows that the right is tested before support: create and enumerate answer
// CIM_STATUS_NOT_SUPPORTED to a caller with the right and CIM_STATUS_ACCESS_DENIED to one without
// it.
TEST_F(BaseProviderTest, RightsBits) {
  const struct {
    KivAuthContext* rights;
    CIM_STATUS read;
    CIM_STATUS write;
    CIM_STATUS create;
    CIM_STATUS enumerate;
  } cases[] = {
      {&all, CIM_STATUS_SUCCESS, CIM_STATUS_SUCCESS, CIM_STATUS_NOT_SUPPORTED, CIM_STATUS_NOT_SUPPORTED},
      {&readOnly, CIM_STATUS_SUCCESS, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_NOT_SUPPORTED},
      {&writeOnly, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_SUCCESS, CIM_STATUS_NOT_SUPPORTED, CIM_STATUS_ACCESS_DENIED},
      {&none, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_ACCESS_DENIED},
      // A missing rights record means no rights.
      {nullptr, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_ACCESS_DENIED, CIM_STATUS_ACCESS_DENIED},
  };
  alignas(8) unsigned char bytes[512];
  for (const auto& c : cases) {
    // 0xDEAD marks the case with no rights record in a failure message, as there is no mask to
    // print.
    SCOPED_TRACE(c.rights != nullptr ? c.rights->privilegeMask : 0xDEAD);
    record.rights = c.rights;
    EXPECT_EQ(get("Port"), c.read);
    EXPECT_EQ(set("Port", "81"), c.write);
    EXPECT_EQ(MeCreateInstance(&record, "OEM_ORVO_Test"), c.create);
    EXPECT_EQ(MeDeleteInstance(&record, "OEM_ORVO_Test"), c.create);
    EXPECT_EQ(MeEnumerateInstances(&record, "OEM_ORVO_Test", 0, nullptr), c.enumerate);
    EXPECT_EQ(MeEnumerateInstanceNames(&record, "OEM_ORVO_Test", nullptr), c.enumerate);
    // Built anew in the same bytes for each case, so properties from the case before are not
    // counted again.
    Instance* instance = ObjMgrInitInstance(bytes, sizeof bytes);
    EXPECT_EQ(MeGetInstance(&record, "OEM_ORVO_Test", "Port", instance),
              c.read == CIM_STATUS_SUCCESS ? CIM_STATUS_SUCCESS : CIM_STATUS_ACCESS_DENIED);
    EXPECT_EQ(MeModifyInstance(&record, "OEM_ORVO_Test", "Port=82"), c.write);
  }
  EXPECT_EQ(MeCreateInstance(nullptr, "x"), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(MeEnumerateInstances(nullptr, "x", 0, nullptr), CIM_STATUS_INVALID_PARAMETER);
  // The two user variants answer the same for a null record as for an operation they do not offer,
  // while the shared ones report a bad parameter.
  EXPECT_EQ(MeUserEnumerateInstances(nullptr, "x", 0, nullptr), CIM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(MeUserEnumerateInstanceNames(nullptr, "x", nullptr), CIM_STATUS_NOT_SUPPORTED);
}

// No filter selects every row, while an empty filter selects none and fails. What was gathered
// before a failure stays in the Instance: without a filter, four properties are there although the
// status is CIM_STATUS_NOT_SUPPORTED, and KeyEnabled after WriteOnly is never reached.
TEST_F(BaseProviderTest, GetInstanceFiltersByWholeNames) {
  const struct {
    const char* filter;
    CIM_STATUS status;
    std::vector<std::string> names;
  } cases[] = {
      {"Enabled", CIM_STATUS_SUCCESS, {"Enabled"}},
      {"IPv4Enabled", CIM_STATUS_SUCCESS, {"IPv4Enabled"}},        // does not select Enabled
      {"Port, Enabled", CIM_STATUS_SUCCESS, {"Enabled", "Port"}},  // table order
      {"Enabled,IPv4Enabled,Port,ReadOnly", CIM_STATUS_SUCCESS, {"Enabled", "IPv4Enabled", "Port", "ReadOnly"}},
      {"Nothing", CIM_STATUS_FAILED, {}},
      {"", CIM_STATUS_FAILED, {}},
      {nullptr, CIM_STATUS_NOT_SUPPORTED, {"Enabled", "IPv4Enabled", "Port", "ReadOnly"}},  // stops at WriteOnly
      {"WriteOnly", CIM_STATUS_NOT_SUPPORTED, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter != nullptr ? c.filter : "(no filter)");
    alignas(8) unsigned char bytes[1024];
    Instance* instance = ObjMgrInitInstance(bytes, sizeof bytes);
    EXPECT_EQ(MeGetInstance(&record, "OEM_ORVO_Test", c.filter, instance), c.status);
    // Must be an ASSERT: the loop below indexes the table by the expected count and would read
    // entries that are not there if the real count were smaller.
    ASSERT_EQ(instance->propertyCount, c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(instance->table[i]->name, c.names[i]);
      EXPECT_EQ(instance->table[i]->value, g_store.values[c.names[i]]);
    }
  }
  // A full Instance stops the walk with 504; an accessor failure with 1.
  alignas(8) unsigned char small[INSTANCE_HEADER_SIZE + 48];
  // The 48 bytes behind the header are too few for both properties.
  EXPECT_EQ(MeGetInstance(&record, "OEM_ORVO_Test", "Enabled,Port", ObjMgrInitInstance(small, sizeof small)),
            CIM_STATUS_BUFFER_TOO_SMALL);
  g_store.faults["Port"] = 11;
  alignas(8) unsigned char bytes[1024];
  EXPECT_EQ(MeGetInstance(&record, "OEM_ORVO_Test", "Enabled,Port", ObjMgrInitInstance(bytes, sizeof bytes)),
            CIM_STATUS_FAILED);
  record.propertyTable = kEmptyTable;
  // Selecting nothing is a failure even without a filter, the same as a filter that matches no
  // name.
  EXPECT_EQ(MeGetInstance(&record, "OEM_ORVO_Test", nullptr, ObjMgrInitInstance(bytes, sizeof bytes)),
            CIM_STATUS_FAILED);
}

// The table, not the text, sets the order: Port=443,Enabled=0 writes Enabled first. A row without
// a setter does not end the walk, so Enabled=1,ReadOnly=1,Port=1 still writes Port and reports
// CIM_STATUS_NOT_SUPPORTED at the end.
TEST_F(BaseProviderTest, ModifyInstanceWritesInTableOrder) {
  const struct {
    const char* pairs;
    CIM_STATUS status;
    std::vector<std::string> writes;
  } cases[] = {
      {"Port=443,Enabled=0", CIM_STATUS_SUCCESS, {"Enabled=0", "Port=443"}},
      {"IPv4Enabled=1", CIM_STATUS_SUCCESS, {"IPv4Enabled=1"}},  // whole names: Enabled is not written
      {"Nothing=1", CIM_STATUS_FAILED, {}},
      {"ReadOnly=1", CIM_STATUS_NOT_SUPPORTED, {}},
      {"Enabled=1,ReadOnly=1,Port=1", CIM_STATUS_NOT_SUPPORTED, {"Enabled=1", "Port=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pairs);
    // SetUp runs once for the whole test and not for each case, so the log has to be emptied here.
    g_store.writes.clear();
    EXPECT_EQ(MeModifyInstance(&record, "OEM_ORVO_Test", c.pairs), c.status);
    EXPECT_EQ(g_store.writes, c.writes);
  }
  // A failing write stops the walk; what was written stays written.
  g_store.writes.clear();
  g_store.faults["Port"] = 11;
  // In table order Enabled is written, Port fails, and KeyEnabled behind it is never tried, though
  // it stands before Enabled in the text.
  EXPECT_EQ(MeModifyInstance(&record, "OEM_ORVO_Test", "Port=1,KeyEnabled=1,Enabled=0"), CIM_STATUS_FAILED);
  EXPECT_EQ(g_store.writes, std::vector<std::string>{"Enabled=0"});
  EXPECT_EQ(MeModifyInstance(&record, "OEM_ORVO_Test", nullptr), CIM_STATUS_INVALID_PARAMETER);
  record.SetProperty = nullptr;
  EXPECT_EQ(MeModifyInstance(&record, "OEM_ORVO_Test", "Enabled=1"), CIM_STATUS_NOT_SUPPORTED);
}

TEST_F(BaseProviderTest, Methods) {
  char out[16];
  // 99 is a value the calls are not expected to give, so a later 0 proves that the call itself set
  // the status.
  uint32_t methodStatus = 99;
  // The console methods need the write right; without a controller their accessor
  // fails, so the method status is its failure.
  EXPECT_EQ(
      MeInvokeMethod(&record, "OEM_ORVO_ConsoleRedirection", "Post_vKVM_disable", "1", sizeof out, out, &methodStatus),
      CIM_STATUS_SUCCESS);
  EXPECT_NE(methodStatus, 0u);
  record.rights = &readOnly;
  methodStatus = 99;
  EXPECT_EQ(MeInvokeMethod(&record, "x", "Local_vKVM_disable", "0", sizeof out, out, &methodStatus),
            CIM_STATUS_ACCESS_DENIED);
  // A refused call still resets the method status.
  EXPECT_EQ(methodStatus, 0u);
  // Reset is refused as unsupported with only the read right, and as denied with only the write
  // right below, so it depends on bit 0x1, while the console methods depend on 0x2.
  EXPECT_EQ(MeInvokeMethod(&record, "x", "Reset", "", sizeof out, out, &methodStatus), CIM_STATUS_NOT_SUPPORTED);
  record.rights = &writeOnly;
  EXPECT_EQ(MeInvokeMethod(&record, "x", "Reset", "", sizeof out, out, &methodStatus), CIM_STATUS_ACCESS_DENIED);
  EXPECT_EQ(MeInvokeMethod(nullptr, "x", "Reset", "", sizeof out, out, &methodStatus), CIM_STATUS_INVALID_PARAMETER);
  // Start, stop and reset of these services are not performed: 7, nothing touched.
  for (auto method : {MeSnmpInvokeMethod, MeDnsInvokeMethod, MeSolInvokeMethod}) {
    for (const char* name : {"Start", "Stop", "Reset", "Other"}) {
      methodStatus = 99;
      // The record still carries only the write right from above, so these answers do not depend
      // on the read right. The unknown name Other is treated like the real ones.
      EXPECT_EQ(method(&record, "x", name, "", sizeof out, out, &methodStatus), CIM_STATUS_NOT_SUPPORTED);
      EXPECT_EQ(methodStatus, 0u);
    }
  }
  // Covers the whole test: none of the method calls above wrote a property.
  EXPECT_TRUE(g_store.writes.empty());
}

}  // namespace
