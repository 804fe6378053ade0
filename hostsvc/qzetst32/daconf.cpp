// Data-accessor test configuration files: master, system and included files,
// globals, system map, exclusions, fail-OK lists, substitution.
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "hostsvc/qzetst32/daconf.h"

namespace {

// Loads data-accessor test cases from INI files into a DAConfObj and offers text helpers for
// running them. DAConfObjLoad walks a file's sections: reserved names fill globals, choose the
// system file, pull in other files or mark tests, and any other section is a test case. The master
// file's system map sets systemPath, which LoadSystemConf then uses, so the master has to be
// loaded first. Later files refine tests already loaded, because LoadTestCase changes only the
// keys it finds. The XML helpers compare result text with expected values, and FillNumber puts a
// number into a text.
const int kSubstDepth = 16;  // bound of repeated substitution
const size_t kIdMax = 35, kTitleMax = 40;
const size_t kMaxCommandWords = DACONF_REQUEST_WORDS - DACONF_USER_WORDS;  // 16

// A double-NUL list as texts.
std::vector<std::string> List(char* p) {
  std::vector<std::string> v;
  if (p == nullptr) return v;
  for (const char* s = p; *s; s += strlen(s) + 1) v.push_back(s);
  SMFreeGeneric(p);
  return v;
}

// Copies the value and frees the library's block. When the key is missing, out keeps what it held,
// which lets callers preset a fallback.
bool Value(const std::string& path, const std::string& section, const std::string& key, std::string* out) {
  char* v = SMReadINISectionKeyUTF8Value(section.c_str(), key.c_str(), 0, 0, path.c_str(), 1);
  if (v == nullptr) return false;
  *out = v;
  SMFreeGeneric(v);
  return true;
}

// Falls back to the text itself when nothing was replaced.
std::string Subst(const DAConfObj* conf, const std::string& text) {
  std::string out;
  return SubstStrReplace(text, conf, &out) ? out : text;
}

bool Exists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

// Only "true", in any case, counts; "1" and "yes" are false.
bool IsTrue(const std::string& v) { return strcasecmp(v.c_str(), "true") == 0; }

// Splits a command text into its words (words 1 and after of a script line).
int32_t Split(const std::string& text, std::vector<std::string>* words) {
  int32_t count = 0;
  char** w = nullptr;
  // The empty first argument takes the place of word 0, which is why copying starts at 1. The
  // words are copied into strings before the array is freed.
  int32_t st = CmdScriptParseLine("", text.c_str(), &count, &w);
  if (st != 0) return st;
  words->clear();
  for (int32_t i = 1; i < count; i++) words->push_back(w[i]);
  SMFreeMem(w);
  return 0;
}

// Adds a test, or overrides one already loaded under the same id. The work is done on a copy that
// is stored at the very end, so an error leaves an existing test as it was. The id is the section
// name cut to 35 characters, so sections that agree in those characters are one test.
int32_t LoadTestCase(DAConfObj* conf, const std::string& path, const std::string& section) {
  UVCmdControl* pCtl = conf->pCtl;
  std::string id = section.substr(0, kIdMax);
  auto found = conf->tests.find(id);
  const bool isNew = found == conf->tests.end();
  DAConfTestCase tc;
  if (!isNew) tc = found->second;
  tc.id = id;
  std::string v;
  // Returns 0 with a value, 1 when an existing test lacks the key and keeps its old value, or 264
  // with a message when a new test lacks it. Callers therefore stop only on results above 1.
  auto required = [&](const char* key, std::string* out) -> int32_t {
    if (!Value(path, section, key, out)) {
      if (!isNew) return 1;
      UVCmdErrf(pCtl, "Error section: %s, required key not present: %s\n", section.c_str(), key);
      return 264;
    }
    if (out->empty()) {
      if (!isNew) return 1;
      UVCmdErrf(pCtl, "Error section: %s, required key is empty: %s\n", section.c_str(), key);
      return 264;
    }
    return 0;
  };
  int32_t r;
  // The type is read only for a new test; an override cannot turn a get into a set.
  if (isNew) {
    if ((r = required("type", &v)) != 0) return r;
    if (strcasecmp(v.c_str(), "get") == 0) {
      tc.type = 1;
    } else if (strcasecmp(v.c_str(), "set") == 0) {
      tc.type = 2;
    } else {
      UVCmdErrf(pCtl, "Error section: %s, unknown type: %s\n", section.c_str(), v.c_str());
      return 264;
    }
  }
  if ((r = required("desc", &v)) > 1) return r;
  if (r == 0) tc.title = Subst(conf, v).substr(0, kTitleMax);
  if ((r = required("nvpcmd", &v)) > 1) return r;
  // A set command may have 15 words, one fewer than a get.
  const size_t maxWords = tc.type == 2 ? kMaxCommandWords - 1 : kMaxCommandWords;
  if (r == 0) {
    std::string text = Subst(conf, v);
    int32_t st = Split(text, &tc.command);
    if (st != 0) {
      UVCmdErrf(pCtl, "Error parsing config file: %s\ninvalid format: %s\n", path.c_str(), text.c_str());
      return st;
    }
    if (tc.command.size() > maxWords) {
      UVCmdErrf(pCtl, "Error section: %s, invalid format: %s\n", section.c_str(), text.c_str());
      return 264;
    }
  }
  // An empty result name counts as missing: a new test gets "ObjCount" and an override keeps its
  // name. An empty resultdesc, by contrast, does replace the old one.
  if (Value(path, section, "nvpresult", &v) && !v.empty())
    tc.result = Subst(conf, v);
  else if (isNew)
    tc.result = "ObjCount";
  if (Value(path, section, "resultdesc", &v)) tc.resultDesc = Subst(conf, v);
  int32_t inst = 0;
  uint32_t size = sizeof inst;
  // The instance changes only if the key is read successfully; otherwise the earlier or initial
  // one stays.
  if (SMReadINIPathFileValue(section.c_str(), "resultinstance", SM_INI_TYPE_S32, &inst, &size, nullptr, 0, path.c_str(),
                             1) == 0)
    tc.instance = inst;
  struct Flag {
    const char* key;
    int16_t* field;
  } flags[] = {{"resultcmpignorecase", &tc.ignoreCase},
               {"failok", &tc.failOK},
               {"disable", &tc.disabled},
               {"resultgtok", &tc.greaterOK}};
  // A missing flag keeps its value, while a present one that is not "true" clears it. An override
  // can thus switch off a flag set by an earlier file.
  for (const Flag& f : flags)
    if (Value(path, section, f.key, &v)) *f.field = IsTrue(v) ? 1 : 0;
  // The verify command and the value to set apply to set tests only; for a get these keys are not
  // even read.
  if (tc.type == 2) {
    if ((r = required("nvpcmdverify", &v)) > 1) return r;
    if (r == 0) {
      std::string text = Subst(conf, v);
      if (Split(text, &tc.verify) != 0 || tc.verify.size() > kMaxCommandWords) {
        UVCmdErrf(pCtl, "Error section: %s, invalid format: %s\n", section.c_str(), text.c_str());
        return 264;
      }
    }
    if ((r = required("setvalue", &v)) > 1) return r;
    if (r == 0) tc.setValue = Subst(conf, v);
  }
  conf->tests[id] = tc;
  return 0;
}

// Marks listed test cases: disabled (or enabled by a value beginning "0"), or
// fail OK.
void MarkList(DAConfObj* conf, const std::string& path, const std::string& section, bool failOK) {
  for (const std::string& key : List(SMReadINISectionKeyUTF8Value(section.c_str(), nullptr, 0, 0, path.c_str(), 1))) {
    auto it = conf->tests.find(key);
    // Only tests loaded so far can be marked. A list must therefore come after the test sections
    // it names, in the same file or in one loaded earlier.
    if (it == conf->tests.end()) continue;
    std::string v;
    Value(path, section, key, &v);
    std::vector<char> buf(v.begin(), v.end());
    buf.push_back('\0');
    // The value is trimmed first, so " 0" counts as zero. A key without a value is not zero and
    // sets the mark.
    const bool zero = SMUTF8trim(buf.data())[0] == '0';
    if (failOK) {
      // Being on the fail-OK list also enables a disabled test, even when the value is 0.
      it->second.disabled = 0;
      it->second.failOK = zero ? 0 : 1;
    } else {
      it->second.disabled = zero ? 0 : 1;
    }
  }
}

}  // namespace

