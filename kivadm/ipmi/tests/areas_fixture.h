// Fixture of the standard IPMI area tests: the layer started with FwcoreInit
// over the stand-in libqzhipm.so.9 (on the library path) and a simulated
// controller of its own; stored values and the request order are read back
// from the controller's state and journal.
#pragma once

#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"
#include "sim/controller/area_defaults.h"
#include "sim/controller/store.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace areas {

using kivsim::Bytes;

// Sleeps of the retry pauses (this program's own sleep: nothing waits).
extern unsigned g_sleeps;

// One read-modify-write case: stored values in, the call, its result, the
// request data of every write in order (and how many reads it made).
struct RmwCase {
  const char* name;
  std::vector<std::pair<std::string, Bytes>> before;
  std::function<KivIpmiStatus(KivIpmi*)> call;
  KivIpmiStatus rc;
  std::vector<std::string> writes;
  int reads = -1;  // -1: not checked
};

class Areas : public SimControllerTest {
 protected:
  Areas() : SimControllerTest("kivareas") {}
  void SetUp() override;
  void TearDown() override;

  void setBytes(const std::string& key, const Bytes& value);
  void set(const std::string& key, const std::string& value);
  Bytes stored(const std::string& key);
  std::string storedText(const std::string& key);

  // The request data (hex) of every answered call of `entry`, in order.
  std::vector<std::string> requests(const std::string& entry);
  // Stops the layer (the stand-in unloads and counts its blocks), checks that
  // none is left unreleased, clears the journal and starts again.
  void expectNoBlockLeft(const std::string& context);

  // Runs each case against a fresh journal; `writeEntry` and `readEntry` name
  // the entry points whose calls are counted. No block may be left over.
  void runCases(const std::vector<RmwCase>& cases, const std::string& writeEntry, const std::string& readEntry);
};

std::string hex(const Bytes& b);
size_t count(const std::string& text, const std::string& part);

}  // namespace areas
