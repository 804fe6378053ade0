// Fuzz target of the INI reader: any bytes as a file, read, walked, saved and
// read again, and copied key by key into a new file as the getconfig writer
// builds one (a value its comment line cannot carry left out).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kivcommon/inifile.h"
#include "common/testing/temp_dir.h"

namespace {

std::string tempPath(const char* tag) {
  return kivtest::tempRoot() + "/kiv_fuzz_inifile_" + std::to_string(getpid()) + tag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = tempPath(".in");
  static const std::string out = tempPath(".out");
  FILE* f = fopen(in.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  IniFile* ini = nullptr;
  int status = inifileOpen(in.c_str(), &ini);
  // A line or value longer than the readers take, or a line the reader
  // cannot take, is refused with no object.
  if ((status == INIFILE_ERR_TOO_LONG || status == INIFILE_ERR_BAD_LINE) && ini == nullptr) return 0;
  if (status != INIFILE_OK) abort();
  size_t total = 0;
  for (int i = 0;; ++i) {
    IniSection* s = inifileGetSection(ini, i);
    if (s == nullptr) break;
    total += strlen(inifileGetSectionName(s));
    if (inifileGetSectionLineNumber(s) < 1) abort();
    for (int j = 0;; ++j) {
      IniKey* k = inifileGetKey(s, j);
      if (k == nullptr) break;
      total += strlen(inifileGetKeyName(k)) + strlen(inifileGetKeyValue(k));
      if (inifileGetKeyByName(s, inifileGetKeyName(k)) == nullptr) abort();
      // Names and values of one read piece never exceed it.
      if (strlen(inifileGetKeyName(k)) > INIFILE_LINE_LIMIT || strlen(inifileGetKeyValue(k)) > INIFILE_MAX_VALUE) {
        abort();
      }
    }
  }
  (void)total;
  IniFile* copy = inifileCreate();
  if (copy == nullptr) abort();
  for (IniSection* s = ini->firstSection; s != nullptr; s = s->next) {
    IniSection* into = inifileAddNewSection(copy, inifileGetSectionName(s));
    if (into == nullptr) continue;
    // A name read twice gives two sections of that name; the first is found.
    if (inifileGetSectionByName(copy, inifileGetSectionName(s)) == nullptr) abort();
    for (IniKey* k = s->firstKey; k != nullptr; k = k->next) {
      if (!inifileCommentLineFault(k->name, k->value).empty()) continue;
      if (inifileSetKeyValueByHandle(into, k->name.c_str(), k->value.c_str()) == INIFILE_OK &&
          inifileGetKeyByName(into, k->name.c_str()) == nullptr) {
        abort();
      }
    }
  }
  inifileClose(copy);
  if (inifileSave(ini, out.c_str()) != INIFILE_OK) abort();
  IniFile* again = nullptr;
  if (inifileOpen(out.c_str(), &again) != INIFILE_OK) abort();
  inifileClose(again);
  inifileClose(ini);
  unlink(in.c_str());
  unlink(out.c_str());
  return 0;
}