// Joins the two parts with a single slash, adding none when base already ends in one. Returns an
// empty string, after a message, when the file does not exist, so callers test for empty.
std::string MakePathFileNameCheckExist(UVCmdControl* pCtl, const std::string& base, const std::string& name) {
  std::string path = base;
  if (path.empty() || path.back() != '/') path += "/";
  path += name;
  if (Exists(path)) return path;
  UVCmdErrf(pCtl, "Failed to access file: %s\n", path.c_str());
  return std::string();
}

// Replaces "${name}" references from left to right, looking in the globals first and then in the
// environment. With a global DIR of "/opt", "${DIR}/x" becomes "/opt/x". Returns false and leaves
// out alone if nothing was replaced. A null conf is allowed and leaves only the environment.
bool SubstStrReplace(const std::string& text, const DAConfObj* conf, std::string* out) {
  std::string cur = text;
  bool any = false;
  // The bound ends the loop when values keep bringing in new references, such as a global that
  // refers to itself.
  for (int depth = 0; depth < kSubstDepth; depth++) {
    size_t at = cur.find("${");
    if (at == std::string::npos) break;
    size_t end = cur.find('}', at + 2);
    // Without a closing brace, the rest of the text is taken as the name.
    std::string name = cur.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
    std::string value;
    auto g = conf ? conf->globals.find(name) : std::map<std::string, std::string>::const_iterator();
    if (conf && g != conf->globals.end()) {
      value = g->second;
    } else {
      char* env = SMEnvDup(name.c_str(), 0);
      // An unknown name ends the whole pass, so it and the references after it stay as written.
      if (env == nullptr) break;
      value = env;
      SMFreeGeneric(env);
    }
    std::string after = end == std::string::npos ? std::string() : cur.substr(end + 1);
    std::string next = cur.substr(0, at) + value + after;
    // A replacement that would empty the whole text is dropped and the reference stays.
    if (next.empty()) break;
    cur = next;
    any = true;
    if (after.find("${") == std::string::npos) break;
  }
  if (any) *out = cur;
  return any;
}

