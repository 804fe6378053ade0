// The field layouts of the settings groups (kivextlayouts.cpp), one per
// group record.
#pragma once

#include "oem/kivextgroups.h"

// The extern is needed because a const object at namespace scope has internal linkage by default.
// The source file has to see these declarations before its definitions, or other files could not
// link to them; a new layout needs its name added here.
extern const KivExtLayout kivExtLayoutCr, kivExtLayoutWebServer, kivExtLayoutTelnet, kivExtLayoutSsh,
    kivExtLayoutLanTune, kivExtLayoutNicLink, kivExtLayoutSmartCard, kivExtLayoutIpv6, kivExtLayoutConfigDisable,
    kivExtLayoutConsredDisable, kivExtLayoutOobSecurity, kivExtLayoutTimeZone, kivExtLayoutMisc,
    kivExtLayoutSerialShell, kivExtLayoutFwUpdate, kivExtLayoutKivInfo, kivExtLayoutVm, kivExtLayoutRemoteSysLog,
    kivExtLayoutVMediaSharing, kivExtLayoutDnsDdns, kivExtLayoutSnmp, kivExtLayoutNicTeaming, kivExtLayoutIpv6Url,
    kivExtLayoutIpv6Ext, kivExtLayoutIke, kivExtLayoutIpsec, kivExtLayoutSsl, kivExtLayoutEmailAlert,
    kivExtLayoutLdapRoleGroup, kivExtLayoutSsad, kivExtLayoutUd, kivExtLayoutLdap, kivExtLayoutAdSrvLookUp,
    kivExtLayoutAd;
