// Accessors of the configuration layer that are not built yet. Each stands for
// the shared pending getter or setter, which traces and fails (the provider
// then answers 1). The issue that builds an accessor deletes its line here
// and declares the real function instead. Included only by the tables.
#ifndef KIVADM_OBJECTS_CLASSES_PENDING_ACCESSORS_H
#define KIVADM_OBJECTS_CLASSES_PENDING_ACCESSORS_H

#include "objects/classes/pending.h"
#include "accessors/group_accessors.h"
#include "accessors/user.h"
#include "accessors/bmc.h"
#include "accessors/ipmi_serial.h"
#include "accessors/kiv.h"
#include "accessors/pef.h"
#include "accessors/pet.h"
#include "accessors/system.h"
#include "accessors/watchdog.h"
#include "accessors/dns.h"
#include "accessors/ipmi_lan.h"
#include "accessors/nic.h"
#include "accessors/sec.h"
#include "accessors/sol.h"
#include "accessors/teaming.h"
#include "accessors/alerting.h"
#include "accessors/directory.h"
#include "accessors/certs.h"
#include "accessors/power.h"
#include "accessors/serverinfo.h"

#define CsrDataGetCommonName PendingPlainGetter
#define CsrDataGetCountryCode PendingPlainGetter
#define CsrDataGetEmailAddress PendingPlainGetter
#define CsrDataGetIndex PendingPlainGetter
#define CsrDataGetKeySize PendingPlainGetter
#define CsrDataGetLocality PendingPlainGetter
#define CsrDataGetOrgName PendingPlainGetter
#define CsrDataGetOrgUnit PendingPlainGetter
#define CsrDataGetStateName PendingPlainGetter
#define CsrDataSetCommonName PendingPlainSetter
#define CsrDataSetCountryCode PendingPlainSetter
#define CsrDataSetEmailAddress PendingPlainSetter
#define CsrDataSetKeySize PendingPlainSetter
#define CsrDataSetLocality PendingPlainSetter
#define CsrDataSetOrgName PendingPlainSetter
#define CsrDataSetOrgUnit PendingPlainSetter
#define CsrDataSetStateName PendingPlainSetter
#define IPSecGetFrPlyName PendingIndexedGetter
#define IPSecGetInstanceID PendingIndexedGetter
#define IPSecGetLocalPort PendingIndexedGetter
#define IPSecGetLocalPortDir PendingIndexedGetter
#define IPSecGetProtocolPort PendingIndexedGetter
#define IPSecGetProtocolPortDir PendingIndexedGetter
#define IPSecGetRemoteAddr PendingIndexedGetter
#define IPSecGetRemotePort PendingIndexedGetter
#define IPSecGetRemotePortDir PendingIndexedGetter
#define IPSecGetRemotePrefix PendingIndexedGetter
#define IPSecGetTrnfmGrp PendingIndexedGetter
#define IPSecGetTrnfmGrpSet PendingIndexedGetter
#define IPSecGetTunnelAddr PendingIndexedGetter
#define IPSecGetTunnelTrnfmGrp PendingIndexedGetter
#define IPSecGetTunnelTrnfmGrpSet PendingIndexedGetter
#define IPSecSetFrPlyName PendingIndexedSetter
#define IPSecSetLocalPort PendingIndexedSetter
#define IPSecSetLocalPortDir PendingIndexedSetter
#define IPSecSetProtocolPort PendingIndexedSetter
#define IPSecSetProtocolPortDir PendingIndexedSetter
#define IPSecSetRemoteAddr PendingIndexedSetter
#define IPSecSetRemotePort PendingIndexedSetter
#define IPSecSetRemotePortDir PendingIndexedSetter
#define IPSecSetRemotePrefix PendingIndexedSetter
#define IPSecSetTrnfmGrp PendingIndexedSetter
#define IPSecSetTrnfmGrpSet PendingIndexedSetter
#define IPSecSetTunnelAddr PendingIndexedSetter
#define IPSecSetTunnelTrnfmGrp PendingIndexedSetter
#define IPSecSetTunnelTrnfmGrpSet PendingIndexedSetter
#define IPv6Enable PendingPlainSetter
#define IPv6Enabled PendingPlainGetter
#define IPv6GetAutoConfig PendingPlainGetter
#define IPv6GetAutoDns PendingPlainGetter
#define IPv6GetDnsSr1Address PendingPlainGetter
#define IPv6GetDnsSr2Address PendingPlainGetter
#define IPv6GetExtAddr10 PendingPlainGetter
#define IPv6GetExtAddr10PrefixLen PendingPlainGetter
#define IPv6GetExtAddr11 PendingPlainGetter
#define IPv6GetExtAddr11PrefixLen PendingPlainGetter
#define IPv6GetExtAddr12 PendingPlainGetter
#define IPv6GetExtAddr12PrefixLen PendingPlainGetter
#define IPv6GetExtAddr13 PendingPlainGetter
#define IPv6GetExtAddr13PrefixLen PendingPlainGetter
#define IPv6GetExtAddr14 PendingPlainGetter
#define IPv6GetExtAddr14PrefixLen PendingPlainGetter
#define IPv6GetExtAddr15 PendingPlainGetter
#define IPv6GetExtAddr15PrefixLen PendingPlainGetter
#define IPv6GetExtAddr2 PendingPlainGetter
#define IPv6GetExtAddr2PrefixLen PendingPlainGetter
#define IPv6GetExtAddr3 PendingPlainGetter
#define IPv6GetExtAddr3PrefixLen PendingPlainGetter
#define IPv6GetExtAddr4 PendingPlainGetter
#define IPv6GetExtAddr4PrefixLen PendingPlainGetter
#define IPv6GetExtAddr5 PendingPlainGetter
#define IPv6GetExtAddr5PrefixLen PendingPlainGetter
#define IPv6GetExtAddr6 PendingPlainGetter
#define IPv6GetExtAddr6PrefixLen PendingPlainGetter
#define IPv6GetExtAddr7 PendingPlainGetter
#define IPv6GetExtAddr7PrefixLen PendingPlainGetter
#define IPv6GetExtAddr8 PendingPlainGetter
#define IPv6GetExtAddr8PrefixLen PendingPlainGetter
#define IPv6GetExtAddr9 PendingPlainGetter
#define IPv6GetExtAddr9PrefixLen PendingPlainGetter
#define IPv6GetIPAddress PendingPlainGetter
#define IPv6GetIPGateway PendingPlainGetter
#define IPv6GetLinkAddress PendingPlainGetter
#define IPv6GetLinkLocalPrefixLen PendingPlainGetter
#define IPv6GetPrefixLen PendingPlainGetter
#define IPv6SetAutoConfig PendingPlainSetter
#define IPv6SetAutoDns PendingPlainSetter
#define IPv6SetDnsSr1Address PendingPlainSetter
#define IPv6SetDnsSr2Address PendingPlainSetter
#define IPv6SetIPAddress PendingPlainSetter
#define IPv6SetIPGateway PendingPlainSetter
#define IPv6SetPrefixLen PendingPlainSetter
#define IPv6URLGet PendingPlainGetter
#define IPv6URLSet PendingPlainSetter
#define IkeGetAuth PendingIndexedGetter
#define IkeGetDhGrp PendingIndexedGetter
#define IkeGetEncryption PendingIndexedGetter
#define IkeGetFrPlyName PendingIndexedGetter
#define IkeGetHash PendingIndexedGetter
#define IkeGetInstanceID PendingIndexedGetter
#define IkeGetPfsMode PendingIndexedGetter
#define IkeGetRemoteAddr PendingIndexedGetter
#define IkeGetRemotePrefix PendingIndexedGetter
#define IkeGetSaLifetime PendingIndexedGetter
#define IkeSetAuth PendingIndexedSetter
#define IkeSetDhGrp PendingIndexedSetter
#define IkeSetEncryption PendingIndexedSetter
#define IkeSetFrPlyName PendingIndexedSetter
#define IkeSetHash PendingIndexedSetter
#define IkeSetPfsMode PendingIndexedSetter
#define IkeSetRemoteAddr PendingIndexedSetter
#define IkeSetRemotePrefix PendingIndexedSetter
#define IkeSetSaLifetime PendingIndexedSetter
#define KMSProfileGetDevGroup PendingIndexedGetter
#define KMSProfileGetIPAddress PendingIndexedGetter
#define KMSProfileGetIndex PendingIndexedGetter
#define KMSProfileGetPortNumber PendingIndexedGetter
#define KMSProfileGetTimeout PendingIndexedGetter
#define KMSProfileSetDevGroup PendingIndexedSetter
#define KMSProfileSetIPAddress PendingIndexedSetter
#define KMSProfileSetPortNumber PendingIndexedSetter
#define KMSProfileSetTimeout PendingIndexedSetter
#define KivAsrEnable PendingPlainSetter
#define KivFwUpdateTftpEnable PendingPlainSetter
#define KivSetDaylightSavingsOffset PendingPlainSetter
#define KivSetFwUpdateTftpIpAddress PendingPlainSetter
#define KivSetFwUpdateTftpPath PendingPlainSetter
#define KivSetTimezoneOffset PendingPlainSetter
#define TapvolPartitionGetAccessType PendingIndexedGetter
#define TapvolPartitionGetAttachState PendingIndexedGetter
#define TapvolPartitionGetEmulationType PendingIndexedGetter
#define TapvolPartitionGetFormatType PendingIndexedGetter
#define TapvolPartitionGetIndex PendingIndexedGetter
#define TapvolPartitionGetOSVolLabel PendingIndexedGetter
#define TapvolPartitionGetSize PendingIndexedGetter
#define TapvolPartitionSetAccessType PendingIndexedSetter
#define TapvolPartitionSetAttachState PendingIndexedSetter
#define TapvolPartitionSetEmulationType PendingIndexedSetter
#define TapvolSDEnable PendingPlainSetter
#define TapvolSDEnabled PendingPlainGetter
#define TapvolSDGetAvailableSize PendingPlainGetter
#define TapvolSDGetHealth PendingPlainGetter
#define TapvolSDGetWriteProtect PendingPlainGetter
#define TapvolSDSize PendingPlainGetter

#endif
