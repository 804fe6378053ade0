// The class catalogue over the real class table: consistency of the class
// definitions with the provider tables, per controller kind and middleware
// presence, and the variant choice. The variant choice is kept for the life
// of a process, so each kind runs in a child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

#include "cli/kivadmconfig.h"
#include "cli/secrets.h"
#include "objects/classes/provider_tables.h"
#include "objects/map.h"
#include "objects/omapi.h"
#include "objects/omprovider.h"
#include "objects/omstate.h"
#include "objects/provider/base_provider.h"
#include "objects/tests/doubles.h"
#include "objects/tests/kind_double.h"

namespace {

// Rows the tables really make that differ from their class: a Read property
// with a setter, or a provider row whose property the class of this kind does
// not have. {class, property, the kinds it holds for}.
enum When { ALWAYS, MODULAR, MONOLITHIC, NO_MIDDLEWARE };
const struct {
  const char* className;
  const char* property;
  When when;
} kTableExceptions[] = {
    {"OEM_ORVO_Kivadm", "MaxSessions", ALWAYS},
    {"OEM_ORVO_SMCLP", "MaxSessions", ALWAYS},
    {"OEM_ORVO_SSH", "MaxSessions", ALWAYS},
    {"OEM_ORVO_Telnet", "MaxSessions", ALWAYS},
    {"OEM_ORVO_VirtualMedia", "MaxSessions", ALWAYS},
    {"OEM_ORVO_Webserver", "MaxSessions", ALWAYS},
    {"OEM_ORVO_IPv6URL", "URL", ALWAYS},
    {"OEM_ORVO_NIC", "VLanEnabled", MODULAR},
    {"OEM_ORVO_NIC", "VLanId", MODULAR},
    {"OEM_ORVO_NIC", "VLanPriority", MODULAR},
    {"OEM_ORVO_NIC", "NicSelection", MODULAR},
    {"OEM_ORVO_NIC", "ActiveLOM", MODULAR},
    {"OEM_ORVO_NIC", "LOMLinkStatus", MODULAR},
    {"OEM_ORVO_NIC", "LOMLinkSpeed", MODULAR},
    {"OEM_ORVO_NIC", "LOMLinkMode", MODULAR},
    {"OEM_ORVO_POWER", "CapWatts", MODULAR},
    {"OEM_ORVO_POWER", "CapBtu", MODULAR},
    {"OEM_ORVO_POWER", "CapPercent", MODULAR},
    {"OEM_ORVO_POWER", "CapEnable", MODULAR},
    {"OEM_ORVO_POWER", "PCIeAllocation", MONOLITHIC},
    {"OEM_ORVO_TapvolPartition", "TapvolEmulationType", NO_MIDDLEWARE},
    {nullptr, nullptr, ALWAYS},
};

// The first row that matches both names decides, and the null row ends the search.
// OEM_ORVO_POWER.CapWatts is excused when g_kind.modular is 1, while with 0 it is checked like
// other rows.
bool isException(const char* className, const char* property) {
  for (const auto* e = kTableExceptions; e->className != nullptr; ++e) {
    if (strcmp(e->className, className) != 0 || strcmp(e->property, property) != 0) continue;
    switch (e->when) {
      case ALWAYS:
        return true;
      case MODULAR:
        return g_kind.modular != 0;
      case MONOLITHIC:
        return g_kind.modular == 0;
      case NO_MIDDLEWARE:
        // The answer works like a status: 0 means the middleware is there and a nonzero value
        // means it is not.
        return g_kind.middlewareAnswer != 0;
    }
  }
  return false;
}

// Findings are collected as text because the checks run in a child process that reports through
// its exit code. An empty text means success, so whatever is added here turns the run into a
// failure.
struct Problems {
  std::string text;
  void add(const std::string& what) { text += what + "\n"; }
};

// Works for both kinds of provider table, since it needs just a name, a getter and a setter in the
// row. A null table is allowed and means there is nothing to check; otherwise a row with a null
// name must end it.
template <typename Row>
void checkRows(Problems& problems, const char* className, const Row* rows) {
  for (const Row* row = rows; row != nullptr && row->name != nullptr; ++row) {
    if (isException(className, row->name)) continue;
    const PropertyDescriptor* descriptor = ObjMgrGetPropertyDescriptor(className, row->name);
    if (descriptor == nullptr) {
      problems.add(std::string(className) + "." + row->name + ": provider row without property");
      // Without a descriptor there are no qualifiers to compare with the accessors, so the row is
      // reported once and left.
      continue;
    }
    // The qualifier "Read" marks a property that can only be read and "Write" one that can only be
    // written; a property open both ways carries neither. Only an accessor that contradicts the
    // qualifier is reported, not one that is absent.
    const bool readOnly = ObjMgrGetPropertyQualifier(className, row->name, "Read") != nullptr;
    const bool writeOnly = ObjMgrGetPropertyQualifier(className, row->name, "Write") != nullptr;
    if (readOnly && row->setter != nullptr) {
      problems.add(std::string(className) + "." + row->name + ": Read property with a setter");
    }
    if (writeOnly && row->getter != nullptr) {
      problems.add(std::string(className) + "." + row->name + ": Write property with a getter");
    }
  }
}

// Defines every class of the table in this process and checks the tables.
std::string catalogueProblems() {
  Problems problems;
  if (MapInit() != 0) return "MapInit failed";
  int classes = 0;
  // The set drops repeated names. Comparing both the row count and the set size with 53 therefore
  // finds a missing row as well as a class entered twice.
  std::set<std::string> names;
  for (const ManagedClassEntry* row = managedClassTable; row->className != nullptr; ++row, ++classes) {
    names.insert(row->className);
    // MapInit leaves the classes undefined; this lookup defines the class on first use and returns
    // its provider record. The checks on its rows depend on that having worked, hence the skip
    // when it is null.
    ProviderRecord* provider = ObjMgrGetProviderObject(row->className, PROVIDER_LOOKUP_MASK);
    if (provider == nullptr) {
      problems.add(std::string(row->className) + ": not defined or no provider");
      continue;
    }
    if (provider->capability != PROVIDER_CAPABILITY) problems.add(std::string(row->className) + ": capability");
    checkRows(problems, row->className, provider->propertyTable);
    checkRows(problems, row->className, provider->indexedTable);
  }
  if (classes != 53 || names.size() != 53) problems.add("the class table does not hold 53 distinct classes");
  for (const ServicePortEntry* port = servicePortTable; port->className != nullptr; ++port) {
    if (ObjMgrGetPropertyDescriptor(port->className, port->property) == nullptr) {
      problems.add(std::string(port->className) + "." + port->property + ": service port without property");
    }
  }
  // This count is taken after all the lookups and before the teardown. It shows that the repeated
  // lookups above reused the existing records, and that no service port brought in a class from
  // outside the table.
  if (pObjMgr->used[OBJMGR_RECORD_CLASS] != 53) problems.add("class records in use");
  // The teardown removes every class once.
  if (OemClassesUninit() != CIM_STATUS_SUCCESS) problems.add("teardown status");
  for (const ManagedClassEntry* row = managedClassTable; row->className != nullptr; ++row) {
    // ObjMgrFindClass looks without defining. A property lookup in its place would create the
    // class again and hide whether the teardown had removed it.
    if (ObjMgrFindClass(row->className) != nullptr) problems.add(std::string(row->className) + ": not removed");
  }
  if (pObjMgr->used[OBJMGR_RECORD_CLASS] != 0) problems.add("class records left after the teardown");
  MapUninit();
  return problems.text;
}

// The secret list the configuration file commands share (the remote mode has
// no catalogue) is the catalogue's write-only objects of this kind.
void writeOnlyListChecks(Problems& problems) {
  // The list is compared in both directions: first each mapped object against the list, then each
  // listed name against the mapping, which finds entries that no longer belong to an object.
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    const bool writeOnly = ObjMgrGetPropertyQualifier(row->className, row->propertyName, "Write") != nullptr;
    bool listed = false;
    for (const char* const* name = kivadmWriteOnlyObjects; *name != nullptr; ++name) {
      listed = listed || strcmp(*name, row->objectName) == 0;
    }
    if (writeOnly && !listed) problems.add(std::string(row->objectName) + ": write-only but not listed");
    // The qualifier lookup also gives null for a property this kind does not have. The descriptor
    // is asked for first so that a listed object missing from this kind is not reported as one
    // that can be read.
    if (listed && ObjMgrGetPropertyDescriptor(row->className, row->propertyName) != nullptr && !writeOnly) {
      problems.add(std::string(row->objectName) + ": listed but not write-only");
    }
  }
  for (const char* const* name = kivadmWriteOnlyObjects; *name != nullptr; ++name) {
    bool inTable = false;
    for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
      inTable = inTable || strcmp(*name, row->objectName) == 0;
    }
    if (!inTable) problems.add(std::string(*name) + ": listed but no object of the table");
  }
}

