// daconftest: the configured get and set tests against the data accessor qzeda.
#include <cstring>
#include <ctime>
#include <strings.h>
#include <unistd.h>

#include "hostsvc/qzetst32/daconf.h"

namespace {

// Runs configured data-accessor tests: CMDDAConfTest binds qzeda, reads the system ID, loads the
// configuration, then walks the tests in ID order, listing or running them. RunStep sends each
// selected test to ProcessDACGet or ProcessDACSet, which build a request through Send, check the
// XML answer with CheckResult and hand the answer back to the library's freeData. DAConfObj
// carries the configuration, library entry points and output state through all of this, while
// DAConfWalk holds the filters and counters of one walk. The library must be bound before the
// system ID is read, and the ID is read before the system configuration is loaded.
const char kXmlDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// These two words open each request sent from here. They are writable arrays because sendCmd takes
// a char* array, to which a string literal does not convert.
char kUser[] = "bvausrinfo=qzitstuser";
char kMask[] = "bvausrmask=7";

const UVCmdParamDesc kConfParams[] = {
    {"configname", SMNATIVE_STRING, 0, "(opt.) master config filename (default: daconf.ini)"},
    {"configpath", SMNATIVE_STRING, 0, "(opt.) config base path (default: CWD)"},
    {"listonly", SMNATIVE_BOOLN, 0, "(opt.) display test list (no execution)"},
    {"failonly", SMNATIVE_BOOLN, 0, "(opt.) display failed tests only"},
    {"titleid", SMNATIVE_BOOLN, 0, "(opt.) display title by ID"},
    {"namefilter", SMNATIVE_STRING, 0, "(opt.) filter by test names (CSV)"},
    {"typefilter", SMNATIVE_u16, 0, "(opt.) filter by test type [get|set]"},
    {"nosyscheck", SMNATIVE_BOOLN, 0, "(opt.) do not look for system config (execute all)"},
    {"libpath", SMNATIVE_STRING, 0, "(opt.) path prefix to DA binary"},
    {"daoutpfn", SMNATIVE_STRING, 0, "(opt.) pathfilename to redirect XML output"},
    {"errorlogpfn", SMNATIVE_STRING, 0, "(opt.) pathfilename for error logging"},
    {"verbose", SMNATIVE_BOOLN, 0, "(opt.) verbose output"},
};
// The trailing 12 is the number of entries in kConfParams and has to change together with that
// table.
const UVCmdHelpDesc kConfHelp = {"Run test through QZEDA using configuration file",
                                 "All test cases in configuration are run except when testname is provided. \n"
                                 "Specify a single testname or a comma-separated list of test to execute.\n"
                                 "When an error occurs, an error log file is created in the current working\n"
                                 "directory or as provided by the user. This file contain the error status.\n",
                                 kConfParams, 12};

// State of one pass over the tests. The counters are 16 bits wide and start at 0; typeFilter 0 and
// a null nameFilter both mean that the filter is off. status becomes -1 only when the user
// interrupts the run, because test failures are counted separately.
struct DAConfWalk {
  char* nameFilter;  // double-NUL list or null
  DAConfObj* conf;
  int32_t status;
  uint16_t tests, failures, warnings;
  uint16_t typeFilter;
};

// An absent word counts as false, and so does a value such as "1" or "yes"; only "true" in either
// letter case turns an option on.
bool WordTrue(int32_t argc, char** argv, const char* name) {
  const char* v = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, name, 1);
  return v && strcasecmp(v, "true") == 0;
}