// Loads one file into conf, calling itself for included files. Returns 271 for bad arguments, 256
// when the file yields no sections, or the first test-case error, which ends the load with earlier
// sections already applied. Sections take effect in the order the library lists them.
int32_t DAConfObjLoad(DAConfObj* conf, const std::string& basePath, const std::string& path, bool master) {
  if (conf == nullptr || path.empty()) return 271;
  // Recorded before parsing, so files that include each other do not recurse forever.
  conf->loaded.insert(path);
  std::vector<std::string> sections = List(SMReadINISectionKeyUTF8Value(nullptr, nullptr, 0, 0, path.c_str(), 1));
  if (sections.empty()) return 256;
  for (const std::string& sec : sections) {
    const char* s = sec.c_str();
    if (strcasecmp(s, "GLOBALS") == 0) {
      for (const std::string& key : List(SMReadINISectionKeyUTF8Value(s, nullptr, 0, 0, path.c_str(), 1))) {
        std::string v;
        // The first definition of a global wins; later files cannot change it.
        if (!Value(path, sec, key, &v) || conf->globals.count(key)) continue;
        // The value is expanded now, so it can use only globals defined earlier and the
        // environment.
        conf->globals[key] = Subst(conf, v);
      }
    } else if (strcasecmp(s, "SYSTEMMAP") == 0) {
      if (!master) continue;
      for (const std::string& key : List(SMReadINISectionKeyUTF8Value(s, nullptr, 0, 0, path.c_str(), 1))) {
        uint16_t id = 0;
        // Decimal is tried before hexadecimal, so the key "1234" means 1234, not 0x1234. Keys that
        // are neither are skipped.
        if (SMXLTUTF8ToTypeValue(key.c_str(), &id, 2, SM_VTYPE_U16) != 0 &&
            SMXLTUTF8ToTypeValue(key.c_str(), &id, 2, SM_VTYPE_HEX_FLAG | SM_VTYPE_U16) != 0)
          continue;
        if (id != conf->systemID) continue;
        std::string v;
        Value(path, sec, key, &v);
        std::string file = Subst(conf, v);
        // The file is tried as written, then below basePath. If both fail, systemPath becomes
        // empty and LoadSystemConf derives a name instead.
        conf->systemPath = Exists(file) ? file : MakePathFileNameCheckExist(conf->pCtl, basePath, file);
        break;
      }
    } else if (strcasecmp(s, "INCLUDE") == 0) {
      if (master) continue;
      for (const std::string& key : List(SMReadINISectionKeyUTF8Value(s, nullptr, 0, 0, path.c_str(), 1))) {
        std::string v;
        // An include is followed only when its value is "true", and never back to the master file.
        if (!Value(path, sec, key, &v) || !IsTrue(v) || key == conf->masterPath) continue;
        std::string file = Exists(key) ? key : MakePathFileNameCheckExist(conf->pCtl, basePath, key);
        if (file.empty() || file == conf->masterPath || conf->loaded.count(file)) continue;
        (void)DAConfObjLoad(conf, basePath, file, false);
      }
    } else if (strcasecmp(s, "EXCLUSIONLIST") == 0) {
      if (!master) MarkList(conf, path, sec, false);
    } else if (strcasecmp(s, "FAILOKLIST") == 0) {
      if (!master) MarkList(conf, path, sec, true);
    } else {
      int32_t st = LoadTestCase(conf, path, sec);
      if (st != 0) return st;
    }
  }
  return 0;
}

