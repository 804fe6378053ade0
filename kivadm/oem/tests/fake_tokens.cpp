/*
 * Plays the host library's extended configuration calls from memory. Table puts the local
 * functions into the entry table, and reads and writes through it meet in the single Lib: each
 * call is logged first, then answered from the script while that has entries, and otherwise from
 * the token store. A write answered by the store is therefore what later reads return. Blocks
 * handed out raise blocksOut and freeing lowers it, so a test can check that it is back at 0.
 */
#include "fake_tokens.h"

#include "oem/kivoem.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

// Sleeps of the code under test (the main thread) return at once and are
// counted; other threads (a test driver's own) really sleep.
extern "C" unsigned int sleep(unsigned int seconds) {
  // On Linux only the main thread's id equals the process id.
  if (syscall(SYS_gettid) != getpid()) {
    struct timespec ts = {time_t(seconds), 0};
    // An interrupted nanosleep puts the remaining time back into ts, so the loop sleeps just the
    // rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
    return 0;
  }
  faketok::lib().sleeps.push_back(seconds);
  return 0;
}

namespace faketok {

Lib& lib() {
  static Lib l;
  return l;
}

void reset() { lib() = Lib(); }

size_t Lib::reads() const {
  size_t n = 0;
  for (const auto& c : calls) n += !c.write;
  return n;
}
size_t Lib::writes() const { return calls.size() - reads(); }
size_t Lib::readsOf(uint8_t token) const {
  size_t n = 0;
  for (const auto& c : calls) n += !c.write && c.token == token;
  return n;
}

namespace {

uint8_t* block(const Bytes& b) {
  // At least 256 zeroed bytes: a count byte of 255 plus the byte itself still lies inside the
  // block.
  uint8_t* p = static_cast<uint8_t*>(std::calloc(1, b.size() < 256 ? 256 : b.size()));
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  ++lib().blocksOut;
  return p;
}

void freeGeneric(void* p) {
  if (!p) return;
  --lib().blocksOut;
  std::free(p);
}

uint8_t* readToken(uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*, uint16_t, uint8_t token, uint8_t index,
                   uint16_t offset, uint8_t count, uint32_t* status, uint32_t) {
  Lib& l = lib();
  l.calls.push_back(Call{false, token, index, offset, count, {}});
  if (!l.script.empty()) {
    Answer a = l.script.front();
    l.script.pop_front();
    *status = a.status;
    return a.block ? block(a.bytes) : nullptr;
  }
  auto it = l.tokens.find({token, index});
  if (it == l.tokens.end()) {
    *status = KORDI_STATUS_NO_OBJECT;
    return nullptr;
  }
  const Bytes& p = it->second;
  *status = 0;
  size_t total = p.size() + 5;
  // Offset 0 gets the header: count 5, then the total length including those 5 bytes, low byte
  // first. A 300-byte payload gives 305, sent as 0x31, 0x01.
  if (offset == 0) return block({5, uint8_t(total), uint8_t(total >> 8), 1, 0, 0});
  Bytes b{0};
  // Offsets count the header, so offset 5 is payload byte 0. A chunk stops at the payload's end,
  // and byte 0 then holds the number really delivered.
  for (size_t i = 0; i < count && offset - 5 + i < p.size(); ++i) b.push_back(p[offset - 5 + i]);
  b[0] = uint8_t(b.size() - 1);
  return block(b);
}

uint32_t writeToken(uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*, uint16_t, uint8_t token, uint8_t index,
                    uint16_t, uint16_t length, uint16_t*, uint32_t, const uint8_t* image, uint32_t) {
  Lib& l = lib();
  Call c{true, token, index, 0, 0, Bytes(image, image + length)};
  l.calls.push_back(c);
  // A scripted answer leaves the store unchanged, even with status 0.
  if (!l.script.empty()) {
    Answer a = l.script.front();
    l.script.pop_front();
    return a.status;
  }
  // The store keeps the payload without its 5 header bytes, so an image must be at least 5 bytes
  // long.
  l.tokens[{token, index}] = Bytes(image + 5, image + length);
  return 0;
}

KivIpmiStatus ready(KivIpmi*, uint32_t* flags) {
  ++lib().readyCalls;
  *flags |= lib().readyFlags;
  return lib().readyRc;
}

}  // namespace

Table::Table() {
  kordi.QZHIPMIFreeGeneric = freeGeneric;
  kordi.QZHIPMGetKIVExtendedConfigParameter = readToken;
  kordi.QZHIPMSetKIVExtendedConfigParameter = writeToken;
  priv.kordi = &kordi;
  table.pPrivateData = &priv;
  fillOemOperations(&table);
  // Set after fillOemOperations, so the double's readiness function stays in the slot whatever the
  // fill puts there.
  table.getKivStatus = ready;
}

}  // namespace faketok
