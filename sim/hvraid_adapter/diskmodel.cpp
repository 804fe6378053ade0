// The simulated adapter's disk model: list requests (paged with the header,
// fixed without), disk records, RAID status, configurations, encryption
// ports, virtual disks, blocks, the SSD log dialogue and time stamps.
#include <cstring>

#include "common/byteorder.h"
#include "simadapter.h"

namespace hvsim {

namespace {

// Answers requests from a DiskModel by packing its disks, virtual disks and blocks into fixed-size
// records with numbers low byte first. For a list request diskHandler builds every record, keyed
// by id, and listReply then cuts out the part asked for. Some requests change the model:
// configuration and time stamps are stored, while SSD states and events are used up, so the same
// request can get a different answer next time. diskHandler uses n.model without a check, so its
// callers must make sure there is one.
std::vector<uint8_t> hdRecord(const SimDisk& d) {
  std::vector<uint8_t> r(248, 0);
  r[4] = d.port;
  wire::putLe16(&r[36], d.id);
  r[38] = d.present ? 1 : 0;
  r[66] = uint8_t((d.hiddenFlag ? 0x20 : 0) | (d.unusable ? 0x08 : 0));
  r[70] = d.kind;
  r[71] = d.hiddenState ? 13 : 0;
  // Padded with spaces to 20 characters and without a terminator; a longer serial is cut.
  for (size_t i = 0; i < 20; ++i) r[116 + i] = uint8_t(i < d.serial.size() ? d.serial[i] : ' ');
  wire::putLe64(&r[144], d.blocks);
  wire::putLe32(&r[164], d.blockSize);
  r[169] = 0xFF;
  r[184] = d.ssd ? 1 : 0;
  return r;
}

std::vector<uint8_t> ldRecord(const SimVD& v) {
  std::vector<uint8_t> r(312, 0);
  wire::putLe16(&r[0], v.id);
  r[2] = v.state;
  r[3] = v.subState;
  wire::putLe16(&r[4], v.stripe);
  r[6] = v.level;
  r[7] = v.members;
  std::memcpy(&r[9], v.guid, 8);
  r[19] = uint8_t(v.blocks.size());
  wire::putLe64(&r[24], v.size);
  // Unused slots are 0, which is also a valid block id, so a reader has to go by the count in byte
  // 19.
  for (size_t i = 0; i < 128; ++i) wire::putLe16(&r[48 + 2 * i], i < v.blocks.size() ? v.blocks[i] : 0);
  wire::putLe32(&r[308], v.blockSize);
  return r;
}

std::vector<uint8_t> blockRecord(const SimBlock& b) {
  std::vector<uint8_t> r(32, 0);
  wire::putLe16(&r[0], b.id);
  wire::putLe16(&r[2], b.disk);
  wire::putLe16(&r[4], b.empty ? 0 : 1);
  wire::putLe16(&r[6], b.vd);
  wire::putLe16(&r[10], b.sector);
  wire::putLe32(&r[12], b.amount);
  wire::putLe64(&r[16], b.position);
  wire::putLe64(&r[24], b.size);
  return r;
}

}  // namespace

// Answers a list request from records keyed by id.
Reply listReply(const Request& q, DiskModel& m, uint32_t entrySize,
                const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& records) {
  Reply r;
  bool paged = q.cdb[15] == 1;
  uint8_t type = 1;
  uint32_t start = 0, count = 0;
  // The paged form carries a 16-byte header with the type in byte 1, the start in bytes 2-3 and
  // the count in bytes 4-5. Less than a header is refused with status 163.
  if (paged) {
    if (q.data.size() < 16) {
      r.status = 163;
      return r;
    }
    type = q.data[1];
    start = wire::getLe16(&q.data[2]);
    count = wire::getLe16(&q.data[4]);
  } else {
    // Without a header the room in the buffer sets the count: 496 bytes for 248-byte entries ask
    // for 2.
    count = uint32_t(q.data.size() / entrySize);
    // 0xFF means from the beginning. Another value is a position when there is room for several
    // entries but an id when there is room for one: 3 with 496 bytes gives positions 3 and 4, with
    // 248 bytes the disk with id 3.
    if (q.cdb[2] != 0xFF) {
      start = q.cdb[2];
      if (count == 1) type = 2;
    }
  }
  std::vector<uint8_t> out;
  uint32_t n = 0;
  uint16_t next = 0xFFFF;
  if (type == 2) {
    // Here start is an id, and the first record with it is taken.
    for (auto& rec : records)
      if (rec.first == start) {
        out.insert(out.end(), rec.second.begin(), rec.second.end());
        n = 1;
        break;
      }
    if (!n) r.status = 55;
  } else {
    for (uint32_t i = start; i < records.size() && n < count; ++i, ++n)
      out.insert(out.end(), records[i].second.begin(), records[i].second.end());
    // Tells the caller where to go on, or 0xFFFF at the end. With 10 records, start 4 and count 4
    // give next 8; from 8 only two are left and next is 0xFFFF.
    if (start + n < records.size()) next = uint16_t(start + n);
  }
  // Forces the same next position on every reply, so a caller that follows it does not reach an
  // end.
  if (m.repeatNext >= 0) next = uint16_t(m.repeatNext);
  // The reply has the full requested size whatever was found, with zeros after the last record.
  // This counts entries only, so the header must be added afterwards.
  out.resize(size_t(count) * entrySize, 0);
  if (paged) {
    // The header is the request's own with the returned count and next position written over it.
    std::vector<uint8_t> h(q.data.begin(), q.data.begin() + 16);
    wire::putLe16(&h[6], uint16_t(m.oversizeReturned >= 0 ? m.oversizeReturned : n));
    wire::putLe16(&h[8], next);
    out.insert(out.begin(), h.begin(), h.end());
  }
  r.data = out;
  return r;
}

Reply diskHandler(Node& n, const Request& q) {
  DiskModel& m = *n.model;
  uint16_t key = uint16_t(q.cdb[0] << 8 | q.cdb[1]);
  Reply r;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> recs;
  switch (key) {
    case 0xF002:
      r.data.assign(m.config, m.config + 64);
      // Byte 0 returns the value from the request, not the stored one.
      r.data[0] = q.cdb[2];
      return r;
    case 0xF003:
      // Shorter data changes only the front of the configuration.
      std::memcpy(m.config, q.data.data(), std::min<size_t>(64, q.data.size()));
      return r;
    case 0xF005:
      r.data = m.bbu;
      return r;
    case 0xF006:
    case 0xF007:
    case 0xF00A:
    case 0xF00B:
      return r;
    case 0xF00E: {
      r.data.assign(16, 0);
      // The four request bytes come back inverted: 0x00000001 gives 0xFFFFFFFE.
      wire::putLe32(&r.data[8], wire::getLe32(&q.cdb[3]) ^ 0xFFFFFFFFu);
      return r;
    }
    case 0xF00F:
      return r;
    case 0xF010:
    case 0xF013:
      r.data = m.oem;
      // Cut or filled with zeros to the size of the request's data.
      r.data.resize(q.data.size());
      return r;
    case 0xF012:
      r.data = m.sensor;
      return r;
    case 0xF300:
    case 0xF309:
      for (auto& d : m.disks) recs.push_back({d.id, hdRecord(d)});
      return listReply(q, m, 248, recs);
    case 0xF303:
      for (auto& d : m.disks) {
        std::vector<uint8_t> e(8, 0);
        e[4] = d.configFlags;
        wire::putLe16(&e[6], d.id);
        recs.push_back({d.id, e});
      }
      return listReply(q, m, 8, recs);
    case 0xF10E:
      for (auto& d : m.disks) {
        // Skipped disks take no position, so a position here can mean another disk than in the
        // 0xF300 list; ids agree.
        if (!d.inRaidList) continue;
        std::vector<uint8_t> e(8, 0);
        wire::putLe16(&e[0], d.id);
        wire::putLe16(&e[2], 0x77);
        e[4] = d.raidFlags;
        recs.push_back({d.id, e});
      }
      return listReply(q, m, 8, recs);
    case 0xF703:
      for (auto& p : m.portState) {
        std::vector<uint8_t> e(8, 0);
        e[0] = p.first;
        e[1] = p.second;
        recs.push_back({p.first, e});
      }
      return listReply(q, m, 8, recs);
    case 0xF102:
      for (auto& v : m.vds) recs.push_back({v.id, ldRecord(v)});
      return listReply(q, m, 312, recs);
    case 0xF200:
      for (auto& b : m.blocks) recs.push_back({b.id, blockRecord(b)});
      return listReply(q, m, 32, recs);
    case 0xF201:
      for (auto& d : m.disks) {
        std::vector<uint8_t> e(40, 0);
        wire::putLe16(&e[0], d.id);
        e[2] = d.blockIds.empty() ? 0 : 1;
        e[3] = uint8_t(d.blockIds.size());
        // Unused slots hold 0x00FF. Only 16 ids fit, while the count in byte 3 covers all the
        // disk's blocks.
        for (size_t i = 0; i < 16; ++i) wire::putLe16(&e[8 + 2 * i], i < d.blockIds.size() ? d.blockIds[i] : 0xFF);
        recs.push_back({d.id, e});
      }
      return listReply(q, m, 40, recs);
    case 0xFC02:  // SSD: write log (command or protocol-11 data)
      if (q.data.size() >= 28 && q.data[5] == 0xA0) m.ssdCommands.push_back(wire::getLe32(&q.data[16]));
      r.data = q.data;
      return r;
    case 0xFC01: {  // SSD: read log (status, data) or SMART READ DATA
      r.data = q.data;
      if (q.data.size() >= 12 && q.data[3] == 0xD0) {
        std::memcpy(&r.data[16], m.smart.data(), std::min<size_t>(512, r.data.size() - 16));
      } else if (q.data.size() >= 56 && q.data[5] == 0xA1) {
        // Each read takes the next prepared state, and 0 is given once they run out.
        uint32_t st = m.ssdNext < m.ssdStates.size() ? m.ssdStates[m.ssdNext++] : 0;
        wire::putLe32(&r.data[16 + 32], st);
        wire::putLe32(&r.data[16 + 36], 0);
      } else if (r.data.size() > 16) {
        std::fill(r.data.begin() + 16, r.data.end(), 0xD7);
      }
      return r;
    }
    case 0xFD00:
      m.timeStamps.push_back(q.data);
      return r;
    case 0xF400: {
      ++m.eventRequests;
      r.data.assign(388, 0);
      size_t n = 0, at = 4;
      // Events are packed from byte 4 on, at most six and within 388 bytes. One that does not fit
      // stays queued for the next request.
      while (n < 6 && !m.events.empty() && at + m.events.front().size() <= 388) {
        std::memcpy(&r.data[at], m.events.front().data(), m.events.front().size());
        at += m.events.front().size();
        // With endlessEvents the front event stays, so it is repeated until the reply is full.
        if (!m.endlessEvents) m.events.erase(m.events.begin());
        ++n;
      }
      r.data[0] = uint8_t(n);
      return r;
    }
    case 0xFB00:
    case 0xFB01:
      r.data = q.data;
      if (r.data.size() > 20) r.data[20] = 0xAA;
      return r;
    case 0xF500:
    case 0xF502:
    case 0xF501:
    case 0xF503:
    case 0xF506:
    case 0xF509:
      r.data = q.data;
      // The changed last byte distinguishes the reply from a plain copy of the request.
      if (!r.data.empty()) r.data.back() = 0x5E;
      return r;
    default:
      r.status = 19;
      return r;
  }
}

}  // namespace hvsim
