// The simulated adapter's arrays, answered from an ArrayModel over the
// node's disk model. Records are built and read here with this simulator's
// own layouts of the adapter's formats.
#include "arraymodel.h"

#include <algorithm>
#include <cstring>

#include "common/byteorder.h"

namespace hvsim {

namespace {

using Records = std::vector<std::pair<uint16_t, std::vector<uint8_t>>>;

// Answers requests about disk groups, virtual disks, spares and SMART data by changing an
// ArrayModel and the node's DiskModel together. attachArray installs a handler that passes
// requests to answer, which chooses a case by the first two command bytes and leaves codes it does
// not list to diskHandler. A virtual disk is described in several places at once (its own record,
// its blocks, the disks' blockIds, the group's vds), so creation and deletion go through helpers
// that update them all. Paged and fixed list replies are both shaped by listReply. The three flag
// bits here mark a disk as taken; a disk with none of them is free.
constexpr uint8_t kMember = 0x02, kGlobalSpare = 0x04, kGroupSpare = 0x40;

// The result points into m.disks and holds only until that vector changes. An unknown id gives
// null.
SimDisk* diskOf(DiskModel& m, uint16_t id) {
  for (auto& d : m.disks)
    if (d.id == id) return &d;
  return nullptr;
}

// The result points into a.groups, so adding or erasing a group makes it stale.
SimGroup* groupOf(ArrayModel& a, uint16_t id) {
  for (auto& g : a.groups)
    if (g.id == id) return &g;
  return nullptr;
}

// Gives the number of disks whose space counts towards capacity: four disks at level 0x10 give 2,
// six at 0x50 give 4, and six at 0x06 with parity 2 give 4. The result is at least 1, so too few
// disks neither wrap the unsigned subtraction nor give a zero size.
unsigned dataDisks(uint8_t level, unsigned n, unsigned parity) {
  switch (level) {
    case 0x01:
    case 0x10:
    case 0x11:
      return n / 2 ? n / 2 : 1;
    case 0x05:
      return n > 1 ? n - 1 : 1;
    case 0x50:
      return n > 2 ? n - 2 : 1;
    case 0x06:
    case 0x60:
      return n > parity ? n - parity : 1;
    default:
      return n ? n : 1;
  }
}

// Reading stops at a zero byte, at the field width or at the end of the data, so a name that fills
// all 16 bytes needs no terminator.
std::string textAt(const std::vector<uint8_t>& d, size_t at, size_t width) {
  std::string s;
  for (size_t i = 0; i < width && at + i < d.size() && d[at + i]; ++i) s += char(d[at + i]);
  return s;
}

// A new group over members; false when a member is missing or not free.
bool makeGroup(DiskModel& m, ArrayModel& a, uint8_t level, uint8_t parity, uint16_t stripe, uint64_t size,
               const std::vector<uint16_t>& members, const std::string& name, SimGroup** out) {
  // Starts at the maximum so that the first member sets it. The smallest member limits the others:
  // disks of 1000, 900 and 1000 blocks at level 0x05 give 900 * 2 = 1800 blocks.
  uint64_t smallest = UINT64_MAX;
  uint32_t bs = 512;
  for (uint16_t id : members) {
    SimDisk* d = diskOf(m, id);
    // Refusal happens before anything is changed, so a failed call leaves flags, groups and the id
    // counter as they were.
    if (!d || (d->raidFlags & (kMember | kGlobalSpare | kGroupSpare))) return false;
    smallest = std::min(smallest, d->blocks);
    bs = d->blockSize;
  }
  SimGroup g;
  g.id = a.nextGroup++;
  g.name = name;
  g.level = level;
  g.parity = parity;
  g.stripe = stripe;
  g.blockSize = bs;
  g.members = members;
  // A size in the request is used as given, and 0 asks for the full capacity. With no members,
  // smallest is still the maximum value, hence the separate 0.
  g.size = size ? size : (members.empty() ? 0 : smallest * dataDisks(level, unsigned(members.size()), parity));
  for (uint16_t id : members) diskOf(m, id)->raidFlags |= kMember;
  // The vector stores a copy, so the caller gets the address of the stored element, not of the
  // local. It is good until a.groups next changes.
  a.groups.push_back(g);
  *out = &a.groups.back();
  return true;
}

// Sums the group's virtual disks by looking their ids up in the disk model; an id that is not
// found there adds nothing.
uint64_t usedOf(const DiskModel& m, const SimGroup& g) {
  uint64_t used = 0;
  for (uint16_t v : g.vds)
    for (auto& vd : m.vds)
      if (vd.id == v) used += vd.size;
  return used;
}

// Adds a virtual disk with one block on each member of the group and returns its id. A zero stripe
// is taken from the group, and a zero size means all the space the group has left.
uint16_t makeVd(DiskModel& m, ArrayModel& a, SimGroup& g, uint8_t level, uint16_t stripe, uint64_t size,
                const std::string& name) {
  SimVD v;
  v.id = a.nextVd++;
  v.level = level;
  v.members = uint8_t(g.members.size());
  v.stripe = stripe ? stripe : g.stripe;
  // The minimum keeps the subtraction from wrapping: with a group of 1000 blocks and 1200 in use,
  // left is 0.
  uint64_t left = g.size - std::min(g.size, usedOf(m, g));
  v.size = size ? size : left;
  v.blockSize = g.blockSize;
  // The bytes follow from the id: id 2 gives 0xC0 to 0xC7. The sum is cut to one byte, so the
  // pattern repeats every 16 ids.
  for (int i = 0; i < 8; ++i) v.guid[i] = uint8_t(0xA0 + v.id * 16 + i);
  for (uint16_t disk : g.members) {
    SimBlock b;
    b.id = a.nextBlock++;
    b.disk = disk;
    b.vd = v.id;
    b.sector = uint16_t(g.blockSize);
    // An equal share, rounded down: 1000 blocks over three members give 333 each.
    b.size = v.size / std::max<size_t>(1, g.members.size());
    m.blocks.push_back(b);
    v.blocks.push_back(b.id);
    // The block is now known to the block list, the virtual disk and the disk, and deleteVd must
    // clear the same three. The lookup is not checked here; it relies on makeGroup having found
    // every member.
    diskOf(m, disk)->blockIds.push_back(b.id);
  }
  // A copy is stored, so v.blocks has to be complete before this step.
  m.vds.push_back(v);
  g.vds.push_back(v.id);
  a.vdNames[v.id] = name;
  return v.id;
}

// Removes the virtual disk with its blocks, the disks' references to them, its entry in the groups
// and its name. An unknown id changes nothing and gives false.
bool deleteVd(DiskModel& m, ArrayModel& a, uint16_t id) {
  auto it = std::find_if(m.vds.begin(), m.vds.end(), [&](const SimVD& v) { return v.id == id; });
  if (it == m.vds.end()) return false;
  for (uint16_t b : it->blocks) {
    m.blocks.erase(std::remove_if(m.blocks.begin(), m.blocks.end(), [&](const SimBlock& x) { return x.id == b; }),
                   m.blocks.end());
    for (auto& d : m.disks) d.blockIds.erase(std::remove(d.blockIds.begin(), d.blockIds.end(), b), d.blockIds.end());
  }
  // The loop above reads the block ids through this iterator, so the erase has to follow it.
  m.vds.erase(it);
  for (auto& g : a.groups) g.vds.erase(std::remove(g.vds.begin(), g.vds.end(), id), g.vds.end());
  a.vdNames.erase(id);
  return true;
}

// Deletes the group's virtual disks first, then frees its member disks and drops the group. Only
// the member bit is cleared; spare bits stay.
bool deleteGroup(DiskModel& m, ArrayModel& a, uint16_t id) {
  SimGroup* g = groupOf(a, id);
  if (!g) return false;
  // Loops over a copy because deleteVd erases from g->vds during the loop.
  for (uint16_t v : std::vector<uint16_t>(g->vds)) deleteVd(m, a, v);
  for (uint16_t disk : g->members)
    if (SimDisk* d = diskOf(m, disk)) d->raidFlags &= uint8_t(~kMember);
  // This ends the life of g, so its members were released before. The id is passed by value, which
  // lets a caller pass the id field of the very group being erased.
  a.groups.erase(std::remove_if(a.groups.begin(), a.groups.end(), [&](const SimGroup& x) { return x.id == id; }),
                 a.groups.end());
  return true;
}

// Builds the 688-byte record with numbers low byte first. Ids that are absent are written as
// 0xFFFF, since 0 is a valid id.
std::vector<uint8_t> groupRecord(const DiskModel& m, const SimGroup& g) {
  std::vector<uint8_t> r(688, 0);
  wire::putLe16(&r[0], g.id);
  // A name of 16 or more characters fills the field with no zero after it.
  std::memcpy(&r[4], g.name.data(), std::min<size_t>(16, g.name.size()));
  r[20] = g.level;
  r[22] = g.parity;
  wire::putLe16(&r[26], g.stripe);
  wire::putLe32(&r[28], g.blockSize);
  uint64_t used = usedOf(m, g);
  wire::putLe64(&r[32], g.size);
  wire::putLe64(&r[40], used);
  wire::putLe64(&r[48], g.size - std::min(g.size, used));
  r[59] = uint8_t(g.members.size());
  for (size_t i = 0; i < 128; ++i) wire::putLe16(&r[60 + 2 * i], i < g.members.size() ? g.members[i] : 0xFFFF);
  r[319] = uint8_t(g.vds.size());
  // Sizes and ids lie in two parallel tables: entry 1 has its size at byte 328 and its id at byte
  // 578. Entries past the 32nd are not written, though the count byte before covers the whole
  // list.
  for (size_t i = 0; i < 32; ++i) {
    uint64_t size = 0;
    if (i < g.vds.size())
      for (auto& v : m.vds)
        if (v.id == g.vds[i]) size = v.size;
    wire::putLe64(&r[320 + 8 * i], size);
    wire::putLe16(&r[576 + 2 * i], i < g.vds.size() ? g.vds[i] : 0xFFFF);
  }
  for (size_t i = 0; i < 8; ++i) wire::putLe16(&r[644 + 2 * i], 0xFFFF);
  return r;
}

// A request answered as the node's own list of virtual disks would be: the
// 312-byte record of one virtual disk.
std::vector<uint8_t> vdRecord(Node& n, uint16_t id, uint8_t* status) {
  Request q;
  q.cdb[0] = 0xF1;
  q.cdb[1] = 0x02;
  // These settings select the paged form, a lookup by id instead of by position, and one entry, so
  // the reply is a 16-byte header and one record.
  q.cdb[15] = 1;
  q.data.assign(16 + 312, 0);
  q.data[1] = 2;
  wire::putLe16(&q.data[2], id);
  wire::putLe16(&q.data[4], 1);
  Reply r = diskHandler(n, q);
  *status = r.status;
  // An unknown id still yields 312 bytes, all zero, because listReply pads to the requested count;
  // the status tells the two cases apart.
  return std::vector<uint8_t>(r.data.begin() + 16, r.data.end());
}

// SMART over the pass-through: feature, count and the data area of the
// request's form.
Reply smartReply(DiskModel& m, ArrayModel& a, const Request& q, bool scsi) {
  Reply r;
  r.data = q.data;
  // The disk id is high byte first here, while answer reads its own argument from the same two
  // bytes low byte first. Bytes 00 05 mean disk 5.
  uint16_t disk = wire::getBe16(&q.cdb[2]);
  size_t at = scsi ? 56 : 16;
  // The length is tested first so that the byte reads after it stay inside the data. The two forms
  // carry the same values at different places: command at 9 or 6, feature at 3 or 0, LBA mid at 6
  // or 3.
  if (q.data.size() < at || (scsi && (q.data[0] != 0xA1 || q.data[9] != 0xB0)) || (!scsi && q.data[6] != 0xB0)) {
    r.status = 0x20;
    return r;
  }
  if (scsi && a.scsiSmartFails) {
    r.status = 0x21;
    return r;
  }
  uint8_t feature = scsi ? q.data[3] : q.data[0];
  auto it = a.smart.find(disk);
  // Both are needed: a SMART entry for the id and a disk with that id in the disk model.
  if (it == a.smart.end() || !diskOf(m, disk)) {
    r.status = 0x23;
    return r;
  }
  SmartDisk& s = it->second;
  if (s.failFeature == feature) {
    r.status = 0x22;
    return r;
  }
  // This feature is answered in the LBA mid byte alone; the rest of the request comes back
  // unchanged.
  if (feature == 0xDA) {
    if (scsi)
      r.data[6] = s.lbaMid;
    else
      r.data[3] = s.lbaMid;
    return r;
  }
  // Other features, and requests without room for 512 bytes after the header, are answered with
  // the request's own data.
  if ((feature == 0xD0 || feature == 0xD1) && r.data.size() >= at + 512) {
    uint8_t* d = &r.data[at];
    std::memset(d, 0, 512);
    d[0] = 0x10;
    // Slots are 12 bytes wide from offset 2, so 30 of them end at byte 362 and further attributes
    // are left out.
    for (size_t i = 0; i < s.attributes.size() && i < 30; ++i) {
      uint8_t* slot = d + 2 + 12 * i;
      const SmartAttribute& x = s.attributes[i];
      slot[0] = x.id;
      // Thresholds use the same slot positions as the values, so a reader can pair them by slot as
      // well as by id.
      if (feature == 0xD1) {
        slot[1] = x.threshold;
        continue;
      }
      wire::putLe16(slot + 1, x.flags);
      slot[3] = x.current;
      slot[4] = x.worst;
      // Six bytes, lowest first: 0x0102 is written as 02 01 00 00 00 00. Bits above the 48th are
      // dropped.
      for (int k = 0; k < 6; ++k) slot[5 + k] = uint8_t(x.raw >> (8 * k));
    }
  }
  return r;
}

Reply answer(Node& n, ArrayModel& a, const Request& q) {
  uint16_t key = uint16_t(q.cdb[0] << 8 | q.cdb[1]);
  // Scripted replies come first, so they can replace any answer below, even on a node with no disk
  // model.
  if (auto it = n.scripted.find(key); it != n.scripted.end()) return it->second;
  Reply r;
  if (key == 0xF001) {
    r.status = n.infoStatus;
    r.data = n.info;
    return r;
  }
  // The information record above needs no disk model, but everything from here on uses m.
  if (!n.model) {
    r.status = 19;
    return r;
  }
  DiskModel& m = *n.model;
  const std::vector<uint8_t>& d = q.data;
  uint16_t arg = wire::getLe16(&q.cdb[2]);
  Records recs;
  switch (key) {
    case 0xF11F: {  // disk group create or modify
      r.data = d;
      if (d.size() < 432) {
        r.status = 0x40;
        return r;
      }
      uint16_t id = wire::getLe16(&d[0]);
      std::vector<uint16_t> members;
      for (unsigned i = 0; i < d[47] && i < 128; ++i) members.push_back(wire::getLe16(&d[48 + 2 * i]));
      SimGroup* g = nullptr;
      // Id 0xFFFF asks for a new group. Any other id must exist, and then only its name changes.
      if (id != 0xFFFF) {
        g = groupOf(a, id);
        if (!g) {
          r.status = 0x43;
          return r;
        }
        g->name = textAt(d, 4, 16);
      } else if (!makeGroup(m, a, d[20], d[22], wire::getLe16(&d[30]), wire::getLe64(&d[32]), members, textAt(d, 4, 16),
                            &g)) {
        r.status = 0x41;
        return r;
      }
      // The reply is the request with the id and size filled in, so a caller that sent size 0
      // learns the computed capacity.
      wire::putLe16(&r.data[0], g->id);
      wire::putLe64(&r.data[32], g->size);
      return r;
    }
    case 0xF120: {  // virtual disk in a group
      r.data = d;
      if (d.size() < 304) {
        r.status = 0x40;
        return r;
      }
      SimGroup* g = groupOf(a, wire::getLe16(&d[2]));
      if (!g) {
        r.status = 0x42;
        return r;
      }
      uint16_t id = makeVd(m, a, *g, d[20], wire::getLe16(&d[30]), wire::getLe64(&d[32]), textAt(d, 4, 16));
      wire::putLe16(&r.data[0], id);
      // makeVd returns only the id, so the size it settled on is looked up for the reply.
      for (auto& v : m.vds)
        if (v.id == id) wire::putLe64(&r.data[32], v.size);
      return r;
    }
    case 0xF014: {  // package virtual disk: the group half, then the virtual disk
      r.data = d;
      if (d.size() < 736) {
        r.status = 0x40;
        return r;
      }
      // The group half starts at byte 304 and uses the layout of the 0xF11F request, 432 bytes,
      // which makes 736 in all. Its name at offset 4 is therefore byte 308.
      const uint8_t* dg = &d[304];
      std::vector<uint16_t> members;
      for (unsigned i = 0; i < dg[47] && i < 128; ++i) members.push_back(wire::getLe16(dg + 48 + 2 * i));
      SimGroup* g = nullptr;
      if (!makeGroup(m, a, dg[20], dg[22], wire::getLe16(dg + 30), wire::getLe64(dg + 32), members, textAt(d, 308, 16),
                     &g)) {
        r.status = 0x41;
        return r;
      }
      // The group has to exist first, since the virtual disk takes its members, block size and
      // default size from it.
      uint16_t id = makeVd(m, a, *g, d[20], wire::getLe16(&d[30]), wire::getLe64(&d[32]), textAt(d, 4, 16));
      wire::putLe16(&r.data[0], id);
      wire::putLe16(&r.data[2], g->id);
      wire::putLe16(&r.data[304], g->id);
      wire::putLe64(&r.data[336], g->size);
      return r;
    }
    case 0xF015: {  // package delete: the two request blocks carried
      r.data = d;
      if (d.size() < 32) {
        r.status = 0x40;
        return r;
      }
      a.packageBlocks.push_back(d);
      // The id sits at offset 2 of the second 16-byte block. The whole request was recorded before
      // this lookup, so unknown ids are recorded too.
      uint16_t vd = wire::getLe16(&d[16 + 2]);
      for (auto& g : a.groups)
        if (std::find(g.vds.begin(), g.vds.end(), vd) != g.vds.end()) {
          // The whole group goes, with any other virtual disks in it. The erase invalidates the
          // loop over a.groups, so the case must return at once.
          deleteGroup(m, a, g.id);
          return r;
        }
      r.status = 0x44;
      return r;
    }
    case 0xF100: {  // virtual disk straight from physical disks
      if (d.size() < 296) {
        r.status = 0x40;
        return r;
      }
      std::vector<uint16_t> members;
      for (unsigned i = 0; i < d[1] && i < 128; ++i) members.push_back(wire::getLe16(&d[16 + 2 * i]));
      SimGroup* g = nullptr;
      // The group gets no name and the full capacity of its disks; the size in the request applies
      // to the virtual disk only.
      if (!makeGroup(m, a, d[0], d[6], wire::getLe16(&d[4]), 0, members, "", &g)) {
        r.status = 0x41;
        return r;
      }
      makeVd(m, a, *g, d[0], wire::getLe16(&d[4]), wire::getLe64(&d[288]), textAt(d, 272, 16));
      return r;
    }
    case 0xF101:
    case 0xF116:  // maximum and migrated size
      r.data = d;
      if (d.size() >= 296) wire::putLe64(&r.data[288], key == 0xF101 ? a.maxSizeBlocks : a.migratedBlocks);
      return r;
    case 0xF121:
      if (!deleteGroup(m, a, arg)) r.status = 0x43;
      return r;
    case 0xF104:
      if (!deleteVd(m, a, arg)) r.status = 0x44;
      return r;
    case 0xF126:  // group migration
      // Changes the level alone; the group's size and virtual disks stay as they are.
      if (SimGroup* g = groupOf(a, arg); g && d.size() >= 48)
        g->level = d[20];
      else
        r.status = 0x43;
      return r;
    case 0xF10B:  // virtual-disk migration: now running
      for (auto& v : m.vds)
        if (v.id == arg && d.size() >= 1) {
          v.level = d[0];
          // The 0xF105 status list reports this value in byte 1 of the entry.
          a.activity[arg] = 0x20;
          return r;
        }
      r.status = 0x44;
      return r;
    case 0xF122:
      for (auto& g : a.groups) recs.push_back({g.id, groupRecord(m, g)});
      return listReply(q, m, 688, recs);
    case 0xF12A:
      for (auto& g : a.groups) {
        std::vector<uint8_t> e(g.config, g.config + 32);
        // The group id replaces the first two stored bytes, so whatever 0xF12B put there is not
        // read back.
        wire::putLe16(&e[0], g.id);
        recs.push_back({g.id, e});
      }
      return listReply(q, m, 32, recs);
    case 0xF12B:
      if (SimGroup* g = groupOf(a, arg); g && d.size() >= 32)
        std::memcpy(g->config, d.data(), 32);
      else
        r.status = 0x43;
      return r;
    case 0xF105:
      for (auto& v : m.vds) {
        std::vector<uint8_t> e(8, 0);
        e[0] = v.state;
        // Testing with count first keeps a status query from adding entries to the map.
        e[1] = a.activity.count(v.id) ? a.activity[v.id] : 0;
        wire::putLe16(&e[2], 0x1234);
        e[4] = 0x0E;
        wire::putLe16(&e[6], v.id);
        recs.push_back({v.id, e});
      }
      return listReply(q, m, 8, recs);
    case 0xF106:
      for (auto& v : m.vds) {
        std::vector<uint8_t> e(24, 0);
        e[3] = v.state;
        wire::putLe16(&e[4], v.id);
        const std::string& name = a.vdNames[v.id];
        std::memcpy(&e[8], name.data(), std::min<size_t>(16, name.size()));
        recs.push_back({v.id, e});
      }
      return listReply(q, m, 24, recs);
    case 0xF107:
      if (d.size() >= 24) a.vdNames[arg] = textAt(d, 8, 16);
      return r;
    case 0xF103: {
      r.data = vdRecord(n, arg, &r.status);
      return r;
    }
    case 0xF130:
      r.data = d;
      if (r.data.size() >= 24) {
        wire::putLe64(&r.data[8], 0x1111);
        wire::putLe64(&r.data[16], 0x2222);
      }
      return r;
    case 0xF13B:
    case 0xF30F:  // OEM data: marked
      r.data = d;
      if (r.data.size() > 8) r.data[8] = 0x0E;
      return r;
    case 0xF114: {  // free space of every free disk
      for (auto& disk : m.disks) {
        // Members and both kinds of spare are left out, so the list shrinks as groups are made.
        if (disk.raidFlags & (kMember | kGlobalSpare | kGroupSpare)) continue;
        std::vector<uint8_t> e(16, 0);
        wire::putLe16(&e[0], disk.id);
        wire::putLe16(&e[4], uint16_t(disk.blockSize));
        wire::putLe64(&e[8], disk.blocks);
        recs.push_back({disk.id, e});
      }
      // Raw entries follow the real disks and are keyed by their own first two bytes, so they must
      // be at least that long.
      for (auto& e : a.freeExtra) recs.push_back({wire::getLe16(&e[0]), e});
      return listReply(q, m, 16, recs);
    }
    case 0xF308:
      for (auto& e : a.smartStatus) recs.push_back({wire::getLe16(&e[2]), e});
      return listReply(q, m, 8, recs);
    case 0xF11E:
      for (auto& e : a.bga) recs.push_back({wire::getLe16(&e[0]), e});
      return listReply(q, m, 64, recs);
    case 0xF301:
    case 0xF302:
      for (auto& e : key == 0xF301 ? a.expanders : a.pms) recs.push_back({wire::getLe16(&e[0]), e});
      return listReply(q, m, key == 0xF301 ? 132 : 80, recs);
    case 0xF303:  // disk configurations with the setting byte
      for (auto& disk : m.disks) {
        std::vector<uint8_t> e(8, 0);
        e[0] = a.diskSetting.count(disk.id) ? a.diskSetting[disk.id] : 0;
        e[4] = disk.configFlags;
        wire::putLe16(&e[6], disk.id);
        recs.push_back({disk.id, e});
      }
      return listReply(q, m, 8, recs);
    case 0xF304:
      if (d.size() >= 8) a.diskSetting[arg] = d[0];
      return r;
    case 0xF115: {  // MBR information
      r.data.assign(392, 0);
      size_t n2 = std::min<size_t>(128, m.disks.size());
      // A preset mbrCount is sent even when it disagrees with the slots filled below.
      r.data[0] = uint8_t(a.mbrCount >= 0 ? a.mbrCount : int(n2));
      for (size_t i = 0; i < n2; ++i) {
        wire::putLe16(&r.data[8 + 2 * i], m.disks[i].id);
        r.data[264 + i] = a.mbr.count(m.disks[i].id) ? a.mbr[m.disks[i].id] : 0x80;
      }
      // Slots past the last disk hold 0x5A bytes instead of zeros, so a reader that ignores the
      // count does not see empty entries.
      for (size_t i = n2; i < 128; ++i) {
        wire::putLe16(&r.data[8 + 2 * i], 0x5A5A);
        r.data[264 + i] = 0x5A;
      }
      return r;
    }
    case 0xF11A:
      r.data.assign(4, 0);
      wire::putLe32(&r.data[0], uint32_t(a.rct[arg].size()));
      return r;
    case 0xF11B:
      // All records are joined without header or paging; 0xF11A gives the number to expect.
      for (auto& rec : a.rct[arg]) r.data.insert(r.data.end(), rec.begin(), rec.end());
      return r;
    case 0xF10F:
    case 0xF129:
    case 0xF111: {  // spares
      SimDisk* disk = diskOf(m, arg);
      if (!disk) {
        r.status = 0x45;
        return r;
      }
      // 0xF111 clears both spare bits and also succeeds on a disk that is no spare. The other two
      // codes refuse a group member with 0x46 and leave its flags alone.
      if (key == 0xF111)
        disk->raidFlags &= uint8_t(~(kGlobalSpare | kGroupSpare));
      else if (disk->raidFlags & kMember)
        r.status = 0x46;
      else
        disk->raidFlags |= key == 0xF10F ? kGlobalSpare : kGroupSpare;
      return r;
    }
    case 0xF309: {  // the extended disk list, with its own states
      if (a.extStatus) {
        r.status = a.extStatus;
        return r;
      }
      r = diskHandler(n, q);
      size_t at = q.cdb[15] == 1 ? 16 : 0;
      for (size_t e = at; e + 248 <= r.data.size(); e += 248) {
        // Patches the disk model's reply by the disk id inside each 248-byte record. The test of
        // byte 38 skips absent disks and also the zero padding, which would otherwise pass for
        // disk 0.
        auto it = a.extState.find(wire::getLe16(&r.data[e + 36]));
        if (it != a.extState.end() && r.data[e + 38]) r.data[e + 71] = it->second;
      }
      return r;
    }
    case 0xFB00:
      return smartReply(m, a, q, false);
    case 0xFB01:
      return smartReply(m, a, q, true);
    // accepted as they are
    case 0xF108:
    case 0xF109:
    case 0xF10A:
    case 0xF10C:
    case 0xF10D:
    case 0xF112:
    case 0xF113:
    case 0xF118:
    case 0xF11C:
    case 0xF11D:
    case 0xF123:
    case 0xF127:
    case 0xF12D:
    case 0xF12F:
      return r;
    // The disk model answers the remaining codes, with status 19 for those it does not know
    // either.
    default:
      return diskHandler(n, q);
  }
}

}  // namespace

void attachArray(const std::shared_ptr<Node>& node, const std::shared_ptr<ArrayModel>& model) {
  // The handler is stored in the node itself, so a shared pointer here would keep the node alive
  // for ever. The model is held shared and lives as long as the handler.
  std::weak_ptr<Node> weak = node;
  node->handler = [weak, model](const Request& q) {
    std::shared_ptr<Node> n = weak.lock();
    Reply r;
    if (!n) {
      r.status = 19;
      return r;
    }
    return answer(*n, *model, q);
  };
}

}  // namespace hvsim