// Meant for a child process, as it ends in _exit and does not return. The kind is set before the
// first MapInit because the first definition of a variant class fixes the choice for the rest of
// the process.
void runCatalogue(uint32_t modular, uint32_t middleware, void (*extra)(Problems&)) {
  g_kind.modular = modular;
  g_kind.middlewareAnswer = middleware;
  std::string problems = catalogueProblems();
  // The further checks run only on a catalogue without problems. They need a second MapInit, since
  // catalogueProblems has removed the classes and shut the map down by then.
  if (extra != nullptr && problems.empty()) {
    Problems more;
    if (MapInit() != 0) {
      more.add("MapInit failed");
    } else {
      extra(more);
      writeOnlyListChecks(more);
      MapUninit();
    }
    problems += more.text;
  }
  fprintf(stderr, "%s", problems.c_str());
  // _exit leaves without the exit handlers and static destructors inherited from the test process.
  // The text on stderr appears in the test's failure message, and the code 0 or 1 decides the
  // result.
  _exit(problems.empty() ? 0 : 1);
}

// Besides answering, this lookup defines the class if needed, so the first call for a variant
// class is also what makes the choice.
bool defined(const char* className, const char* property) {
  return ObjMgrGetPropertyDescriptor(className, property) != nullptr;
}

// The modular kind differs in two ways that the exception table has to cover: some properties are
// absent, such as CapEnable and NicSelection, while others exist but are read-only.
void modularChecks(Problems& problems) {
  if (defined("OEM_ORVO_POWER", "CapEnable")) problems.add("modular POWER has CapEnable");
  if (!defined("OEM_ORVO_POWER", "PCIeAllocation")) problems.add("modular POWER lacks PCIeAllocation");
  if (ObjMgrGetPropertyQualifier("OEM_ORVO_POWER", "CapPercent", "Max") != nullptr) {
    problems.add("modular CapPercent has Max");
  }
  if (defined("OEM_ORVO_NIC", "NicSelection")) problems.add("modular NIC has NicSelection");
  // VLanId stays defined on this kind but is read-only, and its provider row still has a setter.
  // That is why it stands in the exception table as MODULAR.
  if (ObjMgrGetPropertyQualifier("OEM_ORVO_NIC", "VLanId", "Read") == nullptr) problems.add("modular VLanId not Read");
}

