/*
 * Runs one session over a stream obtained through the TUNR handshake. connect fills stream_ and
 * sessionId_ and starts the receive, send and heartbeat threads, so login, disk info and map
 * requests come after it. Outgoing messages pass through sendRequest to the send thread, which
 * takes ownership of them. stopSession ends the connection once, whichever thread asks, while the
 * destructor and a repeated connect halt the threads without draining the queue.
 */
#include "rovcli/src/TOSKSession.h"

#include <algorithm>
#include <cstring>

#include <openssl/crypto.h>

#include "rovcli/src/Console.h"
#include "rovcli/src/ProtocolTUNR.h"
#include "rovcli/src/RequestProcessor.h"
#include "rovcli/src/RovError.h"

namespace rov {

TOSKSession::TOSKSession()
    : deviceManager_(new DeviceManager(this)),
      sendThread_(new SendThread(*this)),
      receiveThread_(new ReceiveThread(*this)),
      processor_(new RequestProcessor(*this)),
      heartBeatThread_(new HeartBeatThread(*this)) {}

// The send thread is told to stop last, so that it can still empty its queue for up to 2 seconds
// when drainFirst is set. The stream is closed only after the joins, because the threads work on
// references to *stream_.
void TOSKSession::haltThreads(bool drainFirst) {
  heartBeatThread_->stopThread();
  receiveThread_->stopThread();
  // What is queued (a release answer, a last status) still goes out, briefly.
  if (drainFirst && stream_ && stream_->getState() == ASocket::Connected)
    sendThread_->drain(std::chrono::milliseconds(2000));
  sendThread_->stopThread();
  // The descriptor is shut down first, so that a receive thread blocked in a
  // read returns; it is never joined from itself.
  if (stream_) stream_->interrupt();
  receiveThread_->join();
  sendThread_->join();
  heartBeatThread_->join();
  if (stream_) stream_->close();
}

void TOSKSession::closeLocalDevices() {
  for (size_t i = 0; i < deviceManager_->getLocalDeviceCount(); ++i) {
    LocalDevice* d = deviceManager_->getLocalDeviceAt(i);
    // A descriptor of 0 counts as not open here, so such a device is left alone.
    if (d->getDescriptor() != 0) d->closeDevice();
  }
}

TOSKSession::~TOSKSession() {
  // Set before anything else: from here sendRequest deletes what it is given instead of queuing
  // it, and stopSession returns at once.
  closing_ = true;
  // Every thread is joined before the members it uses go.
  haltThreads(false);
  closeLocalDevices();
  // These bytes serve as login authentication data in sendLogin, so they are wiped before the
  // memory is released.
  OPENSSL_cleanse(sessionId_.data(), sessionId_.size());
  heartBeatThread_.reset();
  listeners_.clear();
  processor_.reset();
  receiveThread_.reset();
  sendThread_.reset();
  deviceManager_.reset();
}

void TOSKSession::connect(const std::string& host, int port) {
  if (closing_) return;
  if (receiveThread_->isStarted() || sendThread_->isStarted() || heartBeatThread_->isStarted()) {
    haltThreads(false);
    // Thread objects are not restarted: fresh ones for the new connection.
    sendThread_.reset(new SendThread(*this));
    receiveThread_.reset(new ReceiveThread(*this));
    heartBeatThread_.reset(new HeartBeatThread(*this));
    // Cleared so that the next stopSession acts as a first stop again instead of waiting for one
    // that is already over.
    stopping_ = false;
    stopped_ = false;
    {
      std::lock_guard<std::mutex> g(stopMutex_);
      stopDone_ = false;
    }
  }
  out("  Connecting to %s\n", host.c_str());
  ProtocolTUNR tunr(host, uint16_t(port));
  tunr.setQuiet(true);
  tunr.setConnectionTypes(5);
  tunr.setStopOnCertError(stopOnCertError_);
  std::unique_ptr<ASocket> s = tunr.getSocket(2, 2000);
  if (!s) throw RovError("Connection failed.");
  // Replaced only once a new socket exists; a failed connection throws above and leaves the
  // previous value in place.
  stream_ = std::move(s);
  handshakeStream_ = tunr.takeHandshakeSocket();
  OPENSSL_cleanse(sessionId_.data(), sessionId_.size());
  sessionId_.assign(tunr.getSessionId(), tunr.getSessionId() + tunr.getSessionIdLength());
  sessionIdLength_ = tunr.getSessionIdLength();
  try {
    // The threads start after stream_ is set, since getInputStream and getOutputStream throw while
    // it is null.
    receiveThread_->start();
    sendThread_->start();
    heartBeatThread_->start();
  } catch (const RovError& e) {
    err("Error: %s\n", e.what());
  } catch (...) {
    err("??? Error\n");
  }
}

namespace {

// Counts bytes, not characters: 95 are accepted, 96 are refused.
void checkUser(const std::string& user) {
  if (user.size() >= 96) throw RovError("Invalid username specified for login request.");
}

}  // namespace

void TOSKSession::queueLogin(const std::string& user, const uint8_t* data, size_t length) {
  if (closing_) return;
  checkUser(user);
  auto m = std::make_unique<LoginMessage>();
  m->setUserName(user);
  // 32 bytes of authentication data: longer data is cut, shorter padded with zeros.
  uint8_t auth[32] = {0};
  // The min keeps the copy inside auth: an 8-byte password leaves 24 zero bytes after it, and of
  // 40 bytes the first 32 are used.
  std::memcpy(auth, data, std::min<size_t>(32, length));
  m->setAuthData(auth, 32);
  OPENSSL_cleanse(auth, sizeof auth);
  sendRequest(std::move(m));
}

void TOSKSession::sendLogin(const std::string& user) { queueLogin(user, sessionId_.data(), sessionId_.size()); }

void TOSKSession::sendLoginUser(const std::string& user, const std::string& password) {
  queueLogin(user, reinterpret_cast<const uint8_t*>(password.data()), password.size());
}

void TOSKSession::requestVDiskInfo() {
  if (closing_) return;
  sendRequest(std::make_unique<GetVDiskInfo>());
}

namespace {

// Saturates instead of wrapping: 0x100000000 blocks become 0xFFFFFFFF, where a plain cast would
// give 0.
uint32_t wireCapacity(uint64_t blocks) { return blocks > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(blocks); }

}  // namespace

void TOSKSession::sendMapRequest(LocalDevice* local, RemoteDevice* remote, int) {
  if (closing_) return;
  if (local->getType() != TYPE_CD_DVD && local->getType() != TYPE_ISO_IMAGE)
    throw RovError("Programmer error: Incorrect local device for call");
  uint32_t blockSize = local->getBlockSize();
  uint64_t capacity = local->getCapacity();
  auto request =
      std::make_unique<VDiskRequest>(remote->getId(), blockSize, wireCapacity(capacity), !local->isWritable());
  std::vector<uint8_t> toc = local->getTOC();
  // The TOC lengthens the message: VDiskRequest reports 24 bytes plus the TOC size.
  if (!toc.empty()) request->setToc(toc.data(), toc.size());
  local->openDevice(1);
  mapAndSend(local, remote, std::move(request));
}

void TOSKSession::mapAndSend(LocalDevice* local, RemoteDevice* remote, std::unique_ptr<TOSKPacket> request) {
  out("\nMapping %s to Remote Device[%i] as %s.", local->getDisplayName().c_str(), remote->getId(),
      local->isWritable() ? "Read/Write" : "Read Only");
  // Mapped before the request is queued, so the mapping is in place before the controller can
  // answer. The "Success" printed below means queued, not accepted by the controller.
  deviceManager_->map(local, remote);
  sendRequest(std::move(request));
  ++mappedCount_;
  out(" Success.\n");
}

// Serves the devices that need geometry: the request carries cylinders, heads and sectors and no
// TOC. Unlike in sendMapRequest, the device is opened before its size is read.
void TOSKSession::sendMapRequest2(LocalDevice* local, RemoteDevice* remote, int) {
  if (closing_) return;
  local->openDevice(1);
  local->setUsePartition(remote->getType() == REMOTE_FLOPPY);
  uint32_t blockSize = local->getBlockSize();
  uint64_t capacity = local->getCapacity();
  auto request =
      std::make_unique<VDiskRequest2>(remote->getId(), blockSize, wireCapacity(capacity), !local->isWritable(),
                                      uint16_t(local->getCylinders()), local->getHeads(), local->getSectors());
  mapAndSend(local, remote, std::move(request));
}

// Takes ownership of packet in either case; the unique_ptr overload releases into this one.
void TOSKSession::sendRequest(TOSKPacket* packet) {
  if (closing_) {
    delete packet;
    return;
  }
  sendThread_->send(packet);
}

void TOSKSession::holdSending(bool on) {
  if (on)
    sendThread_->hold();
  else
    sendThread_->release();
}

void TOSKSession::sendResponseData(RemoteDevice* remote, LocalDevice* local, uint64_t firstBlock, uint32_t maxBlocks,
                                   const uint8_t* data, uint64_t byteCount) {
  if (closing_) return;
  uint64_t size = local->getBlockSize();
  // A zero block size would divide by zero below, and a zero maxBlocks would make n 0 and the loop
  // endless.
  if (size == 0 || maxBlocks == 0) return;
  uint64_t left = byteCount / size;  // a remainder shorter than one block is not sent
  uint64_t block = firstBlock;
  const uint8_t* at = data;
  while (left > 0) {
    // With 2048-byte blocks, 20480 bytes and maxBlocks 4, left starts at 10 and the responses
    // carry 4, 4 and 2 blocks, starting at firstBlock, firstBlock + 4 and firstBlock + 8.
    uint64_t n = std::min<uint64_t>(left, maxBlocks);
    sendRequest(std::make_unique<ReadResponse>(remote->getId(), uint32_t(block), uint32_t(n), at, size_t(n * size)));
    block += n;
    left -= n;
    at += n * size;
  }
}

AOutputStream& TOSKSession::getOutputStream() {
  if (!stream_) throw RovError("TOSKSession output stream not set.");
  return *stream_;
}

AInputStream& TOSKSession::getInputStream() {
  if (!stream_) throw RovError("TOSKSession input stream not set.");
  return *stream_;
}

PacketProcessor& TOSKSession::getRequestProcessor() { return *processor_; }

void TOSKSession::sendHeartbeat() {
  if (closing_) return;
  sendRequest(std::make_unique<Heartbeat>());
}

// Listeners run on the calling thread in the order they were added; the session does not own them.
void TOSKSession::notifyLoginStatus(int status) {
  for (VMSessionListener* l : listeners_) l->loginStatus(status);
}

void TOSKSession::setEndReason(EndReason r) {
  int none = kRunning;
  // Only the first reason is kept, because the exchange succeeds only while the value is still
  // kRunning: after kStoppedByUser, a later kConnectionLost changes nothing.
  endReason_.compare_exchange_strong(none, r);
}

bool TOSKSession::onSessionThread() const {
  return receiveThread_->isCurrentThread() || sendThread_->isCurrentThread() || heartBeatThread_->isCurrentThread();
}

void TOSKSession::stopSession() {
  if (closing_) return;
  if (receiveThread_->isCurrentThread()) setEndReason(kConnectionLost);  // kept when a reason came first
  // The atomic exchange lets exactly one caller through to the shutdown below, even when several
  // threads stop at the same moment.
  if (stopping_.exchange(true)) {
    // A later stopper on a session thread returns at once: the first may be
    // joining it. Any other thread waits for the first stop to end, then
    // joins the thread the first could not join, its own.
    if (onSessionThread()) return;
    std::unique_lock<std::mutex> l(stopMutex_);
    stopCond_.wait(l, [this] { return stopDone_; });
    receiveThread_->join();
    sendThread_->join();
    heartBeatThread_->join();
    return;
  }
  try {
    haltThreads(true);
    closeLocalDevices();
  } catch (const RovError& e) {
    // Caught here so that stopDone_ is still set after a RovError; otherwise later stoppers would
    // wait forever.
    trace(0, "TOSKSession::stopSession %s\n", e.what());
  }
  // Set before stopDone_, so a stopper released from the wait already sees isStopped() as true.
  stopped_ = true;
  {
    std::lock_guard<std::mutex> g(stopMutex_);
    stopDone_ = true;
  }
  stopCond_.notify_all();
}

}  // namespace rov
