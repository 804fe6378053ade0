// The object manager through its client and provider tables, over the test
// catalogue and the controller binding double (doubles.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kivcommon/strlib.h"
#include "objects/instance.h"
#include "objects/map.h"
#include "objects/omapi.h"
#include "objects/omprovider.h"
#include "objects/omstate.h"
#include "objects/tests/doubles.h"

namespace {

// Runs the object manager end to end: each test starts the layer, drives it through the client or
// provider table, and compares the returned statuses with what the test catalogue's providers
// recorded. Client operations go from a session handle to a class that is defined on first use,
// then to that class's provider function, which logs its arguments in g_catalogue.calls. The log,
// the counters and the faked provider result live in the globals g_catalogue and g_fwcore, so the
// fixture resets them before every start. Later tests bypass the providers to check limits,
// exhaustion and teardown directly on the manager's state.
class ObjMgrTest : public testing::Test {
 protected:
  // The doubles are reset before MapInit because the start already calls into them and their
  // counters must begin at zero. The session is opened last, since OpenSession needs the running
  // layer and the client table.
  void SetUp() override {
    g_catalogue.reset();
    g_fwcore = FwcoreDouble();
    ASSERT_EQ(MapInit(), 0u);
    client = ObjMgrGetInterface();
    provider = ObjMgrGetProviderInterface();
    ASSERT_EQ(client->OpenSession(&session), CIM_STATUS_SUCCESS);
  }
  // gtest runs this even when an ASSERT in SetUp failed, and the stop test closes its session
  // itself, so session may be null here. The close has to come before MapUninit, which takes down
  // the state that holds the session.
  void TearDown() override {
    if (session != nullptr) {
      client->CloseSession(session);
    }
    MapUninit();
  }

  // The calls of one operation the test providers saw.
  std::vector<ProviderCall> callsOf(const std::string& operation) const {
    // Filtering by name is needed because the log also holds the validation hook's entries, under
    // "PropertyValidate". The result is a copy in the order of the calls; a test that keeps an
    // entry must copy it out, as the vector is a temporary. The log grows through a whole test
    // unless the test clears it, so index 1 means the second call since the last clear.
    std::vector<ProviderCall> out;
    for (const ProviderCall& call : g_catalogue.calls) {
      if (call.operation == operation) out.push_back(call);
    }
    return out;
  }

  // Every operation that names a class through the handle answers expected.
  void expectEveryOperation(ObjMgrSession* handle, const char* className, CIM_STATUS expected) {
    // The buffers are raw bytes that the builders lay a header with pointers over, hence the
    // alignment. They are built properly so that a refusal comes from the handle or the provider
    // and not from the instance or list checks.
    alignas(8) unsigned char instanceBytes[256];
    Instance* instance = client->InitInstance(instanceBytes, sizeof instanceBytes);
    alignas(8) unsigned char listBytes[256];
    InstanceList* list = client->InitInstanceList(listBytes, sizeof listBytes);
    alignas(8) unsigned char namesBytes[64];
    InstanceNameList* names = client->InitInstanceNameList(namesBytes, sizeof namesBytes);
    char out[32];
    uint32_t methodStatus = 0;
    EXPECT_EQ(client->GetInstance(handle, className, nullptr, instance), expected);
    EXPECT_EQ(client->CreateInstance(handle, className), expected);
    EXPECT_EQ(client->DeleteInstance(handle, className), expected);
    EXPECT_EQ(client->ModifyInstance(handle, className, "Text=a"), expected);
    EXPECT_EQ(client->EnumerateInstances(handle, className, 0, list), expected);
    EXPECT_EQ(client->EnumerateInstanceNames(handle, className, names), expected);
    EXPECT_EQ(client->GetProperty(handle, className, "Text", sizeof out, out), expected);
    EXPECT_EQ(client->SetProperty(handle, className, "Text", "a"), expected);
    EXPECT_EQ(client->InvokeMethod(handle, className, "M", "", sizeof out, out, &methodStatus), expected);
    // Only GetInstance above was handed this instance, so the owner shows how far that one call
    // got. The pointer is saved in the fixture because the instance itself lives in this
    // function's stack buffer.
    lastOwner = instance->owner;
  }

