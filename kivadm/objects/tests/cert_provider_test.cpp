// The certificate, public SSH key, CSR and CSR data providers over doubles of
// their accessors (entries of the provider call table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "objects/classes/provider_tables.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/cert_providers.h"
#include "objects/provider/provider_calls.h"

namespace {

// What the doubles saw and answer.
struct CertDouble {
  // One entry per logged call: the accessor's name, then its arguments separated by spaces. Tests
  // compare the whole list, which checks the arguments, the number of calls and their order at
  // once. csrStatus is the one accessor double that adds nothing here.
  std::vector<std::string> calls;
  std::string viewText;       // the controller's certificate text
  // keyView and keyDelete do not use this field; they answer from the key index instead.
  AccessorStatus result = 0;  // what every accessor answers
  // Indexed directly by key number. Slot 0 is filler, since the key loops start at 1, and keys 3
  // and 4 are present but empty. The length is also the limit for keyView: with five entries, key
  // 5 is refused.
  std::vector<std::string> keys{"", "ssh-rsa AAAA1 a@b", "ssh-rsa AAAA2 c@d", "", ""};
  // Handed back through the code pointer of the key accessors. keyView adds the key number to it,
  // so the word a test sees tells which key was read last.
  uint32_t keyCode = 0;
  // GetStatus is expected to turn this number into the text "12".
  uint32_t csrCode = 12;
  std::string csrDataValue = "value";
};
// Shared by all the doubles, because the call table holds plain function pointers that cannot
// carry state of their own.
CertDouble g_d;

void log(const std::string& call) { g_d.calls.push_back(call); }

AccessorStatus certUpload(uint8_t type, const char* path) {
  log("CertUpload " + std::to_string(type) + " " + path);
  return g_d.result;
}
AccessorStatus keyUpload(uint8_t type, const char* path) {
  log("KeyUpload " + std::to_string(type) + " " + path);
  return g_d.result;
}
AccessorStatus userCertUpload(uint8_t type, const char* path, uint32_t index) {
  log("UserCertUpload " + std::to_string(type) + " " + path + " " + std::to_string(index));
  return g_d.result;
}
AccessorStatus certDownload(uint8_t type, const char* path) {
  log("CertDownload " + std::to_string(type) + " " + path);
  return g_d.result;
}
AccessorStatus krbUpload(const char* path) {
  log(std::string("KrbKeytabUpload ") + path);
  return g_d.result;
}
// The text is written whatever the result is. A test that sets a failing result and still gets an
// empty view therefore knows that the provider dropped the text. The size is logged to show that
// the caller's full buffer size is passed on.
AccessorStatus certView(char* buffer, uint32_t size, uint8_t type) {
  log("CertView " + std::to_string(size) + " " + std::to_string(type));
  snprintf(buffer, size, "%s", g_d.viewText.c_str());
  return g_d.result;
}
AccessorStatus userCertView(char* buffer, uint32_t size, uint8_t type, uint32_t index) {
  log("UserCertView " + std::to_string(type) + " " + std::to_string(index));
  snprintf(buffer, size, "%s", g_d.viewText.c_str());
  return g_d.result;
}
AccessorStatus csrGenerate() {
  log("CsrGenerate");
  return g_d.result;
}
// The code is set even when the result is a failure, so a provider that ignored the result would
// print 12.
AccessorStatus csrStatus(uint32_t* code) {
  *code = g_d.csrCode;
  return g_d.result;
}
AccessorStatus csrMessage(char* buffer, uint32_t size) {
  log("CsrGetGenStatusMessage " + std::to_string(size));
  snprintf(buffer, size, "%s", "CSR generate operation currently in progress");
  return g_d.result;
}
// The length goes both ways: on entry it is the room in the buffer, which is logged before it
// changes, and on return the 35 characters of the header line.
AccessorStatus csrDownload(char* buffer, uint32_t* length) {
  log("CsrDownload " + std::to_string(*length));
  snprintf(buffer, *length, "%s", "-----BEGIN CERTIFICATE REQUEST-----");
  *length = 35;
  return g_d.result;
}
AccessorStatus keyFile(uint8_t user, uint8_t key, const char* path, uint32_t* code) {
  log("PKSSHKeyFileUpload " + std::to_string(user) + " " + std::to_string(key) + " " + path);
  *code = g_d.keyCode;
  return g_d.result;
}
AccessorStatus keyText(uint8_t user, uint8_t key, const char* text, uint32_t* code) {
  log("PKSSHKeyTextUpload " + std::to_string(user) + " " + std::to_string(key) + " " + text);
  *code = g_d.keyCode;
  return g_d.result;
}
// The word is set before the range check, so it changes for a refused key too. With keyCode 0, a
// view of keys 1 to 3 leaves 3 in it.
AccessorStatus keyView(char* buffer, uint16_t size, uint8_t user, uint8_t key, uint32_t* code) {
  log("PKSSHKeyView " + std::to_string(user) + " " + std::to_string(key));
  *code = g_d.keyCode + key;
  // A key past the end of the list answers 2 and leaves the buffer as it was.
  if (key >= g_d.keys.size()) return 2;
  snprintf(buffer, size, "%s", g_d.keys[key].c_str());
  return 0;
}
AccessorStatus keyDelete(uint8_t user, uint8_t key, uint32_t* code) {
  log("PKSSHKeyDelete " + std::to_string(user) + " " + std::to_string(key));
  *code = g_d.keyCode;
  // Key 4 is the only one that fails, whatever g_d.result says, so a loop that ends at key 4 has a
  // status that differs from those of the keys before it.
  return key == 4 ? 11 : 0;
}
// The index is appended to the value, so index 2 reads "value2". That proves the index in the
// object path reached the getter.
uint32_t csrDataGet(uint32_t index, char* buffer, uint16_t size) {
  log("get " + std::to_string(index));
  snprintf(buffer, size, "%s%u", g_d.csrDataValue.c_str(), index);
  return g_d.result;
}
uint32_t csrDataSet(uint32_t index, const char* value) {
  log("set " + std::to_string(index) + " " + value);
  return g_d.result;
}
// The three rows cover the cases the property operations must tell apart: a getter only, both
// functions, and a setter only. The row with the null name ends the table.
const IndexedPropertyRow kCsrDataRows[] = {
    {"cfgKivSecCsrIndex", csrDataGet, nullptr},
    {"cfgKivSecCsrCommonName", csrDataGet, csrDataSet},
    {"cfgKivSecCsrEmail", nullptr, csrDataSet},
    {nullptr, nullptr, nullptr},
};

// Every rights bit is set, so tests that use this context are not stopped by a rights check and
// can reach the argument checks behind it.
KivAuthContext g_all{0xFFFFFFFFu, 1, 0};
KivAuthContext g_readOnly{ME_RIGHT_READ, 1, 0};

// Puts the doubles into the global call table before each test and takes them out afterwards. The
// helpers call the provider entry points directly with a record in which only the rights are
// filled in.
class CertTest : public testing::Test {
 protected:
  void SetUp() override {
    // Drops the calls and the answers set by the test before, so no test depends on the order of
    // the run.
    g_d = CertDouble();
    g_meCalls.certUpload = certUpload;
    g_meCalls.keyUpload = keyUpload;
    g_meCalls.userCertUpload = userCertUpload;
    g_meCalls.certDownload = certDownload;
    g_meCalls.krbKeytabUpload = krbUpload;
    g_meCalls.certView = certView;
    g_meCalls.userCertView = userCertView;
    g_meCalls.csrGenerate = csrGenerate;
    g_meCalls.csrGetGenStatus = csrStatus;
    g_meCalls.csrGetGenStatusMessage = csrMessage;
    g_meCalls.csrDownload = csrDownload;
    g_meCalls.pkSshKeyFileUpload = keyFile;
    g_meCalls.pkSshKeyTextUpload = keyText;
    g_meCalls.pkSshKeyView = keyView;
    g_meCalls.pkSshKeyDelete = keyDelete;
    g_meCalls.csrDataRows = kCsrDataRows;
    // Clears every field before the rights are set, so no operation pointer in the record holds
    // garbage.
    memset(&record, 0, sizeof record);
    record.rights = &g_all;
  }
  // The table is global and outlives the fixture. Without the reset, a later test outside this
  // class could still reach the doubles.
  void TearDown() override { MeProviderCallsReset(); }