void monolithicChecks(Problems& problems) {
  if (!defined("OEM_ORVO_POWER", "CapEnable")) problems.add("POWER lacks CapEnable");
  if (defined("OEM_ORVO_POWER", "PCIeAllocation")) problems.add("POWER has PCIeAllocation");
  if (!defined("OEM_ORVO_NIC", "LOMLinkMode")) problems.add("NIC lacks LOMLinkMode");
  if (ObjMgrGetPropertyQualifier("OEM_ORVO_NIC", "VLanId", "Read") != nullptr) problems.add("VLanId is Read");
  // Bounds of a signed property; a method-only class has no properties.
  const struct {
    const char* value;
    CIM_STATUS status;
  } offsets[] = {{"-720", 0}, {"780", 0}, {"-721", 4}, {"781", 4}};
  // Both limits are themselves valid, and the values one step outside, -721 and 781, must give
  // status 4.
  for (const auto& o : offsets) {
    if (ObjMgrValidateProperty("OEM_ORVO_KIV", "TimezoneOffset", o.value) != o.status) {
      problems.add(std::string("TimezoneOffset ") + o.value);
    }
  }
  // Asking for a qualifier defines the class, which has no properties.
  if (ObjMgrGetPropertyQualifier("OEM_ORVO_Certificate", "Any", "Read") != nullptr ||
      ObjMgrFindClass("OEM_ORVO_Certificate") == nullptr ||
      ObjMgrFindClass("OEM_ORVO_Certificate")->properties != nullptr) {
    // The conditions run from left to right: the qualifier lookup defines the class, then
    // ObjMgrFindClass can find it, and the pointer is tested for null before its properties are
    // read.
    problems.add("Certificate is not an empty class");
  }
}