  const ObjMgrClientInterface* client = nullptr;
  const ObjMgrProviderInterface* provider = nullptr;
  ObjMgrSession* session = nullptr;
  ProviderRecord* lastOwner = nullptr;
};

// Checks the shape of the two tables, which callers use by position. The Reserved entries differ
// on purpose in what they answer: invalid parameter from the client table, success from the
// provider table.
TEST_F(ObjMgrTest, ClientTableHasItsOperationsInSlotOrder) {
  EXPECT_EQ(client->version, 1u);
  EXPECT_EQ(client->Reserved(), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(provider->Reserved(), CIM_STATUS_SUCCESS);
  // The instance builders are the same functions in both tables.
  EXPECT_EQ(reinterpret_cast<void*>(client->InitInstance), reinterpret_cast<void*>(provider->InitInstance));
  EXPECT_EQ(reinterpret_cast<void*>(client->InitInstanceList), reinterpret_cast<void*>(provider->InitInstanceList));
  EXPECT_EQ(reinterpret_cast<void*>(client->InitInstanceNameList),
            reinterpret_cast<void*>(provider->InitInstanceNameList));
  // The table is read as an array of pointer-sized words, so an entry left unset is caught even if
  // no test calls it. The bound of 20 has to follow the table when entries are added or removed.
  const void* const* slots = reinterpret_cast<const void* const*>(client);
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(slots[i], nullptr) << "slot " << i;
  }
}

// Three kinds of bad handle are tried: null, a readable object with the wrong first word, and a
// session that was valid until it was closed. Closing twice must therefore be refused as well,
// which the loop shows with its CloseSession call on the closed handle.
TEST_F(ObjMgrTest, InvalidSessionsReachNoProvider) {
  ObjMgrSession* closed = nullptr;
  ASSERT_EQ(client->OpenSession(&closed), CIM_STATUS_SUCCESS);
  ASSERT_EQ(client->CloseSession(closed), CIM_STATUS_SUCCESS);
  struct {
    uint32_t magic;
    KivAuthContext* context;
  } forged = {0x12345678u, nullptr};
  ObjMgrSession* handles[] = {nullptr, reinterpret_cast<ObjMgrSession*>(&forged), closed};

  KivAuthContext context = {1, 0, 0};
  for (ObjMgrSession* handle : handles) {
    expectEveryOperation(handle, kPlainClass, CIM_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(client->SetSessionContext(handle, &context), CIM_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(client->CloseSession(handle), CIM_STATUS_INVALID_PARAMETER);
  }
  EXPECT_TRUE(g_catalogue.calls.empty());
  EXPECT_EQ(g_catalogue.classInitCalls[0], 0);  // the session test comes before any lookup
  EXPECT_EQ(client->OpenSession(nullptr), CIM_STATUS_INVALID_PARAMETER);
}

// Follows the rights pointer from the session to the provider. The checks compare addresses, not
// contents, so they prove that the provider sees the very record the caller set. A caller must
// keep that record alive for as long as operations run through the session.
TEST_F(ObjMgrTest, SessionsCarryTheirRightsRecordToTheProvider) {
  char out[32];
  ASSERT_EQ(client->GetProperty(session, kPlainClass, "Byte", sizeof out, out), CIM_STATUS_SUCCESS);
  ASSERT_EQ(callsOf("GetProperty").size(), 1u);
  const KivAuthContext* initial = callsOf("GetProperty")[0].rights;
  ASSERT_NE(initial, nullptr);
  EXPECT_EQ(initial->privilegeMask, 0xFFFFFFFFu);  // the default record of a new session
  EXPECT_EQ(initial->modeWord, 0u);

  KivAuthContext caller = {0x1, 7, 1};
  EXPECT_EQ(client->SetSessionContext(session, &caller), CIM_STATUS_SUCCESS);
  ASSERT_EQ(client->GetProperty(session, kPlainClass, "Byte", sizeof out, out), CIM_STATUS_SUCCESS);
  EXPECT_EQ(callsOf("GetProperty")[1].rights, &caller);

  // A null record is refused; the session keeps the caller's record.
  EXPECT_EQ(client->SetSessionContext(session, nullptr), CIM_STATUS_INVALID_PARAMETER);
  ASSERT_EQ(client->SetProperty(session, kPlainClass, "Byte", "2"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(callsOf("SetProperty")[0].rights, &caller);

  // Each session lends its own record.
  ObjMgrSession* other = nullptr;
  ASSERT_EQ(client->OpenSession(&other), CIM_STATUS_SUCCESS);
  EXPECT_NE(other, session);
  ASSERT_EQ(client->GetProperty(other, kPlainClass, "Byte", sizeof out, out), CIM_STATUS_SUCCESS);
  // The second session gives the same address that the first one gave before its record was set.
  // The default record is thus one shared object, and setting a context on one session does not
  // change it for the others.
  EXPECT_EQ(callsOf("GetProperty")[2].rights, initial);
  EXPECT_EQ(client->CloseSession(other), CIM_STATUS_SUCCESS);
}

// The loop starts at 1 because of the fixture's session, so it opens OBJMGR_SESSION_CAPACITY - 1
// more and the next open must fail. A failed open leaves the caller's pointer null.
TEST_F(ObjMgrTest, SessionsAreHeldToTheirCapacity) {
  std::vector<ObjMgrSession*> opened;
  // The fixture holds one already.
  for (uint32_t i = 1; i < OBJMGR_SESSION_CAPACITY; ++i) {
    ObjMgrSession* s = nullptr;
    ASSERT_EQ(client->OpenSession(&s), CIM_STATUS_SUCCESS) << i;
    opened.push_back(s);
  }
  ObjMgrSession* extra = nullptr;
  EXPECT_EQ(client->OpenSession(&extra), CIM_STATUS_NO_MEMORY);
  EXPECT_EQ(extra, nullptr);
  // Class definitions still have all their room.
  char out[32];
  EXPECT_EQ(client->GetProperty(session, kPlainClass, "Byte", sizeof out, out), CIM_STATUS_SUCCESS);
  // Closing one session must give back exactly the room that the next open needs, which shows that
  // records are reused and not merely counted up.
  ASSERT_EQ(client->CloseSession(opened.back()), CIM_STATUS_SUCCESS);
  opened.pop_back();
  EXPECT_EQ(client->OpenSession(&extra), CIM_STATUS_SUCCESS);
  opened.push_back(extra);
  for (ObjMgrSession* s : opened) {
    EXPECT_EQ(client->CloseSession(s), CIM_STATUS_SUCCESS);
  }
}

// Follows the lazy definition. ObjMgrFindClass only looks and never defines, which is why it
// answers null before the first operation and can be used to see whether a definition has
// happened.
TEST_F(ObjMgrTest, ClassesAreDefinedOnFirstUseExactlyOnce) {
  char out[32];
  EXPECT_EQ(ObjMgrFindClass(kPlainClass), nullptr);
  ASSERT_EQ(client->GetProperty(session, kPlainClass, "Byte", sizeof out, out), CIM_STATUS_SUCCESS);
  EXPECT_STREQ(out, "value");
  // The counters are indexed by test class: 0 is the plain class, 1 the one without operations, 2
  // the one without a provider and 3 the one whose definition fails.
  EXPECT_EQ(g_catalogue.classInitCalls[0], 1);
  EXPECT_EQ(g_catalogue.providerInitCalls[0], 1);
  ASSERT_EQ(client->GetProperty(session, "Test_Plain.Index=3", "Text", sizeof out, out), CIM_STATUS_SUCCESS);
  EXPECT_EQ(g_catalogue.classInitCalls[0], 1);
  EXPECT_EQ(g_catalogue.providerInitCalls[0], 1);
  // The provider gets the whole path, not only the class.
  EXPECT_EQ(callsOf("GetProperty")[1].path, "Test_Plain.Index=3");

  // A descriptor or qualifier read defines a class too.
  EXPECT_EQ(client->GetPropertyQualifier(kNoOpsClass, "Text", "Nothing"), nullptr);
  EXPECT_EQ(g_catalogue.classInitCalls[1], 1);
  EXPECT_EQ(g_catalogue.providerInitCalls[1], 1);
  EXPECT_NE(client->GetPropertyDescriptor(kNoOpsClass, "Text"), nullptr);
  EXPECT_EQ(g_catalogue.classInitCalls[1], 1);

  // A defined class without a provider answers 5 and is not defined again.
  EXPECT_EQ(client->GetProperty(session, kNoProviderClass, "Text", sizeof out, out), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(client->GetProperty(session, kNoProviderClass, "Text", sizeof out, out), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(g_catalogue.classInitCalls[2], 1);
  EXPECT_EQ(g_catalogue.providerInitCalls[2], 1);

  // A failing definition is returned to the lookup, and its registration does not run.
  EXPECT_EQ(ManagedSystemInitClassAndProvider(kFailingClass), CIM_STATUS_NO_MEMORY);
  EXPECT_EQ(g_catalogue.providerInitCalls[3], 0);
  EXPECT_EQ(ManagedSystemInitClassAndProvider("Test_Unknown"), CIM_STATUS_NOT_FOUND);
}

// The class name is the part of the path before the first '.', so "Test_Plain.Index=3" names
// Test_Plain, while ".Test_Plain" has an empty class part. Each bad path must give the same status
// from a read, a write and a create, and no provider may be called.
TEST_F(ObjMgrTest, PathsThatNameNoProviderAnswer5) {
  // The long paths live as long as the table that points into them.
  const std::string longUnknown = std::string(64, 'C') + ".Key=1";
  const std::string longKnown = std::string(63, 'C') + ".Key=1";
  const struct {
    const char* path;
  } cases[] = {
      {"Test_Unknown"},       // not in the class table
      {"test_plain"},         // names are compared exactly
      {"Test_Failing"},       // its definition fails
      {""},                   // empty class part
      {".Test_Plain"},        // begins with '.'
      {nullptr},              // no path
      {longUnknown.c_str()},  // class part too long
      {longKnown.c_str()},    // long, but unknown
  };
  char out[16];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
    memset(out, 'x', sizeof out);
    EXPECT_EQ(client->GetProperty(session, c.path, "Byte", sizeof out, out), CIM_STATUS_INVALID_CLASS);
    EXPECT_EQ(client->SetProperty(session, c.path, "Byte", "1"), CIM_STATUS_INVALID_CLASS);
    EXPECT_EQ(client->CreateInstance(session, c.path), CIM_STATUS_INVALID_CLASS);
  }
  EXPECT_TRUE(g_catalogue.calls.empty());
}

// GetInstance answers 7 here and still writes the owner into the instance. An owner that is set is
// thus no sign that the operation succeeded.
TEST_F(ObjMgrTest, OperationsTheProviderLacksAnswer7) {
  expectEveryOperation(session, kNoOpsClass, CIM_STATUS_NOT_SUPPORTED);
  // The owner word is set as soon as the provider is found.
  ASSERT_NE(lastOwner, nullptr);
  EXPECT_STREQ(lastOwner->className, kNoOpsClass);
}

// Sends each kind of operation to a provider that has them and compares the log, so two entries
// swapped in either table would show up as a wrong operation name.
TEST_F(ObjMgrTest, EveryOperationReachesItsOwnProviderFunction) {
  const char* path = "Test_Plain.Index=2";
  EXPECT_EQ(client->CreateInstance(session, path), CIM_STATUS_SUCCESS);
  EXPECT_EQ(client->DeleteInstance(session, path), CIM_STATUS_SUCCESS);
  ASSERT_EQ(g_catalogue.calls.size(), 2u);
  EXPECT_EQ(g_catalogue.calls[0].operation, "CreateInstance");
  EXPECT_EQ(g_catalogue.calls[1].operation, "DeleteInstance");
  EXPECT_EQ(g_catalogue.calls[1].path, path);

  alignas(8) unsigned char listBuffer[256];
  InstanceList* list = client->InitInstanceList(listBuffer, sizeof listBuffer);
  EXPECT_EQ(client->EnumerateInstances(session, kPlainClass, 0xABCDu, list), CIM_STATUS_SUCCESS);
  // The log entry has generic fields that each operation fills in its own way: for
  // EnumerateInstances the size field carries the flags argument, for InvokeMethod it carries the
  // output buffer's length. The value 0xABCD only has to be easy to recognise and must arrive
  // unchanged.
  EXPECT_EQ(callsOf("EnumerateInstances").at(0).size, 0xABCDu);
  EXPECT_EQ(callsOf("EnumerateInstances").at(0).name, kPlainClass);
  alignas(8) unsigned char namesBuffer[64];
  InstanceNameList* names = client->InitInstanceNameList(namesBuffer, sizeof namesBuffer);
  EXPECT_EQ(client->EnumerateInstanceNames(session, kPlainClass, names), CIM_STATUS_SUCCESS);
  EXPECT_EQ(callsOf("EnumerateInstanceNames").size(), 1u);
  // Lists without their magic are refused.
  uint64_t bogus[8] = {};
  EXPECT_EQ(client->EnumerateInstances(session, kPlainClass, 0, reinterpret_cast<InstanceList*>(bogus)),
            CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(client->EnumerateInstanceNames(session, kPlainClass, reinterpret_cast<InstanceNameList*>(bogus)),
            CIM_STATUS_INVALID_PARAMETER);

  char out[32];
  uint32_t methodStatus = 0;
  EXPECT_EQ(client->InvokeMethod(session, path, "Reset", "FileName=a,Type=1", sizeof out, out, &methodStatus),
            CIM_STATUS_SUCCESS);
  // A method has two results: the operation's own status is the return value, and the method's
  // status comes back through the pointer. A success of the first says nothing about the second,
  // which is 77 here.
  EXPECT_EQ(methodStatus, 77u);
  EXPECT_STREQ(out, "Result=1");
  const ProviderCall method = callsOf("InvokeMethod").at(0);
  EXPECT_EQ(method.path, path);
  EXPECT_EQ(method.name, "Reset");
  EXPECT_EQ(method.value, "FileName=a,Type=1");
  EXPECT_EQ(method.size, sizeof out);

  // A provider's own status passes through unchanged.
  g_catalogue.providerResult = 1000;
  EXPECT_EQ(client->InvokeMethod(session, path, "Reset", "", sizeof out, out, &methodStatus), 1000u);
  EXPECT_EQ(client->CreateInstance(session, path), 1000u);
}

// The stale property proves that the manager empties the instance before the provider adds to it:
// without that step the count would be 3 instead of 2. The end pointer has to survive the
// emptying, since it is the only record of the buffer's size.
TEST_F(ObjMgrTest, GetInstanceReinitialisesTheBufferAndLetsTheProviderFillIt) {
  alignas(8) unsigned char buffer[512];
  Instance* instance = client->InitInstance(buffer, sizeof buffer);
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(InstanceAddProperty(instance, "Stale", "1"), CIM_STATUS_SUCCESS);
  ASSERT_EQ(client->GetInstance(session, kPlainClass, "Byte,Text", instance), CIM_STATUS_SUCCESS);
  EXPECT_EQ(instance->propertyCount, 2u);
  EXPECT_EQ(client->InstanceGetPropertyValue(instance, "Stale"), nullptr);
  EXPECT_STREQ(client->InstanceGetPropertyValue(instance, "Byte"), "3");
  EXPECT_STREQ(client->InstanceGetPropertyValue(instance, "Text"), "some text");
  EXPECT_EQ(instance->end, buffer + sizeof buffer);
  EXPECT_STREQ(instance->owner->className, kPlainClass);
  EXPECT_EQ(callsOf("GetInstance").at(0).value, "Byte,Text");

  // Without the magic, or with a recorded size under the header: 4.
  alignas(8) unsigned char raw[512] = {};
  EXPECT_EQ(client->GetInstance(session, kPlainClass, nullptr, reinterpret_cast<Instance*>(raw)),
            CIM_STATUS_INVALID_PARAMETER);
  // The end is moved to one byte short of a full header, which makes the recorded size
  // INSTANCE_HEADER_SIZE - 1. This changes a valid instance by hand, so it has to come after the
  // checks that read it.
  instance->end = buffer + INSTANCE_HEADER_SIZE - 1;
  EXPECT_EQ(client->GetInstance(session, kPlainClass, nullptr, instance), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(client->GetInstance(session, kPlainClass, nullptr, nullptr), CIM_STATUS_INVALID_PARAMETER);
}

// The buffer has 24 bytes but only 20 are announced. The first 20 must be zero even though the
// provider failed, so a caller never reads leftovers as a result, and the last 4 act as guard
// bytes that must keep their 'x'.
TEST_F(ObjMgrTest, GetPropertyClearsTheBufferEvenWhenTheProviderFails) {
  g_catalogue.providerResult = CIM_STATUS_FAILED;
  char out[24];
  memset(out, 'x', sizeof out);
  EXPECT_EQ(client->GetProperty(session, kPlainClass, "Byte", 20, out), CIM_STATUS_FAILED);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(out[i], '\0') << i;
  for (int i = 20; i < 24; ++i) EXPECT_EQ(out[i], 'x') << i;  // only over the given size
  EXPECT_EQ(callsOf("GetProperty").at(0).size, 20u);
  EXPECT_EQ(client->GetProperty(session, kPlainClass, "Byte", 20, nullptr), CIM_STATUS_INVALID_PARAMETER);
}

// Numbers are checked against the property's type and limits, then passed on in plain decimal:
// "0x1F" becomes 1 * 16 + 15 = "31" and "007" becomes "7". The mapped property is the exception,
// as its text must equal a listed value, so "02" is refused and not turned into "2".
TEST_F(ObjMgrTest, SetPropertyValidatesAndNormalisesNumbers) {
  const struct {
    const char* property;
    const char* value;
    CIM_STATUS status;
    const char* passed;  // what the provider receives, or null when it is not called
  } cases[] = {
      {"Word", "0x1F", CIM_STATUS_SUCCESS, "31"},
      {"Word", "007", CIM_STATUS_SUCCESS, "7"},
      {"Word", "4294967295", CIM_STATUS_SUCCESS, "4294967295"},
      {"Signed", "0x10", CIM_STATUS_SUCCESS, "16"},
      {"Signed", "-720", CIM_STATUS_SUCCESS, "-720"},
      {"Signed", "781", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"Small", "-5", CIM_STATUS_SUCCESS, "-5"},
      {"Byte", "4", CIM_STATUS_SUCCESS, "4"},
      {"Byte", "65", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"Text", "0x10", CIM_STATUS_SUCCESS, "0x10"},  // text keeps its form
      {"Flag", "1", CIM_STATUS_SUCCESS, "1"},
      {"Mapped", "02", CIM_STATUS_INVALID_PARAMETER, nullptr},
      {"Text", "hook-refuses", CIM_STATUS_KEY_ENABLE_REFUSED, nullptr},
      {"Missing", "1", CIM_STATUS_NOT_FOUND, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.property) + "=" + c.value);
    g_catalogue.calls.clear();
    EXPECT_EQ(client->SetProperty(session, "Test_Plain.Index=1", c.property, c.value), c.status);
    // The test looks at the SetProperty entries alone because the validation hook writes to the
    // same log. A refused value may leave a hook entry behind, so an empty log would be the wrong
    // thing to ask for.
    const std::vector<ProviderCall> sets = callsOf("SetProperty");
    if (c.passed == nullptr) {
      EXPECT_TRUE(sets.empty());
    } else {
      ASSERT_EQ(sets.size(), 1u);
      EXPECT_EQ(sets[0].value, c.passed);
      EXPECT_EQ(sets[0].name, c.property);
      EXPECT_EQ(sets[0].path, "Test_Plain.Index=1");
    }
  }
}

// SetProperty has its own limit of 1024 characters, tested before anything else. It is one
// character tighter than the limit of validation for the same property, where 1025 characters
// still pass in the next test.
TEST_F(ObjMgrTest, SetPropertyRefusesLongValuesBeforeValidation) {
  EXPECT_EQ(client->SetProperty(session, kPlainClass, "Text", std::string(1025, 'a').c_str()),
            CIM_STATUS_INVALID_PARAMETER);
  EXPECT_TRUE(g_catalogue.calls.empty());  // not even the validation hook ran
  EXPECT_EQ(client->SetProperty(session, kPlainClass, "Text", std::string(1024, 'a').c_str()), CIM_STATUS_SUCCESS);
  EXPECT_EQ(client->SetProperty(session, kPlainClass, "Text", nullptr), CIM_STATUS_INVALID_PARAMETER);
}

// The order of the rows matters in two places. The two rows for the class without a provider
// differ only in which lookup comes first, and the first row is the one the hook check after the
// loop expects to find at the head of the log.
TEST_F(ObjMgrTest, ValidationCases) {
  const std::string s32(32, 'a'), s33(33, 'a'), s1025(1025, 'a'), s1026(1026, 'a');
  const struct {
    const char* className;
    const char* property;
    std::string value;
    CIM_STATUS status;
  } cases[] = {
      {kPlainClass, "Byte", "4", CIM_STATUS_SUCCESS},
      {kPlainClass, "Byte", "0", CIM_STATUS_SUCCESS},
      {kPlainClass, "Byte", "5", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Byte", "65", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Byte", "256", CIM_STATUS_INVALID_PARAMETER},  // not a u8 at all
      {kPlainClass, "Byte", "abc", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Text32", s32, CIM_STATUS_SUCCESS},
      {kPlainClass, "Text32", s33, CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Text", s1025, CIM_STATUS_SUCCESS},
      {kPlainClass, "Text", s1026, CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Mapped", "2", CIM_STATUS_SUCCESS},
      {kPlainClass, "Mapped", "4", CIM_STATUS_SUCCESS},
      {kPlainClass, "Mapped", "02", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Mapped", "two", CIM_STATUS_INVALID_PARAMETER},  // Values plays no part
      {kPlainClass, "Mapped", "", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "TextBounded", "1", CIM_STATUS_SUCCESS},  // Min/Max ignored for text
      {kPlainClass, "TextBounded", "99", CIM_STATUS_SUCCESS},
      {kPlainClass, "Signed", "-720", CIM_STATUS_SUCCESS},
      {kPlainClass, "Signed", "780", CIM_STATUS_SUCCESS},
      {kPlainClass, "Signed", "-721", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Signed", "781", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Flag", "1", CIM_STATUS_SUCCESS},
      {kPlainClass, "Flag", "2", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Address", "192.168.0.1", CIM_STATUS_SUCCESS},
      {kPlainClass, "Address", "192.168.0.256", CIM_STATUS_INVALID_PARAMETER},
      {kPlainClass, "Text", "hook-refuses", CIM_STATUS_KEY_ENABLE_REFUSED},  // the class hook's own status
      {kPlainClass, "Nope", "1", CIM_STATUS_NOT_FOUND},
      {"Test_Unknown", "Byte", "1", CIM_STATUS_NOT_FOUND},
      // The definition's failed registration makes the first lookup fail; the
      // defined class then has no provider.
      {kNoProviderClass, "Text", "1", CIM_STATUS_NOT_FOUND},
      {kNoProviderClass, "Text", "1", CIM_STATUS_INVALID_CLASS},
  };
  for (const auto& c : cases) {
    // The value is cut to 40 characters so that a failure on one of the long strings does not
    // flood the output; substr accepts shorter values as they are.
    SCOPED_TRACE(std::string(c.property) + "=" + c.value.substr(0, 40));
    EXPECT_EQ(client->ValidateProperty(c.className, c.property, c.value.c_str()), c.status);
  }
  EXPECT_EQ(client->ValidateProperty(kPlainClass, "Byte", nullptr), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(client->ValidateProperty(nullptr, "Byte", "1"), CIM_STATUS_INVALID_PARAMETER);
  // The hook sees the class, the property and the value.
  const ProviderCall hook = callsOf("PropertyValidate").at(0);
  EXPECT_EQ(hook.path, kPlainClass);
  EXPECT_EQ(hook.name, "Byte");
  EXPECT_EQ(hook.value, "4");
}

// The pairs are checked from left to right and the first refusal decides the status:
// "Text=hook-refuses,Byte=9" answers with the hook's status although Byte=9 would be refused too.
// Either the provider gets the whole list in one call or it is not called, so a refusal never
// leaves half of the pairs applied.
TEST_F(ObjMgrTest, ModifyInstanceValidatesPairByPair) {
  const std::string longValue(1025, 'a');
  const struct {
    std::string pairs;
    CIM_STATUS status;
    bool providerCalled;
  } cases[] = {
      {"Byte=1,Mapped=3,Text=free text", CIM_STATUS_SUCCESS, true},
      {"Byte=1,Mapped=02,Text=x", CIM_STATUS_INVALID_PARAMETER, false},  // the first refusal
      {"Byte=9", CIM_STATUS_INVALID_PARAMETER, false},
      {"Text=hook-refuses,Byte=9", CIM_STATUS_KEY_ENABLE_REFUSED, false},
      {"Nope=1", CIM_STATUS_NOT_FOUND, false},
      {"Byte=1,Foo", CIM_STATUS_SUCCESS, true},  // the walk stops at the malformed item
      {"", CIM_STATUS_SUCCESS, true},
      {"Text=" + longValue, CIM_STATUS_INVALID_PARAMETER, false},  // too long to be checked
      {"Byte=1,User=x,UserName=y", CIM_STATUS_NOT_FOUND, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pairs.substr(0, 40));
    g_catalogue.calls.clear();
    EXPECT_EQ(client->ModifyInstance(session, "Test_Plain.Index=1", c.pairs.c_str()), c.status);
    const std::vector<ProviderCall> modifies = callsOf("ModifyInstance");
    if (c.providerCalled) {
      ASSERT_EQ(modifies.size(), 1u);
      // The provider receives the text exactly as the client sent it, without the normalising that
      // SetProperty does. For "Byte=1,Foo" this includes the malformed item at which the checking
      // stopped, so a provider has to parse the list for itself.
      EXPECT_EQ(modifies[0].value, c.pairs);  // the whole list
      EXPECT_EQ(modifies[0].path, "Test_Plain.Index=1");
    } else {
      EXPECT_TRUE(modifies.empty());
    }
  }
  EXPECT_EQ(client->ModifyInstance(session, kPlainClass, nullptr), CIM_STATUS_INVALID_PARAMETER);
}

// Lookups compare names exactly, and an unknown class, an unknown name and a null name all answer
// null.
TEST_F(ObjMgrTest, DescriptorsAndQualifiers) {
  const PropertyDescriptor* byte = client->GetPropertyDescriptor(kPlainClass, "Byte");
  ASSERT_NE(byte, nullptr);
  EXPECT_STREQ(byte->name, "Byte");
  EXPECT_EQ(byte->type, static_cast<uint32_t>(PROPERTY_TYPE_UINT8));
  EXPECT_EQ(byte->reserved, 0u);
  const PropertyQualifier* values = client->GetPropertyQualifier(kPlainClass, "Mapped", "Values");
  ASSERT_NE(values, nullptr);
  EXPECT_STREQ(values->value, "two,three,four");
  EXPECT_NE(client->GetPropertyQualifier(kPlainClass, "ReadOnly", "Read"), nullptr);
  EXPECT_EQ(client->GetPropertyQualifier(kPlainClass, "ReadOnly", "Write"), nullptr);
  EXPECT_NE(client->GetPropertyQualifier(kPlainClass, "WriteOnly", "Write"), nullptr);
  EXPECT_EQ(client->GetPropertyQualifier(kPlainClass, "Mapped", "values"), nullptr);  // exact names
  EXPECT_EQ(client->GetPropertyDescriptor(kPlainClass, "byte"), nullptr);
  EXPECT_EQ(client->GetPropertyDescriptor(kPlainClass, nullptr), nullptr);
  EXPECT_EQ(client->GetPropertyQualifier(kPlainClass, "Byte", nullptr), nullptr);
  EXPECT_EQ(client->GetPropertyDescriptor("Test_Unknown", "Byte"), nullptr);
  // Properties keep table order; class qualifiers keep theirs with their flag words.
  const ObjMgrClass* plain = ObjMgrFindClass(kPlainClass);
  ASSERT_NE(plain, nullptr);
  const char* expected[] = {"Byte", "Text32", "Text", "Mapped",  "TextBounded", "Signed",
                            "Word", "Small",  "Flag", "Address", "ReadOnly",    "WriteOnly"};
  size_t i = 0;
  for (ListNode* n = plain->properties; n != nullptr; n = n->next, ++i) {
    // Stops the walk before it reads past the expected names if the class has too many properties.
    // The count after the loop catches the opposite case, a list that ends early.
    ASSERT_LT(i, sizeof expected / sizeof expected[0]);
    EXPECT_STREQ(static_cast<PropertyDescriptor*>(n->payload)->name, expected[i]);
  }
  EXPECT_EQ(i, sizeof expected / sizeof expected[0]);
  ASSERT_NE(plain->qualifiers, nullptr);
  // Version is read through next because it is the second class qualifier, so this line tests the
  // order of the list as well as the contents.
  const PropertyQualifier* version = static_cast<PropertyQualifier*>(plain->qualifiers->next->payload);
  EXPECT_STREQ(version->name, "Version");
  EXPECT_STREQ(version->value, "1.0.00000");
  EXPECT_EQ(version->flag1, 1u);
  EXPECT_EQ(version->flag2, 1u);
}

// Walks the provider table's calls in one long sequence on the classes A, B and C. The steps build
// on each other: A has to exist before B can name it as parent, and the later registrations and
// deletions count on what earlier lines left behind.
TEST_F(ObjMgrTest, ClassAndProviderStatuses) {
  EXPECT_EQ(provider->CreateClass("A", nullptr), CIM_STATUS_SUCCESS);
  // The property is added before the duplicate CreateClass so that finding it afterwards proves
  // that the refused call did not replace or empty the first definition.
  EXPECT_EQ(provider->AddProperty("A", "P", PROPERTY_TYPE_STRING), CIM_STATUS_SUCCESS);
  EXPECT_EQ(provider->CreateClass("A", nullptr), CIM_STATUS_ALREADY_EXISTS);
  EXPECT_NE(ObjMgrGetPropertyDescriptor("A", "P"), nullptr);  // the first definition stays
  // A parent that is not defined and a parent name that is too long give different statuses, and
  // neither attempt leaves a class B behind. That is why B can still be created a few lines later.
  EXPECT_EQ(provider->CreateClass("B", "Missing"), CIM_STATUS_FAILED);
  EXPECT_EQ(ObjMgrFindClass("B"), nullptr);
  EXPECT_EQ(provider->CreateClass("B", std::string(64, 'p').c_str()), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(provider->CreateClass("B", "A"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(ObjMgrFindClass("B")->parent, ObjMgrFindClass("A"));
  EXPECT_EQ(provider->CreateClass("", nullptr), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(provider->CreateClass("C", ""), CIM_STATUS_SUCCESS);  // an empty parent is none

  EXPECT_EQ(provider->AddProperty("Nope", "P", 0), CIM_STATUS_INVALID_CLASS);
  // The limits are tested on both sides: names hold 63 characters, a class qualifier's value 1024,
  // but a property qualifier's value only 511. The two kinds of qualifier share a record type but
  // not a length limit.
  EXPECT_EQ(provider->AddProperty("A", std::string(64, 'n').c_str(), 0), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(provider->AddProperty("A", std::string(63, 'n').c_str(), 0), CIM_STATUS_SUCCESS);
  EXPECT_EQ(provider->AddClassQualifier("A", "Q", 0, std::string(1024, 'v').c_str(), 0, 0), CIM_STATUS_SUCCESS);
  EXPECT_EQ(provider->AddClassQualifier("A", "Q", 0, std::string(1025, 'v').c_str(), 0, 0),
            CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(provider->AddClassQualifier("Nope", "Q", 0, "v", 0, 0), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(provider->AddPropertyQualifier("A", "P", "Q", 0, std::string(511, 'v').c_str(), 0, 0), CIM_STATUS_SUCCESS);
  EXPECT_EQ(provider->AddPropertyQualifier("A", "P", "Q", 0, std::string(512, 'v').c_str(), 0, 0),
            CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(provider->AddPropertyQualifier("A", "Missing", "Q", 0, "v", 0, 0), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(provider->AddPropertyQualifier("A", "P", std::string(64, 'q').c_str(), 0, "v", 0, 0),
            CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(provider->CheckPropertyName("A", "P"), CIM_STATUS_SUCCESS);
  EXPECT_EQ(provider->CheckPropertyName("Nope", "P"), CIM_STATUS_INVALID_CLASS);
  // An overlong name answers invalid class here, while AddProperty answers invalid parameter for
  // the same name. Callers cannot treat the two statuses alike across these calls.
  EXPECT_EQ(provider->CheckPropertyName("A", std::string(64, 'n').c_str()), CIM_STATUS_INVALID_CLASS);

  // Both tables end with an entry whose name is null, so this one has no qualifiers at all. An
  // empty qualifier table is refused just like a null one, and the refusal comes before any
  // property is added.
  const QualifierEntry noClassQualifiers[] = {{nullptr, 0, nullptr, 0, 0}};
  const ClassPropertyEntry properties[] = {{"X", "", 0, nullptr}, {nullptr, nullptr, 0, nullptr}};
  EXPECT_EQ(provider->LoadClassTables("C", noClassQualifiers, properties), CIM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(ObjMgrGetPropertyDescriptor("C", "X"), nullptr);  // nothing added
  EXPECT_EQ(provider->LoadClassTables("C", nullptr, properties), CIM_STATUS_INVALID_PARAMETER);

  ProviderRecord record;
  memset(&record, 0, sizeof record);
  record.capability = PROVIDER_CAPABILITY;
  EXPECT_EQ(provider->RegisterProvider("Undefined", &record), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(provider->RegisterProvider("", &record), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(provider->RegisterProvider("A", nullptr), CIM_STATUS_FAILED);
  EXPECT_EQ(provider->RegisterProvider("A", &record), CIM_STATUS_SUCCESS);
  EXPECT_EQ(provider->RegisterProvider("A", &record), CIM_STATUS_PROVIDER_REGISTERED);
  // One record can serve several classes because registration copies it and gives the copy its own
  // class name. The caller's record may go out of scope afterwards.
  EXPECT_EQ(provider->RegisterProvider("B", &record), CIM_STATUS_SUCCESS);
  ProviderRecord* a = ObjMgrGetProviderObject("A", PROVIDER_LOOKUP_MASK);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, &record);  // the object manager keeps its own copy
  EXPECT_STREQ(a->className, "A");
  EXPECT_EQ(a->rights, nullptr);
  EXPECT_EQ(ObjMgrGetProviderObject("A", 0x1), nullptr);  // the capability byte is tested

  EXPECT_EQ(provider->UnregisterProvider("Nope"), CIM_STATUS_PROVIDER_UNKNOWN);
  EXPECT_EQ(provider->UnregisterProvider(""), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(provider->UnregisterProvider("A"), CIM_STATUS_SUCCESS);  // the first registered
  EXPECT_EQ(ObjMgrGetProviderObject("A", PROVIDER_LOOKUP_MASK), nullptr);
  // Removing A's provider must leave B's in place, although both were registered from the same
  // record. Providers are matched by class name.
  EXPECT_NE(ObjMgrGetProviderObject("B", PROVIDER_LOOKUP_MASK), nullptr);
  EXPECT_EQ(provider->UnregisterProvider("A"), CIM_STATUS_PROVIDER_UNKNOWN);

  EXPECT_EQ(provider->DeleteClass(nullptr), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(provider->DeleteClass(""), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(provider->DeleteClass("Nope"), CIM_STATUS_FAILED);
  EXPECT_EQ(provider->DeleteClass("A"), CIM_STATUS_SUCCESS);  // the first one
  EXPECT_EQ(ObjMgrFindClass("A"), nullptr);
  // Deleting a class does not cascade: B was created with A as its parent and can still be found.
  EXPECT_NE(ObjMgrFindClass("B"), nullptr);
  EXPECT_NE(ObjMgrFindClass("C"), nullptr);
  EXPECT_EQ(provider->DeleteClass("A"), CIM_STATUS_FAILED);
}

// The capacities: each kind holds exactly its own count, and the arena its
// texts; running out answers 503 with nothing half-built left behind.
TEST_F(ObjMgrTest, ExhaustionAnswers503) {
  char name[32];
  for (uint32_t i = 0; i < OBJMGR_CLASS_CAPACITY; ++i) {
    snprintf(name, sizeof name, "K%u", i);
    ASSERT_EQ(provider->CreateClass(name, nullptr), CIM_STATUS_SUCCESS) << i;
  }
  EXPECT_EQ(provider->CreateClass("OneTooMany", nullptr), CIM_STATUS_NO_MEMORY);
  EXPECT_EQ(ObjMgrFindClass("OneTooMany"), nullptr);
  // With the class room used up, the lazy definition fails too.
  char out[8];
  // The client sees only an invalid class, not the lack of memory behind it. The counter shows
  // that the definition was really tried and failed for want of room.
  EXPECT_EQ(client->GetProperty(session, kPlainClass, "Byte", sizeof out, out), CIM_STATUS_INVALID_CLASS);
  EXPECT_EQ(g_catalogue.classInitCalls[0], 1);

  ProviderRecord record;
  memset(&record, 0, sizeof record);
  record.capability = PROVIDER_CAPABILITY;
  for (uint32_t i = 0; i < OBJMGR_PROVIDER_CAPACITY; ++i) {
    snprintf(name, sizeof name, "K%u", i);
    ASSERT_EQ(provider->RegisterProvider(name, &record), CIM_STATUS_SUCCESS) << i;
  }
  // Deleting K0 makes room for a class that has no provider yet, so the refusal below can only
  // come from the provider count. It also shows that deleting a class does not free its provider's
  // record.
  ASSERT_EQ(provider->DeleteClass("K0"), CIM_STATUS_SUCCESS);
  ASSERT_EQ(provider->CreateClass("Extra", nullptr), CIM_STATUS_SUCCESS);
  EXPECT_EQ(provider->RegisterProvider("Extra", &record), CIM_STATUS_NO_MEMORY);

  // The same name is added again and again, which works because AddProperty does not look for
  // duplicates. One-letter names keep the arena from running out before the records do.
  for (uint32_t i = 0; i < OBJMGR_PROPERTY_CAPACITY; ++i) {
    ASSERT_EQ(provider->AddProperty("K1", "P", 0), CIM_STATUS_SUCCESS) << i;
  }
  EXPECT_EQ(provider->AddProperty("K1", "P", 0), CIM_STATUS_NO_MEMORY);
  // With an empty value each qualifier needs very little text, so the record count is the limit
  // that is reached. The class qualifier refused at the end shows that both kinds draw on the same
  // pool.
  for (uint32_t i = 0; i < OBJMGR_QUALIFIER_CAPACITY; ++i) {
    ASSERT_EQ(provider->AddPropertyQualifier("K1", "P", "Q", 0, "", 0, 0), CIM_STATUS_SUCCESS) << i;
  }
  EXPECT_EQ(provider->AddPropertyQualifier("K1", "P", "Q", 0, "", 0, 0), CIM_STATUS_NO_MEMORY);
  EXPECT_EQ(provider->AddClassQualifier("K1", "Q", 0, "", 0, 0), CIM_STATUS_NO_MEMORY);
}

TEST_F(ObjMgrTest, ArenaExhaustionAnswers503) {
  ASSERT_EQ(provider->CreateClass("K", nullptr), CIM_STATUS_SUCCESS);
  const std::string value(1024, 'v');
  uint32_t added = 0;
  CIM_STATUS status = CIM_STATUS_SUCCESS;
  while ((status = provider->AddClassQualifier("K", "Q", 0, value.c_str(), 0, 0)) == CIM_STATUS_SUCCESS) {
    ++added;
    // Ends the loop with a failure if the qualifier records would run out first, because the
    // status would then be the same and the test would no longer be about the arena.
    ASSERT_LT(added, OBJMGR_QUALIFIER_CAPACITY);
  }
  EXPECT_EQ(status, CIM_STATUS_NO_MEMORY);
  // The class name takes 2 bytes with its terminator. Each qualifier takes 1024 + 1 for the value
  // and 1 + 1 for its name, 1027 in all, and the division drops the rest that is too small for
  // another one. The sum is exact only while nothing else has put text into the arena.
  EXPECT_EQ(added, (OBJMGR_ARENA_SIZE - 2 /* "K" */) / (1025 + 2));
  // The failed qualifier left no record behind.
  uint32_t count = 0;
  for (ListNode* n = ObjMgrFindClass("K")->qualifiers; n != nullptr; n = n->next) ++count;
  EXPECT_EQ(count, added);
  // The list and the usage counter must agree: a record taken for the failed qualifier and not
  // given back would raise the counter without showing in the list.
  EXPECT_EQ(pObjMgr->used[OBJMGR_RECORD_QUALIFIER], added);
}

// Every class of the catalogue can be defined in one process: 53 classes,
// 426 properties, 102 class and 579 property qualifiers, about 16 KiB of text.
TEST_F(ObjMgrTest, TheWholeCatalogueFits) {
  const uint32_t classes = 53, properties = 426, propertyQualifiers = 579;
  char name[64];
  uint32_t propertyDone = 0, qualifierDone = 0;
  for (uint32_t c = 0; c < classes; ++c) {
    snprintf(name, sizeof name, "OEM_ORVO_CatalogueClass%02u", c);
    ASSERT_EQ(provider->CreateClass(name, nullptr), CIM_STATUS_SUCCESS);
    ASSERT_EQ(provider->AddClassQualifier(name, "Description", 0, "A class to manage the catalogue", 0, 1), 0u);
    ASSERT_EQ(provider->AddClassQualifier(name, "Version", 0, "1.0.00000", 1, 1), 0u);
    // Divides what is left by the classes that are left, so the rounding evens out by the end: the
    // first 51 classes get 8 properties and the last two get 9, which makes 408 + 18 = 426.
    const uint32_t share = (properties - propertyDone) / (classes - c);
    for (uint32_t p = 0; p < share; ++p, ++propertyDone) {
      char property[32];
      snprintf(property, sizeof property, "Property%03u", p);
      ASSERT_EQ(provider->AddProperty(name, property, 0), CIM_STATUS_SUCCESS);
      // The same scheme spreads the qualifiers: the first 273 properties get one and the remaining
      // 153 get two, 273 + 306 = 579. The divisor cannot be zero, because propertyDone goes up
      // only after the body has run.
      const uint32_t qualifiers = (propertyQualifiers - qualifierDone) / (properties - propertyDone);
      for (uint32_t q = 0; q < qualifiers; ++q, ++qualifierDone) {
        ASSERT_EQ(provider->AddPropertyQualifier(name, property, "MaxLen", 0, "32", 0, 0), 0u);
      }
    }
    ProviderRecord record;
    memset(&record, 0, sizeof record);
    record.capability = PROVIDER_CAPABILITY;
    ASSERT_EQ(provider->RegisterProvider(name, &record), CIM_STATUS_SUCCESS);
  }
  EXPECT_EQ(propertyDone, properties);
  EXPECT_EQ(qualifierDone, propertyQualifiers);
  // Two class qualifiers for each of the 53 classes plus the property qualifiers make 106 + 579 =
  // 685 records from the shared pool.
  EXPECT_EQ(pObjMgr->used[OBJMGR_RECORD_QUALIFIER], 2 * classes + propertyQualifiers);
}

TEST_F(ObjMgrTest, StopTearsTheCatalogueDownAndAWrongMagicAnswers502) {
  char out[8];
  ASSERT_EQ(client->GetProperty(session, kPlainClass, "Byte", sizeof out, out), CIM_STATUS_SUCCESS);
  // With a wrong magic the stop must refuse before it touches the catalogue, hence the teardown
  // count of 0. The right value is put back afterwards, because the real stop below needs it.
  pObjMgr->magic = 0x1u;
  EXPECT_EQ(ObjMgrUninit(), CIM_STATUS_BAD_STATE);
  EXPECT_EQ(g_catalogue.teardownCalls, 0);
  pObjMgr->magic = OBJMGR_MAGIC;
  client->CloseSession(session);
  // Cleared so that TearDown does not close a session of a layer that has already stopped.
  session = nullptr;
  EXPECT_EQ(MapUninit(), 0u);
  EXPECT_EQ(g_catalogue.teardownCalls, 1);
  EXPECT_EQ(g_fwcore.uninitCalls, 1);
  EXPECT_EQ(pObjMgr, nullptr);
  EXPECT_EQ(ObjMgrUninit(), CIM_STATUS_SUCCESS);  // nothing to stop
  EXPECT_EQ(MapUninit(), 0u);
  EXPECT_EQ(g_catalogue.teardownCalls, 1);
}

}  // namespace