// Sends the user words and the given words (and one more word) to qzeda.
char* Send(DAConfObj* c, const std::vector<std::string>& words, const std::string* extra) {
  // The request has 18 slots and the user words take 2, so 16 are left for the test's words and
  // the extra one; words past that are not sent. The slots point into the caller's strings, which
  // must stay unchanged until sendCmd returns. The answer may be null; otherwise the caller must
  // release it with imports.freeData.
  std::vector<char*> req(DACONF_REQUEST_WORDS, nullptr);
  req[0] = kUser;
  req[1] = kMask;
  size_t n = DACONF_USER_WORDS;
  for (const std::string& w : words)
    if (n < DACONF_REQUEST_WORDS) req[n++] = const_cast<char*>(w.c_str());
  if (extra && n < DACONF_REQUEST_WORDS) req[n++] = const_cast<char*>(extra->c_str());
  return c->imports.sendCmd(static_cast<int32_t>(n), req.data());
}

// Puts the value in place of the first "%s" of resultDesc: with "Fan %s OK" and the value 3, at is
// 4 and the text becomes "Fan 3 OK". A description without "%s" is shown as it is, and an empty
// one gives way to the bare value.
void ShowResult(DAConfObj* c, const DAConfTestCase& tc, const std::string* value) {
  std::string v = value ? *value : "NULL";
  std::string text;
  size_t at = tc.resultDesc.find("%s");
  if (tc.resultDesc.empty())
    text = v;
  else if (at == std::string::npos)
    text = tc.resultDesc;
  else
    text = tc.resultDesc.substr(0, at) + v + tc.resultDesc.substr(at + 2);
  // The text goes through "%s" because it holds configuration and answer data, where a percent
  // sign must not act as a format.
  FTestOutf(&c->ft, "%s", text.c_str());
}

// Prints the request words, then the answer, either to the console or to the open XML file.
// setWord is given only for a set command, whose last word is built at run time and so is not in
// the test's command list.
void ShowAnswer(DAConfObj* c, const char* label, const std::vector<std::string>& words, const char* xml,
                const std::string* setWord) {
  UVCmdControl* pCtl = c->pCtl;
  UVCmdOutf(pCtl, "%s", label);
  for (const std::string& w : words) UVCmdOutf(pCtl, " %s", w.c_str());
  if (setWord) UVCmdOutf(pCtl, " %s\n", setWord->c_str());
  if (c->pXmlOut) {
    if (!setWord) UVCmdOutf(pCtl, "\n\n");
    fputs(xml, c->pXmlOut);
  } else {
    UVCmdOutf(pCtl, setWord ? "%s\n" : "\n%s\n", xml);
  }
  // The lines above were printed past the FTest functions and end a line or leave the console, so
  // the column kept in ft is put back to 0 by hand.
  c->ft.column = 0;
}

// The expected result checked against an answer: pairs, or an element name.
int32_t CheckResult(DAConfObj* c, const DAConfTestCase& tc, const std::string& xml, uint32_t number, bool showDesc) {
  // A test without an expected result passes here, which leaves the checks made by the caller to
  // decide.
  if (tc.result.empty()) return 0;
  if (tc.result.find('=') != std::string::npos) {
    // The number is the one that ProcessDACSet sent, so an expected "Tag=%u" with number 4464 is
    // compared as "Tag=4464". ProcessDACGet passes 0.
    std::string filled = FillNumber(tc.result, number);
    int32_t count = 0;
    char** w = nullptr;
    if (CmdScriptParseLine("", filled.c_str(), &count, &w) == 0) {
      std::vector<std::string> pairs;
      // Copying starts at word 1, as word 0 is not one of the pairs. The strings are copies, so
      // the word array can be freed before matching.
      for (int32_t i = 1; i < count; i++) pairs.push_back(w[i]);
      SMFreeMem(w);
      if (pairs.empty()) return 0;
      std::string first;
      bool have = false;
      // On a mismatch first holds the value examined for the pair that failed, which is what the
      // "found" message shows; have is false when there was no such value, and "NULL" is printed
      // instead.
      if (XMLMatchPairs(xml, pairs, tc.ignoreCase != 0, tc.greaterOK != 0, &first, &have)) {
        if (showDesc) ShowResult(c, tc, have ? &first : nullptr);
        return 0;
      }
      if (!c->failonly || tc.type == 2)
        FTestOutf(&c->ft, "found: %s, expected: %s", have ? first.c_str() : "NULL", tc.result.c_str());
      return -1;
    }
    UVCmdErrf(c->pCtl, "Error parsing nvp string: %s\n", filled.c_str());
  }
  std::string value;
  // Without "=" the result is an element name, and the test passes when the chosen instance of
  // that element has a non-empty value, whatever that value is.
  if (XMLGetStrValue(xml, tc.result, tc.instance, &value)) {
    if (showDesc) ShowResult(c, tc, &value);
    return 0;
  }
  if (!c->failonly || tc.type == 2) FTestOutf(&c->ft, "failed to validate XML with %s", tc.result.c_str());
  return -1;
}

}  // namespace

