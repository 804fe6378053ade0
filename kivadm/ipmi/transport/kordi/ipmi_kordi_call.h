// The typed-call helpers the standard IPMI areas (users, LAN, serial, SOL,
// system interface) share: one read or write of a typed entry point with the
// time-out retries of kordiCallWithRetry, the returned-data dump, the failure
// traces and the release of every returned block.
#pragma once

#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

#include <cstdint>

// A block handed out by the library; given back on every path.
class KordiBlock {
 public:
  explicit KordiBlock(KordiEntryTable* k) : k_(k) {}
  ~KordiBlock() { release(); }
  KordiBlock(const KordiBlock&) = delete;
  KordiBlock& operator=(const KordiBlock&) = delete;
  void release() {
    if (p_) k_->QZHIPMIFreeGeneric(p_);
    p_ = nullptr;
  }
  void reset(uint8_t* p) {
    release();
    p_ = p;
  }
  uint8_t* get() const { return p_; }

 private:
  KordiEntryTable* k_;
  uint8_t* p_ = nullptr;
};

// Where a trace line comes from: the calling area's source file and line.
struct KordiSite {
  const char* file;
  int line;
};
#define KORDI_SITE (KordiSite{KIV_FILE, __LINE__})

// One typed read. `call(uint32_t* status)` makes one call and returns its block;
// `traceArgs()` traces the entry point and its arguments before each call.
// On success (status 0 and a block) the first `dumpLen` bytes are dumped as
// "Returned data:", the block stays in `block` and the result is 0. Otherwise
// the completion code is traced with its text, the block (if any) released,
// and the result is 11.
template <typename Call, typename TraceArgs>
KivIpmiStatus kordiRead(KordiSite site, const char* entry, KordiBlock& block, uint32_t dumpLen, Call call,
                        TraceArgs traceArgs) {
  uint32_t status = kordiCallWithRetry(
      [&] {
        uint32_t st = 0;
        block.reset(call(&st));
        return st;
      },
      traceArgs);
  if (status == 0 && block.get()) {
    TraceHexDump(TRACE_LEVEL_DEBUG, "Returned data:\n", block.get(), dumpLen);
    return KIV_IPMI_SUCCESS;
  }
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: \n%s IPMI Completion Code: 0x%02X -- %s\n\n", site.file,
                  site.line, entry, status, getIpmiCompletionCodeStr(uint8_t(status)));
  block.release();
  return KIV_IPMI_COMMAND_FAILED;
}

// One typed write that returns its status: 0, or 11 with the bare status traced.
template <typename Call, typename TraceArgs>
KivIpmiStatus kordiWrite(KordiSite site, const char* entry, Call call, TraceArgs traceArgs) {
  uint32_t status = kordiCallWithRetry(call, traceArgs);
  if (status == 0) return KIV_IPMI_SUCCESS;
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: \n%s Return Status: 0x%02X\n\n", site.file, site.line, entry,
                  status);
  return KIV_IPMI_COMMAND_FAILED;
}

// The private block and its library binding behind a table, or null.
inline KordiEntryTable* kordiOf(KivIpmi* table) {
  return (table && table->pPrivateData) ? table->pPrivateData->kordi : nullptr;
}
inline KordiEntryTable* kordiOf(KivIpmiPrivateData* priv) { return priv ? priv->kordi : nullptr; }

// Ends an operation: the closing trace for a non-zero result, then the result.
inline KivIpmiStatus kivIpmiDone(const char* op, KivIpmiStatus rc, KordiSite site) {
  if (rc != KIV_IPMI_SUCCESS) kivIpmiTraceReturn(site.file, site.line, "KivIpmi::", op, rc);
  return rc;
}
#define KIV_IPMI_DONE(op, rc) kivIpmiDone(op, rc, KORDI_SITE)

// The configuration parameter families of the transport netfn (LAN, serial,
// SOL): one read and one write shape, on the family's own channel.
typedef uint8_t* (*KordiParamGetFn)(uint8_t zero, uint8_t channel, uint8_t parameter, uint8_t set, uint8_t block,
                                    uint32_t* status, uint32_t length, uint32_t flag);
typedef uint32_t (*KordiParamSetFn)(uint8_t zero, uint8_t channel, uint8_t parameter, const uint8_t* data,
                                    uint32_t length, uint32_t flag);
struct KordiParamFamily {
  const char* getOp;  // closing trace names: "getLanCfgParam" ...
  const char* setOp;
  const char* getEntry;  // entry point names
  const char* setEntry;
  KivIpmiStatus (*channel)(KivIpmiPrivateData*, uint8_t*);
  KordiParamGetFn KordiEntryTable::*get;
  KordiParamSetFn KordiEntryTable::*set;
};
extern const KordiParamFamily kKordiLanParams, kKordiSerialParams, kKordiSolParams;

// Reads `length` data bytes (after the revision byte) of one parameter:
// 0, 4 (missing private block or out buffer), the channel lookup's status, 11.
KivIpmiStatus kordiGetParam(const KordiParamFamily& f, KivIpmiPrivateData* priv, uint8_t parameter, uint8_t set,
                            uint8_t block, uint8_t length, uint8_t* out);
// Writes `length` data bytes of one parameter: 0, 4, the lookup's status, 11.
KivIpmiStatus kordiSetParam(const KordiParamFamily& f, KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length,
                            const uint8_t* data);
