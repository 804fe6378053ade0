// Throughput of rovcli serving an image: the simulated controller pulls a
// 256 MiB ISO image through rovcli (plain TCP and TLS) with the request shape
// 64 blocks, at most 16 per response, 2048-byte blocks; in the same run it
// pulls the same file from two minimal senders, the baselines: one over plain
// TCP, and one that makes the tunnel request and the TLS handshake first and
// then serves the same way. Each ratio compares the client with the baseline
// of its transport over the same peer: the medians of five rounds, each
// round running the four in turn; beside them the client's CPU per GiB over
// the minimal sender's.
//
// Usage: rovcli_bench [MiB]   (default 256)
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "common/testing/temp_dir.h"
#include "common/byteorder.h"

namespace {

// Times rovcli and two minimal senders against a scripted peer and prints how they compare. Each
// run writes a JSON scenario, starts the peer, learns its ports from the READY line, lets one
// sender serve the image, and polls the peer's journal for the duration of the pull. The minimal
// senders run on a thread of this process and rovcli as a child process, so their CPU time is
// gathered differently, but both end up in the same Run record. The image, certificate, scenarios
// and journals live in g_dir, which main must set before it calls the helpers.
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

// The baseline senders connect straight to vm, while rovcli is given https and receives the vm
// port in the credentials reply. The peer process stays alive until stopPeer is called with this
// record.
struct PeerRun {
  pid_t pid = -1;
  int https = 0, vm = 0;
  std::string journal;
};

// Returns only after the peer has printed its ports, so a sender can connect at once. The peer's
// standard output is a pipe back to this process; any failure to start ends the benchmark with
// status 2.
PeerRun startPeer(const std::string& scenario, const std::string& name) {
  PeerRun r;
  std::string sc = g_dir + "/" + name + ".json";
  r.journal = g_dir + "/" + name + ".journal";
  // The peer appends to its journal: each round starts a fresh one, or every
  // round would read the first round's pull.
  unlink(r.journal.c_str());
  std::ofstream(sc) << scenario;
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  std::string script = std::string(KIV_SOURCE_DIR) + "/sim/rovcli_peer/rovpeer.py";
  r.pid = fork();
  if (r.pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    execl(KIV_PYTHON, "python3", script.c_str(), sc.c_str(), r.journal.c_str(), (char*)nullptr);
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent; the pipe then closes and the parent reports that the peer did not start.
    _exit(127);
  }
  // Without this close the parent would hold a write end itself, and the read below would never
  // see end of file if the child died.
  close(fds[1]);
  char buf[128] = {0};
  size_t got = 0;
  // A read may deliver only part of the line, so reading goes on until the newline. The last byte
  // of the zeroed buffer is never written, which keeps it a terminated string for strchr and
  // sscanf.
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

// Rereads the whole journal every 10 ms, at most 6000 times, so it gives up after about a minute
// and returns -1. A short or partly failed pull only prints a warning; its time is still returned.
double pullSeconds(const PeerRun& p, long long wantBytes) {
  for (int i = 0; i < 6000; ++i) {
    std::string j = readFile(p.journal);
    size_t at = j.find(" pull seconds=");
    if (at != std::string::npos) {
      // 14 is the length of " pull seconds=", as 6 and 7 below are those of "bytes=" and
      // "failed=". Those two searches start at the match, so the same words earlier in the journal
      // are not picked up.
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

// Waiting after the signal reaps the process and makes sure this peer is gone before the next run
// starts.
void stopPeer(PeerRun& p) {
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
}

// The baselines' serving loop: answers Read Requests from the file, one
// thread, over `readAll` and `sendAll`.
template <class ReadAll, class SendAll>
void serveReads(const std::string& file, ReadAll readAll, SendAll sendAll) {
  int fd = open(file.c_str(), O_RDONLY);
  std::vector<uint8_t> data, out;
  uint8_t h[12], body[64];
  while (readAll(h, 12)) {
    // The length in the header counts the 12 header bytes too.
    uint32_t total = wire::getBe32(h + 4);
    uint16_t type = wire::getBe16(h + 8), id = wire::getBe16(h + 10);
    // The lower bound is tested first because the subtraction is unsigned and would wrap for a
    // total below 12; the upper bound keeps the body inside its 64 bytes.
    if (total < 12 || total - 12 > sizeof body || !readAll(body, total - 12)) break;
    // Other messages are skipped only after their body has been read, so the next header starts at
    // the right byte.
    if (type != 0x8300) continue;
    uint32_t first = wire::getBe32(body), count = wire::getBe32(body + 4), most = wire::getBe32(body + 8);
    // One read covers the whole request, which is then split. With 64 blocks and at most 16 per
    // response, 131072 bytes are read and sent as four messages of 20 + 32768 bytes.
    data.resize(size_t(count) * 2048);
    ssize_t n = pread(fd, data.data(), data.size(), off_t(first) * 2048);
    // A read that fails gives no blocks, and one that stops at the end of the file counts whole
    // blocks only.
    uint32_t blocks = n > 0 ? uint32_t(n / 2048) : 0;
    for (uint32_t done = 0; done < blocks;) {
      uint32_t k = std::min(most, blocks - done);
      out.resize(20 + size_t(k) * 2048);
      std::memcpy(out.data(), "TOSK", 4);
      wire::putBe32(&out[4], uint32_t(out.size()));
      wire::putBe16(&out[8], 0x0300);
      wire::putBe16(&out[10], id);
      // Each response names its own starting block: a request for 64 blocks from 128 is answered
      // with 128, 144, 160 and 176.
      wire::putBe32(&out[12], first + done);
      wire::putBe32(&out[16], k);
      std::memcpy(&out[20], data.data() + size_t(done) * 2048, size_t(k) * 2048);
      sendAll(out.data(), out.size());
      done += k;
    }
    // The closing status follows the data and repeats the request's id, high byte first. Its last
    // byte stays zero only if all requested blocks were read.
    uint8_t st[16] = {'T', 'O', 'S', 'K', 0, 0, 0, 16, 0x04, 0x10, uint8_t(id >> 8), uint8_t(id), 0, 0, 0, 0};
    if (blocks != count) st[15] = 2;
    sendAll(st, sizeof st);
  }
  close(fd);
}

int connectTo(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  // Without TCP_NODELAY a short message such as the 16-byte status could be held back until
  // earlier data is acknowledged, which would distort the timing.
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return s;
}

// recv may return fewer bytes than asked. A close or an error in the middle of a message gives
// false, just as one between messages does, and that ends serveReads.
bool recvAll(int s, uint8_t* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t k = recv(s, p + got, n - got, 0);
    if (k <= 0) return false;
    got += size_t(k);
  }
  return true;
}

// The plain baseline: no tunnel request, no TLS.
void baselineSender(int port, const std::string& file) {
  int s = connectTo(port);
  if (s < 0) return;
  // MSG_NOSIGNAL turns a send to a closed connection into an error; otherwise SIGPIPE would end
  // the whole benchmark.
  serveReads(
      file, [&](uint8_t* p, size_t n) { return recvAll(s, p, n); },
      [&](const uint8_t* p, size_t n) { send(s, p, n, MSG_NOSIGNAL); });
  close(s);
}

// The TLS baseline: the tunnel request and its reply, the TLS handshake
// (the peer's certificate is not checked: both ends are this benchmark's),
// then the same loop over the TLS session.
void tlsBaselineSender(int port, const std::string& file) {
  int s = connectTo(port);
  if (s < 0) return;
  // Bytes not set here or by the two writes below stay zero.
  uint8_t request[53] = {'T', 'U', 'N', 'R'};
  wire::putBe32(request + 4, sizeof request);
  wire::putBe16(request + 8, 0x0100);
  uint8_t head[10];
  std::vector<uint8_t> rest;
  bool tunnel = send(s, request, sizeof request, MSG_NOSIGNAL) == ssize_t(sizeof request) && recvAll(s, head, 10) &&
                wire::getBe32(head + 4) >= 10;
  if (tunnel) {
    // The reply's length includes the 10 bytes already read, and the check above keeps this from
    // wrapping. The rest must be consumed exactly, since the next byte on the socket belongs to
    // the TLS handshake.
    rest.resize(wire::getBe32(head + 4) - 10);
    tunnel = recvAll(s, rest.data(), rest.size());
  }
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL* ssl = ctx ? SSL_new(ctx) : nullptr;
  if (tunnel && ssl && SSL_set_fd(ssl, s) == 1 && SSL_connect(ssl) == 1) {
    serveReads(
        file,
        [&](uint8_t* p, size_t n) {
          size_t got = 0;
          while (got < n) {
            int k = SSL_read(ssl, p + got, int(n - got));
            if (k <= 0) return false;
            got += size_t(k);
          }
          return true;
        },
        [&](const uint8_t* p, size_t n) {
          // The return value is the number of bytes accepted, so the loop advances by it until the
          // message is out.
          for (size_t done = 0; done < n;) {
            int k = SSL_write(ssl, p + done, int(n - done));
            if (k <= 0) return;
            done += size_t(k);
          }
        });
    SSL_shutdown(ssl);
  } else {
    std::fprintf(stderr, "TLS baseline: no tunnel or handshake\n");
    ERR_print_errors_fp(stderr);
  }
  // Both calls accept null, so this also serves the failure path. SSL_set_fd leaves the socket
  // owned by the caller, hence the separate close.
  SSL_free(ssl);
  SSL_CTX_free(ctx);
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
    // 131 is odd, so the pattern runs through all 256 byte values before it repeats.
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char((i * 131 + 7) & 0xFF);
    for (long long i = 0; i < mib; ++i) {
      // Marks each MiB with its index, modulo 256, so neighbouring chunks differ.
      chunk[0] = char(i);
      f.write(chunk.data(), long(chunk.size()));
    }
  }
  shell("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + g_dir + "/k.pem -out " +
        g_dir + "/c.pem -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
  std::string certs = "\"cert\": \"" + g_dir + "/c.pem\", \"key\": \"" + g_dir + "/k.pem\"";
  // Divides evenly, 512 blocks to the MiB: the default 256 MiB are 131072 blocks, or 2048 requests
  // of 64.
  long long blocks = bytes / 2048;
  std::string pull = "{\"pull\": {\"disk\": 0, \"blocks\": " + std::to_string(blocks) +
                     ", \"count\": 64, \"max\": 16, \"block_size\": 2048, \"timeout\": 60}}";

  // The baselines: a minimal sender of each transport, pulled the same way.
  // Each run: the seconds of the pull and the sender's CPU seconds.
  struct Run {
    double seconds, cpu;
    long switches;  // voluntary context switches of the sender
  };
  auto runBaseline = [&](const std::string& tunr, void (*serve)(int, const std::string&), const char* name) {
    PeerRun p = startPeer(
        "{" + certs + ", \"quiet\": true, \"tunr\": " + tunr + ", \"steps\": [" + pull + ", {\"close\": true}]}", name);
    double cpu = 0;
    long switches = 0;
    std::thread sender([&] {
      serve(p.vm, iso);
      struct timespec t;
      // Must run on the sender thread: this clock and RUSAGE_THREAD describe the calling thread,
      // which keeps the journal polling of the main thread out of the figures.
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      cpu = double(t.tv_sec) + double(t.tv_nsec) / 1e9;
      struct rusage u = {};
      getrusage(RUSAGE_THREAD, &u);
      switches = u.ru_nvcsw;
    });
    double s = pullSeconds(p, bytes);
    // The thread writes cpu and switches through references, so they may be read only after the
    // join.
    sender.join();
    stopPeer(p);
    return Run{s, cpu, switches};
  };

  auto runClient = [&](int caps, const char* name) {
    std::string body = "<status>0</status><userName>u</userName><password>p</password><vport>{vm_port}</vport>";
    PeerRun p =
        startPeer("{" + certs + ", \"quiet\": true, \"credentials\": {\"replies\": [{\"body\": \"" + body +
                      "\"}]}, \"tunr\": {\"capabilities\": " + std::to_string(caps) +
                      "}, \"steps\": [{\"expect\": \"0100\"}, {\"send\": \"login_response\"}, {\"expect\": \"0200\"},"
                      " {\"send\": \"vdisk_info\", \"disks\": [[2, 0]]}, {\"expect\": \"0210\"}, " +
                      pull + ", {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, {\"wait_close\": 10}]}",
                  name);
    pid_t c = fork();
    if (c == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      // Set after the fork, so only rovcli sees it and not the benchmark's own environment.
      setenv("SSL_CERT_FILE", (g_dir + "/c.pem").c_str(), 1);
      std::string program = std::string(KIV_BIN_DIR) + "/rovcli";
      std::string host = "127.0.0.1:" + std::to_string(p.https);
      execl(program.c_str(), program.c_str(), "-r", host.c_str(), "-u", "admin", "-p", "secret", "-c", iso.c_str(),
            (char*)nullptr);
      _exit(127);
    }
    double s = pullSeconds(p, bytes);
    int st = 0;
    struct rusage usage = {};
    // Collects user and system time of the whole rovcli process, including its start and login,
    // whereas the seconds come from the peer's journal.
    wait4(c, &st, 0, &usage);
    stopPeer(p);
    return Run{s,
               double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 + double(usage.ru_stime.tv_sec) +
                   double(usage.ru_stime.tv_usec) / 1e6,
               usage.ru_nvcsw};
  };
  // Five rounds, each sender and client of both transports in turn: the
  // medians of the seconds and of the CPU ratios.
  std::vector<double> b, t, pl, tl, cpuPlain, cpuTls, swPlain, swPlainBase, cpuB, cpuP, cpuT, cpuL;
  // Running the four in turn spreads a slow change in machine load over all of them, so it does
  // not fall on one.
  for (int round = 0; round < 5; ++round) {
    Run rb = runBaseline("{\"skip\": true}", baselineSender, "baseline");
    Run rp = runClient(1, "plain");
    Run rt = runBaseline("{\"capabilities\": 4}", tlsBaselineSender, "tls-baseline");
    Run rl = runClient(4, "tls");
    b.push_back(rb.seconds);
    pl.push_back(rp.seconds);
    t.push_back(rt.seconds);
    tl.push_back(rl.seconds);
    // Both senders serve the same image, so the ratio of CPU seconds is also the ratio per GiB.
    cpuPlain.push_back(rp.cpu / rb.cpu);
    cpuTls.push_back(rl.cpu / rt.cpu);
    cpuB.push_back(rb.cpu);
    cpuP.push_back(rp.cpu);
    cpuT.push_back(rt.cpu);
    cpuL.push_back(rl.cpu);
    swPlain.push_back(double(rp.switches));
    swPlainBase.push_back(double(rb.switches));
  }
  // Sorts a copy, so the vectors keep their round order for the listing at the end. Of five values
  // it takes index 2.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double baseline = median(b), tlsBaseline = median(t), plain = median(pl), tls = median(tl);
  double mb = double(bytes) / (1 << 20);
  std::printf("image %lld MiB, requests of 64 blocks, M = 16, 2048-byte blocks\n", mib);
  std::printf("baseline sender (plain TCP): %.3f s  %.1f MiB/s\n", baseline, mb / baseline);
  std::printf("baseline sender (TLS):       %.3f s  %.1f MiB/s\n", tlsBaseline, mb / tlsBaseline);
  // Baseline seconds over client seconds: above 1 means rovcli was faster, and 0.20 s against 0.25
  // s gives 0.80. The CPU ratios run the other way, client over baseline, so there lower is
  // better.
  std::printf("rovcli over plain TCP:       %.3f s  %.1f MiB/s  ratio %.2f\n", plain, mb / plain, baseline / plain);
  std::printf("rovcli over TLS:             %.3f s  %.1f MiB/s  ratio %.2f\n", tls, mb / tls, tlsBaseline / tls);
  std::printf("rovcli CPU per GiB over plain TCP: cpu ratio %.2f\n", median(cpuPlain));
  std::printf("rovcli CPU per GiB over TLS: cpu ratio %.2f\n", median(cpuTls));
  std::printf(
      "CPU seconds (medians): minimal plain sender %.3f, rovcli plain %.3f, minimal TLS sender %.3f, rovcli TLS %.3f\n",
      median(cpuB), median(cpuP), median(cpuT), median(cpuL));
  // Each round's ratios, in round order.
  auto rounds = [](const char* what, const std::vector<double>& num, const std::vector<double>& den) {
    std::printf("rounds %s:", what);
    for (size_t i = 0; i < num.size(); ++i) std::printf(" %.3f", num[i] / den[i]);
    std::printf("\n");
  };
  rounds("plain throughput", b, pl);
  rounds("tls throughput", t, tl);
  // These values are already ratios or plain counts; dividing by 1.0 prints them unchanged through
  // the same helper.
  rounds("plain cpu", cpuPlain, std::vector<double>(cpuPlain.size(), 1.0));
  rounds("tls cpu", cpuTls, std::vector<double>(cpuTls.size(), 1.0));
  rounds("plain voluntary context switches of rovcli", swPlain, std::vector<double>(swPlain.size(), 1.0));
  rounds("plain voluntary context switches of the minimal sender", swPlainBase,
         std::vector<double>(swPlainBase.size(), 1.0));
  shell("rm -rf " + g_dir);
  return 0;
}