// Returns 0 when the answer reports at least one object and meets the expected result, otherwise
// -1. The caller prints the test title before and the outcome after, so messages here are only the
// text between them.
UVCMD_EXPORT int32_t ProcessDACGet(DAConfObj* c, const DAConfTestCase* tc) {
  char* xml = Send(c, tc->command, nullptr);
  if (xml == nullptr) {
    FTestOutf(&c->ft, "NULL == XML");
    return -1;
  }
  // The matching works on this copy, while xml itself stays untouched for ShowAnswer and for
  // freeData.
  std::string answer(xml);
  int32_t st = 0;
  std::string count;
  // A missing or empty ObjCount means that the answer cannot be judged. A count of "0" fails too,
  // but without a message, and CheckResult is then not reached.
  if (!XMLGetStrValue(answer, "ObjCount", 0, &count)) {
    FTestOutf(&c->ft, "XML incomplete");
    st = -1;
  } else if (count == "0") {
    st = -1;
  } else {
    st = CheckResult(c, *tc, answer, 0, !c->failonly);
  }
  if (c->verbose) ShowAnswer(c, "\nCMD:", tc->command, xml, nullptr);
  c->imports.freeData(xml);
  return st;
}

// Sends the set command with a freshly filled value, checks its status, then reads the value back
// with the verify command if a result is expected. A set that failed is not verified.
UVCMD_EXPORT int32_t ProcessDACSet(DAConfObj* c, const DAConfTestCase* tc) {
  // Masking keeps the number within 0 to 65535: a random 70000 becomes 4464, and a setValue of
  // "tag=%u" is sent as "tag=4464". A changing number lets the verify step tell a new value from
  // one left by an earlier run.
  uint32_t number = static_cast<uint32_t>(c->random()) & 0xFFFFu;
  // The word is cut to 255 characters after the number is filled in, so a long text can lose its
  // end.
  std::string setWord = FillNumber(tc->setValue, number).substr(0, 255);
  char* xml = Send(c, tc->command, &setWord);
  if (xml == nullptr) {
    FTestOutf(&c->ft, "NULL == XML");
    return -1;
  }
  std::string answer(xml);
  int32_t st = 0;
  std::string status;
  // Instance -1 picks the last SMStatus of the answer, so with several of them the final one
  // decides.
  if (!XMLGetStrValue(answer, "SMStatus", -1, &status)) {
    FTestOutf(&c->ft, "no SMStatus in XML");
    st = -1;
  } else if (status != "0") {
    FTestOutf(&c->ft, "failed XML SMStatus %s", status.c_str());
    st = -1;
  }
  if (st == 0 && !tc->result.empty()) {
    char* verify = Send(c, tc->verify, nullptr);
    if (verify == nullptr) {
      FTestOutf(&c->ft, "NULL == validatingXML");
      st = -1;
    } else {
      // The verify answer is checked with the same number, which makes the placeholders of
      // setValue and result agree.
      st = CheckResult(c, *tc, verify, number, !c->failonly);
      if (c->verbose) ShowAnswer(c, "\nCMD:", tc->verify, verify, nullptr);
      c->imports.freeData(verify);
    }
  }
  if (c->verbose) ShowAnswer(c, "\nCMD:", tc->command, xml, &setWord);
  c->imports.freeData(xml);
  return st;
}