// Loads the file chosen by the system map or, without one, a name made from the system id: 0x1F
// gives "dac001Fh.ini", looked for in the current directory and then in basePath. A missing file
// is only a warning and returns 0.
int32_t LoadSystemConf(DAConfObj* conf, const std::string& basePath) {
  std::string path = conf->systemPath;
  if (path.empty()) {
    char name[32];
    snprintf(name, sizeof name, "dac%04Xh.ini", conf->systemID);
    if (Exists(name))
      path = name;
    else
      path = MakePathFileNameCheckExist(conf->pCtl, basePath, name);
    if (path.empty()) {
      UVCmdErrf(conf->pCtl, "Warning: no system configuration file found, ignoring\n");
      return 0;
    }
  }
  // An earlier include may already have loaded this file; loading it again would reapply its
  // overrides.
  if (conf->loaded.count(path)) return 0;
  return DAConfObjLoad(conf, basePath, path, false);
}

// Forgetting the loaded paths lets the same files be loaded again. The system and master paths are
// kept.
void DAConfObjUnLoad(DAConfObj* conf) {
  conf->tests.clear();
  conf->globals.clear();
  conf->loaded.clear();
}

// The pointer leads into conf and must not be used after DAConfObjUnLoad. An unknown id gives
// null.
const DAConfTestCase* DAConfObjGet(const DAConfObj* conf, const std::string& id) {
  auto it = conf->tests.find(id);
  return it == conf->tests.end() ? nullptr : &it->second;
}

// ---- XML text matching ----

std::vector<XMLOccurrence> XMLOccurrences(const std::string& xml, const std::string& name, size_t from) {
  std::vector<XMLOccurrence> v;
  const std::string close = "</" + name + ">";
  size_t bound = from;  // the backward search stops at the previous match
  for (size_t at = xml.find(close, from); at != std::string::npos; at = xml.find(close, at + close.size())) {
    size_t gt = std::string::npos;
    for (size_t i = at; i > bound; i--)
      if (xml[i - 1] == '>') {
        gt = i - 1;
        break;
      }
    XMLOccurrence o;
    o.valueAt = gt == std::string::npos ? at : gt + 1;
    o.next = at + close.size();
    o.value = gt == std::string::npos ? std::string() : xml.substr(gt + 1, at - gt - 1);
    v.push_back(o);
    bound = o.next;
  }
  return v;
}

