// The configuration parameter read and write shared by the LAN, serial and
// SOL areas.
#include "ipmi/transport/kordi/ipmi_kordi_call.h"

// Reads and writes one configuration parameter through the library's typed entry points, the area
// being chosen by a constant descriptor instead of separate code. Each descriptor joins a get and
// a set member pointer to the channel lookup and the names used in traces. Both functions check
// their pointers, look up the channel, make the call through the retrying helpers and end in
// kivIpmiDone, which traces a non-zero result. The initializers must follow the field order of
// KordiParamFamily: the four names share one type, so swapped names would still compile.
const KordiParamFamily kKordiLanParams = {"getLanCfgParam",
                                          "setLanCfgParam",
                                          "QZHIPMGetLANConfigurationParameter",
                                          "QZHIPMSetLANConfigurationParameter",
                                          getLanChanNumb,
                                          &KordiEntryTable::QZHIPMGetLANConfigurationParameter,
                                          &KordiEntryTable::QZHIPMSetLANConfigurationParameter};
const KordiParamFamily kKordiSerialParams = {"getSerialCfgParam",
                                             "setSerialCfgParam",
                                             "QZHIPMGetSerialConfigurationParameter",
                                             "QZHIPMSetSerialConfigurationParameter",
                                             getSerialChanNumb,
                                             &KordiEntryTable::QZHIPMGetSerialConfigurationParameter,
                                             &KordiEntryTable::QZHIPMSetSerialConfigurationParameter};
// SOL parameters are addressed to the LAN channel.
const KordiParamFamily kKordiSolParams = {"getSolCfgParam",
                                          "setSolCfgParam",
                                          "QZHIPMGetSOLConfigurationParameter",
                                          "QZHIPMSetSOLConfigurationParameter",
                                          getLanChanNumb,
                                          &KordiEntryTable::QZHIPMGetSOLConfigurationParameter,
                                          &KordiEntryTable::QZHIPMSetSOLConfigurationParameter};

KivIpmiStatus kordiGetParam(const KordiParamFamily& f, KivIpmiPrivateData* priv, uint8_t parameter, uint8_t set,
                            uint8_t block, uint8_t length, uint8_t* out) {
  KordiEntryTable* k = kordiOf(priv);
  if (!k || !out) return kivIpmiDone(f.getOp, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t channel = 0;
  // A failed lookup ends the read with the lookup's own status, before the library is called.
  KivIpmiStatus rc = f.channel(priv, &channel);
  if (rc) return kivIpmiDone(f.getOp, rc, KORDI_SITE);
  KordiBlock data(k);
  // The answer carries one byte ahead of the data, so 4 data bytes need 5. The sum is 32 bits
  // wide: a length of 255 gives 256 instead of wrapping to 0.
  uint32_t want = uint32_t(length) + 1;
  rc = kordiRead(
      KORDI_SITE, f.getEntry, data, want,
      [&](uint32_t* st) { return (k->*f.get)(0, channel, parameter, set, block, st, want, KORDI_TYPED_FLAG); },
      [&] {
        TRACE_DEBUG("%s(0, channel %u, parameter %u, set %u, block %u, length %u)\n", f.getEntry, channel, parameter,
                    set, block, want);
      });
  // Skips the leading byte: out[0] comes from block byte 1. The copy must happen before return,
  // when `data` gives the block back; on failure `out` is left untouched.
  if (rc == KIV_IPMI_SUCCESS)
    for (uint8_t i = 0; i < length; ++i) out[i] = data.get()[1 + i];
  return kivIpmiDone(f.getOp, rc, KORDI_SITE);
}

KivIpmiStatus kordiSetParam(const KordiParamFamily& f, KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length,
                            const uint8_t* data) {
  KordiEntryTable* k = kordiOf(priv);
  if (!k || !data) return kivIpmiDone(f.setOp, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t channel = 0;
  KivIpmiStatus rc = f.channel(priv, &channel);
  if (rc) return kivIpmiDone(f.setOp, rc, KORDI_SITE);
  // Unlike the read, `length` goes out unchanged, as no leading byte is added, and there is no
  // block to release.
  rc = kordiWrite(
      KORDI_SITE, f.setEntry, [&] { return (k->*f.set)(0, channel, parameter, data, length, KORDI_TYPED_FLAG); },
      [&] {
        TRACE_DEBUG("%s(0, channel %u, parameter %u, length %u)\n", f.setEntry, channel, parameter, length);
        TraceHexDump(TRACE_LEVEL_DEBUG, "ParameterData:\n", data, length);
      });
  return kivIpmiDone(f.setOp, rc, KORDI_SITE);
}
