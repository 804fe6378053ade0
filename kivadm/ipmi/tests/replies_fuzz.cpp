// Fuzz target: the readers and writers of the standard IPMI areas (LAN,
// users, serial, SOL, event filters and alerts, SEL and SDR) and the command
// middleware's pass-through, through the interface table started over the
// fuzzing stand-in of the host IPMI library, which answers every call with
// the input. No block may be left unreleased.
//
// Input: [operation][8 argument bytes][the stand-in's answers...]
#include "ipmi/table/ipmi_table.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "ipmi/areas/ipmi_lan.h"
#include "ipmi/areas/ipmi_pet_pef.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "ipmi/areas/ipmi_serial.h"
#include "ipmi/areas/ipmi_sol.h"
#include "ipmi/areas/ipmi_user.h"
#include "fuzz_table.h"
#include "common/testing/fuzzkit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Op = std::function<void(KivIpmi*, const uint8_t*)>;

// Reads four bytes with the lowest first, so 05 01 00 00 gives 0x0105. Each byte is widened before
// its shift, which keeps a top byte of 80h or more out of the sign bit of an int.
uint32_t u32(const uint8_t* a) {
  return uint32_t(a[0]) | uint32_t(a[1]) << 8 | uint32_t(a[2]) << 16 | uint32_t(a[3]) << 24;
}
// The first copy adds the terminator that the input bytes lack; going back through c_str() then
// cuts the text at its first zero. The bytes 'a', 'b', 0, 'c' with n = 4 give "ab", and a leading
// zero gives an empty string.
std::string text(const uint8_t* a, size_t n) {
  std::string s(reinterpret_cast<const char*>(a), n);
  return s.c_str();
}

// A getter into a value of type T, a setter of a 32-bit value.
#define GET(fn, T)                 \
  [](KivIpmi* t, const uint8_t*) { \
    T v{};                         \
    (void)fn(t, &v);               \
  }
// The value is taken whole from argument bytes 0 to 3, so setters also meet numbers far outside
// the states or levels they know.
#define SET(fn) [](KivIpmi* t, const uint8_t* a) { (void)fn(t, u32(a)); }
// The per-user and per-entry form: argument byte 0 is the index, unrestricted from 0 to 255, so
// out-of-range indexes reach the getter too.
#define UGET(fn, T)                  \
  [](KivIpmi* t, const uint8_t* a) { \
    T v{};                           \
    (void)fn(t, a[0], &v);           \
  }
// Byte 0 is the index and bytes 1 to 4 the value, which uses five of the eight argument bytes.
#define USET(fn) [](KivIpmi* t, const uint8_t* a) { (void)fn(t, a[0], u32(a + 1)); }

