// Fuzz target: the pass-through commands of the local mode (the generic
// text command, CSR generation and download, certificate and key upload,
// certificate download) over the interface table started over the fuzzing
// stand-in of the host IPMI library, whose answers (the middleware's reply
// texts, received files, statuses) come from the input. Files go to a
// private folder.
//
// Input: [command][the stand-in's answers...]
#include "cli/kivadm.h"
#include "cli/kivadmcommands.h"
#include "accessors/syscore.h"
#include "ipmi/kivipmi.h"
#include "sim/qzhipm_fuzz/fuzzkordi.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_dir, g_in, g_out;

void removeDir() {
  std::error_code ec;
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

struct Command {
  KivadmHandler handler;
  std::vector<std::string> args;  // "@in" and "@out" name the private files
};

const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {KcsPtGenericHandler, {"getled"}},
      {KcsPtGenericHandler, {"getversion"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-s"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-g"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-g", "-f", "@out", "-t", "1"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-f", "@out"}},
      {KcsPtSslcertupload, {"sslcertupload", "-f", "@in", "-t", "1"}},
      {KcsPtSslcertupload, {"sslcertupload", "-f", "@in", "-t", "2", "-p", "1234"}},
      {KcsPtSslkeyupload, {"sslkeyupload", "-f", "@in", "-t", "1"}},
      {KcsPtSslcertdownload, {"sslcertdownload", "-f", "@out", "-t", "1"}},
      {KcsPtSslcertdownload, {"sslcertdownload", "-f", "@out", "-t", "2"}},
  };
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/kivadm-kcspt-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_dir = tmpl;
  g_in = g_dir + "/upload.pem";
  g_out = g_dir + "/download.pem";
  std::ofstream(g_in) << "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n-----END CERTIFICATE-----\n";
  std::atexit(removeDir);
  // The commands' lines go to the standard output: away with them; the
  // standard error stays the fuzzer's.
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    dup2(fd, 1);
    close(fd);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<Command>& all = commands();
  const Command& c = all[data[0] % all.size()];
  static KivIpmi table;
  kivfuzz_kordi_feed(data + 1, size - 1);
  if (KivIpmiInit(&table, nullptr) != KIV_IPMI_SUCCESS) return 0;
  g_pKivIpmi = &table;
  std::vector<std::string> words;
  for (const std::string& a : c.args) words.push_back(a == "@in" ? g_in : a == "@out" ? g_out : a);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  KivadmExecutionContext context{};
  (void)c.handler(&context, int(words.size()), argv.data());
  g_pKivIpmi = nullptr;
  KivIpmiUninit(&table);
  if (kivfuzz_kordi_blocks_out() != 0) __builtin_trap();
  return 0;
}