// Asks the chassis object for its machine ID. 0xFFFF stands for an unknown ID and is returned when
// there is no answer, no element or no convertible value.
UVCMD_EXPORT uint16_t GetSystemIDExt(DAConfObj* c) {
  static char kCmd[] = "bvacmd=getobject";
  static char kOns[] = "ons=Root/MainSystemChassis/ChassisProps1Obj";
  char* req[] = {kUser, kMask, kCmd, kOns};
  char* xml = c->imports.sendCmd(4, req);
  uint16_t id = 0xFFFF;
  if (xml != nullptr) {
    std::string answer(xml), v;
    uint16_t n = 0;
    if (XMLGetStrValue(answer, "machineID", 0, &v) && SMXLTUTF8ToTypeValue(v.c_str(), &n, 2, SM_VTYPE_U16) == 0) {
      id = n;
      // A machineID of 0xFE (254) is not used as an ID itself but points to systemIDExt. The ID
      // first goes back to unknown, so that a missing or unreadable systemIDExt does not leave
      // 0xFE as the result.
      if (n == 0xFE) {
        id = 0xFFFF;
        if (XMLGetStrValue(answer, "systemIDExt", 0, &v) && SMXLTUTF8ToTypeValue(v.c_str(), &n, 2, SM_VTYPE_U16) == 0)
          id = n;
      }
    }
    c->imports.freeData(xml);
  }
  if (id == 0xFFFF && c->verbose) UVCmdErrf(c->pCtl, "Failed to get system ID\n");
  return id;
}

namespace {

// Both filters must agree. The name filter is compared with the title of a test, not with its ID.
bool Selected(const DAConfWalk& w, const DAConfTestCase& tc) {
  if (w.typeFilter != 0 && w.typeFilter != tc.type) return false;
  if (w.nameFilter && !NNSVContainsString(w.nameFilter, tc.title.c_str(), 0)) return false;
  return true;
}

// Disabled tests are listed as well, so the count printed after a listing can be higher than the
// number of tests a run would execute.
void ListStep(DAConfWalk& w, const DAConfTestCase& tc) {
  if (!Selected(w, tc)) return;
  UVCmdControl* pCtl = w.conf->pCtl;
  UVCmdOutNVLinef(pCtl, tc.id.c_str(), 36, "%s\n", tc.title.c_str());
  if (w.conf->verbose) {
    UVCmdOutf(pCtl, "NVPCommand:");
    for (const std::string& s : tc.command) UVCmdOutf(pCtl, " %s", s.c_str());
    UVCmdOutf(pCtl, "\nNVPCommandVerify:");
    for (const std::string& s : tc.verify) UVCmdOutf(pCtl, " %s", s.c_str());
    UVCmdOutf(pCtl, "\nResultTagName: %s", tc.result.c_str());
    UVCmdOutf(pCtl, "\nSetValue: %s", tc.setValue.c_str());
    UVCmdOutf(pCtl, "\nResultDesc: %s", tc.resultDesc.c_str());
    UVCmdOutf(pCtl, "\nResultInstance: %d", tc.instance);
    UVCmdOutf(pCtl, "\nFailOK: %s", tc.failOK ? "true" : "false");
    UVCmdOutf(pCtl, "\nDisable: %s", tc.disabled ? "true" : "false");
    UVCmdOutf(pCtl, "\nType: %u", tc.type);
    UVCmdOutf(pCtl, "\n\n");
  }
  w.tests++;
}

// Runs one test and updates the counters. It returns false only on a user interrupt, which ends
// the walk; a failed test returns true so that the next one still runs. Disabled and filtered
// tests are passed over without being counted.
bool RunStep(DAConfWalk& w, const DAConfTestCase& tc) {
  DAConfObj* c = w.conf;
  if (UVCmdIsModuleExiting()) {
    UVCmdErrf(c->pCtl, "\nAbort: user interrupt\n");
    w.status = -1;
    return false;
  }
  if (tc.disabled || !Selected(w, tc)) return true;
  if (!c->failonly) FTestBeginOutf(&c->ft, "%s: ", c->titleid ? tc.id.c_str() : tc.title.c_str());
  int32_t st;
  if (tc.type == 1) {
    st = ProcessDACGet(c, &tc);
  } else if (tc.type == 2) {
    st = ProcessDACSet(c, &tc);
  } else {
    UVCmdErrf(c->pCtl, "error: unknown test type\n");
    st = -1;
  }
  if (st != 0) {
    // A tolerated failure counts as a warning and is reported with status 302 instead of the
    // test's own. It stays out of failures and so does not affect the command's status.
    if (tc.failOK) {
      w.warnings++;
      st = 302;
    } else {
      w.failures++;
    }
    // With failonly no title was printed beforehand, so the whole line is written here, for
    // example "T12=WARNING" for a test T12 with failOK set.
    if (c->failonly) {
      c->ft.flags |= FTEST_FLAG_RAW;
      FTestBeginOutf(&c->ft, "%s=%s\n", tc.id.c_str(), tc.failOK ? "WARNING" : "FAILURE");
    }
  }
  if (!c->failonly) FTestEndOutf(&c->ft, st);
  w.tests++;
  return true;
}

}  // namespace

