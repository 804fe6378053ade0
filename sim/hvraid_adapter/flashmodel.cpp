// The simulated adapter's flash regions: self blocks in class 0xF6 pages
// and the SPC-4 READ BUFFER / WRITE BUFFER path.
#include <cstring>

#include "common/byteorder.h"
#include "simadapter.h"

namespace hvsim {

// Keeps each flash region as bytes in the node's FlashModel and serves it over two paths.
// flashHandler answers page requests by subcommand, type and region index: it appends downloaded
// blocks, or hands out uploads through a cursor kept in the model. flashBuffer moves 4096-byte
// pieces of region 0xFF, which a page request with that index also reaches. Lists in the model can
// make chosen blocks fail or be taken only in part.
Reply flashHandler(Node& n, const Request& q) {
  FlashModel& f = *n.flash;
  Reply r;
  uint8_t sub = q.cdb[1], type = q.cdb[2], index = q.cdb[3];
  if (sub == 0x03) {  // region description
    r.data.assign(24, 0);
    wire::putBe24(&r.data[4], f.regionLength);
    r.data[7] = f.firstBufferId;
    r.data[9] = f.badDescription;
    r.data[11] = f.highByteFlag;
    wire::putLe64(&r.data[16], 0x1122334455667788ull);
    return r;
  }
  if (sub != 0x00) {
    r.data = q.data;
    return r;
  }  // erase, bytes, NVSRAM, pre-data: echoed
  if (type == 0x01) return r;
  if (q.data.size() != 16392) {
    r.status = 163;
    return r;
  }
  ++f.blocks;
  // Each block that gets here uses up one entry, and a zero entry lets it through: {0, 5} passes
  // the first block and fails the second with status 5.
  if (f.failNext < f.failStatus.size() && f.failStatus[f.failNext++]) {
    r.status = f.failStatus[f.failNext - 1];
    r.data = q.data;
    wire::putLe16(&r.data[0], 16384);  // a block that claims it was taken
    return r;
  }
  std::vector<uint8_t>& region = f.regions[index];
  r.data = q.data;
  uint16_t len = wire::getLe16(&q.data[0]);
  uint8_t seq = q.data[2];
  if (type == 0x0F) {
    if (seq == 0) region.clear();
    int answer = f.replyNext < f.replyLength.size() ? f.replyLength[f.replyNext++] : -1;
    // A scripted answer may differ from the block's length: for 16384 bytes, 8192 stores and
    // reports 8192, while 20000 stores 16384 but reports 20000.
    uint32_t taken = answer < 0 ? len : uint32_t(answer);
    uint32_t keep = taken < len ? taken : len;
    region.insert(region.end(), q.data.begin() + 8, q.data.begin() + 8 + keep);
    wire::putLe16(&r.data[0], uint16_t(taken));
  } else {  // upload
    // An empty block with an even number moves the cursor, two blocks to each 32768 bytes, so seq
    // 4 starts at 65536. Other blocks carry on from the last one.
    if (len == 0 && seq % 2 == 0) f.uploadCursor = size_t(seq / 2) * 32768;
    size_t left = f.uploadCursor < region.size() ? region.size() - f.uploadCursor : 0;
    size_t n16 = left < 16384 ? left : 16384;
    std::fill(r.data.begin() + 8, r.data.end(), 0);
    std::memcpy(&r.data[8], region.data() + f.uploadCursor, n16);
    f.uploadCursor += n16;
    wire::putLe16(&r.data[0], uint16_t(n16));
    r.data[3] = f.uploadCursor >= region.size() ? 1 : 0;
  }
  return r;
}

bool flashBuffer(Node& n, const uint8_t* c, uint8_t* data, uint32_t length, bool fromDevice) {
  FlashModel& f = *n.flash;
  uint8_t mode = c[1] & 0x1F;
  uint32_t id = c[2] | (f.highByteFlag ? uint32_t(c[3]) << 8 : 0);
  uint32_t want = wire::getBe24(c + 6);
  if (want != length || !data) return false;
  if (c[0] == 0x3C && mode == 3) {  // descriptor
    if (!fromDevice || length != 4) return false;
    std::memset(data, 0, 4);
    data[1] = 0x10;
    data[3] = 0x00;
    return true;
  }
  if (mode != 2 || length != 4096 || id < f.firstBufferId) return false;
  size_t at = size_t(id - f.firstBufferId) * 4096;
  std::vector<uint8_t>& region = f.regions[0xFF];
  if (c[0] == 0x3B) {
    if (fromDevice) return false;
    ++f.writeBuffers;
    f.writeCdbs.emplace_back(c, c + 10);
    if (region.size() < at + 4096) region.resize(at + 4096, 0);
    std::memcpy(region.data() + at, data, 4096);
    return true;
  }
  if (!fromDevice) return false;
  ++f.readBuffers;
  // Zeroed first, so a read past the stored bytes returns zeros and not the caller's old buffer
  // contents.
  std::memset(data, 0, 4096);
  if (at < region.size()) std::memcpy(data, region.data() + at, std::min<size_t>(4096, region.size() - at));
  return true;
}

}  // namespace hvsim