// Built on the first call and kept for the whole run. An input names its operation by position in
// this list, so inserting or moving an entry changes what saved inputs run; adding at the end
// disturbs them least, though the modulo still shifts for first bytes at or above the old size.
// One byte selects, so entries past the 256th could not be reached.
const std::vector<Op>& ops() {
  static const std::vector<Op> all = {
      // LAN channel
      [](KivIpmi* t, const uint8_t* a) {
        // The requested length is reduced to 0 to 59, below the 64 bytes here: an argument byte of
        // 200 asks for 200 % 60 = 20. The channel, parameter and selector bytes stay unrestricted.
        uint8_t out[64];
        (void)getLanCfgParam(t->pPrivateData, a[0], a[1], a[2], uint8_t(a[3] % 60), out);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setLanCfgParam(t->pPrivateData, a[0], uint8_t(a[1] % 8), a + 2); },
      [](KivIpmi* t, const uint8_t* a) {
        uint8_t out[2];
        (void)getChanAccess(t->pPrivateData, a[0], out);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setChanAccess(t->pPrivateData, a[0], a[1], a[2]); },
      [](KivIpmi* t, const uint8_t* a) { (void)setChanPrivLimitBoth(t->pPrivateData, a[0], a[1]); },
      SET(setLanChanState),
      GET(getLanChanState, uint32_t),
      SET(setLanChanPrivLimit),
      GET(getLanChanPrivLimit, uint32_t),
      [](KivIpmi* t, const uint8_t* a) { (void)setNicGateway(t, a); },
      [](KivIpmi* t, const uint8_t*) {
        uint8_t v[4];
        (void)getNicGateway(t, v);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setNicIpAddr(t, a); },
      [](KivIpmi* t, const uint8_t*) {
        uint8_t v[4];
        (void)getNicIpAddr(t, v);
      },
      [](KivIpmi* t, const uint8_t*) {
        uint8_t v[6];
        (void)getNicMacAddr(t, v);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setNicSubnetMask(t, a); },
      [](KivIpmi* t, const uint8_t*) {
        uint8_t v[4];
        (void)getNicSubnetMask(t, v);
      },
      SET(setNicUseDhcpState),
      GET(getNicUseDhcpState, uint32_t),
      SET(setNicVlanState),
      GET(getNicVlanState, uint32_t),
      [](KivIpmi* t, const uint8_t* a) { (void)setNicVlanID(t, uint16_t(u32(a))); },
      GET(getNicVlanID, uint16_t),
      SET(setNicVlanPriority),
      GET(getNicVlanPriority, uint8_t),
      [](KivIpmi* t, const uint8_t* a) {
        // The setter gets a full 20-byte key although the arguments cannot fill one: byte 0 is the
        // channel, bytes 1 to 7 start the key and the other 13 stay zero.
        uint8_t key[20] = {};
        std::memcpy(key, a + 1, 7);
        (void)setChanSecurityKey(t, a[0], key);
      },
      // users
      USET(setUserIpmiLanState),
      UGET(getUserIpmiLanState, uint32_t),
      USET(setUserIpmiLanPriv),
      UGET(getUserIpmiLanPriv, uint32_t),
      USET(setUserIpmiSerialPriv),
      UGET(getUserIpmiSerialPriv, uint32_t),
      [](KivIpmi* t, const uint8_t* a) { (void)setUsername(t, a[0], text(a + 1, 7).c_str()); },
      [](KivIpmi* t, const uint8_t* a) {
        // Sixteen characters, the longest IPMI user name, and a terminating zero.
        char name[17] = {};
        (void)getUsername(t, a[0], name);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setPassword(t, a[0], text(a + 1, 7).c_str()); },
      [](KivIpmi* t, const uint8_t* a) { (void)validateUser(t, a[0], text(a + 1, 3).c_str(), text(a + 4, 4).c_str()); },
      USET(setUserState),
      UGET(getUserState, uint32_t),
      USET(setUserIpmiSolState),
      UGET(getUserIpmiSolState, uint32_t),
      GET(getMaxActiveSessions, uint32_t),
      GET(getNumbActiveSessions, uint32_t),
      // serial channel
      [](KivIpmi* t, const uint8_t* a) {
        uint8_t out[64];
        (void)getSerialCfgParam(t->pPrivateData, a[0], a[1], a[2], uint8_t(a[3] % 60), out);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setSerialCfgParam(t->pPrivateData, a[0], uint8_t(a[1] % 8), a + 2); },
      [](KivIpmi* t, const uint8_t* a) { (void)setSerialChanPrivLimit(t, a[0]); },
      GET(getSerialChanPrivLimit, uint32_t),
      SET(setSerialEchoCtrlState),
      GET(getSerialEchoCtrlState, uint32_t),
      SET(setSerialHandshakeState),
      GET(getSerialHandshakeState, uint32_t),
      SET(setSerialLineEditState),
      GET(getSerialLineEditState, uint32_t),
      SET(setSerialBaudRate),
      GET(getSerialBaudRate, uint32_t),
      SET(setSerialConnectMode),
      GET(getSerialConnectMode, uint32_t),
      SET(setSerialDelBkspState),
      GET(getSerialDelBkspState, uint32_t),
      SET(setSerialFlowCtrl),
      GET(getSerialFlowCtrl, uint32_t),
      SET(setSerialInputNewLineSeq),
      GET(getSerialInputNewLineSeq, uint32_t),
      SET(setSerialNewLineSeq),
      GET(getSerialNewLineSeq, uint32_t),
      // serial over LAN
      [](KivIpmi* t, const uint8_t* a) {
        uint8_t out[64];
        (void)getSolCfgParam(t->pPrivateData, a[0], a[1], a[2], uint8_t(a[3] % 60), out);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setSolCfgParam(t->pPrivateData, a[0], uint8_t(a[1] % 8), a + 2); },
      SET(setSolState),
      GET(getSolState, uint32_t),
      SET(setSolAccumInterval),
      GET(getSolAccumInterval, uint8_t),
      SET(setSolBaudRate),
      GET(getSolBaudRate, uint32_t),
      SET(setSolMinReqPriv),
      GET(getSolMinReqPriv, uint32_t),
      SET(setSolSendThld),
      GET(getSolSendThld, uint8_t),
      // event filters and alerts
      SET(setPetState),
      GET(getPetState, uint32_t),
      [](KivIpmi* t, const uint8_t* a) {
        uint8_t e[20];
        (void)getPefTblEntry(t, a[0], e);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setPefTblEntryAction(t, a[0], a[1]); },
      UGET(getPefTblEntryAction, uint32_t),
      USET(setPefTblEntryState),
      UGET(getPefTblEntryState, uint32_t),
      USET(setPefAlertPolicyTblEntryState),
      UGET(getPefAlertPolicyTblEntryState, uint32_t),
      [](KivIpmi* t, const uint8_t* a) { (void)initiatePetAlertImmed(t, a[0], a[1]); },
      [](KivIpmi* t, const uint8_t* a) { (void)setLanPetCommunityName(t, text(a, 8).c_str()); },
      [](KivIpmi* t, const uint8_t*) {
        // Room for the 18 characters of an IPMI community string and a terminating zero.
        char c[19] = {};
        (void)getLanPetCommunityName(t, c);
      },
      [](KivIpmi* t, const uint8_t* a) { (void)setPetAlertDest(t, a[0], a + 1); },
      [](KivIpmi* t, const uint8_t* a) {
        uint8_t v[4];
        (void)getPetAlertDest(t, a[0], v);
      },
      [](KivIpmi* t, const uint8_t* a) {
        uint8_t e[20];
        // Zeroed first, because the entry read below fills only the bytes from index 1 on and byte
        // 0 would otherwise be undefined.
        PefFilterRecord r{};
        // The entry buffer has no initial value, so it is copied and named only after a read that
        // reports success.
        if (getPefTblEntry(t, a[0], e) == KIV_IPMI_SUCCESS) {
          // The 20 bytes of the entry land at indexes 1 to 20 of the record, one past its start.
          std::memcpy(r.bytes + 1, e, 20);
          (void)CPDCGetPEFName(&r);
        }
      },
      // SEL and SDR
      GET(getNumbOfSdrEntries, uint16_t),
      GET(getFirstSdrRecordNum, uint16_t),
      [](KivIpmi* t, const uint8_t* a) {
        SDRRecord r;
        // Only the low 16 bits of the arguments count, so bytes 05 00 start at index 5. Any start
        // is allowed, including those beyond the repository.
        uint16_t next = uint16_t(u32(a));
        // Each successful read replaces the index with the following one, and the next round asks
        // for that. The limit of four ends the chain even when the scripted answers keep
        // succeeding or lead back to the same index.
        for (int i = 0; i < 4 && getSdr(t, next, &r, &next) == KIV_IPMI_SUCCESS; ++i) {
        }
      },
      GET(getSelTime, uint32_t),
      GET(getNumbOfSelEntries, uint16_t),
      GET(getFirstSelRecordID, uint16_t),
      [](KivIpmi* t, const uint8_t* a) {
        SELEntry e;
        uint16_t next = uint16_t(u32(a));
        // The same chain as for SDR records. The text conversion sits inside the loop, so it sees
        // only entries that a successful read has filled, though their content is still whatever
        // the input supplied.
        for (int i = 0; i < 4 && getSel(t, next, &e, &next) == KIV_IPMI_SUCCESS; ++i) {
          char description[256], date[64];
          uint8_t severity = 0;
          (void)convertSelToString(t, &e, description, sizeof description, date, sizeof date, &severity);
        }
      },
      [](KivIpmi* t, const uint8_t*) { (void)clearSel(t); },
      [](KivIpmi* t, const uint8_t*) {
        void* r = getFirstSDR(nullptr);
        // Each record is passed back to get its successor, so the old pointer is not used again
        // after the call. The walk ends at a null or after eight steps; in the second case the
        // last record is not handed back, which also exercises a walk left in the middle.
        for (int i = 0; i < 8 && r; ++i) r = getNextSDR(r, nullptr);
        (void)t;
      },
      // the command middleware's pass-through
      [](KivIpmi*, const uint8_t*) { (void)KivMwCheckAvail(); },
      [](KivIpmi*, const uint8_t* a) {
        // Allocated once and reused by later inputs, so a large reply buffer is not set up on each
        // run. It still holds the previous reply when the command starts.
        static std::vector<char> reply(KIV_MW_REPLY_BUFFER_SIZE);
        (void)KivMwProcessCmd(text(a, 8).c_str(), reply.data());
      },
      [](KivIpmi*, const uint8_t* a) {
        // The eight argument bytes serve as the data to send, and the first of them is also passed
        // as the second argument.
        uint32_t unused = 0;
        (void)KcsPtSendFile(a, a[0], 8, &unused);
      },
      [](KivIpmi*, const uint8_t* a) {
        // Sizes run from 1 to 255 * 64 + 1 = 16321 bytes. The extra byte keeps the vector from
        // being empty when the argument is 0, so data() points at real storage.
        std::vector<uint8_t> buffer(size_t(a[1]) * 64 + 1);
        uint32_t unused = 0;
        (void)KcsPtReceiveFile(buffer.data(), a[0], uint32_t(buffer.size()), &unused);
      },
  };
  return all;
}

#undef GET
#undef SET
#undef UGET
#undef USET

}  // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages of the layer go to the standard output: away with them; the
  // standard error stays the fuzzer's.
  fuzzkit::quietStdout();
  return 0;
}

// A new table is started for each input and torn down on return, so an operation does not depend
// on a table left by an earlier input. The first byte picks the operation, the next eight are its
// arguments, and the rest feeds the start and then the operation, in that order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const std::vector<Op>& all = ops();
  // The start's readiness read comes first among the answers.
  FuzzTable table(data + 9, size - 9);
  // The start consumes answers from the input as well and can fail on them; then there is no
  // operation to run. A first byte of 0 selects the LAN parameter read at the head of the list.
  if (table.started()) all[data[0] % all.size()](table.get(), data + 1);
  return 0;
}