void middlewareChecks(Problems& problems) {
  const struct {
    const char* value;
    CIM_STATUS status;
  } types[] = {{"hdd", 0}, {"HDD", 0}, {"cd-dvd", 0}, {"Hdd", 4}, {"usb", 4}};
  // "HDD" is accepted and "Hdd" is not, so the value is matched against listed spellings and not
  // compared without regard to case.
  for (const auto& t : types) {
    if (ObjMgrValidateProperty("OEM_ORVO_TapvolPartition", "TapvolEmulationType", t.value) != t.status) {
      problems.add(std::string("emulation type ") + t.value);
    }
  }
  if (ObjMgrGetPropertyQualifier("OEM_ORVO_TapvolPartition", "TapvolEmulationType", "Read") != nullptr) {
    problems.add("writable emulation type carries Read");
  }
}

void noMiddlewareChecks(Problems& problems) {
  // Without middleware the same property is read-only, though its provider row keeps a setter,
  // which the NO_MIDDLEWARE exception excuses. Its value list is gone too: "anything" is valid,
  // and 33 characters fail for being one over the limit.
  if (ObjMgrGetPropertyQualifier("OEM_ORVO_TapvolPartition", "TapvolEmulationType", "Read") == nullptr) {
    problems.add("read-only emulation type lacks Read");
  }
  if (ObjMgrValidateProperty("OEM_ORVO_TapvolPartition", "TapvolEmulationType", "anything") != 0 ||
      ObjMgrValidateProperty("OEM_ORVO_TapvolPartition", "TapvolEmulationType", std::string(33, 'x').c_str()) != 4) {
    problems.add("read-only emulation type is not bounded by MaxLen 32 alone");
  }
}

TEST(CatalogueTest, MonolithicControllerWithMiddleware) {
  // EXPECT_EXIT runs the statement in a child process, so the kind and the choice made there do
  // not reach the other tests. The second argument is the middleware's answer, where 0 means
  // present.
  EXPECT_EXIT(runCatalogue(0, 0,
                           [](Problems& p) {
                             monolithicChecks(p);
                             middlewareChecks(p);
                           }),
              testing::ExitedWithCode(0), "");
}

TEST(CatalogueTest, MonolithicControllerWithoutMiddleware) {
  // The middleware answer 1 means absent, so the emulation type is expected in its read-only form.
  EXPECT_EXIT(runCatalogue(0, 1,
                           [](Problems& p) {
                             monolithicChecks(p);
                             noMiddlewareChecks(p);
                           }),
              testing::ExitedWithCode(0), "");
}

TEST(CatalogueTest, ModularControllerWithMiddleware) {
  // The lambda captures nothing and so converts to the plain function pointer that runCatalogue
  // takes.
  EXPECT_EXIT(runCatalogue(1, 0,
                           [](Problems& p) {
                             modularChecks(p);
                             middlewareChecks(p);
                           }),
              testing::ExitedWithCode(0), "");
}

