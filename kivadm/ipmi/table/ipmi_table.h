// The controller interface table KivIpmi, its type: 304 slots of operations
// on the controller, filled by KivIpmiInit (ipmi/table/ipmi_start.h) and
// reached by every accessor through g_pKivIpmi. Slot 289 holds the private block; slots 69, 151, 250, 256, 266
// and 267 stay empty; the OEM extension operations are filled by the slot
// fillers registered with KivIpmiAddSlotFiller.
#pragma once

#include "ipmi/table/ipmi_kind.h"

#include <cstddef>
#include <cstdint>

// KivIpmiStatus: the result of every operation of the controller interface.
typedef uint32_t KivIpmiStatus;
enum : KivIpmiStatus {
  KIV_IPMI_SUCCESS = 0,
  KIV_IPMI_INIT_FAILED = 1,
  KIV_IPMI_NO_MEMORY = 2,
  KIV_IPMI_LIBRARY_LOAD_FAILED = 3,
  KIV_IPMI_INVALID_INPUT = 4,
  KIV_IPMI_BUFFER_TOO_SMALL = 5,
  KIV_IPMI_NOT_PRESENT = 6,
  KIV_IPMI_INTERFACE_NOT_READY = 7,
  KIV_IPMI_NOT_READY = 8,
  KIV_IPMI_RESERVATION_FAILED = 9,
  KIV_IPMI_INVALID_LENGTH = 10,
  KIV_IPMI_COMMAND_FAILED = 11,
  KIV_IPMI_UNKNOWN_VALUE = 12,
  KIV_IPMI_INVALID_FORMAT = 13,
  KIV_IPMI_SEL_TEXT_FAILED = 14,
  KIV_IPMI_FUNCTION_FAILED = 15,
  KIV_IPMI_SD_ABSENT = 17,
  KIV_IPMI_OBJECT_ABSENT = 18,
};

// KivIpmiReadyWord bits (set by the readiness test on every return).
enum : uint32_t {
  KIV_READY_PRESENT = 1,
  KIV_READY_IPMI = 2,
  KIV_READY_NO_READER = 4,
  KIV_READY_EXTENDED = 8,
};

// KivType: the controller kind.
enum : uint32_t {
  KIV_TYPE_CODE_MODULAR = 0x81,
  KIV_TYPE_CODE_MODULAR_PREVIOUS = 0x8F,
  KIV_TYPE_CODE_MONOLITHIC_OLDER = 0x07,
  KIV_TYPE_CODE_MONOLITHIC = 0x01,
};

enum : size_t {
  KIV_IPMI_SLOT_COUNT = 304,
  KIV_IPMI_INIT_BLOCK_SIZE = 80,
};

struct KivIpmi;
struct KordiEntryTable;

// Records handed through the slots; each is defined by the area that fills it.
struct SysInfoRecord;
struct BmcInfoRecord;
struct WatchdogTimerRecord;
struct ChassisStatusRecord;
struct SDRRecord;
struct SELEntry;
struct FileTransferBuffer;
struct IPv6GroupRecord;
struct IPv6ExtGroupRecord;
struct IPSecGroupRecord;
struct IkeGroupRecord;
struct IPv6URLGroupRecord;
struct NicLinkSetGroupRecord;
struct NicTeamingGroupRecord;
struct LanTuneGroupRecord;
struct SnmpGroupRecord;
struct DnsDdnsGroupRecord;
struct AdCfgRecord;
struct LDAPCfgRecord;
struct UdCfgRecord;
struct SmartCardCfgRecord;
struct SsadCfgRecord;
struct LDAPRoleGroupCfgRecord;
struct EmailAlertCfgRecord;
struct SslCfgRecord;
struct SshCfgRecord;
struct TelnetCfgRecord;
struct WebServerCfgRecord;
struct CrCfgRecord;
struct ConsredDisableRecord;
struct VmCfgRecord;
struct KivInfoRecord;
struct FwUpdateRecord;
struct SerialShellRecord;
struct MiscRecord;
struct TimeZoneGroupRecord;
struct OobSecurityRecord;
struct SessionInfoRecord;
struct PKSSHRecord;
struct FwUpdateStatusRecord;
struct TapvolStatusEntry;
struct VMediaSharingGroupRecord;
struct RemoteSysLogGroupRecord;
struct CfgDisableRecord;
struct AdSrvLookUpRecord;
struct SessionCloseRecord;

