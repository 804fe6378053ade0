// The controller log and trace log caches: each log is read once as text
// through token 15h, split into lines and kept in the private block until it
// is dropped.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstddef>
#include <cstdint>

enum : uint8_t { KIV_TOKEN_LOG = 0x15 };
enum : int { KIV_LOG_CONTROLLER = 1, KIV_LOG_TRACE = 3 };

enum : int {
  KIV_LOG_READS = 1000,         // reads of a load at most ...
  KIV_LOG_QUICK_FAILURES = 60,  // ... of which this many may fail
};

// Fills the cache of kind 1 or 3 unless it is valid. 0, 2, 4, or the failed read's code.
KivIpmiStatus loadLogCache(KivIpmiPrivateData* priv, int kind);
// Drops the cache of kind 1 or 3. 0 or 4.
KivIpmiStatus clearLogCache(KivIpmiPrivateData* priv, int kind);

// Splits n bytes of log text (text[n] readable and 0) into the cache: its
// count and records; the cache's valid flag is left alone.
void kivLogSplit(const char* text, size_t n, KivLogCache* cache);

// Fills slots 168-173.
void fillLogCacheOperations(KivIpmi* t);
