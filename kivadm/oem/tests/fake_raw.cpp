/*
 * Answers raw IPMI requests for tests without a controller. Table points the entry table and the
 * readiness slot at the two local functions; code under test calls through them, and command()
 * logs the request, asks the responder for a Reply and copies it into the response. Without a
 * responder the answer is completion code 0xC1. Test and double share the one Lib behind lib(), so
 * a test calls reset() to drop earlier requests and settings.
 */
#include "fake_raw.h"

#include "oem/kivpowersd.h"

#include <cstring>

namespace fakeraw {

Lib& lib() {
  static Lib l;
  return l;
}

void reset() { lib() = Lib(); }

Reply ok(const std::vector<uint8_t>& data, uint8_t cc) {
  Reply r;
  r.bytes.assign(3 + data.size(), 0);
  r.bytes[2] = cc;
  for (size_t i = 0; i < data.size(); ++i) r.bytes[3 + i] = data[i];
  return r;
}

Reply refused(uint8_t cc) { return ok({}, cc); }

std::vector<uint8_t> requestBytes(const KordiCmdBuffer& r) {
  uint32_t n = r.ReqDataLen < 40 ? r.ReqDataLen : 40;
  return std::vector<uint8_t>(r.ReqRspBuffer, r.ReqRspBuffer + n);
}

namespace {

int16_t command(KordiCmdBuffer* req, KordiCmdBuffer* rsp) {
  Lib& l = lib();
  l.requests.push_back(*req);
  Reply r = l.responder ? l.responder(*req) : refused(0xC1);
  if (!r.bytes.empty()) {
    // The first two bytes echo the request whatever the Reply held; bit 2 marks the network
    // function as a response, so 0xC0 becomes 0xC4.
    r.bytes[0] = uint8_t(req->ReqRspBuffer[0] | 4);
    if (r.bytes.size() > 1) r.bytes[1] = req->ReqRspBuffer[1];
  }
  size_t n = r.bytes.size() < 40 ? r.bytes.size() : 40;
  if (n != 0) std::memcpy(rsp->ReqRspBuffer, r.bytes.data(), n);
  // The reported length may differ from the bytes copied, so a test can announce a short or
  // overlong response; the copy itself stops at 40.
  rsp->RspDataLen = r.length >= 0 ? uint32_t(r.length) : uint32_t(r.bytes.size());
  rsp->Status = r.status;
  rsp->IoctlDataStatus = r.ioctl;
  return r.ret;
}

KivIpmiStatus ready(KivIpmi*, uint32_t* flags) {
  Lib& l = lib();
  ++l.readyCalls;
  if (flags) *flags = l.readyFlags;
  return l.readyRc;
}

}  // namespace

Table::Table() {
  kordi.QZHIPMCommand = command;
  priv.kordi = &kordi;
  table.pPrivateData = &priv;
  table.getKivStatus = ready;
  fillPowerSdOperations(&table);
}

}  // namespace fakeraw
