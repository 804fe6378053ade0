// Fuzzes a configuration tool through its script runner: the script file's
// reading loop, the line splitter, the command table and every command with
// the words it is given, over INI files of the host service also cut from the
// input. Everything lives below a private simulated install folder.
//
// Input: the script, then any number of "@@<path>\n" blocks, each the content
// of the file at <path> below the folder (INI files of the host service, the
// files the commands read). Each run starts from a fresh folder.
//
// FUZZ_TOOL_COMMANDS, when defined, is the comma-separated list of the
// commands a script line may run (the others are dropped); FUZZ_TOOL_DA_DIR
// is the folder of the test data accessors that "@DADIR@" names. Thread and
// iteration counts are left to their defaults, so that a run stays short.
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
#include "common/testing/fuzzkit.h"

namespace {

const char* const kFolders[] = {"ulvane",      "ulvane/ini",  "var", "var/ulvane", "var/ulvane/log", "instsvc",
                                "instsvc/ini", "var/instsvc", "sim", "dm",         "files"};

std::string gRoot, gScript;
FILE* gNull = nullptr;

void FreshFolder() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(gRoot, ec)) std::filesystem::remove_all(e.path(), ec);
  for (const char* sub : kFolders) mkdir((gRoot + "/" + sub).c_str(), 0755);
}

// A script line runs when its command is one of FUZZ_TOOL_COMMANDS.
bool Allowed(const std::string& line) {
#ifdef FUZZ_TOOL_COMMANDS
  size_t at = line.find("command=");
  if (at == std::string::npos) return false;
  size_t end = line.find_first_of(" \t\r", at);
  std::string name = "," + line.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8) + ",";
  return name != ",," && (std::string(",") + FUZZ_TOOL_COMMANDS + ",").find(name) != std::string::npos;
#else
  (void)line;
  return true;
#endif
}

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (!text.empty()) (void)!fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to, bool nocase) {
  for (size_t at = 0; at + from.size() <= s.size();) {
    bool hit =
        nocase ? strncasecmp(s.c_str() + at, from.c_str(), from.size()) == 0 : s.compare(at, from.size(), from) == 0;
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
  ReplaceAll(script, "numthreads", "numthread_", true);
  ReplaceAll(script, "numiterate", "numiterat_", true);
#ifdef FUZZ_TOOL_DA_DIR
  ReplaceAll(script, "@DADIR@", FUZZ_TOOL_DA_DIR, false);
#endif
  std::string kept;
  for (size_t at = 0; at < script.size();) {
    size_t eol = script.find('\n', at);
    std::string line = script.substr(at, eol == std::string::npos ? std::string::npos : eol - at + 1);
    if (Allowed(line)) kept += line;
    at = eol == std::string::npos ? script.size() : eol + 1;
  }
  return kept;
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
  gRoot = fuzzkit::privateFolder();
  setenv("QZSIM_ROOT", gRoot.c_str(), 1);
  setenv("QZSIM_NO_FSYNC", "1", 1);  // the folder goes with the run
  gScript = gRoot + "/script.txt";
  gNull = fopen("/dev/null", "w");
  if (gNull == nullptr) abort();
  // The help text of a bad script line goes to the standard output.
  fuzzkit::quietStdout();
  // The tool's command table, as the program entry sets it up.
  if (UVCmdModuleAttach() != 1) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  FreshFolder();
  size_t cut = input.find("@@");
  std::string script = input.substr(0, cut);
  while (cut != std::string::npos) {
    size_t next = input.find("@@", cut + 2);
    std::string block = input.substr(cut + 2, next == std::string::npos ? std::string::npos : next - cut - 2);
    size_t eol = block.find('\n');
    std::string name = block.substr(0, eol);
    if (eol != std::string::npos && !name.empty() && name[0] != '/' && name.find("..") == std::string::npos)
      WriteFile(gRoot + "/" + name, block.substr(eol + 1));
    cut = next;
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
