// Smart card logon: the logon state (0 disabled, 1 enabled, 2 enabled with
// the command-line tool) and the revocation list check of the 2-byte group.
#include "accessors/directory.h"

#include "accessors/field_engine.h"

namespace {

constexpr AccGroup kCard =
    accGroup("smart card", 2, accSlot<&KivIpmi::getKivSmartCardCfg>, accSlot<&KivIpmi::setKivSmartCardCfg>);

constexpr AccChoice kLogonStates[] = {{"0", 0}, {"1", 1}, {"2", 2}};
constexpr AccField kLogonWrite = accChoice(kCard, 0, 1, 0x01, kLogonStates, 3).allocFirst();
constexpr AccField kLogonRead = accNumber(kCard, 0, 1, 0x01, ACC_CONV_U8, nullptr).bufferAtLeast(2);
constexpr AccField kRevocationCheck = accFlag(kCard, 1, 0x02);

}  // namespace

ACC_GETTER(SCLEnabled, kLogonRead)
ACC_SETTER(SCLEnable, kLogonWrite)
ACC_GETTER(CRLEnabled, kRevocationCheck)
ACC_SETTER(CRLEnable, kRevocationCheck)
