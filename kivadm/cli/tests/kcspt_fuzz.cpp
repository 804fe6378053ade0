// Fuzz target: the pass-through commands of the local mode (the generic
// text command, CSR generation and download, certificate and key upload,
// certificate download) over the interface table started over the fuzzing
// stand-in of the host IPMI library, whose answers (the middleware's reply
// texts, received files, statuses) come from the input. Files go to a
// private folder.
//
// Input: [command][the stand-in's answers...]
#include "cli/dispatch.h"
#include "cli/kivadmcommands.h"
#include "ipmi/tests/fuzz_table.h"
#include "common/testing/fuzzkit.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_in, g_out;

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
  g_in = fuzzkit::privateFolder() + "/upload.pem";
  g_out = fuzzkit::privateFolder() + "/download.pem";
  std::ofstream(g_in) << "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n-----END CERTIFICATE-----\n";
  // The commands' lines go to the standard output.
  fuzzkit::quietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<Command>& all = commands();
  const Command& c = all[data[0] % all.size()];
  FuzzTable table(data + 1, size - 1);
  if (!table.started()) return 0;
  std::vector<std::string> words;
  for (const std::string& a : c.args) words.push_back(a == "@in" ? g_in : a == "@out" ? g_out : a);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  KivadmExecutionContext context{};
  (void)c.handler(&context, int(words.size()), argv.data());
  return 0;
}
