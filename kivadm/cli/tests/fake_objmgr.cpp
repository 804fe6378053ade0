/*
 * Answers a handler's object manager calls from maps in the global g_fake, so a test can script
 * values and failures and then look at what was asked. FakeContext binds a context to the function
 * table, and RunHandler passes it to a handler and captures the output. Reads, writes, validations
 * and instance calls are put in the journal before their result is chosen, so refused calls are
 * logged too; qualifier and descriptor lookups are not logged. The state is global and lasts until
 * reset() or an overwrite.
 */
#include "cli/tests/fake_objmgr.h"

#include <cstring>

#include "common/testing/test_double.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "ipmi/table/ipmi_kind.h"
#include "objects/instance.h"
#include "objects/omprovider.h"

FakeObjMgr g_fake;

// Assigning a fresh object brings back the header's initial values: the journal is emptied and
// middleware returns to 1, not available.
void FakeObjMgr::reset() { *this = FakeObjMgr(); }

// The marker "<unset>" keeps a key that was never stored apart from one stored as an empty string.
std::string FakeObjMgr::value(const std::string& path, const std::string& property) const {
  auto it = values.find(path + "|" + property);
  return it == values.end() ? std::string("<unset>") : it->second;
}

int FakeObjMgr::count(const std::string& prefix) const {
  int n = 0;
  // Each comparison adds 0 or 1. A prefix ending in a property name also counts longer names: "get
  // A|B" matches "get A|BC".
  for (const std::string& line : journal) n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

// The string is the mangled C++ name of getKivType() without parameters, so it must change
// together with that function's name or signature.
uint32_t getKivTypeDouble(void) KIV_DOUBLE("_Z10getKivTypev");
uint32_t getKivTypeDouble(void) { return g_fake.modular ? 1 : 5; }
uint32_t getSpecificKivTypeDouble(void) KIV_DOUBLE("_Z18getSpecificKivTypev");
uint32_t getSpecificKivTypeDouble(void) { return static_cast<uint32_t>(g_fake.specificKind); }
uint32_t KivMwCheckAvailDouble(void) KIV_DOUBLE("_Z15KivMwCheckAvailv");
uint32_t KivMwCheckAvailDouble(void) { return static_cast<uint32_t>(g_fake.middleware); }
uint32_t KivMwSetDebugDouble(void) KIV_DOUBLE("_Z13KivMwSetDebugv");
uint32_t KivMwSetDebugDouble(void) { return 0; }

namespace {

CIM_STATUS getProperty(ObjMgrSession*, const char* path, const char* property, uint16_t size, char* buffer) {
  std::string key = std::string(path) + "|" + property;
  g_fake.journal.push_back("get " + key);
  // Zeroing first leaves an empty string on a failed read and supplies the terminator, since the
  // copies below write at most size - 1 bytes.
  memset(buffer, 0, size);
  auto st = g_fake.getStatus.find(key);
  // A nonzero scripted status wins over a stored value; a scripted 0 falls through to the lookup.
  if (st != g_fake.getStatus.end() && st->second != 0) return st->second;
  auto it = g_fake.values.find(key);
  if (it == g_fake.values.end() && g_fake.missingReadsDefault) {
    strncpy(buffer, g_fake.defaultValue.c_str(), size - 1u);
    return 0;
  }
  // With no stored value, a scripted status of 0 gives success with an empty buffer, and no
  // scripted status gives not found.
  if (it == g_fake.values.end())
    return st != g_fake.getStatus.end() ? 0u : static_cast<CIM_STATUS>(CIM_STATUS_NOT_FOUND);
  strncpy(buffer, it->second.c_str(), size - 1u);
  return 0;
}

CIM_STATUS setProperty(ObjMgrSession*, const char* path, const char* property, const char* value) {
  std::string key = std::string(path) + "|" + property;
  g_fake.journal.push_back("set " + key + "=" + value);
  auto st = g_fake.setStatus.find(key);
  // An entry for the key, even 0, returns before the value is stored.
  if (st != g_fake.setStatus.end()) return st->second;
  g_fake.values[key] = value;
  return 0;
}

CIM_STATUS validateProperty(const char* className, const char* property, const char* value) {
  std::string key = std::string(className) + "|" + property;
  g_fake.journal.push_back("validate " + key + "=" + value);
  auto st = g_fake.validateStatus.find(key);
  return st == g_fake.validateStatus.end() ? 0 : st->second;
}

// Qualifier and descriptor records handed out; kept alive for the process.
std::map<std::string, PropertyQualifier> g_qualifiers;
std::map<std::string, std::string> g_qualifierValues;
std::map<std::string, PropertyDescriptor> g_descriptors;

PropertyQualifier* getQualifier(const char* className, const char* property, const char* qualifier) {
  std::string key = std::string(className) + "|" + property + "|" + qualifier;
  auto it = g_fake.qualifiers.find(key);
  if (it == g_fake.qualifiers.end()) return nullptr;
  // The text is copied so that q.value does not point into g_fake, which reset() replaces. Map
  // nodes stay in place when others are added, so records handed out earlier stay valid.
  g_qualifierValues[key] = it->second;
  PropertyQualifier& q = g_qualifiers[key];
  q.name = const_cast<char*>(qualifier);
  q.type = 0;
  q.value = const_cast<char*>(g_qualifierValues[key].c_str());
  return &q;
}

PropertyDescriptor* getDescriptor(const char* className, const char* property) {
  std::string key = std::string(className) + "|" + property;
  auto it = g_fake.types.find(key);
  if (it == g_fake.types.end()) return nullptr;
  PropertyDescriptor& d = g_descriptors[key];
  d.name = const_cast<char*>(property);
  d.reserved = 0;
  d.type = it->second;
  d.qualifiers = nullptr;
  return &d;
}

CIM_STATUS getInstance(ObjMgrSession*, const char* path, const char* filter, Instance* instance) {
  g_fake.journal.push_back(std::string("instance ") + path + " " + filter);
  if (g_fake.instanceStatus != 0) return g_fake.instanceStatus;
  std::string names = filter;
  size_t start = 0;
  while (start <= names.size()) {
    size_t comma = names.find(',', start);
    std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    auto it = g_fake.values.find(std::string(path) + "|" + name);
    // Names without a value are left out of the instance, and the call still succeeds.
    if (it != g_fake.values.end()) InstanceAddProperty(instance, name.c_str(), it->second.c_str());
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return 0;
}

CIM_STATUS modifyInstance(ObjMgrSession*, const char* path, const char* pairs) {
  g_fake.journal.push_back(std::string("modify ") + path + " " + pairs);
  return g_fake.modifyStatus;
}

// The entries are positional and must follow the order of the interface's members.
const ObjMgrClientInterface g_interface = {
    nullptr,
    nullptr,
    getInstance,
    nullptr,
    nullptr,
    modifyInstance,
    nullptr,
    nullptr,
    getProperty,
    setProperty,
    nullptr,
    nullptr,
    getQualifier,
    getDescriptor,
    ObjMgrInitInstance,
    nullptr,
    nullptr,
    validateProperty,
    InstanceGetPropertyValue,
    nullptr,
    1,
};

KivadmExecutionContext g_context;

}  // namespace

KivadmExecutionContext* FakeContext() {
  g_context = KivadmExecutionContext{};
  g_context.clientInterface = &g_interface;
  g_context.session = nullptr;
  g_context.privilegeMask = 0xFFFFFFFFu;
  g_context.interfaceWord = KIVADM_INTERFACE_LOCAL;
  return &g_context;
}

HandlerRun RunHandler(KivadmHandler handler, const std::vector<std::string>& args, KivadmExecutionContext* context) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  // The pointers stay valid because copies is not resized after this loop; the closing null is not
  // counted in argc.
  for (std::string& a : copies) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  KivadmExecutionContext* ctx = context != nullptr ? context : FakeContext();
  return Capture([&] { return handler(ctx, static_cast<int>(copies.size()), argv.data()); });
}
