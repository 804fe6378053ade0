/*
 * Binds each settings group to its record size and its read and write slots, as constants that the
 * field descriptors point to. The size decides how many zeroed bytes the engine hands to a slot,
 * so it must cover the slot's record type. accSlot picks an adapter by the slot's signature and
 * looks up g_pKivIpmi only when called, so the table may be bound later.
 */
#include "accessors/groups.h"

const AccGroup accWebServerGroup =
    accGroup("web server", 11, accSlot<&KivIpmi::getKivWebServerCfg>, accSlot<&KivIpmi::setKivWebServerCfg>);
const AccGroup accTelnetGroup =
    accGroup("telnet", 10, accSlot<&KivIpmi::getKivTelnetCfg>, accSlot<&KivIpmi::setKivTelnetCfg>);
const AccGroup accSshGroup = accGroup("SSH", 9, accSlot<&KivIpmi::getKivSshCfg>, accSlot<&KivIpmi::setKivSshCfg>);
const AccGroup accMiscGroup =
    accGroup("miscellaneous", 525, accSlot<&KivIpmi::getKivMisc>, accSlot<&KivIpmi::setKivMisc>);
// With both slots null, getters only check their arguments and leave the buffer alone, and setters
// only check the text.
const AccGroup accSmclpGroup = accNoRecord("SM-CLP");
const AccGroup accCrGroup =
    accGroup("console redirection", 12, accSlot<&KivIpmi::getKivCrCfg>, accSlot<&KivIpmi::setKivCrCfg>);
// Not marked localRecord, so even these 2 bytes are allocated and its accessors can return 12.
const AccGroup accPostConsredGroup =
    accGroup("POST console redirection disable", 2, accSlot<&KivIpmi::KivGetKivPostConsRedDisable>,
             accSlot<&KivIpmi::KivSetKivPostConsRedDisable>);
const AccGroup accLocalConsredGroup =
    accGroup("local console redirection disable", 2, accSlot<&KivIpmi::KivGetKivLocalConsredDisable>,
             accSlot<&KivIpmi::KivSetKivLocalConsredDisable>);
const AccGroup accVmGroup =
    accGroup("virtual media", 526, accSlot<&KivIpmi::getKivVmCfg>, accSlot<&KivIpmi::setKivVmCfg>);
const AccGroup accVMediaSharingGroup = accGroup("remote file share", 1028, accSlot<&KivIpmi::getKivVMediaSharingGroup>,
                                                accSlot<&KivIpmi::setKivVMediaSharingGroup>);
// The 2 bytes fit the 8 held inside Record, so no allocation can fail here.
const AccGroup accPostConfigGroup =
    accGroup("POST configuration disable", 2, accSlot<&KivIpmi::KivGetKivPostConfigDisable>,
             accSlot<&KivIpmi::KivSetKivPostConfigDisable>)
        .localRecord();
const AccGroup accLocalConfigGroup =
    accGroup("local configuration disable", 2, accSlot<&KivIpmi::KivGetKivLocalConfigDisable>,
             accSlot<&KivIpmi::KivSetKivLocalConfigDisable>)
        .localRecord();
const AccGroup accSerialShellGroup =
    accGroup("serial console shell", 179, accSlot<&KivIpmi::getKivSerialShell>, accSlot<&KivIpmi::setKivSerialShell>);