TEST(CatalogueTest, ModularControllerWithoutMiddleware) {
  EXPECT_EXIT(runCatalogue(1, 1,
                           [](Problems& p) {
                             modularChecks(p);
                             noMiddlewareChecks(p);
                           }),
              testing::ExitedWithCode(0), "");
}

// The first definition's choice stays for the process, across stops and starts.
void choiceIsKept() {
  Problems problems;
  g_kind.modular = 1;
  g_kind.middlewareAnswer = 0;
  // Exit code 2 tells a failed start apart from failed checks, which end with 1.
  if (MapInit() != 0) _exit(2);
  if (!defined("OEM_ORVO_POWER", "PCIeAllocation")) problems.add("first choice not modular");
  // The kind is asked for when the first variant class is defined, here OEM_ORVO_POWER, and not in
  // MapInit. The count must stay at 1 for the rest of the run.
  if (g_kind.kindCalls != 1) problems.add("kind not asked once");
  if (!defined("OEM_ORVO_SSH", "PortNumber") || !defined("OEM_ORVO_Telnet", "PortNumber")) {
    problems.add("SSH/Telnet");
  }
  MapUninit();
  // Both answers are reversed while the map is down. If the choice were made again at the next
  // start, OEM_ORVO_POWER would lose PCIeAllocation and gain CapEnable.
  g_kind.modular = 0;
  g_kind.middlewareAnswer = 1;
  if (MapInit() != 0) _exit(2);
  if (!defined("OEM_ORVO_POWER", "PCIeAllocation") || defined("OEM_ORVO_POWER", "CapEnable")) {
    problems.add("choice changed after a restart");
  }
  if (g_kind.kindCalls != 1) problems.add("kind asked again");
  MapUninit();
  fprintf(stderr, "%s", problems.text.c_str());
  _exit(problems.text.empty() ? 0 : 1);
}

TEST(CatalogueTest, VariantChoiceIsFixedAtTheFirstDefinition) {
  // The child begins with a copy of the parent's state, so this test depends on no variant class
  // having been defined in the parent before.
  EXPECT_EXIT(choiceIsKept(), testing::ExitedWithCode(0), "");
}

TEST(CatalogueTest, TeardownRemovesEveryClassAndIgnoresFailures) {
  g_kind = KindDouble();
  ASSERT_EQ(MapInit(), 0u);
  EXPECT_EQ(OemClassesUninit(), CIM_STATUS_SUCCESS);  // nothing defined: every removal fails
  // With two classes defined, the second teardown meets both removals that work and removals that
  // fail. It must go through the whole table and still return success, leaving no class record in
  // use.
  ASSERT_NE(ObjMgrGetProviderObject("OEM_ORVO_RemoteSyslog", PROVIDER_LOOKUP_MASK), nullptr);
  ASSERT_NE(ObjMgrGetProviderObject("OEM_ORVO_Webserver", PROVIDER_LOOKUP_MASK), nullptr);
  EXPECT_EQ(OemClassesUninit(), CIM_STATUS_SUCCESS);
  EXPECT_EQ(ObjMgrFindClass("OEM_ORVO_RemoteSyslog"), nullptr);
  EXPECT_EQ(ObjMgrFindClass("OEM_ORVO_Webserver"), nullptr);
  EXPECT_EQ(pObjMgr->used[OBJMGR_RECORD_CLASS], 0u);
  EXPECT_EQ(MapUninit(), 0u);
}

