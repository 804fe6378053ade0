/*
 * Answers controller requests from the handler tables and journals the outcome. The typed and raw
 * roads both ask takeFault for a planned fault first; without one, dispatch runs the matching
 * handler on the session's state. Some fault kinds replace the handler's answer, others run the
 * handler and alter only what is reported. Taking a fault can use up its plan, so the order of
 * calls matters.
 */
#include "controller.h"

#include "common/byteorder.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace kivsim {

Response dispatch(State& s, const Request& req) {
  size_t n = 0;
  const Area* const* areas = areaList(n);
  for (size_t a = 0; a < n; ++a) {
    for (size_t i = 0; i < areas[a]->count; ++i) {
      const HandlerRow& row = areas[a]->rows[i];
      // The first match in area order wins, so an earlier area hides a later row with the same
      // netfn and command.
      if (row.netfn == req.netfn && row.cmd == req.cmd) {
        Response rsp;
        row.fn(s, req, rsp);
        // A failing handler may have filled in data already; an error answer carries only its
        // code.
        if (rsp.cc != 0) rsp.data.clear();
        return rsp;
      }
    }
  }
  Response rsp;
  rsp.cc = 0xC1;  // invalid command
  return rsp;
}

bool takeFault(State& s, Road road, const Request& req, Fault& fired) {
  for (size_t i = 0; i < s.faults.size(); ++i) {
    Fault& f = s.faults[i];
    if (f.road != Road::Any && f.road != road) continue;
    if (f.netfn != req.netfn || f.cmd != req.cmd) continue;
    // A negative data0 matches any request; otherwise the first data byte must exist and be equal.
    if (f.data0 >= 0 && (req.data.empty() || req.data[0] != f.data0)) continue;
    fired = f;
    // Only a positive count is used up: 2 fires twice and is then erased, while 0 stays for good.
    // The erase ends the life of f, so the plan is copied to fired beforehand.
    if (f.count > 0 && --f.count == 0) s.faults.erase(s.faults.begin() + long(i));
    return true;
  }
  return false;
}

