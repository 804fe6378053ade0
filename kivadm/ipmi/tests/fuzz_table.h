// The interface table of a fuzz run, started over the fuzzing stand-in of
// the host IPMI library with the run's answers, and installed as g_pKivIpmi
// for the accessors and commands above it.
#pragma once

#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/table/ipmi_start.h"
#include "sim/qzhipm_fuzz/fuzzkordi.h"

#include <cstddef>
#include <cstdint>

class FuzzTable {
 public:
  // Feeds the answers and starts the table; started() tells whether it did.
  FuzzTable(const uint8_t* answers, size_t size) {
    kivfuzz_kordi_feed(answers, size);
    FwcoreAddSlotFillers();
    started_ = KivIpmiInit(&table_, nullptr) == KIV_IPMI_SUCCESS;
    if (started_) g_pKivIpmi = &table_;
  }
  // Releases the table; every block the library handed out must be back.
  ~FuzzTable() {
    if (!started_) return;
    g_pKivIpmi = nullptr;
    KivIpmiUninit(&table_);
    if (kivfuzz_kordi_blocks_out() != 0) __builtin_trap();
  }
  FuzzTable(const FuzzTable&) = delete;
  FuzzTable& operator=(const FuzzTable&) = delete;
  bool started() const { return started_; }
  KivIpmi* get() { return &table_; }

 private:
  KivIpmi table_{};
  bool started_ = false;
};
