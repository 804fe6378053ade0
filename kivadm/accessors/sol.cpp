// Serial-over-LAN settings over value slots (accessors/value_slots.h): no
// memory is allocated, so no accessor gives 12.
#include "accessors/sol.h"

#include "accessors/value_slots.h"

// A const array at namespace scope would be private to this file; the extern declarations in
// accessors/sol.h, included above, are what let other files link to these four texts.
const char szSolBaudRate[] = "115200";
const char szSolChannelPrivLimit[] = "4";
const char szSolAccumulateInterval[] = "100";
const char szSolSendThreshold[] = "100";

namespace {

// Short name for accValueGroup, so that each group below reads as a trace name, a read slot and a
// write slot.
constexpr AccGroup value(const char* name, AccSlotCall read, AccSlotCall write) {
  return accValueGroup(name, read, write);
}

// The state is the one group read through accFlagSlot; its write side uses accValueSlot like the
// others.
constexpr AccGroup kState = value("SOL state", accFlagSlot<&KivIpmi::getSolState>, accValueSlot<&KivIpmi::setSolState>);
constexpr AccGroup kBaud =
    value("SOL bit rate", accValueSlot<&KivIpmi::getSolBaudRate>, accValueSlot<&KivIpmi::setSolBaudRate>);
constexpr AccGroup kPriv =
    value("SOL privilege", accValueSlot<&KivIpmi::getSolMinReqPriv>, accValueSlot<&KivIpmi::setSolMinReqPriv>);
constexpr AccGroup kAccum = value("SOL accumulate interval", accValueSlot<&KivIpmi::getSolAccumInterval>,
                                  accValueSlot<&KivIpmi::setSolAccumInterval>);
constexpr AccGroup kThld =
    value("SOL send threshold", accValueSlot<&KivIpmi::getSolSendThld>, accValueSlot<&KivIpmi::setSolSendThld>);

// Each group carries a single value, so the offset is 0 in all five fields, and the mask is 0
// because there are no neighbouring fields to mark.
constexpr AccField kEnabled = accFlag(kState, 0, 0);
constexpr AccField kBaudRate = accNumber(kBaud, 0, 4, 0, ACC_CONV_U32, szSolBaudRate);
constexpr AccField kPrivLimit = accNumber(kPriv, 0, 4, 0, ACC_CONV_U32, szSolChannelPrivLimit);
// Interval and threshold are one byte wide, against four for bit rate and privilege, so width and
// conversion must change together.
constexpr AccField kAccumInterval = accNumber(kAccum, 0, 1, 0, ACC_CONV_U8, szSolAccumulateInterval);
constexpr AccField kSendThreshold = accNumber(kThld, 0, 1, 0, ACC_CONV_U8, szSolSendThreshold);

}  // namespace

ACC_GETTER(SolEnabled, kEnabled)
ACC_SETTER(SolEnable, kEnabled)
ACC_GETTER(SolGetBaudRate, kBaudRate)
ACC_SETTER(SolSetBaudRate, kBaudRate)
ACC_GETTER(SolGetChannelPrivilegeLimit, kPrivLimit)
ACC_SETTER(SolSetChannelPrivilegeLimit, kPrivLimit)
ACC_GETTER(SolGetAccumulateInterval, kAccumInterval)
ACC_SETTER(SolSetAccumulateInterval, kAccumInterval)
ACC_GETTER(SolGetSendThreshold, kSendThreshold)
ACC_SETTER(SolSetSendThreshold, kSendThreshold)