// A group cache of the OEM extension operations: a valid flag (0 invalid,
// 1 valid) and a copy of the group record of N bytes.
template <size_t N>
struct KivExtGroupCache {
  uint32_t valid;
  uint8_t record[N];
};

// A log cache of the OEM extension operations: a valid flag, the record
// count, then the records (numbered from 1), each a zero-ended line.
enum : size_t { KIV_LOG_RECORDS = 2730, KIV_LOG_RECORD_SIZE = 1024 };
struct KivLogCache {
  uint32_t valid;
  uint16_t count;
  char records[KIV_LOG_RECORDS][KIV_LOG_RECORD_SIZE];
};

// The state of the OEM extension operations (group caches, log caches and the
// words of the power and SSH key operations), kept behind the fields of this
// layer; further fields come with those operations.
struct KivIpmiExtData {
  KivExtGroupCache<49> ipv6;                // token 01h
  KivExtGroupCache<812> ipv6Ext;            // 20h
  KivExtGroupCache<123> ipsec[16];          // 21h, index 1-16
  KivExtGroupCache<70> ike[4];              // 22h, index 1-4
  KivExtGroupCache<257> userDomain[40];     // 24h, index 1-40
  KivExtGroupCache<82> ipv6Url;             // 23h
  KivExtGroupCache<6> nicLink;              // 02h
  KivExtGroupCache<277> nicTeaming;         // 18h
  KivExtGroupCache<36> lanTune;             // 03h
  KivExtGroupCache<67> snmp;                // 05h
  KivExtGroupCache<333> dnsDdns;            // 06h
  KivExtGroupCache<2324> ad;                // 07h
  KivExtGroupCache<3344> ldap;              // 29h
  KivExtGroupCache<2> smartCard;            // 25h
  KivExtGroupCache<518> ssad[5];            // 1Bh, index 1-5
  KivExtGroupCache<1031> ldapRoleGroup[5];  // 2Ah, index 1-5
  KivExtGroupCache<99> emailAlert[4];       // 08h, index 1-4
  KivExtGroupCache<1551> ssl;               // 09h
  KivExtGroupCache<4109> pkSsh[15];         // 2Bh, one per user index 2-16
  KivExtGroupCache<9> ssh;                  // 0Ah
  KivExtGroupCache<10> telnet;              // 0Bh
  KivExtGroupCache<11> webServer;           // 0Ch
  KivExtGroupCache<12> cr;                  // 0Dh
  KivExtGroupCache<526> vm;                 // 0Eh
  KivExtGroupCache<377> kivInfo;            // 0Fh
  KivExtGroupCache<387> fwUpdate;           // 10h
  KivExtGroupCache<179> serialShell;        // 11h
  KivExtGroupCache<525> misc;               // 12h
  KivExtGroupCache<5> timeZone;             // 19h
  KivExtGroupCache<19> oobSecurity;         // 13h
  // (the trace log and controller log caches of token 15h come here)
  KivLogCache traceLog;                  // 15h, index 3
  KivLogCache kivLog;                    // 15h, index 1
  KivExtGroupCache<1028> vmediaSharing;  // 27h
  KivExtGroupCache<1545> remoteSysLog;   // 28h
  KivExtGroupCache<2> configDisable;     // 1Dh
  KivExtGroupCache<2> consredDisable;    // 1Eh
  KivExtGroupCache<517> adSrvLookUp;     // 2Dh
  // Completion code of the last failed public-key SSH or session-close request.
  uint32_t pkSshAuthErrorCode;
};