static std::string fmt(const char* format, unsigned a, unsigned b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// With 18 data bytes and secretFrom 2, this gives two bytes in hex and then "+secret16".
static std::string shownRequest(const Bytes& data, size_t secretFrom) {
  if (secretFrom >= data.size()) return toHex(data);
  return toHex(data.data(), secretFrom) + "+secret" + std::to_string(data.size() - secretFrom);
}

TypedAnswer runTyped(Session& session, const char* entry, const Request& req, size_t secretFrom) {
  State& s = session.state();
  TypedAnswer ans;
  Fault f;
  std::string note;
  if (takeFault(s, Road::Typed, req, f)) {
    note = " fault=" + f.toText();
    switch (f.kind) {
      case FaultKind::Timeout:
        // The handler does not run here, so the timed-out command changes no state.
        ans.status = f.value ? f.value : kStatusTimeout;
        break;
      case FaultKind::Status:
        ans.status = f.value;
        break;
      case FaultKind::Stop: {
        // The process halts here until it is continued from outside; only then does the handler
        // run.
        raise(SIGSTOP);
        Response rsp = dispatch(s, req);
        ans.status = statusOfCc(rsp.cc);
        if (rsp.cc == 0) ans.data = rsp.data;
        break;
      }
      default:
        ans.status = statusOfCc(uint8_t(f.value ? f.value : 0xFF));
        break;
    }
  } else {
    Response rsp = dispatch(s, req);
    ans.status = statusOfCc(rsp.cc);
    if (rsp.cc == 0) ans.data = rsp.data;
  }
  char st[16];
  std::snprintf(st, sizeof st, "%X", ans.status);
  session.journal(std::string("typed ") + entry + fmt(" netfn=%02X cmd=%02X", req.netfn, req.cmd) +
                  " req=" + shownRequest(req.data, secretFrom) + " status=" + st + " rsp=" + toHex(ans.data) + note);
  return ans;
}

void journalTypedRefusal(Session& session, const char* entry, uint32_t status, const std::string& why) {
  char st[16];
  std::snprintf(st, sizeof st, "%X", status);
  session.journal(std::string("typed ") + entry + " refused status=" + st + " " + why);
}

int runRaw(Session& session, const KordiCmdBuffer* req, KordiCmdBuffer* rsp) {
  State& s = session.state();
  char head[160];
  if (!req || !rsp) {
    session.journal("raw refused: null record");
    return 0;
  }
  uint32_t reqLen = req->ReqDataLen;
  std::snprintf(head, sizeof head, "raw type=%u rssa=%02X chan=%u reqlen=%u rsplen=%u", req->ReqType, req->RsSA,
                req->ChannelNumber, reqLen, req->RspDataLen);
  Request r;
  // Clamped so that a refused request with a bad length can still be decoded for the journal
  // without reading past the buffer.
  uint32_t shown = reqLen < 2 ? 0 : (reqLen > uint32_t(KORDI_BUFFER_SIZE) ? uint32_t(KORDI_BUFFER_SIZE) : reqLen);
  if (shown >= 2) {
    r.netfn = uint8_t(req->ReqRspBuffer[0] >> 2);
    r.cmd = req->ReqRspBuffer[1];
    r.data.assign(req->ReqRspBuffer + 2, req->ReqRspBuffer + shown);
  }
  // The fixed values every client must send.
  std::string refused;
  if (req->ReqType != KORDI_REQ_TYPE)
    refused = "request type";
  else if (req->RsSA != KORDI_BMC_RSSA)
    refused = "responder address";
  else if (req->ChannelNumber != 0)
    refused = "channel";
  else if (req->Reserved2 != 0)
    refused = "reserved field";
  else if (reqLen < 2 || reqLen > KORDI_BUFFER_SIZE)
    refused = "request length";
  else if ((req->ReqRspBuffer[0] & 3) != 0)
    refused = "LUN";

  Response out;
  std::string note;
  Fault f;
  uint32_t ioctl = 0, status = 0;
  int ret = 1;
  bool lengthSet = false;
  uint32_t lengthValue = 0;
  if (!refused.empty()) {
    // A refused request still returns 1 with a filled response record; only a null record or a
    // transport fault returns 0.
    out.cc = 0xCC;
    note = " refused=" + refused;
  } else if (takeFault(s, Road::Raw, r, f)) {
    note = " fault=" + f.toText();
    switch (f.kind) {
      case FaultKind::Timeout:
        out.cc = 0xC3;
        break;
      case FaultKind::Cc:
        out.cc = uint8_t(f.value);
        break;
      case FaultKind::Status:
        status = f.value;
        // The handler still runs and its changes stay, although the caller sees a failing status.
        out = dispatch(s, r);
        break;
      case FaultKind::Ioctl:
        ioctl = f.value;
        out = dispatch(s, r);
        break;
      case FaultKind::Transport:
        // The handler is skipped and the caller's response record is left untouched.
        ret = 0;
        break;
      case FaultKind::Length:
        out = dispatch(s, r);
        lengthSet = true;
        lengthValue = f.value;
        break;
      case FaultKind::Stop:
        raise(SIGSTOP);
        out = dispatch(s, r);
        break;
    }
  } else {
    out = dispatch(s, r);
  }
  uint32_t recv = 0;
  if (ret) {
    // The response record: netfn byte of the response, command, completion
    // code, data; as much as the 40-byte buffer holds.
    std::memset(rsp->ReqRspBuffer, 0, sizeof rsp->ReqRspBuffer);
    wire::Writer w(rsp->ReqRspBuffer, sizeof rsp->ReqRspBuffer);
    // The response netfn is the request's with its low bit set, moved above the LUN bits: 06h
    // becomes 07h and is sent as 1Ch.
    w.u8(uint8_t(((r.netfn | 1) << 2) & 0xFF)).u8(r.cmd).u8(out.cc);
    size_t n = out.data.size() > KORDI_BUFFER_SIZE - 3 ? KORDI_BUFFER_SIZE - 3 : out.data.size();
    w.bytes(out.data.data(), n);
    recv = uint32_t(3 + n);
    // Only the reported length is changed; the buffer keeps the real answer.
    if (lengthSet) recv = lengthValue;
    rsp->IoctlDataStatus = ioctl;
    rsp->Status = status;
    rsp->RspDataLen = recv;
  }
  char tail[96];
  std::snprintf(tail, sizeof tail, " netfn=%02X cmd=%02X ret=%d cc=%02X recv=%u", r.netfn, r.cmd, ret, out.cc, recv);
  session.journal(std::string(head) + tail + " req=" + toHex(r.data) + " rsp=" + toHex(out.data) + note);
  return ret;
}

}  // namespace kivsim
