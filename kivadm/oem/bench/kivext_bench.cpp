// Benchmark: token read sequences per cached group during a whole-configuration
// read against the simulated controller.
//
//   kivext_bench                 reads every property of every group as the
//                                configuration getters do (one group getter
//                                call per field), then counts the requests
//   kivext_bench --journal FILE  counts the requests of a journal written by
//                                another run (e.g. `kivadm getconfig -f`)
//
// A token read sequence is a header read (offset 0) and the chunk reads that
// follow it. The goal is 1.0 sequence per cached group and index; the tokens
// that are never cached (user privilege 04h, initialisation status 1Ah,
// certificates and keys 16h/1Ch, logs 15h, sessions 17h, F0h, F1h) are counted
// apart. Exit status 1 when a cached group needed more than one sequence.
#include "common/testing/temp_dir.h"
#include "accessors/syscore.h"
#include "oem/kivextcfg.h"
#include "oem/kivextgroups.h"
#include "sim/controller/store.h"
#include "../tests/group_slots.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Counts {
  unsigned sequences = 0;
  unsigned requests = 0;
};

// Journal lines of token reads: "... cmd=02 req=TTIIOOOOCC status=...".
std::map<std::pair<unsigned, unsigned>, Counts> countReads(const std::string& journal) {
  std::map<std::pair<unsigned, unsigned>, Counts> out;
  std::istringstream in(journal);
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find("netfn=2E cmd=02 req=");
    if (at == std::string::npos) continue;
    std::string req = line.substr(at + 20, 10);
    if (req.size() < 10) continue;
    unsigned token = unsigned(std::strtoul(req.substr(0, 2).c_str(), nullptr, 16));
    unsigned index = unsigned(std::strtoul(req.substr(2, 2).c_str(), nullptr, 16));
    unsigned offset = unsigned(std::strtoul(req.substr(4, 2).c_str(), nullptr, 16)) |
                      unsigned(std::strtoul(req.substr(6, 2).c_str(), nullptr, 16)) << 8;
    Counts& c = out[{token, index}];
    ++c.requests;
    if (offset == 0) ++c.sequences;
  }
  return out;
}

// Every group and index, each group getter called once per field of the group.
bool readEverything() {
  if (FwcoreInit() != 0 || !g_pKivIpmi) {
    std::fprintf(stderr, "kivext_bench: the controller interface did not start\n");
    return false;
  }
  bool ok = true;
  for (size_t n = 0; n < kGroupSlotCount; ++n) {
    const GroupSlots& s = kGroupSlots[n];
    const KivExtGroup& g = *kivExtGroupByToken(s.token);
    std::vector<uint8_t> rec(g.recordSize);
    for (unsigned index = g.maxIndex ? 1 : 0; index <= g.maxIndex; ++index)
      for (size_t f = 0; f < g.layout->count; ++f)
        if (s.get(g_pKivIpmi, uint8_t(index), rec.data()) != 0) ok = false;
  }
  // The uncached groups: every user's privilege twice, the initialisation status twice.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint8_t user = 0; user <= 16; ++user) {
      uint32_t priv = 0;
      if (g_pKivIpmi->getKivUserPriv(g_pKivIpmi, user, &priv) != 0) ok = false;
    }
    uint32_t init = 0;
    if (getKivInitStatus(g_pKivIpmi, &init) != 0) ok = false;
  }
  FwcoreUninit();
  return ok;
}

bool cached(unsigned token) { return token != 0x15 && kivExtGroupByToken(uint8_t(token)) != nullptr; }

}  // namespace

int main(int argc, char** argv) {
  std::string journal;
  if (argc == 3 && std::strcmp(argv[1], "--journal") == 0) {
    journal = kivsim::journalRead(std::string(argv[2]).substr(0, std::strlen(argv[2]) - std::strlen(".journal")));
  } else if (argc == 1) {
    kivtest::TempTemplate dir("kivextbenchXXXXXX");
    if (!mkdtemp(dir)) return 2;
    std::string state = std::string(dir) + "/controller.state";
    setenv("KIV_SIM_STATE", state.c_str(), 1);
    bool ok = readEverything();
    journal = kivsim::journalRead(state);
    std::string rm = std::string("rm -rf '") + dir.str() + "'";
    if (std::system(rm.c_str()) != 0) return 2;
    if (!ok) {
      std::fprintf(stderr, "kivext_bench: a group read failed\n");
      return 2;
    }
  } else {
    std::fprintf(stderr, "usage: kivext_bench [--journal FILE.journal]\n");
    return 2;
  }

  auto reads = countReads(journal);
  unsigned groups = 0, sequences = 0, requests = 0, worst = 0;
  unsigned uncachedSeq = 0, uncachedReq = 0;
  std::printf("token index sequences requests\n");
  for (const auto& r : reads) {
    bool c = cached(r.first.first);
    std::printf("  %02Xh  %5u %9u %8u%s\n", r.first.first, r.first.second, r.second.sequences, r.second.requests,
                c ? "" : "  (not cached)");
    if (c) {
      ++groups;
      sequences += r.second.sequences;
      requests += r.second.requests;
      if (r.second.sequences > worst) worst = r.second.sequences;
    } else {
      uncachedSeq += r.second.sequences;
      uncachedReq += r.second.requests;
    }
  }
  std::printf("cached groups and indexes: %u, token read sequences: %u (%.2f per group, goal 1.0), requests: %u\n",
              groups, sequences, groups ? double(sequences) / groups : 0.0, requests);
  std::printf("uncached tokens: %u sequences, %u requests\n", uncachedSeq, uncachedReq);
  return worst > 1 ? 1 : 0;
}