  // Presets the word to a value that no double returns here, so a test that then reads 0 or 17
  // knows that the call wrote it.
  CIM_STATUS cert(const char* method, const char* args, uint32_t size = 0, char* out = nullptr) {
    word = 0xdead;
    return MeCertInvokeMethod(&record, "OEM_ORVO_Certificate", method, args, size, out, &word);
  }
  CIM_STATUS pkssh(const char* method, const char* args, uint32_t size = 0, char* out = nullptr) {
    word = 0xdead;
    return MePKSSHInvokeMethod(&record, "OEM_ORVO_PKSSH", method, args, size, out, &word);
  }
  // Uses a zeroed buffer of 65536 bytes, so an output that was never written reads as an empty
  // string. The same size shows up in the logged CertView call.
  std::string view(const char* method, const char* args, CIM_STATUS* status) {
    std::vector<char> out(65536, '\0');
    *status = cert(method, args, static_cast<uint32_t>(out.size()), out.data());
    return out.data();
  }

  ProviderRecord record;
  uint32_t word = 0;
};

// The form in which the accessor gives a certificate: one name=value pair per line, where subject
// and issuer hold a list of fields that each start with a slash.
const char kSubjectText[] =
    "subject=/C=US/ST=Texas/L=Round Rock/O=Example Org/OU=Remote Access Group/CN=kiv.example.test\n"
    "issuer=/C=US/ST=Texas/L=Austin/O=Example CA/OU=Certificates/CN=Example Root\n"
    "serial=0A1B2C\n"
    "notBefore=Jan  1 00:00:00 2026 GMT\n"
    "notAfter=Dec 31 23:59:59 2030 GMT\n";

// Pins the exact layout. Each label is padded to 25 columns before the colon: "Country Code (CC)"
// has 17 characters and gets 8 spaces. The subject, the issuer and the validity dates each start
// after a blank line, while the serial number follows the issuer fields directly.
TEST_F(CertTest, ViewWithHeadersGolden) {
  g_d.viewText = kSubjectText;
  CIM_STATUS status;
  const std::string text = view("View", "Type=1", &status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(text,
            "\nSubject Information:\n"
            "Country Code (CC)        : US\n"
            "State (S)                : Texas\n"
            "Locality (L)             : Round Rock\n"
            "Organization (O)         : Example Org\n"
            "Organizational Unit (OU) : Remote Access Group\n"
            "Common Name (CN)         : kiv.example.test\n"
            "\nIssuer Information:\n"
            "Country Code (CC)        : US\n"
            "State (S)                : Texas\n"
            "Locality (L)             : Austin\n"
            "Organization (O)         : Example CA\n"
            "Organizational Unit (OU) : Certificates\n"
            "Common Name (CN)         : Example Root\n"
            "Serial Number            : 0A1B2C\n"
            "\nValid From               : Jan  1 00:00:00 2026 GMT\n"
            "Valid To                 : Dec 31 23:59:59 2030 GMT\n");
  EXPECT_EQ(g_d.calls, std::vector<std::string>{"CertView 65536 1"});
}

// Fixes the length limit from both sides: the OU value of 63 characters is printed, while the O
// value and the serial of 64 are skipped. The unknown name and the CN line without an equals sign
// add nothing and do not make the call fail.
TEST_F(CertTest, ViewWithoutHeadersAndLongValues) {
  const std::string longValue(64, 'x');
  g_d.viewText = "subject=/C=US/ST=TX/L=Town/O=" + longValue + "/OU=" + std::string(63, 'y') +
                 "/CN=host\nserial=" + longValue + "\nunknown=1\nCN\n";
  CIM_STATUS status;
  const std::string text = view("UserView", "Type=2,Index=3,ShowHeaders=FALSE", &status);
  EXPECT_EQ(status, 0u);
  // Six subject fields, the one of 64 characters left out; no section lines.
  EXPECT_EQ(text, "US\nTX\nTown\n" + std::string(63, 'y') + "\nhost\n");
  EXPECT_EQ(g_d.calls, std::vector<std::string>{"UserCertView 2 3"});
  // Only exactly "FALSE" drops the headers.
  g_d.viewText = "CN=host";
  // A CN line outside a subject still gets its label, but no section heading is printed, since the
  // headings come from the subject and issuer lines.
  EXPECT_EQ(view("View", "Type=1,ShowHeaders=false", &status), "Common Name (CN)         : host\n");
}

TEST_F(CertTest, ViewOfAFailedReadIsEmptyAndTheResultIsInTheWord) {
  g_d.viewText = kSubjectText;
  // certView fills the buffer even with this answer, so the empty text checked below is the
  // provider's doing. The call itself still counts as a success; only the word carries the 27.
  g_d.result = 27;
  CIM_STATUS status;
  EXPECT_EQ(view("View", "Type=2", &status), "");
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(word, 27u);
}

TEST_F(CertTest, ViewThatDoesNotFitWritesWholeLinesAnd504) {
  g_d.viewText = kSubjectText;
  std::vector<char> out(200, '#');
  const uint32_t size = 120;
  // The rest of the buffer is '#' with no terminator, so the output has to start out as an empty
  // string.
  out[0] = '\0';
  EXPECT_EQ(cert("View", "Type=1", size, out.data()), CIM_STATUS_BUFFER_TOO_SMALL);
  const std::string text(out.data());
  EXPECT_LT(text.size(), size);
  EXPECT_EQ(text,
            "\nSubject Information:\n"
            "Country Code (CC)        : US\n"
            "State (S)                : Texas\n");
  // The bytes past the size that was passed act as a guard: a single write beyond it would replace
  // a '#'.
  for (size_t i = size; i < out.size(); ++i) ASSERT_EQ(out[i], '#') << i;
  // A line of 30 characters needs 31 bytes with its terminator.
  char exact[30];
  memset(exact, 0, sizeof exact);
  g_d.viewText = "CN=ab";
  EXPECT_EQ(cert("View", "Type=1", sizeof exact, exact), CIM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_STREQ(exact, "");
  char fits[31] = {};
  EXPECT_EQ(cert("View", "Type=1", sizeof fits, fits), 0u);
  EXPECT_STREQ(fits, "Common Name (CN)         : ab\n");
}

TEST_F(CertTest, MethodArgumentsTable) {
  struct Case {
    const char* method;
    const char* args;
    CIM_STATUS status;
    const char* call;  // the accessor call, or ""
  };
  // The order of the checks decides which status wins, so each row breaks one rule at a time. Type
  // is kept in one byte, which turns 258 into 258 - 256 = 2. UserUpload also needs an Index, Reset
  // must be a number, and KrbKeytabUpload is the one method that works without a Type.
  const Case cases[] = {
      {"Upload", nullptr, 4, ""},
      {"Nothing", "FileName=/a", 4, ""},  // Type is asked before the method
      {"Nothing", "Type=1", 7, ""},
      {"Upload", "Type=1", 4, ""},
      {"Upload", "Type=1,FileName=/tmp/c.pem", 0, "CertUpload 1 /tmp/c.pem"},
      {"Upload", "Type=2,FileName=/c,Reset=1", 0, "CertUpload 2 /c"},
      {"Upload", "Type=2,FileName=/c,Reset=yes", 4, ""},
      {"Upload", "Type=258,FileName=/c", 0, "CertUpload 2 /c"},  // one byte
      {"KeyUpload", "Type=1,FileName=/k", 0, "KeyUpload 1 /k"},
      {"UserUpload", "Type=1,FileName=/u", 4, ""},
      {"UserUpload", "Type=2,Index=16,FileName=/u", 0, "UserCertUpload 2 /u 16"},
      {"Download", "Type=1,FileName=/d", 0, "CertDownload 1 /d"},
      {"Download", "Type=1", 4, ""},
      {"View", "Type=1", 4, ""},  // no output buffer
      {"UserView", "Type=1", 4, ""},
      {"KrbKeytabUpload", "FileName=/etc/krb.keytab", 0, "KrbKeytabUpload /etc/krb.keytab"},
      {"KrbKeytabUpload", "Type=1", 4, ""},
      {"upload", "Type=1,FileName=/c", 7, ""},  // names are exact
  };
  for (const Case& c : cases) {
    g_d.calls.clear();
    // A failing answer for every row: a status of 0 together with 17 in the word shows that an
    // accessor's failure is the method's result and does not fail the call.
    g_d.result = 17;
    EXPECT_EQ(cert(c.method, c.args), c.status) << c.method << " " << (c.args ? c.args : "(null)");
    if (c.call[0] != '\0') {
      EXPECT_EQ(g_d.calls, std::vector<std::string>{c.call}) << c.method;
      EXPECT_EQ(word, 17u) << c.method;
    } else {
      // A refused call must stop before the accessor, or a bad request could still change the
      // controller.
      EXPECT_TRUE(g_d.calls.empty()) << c.method;
    }
  }
  // Both the record and the word pointer are required; either one being null is a bad parameter.
  EXPECT_EQ(MeCertInvokeMethod(&record, "", "View", "Type=1", 0, nullptr, nullptr), 4u);
  EXPECT_EQ(MeCertInvokeMethod(nullptr, "", "View", "Type=1", 0, nullptr, &word), 4u);
}

// Reading methods such as View and GetStatus are in the table on purpose: they are refused to a
// read-only caller just like the uploads. The arguments are otherwise complete, so the rights are
// the only reason left to refuse.
TEST_F(CertTest, EveryMethodNeedsTheWriteRight) {
  char out[64] = {};
  struct Call {
    CIM_STATUS (*fn)(ProviderRecord*, const char*, const char*, const char*, uint32_t, char*, uint32_t*);
    const char* method;
    const char* args;
  };
  const Call calls[] = {
      {MeCertInvokeMethod, "View", "Type=1"},
      {MeCertInvokeMethod, "Upload", "Type=1,FileName=/c"},
      {MeCertInvokeMethod, "KrbKeytabUpload", "FileName=/k"},
      {MePKSSHInvokeMethod, "PKSSHKeyView", "UserIndex=2,KeyIndex=1,OptionAll=0"},
      {MePKSSHInvokeMethod, "PKSSHKeyDelete", "UserIndex=2,KeyIndex=1,OptionAll=0"},
      {MeCsrInvokeMethod, "GetStatus", nullptr},
      {MeCsrInvokeMethod, "Generate", nullptr},
      {MeCsrDataInvokeMethod, "Generate", nullptr},
  };
  // The cast is needed because a braced list in a range for must have elements of one type, and a
  // bare nullptr has a type of its own.
  for (KivAuthContext* rights : {&g_readOnly, static_cast<KivAuthContext*>(nullptr)}) {
    record.rights = rights;
    for (const Call& c : calls) {
      EXPECT_EQ(c.fn(&record, "", c.method, c.args, sizeof out, out, &word), CIM_STATUS_ACCESS_DENIED)
          << c.method << (rights ? " read-only" : " no rights record");
    }
    // The CSR data property operations refuse a missing rights record as a bad call.
    char value[16];
    // Unlike the methods, a property read is content with the read right, so the read-only round
    // succeeds here.
    const CIM_STATUS expected = rights ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER;
    EXPECT_EQ(MeCSRDataGetProperty(&record, "OEM_ORVO_CSRData.cfgKivSecCsrIndex=1", "cfgKivSecCsrCommonName",
                                   sizeof value, value),
              expected);
    EXPECT_EQ(MeCSRDataSetProperty(&record, "OEM_ORVO_CSRData.cfgKivSecCsrIndex=1", "cfgKivSecCsrCommonName", "x"),
              rights ? CIM_STATUS_ACCESS_DENIED : CIM_STATUS_INVALID_PARAMETER);
  }
  EXPECT_TRUE(g_d.calls.size() == 1 && g_d.calls[0] == "get 1");  // only the read-only get went through
}

TEST_F(CertTest, KeyTextRunsToTheEndOfTheArguments) {
  // The key text contains a comma and an equals sign, which would end or split an ordinary value,
  // so KeyText has to come last in the list. The index 0x3 shows that hexadecimal numbers are
  // accepted, as the accessor receives 3.
  EXPECT_EQ(pkssh("PKSSHKeyTextUpload", "UserIndex=2,KeyIndex=0x3,KeyText=ssh-rsa AAAA==,x=y comment"), 0u);
  EXPECT_EQ(g_d.calls, std::vector<std::string>{"PKSSHKeyTextUpload 2 3 ssh-rsa AAAA==,x=y comment"});
  // The key methods report differently from the certificate methods: the accessor's status becomes
  // the status of the call, and the word receives the separate code, 130 here.
  g_d.result = 11;
  g_d.keyCode = 130;
  EXPECT_EQ(pkssh("PKSSHKeyFileUpload", "UserIndex=16,KeyIndex=4,FileName=/tmp/k.pub"), 11u);
  EXPECT_EQ(word, 130u);
  // A key text longer than a key can be gets the accessor's own refusal.
  const std::string tooLong = "UserIndex=2,KeyIndex=1,KeyText=" + std::string(1025, 'k');
  // Emptying the log lets the check below prove that the 9 is given without calling the accessor
  // at all.
  g_d.calls.clear();
  EXPECT_EQ(pkssh("PKSSHKeyTextUpload", tooLong.c_str()), 9u);
  EXPECT_TRUE(g_d.calls.empty());
}

// Rows that miss one argument at a time show the order of the checks: the two indexes first, then
// the method name, then what that method needs. View and Delete insist on OptionAll, and a
// KeyIndex of 0 is refused even when OptionAll asks for all keys.
TEST_F(CertTest, PkSshArgumentTable) {
  char out[64] = {};
  struct Case {
    const char* method;
    const char* args;
    CIM_STATUS status;
  };
  const Case cases[] = {
      {"PKSSHKeyView", nullptr, 4},
      {"PKSSHKeyView", "KeyIndex=1,OptionAll=0", 4},
      {"PKSSHKeyView", "UserIndex=2,OptionAll=0", 4},
      {"Unknown", "UserIndex=2,KeyIndex=1", 7},
      {"Unknown", "UserIndex=2", 4},  // indexes come before the method
      {"PKSSHKeyFileUpload", "UserIndex=2,KeyIndex=1", 4},
      {"PKSSHKeyTextUpload", "UserIndex=2,KeyIndex=1", 4},
      {"PKSSHKeyView", "UserIndex=2,KeyIndex=1", 4},
      {"PKSSHKeyDelete", "UserIndex=2,KeyIndex=1", 4},
      {"PKSSHKeyView", "UserIndex=2,KeyIndex=0,OptionAll=1", 4},
      {"PKSSHKeyDelete", "UserIndex=2,KeyIndex=0,OptionAll=1", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pkssh(c.method, c.args, sizeof out, out), c.status) << c.method << " " << (c.args ? c.args : "");
  }
  // The arguments are complete this time, so the missing buffer is what gets refused.
  EXPECT_EQ(pkssh("PKSSHKeyView", "UserIndex=2,KeyIndex=1,OptionAll=0"), 4u);  // no output
}

// With OptionAll=1 the KeyIndex is the last key of a loop that starts at 1; with 0 it names the
// single key to handle. Key 3 is empty and still gets its heading, followed by an empty line.
TEST_F(CertTest, KeyViewAndDeleteLoops) {
  char out[5125] = {};
  EXPECT_EQ(pkssh("PKSSHKeyView", "UserIndex=2,KeyIndex=3,OptionAll=1", sizeof out, out), 0u);
  EXPECT_STREQ(out,
               "\n******* User ID 2 *******\n"
               "Key ID 1:\nssh-rsa AAAA1 a@b\n"
               "Key ID 2:\nssh-rsa AAAA2 c@d\n"
               "Key ID 3:\n\n");
  EXPECT_EQ(word, 3u);  // the last key's code
  // Clears the longer text of the first view, so that nothing of it can show up in the next
  // comparison.
  memset(out, 0, sizeof out);
  EXPECT_EQ(pkssh("PKSSHKeyView", "UserIndex=5,KeyIndex=2,OptionAll=0", sizeof out, out), 0u);
  EXPECT_STREQ(out, "\n******* User ID 5 *******\nKey ID 2:\nssh-rsa AAAA2 c@d\n");

  g_d.calls.clear();
  // Keys 1 to 3 answer 0 and key 4 answers 11, so the call reports the status of the last delete.
  // The log then shows that the keys are deleted in ascending order.
  EXPECT_EQ(pkssh("PKSSHKeyDelete", "UserIndex=2,KeyIndex=4,OptionAll=1"), 11u);  // key 4's status
  EXPECT_EQ(g_d.calls, (std::vector<std::string>{"PKSSHKeyDelete 2 1", "PKSSHKeyDelete 2 2", "PKSSHKeyDelete 2 3",
                                                 "PKSSHKeyDelete 2 4"}));
  g_d.calls.clear();
  EXPECT_EQ(pkssh("PKSSHKeyDelete", "UserIndex=2,KeyIndex=2,OptionAll=0"), 0u);
  EXPECT_EQ(g_d.calls, std::vector<std::string>{"PKSSHKeyDelete 2 2"});
}

TEST_F(CertTest, KeyViewOfManyKeysThatDoesNotFit) {
  // 256 entries make every index from 1 to 255 valid for keyView, so only the buffer can end the
  // loop. A key takes at least 63 characters with its heading, which means about 80 of the 255 fit
  // into 5125 bytes.
  g_d.keys.assign(256, "ssh-ed25519 " + std::string(40, 'k'));
  std::vector<char> out(5125 + 64, '#');
  out[0] = '\0';
  EXPECT_EQ(pkssh("PKSSHKeyView", "UserIndex=2,KeyIndex=255,OptionAll=1", 5125, out.data()),
            CIM_STATUS_BUFFER_TOO_SMALL);
  const std::string text(out.data());
  EXPECT_LT(text.size(), 5125u);
  EXPECT_EQ(text.back(), '\n');  // whole lines only
  for (size_t i = 5125; i < out.size(); ++i) ASSERT_EQ(out[i], '#') << i;
  // The loop stops once the view is full.
  EXPECT_LT(g_d.calls.size(), 255u);
}

// Looks up a name whose value runs to the end of the list, commas and equals signs included. The
// results tell the cases apart: 0 for found, 1 for a malformed pair ahead of the name, 3 for a
// buffer that is too small and 4 for a name that is not there. A last item without an equals sign,
// as in "A=1,B", counts as not found. With 5 bytes "abcd" fits, as it needs 4 and a terminator,
// and "abcde" does not.
TEST(PkSshLongValue, Table) {
  struct Case {
    const char* text;
    const char* name;
    uint32_t size;
    uint32_t result;
    const char* value;
  };
  const Case cases[] = {
      {"KeyText=a,b=c", "KeyText", 64, 0, "a,b=c"},
      {"A=1,KeyText=", "KeyText", 64, 0, ""},
      {"KeyTextX=1,KeyText=v", "KeyText", 64, 0, "v"},  // whole names
      {"Key=1,KeyText=v", "Key", 64, 0, "1,KeyText=v"},
      {"KeyText=v", "Key", 64, 4, ""},
      {"Text=v", "KeyText", 64, 4, ""},
      {"", "KeyText", 64, 4, ""},
      {"A=1=2,KeyText=v", "KeyText", 64, 1, ""},
      {"A,KeyText=v", "KeyText", 64, 1, ""},
      {"A=1,B", "KeyText", 64, 4, ""},
      {"KeyText=abcd", "KeyText", 5, 0, "abcd"},
      {"KeyText=abcde", "KeyText", 5, 3, ""},
      {"KeyText=x", "KeyText", 0, 3, ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    // Filling with '#' means the empty string expected after a failure has to be written by the
    // function itself.
    memset(buffer, '#', sizeof buffer);
    // A size of 0 is paired with a null buffer, which must be reported as too small and not be
    // written to.
    EXPECT_EQ(MePkSshNvPairListGetLongValue(c.text, c.name, c.size, c.size ? buffer : nullptr), c.result)
        << c.text << " / " << c.name;
    if (c.size != 0) {
      EXPECT_STREQ(buffer, c.value) << c.text;
    }
  }
  // With no list the answer is 4 even at size 0, where a name that is found gives 3.
  EXPECT_EQ(MePkSshNvPairListGetLongValue(nullptr, "KeyText", 0, nullptr), 4u);
}

TEST_F(CertTest, CsrMethodsAndOutputSizes) {
  // A value other than 0, so that the check after the call shows that Generate wrote the word.
  // Generate needs neither arguments nor an output buffer.
  word = 1;
  EXPECT_EQ(MeCsrInvokeMethod(&record, "", "Generate", nullptr, 0, nullptr, &word), 0u);
  EXPECT_EQ(word, 0u);
  struct Case {
    const char* method;
    uint32_t size;
    CIM_STATUS status;
    const char* text;
  };
  // The sizes 31 and 63 are refused before anything is written, so the output stays empty. For
  // GetStatus the limit is pinned from both sides: 31 is too small and 32 is enough, even though
  // "12" needs only 3 bytes.
  const Case cases[] = {
      {"GetStatus", 31, 4, ""},        {"GetStatus", 32, 0, "12"},
      {"GetStatusMessage", 63, 4, ""}, {"GetStatusMessage", 65536, 0, "CSR generate operation currently in progress"},
      {"Download", 31, 4, ""},         {"Download", 65536, 0, "-----BEGIN CERTIFICATE REQUEST-----"},
      {"Other", 65536, 7, ""},
  };
  for (const Case& c : cases) {
    std::vector<char> out(65536, '\0');
    word = 99;
    EXPECT_EQ(MeCsrInvokeMethod(&record, "", c.method, nullptr, c.size, out.data(), &word), c.status)
        << c.method << " " << c.size;
    EXPECT_STREQ(out.data(), c.text) << c.method;
  }
  // The sizes reach the accessors as given.
  EXPECT_NE(std::find(g_d.calls.begin(), g_d.calls.end(), "CsrDownload 65536"), g_d.calls.end());
  EXPECT_NE(std::find(g_d.calls.begin(), g_d.calls.end(), "CsrGetGenStatusMessage 65536"), g_d.calls.end());
  // A missing buffer is refused even when the size is large enough. A null method name gives 4,
  // while an unknown one gives 7 in the table above.
  EXPECT_EQ(MeCsrInvokeMethod(&record, "", "GetStatus", nullptr, 32, nullptr, &word), 4u);
  EXPECT_EQ(MeCsrInvokeMethod(&record, "", nullptr, nullptr, 32, nullptr, &word), 4u);
  // An accessor failure is the method's result, not the call's.
  g_d.result = 11;
  char out[64] = {};
  EXPECT_EQ(MeCsrInvokeMethod(&record, "", "GetStatus", nullptr, sizeof out, out, &word), 0u);
  EXPECT_EQ(word, 11u);
  // csrStatus hands out the code 12 even when it fails, so the empty text shows that the provider
  // formats the code only after a success.
  EXPECT_STREQ(out, "");
}

// The two validators disagree on purpose in this table, so one must not be swapped for the other.
// A country code needs exactly two letters or none for the CSR class, while the data class also
// takes a single letter. "@@" is refused as an email by the first and accepted by the second. Only
// the data class refuses quotes and control characters, and it also refuses a value for its index.
TEST(CsrValidators, Table) {
  struct Case {
    bool data;
    const char* property;
    const char* value;
    CIM_STATUS status;
  };
  const Case cases[] = {
      {false, "CountryCode", "", 0},
      {false, "CountryCode", "US", 0},
      {false, "CountryCode", "U", 4},
      {false, "CountryCode", "USA", 4},
      {false, "CountryCode", "U1", 4},
      {false, "Email", "", 0},
      {false, "Email", "admin.example", 4},
      {false, "Email", "admin@example.com", 0},
      {false, "Email", "@@", 4},
      {false, "CommonName", "any \"thing\"", 0},
      {false, "KeySize", "2048", 0},
      {false, "Unknown", "x", 4},
      {true, "cfgKivSecCsrCountryCode", "U", 0},
      {true, "cfgKivSecCsrCountryCode", "US", 0},
      {true, "cfgKivSecCsrCountryCode", "USA", 4},
      {true, "cfgKivSecCsrCountryCode", "1", 4},
      {true, "cfgKivSecCsrEmail", "@@", 0},
      {true, "cfgKivSecCsrEmail", "admin.example", 4},
      {true, "cfgKivSecCsrEmail", "", 0},
      {true, "cfgKivSecCsrCommonName", "kiv.example", 0},
      {true, "cfgKivSecCsrCommonName", "a\"b", 4},
      {true, "cfgKivSecCsrOrgName", "line\nbreak", 4},
      {true, "cfgKivSecCsrLocality", "tab\there", 4},
      {true, "cfgKivSecCsrStateName", "\x1f", 4},
      {true, "cfgKivSecCsrEmail", "a\"@b", 4},
      {true, "cfgKivSecCsrKeySize", "1024", 0},
      {true, "cfgKivSecCsrIndex", "1", 4},
      {true, "CommonName", "x", 4},
  };
  for (const Case& c : cases) {
    const CIM_STATUS status = c.data
                                  ? MeCsrDataPropertyValidate(nullptr, "OEM_ORVO_CSRData", c.property, c.value, nullptr)
                                  : MeCsrPropertyValidate(nullptr, "OEM_ORVO_CSR", c.property, c.value, nullptr);
    EXPECT_EQ(status, c.status) << c.property << "=" << c.value;
  }
  // Each validator answers only for its own class name, so a class of the other kind gives 4. A
  // null class name or value is told apart from that with 1.
  EXPECT_EQ(MeCsrPropertyValidate(nullptr, "OEM_ORVO_CSRData", "CountryCode", "US", nullptr), 4u);
  EXPECT_EQ(MeCsrDataPropertyValidate(nullptr, "OEM_ORVO_CSR", "cfgKivSecCsrEmail", "", nullptr), 4u);
  EXPECT_EQ(MeCsrPropertyValidate(nullptr, nullptr, "CountryCode", "US", nullptr), 1u);
  EXPECT_EQ(MeCsrDataPropertyValidate(nullptr, "OEM_ORVO_CSRData", "cfgKivSecCsrEmail", nullptr, nullptr), 1u);
}

// Only the indexes 1 and 2 exist; others give 6, while a path that does not match the expected
// form gives 4. The number is cut to one byte before the range check, so 257 becomes 1 and passes.
// The key name is compared with its exact case, and a second key in the path is refused.
TEST(CsrDataPath, Table) {
  struct Case {
    const char* path;
    CIM_STATUS status;
    uint8_t index;
  };
  const Case cases[] = {
      {"OEM_ORVO_CSRData.cfgKivSecCsrIndex=1", 0, 1},
      {"OEM_ORVO_CSRData.cfgKivSecCsrIndex=2", 0, 2},
      {"OEM_ORVO_CSRData.cfgKivSecCsrIndex=257", 0, 1},
      {"OEM_ORVO_CSRData.cfgKivSecCsrIndex=3", 6, 0},
      {"OEM_ORVO_CSRData.cfgKivSecCsrIndex=0", 6, 0},
      {"OEM_ORVO_CSRData.Index=1", 4, 0},
      {"OEM_ORVO_CSRData.cfgkivseccsrindex=1", 4, 0},
      {"OEM_ORVO_CSRData.cfgKivSecCsrIndex=1,Other=2", 4, 0},
      {"OEM_ORVO_CSRData", 4, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0, and the rows that fail expect it to be 0 still.
    uint8_t index = 0;
    EXPECT_EQ(MeCsrDataGetId(c.path, &index), c.status) << c.path;
    EXPECT_EQ(index, c.index) << c.path;
  }
  uint8_t index;
  EXPECT_EQ(MeCsrDataGetId(nullptr, &index), 4u);
  EXPECT_EQ(MeCsrDataGetId("OEM_ORVO_CSRData.cfgKivSecCsrIndex=1", nullptr), 4u);
}

TEST_F(CertTest, CsrDataProperties) {
  char value[32];
  const char* set2 = "OEM_ORVO_CSRData.cfgKivSecCsrIndex=2";
  memset(value, 0, sizeof value);
  EXPECT_EQ(MeCSRDataGetProperty(&record, set2, "cfgKivSecCsrCommonName", sizeof value, value), 0u);
  EXPECT_STREQ(value, "value2");
  // A failing getter, a row without getter and an unknown name all answer 0.
  g_d.result = 11;
  memset(value, 0, sizeof value);
  EXPECT_EQ(MeCSRDataGetProperty(&record, set2, "cfgKivSecCsrEmail", sizeof value, value), 0u);
  EXPECT_EQ(MeCSRDataGetProperty(&record, set2, "Unknown", sizeof value, value), 0u);
  EXPECT_STREQ(value, "");
  // A bad index in the path is reported with the same 6 that MeCsrDataGetId gives, so only trouble
  // with the property itself is answered with 0.
  EXPECT_EQ(MeCSRDataGetProperty(&record, "OEM_ORVO_CSRData.cfgKivSecCsrIndex=3", "cfgKivSecCsrCommonName",
                                 sizeof value, value),
            6u);
  EXPECT_EQ(MeCSRDataGetProperty(&record, set2, "cfgKivSecCsrCommonName", 0, value), 4u);

  g_d.calls.clear();
  g_d.result = 0;
  EXPECT_EQ(MeCSRDataSetProperty(&record, set2, "cfgKivSecCsrEmail", "a@b"), 0u);
  EXPECT_EQ(g_d.calls, std::vector<std::string>{"set 2 a@b"});
  // One accessor status is translated: 2 comes back as 4, a bad parameter. The 11 set next is
  // passed through unchanged.
  g_d.result = 2;
  EXPECT_EQ(MeCSRDataSetProperty(&record, set2, "cfgKivSecCsrEmail", "a@b"), 4u);
  g_d.result = 11;
  EXPECT_EQ(MeCSRDataSetProperty(&record, set2, "cfgKivSecCsrEmail", "a@b"), 11u);
  // Writing is stricter than reading: a property without a setter or with an unknown name is an
  // error here, whereas the reads above answer 0 for both.
  EXPECT_EQ(MeCSRDataSetProperty(&record, set2, "cfgKivSecCsrIndex", "1"), 1u);  // no setter
  EXPECT_EQ(MeCSRDataSetProperty(&record, set2, "Unknown", "1"), 1u);
  EXPECT_EQ(MeCSRDataSetProperty(&record, "OEM_ORVO_CSRData.Index=1", "cfgKivSecCsrEmail", "a@b"), 4u);
  // The class's method does nothing, so it never answers success.
  word = 5;
  // The word is cleared from 5 to 0 although the call is refused, so a caller cannot mistake an
  // old value for a result.
  EXPECT_EQ(MeCsrDataInvokeMethod(&record, "", "Generate", nullptr, 0, nullptr, &word), 7u);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(MeCsrDataInvokeMethod(&record, "", nullptr, nullptr, 0, nullptr, &word), 4u);
}

// Walks both tables in step, so their rows must keep the same order and number. Each row needs a
// getter, and it may have a setter only if the catalogue's row has one too. The last check makes
// sure that both tables end at the same place.
TEST(CsrDataRows, NamesFollowTheCatalogueTable) {
  MeProviderCallsReset();
  size_t n = 0;
  for (; oemCsrDataPropertyTable[n].name != nullptr; ++n) {
    // Must be an ASSERT: if the bound rows were fewer than the catalogue's, going on would read
    // past their end.
    ASSERT_NE(g_meCalls.csrDataRows[n].name, nullptr);
    EXPECT_STREQ(g_meCalls.csrDataRows[n].name, oemCsrDataPropertyTable[n].name);
    EXPECT_NE(g_meCalls.csrDataRows[n].getter, nullptr);
    EXPECT_EQ(g_meCalls.csrDataRows[n].setter == nullptr, oemCsrDataPropertyTable[n].setter == nullptr);
  }
  EXPECT_EQ(g_meCalls.csrDataRows[n].name, nullptr);
}

// The table is bound to the accessors themselves: their own argument checks answer.
TEST(BoundAccessors, AnswerWithTheirOwnChecks) {
  MeProviderCallsReset();
  // Too small on purpose, so that the view accessors refuse it by its size alone.
  char out[64] = {};
  uint32_t code = 0;
  EXPECT_EQ(g_meCalls.certView(out, sizeof out, 1), ACCESSOR_BAD_ARGUMENT);  // smaller than a certificate
  EXPECT_EQ(g_meCalls.pkSshKeyView(out, sizeof out, 2, 1, &code), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(g_meCalls.kivGetCoredump(out, sizeof out), ACCESSOR_BAD_ARGUMENT);
  // Not 0 at the start, so the last check shows that the accessor clears the word even when it
  // refuses the call.
  uint32_t word = 7;
  EXPECT_EQ(g_meCalls.tapvolSDCheckCard(out, 1, &word), ACCESSOR_BAD_ARGUMENT);
  EXPECT_EQ(word, 0u);
}

}  // namespace
