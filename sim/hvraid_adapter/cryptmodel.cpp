// The simulated adapter's encryption, tiering and PHY requests, decoded here
// from the request block bytes independently of the library.
#include "cryptmodel.h"

#include <cstring>

#include "common/byteorder.h"

namespace hvsim {

namespace {

using Records = std::vector<std::pair<uint16_t, std::vector<uint8_t>>>;

// Answers encryption, tiering and PHY requests from a CryptModel, which holds both preset replies
// and the raw bytes received. The handler from attachCryptModel tries scripted replies, the
// information record and cryptHandler in that order, and gives what is left to diskHandler. Stored
// lists pass through keyed and listOf to listReply, with the position in the list serving as the
// entry's id. The boolean from cryptHandler says only whether the request was recognised; a failed
// request also returns true, with the failure in the reply's status.
Records keyed(const std::vector<std::vector<uint8_t>>& list) {
  Records r;
  for (size_t i = 0; i < list.size(); ++i) r.push_back({uint16_t(i), list[i]});
  return r;
}

// Needs a node with a disk model, since listReply takes its paging overrides from there.
Reply listOf(const Request& q, Node& n, const CryptModel& m, uint32_t entrySize, const Records& recs) {
  Reply r = listReply(q, *n.model, entrySize, recs);
  // Only the count in the header is changed, not the entries, so the reply can claim more than it
  // carries. Fixed replies have no header to change.
  if (m.oversizeReturned >= 0 && q.cdb[15] == 1 && r.data.size() >= 16)
    wire::putLe16(&r.data[6], uint16_t(m.oversizeReturned));
  return r;
}

// The data of a list request after its header (paged) or all of it (fixed).
std::vector<uint8_t> listBody(const Request& q) {
  if (q.cdb[15] == 1 && q.data.size() >= 16) return std::vector<uint8_t>(q.data.begin() + 16, q.data.end());
  return q.data;
}

Reply echo(const Request& q) {
  Reply r;
  r.data = q.data;
  return r;
}

}  // namespace

bool cryptHandler(Node& n, CryptModel& m, const Request& q, Reply* out) {
  Reply& r = *out;
  // Clears what the caller passed in, so even an unrecognised request leaves an empty reply.
  r = Reply();
  uint16_t key = uint16_t(q.cdb[0] << 8 | q.cdb[1]);
  switch (key) {
    case 0xF700:
      r.data = m.entryInfo;
      return true;
    case 0xF701:
      // The first byte is the port, and a new record replaces the old one. A short block gets
      // status 9 and stores nothing.
      if (q.data.size() >= 40)
        m.links[q.data[0]] = std::vector<uint8_t>(q.data.begin(), q.data.begin() + 40);
      else
        r.status = 9;
      return true;
    case 0xF702:
      // The request is logged even when the port has no link to erase.
      m.clearedLinks.push_back(q.cdb[2]);
      m.links.erase(q.cdb[2]);
      return true;
    case 0xF704:
      if (q.data.size() >= 8)
        m.portSettings[q.data[0]] = std::vector<uint8_t>(q.data.begin(), q.data.begin() + 8);
      else
        r.status = 9;
      return true;
    case 0xF705:
      r = listOf(q, n, m, 72, keyed(m.entries));
      return true;
    case 0xF706:
    case 0xF708:
      m.received.push_back(q.data);
      return true;
    case 0xF707:
      m.received.push_back(q.data);
      r = echo(q);
      // Byte 71 is the last of the 72-byte record. The mark goes into the reply only; the copy in
      // received stays as sent.
      if (r.data.size() >= 72) r.data[71] = m.verifyMark;
      return true;
    case 0xF709:
      r = listOf(q, n, m, 8, keyed(m.portInfo));
      return true;
    case 0xF70A:
      r = listOf(q, n, m, 8, keyed(m.entrySlots));
      return true;
    case 0xF30D:
      m.received.push_back(q.data);
      return true;
    case 0xF200: {
      r = diskHandler(n, q);
      if (m.blockFlags.empty()) return true;
      size_t at = q.cdb[15] == 1 ? 16 : 0;
      // The header's count can be set higher than the data holds, so the loop also checks each
      // 32-byte record against the reply's size.
      uint32_t count = at ? wire::getLe16(&r.data[6]) : uint32_t(r.data.size() / 32);
      for (uint32_t i = 0; i < count && at + size_t(i + 1) * 32 <= r.data.size(); ++i) {
        uint8_t* b = &r.data[at + size_t(i) * 32];
        auto f = m.blockFlags.find(wire::getLe16(b));
        if (f != m.blockFlags.end()) wire::putLe16(b + 4, f->second);
      }
      return true;
    }
    // tiering
    case 0xF135:
      if (q.data.size() >= 24) m.segments.push_back(std::vector<uint8_t>(q.data.begin(), q.data.begin() + 24));
      return true;
    case 0xF136:
      r = listOf(q, n, m, 24, keyed(m.segments));
      return true;
    case 0xF137:
      m.removedSegments.push_back(wire::getLe16(&q.cdb[2]));
      return true;
    case 0xF139:
      if (q.data.size() >= 8) m.vdLinks.push_back(std::vector<uint8_t>(q.data.begin(), q.data.begin() + 8));
      return true;
    case 0xF138:
      r = listOf(q, n, m, 8, keyed(m.vdLinks));
      return true;
    case 0xF131:
      r.data = m.freeSize;
      return true;
    case 0xF132: {
      // bytes 4-5 the count high byte first, 6-7 the table id low byte first
      uint16_t table = wire::getLe16(&q.cdb[6]);
      uint16_t count = wire::getBe16(&q.cdb[4]);
      std::vector<uint8_t> body = listBody(q);
      // Makes the stored table match the count: 3 entries give 48 bytes, with missing ones zero
      // and surplus bytes cut off.
      body.resize(size_t(count) * 16, 0);
      m.fsTables[table] = body;
      r = echo(q);
      if (r.data.size() >= 16 && q.cdb[15] == 1) wire::putLe16(&r.data[6], count);
      return true;
    }
    case 0xF134: {
      auto t = m.tableInfo.find(wire::getLe16(&q.cdb[2]));
      if (t == m.tableInfo.end()) {
        r.status = 55;
        return true;
      }
      r.data = t->second;
      return true;
    }
    case 0xF133:
      m.removedTables.push_back(wire::getLe16(&q.cdb[2]));
      return true;
    default:
      break;
  }
  if (q.cdb[0] == 0xD2) {
    // Logged before the subcode is examined, so refused requests appear here too.
    m.phyCdbs.push_back(std::vector<uint8_t>(q.cdb, q.cdb + 16));
    // PHY in the high byte, selector in the low one: bytes 03 01 give 0x0301. Subcodes 0x04 and
    // 0x05 share this key, so a setting is read back under the pair it was written with.
    uint16_t cfg = uint16_t(q.cdb[2] << 8 | q.cdb[3]);
    switch (q.cdb[1]) {
      case 0x01:
      case 0x03:
        return true;
      case 0x02:  // status: byte 0 the PHY, byte 1 the selector, the rest a pattern
        r.data.assign(24, 0xC3);
        r.data[0] = q.cdb[2];
        r.data[1] = q.cdb[3];
        return true;
      case 0x04:
        if (q.data.size() < 8) {
          r.status = 9;
          return true;
        }
        m.phyConfig[cfg] = std::vector<uint8_t>(q.data.begin(), q.data.begin() + 8);
        return true;
      case 0x05: {
        auto c = m.phyConfig.find(cfg);
        // A pair that was never set reads as eight zero bytes, not as an error.
        r.data = c == m.phyConfig.end() ? std::vector<uint8_t>(8, 0) : c->second;
        return true;
      }
      default:
        r.status = 19;
        return true;
    }
  }
  return false;
}

void attachCryptModel(const std::shared_ptr<Node>& n, const std::shared_ptr<CryptModel>& m) {
  // A plain pointer is enough because the node owns the handler; a shared one would make the node
  // keep itself alive.
  Node* node = n.get();
  n->handler = [node, m](const Request& q) {
    Reply r;
    uint16_t key = uint16_t(q.cdb[0] << 8 | q.cdb[1]);
    if (auto it = node->scripted.find(key); it != node->scripted.end()) return it->second;
    if (key == 0xF001) {
      r.status = node->infoStatus;
      r.data = node->info;
      return r;
    }
    if (cryptHandler(*node, *m, q, &r)) return r;
    return diskHandler(*node, q);
  };
}

}  // namespace hvsim