// KivIpmiPrivateData: the private block behind slot 289.
struct KivIpmiPrivateData {
  uint8_t* initBlock;      // owned copy of the caller's 80-byte block
  KordiEntryTable* kordi;  // the host IPMI library binding
  uint32_t selCacheAttached;
  uint32_t sdrCacheAttached;
  uint32_t chanNumbersLoaded;
  uint8_t ipmbChannel;
  uint8_t lanChannel;
  uint8_t serialChannel;
  uint8_t presentChannel;
  uint8_t systemChannel;
  KivIpmiExtData ext;
};

#include "ipmi/table/ipmi_slots.h"

#define KIV_IPMI_MEMBER(n, name, args) KivIpmiStatus(*name) args;
#define KIV_IPMI_MEMBER_EMPTY(n) void* emptySlot##n;
#define KIV_IPMI_MEMBER_PRIVATE(n) KivIpmiPrivateData* pPrivateData;

struct KivIpmi {
  KIV_IPMI_SLOT_LIST(KIV_IPMI_MEMBER, KIV_IPMI_MEMBER, KIV_IPMI_MEMBER_EMPTY, KIV_IPMI_MEMBER_PRIVATE)
};

#undef KIV_IPMI_MEMBER
#undef KIV_IPMI_MEMBER_EMPTY
#undef KIV_IPMI_MEMBER_PRIVATE

// Member n sits at slot n.
static_assert(sizeof(KivIpmi) == KIV_IPMI_SLOT_COUNT * sizeof(void*), "KivIpmi has 304 slots");
#define KIV_IPMI_CHECK(n, name, args) static_assert(offsetof(KivIpmi, name) == (n) * sizeof(void*), #name);
#define KIV_IPMI_CHECK_EMPTY(n) static_assert(offsetof(KivIpmi, emptySlot##n) == (n) * sizeof(void*), "empty");
#define KIV_IPMI_CHECK_PRIVATE(n) static_assert(offsetof(KivIpmi, pPrivateData) == (n) * sizeof(void*), "private");
KIV_IPMI_SLOT_LIST(KIV_IPMI_CHECK, KIV_IPMI_CHECK, KIV_IPMI_CHECK_EMPTY, KIV_IPMI_CHECK_PRIVATE)
#undef KIV_IPMI_CHECK
#undef KIV_IPMI_CHECK_EMPTY
#undef KIV_IPMI_CHECK_PRIVATE

// ---- globals of the controller interface ----
// The program's one controller interface table (allocated and started by the
// accessor layer's FwcoreInit); null before the start and after the release.
extern KivIpmi* g_pKivIpmi;
extern KivIpmiPrivateData* g_pPrivateData;
extern uint16_t g_sdrIndexSel;
extern uint16_t g_kivTypeCode;
extern uint32_t g_IpmiKivRSSA;
extern uint8_t IPMI_KIV_IANA[3];

// ---- texts ----
const char* KivIpmiGetStatusStr(uint32_t code);
const char* getIpmiCompletionCodeStr(uint8_t code);

// ---- readiness and controller kind ----
KivIpmiStatus getKivStatus(KivIpmi* table, uint32_t* readyWord);
// getKivType() and getSpecificKivType(): ipmi/table/ipmi_kind.h.

// ---- channel numbers (loaded once per process) ----
KivIpmiStatus loadChanNumbers(KivIpmiPrivateData* priv);
KivIpmiStatus getIpmbChanNumb(KivIpmiPrivateData* priv, uint8_t* channel);
KivIpmiStatus getLanChanNumb(KivIpmiPrivateData* priv, uint8_t* channel);
KivIpmiStatus getSerialChanNumb(KivIpmiPrivateData* priv, uint8_t* channel);
KivIpmiStatus getPresentChanNumb(KivIpmiPrivateData* priv, uint8_t* channel);
KivIpmiStatus getSystemChanNumb(KivIpmiPrivateData* priv, uint8_t* channel);