int32_t CMDDAConfTest(UVCmdControl* pCtl, int32_t argc, char** argv) {
  int32_t status = 0;
  // False means that the command ends here, with its result already in status; nothing has been
  // allocated yet.
  if (!ProcHelpRequest_ValidateInput_CheckDataManager(pCtl, argc, argv, &kConfHelp, &status)) return status;
  UVCmdOutf(pCtl, "\n");
  const char* errPath = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "errorlogpfn", 1);
  std::string errorLog = errPath ? errPath : "daconf.err";
  // An old log is removed at the start, and a new one is written only for a nonzero status, so
  // after a run the file's presence tells of a failure.
  unlink(errorLog.c_str());
  const char* cp = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "configpath", 1);
  const char* cn = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "configname", 1);
  std::string basePath = cp ? cp : ".";
  DAConfObj* conf = new DAConfObj();
  conf->pCtl = pCtl;
  conf->masterPath = MakePathFileNameCheckExist(pCtl, basePath, cn ? cn : "daconf.ini");
  DAConfWalk w = {nullptr, conf, 0, 0, 0, 0, 0};
  bool imported = false;
  if (conf->masterPath.empty()) {
    status = 271;
  } else {
    // verbose is set before GetSystemIDExt is called, because that function consults it for its
    // own error message.
    conf->verbose = WordTrue(argc, argv, "verbose") ? 1 : 0;
    if (SMNVPUTF8ToTypeValue(argc, argv, "typefilter", 1, &w.typeFilter, 2, SM_VTYPE_U16) != 0) w.typeFilter = 0;
    UVCmdOutf(pCtl, "Please wait while loading Data Accessor...");
    const char* libpath = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "libpath", 1);
    if (!DAPluginImportsAlloc(&conf->imports, libpath, "qzeda")) {
      UVCmdOutf(pCtl, "\n");
      status = -1;
    } else {
      // Set only after a successful bind, since DAPluginImportsAlloc releases what it took when it
      // fails.
      imported = true;
      UVCmdOutf(pCtl, "\n");
      conf->systemID = GetSystemIDExt(conf);
      if (conf->systemID == 0xFFFF) {
        UVCmdErrf(pCtl, "Failed to get system id\n");
        status = -1;
      }
    }
  }
  if (status == 0) {
    UVCmdOutf(pCtl, "Using system ID: 0x%04x\n", conf->systemID);
    UVCmdOutf(pCtl, "Please wait while loading test configuration...");
    status = DAConfObjLoad(conf, basePath, conf->masterPath, true);
    // nosyscheck skips only this load; a system ID must have been found even then.
    if (status == 0 && !WordTrue(argc, argv, "nosyscheck")) status = LoadSystemConf(conf, basePath);
    UVCmdOutf(pCtl, "\n");
  }
  if (status == 0) {
    const char* nf = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "namefilter", 1);
    if (nf) w.nameFilter = SMUTF8ConvertXSVToYSV(nf, 44, 0, 0, 0);
    if (WordTrue(argc, argv, "listonly")) {
      UVCmdOutf(pCtl, "List of available built-in tests:\n\n");
      for (auto& kv : conf->tests) ListStep(w, kv.second);
      UVCmdOutNVLinef(pCtl, "\nNumber of test cases: ", 25, "%u\n", w.tests);
    } else {
      conf->failonly = WordTrue(argc, argv, "failonly") ? 1 : 0;
      conf->titleid = WordTrue(argc, argv, "titleid") ? 1 : 0;
      conf->random.seed(static_cast<uint32_t>(time(nullptr)));
      const char* xmlPath = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "daoutpfn", 1);
      // The file is used only in verbose mode, as ShowAnswer is called in no other. If it cannot
      // be opened the run goes on and the answers appear on the console. The root element opened
      // here encloses the answers of all tests and is closed after the loop.
      if (conf->verbose && xmlPath) {
        conf->pXmlOut = fopen(xmlPath, "w");
        if (conf->pXmlOut == nullptr)
          UVCmdErrf(pCtl, "Failed to open: %s, ignoring\n", xmlPath);
        else
          fprintf(conf->pXmlOut, "%s<%s>", kXmlDecl, "daconf");
      }
      FTestDataInit(&conf->ft, pCtl);
      for (auto& kv : conf->tests)
        if (!RunStep(w, kv.second)) break;
      // This also guards the division below: 1 failure in 8 tests gives 12.50 %. A run in which
      // the filters leave nothing ends with -1.
      if (w.tests > 0) {
        UVCmdOutf(pCtl, "\n");
        UVCmdOutNVLinef(pCtl, "Number of tests: ", 25, "%u\n", w.tests);
        UVCmdOutNVLinef(pCtl, "Number of warnings: ", 25, "%u\n", w.warnings);
        UVCmdOutNVLinef(pCtl, "Number of failures: ", 25, "%u\n", w.failures);
        UVCmdOutNVLinef(pCtl, "Failure Rate: ", 25, "%.2f %%\n",
                        static_cast<double>(w.failures) / static_cast<double>(w.tests) * 100.0);
        // Failures take precedence; without any, the result is 0 or the -1 of an interrupted run.
        status = w.failures ? -1 : w.status;
      } else {
        UVCmdErrf(pCtl, "No test executed, please check parameters or see help (-?)\n");
        status = -1;
      }
      if (conf->pXmlOut) {
        fprintf(conf->pXmlOut, "</%s>", "daconf");
        fclose(conf->pXmlOut);
        conf->pXmlOut = nullptr;
      }
    }
  }
  SMFreeGeneric(w.nameFilter);
  DAConfObjUnLoad(conf);
  // The library is released before conf is deleted, because its handle and names are stored inside
  // conf.
  if (imported) DAPluginImportsFree(&conf->imports);
  delete conf;
  if (status != 0) {
    FILE* f = fopen(errorLog.c_str(), "w");
    if (f == nullptr) {
      UVCmdErrf(pCtl, "\nFailed to open error log file: %s\n", errorLog.c_str());
    } else {
      // When the command stopped before any test ran, numfail is 0 and smstatus alone carries the
      // reason.
      fprintf(f, "smstatus=%d\nnumfail=%u\n", status, w.failures);
      fclose(f);
    }
  }
  return status;
}
