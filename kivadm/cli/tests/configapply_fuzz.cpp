// config over arbitrary configuration files and object manager answers: the
// command's file form (-f, with -c and -p) or its words reads the file and
// applies it through an in-process object manager that answers as the input
// says, so the file's sections, indexes, cap views, boot devices and the
// cross-object rules run as they do against a controller.
//
// Input: byte 0 is the run's switches (bit 0 -c, bit 1 -p, bit 2 a modular
// controller, bit 3 no middleware, bit 4 the first controller kind, bit 5 the
// command words come from the text's first line, "@" naming the file). The
// rest is text: up to a line "%%" the object manager's answers, one a line,
//     path|Property=value   or   Property=value    what a read answers
//     Class|Property|Qualifier=value              a qualifier it hands out
//     get:Property=N  set:Property=N  validate:Property=N   a status
// and after it the configuration file (without "%%", all of it is the file).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "common/testing/temp_dir.h"
#include "common/testing/fuzzkit.h"
#include "common/testing/test_double.h"
#include "objects/instance.h"
#include "objects/omprovider.h"

namespace {

struct Answers {
  std::map<std::string, std::string> values;  // "path|Property" or "Property"
  std::map<std::string, std::string> qualifiers;
  std::map<std::string, unsigned> status;  // "get:Property", "set:Property", "validate:Property"
  bool modular = false;
  bool noMiddleware = false;
  bool firstKind = false;
};

Answers g_answers;

// A status the input gives for an operation on a property (0 when none).
unsigned statusOf(const char* operation, const char* property) {
  auto it = g_answers.status.find(std::string(operation) + ":" + property);
  return it == g_answers.status.end() ? 0 : it->second;
}

CIM_STATUS getProperty(ObjMgrSession*, const char* path, const char* property, uint16_t size, char* buffer) {
  if (buffer == nullptr || size == 0) return CIM_STATUS_INVALID_PARAMETER;
  buffer[0] = '\0';
  if (unsigned st = statusOf("get", property)) return st;
  auto it = g_answers.values.find(std::string(path) + "|" + property);
  if (it == g_answers.values.end()) it = g_answers.values.find(property);
  if (it == g_answers.values.end()) return CIM_STATUS_NOT_FOUND;
  snprintf(buffer, size, "%s", it->second.c_str());
  return 0;
}

CIM_STATUS setProperty(ObjMgrSession*, const char* path, const char* property, const char* value) {
  if (unsigned st = statusOf("set", property)) return st;
  g_answers.values[std::string(path) + "|" + property] = value;
  return 0;
}

CIM_STATUS validateProperty(const char*, const char* property, const char*) { return statusOf("validate", property); }

// The qualifier records handed out; they live until the next input.
std::map<std::string, PropertyQualifier> g_qualifiers;

PropertyQualifier* getQualifier(const char* className, const char* property, const char* qualifier) {
  const std::string key = std::string(className) + "|" + property + "|" + qualifier;
  auto it = g_answers.qualifiers.find(key);
  if (it == g_answers.qualifiers.end()) return nullptr;
  PropertyQualifier& q = g_qualifiers[key];
  q.name = const_cast<char*>(qualifier);
  q.type = 0;
  q.value = const_cast<char*>(it->second.c_str());
  return &q;
}

const ObjMgrClientInterface g_interface = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    getProperty,
    setProperty,
    nullptr,
    nullptr,
    getQualifier,
    nullptr,
    ObjMgrInitInstance,
    nullptr,
    nullptr,
    validateProperty,
    InstanceGetPropertyValue,
    nullptr,
    1,
};

// One answer line into the answers.
void addAnswer(const std::string& line) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos || eq == 0) return;
  const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
  const size_t colon = name.find(':');
  if (colon != std::string::npos) {
    g_answers.status[name] = static_cast<unsigned>(strtoul(value.c_str(), nullptr, 10));
  } else if (std::count(name.begin(), name.end(), '|') == 2) {
    g_answers.qualifiers[name] = value;
  } else {
    g_answers.values[name] = value;
  }
}

std::vector<std::string> words(const std::string& line, const std::string& path) {
  std::vector<std::string> out = {"config"};
  size_t start = 0;
  while (start < line.size() && out.size() < 16) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    if (end > start) out.push_back(line.compare(start, end - start, "@") == 0 ? path : line.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

uint32_t getKivTypeDouble(void) KIV_DOUBLE("_Z10getKivTypev");
uint32_t getKivTypeDouble(void) { return g_answers.modular ? 1 : 5; }
uint32_t getSpecificKivTypeDouble(void) KIV_DOUBLE("_Z18getSpecificKivTypev");
uint32_t getSpecificKivTypeDouble(void) { return g_answers.firstKind ? 1 : 0; }
uint32_t KivMwCheckAvailDouble(void) KIV_DOUBLE("_Z15KivMwCheckAvailv");
uint32_t KivMwCheckAvailDouble(void) { return g_answers.noMiddleware ? 1 : 0; }
void OSSleepDouble(uint32_t) KIV_DOUBLE("_Z7OSSleepj");
void OSSleepDouble(uint32_t) {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The command's own lines are not wanted in the fuzzer's output.
  fuzzkit::quietStreams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kivtest::TempDir dir("kivadm_configapply_fuzz.");
  static const std::string path = dir / "config.txt";
  if (size < 1) return 0;
  const uint8_t switches = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  g_answers = Answers{};
  g_qualifiers.clear();
  g_answers.modular = (switches & 4) != 0;
  g_answers.noMiddleware = (switches & 8) != 0;
  g_answers.firstKind = (switches & 16) != 0;
  const size_t split = text.find("\n%%\n");
  std::string file = text;
  if (text.compare(0, 3, "%%\n") == 0 || split != std::string::npos) {
    const size_t answersEnd = text.compare(0, 3, "%%\n") == 0 ? 0 : split + 1;
    size_t start = 0;
    while (start < answersEnd) {
      size_t end = text.find('\n', start);
      addAnswer(text.substr(start, end - start));
      start = end + 1;
    }
    file = text.substr(answersEnd + 3);
  }
  std::vector<std::string> args;
  if ((switches & 32) != 0) {
    const size_t cut = file.find('\n');
    args = words(file.substr(0, cut), path);
    file = cut == std::string::npos ? std::string() : file.substr(cut + 1);
  } else {
    args = {"config", "-f", path};
    if ((switches & 1) != 0) args.push_back("-c");
    if ((switches & 2) != 0) args.push_back("-p");
  }
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(file.data(), 1, file.size(), f);
  fclose(f);
  KivadmExecutionContext context{};
  context.clientInterface = &g_interface;
  context.privilegeMask = 0xFFFFFFFFu;
  context.interfaceWord = KIVADM_INTERFACE_LOCAL;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  KivadmConfig(&context, static_cast<int>(args.size()), argv.data());
  return 0;
}