// The client operations through real classes (none of them a variant class,
// so no choice is made in this process).
TEST(CatalogueTest, ClientRoadsThroughTheCatalogue) {
  g_kind = KindDouble();
  ASSERT_EQ(MapInit(), 0u);
  const ObjMgrClientInterface* client = ObjMgrGetInterface();
  ObjMgrSession* session = nullptr;
  ASSERT_EQ(client->OpenSession(&session), CIM_STATUS_SUCCESS);
  // The full mask keeps the access check from answering first, so the results below come from the
  // operations themselves.
  KivAuthContext caller = {0xFFFFFFFFu, 0, 1};
  ASSERT_EQ(client->SetSessionContext(session, &caller), CIM_STATUS_SUCCESS);
  char out[64];
  // The start value 5 is there to be overwritten: the 0 checked later shows that InvokeMethod sets
  // the method status even when it answers not supported.
  uint32_t methodStatus = 5;
  const struct {
    const char* what;
    CIM_STATUS got;
    CIM_STATUS expected;
  } cases[] = {
      {"Webserver create", client->CreateInstance(session, "OEM_ORVO_Webserver"), CIM_STATUS_NOT_SUPPORTED},
      {"System create", client->CreateInstance(session, "OEM_ORVO_System"), CIM_STATUS_NOT_SUPPORTED},
      {"LogRecord write", client->SetProperty(session, "OEM_ORVO_LogRecord", "LogData", "x"), CIM_STATUS_NOT_SUPPORTED},
      {"RemoteImage password read", client->GetProperty(session, "OEM_ORVO_RemoteImage", "Password", sizeof out, out),
       CIM_STATUS_NOT_SUPPORTED},
      // The setter is reached; without a controller its accessor fails.
      {"RemoteImage password write", client->SetProperty(session, "OEM_ORVO_RemoteImage", "Password", "pw"),
       CIM_STATUS_FAILED},
      {"LDAP bind password read", client->GetProperty(session, "OEM_ORVO_LDAP", "BindPassword", sizeof out, out),
       CIM_STATUS_NOT_SUPPORTED},
      {"Webserver active sessions write", client->SetProperty(session, "OEM_ORVO_Webserver", "ActiveSessions", "1"),
       CIM_STATUS_NOT_SUPPORTED},
      {"Webserver port read", client->GetProperty(session, "OEM_ORVO_Webserver", "HttpPortNumber", sizeof out, out),
       CIM_STATUS_FAILED},
      {"property without a row", client->GetProperty(session, "OEM_ORVO_Webserver", "EncryptionKey", sizeof out, out),
       CIM_STATUS_NOT_FOUND},
      {"DNS reset", client->InvokeMethod(session, "OEM_ORVO_DNS", "Reset", "", sizeof out, out, &methodStatus),
       CIM_STATUS_NOT_SUPPORTED},
      {"unknown class", client->GetProperty(session, "OEM_ORVO_Nothing", "X", sizeof out, out),
       CIM_STATUS_INVALID_CLASS},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.what;
  }
  EXPECT_EQ(methodStatus, 0u);
  // Each record carries its class's own operations.
  ProviderRecord* dns = ObjMgrGetProviderObject("OEM_ORVO_DNS", PROVIDER_LOOKUP_MASK);
  ASSERT_NE(dns, nullptr);
  // DNS brings its own InvokeMethod but uses the common MeGetProperty, which works from the
  // property table stored in the record.
  EXPECT_EQ(dns->InvokeMethod, &MeDnsInvokeMethod);
  EXPECT_EQ(dns->GetProperty, &MeGetProperty);
  EXPECT_EQ(dns->propertyTable, oemDnsPropertyTable);
  ProviderRecord* ssad = ObjMgrGetProviderObject("OEM_ORVO_SSAD", PROVIDER_LOOKUP_MASK);
  ASSERT_NE(ssad, nullptr);
  // This class has indexed properties only, so its plain table is null, a case that checkRows has
  // to accept.
  EXPECT_EQ(ssad->propertyTable, nullptr);
  EXPECT_EQ(ssad->indexedTable, oemSsadPropertyTable);
  // The session sees this change without a new SetSessionContext, so it reads the caller's own
  // structure, which must stay alive until the session is closed. The same call gave not supported
  // before, which shows that access is checked ahead of the operation.
  caller.privilegeMask = 0x1;
  EXPECT_EQ(client->CreateInstance(session, "OEM_ORVO_System"), CIM_STATUS_ACCESS_DENIED);
  EXPECT_EQ(client->CloseSession(session), CIM_STATUS_SUCCESS);
  EXPECT_EQ(MapUninit(), 0u);
}

}  // namespace
