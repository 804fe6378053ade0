// Fuzzes the legacy shell's command lines: every subcommand's options and
// values as a user types them, with the controller's replies through a
// scripted stand-in of the library's table, and the shell's own entry (its
// global options, the local login checks and the help) before any
// subcommand.
//
// Input: lines. The first line "xml" picks a card of the XML generation
// (else a message-protocol card). A line that starts with '=' is a line of
// the controller's answer to every text command and group read (the '='
// dropped; its first line answers a single object's read); a line "!N"
// makes N (decimal) the firmware's status of every answer. The other lines
// are the words: a subcommand and its options, run through the subcommand
// table as the shell's dispatch does; when the first word is an option, or
// "version", the words go to the front end's probe of the transport and
// then to the shell's entry instead, whose library reaches a controller
// service in this run's private folder: it answers each request's frame
// with a reply frame of its id, the card's type to the read of the card type
// (3, or 5 for the XML generation) and the answer and status above to every
// other request. Names of files are taken only inside that folder (the
// current folder while an input runs): words holding '/' are refused, as is
// a remote host (-r), which would reach the network. The folder holds
// "local.bin", with the controller's answer as its bytes, for the
// subcommands that send a user's file.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/legcmd_fake.h"
#include "common/testing/fuzzkit.h"
#include "common/byteorder.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/oscommon.h"
#include "legacy/shell/spadm.h"
#include "common/testing/loopback.h"
#include "instant_waits.h"

using namespace kivlegacy;

namespace {

constexpr size_t kMaxWords = 24;

std::vector<std::string> lines(const uint8_t* data, size_t size) {
  std::vector<std::string> out;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// What a subcommand leaves in the private folder goes before the next input.
void emptyFolder(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  for (dirent* e; (e = readdir(d)) != nullptr;)
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
        e->d_name != "." + std::string(KIV_SERVICE_NAME))
      unlinkat(dirfd(d), e->d_name, 0);
  closedir(d);
}

int runRow(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  for (int r = 0; r < SPADM_TABLE_ROWS && spadm_cmdtable[r].name; ++r) {
    const SpadmCommandRow& row = spadm_cmdtable[r];
    if (strcasecmp(row.name, argv[0]) != 0) continue;
    std::snprintf(g_hdr, sizeof g_hdr, "kivadm %s:", row.name);
    return row.handler(static_cast<int>(words.size()), argv.data());
  }
  // Not in the table: the firmware's own commands go out as they stand.
  if (spadmCheckFirmwarePublicCommand(argv[0])) return spadm_sendcommand(static_cast<int>(words.size()), argv.data());
  return 0;
}

int runEntry(std::vector<std::string>& words) {
  std::string program = "kivadm";
  std::vector<char*> argv{&program[0]};
  for (auto& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  uint32_t kind = 0;
  kivadmxtGetTransportType(static_cast<int>(argv.size() - 1), argv.data(), &kind);
  return spadm_main(static_cast<int>(argv.size() - 1), argv.data());
}

}  // namespace

namespace {

int g_home = -1;  // the fuzzer's own current folder (its artifacts go there)

std::mutex g_mu;
// A controller that answers every request alike would keep a listing going:
// the service answers this many requests of an input, then ends the
// connections unanswered.
constexpr int kServiceRequests = 400;
int g_serviceRequests = 0;

std::string g_serviceAnswer, g_serviceCard;  // what the service answers, for this input
uint8_t g_serviceStatus = 0;

bool readFully(int fd, uint8_t* p, size_t n) {
  for (size_t at = 0; at < n;) {
    ssize_t r = read(fd, p + at, n - at);
    if (r <= 0) return false;
    at += size_t(r);
  }
  return true;
}

// The controller service: one request a connection, its frame answered by a
// reply frame (type + 1, the request's id, the status, the text).
void service(int fd) {
  for (;;) {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) continue;
    timeval wait{0, 200 * 1000};
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    uint8_t h[KIV_SERVICE_HEADER_SIZE];
    std::vector<uint8_t> frame;
    if (readFully(c, h, sizeof h)) {
      const KivServiceMessageHeader header = KivServiceHeaderDecode(h);
      if (header.length >= 4 && header.length <= 0x10000) {
        frame.resize(header.length);
        if (!readFully(c, frame.data(), frame.size())) frame.clear();
      }
    }
    bool answer = frame.size() >= 8;
    {
      std::lock_guard<std::mutex> lock(g_mu);
      if (answer && ++g_serviceRequests > kServiceRequests) answer = false;
    }
    if (answer) {
      std::string text;
      uint8_t status = 0;
      {
        std::lock_guard<std::mutex> lock(g_mu);
        // An object read of group 1, object 2: the card's type.
        const bool cardType = (frame[0] >> 4) == SPCMP_TYPE_OBJECT && frame[4] == (1 | 0x80) && frame[6] == 2;
        text = cardType ? g_serviceCard : g_serviceAnswer;
        status = cardType ? 0 : g_serviceStatus;
      }
      std::vector<uint8_t> reply(text.size() + 1 + SPCMP_REPLY_OVERHEAD, 0);
      reply[0] = uint8_t((((frame[0] >> 4) + 1) & 0x0f) << 4);
      wire::putLe16(&reply[1], uint16_t(reply.size()));
      reply[3] = frame[3];
      reply[4] = status;
      std::memcpy(&reply[8], text.c_str(), text.size() + 1);
      reply.back() = OSCommonGetChecksum(reply.data(), int(reply.size() - 1));
      uint8_t rh[KIV_SERVICE_HEADER_SIZE];
      KivServiceHeaderEncode({KIV_SERVICE_SIGNATURE, KIV_SERVICE_MSG_DATA, uint32_t(reply.size())}, rh);
      std::vector<uint8_t> out(rh, rh + sizeof rh);
      out.insert(out.end(), reply.begin(), reply.end());
      loopback::sendAll(c, out.data(), out.size());
    }
    close(c);
  }
}

// An input runs in the private folder: what the fuzzer writes of an input
// that fails (its artifact) goes where it would have gone from the fuzzer's
// own folder, not into the folder removed at exit.
void absoluteArtifacts(int* argc, char*** argv) {
  static std::vector<std::string> words;
  static std::vector<char*> pointers;
  char here[4096];
  if (!getcwd(here, sizeof here)) std::abort();
  const std::string flag = "-artifact_prefix=";
  bool given = false;
  for (int i = 0; i < *argc; ++i) {
    std::string w = (*argv)[i];
    if (w.rfind(flag, 0) == 0) {
      given = true;
      if (w.size() > flag.size() && w[flag.size()] != '/') w = flag + here + "/" + w.substr(flag.size());
    }
    words.push_back(w);
  }
  if (!given) words.push_back(flag + here + "/");
  for (auto& w : words) pointers.push_back(&w[0]);
  pointers.push_back(nullptr);
  *argc = static_cast<int>(words.size());
  *argv = pointers.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  absoluteArtifacts(argc, argv);
  const std::string& dir = fuzzkit::privateFolder();
  OSCommonPipeSetSocketFolder(dir.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s/.%s", dir.c_str(), KIV_SERVICE_NAME);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) std::abort();
  std::thread(service, fd).detach();
  g_home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_home < 0) std::abort();
  int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0 || dup2(null, 0) < 0) std::abort();  // prompts read the end at once
  close(null);
  fuzzkit::quietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> all = lines(data, size);
  const bool xml = !all.empty() && all[0] == "xml";
  std::string reply;
  int firmware = 0;
  std::vector<std::string> words;
  for (size_t i = xml ? 1 : 0; i < all.size(); ++i) {
    if (!all[i].empty() && all[i][0] == '=') {
      reply += all[i].substr(1) + "\n";
      continue;
    }
    if (!all[i].empty() && all[i][0] == '!') {
      firmware = std::atoi(all[i].c_str() + 1);
      continue;
    }
    if (all[i].find('/') != std::string::npos || all[i].find('\0') != std::string::npos) return 0;
    words.push_back(all[i]);
  }
  if (words.empty() || words.size() > kMaxWords) return 0;
  const bool entry = words[0][0] == '-' || strcasecmp(words[0].c_str(), "version") == 0;
  if (entry)
    for (const auto& w : words)
      if (w.size() > 1 && w[0] == '-' && w.find('r') != std::string::npos) return 0;

