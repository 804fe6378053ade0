// Certificate, key, CSR and core dump transfer. None of these tokens is
// cached; the data never goes to the trace (it can be a private key or a
// keytab), only its length.
#include "oem/kivcerts.h"

#include "common/byteorder.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "oem/kivextcfg.h"
#include "oem/kivlogcache.h"
#include "oem/kivoemframe.h"

namespace {

// Every transfer, and the CSR status, asks for the readiness test.
KivIpmiStatus frame(const char* op, KivIpmi* t, const void* buffer) { return kivOemEntry(op, t, buffer, true); }

KivIpmiStatus done(const char* op, KivIpmiStatus rc) { return kivOemClose(op, rc); }

// The token's contents into the buffer: the count, the data, a zero after it.
KivIpmiStatus readInto(KivIpmi* t, uint8_t token, uint8_t index, uint8_t* b) {
  // Data is read straight into its place behind the count. The capacity of 65,535 leaves the
  // buffer's last byte free, so the closing zero fits even after a full answer.
  uint16_t count = 0;
  KivIpmiStatus rc =
      getKivExtCfgParam(t->pPrivateData, token, index, KIV_TRANSFER_CAPACITY, &count, b + KIV_TRANSFER_DATA);
  // The count is stored on failure too: it is 0 if the header read failed, or the number of bytes
  // copied before a chunk failed. The closing zero is added only on success.
  wire::putLe16(b, count);
  if (!rc) b[KIV_TRANSFER_DATA + count] = 0;
  return rc;
}

// The caller's first two bytes give the length, low byte first: 34 12 sends 1234h, that is 4,660
// bytes. A count above KIV_EXT_MAX_DATA is refused by setKivExtCfgParam.
KivIpmiStatus writeFrom(KivIpmi* t, uint8_t token, uint8_t index, const uint8_t* b) {
  uint16_t count = wire::getLe16(b);
  TRACE_DEBUG("Transfer of %u bytes to token 0x%02X index %u\n", count, token, index);
  return setKivExtCfgParam(t->pPrivateData, token, index, 1, 1, count, b + KIV_TRANSFER_DATA);
}

// Describes one transfer as data, so that a single routine serves certificates, keys, the keytab
// and the core dump in both directions.
struct Transfer {
  const char* op;
  uint8_t token, index;
  bool write;
  bool userIndex;  // index from the buffer's last byte u: u, or u + 16 when index is 16
};

KivIpmiStatus transfer(const Transfer& x, KivIpmi* t, uint8_t* b) {
  KivIpmiStatus rc = frame(x.op, t, b);
  if (rc) return done(x.op, rc);
  // For user 3 the certificate is index 3 and the CA certificate index 19. The user number must be
  // taken before the transfer, because the zero after a full-length answer overwrites that byte.
  uint8_t index = x.userIndex ? uint8_t(b[KIV_TRANSFER_LAST] + x.index) : x.index;
  rc = x.write ? writeFrom(t, x.token, index, b) : readInto(t, x.token, index, b);
  return done(x.op, rc);
}

constexpr Transfer kCoredump{"getKivCoredump", KIV_TOKEN_LOG, 2, false, false};
constexpr Transfer kCsr{"getKivCsr", KIV_TOKEN_CERTIFICATES, 3, false, false};
// Reading and writing the server certificate use the same token and index as kSetServerCert; only
// the write flag differs. The view has an index of its own.
constexpr Transfer kServerCert{"getKivServerCert", KIV_TOKEN_CERTIFICATES, 1, false, false};
constexpr Transfer kServerCertView{"getKivServerCertView", KIV_TOKEN_CERTIFICATES, 5, false, false};
constexpr Transfer kSetServerCert{"setKivServerCert", KIV_TOKEN_CERTIFICATES, 1, true, false};
constexpr Transfer kSetServerKey{"setKivServerKey", KIV_TOKEN_CERTIFICATES, 7, true, false};
constexpr Transfer kSetUserCert{"setKivUserCert", KIV_TOKEN_USER_CERTIFICATES, 0, true, true};
constexpr Transfer kSetUserCaCert{"setKivUserCaCert", KIV_TOKEN_USER_CERTIFICATES, 16, true, true};
constexpr Transfer kUserCertView{"getKivUserCertView", KIV_TOKEN_USER_CERTIFICATES, 0, false, true};
constexpr Transfer kUserCaCertView{"getKivUserCaCertView", KIV_TOKEN_USER_CERTIFICATES, 16, false, true};
constexpr Transfer kCaCert{"getKivCaCert", KIV_TOKEN_CERTIFICATES, 2, false, false};
constexpr Transfer kCaCertView{"getKivCaCertView", KIV_TOKEN_CERTIFICATES, 6, false, false};
constexpr Transfer kSetCaCert{"setKivCaCert", KIV_TOKEN_CERTIFICATES, 2, true, false};
constexpr Transfer kSetKeytab{"setKrbKeytab", KIV_TOKEN_CERTIFICATES, 9, true, false};

// Two wrappers are needed because the slots differ in parameter type: this one takes a
// FileTransferBuffer, onUserBuffer a byte pointer. Both treat the memory as the same raw layout.
template <const Transfer& X>
KivIpmiStatus onBuffer(KivIpmi* t, FileTransferBuffer* b) {
  return transfer(X, t, reinterpret_cast<uint8_t*>(b));
}
template <const Transfer& X>
KivIpmiStatus onUserBuffer(KivIpmi* t, uint8_t* b) {
  return transfer(X, t, b);
}

// The controller's answer is one byte, widened to 32 bits for the caller. The local byte keeps
// *status unchanged on failure, and an answer without data yields 0.
KivIpmiStatus getKivCsrStatus(KivIpmi* t, uint32_t* status) {
  const char* op = "getKivCsrStatus";
  KivIpmiStatus rc = frame(op, t, status);
  if (rc) return done(op, rc);
  uint8_t byte = 0;
  uint16_t got = 0;
  rc = getKivExtCfgParam(t->pPrivateData, KIV_TOKEN_CERTIFICATES, 4, 1, &got, &byte);
  if (!rc) *status = byte;
  return done(op, rc);
}

}  // namespace

// The user slots must get onUserBuffer and the other transfers onBuffer, matching the entries
// whose index depends on the buffer's last byte.
void fillCertificateOperations(KivIpmi* t) {
  t->getKivCoredump = onBuffer<kCoredump>;
  t->getKivCsr = onBuffer<kCsr>;
  t->getKivCsrStatus = getKivCsrStatus;
  t->getKivServerCert = onBuffer<kServerCert>;
  t->getKivServerCertView = onBuffer<kServerCertView>;
  t->setKivServerCert = onBuffer<kSetServerCert>;
  t->setKivServerKey = onBuffer<kSetServerKey>;
  t->setKivUserCert = onUserBuffer<kSetUserCert>;
  t->setKivUserCaCert = onUserBuffer<kSetUserCaCert>;
  t->getKivUserCertView = onUserBuffer<kUserCertView>;
  t->getKivUserCaCertView = onUserBuffer<kUserCaCertView>;
  t->getKivCaCert = onBuffer<kCaCert>;
  t->getKivCaCertView = onBuffer<kCaCertView>;
  t->setKivCaCert = onBuffer<kSetCaCert>;
  t->setKrbKeytab = onBuffer<kSetKeytab>;
}
