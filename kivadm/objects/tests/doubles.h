// Test doubles below the object manager: the controller binding (FwcoreInit /
// FwcoreUninit with a settable result) and a small class catalogue
// (managedClassTable / OemClassesUninit) whose providers record every call.
#ifndef KIVADM_OBJECTS_TESTS_DOUBLES_H
#define KIVADM_OBJECTS_TESTS_DOUBLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "objects/omprovider.h"

struct FwcoreDouble {
  uint32_t initResult = 0;
  int initCalls = 0;
  int uninitCalls = 0;
};
extern FwcoreDouble g_fwcore;

// Classes of the test catalogue.
extern const char kPlainClass[];       // properties for every validation rule, all operations
extern const char kNoOpsClass[];       // a provider without any operation
extern const char kNoProviderClass[];  // defined, but its registration fails
extern const char kFailingClass[];     // its definition fails with 503

// One call that reached a test provider.
struct ProviderCall {
  std::string operation;
  std::string path;
  std::string name;   // property, method or class name
  std::string value;  // value, filter, pair list or arguments
  const KivAuthContext* rights = nullptr;
  uint32_t size = 0;
};

struct CatalogueDouble {
  int classInitCalls[4] = {};
  int providerInitCalls[4] = {};
  int teardownCalls = 0;
  std::vector<ProviderCall> calls;
  // What every operation of the plain provider answers.
  CIM_STATUS providerResult = CIM_STATUS_SUCCESS;
  // The plain provider's validation hook refuses this value with 26.
  std::string refusedByHook = "hook-refuses";

  void reset() { *this = CatalogueDouble(); }
};
extern CatalogueDouble g_catalogue;

#endif