// Instances count from 0 and a negative one means the last. A missing instance or an empty value
// gives false and leaves out unchanged.
bool XMLGetStrValue(const std::string& xml, const std::string& name, int32_t instance, std::string* out) {
  std::vector<XMLOccurrence> v = XMLOccurrences(xml, name, 0);
  if (v.empty()) return false;
  size_t i = instance < 0 ? v.size() - 1 : static_cast<size_t>(instance);
  if (i >= v.size() || v[i].value.empty()) return false;
  *out = v[i].value;
  return true;
}

static bool ToU32(const std::string& t, uint32_t* out) {
  return SMXLTUTF8ToTypeValue(t.c_str(), out, 4, SM_VTYPE_U32) == 0 ||
         SMXLTUTF8ToTypeValue(t.c_str(), out, 4, SM_VTYPE_HEX_FLAG | SM_VTYPE_U32) == 0;
}

// Checks "name=value" pairs in order and succeeds when all are found; an empty list succeeds at
// once. pFirst and pHaveFirst must not be null. They describe the first occurrence for the pair
// examined last, which on failure is the pair that did not match.
bool XMLMatchPairs(const std::string& xml, const std::vector<std::string>& pairs, bool ignoreCase, bool greaterOK,
                   std::string* pFirst, bool* pHaveFirst) {
  size_t pos = 0;
  for (const std::string& pair : pairs) {
    size_t eq = pair.find('=');
    std::string name = pair.substr(0, eq);
    std::string want = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    std::vector<XMLOccurrence> occ = XMLOccurrences(xml, name, pos);
    *pHaveFirst = !occ.empty() && !occ[0].value.empty();
    *pFirst = *pHaveFirst ? occ[0].value : std::string();
    const XMLOccurrence* hit = nullptr;
    // Text is compared over the candidates before numbers are tried, so an exact match further on
    // wins over an earlier numeric one. An empty value ends the search for this pair.
    for (const XMLOccurrence& o : occ) {
      if (o.value.empty()) break;
      if (ignoreCase ? strcasecmp(o.value.c_str(), want.c_str()) == 0 : o.value == want) {
        hit = &o;
        break;
      }
    }
    uint32_t wantNum = 0;
    if (hit == nullptr && ToU32(want, &wantNum)) {
      for (const XMLOccurrence& o : occ) {
        if (o.value.empty()) break;
        uint32_t n = 0;
        // With greaterOK, a wanted 5 accepts 7; without it the numbers must be equal. Values that
        // are not numbers are passed over.
        if (ToU32(o.value, &n) && (n == wantNum || (greaterOK && n > wantNum))) {
          hit = &o;
          break;
        }
      }
    }
    if (hit == nullptr) return false;
    // The next pair is searched from here on, so pairs have to be listed in document order.
    pos = hit->valueAt;
  }
  return true;
}

// Replaces the first number format in the text and leaves any later one alone: "ID %04X" with 31
// gives "ID 001F". Text without a usable format comes back unchanged.
std::string FillNumber(const std::string& text, uint32_t number) {
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') j++;
    // Accepts u, d, x or X after at most three width digits; any other '%' is passed over as plain
    // text.
    if (j < text.size() && strchr("udxX", text[j]) != nullptr && j - i - 1 <= 3) {
      std::string width = text.substr(i + 1, j - i - 1);
      char buf[64];
      int w = width.empty() ? 0 : atoi(width.c_str());
      bool zero = !width.empty() && width[0] == '0';
      switch (text[j]) {
        case 'x':
          snprintf(buf, sizeof buf, zero ? "%0*x" : "%*x", w, number);
          break;
        case 'X':
          snprintf(buf, sizeof buf, zero ? "%0*X" : "%*X", w, number);
          break;
        case 'd':
          // Only 'd' shows the number as signed, so 4294967295 prints as -1.
          snprintf(buf, sizeof buf, zero ? "%0*d" : "%*d", w, static_cast<int32_t>(number));
          break;
        default:
          snprintf(buf, sizeof buf, zero ? "%0*u" : "%*u", w, number);
          break;
      }
      return text.substr(0, i) + buf + text.substr(j + 1);
    }
  }
  return text;
}
