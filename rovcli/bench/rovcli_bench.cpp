// Throughput of rovcli serving an image: the simulated controller pulls a
// 256 MiB ISO image through rovcli (plain TCP and TLS) with the request shape
// 64 blocks, at most 16 per response, 2048-byte blocks; in the same run it
// pulls the same file from a minimal plain-TCP sender, the baseline. The
// ratios compare the client with the baseline over the same peer.
//
// Usage: rovcli_bench [MiB]   (default 256)
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/temp_dir.h"
#include "common/byteorder.h"

namespace {

std::string g_dir;

std::string readFile(const std::string& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void shell(const std::string& cmd) {
  if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    std::exit(2);
  }
}

struct PeerRun {
  pid_t pid = -1;
  int https = 0, vm = 0;
  std::string journal;
};

PeerRun startPeer(const std::string& scenario, const std::string& name) {
  PeerRun r;
  std::string sc = g_dir + "/" + name + ".json";
  r.journal = g_dir + "/" + name + ".journal";
  std::ofstream(sc) << scenario;
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  std::string script = std::string(KIV_SOURCE_DIR) + "/sim/rovcli_peer/rovpeer.py";
  r.pid = fork();
  if (r.pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    execlp("python3", "python3", script.c_str(), sc.c_str(), r.journal.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  char buf[128] = {0};
  size_t got = 0;
  while (got < sizeof buf - 1 && !std::strchr(buf, '\n')) {
    ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fds[0]);
  if (std::sscanf(buf, "READY https=%d vm=%d", &r.https, &r.vm) != 2) {
    std::fprintf(stderr, "peer did not start\n");
    std::exit(2);
  }
  return r;
}

double pullSeconds(const PeerRun& p, long long wantBytes) {
  for (int i = 0; i < 6000; ++i) {
    std::string j = readFile(p.journal);
    size_t at = j.find(" pull seconds=");
    if (at != std::string::npos) {
      double s = std::atof(j.c_str() + at + 14);
      size_t b = j.find("bytes=", at);
      long long bytes = std::atoll(j.c_str() + b + 6);
      size_t f = j.find("failed=", at);
      int failed = std::atoi(j.c_str() + f + 7);
      if (bytes != wantBytes || failed) std::fprintf(stderr, "pull incomplete: %lld bytes, %d failed\n", bytes, failed);
      return s;
    }
    usleep(10000);
  }
  return -1;
}

void stopPeer(PeerRun& p) {
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
}

// The baseline: answers Read Requests from the file, one thread, no TLS.
void baselineSender(int port, const std::string& file) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  int fd = open(file.c_str(), O_RDONLY);
  std::vector<uint8_t> data, out;
  auto readAll = [&](uint8_t* p, size_t n) {
    size_t got = 0;
    while (got < n) {
      ssize_t k = recv(s, p + got, n - got, 0);
      if (k <= 0) return false;
      got += size_t(k);
    }
    return true;
  };
  uint8_t h[12], body[64];
  while (readAll(h, 12)) {
    uint32_t total = wire::getBe32(h + 4);
    uint16_t type = wire::getBe16(h + 8), id = wire::getBe16(h + 10);
    if (total < 12 || total - 12 > sizeof body || !readAll(body, total - 12)) break;
    if (type != 0x8300) continue;
    uint32_t first = wire::getBe32(body), count = wire::getBe32(body + 4), most = wire::getBe32(body + 8);
    data.resize(size_t(count) * 2048);
    ssize_t n = pread(fd, data.data(), data.size(), off_t(first) * 2048);
    uint32_t blocks = n > 0 ? uint32_t(n / 2048) : 0;
    for (uint32_t done = 0; done < blocks;) {
      uint32_t k = std::min(most, blocks - done);
      out.resize(20 + size_t(k) * 2048);
      std::memcpy(out.data(), "TOSK", 4);
      wire::putBe32(&out[4], uint32_t(out.size()));
      wire::putBe16(&out[8], 0x0300);
      wire::putBe16(&out[10], id);
      wire::putBe32(&out[12], first + done);
      wire::putBe32(&out[16], k);
      std::memcpy(&out[20], data.data() + size_t(done) * 2048, size_t(k) * 2048);
      send(s, out.data(), out.size(), MSG_NOSIGNAL);
      done += k;
    }
    uint8_t st[16] = {'T', 'O', 'S', 'K', 0, 0, 0, 16, 0x04, 0x10, uint8_t(id >> 8), uint8_t(id), 0, 0, 0, 0};
    if (blocks != count) st[15] = 2;
    send(s, st, sizeof st, MSG_NOSIGNAL);
  }
  close(fd);
  close(s);
}

}  // namespace

int main(int argc, char** argv) {
  long long mib = argc > 1 ? std::atoll(argv[1]) : 256;
  kivtest::TempTemplate tmpl("rovcli-bench-XXXXXX");
  if (!mkdtemp(tmpl)) return 2;
  g_dir = tmpl;
  std::string iso = g_dir + "/big.iso";
  long long bytes = mib << 20;
  {
    std::ofstream f(iso, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char((i * 131 + 7) & 0xFF);
    for (long long i = 0; i < mib; ++i) {
      chunk[0] = char(i);
      f.write(chunk.data(), long(chunk.size()));
    }
  }
  shell("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + g_dir +
        "/k.pem -out " + g_dir + "/c.pem -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
  std::string certs = "\"cert\": \"" + g_dir + "/c.pem\", \"key\": \"" + g_dir + "/k.pem\"";
  long long blocks = bytes / 2048;
  std::string pull = "{\"pull\": {\"disk\": 0, \"blocks\": " + std::to_string(blocks) +
                     ", \"count\": 64, \"max\": 16, \"block_size\": 2048, \"timeout\": 60}}";

  // Baseline.
  PeerRun base = startPeer("{" + certs + ", \"quiet\": true, \"tunr\": {\"skip\": true}, \"steps\": [" + pull +
                           ", {\"close\": true}]}", "baseline");
  std::thread sender(baselineSender, base.vm, iso);
  double baseline = pullSeconds(base, bytes);
  sender.join();
  stopPeer(base);

  auto runClient = [&](int caps, const char* name) {
    std::string body = "<status>0</status><userName>u</userName><password>p</password><vport>{vm_port}</vport>";
    PeerRun p = startPeer("{" + certs + ", \"quiet\": true, \"credentials\": {\"replies\": [{\"body\": \"" + body +
                          "\"}]}, \"tunr\": {\"capabilities\": " + std::to_string(caps) +
                          "}, \"steps\": [{\"expect\": \"0100\"}, {\"send\": \"login_response\"}, {\"expect\": \"0200\"},"
                          " {\"send\": \"vdisk_info\", \"disks\": [[2, 0]]}, {\"expect\": \"0210\"}, " + pull +
                          ", {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, {\"wait_close\": 10}]}",
                          name);
    pid_t c = fork();
    if (c == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      setenv("SSL_CERT_FILE", (g_dir + "/c.pem").c_str(), 1);
      std::string program = std::string(KIV_BIN_DIR) + "/rovcli";
      std::string host = "127.0.0.1:" + std::to_string(p.https);
      execl(program.c_str(), program.c_str(), "-r", host.c_str(), "-u", "admin", "-p", "secret", "-c", iso.c_str(),
            (char*)nullptr);
      _exit(127);
    }
    double s = pullSeconds(p, bytes);
    int st = 0;
    waitpid(c, &st, 0);
    stopPeer(p);
    return s;
  };
  double plain = runClient(1, "plain");
  double tls = runClient(4, "tls");
  double mb = double(bytes) / (1 << 20);
  std::printf("image %lld MiB, requests of 64 blocks, M = 16, 2048-byte blocks\n", mib);
  std::printf("baseline sender (plain TCP): %.3f s  %.1f MiB/s\n", baseline, mb / baseline);
  std::printf("rovcli over plain TCP:       %.3f s  %.1f MiB/s  ratio %.2f\n", plain, mb / plain, baseline / plain);
  std::printf("rovcli over TLS:             %.3f s  %.1f MiB/s  ratio %.2f\n", tls, mb / tls, baseline / tls);
  shell("rm -rf " + g_dir);
  return 0;
}
