// The data-accessor test configuration (daconftest): files, globals, test
// cases, substitution, and the XML text matching of the run.
#ifndef HOSTSVC_QZETST32_DACONF_H
#define HOSTSVC_QZETST32_DACONF_H

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hostsvc/qzetst32/qzetst32.h"

struct DAConfTestCase {
  std::string id;     // at most 35 characters
  std::string title;  // at most 40 characters
  std::vector<std::string> command;
  std::vector<std::string> verify;
  std::string result;
  std::string setValue;
  std::string resultDesc;
  int32_t instance = 0;
  uint16_t type = 0;  // 1 get, 2 set
  int16_t ignoreCase = 0;
  int16_t failOK = 0;
  int16_t disabled = 0;
  int16_t greaterOK = 0;
};

struct DAConfObj {
  UVCmdControl* pCtl = nullptr;
  FILE* pXmlOut = nullptr;
  std::string systemPath;  // chosen by the system map, empty when none
  std::string masterPath;
  std::map<std::string, DAConfTestCase> tests;  // by ID in byte order
  std::map<std::string, std::string> globals;
  std::set<std::string> loaded;  // files read in this run
  FTestData ft;
  DAPluginImports imports;
  uint16_t systemID = 0xFFFF;
  int16_t verbose = 0, failonly = 0, titleid = 0;
  std::minstd_rand random;  // seeded once per run
};

enum { DACONF_REQUEST_WORDS = 18, DACONF_USER_WORDS = 2 };

// Reading one file (master: GLOBALS and SYSTEMMAP; others: INCLUDE,
// EXCLUSIONLIST, FAILOKLIST); 0, 271, 256 or a test case's status.
int32_t DAConfObjLoad(DAConfObj* conf, const std::string& basePath, const std::string& path, bool master);
int32_t LoadSystemConf(DAConfObj* conf, const std::string& basePath);
void DAConfObjUnLoad(DAConfObj* conf);
const DAConfTestCase* DAConfObjGet(const DAConfObj* conf, const std::string& id);
// ${NAME} from the globals, then the environment; false when nothing was
// substituted (the caller keeps its text).
bool SubstStrReplace(const std::string& text, const DAConfObj* conf, std::string* out);
// base + "/" (unless it ends with "/") + name when it exists, else the error
// "Failed to access file: %s\n" and an empty text.
std::string MakePathFileNameCheckExist(UVCmdControl* pCtl, const std::string& base, const std::string& name);

// XML text matching.
struct XMLOccurrence {
  size_t valueAt;  // where the value begins
  size_t next;     // where the search goes on
  std::string value;
};
// The occurrences of element name from position from, in order.
std::vector<XMLOccurrence> XMLOccurrences(const std::string& xml, const std::string& name, size_t from);
// The value of one occurrence (0 first, n the n+1th, negative the last); an
// empty value counts as none.
bool XMLGetStrValue(const std::string& xml, const std::string& name, int32_t instance, std::string* out);
// Matches NAME=VALUE pairs in order; *pFirst gets the first value examined
// for the pair that failed (or of the last pair).
bool XMLMatchPairs(const std::string& xml, const std::vector<std::string>& pairs, bool ignoreCase, bool greaterOK,
                   std::string* pFirst, bool* pHaveFirst);
// Replaces the first integer conversion (%u %d %x %X, optional width) by number.
std::string FillNumber(const std::string& text, uint32_t number);

#endif
