/*
 * Supplies a small catalogue of four test classes whose providers record each operation instead of
 * doing any work. Each row of managedClassTable leads to a class routine, which defines the class
 * through the object manager interface, and to a provider routine, which registers the operations
 * for it; the class has to be defined first, or the registration is refused. Operations that
 * arrive through a registered record are appended to g_catalogue.calls and answer with results
 * that a test sets in g_catalogue beforehand. The classes differ in how far they get: one is
 * complete, one is registered without operations, one never gets a provider and one fails to be
 * defined.
 */
#include "objects/tests/doubles.h"

#include <cstring>

#include "kivcommon/strlib.h"
#include "objects/instance.h"

// Holds both what tests set and what they read. The functions below only add to its calls and
// counters, so a test that needs exact numbers has to start from a fresh one.
CatalogueDouble g_catalogue;

const char kPlainClass[] = "Test_Plain";
const char kNoOpsClass[] = "Test_NoOps";
const char kNoProviderClass[] = "Test_NoProvider";
const char kFailingClass[] = "Test_Failing";

namespace {

const QualifierEntry kClassQualifiers[] = {
    {"Description", 0, "A class of the tests", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// The limit of 4 is far below the 255 that the property's type can hold, so a test can tell a
// refusal by the qualifier from one by the type.
const QualifierEntry kByteQualifiers[] = {{"Min", 0, "0", 0, 0}, {"Max", 0, "4", 0, 0}, {nullptr, 0, nullptr, 0, 0}};
const QualifierEntry kText32Qualifiers[] = {{"MaxLen", 0, "32", 0, 0}, {nullptr, 0, nullptr, 0, 0}};
// The two lists belong together by position: 2 is "two", 3 is "three" and 4 is "four". Both must
// keep the same number of items.
const QualifierEntry kMappedQualifiers[] = {
    {"ValueMap", 0, "2,3,4", 0, 0}, {"Values", 0, "two,three,four", 0, 0}, {nullptr, 0, nullptr, 0, 0}};
// Min and Max are attached to a string property here, unlike the other bounds, which belong to
// numbers.
const QualifierEntry kTextBoundedQualifiers[] = {
    {"Min", 0, "5", 0, 0}, {"Max", 0, "6", 0, 0}, {nullptr, 0, nullptr, 0, 0}};
const QualifierEntry kSignedQualifiers[] = {
    {"Min", 0, "-720", 0, 0}, {"Max", 0, "780", 0, 0}, {nullptr, 0, nullptr, 0, 0}};
const QualifierEntry kReadQualifiers[] = {{"Read", 0, "1", 0, 0}, {nullptr, 0, nullptr, 0, 0}};
const QualifierEntry kWriteQualifiers[] = {{"Write", 0, "1", 0, 0}, {nullptr, 0, nullptr, 0, 0}};

// Each row stands for one type or one kind of qualifier, so a test can pick the property for the
// rule it checks. A null qualifier list means that only the type applies, and the row with the
// null name ends the table.
const ClassPropertyEntry kPlainProperties[] = {
    {"Byte", "0", PROPERTY_TYPE_UINT8, kByteQualifiers},
    {"Text32", "", PROPERTY_TYPE_STRING, kText32Qualifiers},
    {"Text", "", PROPERTY_TYPE_STRING, nullptr},
    {"Mapped", "2", PROPERTY_TYPE_STRING, kMappedQualifiers},
    {"TextBounded", "", PROPERTY_TYPE_STRING, kTextBoundedQualifiers},
    {"Signed", "0", PROPERTY_TYPE_INT32, kSignedQualifiers},
    {"Word", "0", PROPERTY_TYPE_UINT32, nullptr},
    {"Small", "0", PROPERTY_TYPE_INT8, nullptr},
    {"Flag", "0", PROPERTY_TYPE_BOOLEAN, nullptr},
    {"Address", "0.0.0.0", PROPERTY_TYPE_IPV4, nullptr},
    {"ReadOnly", "", PROPERTY_TYPE_STRING, kReadQualifiers},
    {"WriteOnly", "", PROPERTY_TYPE_STRING, kWriteQualifiers},
    {nullptr, nullptr, 0, nullptr},
};

// Shared by Test_NoOps and Test_NoProvider, which need some property but no particular one.
const ClassPropertyEntry kNoOpsProperties[] = {
    {"Text", "", PROPERTY_TYPE_STRING, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Null strings are stored as "(null)", so a test can tell a missing argument from an empty one.
// The provider pointer is read without a check, so callers must pass a record.
void record(const char* operation, const ProviderRecord* provider, const char* path, const char* name,
            const char* value, uint32_t size = 0) {
  ProviderCall call;
  call.operation = operation;
  call.path = path != nullptr ? path : "(null)";
  call.name = name != nullptr ? name : "(null)";
  call.value = value != nullptr ? value : "(null)";
  call.rights = provider->rights;
  call.size = size;
  g_catalogue.calls.push_back(call);
}

// Refuses the one value that the test has put in refusedByHook and accepts others. The class name
// is stored in the path field of the call.
CIM_STATUS plainValidate(ProviderRecord* provider, const char* className, const char* property, const char* value,
                         const ProviderPropertyRow*) {
  record("PropertyValidate", provider, className, property, value);
  return g_catalogue.refusedByHook == value ? CIM_STATUS_KEY_ENABLE_REFUSED : CIM_STATUS_SUCCESS;
}

// Both properties are added even when providerResult is a failure, so a test can check what
// happens to a filled instance after an error. The filter is stored in the value field.
CIM_STATUS plainGetInstance(ProviderRecord* provider, const char* path, const char* filter, Instance* instance) {
  record("GetInstance", provider, path, nullptr, filter);
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  om->InstanceAddProperty(instance, "Byte", "3");
  om->InstanceAddProperty(instance, "Text", "some text");
  return g_catalogue.providerResult;
}

CIM_STATUS plainCreate(ProviderRecord* provider, const char* path) {
  record("CreateInstance", provider, path, nullptr, nullptr);
  return g_catalogue.providerResult;
}

CIM_STATUS plainDelete(ProviderRecord* provider, const char* path) {
  record("DeleteInstance", provider, path, nullptr, nullptr);
  return g_catalogue.providerResult;
}

CIM_STATUS plainModify(ProviderRecord* provider, const char* path, const char* pairs) {
  record("ModifyInstance", provider, path, nullptr, pairs);
  return g_catalogue.providerResult;
}

// There is no path, so the class name goes into the name field, and the word is stored as the
// size. The list is left untouched.
CIM_STATUS plainEnumerate(ProviderRecord* provider, const char* className, uint32_t word, InstanceList*) {
  record("EnumerateInstances", provider, nullptr, className, nullptr, word);
  return g_catalogue.providerResult;
}

CIM_STATUS plainEnumerateNames(ProviderRecord* provider, const char* className, InstanceNameList*) {
  record("EnumerateInstanceNames", provider, nullptr, className, nullptr);
  return g_catalogue.providerResult;
}

CIM_STATUS plainGetProperty(ProviderRecord* provider, const char* path, const char* property, uint16_t size,
                            char* buffer) {
  record("GetProperty", provider, path, property, buffer, size);
  // "value" needs 6 bytes with its terminator, hence a size above 5. A smaller buffer is left
  // alone while the result stays the same.
  if (g_catalogue.providerResult == CIM_STATUS_SUCCESS && size > 5) {
    strcpy(buffer, "value");
  }
  return g_catalogue.providerResult;
}

CIM_STATUS plainSetProperty(ProviderRecord* provider, const char* path, const char* property, const char* value) {
  record("SetProperty", provider, path, property, value);
  return g_catalogue.providerResult;
}

CIM_STATUS plainInvokeMethod(ProviderRecord* provider, const char* path, const char* method, const char* arguments,
                             uint32_t outputSize, char* output, uint32_t* methodStatus) {
  record("InvokeMethod", provider, path, method, arguments, outputSize);
  // "Result=1" has 8 characters, so at least 9 bytes are needed for the terminator to fit.
  if (output != nullptr && outputSize > 8) {
    strcpy(output, "Result=1");
  }
  // Set whatever providerResult is, so that a test can tell the method's own status from the
  // status of the call.
  if (methodStatus != nullptr) {
    *methodStatus = 77;
  }
  return g_catalogue.providerResult;
}

// One class-definition routine and one registration routine over per-class data.
CIM_STATUS defineClass(const char* name, const ClassPropertyEntry* properties) {
  const ObjMgrProviderInterface* om = ObjMgrGetProviderInterface();
  CIM_STATUS status = om->CreateClass(name, nullptr);
  // The tables are loaded by class name, so they are loaded only once the class exists.
  if (status != CIM_STATUS_SUCCESS) {
    return status;
  }
  return om->LoadClassTables(name, kClassQualifiers, properties);
}

CIM_STATUS registerProvider(const char* name, bool withOperations) {
  ProviderRecord record;
  // Everything starts as null, which is what makes the case without operations work: such a record
  // carries a capability and no functions.
  memset(&record, 0, sizeof record);
  record.capability = PROVIDER_CAPABILITY;
  if (withOperations) {
    record.PropertyValidate = plainValidate;
    record.GetInstance = plainGetInstance;
    record.CreateInstance = plainCreate;
    record.DeleteInstance = plainDelete;
    record.ModifyInstance = plainModify;
    record.EnumerateInstances = plainEnumerate;
    record.EnumerateInstanceNames = plainEnumerateNames;
    record.GetProperty = plainGetProperty;
    record.SetProperty = plainSetProperty;
    record.InvokeMethod = plainInvokeMethod;
  }
  return ObjMgrGetProviderInterface()->RegisterProvider(name, &record);
}

CIM_STATUS plainInit(void) {
  // Counted before the work is done, so attempts that fail are counted too. The index is the
  // position of the class in managedClassTable.
  ++g_catalogue.classInitCalls[0];
  return defineClass(kPlainClass, kPlainProperties);
}
CIM_STATUS plainProviderInit(void) {
  ++g_catalogue.providerInitCalls[0];
  return registerProvider(kPlainClass, true);
}
CIM_STATUS noOpsInit(void) {
  ++g_catalogue.classInitCalls[1];
  return defineClass(kNoOpsClass, kNoOpsProperties);
}
CIM_STATUS noOpsProviderInit(void) {
  ++g_catalogue.providerInitCalls[1];
  return registerProvider(kNoOpsClass, false);
}
CIM_STATUS noProviderInit(void) {
  ++g_catalogue.classInitCalls[2];
  return defineClass(kNoProviderClass, kNoOpsProperties);
}
// Registers under a name that no routine here defines, so Test_NoProvider stays a defined class
// without a provider.
CIM_STATUS noProviderProviderInit(void) {
  ++g_catalogue.providerInitCalls[2];
  return registerProvider("Test_NotDefined", true);  // 5: there is no such class
}
CIM_STATUS failingInit(void) {
  ++g_catalogue.classInitCalls[3];
  return CIM_STATUS_NO_MEMORY;
}
// Would succeed if it were called, so its counter shows whether provider setup went on after the
// class itself had failed.
CIM_STATUS failingProviderInit(void) {
  ++g_catalogue.providerInitCalls[3];
  return CIM_STATUS_SUCCESS;
}

// Also used for Test_Failing, whose class was never created, so there may be nothing to delete.
CIM_STATUS removeClass(const char* name) { return ObjMgrGetProviderInterface()->DeleteClass(name); }
CIM_STATUS plainUninit(void) { return removeClass(kPlainClass); }
CIM_STATUS noOpsUninit(void) { return removeClass(kNoOpsClass); }
CIM_STATUS noProviderUninit(void) { return removeClass(kNoProviderClass); }
CIM_STATUS failingUninit(void) { return removeClass(kFailingClass); }
CIM_STATUS removeProvider(void) { return CIM_STATUS_SUCCESS; }

}  // namespace

// The order of the rows matches the indexes 0 to 3 used by the init counters, so a new row belongs
// before the null row that ends the walk.
const ManagedClassEntry managedClassTable[] = {
    {kPlainClass, plainInit, plainUninit, plainProviderInit, removeProvider},
    {kNoOpsClass, noOpsInit, noOpsUninit, noOpsProviderInit, removeProvider},
    {kNoProviderClass, noProviderInit, noProviderUninit, noProviderProviderInit, removeProvider},
    {kFailingClass, failingInit, failingUninit, failingProviderInit, removeProvider},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Goes through all rows and ignores what each removal answers, so one class that cannot be removed
// does not keep the others in place. The provider teardown functions are not called here.
CIM_STATUS OemClassesUninit(void) {
  ++g_catalogue.teardownCalls;
  for (const ManagedClassEntry* row = managedClassTable; row->className != nullptr; ++row) {
    row->classUninit();
  }
  return CIM_STATUS_SUCCESS;
}
