// Fuzzes a configuration tool through its script runner: the script file's
// reading loop, the line splitter, the command table and every command with
// the words it is given, over INI files of the host service also cut from the
// input. Everything lives below a private simulated install folder.
//
// Input: the script, then any number of "@@<n>\n" blocks, each the content of
// INI file n of kIniFiles (the files not given are absent).
//
// The commands' files stay inside the folder: ".." is broken up, the output
// redirections are disabled, absolute values (=/...) are placed below the
// folder, and the commands run with the folder's "files" as working directory
// (crash files still go where the fuzzer was started).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hostsvc/framework/uvcmd.h"

namespace {

const char* const kIniFiles[] = {
    "ulvane/ini/qzsndy32.ini", "ulvane/ini/qzdmdy32.ini", "ulvane/ini/qzemdy32.ini",
    "ulvane/ini/qzdady32.ini", "instsvc/ini/qzlrdy32.ini", "instsvc/ini/qzisdy32.ini",
    "var/ulvane/log/deviceadd.evt", "dm/tree.txt",   "files/src.ini",
};
constexpr size_t kIniCount = sizeof kIniFiles / sizeof kIniFiles[0];

std::string gRoot, gScript;
FILE* gNull = nullptr;

void Cleanup() {
  std::error_code ec;
  if (!gRoot.empty()) std::filesystem::remove_all(gRoot, ec);
}

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (!text.empty()) (void)!fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to, bool nocase) {
  for (size_t at = 0; at + from.size() <= s.size();) {
    bool hit = nocase ? strncasecmp(s.c_str() + at, from.c_str(), from.size()) == 0
                      : s.compare(at, from.size(), from) == 0;
    if (!hit) {
      ++at;
      continue;
    }
    s.replace(at, from.size(), to);
    at += to.size();
  }
}

std::string Confined(std::string script) {
  ReplaceAll(script, "..", "._", false);
  ReplaceAll(script, "-out", "-o_t", false);
  ReplaceAll(script, "-err", "-e_r", false);
  ReplaceAll(script, "=/", "=" + gRoot + "/files/", false);
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Crash files are written relative to the working directory, which the
  // commands change: name the start folder unless the run names one.
  bool prefixed = false;
  for (int i = 1; i < *argc; ++i) prefixed = prefixed || strncmp((*argv)[i], "-artifact_prefix=", 17) == 0;
  char* cwd = getcwd(nullptr, 0);
  if (!prefixed && cwd != nullptr) {
    static std::string prefix = std::string("-artifact_prefix=") + cwd + "/";
    static std::vector<char*> args((*argv), (*argv) + *argc);
    args.insert(args.begin() + 1, &prefix[0]);
    args.push_back(nullptr);
    *argv = args.data();
    ++*argc;
  }
  free(cwd);
  char tmpl[] = "/tmp/hostsvc-fuzz-tool-XXXXXX";
  char* d = mkdtemp(tmpl);
  if (d == nullptr) abort();
  gRoot = d;
  setenv("QZSIM_ROOT", d, 1);
  for (const char* sub : {"ulvane", "ulvane/ini", "var", "var/ulvane", "var/ulvane/log", "instsvc", "instsvc/ini",
                          "var/instsvc", "sim", "dm", "files"})
    mkdir((gRoot + "/" + sub).c_str(), 0755);
  gScript = gRoot + "/script.txt";
  gNull = fopen("/dev/null", "w");
  if (gNull == nullptr) abort();
  atexit(Cleanup);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string blocks[kIniCount];
  bool given[kIniCount] = {};
  size_t cut = input.find("@@");
  std::string script = input.substr(0, cut);
  while (cut != std::string::npos) {
    size_t next = input.find("@@", cut + 2);
    std::string block = input.substr(cut + 2, next == std::string::npos ? std::string::npos : next - cut - 2);
    size_t eol = block.find('\n');
    unsigned n = unsigned(std::atoi(block.c_str()));
    if (n < kIniCount) {
      given[n] = true;
      blocks[n] = eol == std::string::npos ? std::string() : block.substr(eol + 1);
    }
    cut = next;
  }
  for (size_t i = 0; i < kIniCount; ++i) {
    std::string path = gRoot + "/" + kIniFiles[i];
    if (given[i])
      WriteFile(path, blocks[i]);
    else
      unlink(path.c_str());
  }
  WriteFile(gScript, Confined(script));

  UVCmdControl ctl;
  memset(&ctl, 0, sizeof ctl);
  ctl.pOutStream = gNull;
  ctl.pErrStream = gNull;
  static char prog[] = "tool", word[] = "script";
  char* argv[] = {prog, word, &gScript[0], nullptr};
  int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0 || chdir((gRoot + "/files").c_str()) != 0) {
    if (back >= 0) close(back);
    return 0;
  }
  (void)UVCmdRunScript(3, argv, 1, &ctl);
  if (fchdir(back) != 0) abort();
  close(back);
  return 0;
}
