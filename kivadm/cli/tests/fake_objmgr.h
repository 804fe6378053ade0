// A small in-memory object manager for the configuration command tests: a
// client table over a map of (path, property) values, with per-key statuses,
// qualifiers and descriptor types, and a journal of every read and write.
// The controller kind and the middleware switch are set by the test (this
// file's definitions replace the layers' own in the test binary).
#ifndef KIVADM_CLI_TESTS_FAKE_OBJMGR_H
#define KIVADM_CLI_TESTS_FAKE_OBJMGR_H

#include <map>
#include <string>
#include <vector>

#include "cli/dispatch.h"

struct FakeObjMgr {
  std::map<std::string, std::string> values;       // "path|property"
  std::map<std::string, unsigned> getStatus;       // "path|property" -> status of a read
  std::map<std::string, unsigned> setStatus;       // "path|property" -> status of a write
  std::map<std::string, unsigned> validateStatus;  // "class|property" -> status of a validation
  std::map<std::string, std::string> qualifiers;   // "class|property|qualifier" -> value
  std::map<std::string, unsigned> types;           // "class|property" -> PropertyType
  bool missingReadsDefault = false;                // unset values read as defaultValue with status 0
  std::string defaultValue;
  unsigned instanceStatus = 0;
  unsigned modifyStatus = 0;
  std::vector<std::string> journal;  // "get path|prop", "set path|prop=value", "validate class|prop=value"
  int modular = 0;
  int specificKind = 0;
  int middleware = 1;  // 0: middleware available

  void reset();
  std::string value(const std::string& path, const std::string& property) const;
  int count(const std::string& prefix) const;  // journal lines starting with prefix
};

extern FakeObjMgr g_fake;

// One handler run with captured output; argv is copied into writable texts.
struct HandlerRun {
  uint32_t status;
  std::string out;
  std::string err;
};
HandlerRun RunHandler(KivadmHandler handler, const std::vector<std::string>& args,
                      KivadmExecutionContext* context = nullptr);
// Runs any call with captured output.
template <typename F>
HandlerRun Capture(F f);

// A context bound to the fake, with every right and the local interface word.
KivadmExecutionContext* FakeContext();

#include <gtest/gtest.h>

template <typename F>
HandlerRun Capture(F f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  uint32_t status = f();
  HandlerRun r;
  r.status = status;
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

#endif