  g_verbo = 3;
  g_log = 0;
  g_bRemote = 0;
  legfake::reset();
  auto& s = legfake::state();
  s.fallback = legfake::Answer{0, firmware, reply};
  // A controller that answers every offset alike would keep a listing
  // going; the session ends after a bounded number of requests.
  s.callLimit = 400;
  // The object reads of a message-protocol card: the answer, or without one
  // a value "0" for every object of the group.
  std::string values = reply;
  if (values.empty())
    for (int i = 0; i < 32; ++i) values += "0\r";
  // A single object's read: the answer's first line.
  const std::string first = reply.substr(0, reply.find('\n'));
  for (int g = 3; g <= 18; ++g) {
    if (g == 17) continue;
    s.objects[{g, 0}] = legfake::Answer{0, firmware, values};
    for (int o = 1; o <= 32; ++o) s.objects[{g, o}] = legfake::Answer{0, firmware, first};
  }
  // An answer naming the firmware's revision answers its request too.
  if (reply.find("FIRMWARE_REVISION=") != std::string::npos) s.script.erase("o3debug propget FIRMWARE_REVISION");
  card_type = xml ? uint32_t{CARD_OKIV4} : uint32_t{CARD_OKIV3};
  g_spadmTransportType = xml ? 4 : 0;
  pLibkiv = &legfake::table();
  {
    std::lock_guard<std::mutex> lock(g_mu);
    g_serviceAnswer = reply;
    g_serviceCard = xml ? "0x5" : "0x3";
    g_serviceStatus = uint8_t(firmware);
    g_serviceRequests = 0;
  }
  if (chdir(fuzzkit::privateFolder().c_str()) != 0) std::abort();
  fuzzkit::writeFile("local.bin", std::vector<uint8_t>(reply.begin(), reply.end()));
  if (entry)
    runEntry(words);
  else
    runRow(words);
  o3getoptReset();
  card_type = 0;
  g_spadmTransportType = 0;
  pLibkiv = nullptr;
  emptyFolder(fuzzkit::privateFolder());
  if (fchdir(g_home) != 0) std::abort();
  return 0;
}
