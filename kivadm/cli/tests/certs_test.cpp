// Pass-through handlers and the certificate and key commands over doubles of
// the middleware and the object manager: the exact command texts and method
// arguments, the option rules and their messages, file limits and statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/testing/temp_dir.h"
#include "cli/kcspt_handlers.h"
#include "cli/kivadmcommands.h"
#include "cli/tests/certs_double.h"
#include "cli/tests/run_program.h"
#include "kivcommon/tracelog.h"

namespace {

// What one handler call leaves behind: its return value and the text it wrote to each stream, kept
// apart so that a test can tell an answer on stdout from a refusal on stderr.
struct Outcome {
  uint32_t status;
  std::string out, err;
};

// Calls a handler in this process the way a main function would. The arguments are taken by value
// because the handler gets writable char pointers into them, and the copy lives until the call is
// over. Without a context the default CertsContext() is used.
Outcome run(KivadmHandler handler, std::vector<std::string> args, KivadmExecutionContext* context = nullptr) {
  // The pointers lead into the strings of args, so args must not change once this is filled. The
  // closing null follows the argv convention and is not counted in the argc passed below.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  KivadmExecutionContext* ctx = context ? context : CertsContext();
  // Google Test allows one active capture per stream, so run must not be called while a test holds
  // a capture of its own. Both captures end before the return, whatever the status.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Outcome r;
  r.status = handler(ctx, int(args.size()), argv.data());
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// An empty expected message means no message at all.
void expectMessage(const std::string& err, const std::string& expected) {
  // Equality is needed for the empty case: find with an empty string succeeds at position 0 and
  // would accept any output.
  if (expected.empty()) {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
}

// Gives each test a cleared g_certs and its own temporary directory. g_certs is global and records
// what the handlers send, so a test that runs several cases has to reset it between them as well.
class CertsTest : public testing::Test {
 protected:
  void SetUp() override {
    g_certs.reset();
    // mkdtemp replaces the X characters in place, so the final name is in dir only after the call
    // and is copied to dir_ then. If it fails, the assertion leaves SetUp, Google Test skips the
    // test body and TearDown still runs.
    kivtest::TempTemplate dir("kivadm_certs_XXXXXX");
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // The single quotes keep a directory name with spaces together as one shell word.
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  // Binary mode keeps the byte count exact, which the size limit cases depend on. The stream is a
  // temporary, so it is flushed and closed before the path is returned and a handler can read the
  // whole file.
  std::string file(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string read(const std::string& path) { return ReadWholeFile(path); }
  std::string dir_;
};

// ---------------------------------------------------------------- pass-through

TEST_F(CertsTest, PassThroughCommandTexts) {
  std::string cert = file("c.pem", "CERT"), key = file("k.pem", "KEY");
  std::string out = dir_ + "/out";
  // Local paths never appear in the expected texts: fixed words such as csrfile, sslcertfile and
  // pvtkeyfile stand in their place. Options come out in a fixed order, so "-t 4 -e 2" becomes "-e
  // 2 -t 4", and type 3 without -e gains "-e 1". Generating with -f takes two texts, first the
  // generate and then the fetch. The generic handler keeps upper case and joins its arguments with
  // single spaces.
  struct Case {
    KivadmHandler handler;
    std::vector<std::string> args;
    std::vector<std::string> texts;
  } cases[] = {
      {KcsPtGenericHandler, {"getled"}, {"kivadm getled"}},
      {KcsPtGenericHandler, {"GETLED"}, {"kivadm GETLED"}},
      {KcsPtGenericHandler, {"setled", "-l", "1"}, {"kivadm setled -l 1"}},
      {KcsPtGenericHandler, {"setled", "a b"}, {"kivadm setled a b"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-s"}, {"kivadm sslcsrgen -s"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-s", "-t", "3"}, {"kivadm sslcsrgen -s -t 3"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-g"}, {"kivadm sslcsrgen -g"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-g", "-f", out}, {"kivadm sslcsrgen -g", "kivadm sslcsrgen -f csrfile"}},
      {KcsPtSslcsrgen, {"sslcsrgen", "-f", out, "-t", "2"}, {"kivadm sslcsrgen -f csrfile -t 2"}},
      {KcsPtSslcertupload, {"sslcertupload", "-f", cert, "-t", "1"}, {"kivadm sslcertupload -f sslcertfile -t 1"}},
      {KcsPtSslcertupload,
       {"sslcertupload", "-f", cert, "-k", key, "-t", "2"},
       {"kivadm sslcertupload -f sslcertfile -k pvtkeyfile -t 2"}},
      {KcsPtSslcertupload, {"sslcertupload", "-f", cert, "-t", "3"}, {"kivadm sslcertupload -f sslcertfile -e 1 -t 3"}},
      {KcsPtSslcertupload,
       {"sslcertupload", "-f", cert, "-t", "4", "-e", "2", "-p", "s3cret"},
       {"kivadm sslcertupload -f sslcertfile -e 2 -t 4 -p s3cret"}},
      {KcsPtSslkeyupload, {"sslkeyupload", "-f", key, "-t", "1"}, {"kivadm sslkeyupload -f sslcertfile -t 1"}},
      {KcsPtSslcertdownload, {"sslcertdownload", "-f", out, "-t", "2"}, {"kivadm sslcertdownload -f sslcertfile -t 2"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.texts.front());
    // Without this the commands of earlier rows would still be in the list compared below.
    g_certs.reset();
    Outcome r = run(c.handler, c.args);
    EXPECT_EQ(r.status, 0u) << r.err;
    // Comparing the whole list also catches an extra, missing or reordered command, which matters
    // for the row with two texts.
    EXPECT_EQ(g_certs.commands, c.texts);
  }
  // The help functions take no arguments and ask the controller for its own help, one text per
  // function.
  struct Help {
    KivadmHelpFunction f;
    const char* text;
  } helps[] = {{KcsPtGetledHelp, "kivadm help getled"},
               {KcsPtSetledHelp, "kivadm help setled"},
               {KcsPtGetversionHelp, "kivadm help getversion"},
               {KcsPtGetwexversionHelp, "kivadm help getwexversion"},
               {KcsPtSslencryptionstrengthHelp, "kivadm help sslencryptionstrength"},
               {KcsPtSslkeyuploadHelp, "kivadm help sslkeyupload"},
               {KcsPtSslresetcfgHelp, "kivadm help sslresetcfg"}};
  for (auto& h : helps) {
    g_certs.reset();
    testing::internal::CaptureStdout();
    h.f(CertsContext());
    // The text is dropped, but the capture must be ended here because the next pass starts a new
    // one.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_certs.commands, std::vector<std::string>{h.text});
  }
}

TEST_F(CertsTest, ForwardStatusesAndAnswers) {
  // A nonzero status becomes the exit code unchanged. With status 0 the answer decides: one
  // starting with "ERROR:" gives 1, and an answer about an invalid subcommand is replaced by a
  // message on stderr. A printed answer gets one newline more, and an empty one is printed as a
  // space. The "50% full" row shows that the answer is not used as a printf format, where "% f"
  // would be read as a conversion.
  struct Case {
    uint32_t status;
    std::string answer;
    uint32_t exit;
    std::string out, err;
  } cases[] = {
      {0, "LED is on\r\n", 0, "LED is on\r\n\n", ""},
      {0, "", 0, " \n", ""},
      {0, "ERROR: 50% full", 1, "ERROR: 50% full\n", ""},
      {0, "ERROR: Invalid subcommand specified.", 1, "",
       "The current firmware version does not support this sub command."},
      {11, "", 11, "", "Unable to perform requested operation"},
      {192, "", 192, "", "Unable to perform requested operation"},
      {193, "", 193, "", "The specified subcommand is not supported in the interface that is \ncurrently being used"},
      {255, "", 255, "", "Failed to perform the requested operation"},
      {7, "", 7, "", "Unknown error occurred"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.status);
    g_certs.reset();
    // Queued after the reset and before the run, so that this row's answer is the one the handler
    // receives.
    g_certs.answers.push_back({c.status, c.answer});
    Outcome r = run(KcsPtGenericHandler, {"getled"});
    EXPECT_EQ(r.status, c.exit);
    EXPECT_EQ(r.out, c.out);
    // This is a substring test, so a row with an empty err sets no condition on stderr.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

// A refused call must leave no trace on the controller side: neither a command text nor file bytes
// may reach the double. Most rows exit with 2, a file that does not exist gives 1, and a key
// upload without -f gives 19.
TEST_F(CertsTest, PassThroughRefusalsSendNothing) {
  std::string cert = file("c.pem", "CERT");
  // An empty err here demands a silent stderr, because expectMessage does the check. The pins with
  // a space or a control byte are refused, and so is a tab in a generic argument, although a plain
  // space is accepted there. The last row is one character too long: "kivadm setled " has 14
  // characters, and 14 + 32754 = 32768.
  struct Case {
    KivadmHandler handler;
    std::vector<std::string> args;
    uint32_t exit;
    std::string err;
  } cases[] = {
      {KcsPtSslcsrgen, {"sslcsrgen"}, 2, "The syntax of the command specified is not correct."},
      {KcsPtSslcsrgen, {"sslcsrgen", "-s", "-g"}, 2, "The syntax"},
      {KcsPtSslcsrgen, {"sslcsrgen", "-s", "-t", "256"}, 2, "The syntax"},
      {KcsPtSslcertupload, {"sslcertupload", "-t", "1"}, 2, ""},
      {KcsPtSslcertupload,
       {"sslcertupload", "-f", cert},
       2,
       "Invalid syntax. Certificate type (-t) must be specified."},
      {KcsPtSslcertupload, {"sslcertupload", "-f", cert, "-t", "5"}, 2, "The syntax"},
      {KcsPtSslcertupload, {"sslcertupload", "-f", cert, "-t", "3", "-e", "2", "-p", "a b"}, 2, "The syntax"},
      {KcsPtSslcertupload, {"sslcertupload", "-f", cert, "-t", "3", "-e", "2", "-p", "a\x01"}, 2, "The syntax"},
      {KcsPtSslcertupload, {"sslcertupload", "-f", dir_ + "/none", "-t", "1"}, 1, "does not exist."},
      {KcsPtSslkeyupload, {"sslkeyupload", "-t", "1"}, 19, ""},
      {KcsPtSslkeyupload, {"sslkeyupload", "-f", cert}, 2, "Invalid syntax. SSL key type (-t) must be specified."},
      {KcsPtSslcertdownload, {"sslcertdownload"}, 2, "Subcommand requires certificate type to be specified (-t)"},
      {KcsPtSslcertdownload, {"sslcertdownload", "-t", "1"}, 2, "Invalid syntax. Both -f and -t must be specified."},
      {KcsPtGenericHandler, {"setled", "a\tb"}, 2, "The syntax"},
      {KcsPtGenericHandler, {"setled", std::string(32754, 'x')}, 2, "The syntax"},
  };
  for (auto& c : cases) {
    // The first row has only the command name, so args[1] may not be read without this check.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    g_certs.reset();
    Outcome r = run(c.handler, c.args);
    EXPECT_EQ(r.status, c.exit);
    expectMessage(r.err, c.err);
    // Texts and file bytes are recorded in separate lists, so both have to be empty.
    EXPECT_TRUE(g_certs.commands.empty());
    EXPECT_TRUE(g_certs.sent.empty());
  }
  // the longest joined text that fits is sent
  g_certs.reset();
  // The same 14 characters of prefix plus 32753 make 32767, the length checked on the next line.
  EXPECT_EQ(run(KcsPtGenericHandler, {"setled", std::string(32753, 'x')}).status, 0u);
  EXPECT_EQ(g_certs.commands.at(0).size(), 32767u);
}

// The upload text names its file only by a fixed word, so the bytes have to be with the controller
// before the text arrives. The cases check that order, the size limit, what has already been sent
// when a later step fails, and the success messages.
TEST_F(CertsTest, UploadsStageFilesBeforeTheirText) {
  // 65535 bytes is the largest file accepted; the next file is one byte over and must be refused
  // before anything is sent.
  std::string full = file("full.pem", std::string(65535, 'c'));
  std::string over = file("over.pem", std::string(65536, 'c'));
  std::string key = file("k.pem", "KEYBYTES");
  Outcome r = run(KcsPtSslcertupload, {"sslcertupload", "-f", full, "-k", key, "-t", "1"});
  EXPECT_EQ(r.status, 0u);
  // A fatal check, because the lines below index both entries. The certificate goes as type 0 and
  // the key as type 2, in that order.
  ASSERT_EQ(g_certs.sent.size(), 2u);
  EXPECT_EQ(g_certs.sent[0].type, 0u);
  EXPECT_EQ(g_certs.sent[0].bytes.size(), 65535u);
  EXPECT_EQ(g_certs.sent[1].type, 2u);
  EXPECT_EQ(g_certs.sent[1].bytes, "KEYBYTES");
  EXPECT_EQ(g_certs.events, (std::vector<std::string>{"send", "send", "cmd"}));
  EXPECT_NE(r.out.find("The KIV will now reset"), std::string::npos);

  g_certs.reset();
  r = run(KcsPtSslcertupload, {"sslcertupload", "-f", over, "-t", "1"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("Certificate file is too big."), std::string::npos);
  EXPECT_TRUE(g_certs.sent.empty());

  g_certs.reset();
  // With -e 2 a pin is required, and its absence is noticed only after the certificate has been
  // sent. The command text is still held back.
  r = run(KcsPtSslcertupload, {"sslcertupload", "-f", full, "-t", "3", "-e", "2"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_NE(r.err.find("Pin not specified for PKCS12 certificate"), std::string::npos);
  EXPECT_EQ(g_certs.sent.size(), 1u);  // the certificate went first
  EXPECT_TRUE(g_certs.commands.empty());

  g_certs.reset();
  // A failed send ends the upload: its status becomes the exit code and the text is not issued.
  g_certs.sendStatus = 193;
  EXPECT_EQ(run(KcsPtSslcertupload, {"sslcertupload", "-f", full, "-t", "1"}).status, 193u);
  EXPECT_TRUE(g_certs.commands.empty());

  // success messages by controller kind and type
  struct Msg {
    // Type 3 shows why both values matter: it announces a reset when modular is 0 but not when it
    // is 1. Type 1 announces one in both cases, and type 2 with modular 0 does not.
    int modular, type;
    bool reset;
  } msgs[] = {{1, 1, true}, {1, 3, false}, {0, 1, true}, {0, 2, false}, {0, 3, true}, {0, 4, true}};
  for (auto& m : msgs) {
    g_certs.reset();
    g_certs.modular = m.modular;
    r = run(KcsPtSslcertupload, {"sslcertupload", "-f", full, "-t", std::to_string(m.type)});
    EXPECT_EQ(r.out.find("will now reset") != std::string::npos, m.reset) << m.modular << " " << m.type;
  }
  g_certs.reset();
  // A key of type 2 uploads without a word, while type 1 below reports success.
  EXPECT_EQ(run(KcsPtSslkeyupload, {"sslkeyupload", "-f", key, "-t", "2"}).out, "");
  g_certs.reset();
  EXPECT_EQ(run(KcsPtSslkeyupload, {"sslkeyupload", "-f", key, "-t", "1"}).out,
            "SSL key successfully uploaded to the KIV.\n");
  EXPECT_EQ(g_certs.sent.at(0).type, 2u);
  g_certs.reset();
  // The key bytes are accepted but the command is answered with an error. The answer is printed in
  // place of the success line, and status 0 from the transport still ends as exit code 1.
  g_certs.answers.push_back({0, "ERROR: Invalid key"});
  r = run(KcsPtSslkeyupload, {"sslkeyupload", "-f", key, "-t", "1"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.out, "ERROR: Invalid key\n");
}

// Downloads run the other way round from uploads: the text goes first, and only then are the bytes
// fetched.
TEST_F(CertsTest, DownloadsFetchAfterTheirText) {
  std::string out = dir_ + "/out.pem";
  // The length is given because the constructor would otherwise stop at the NUL: 7 characters, the
  // NUL and 4 more make 12.
  std::string withNul("PEMTEXT\0tail", 12);
  // The files of the double are looked up by type number: 0 for this certificate, 6 for the CSR
  // further down.
  g_certs.files[0] = withNul;
  g_certs.answers.push_back({0, "downloaded"});
  Outcome r = run(KcsPtSslcertdownload, {"sslcertdownload", "-f", out, "-t", "1"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(read(out), "PEMTEXT");  // up to the first NUL
  EXPECT_EQ(g_certs.events, (std::vector<std::string>{"cmd", "recv"}));
  EXPECT_EQ(g_certs.receiveCapacity, std::vector<uint32_t>{65536});
  EXPECT_EQ(r.out, "downloaded\n");

  g_certs.reset();
  g_certs.receiveStatus = 10;  // a peer that announces more than it may
  EXPECT_EQ(run(KcsPtSslcertdownload, {"sslcertdownload", "-f", dir_ + "/x", "-t", "1"}).status, 10u);

  g_certs.reset();
  // An output path that cannot be created gives 1, although the download itself would succeed.
  EXPECT_EQ(run(KcsPtSslcertdownload, {"sslcertdownload", "-f", dir_ + "/no/such/dir", "-t", "1"}).status, 1u);

  // a generate that succeeds, then a fetch refused: the refusal printed, no file
  g_certs.reset();
  // Answers are used up in order: the first belongs to the -g text, the second to the -f text that
  // follows it.
  g_certs.answers.push_back({0, "generated"});
  g_certs.answers.push_back({0, "ERROR: no CSR"});
  std::string csr = dir_ + "/req.csr";
  r = run(KcsPtSslcsrgen, {"sslcsrgen", "-g", "-f", csr});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.out.find("ERROR: no CSR"), std::string::npos);
  // The output file must not exist after a refused fetch, not even empty. The next case uses the
  // same path and so starts without it.
  EXPECT_EQ(access(csr.c_str(), F_OK), -1);

  g_certs.reset();
  g_certs.files[6] = "-----BEGIN CERTIFICATE REQUEST-----\n";
  r = run(KcsPtSslcsrgen, {"sslcsrgen", "-g", "-f", csr});
  EXPECT_EQ(r.status, 0u);
  // Captured output is no terminal: no waiting line, no line clearing.
  EXPECT_EQ(r.out.find("Generating CSR. Please wait..."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CSR generated and downloaded from KIV successfully"), std::string::npos);
  EXPECT_EQ(read(csr), g_certs.files[6]);
}

TEST_F(CertsTest, PinIsNeverTraced) {
  std::string cert = file("c.p12", "P12");
  // Turns on every trace bit so that no trace statement stays silent. The level is set back right
  // after the run, since trace output could otherwise mix with what later tests capture.
  TraceLogSetLevel(0xFFFFFFFFu);
  Outcome r = run(KcsPtSslcertupload, {"sslcertupload", "-f", cert, "-t", "3", "-e", "2", "-p", "Pin4711"});
  TraceLogSetLevel(0);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out.find("Pin4711"), std::string::npos) << r.out;
  // Proves that the pin was really sent; without this the check above would also pass if the
  // handler had dropped it.
  EXPECT_NE(g_certs.commands.at(0).find("-p Pin4711"), std::string::npos);
}

// ---------------------------------------------------------------- object model

TEST_F(CertsTest, MethodArguments) {
  // Numbers are parsed and written anew, so "0x2" arrives as KeyIndex=2, and "all" becomes
  // KeyIndex=4 with OptionAll=1. The Reset call has two spaces before its 0 because its argument
  // text is empty. Key text comes last in its arguments and may hold commas and equals signs.
  struct Case {
    KivadmHandler handler;
    std::vector<std::string> args;
    std::vector<std::string> calls;  // "path method arguments output"
    std::string out;
  } cases[] = {
      {KivadmUsercertview,
       {"usercertview", "-t", "1", "-i", "3", "-A"},
       {"OEM_ORVO_Certificate UserView Type=1,Index=3,ShowHeaders=FALSE 65536"},
       ""},
      {KivadmSslcertview, {"sslcertview", "-t", "2"}, {"OEM_ORVO_Certificate View Type=2 65536"}, ""},
      {KivadmKrbkeytabupload,
       {"krbkeytabupload", "-f", "/k/tab"},
       {"OEM_ORVO_Certificate KrbKeytabUpload FileName=/k/tab 0"},
       "Kerberos Keytab successfully uploaded to the KIV.\n"},
      {KivadmUsercertupload,
       {"usercertupload", "-f", "c.pem", "-t", "2", "-i", "16"},
       {"OEM_ORVO_Certificate UserUpload FileName=c.pem,Type=2,Index=16 0"},
       "User CA certificate successfully uploaded to the KIV.\n"},
      {KivadmSslcertdownload,
       {"sslcertdownload", "-f", "o.pem", "-t", "7"},
       {"OEM_ORVO_Certificate Download FileName=o.pem,Type=7 0"},
       "Certificate successfully downloaded from the KIV\n"},
      {KivadmSslkeyupload,
       {"sslkeyupload", "-f", "k.pem", "-t", "0"},
       {"OEM_ORVO_Certificate KeyUpload FileName=k.pem,Type=0 0"},
       ""},
      {KivadmSslcertupload,
       {"sslcertupload", "-f", "c.pem", "-t", "1"},
       {"OEM_ORVO_Certificate Upload FileName=c.pem,Type=1 0", "OEM_ORVO_KIV Reset  0"},
       "Certificate successfully uploaded to the KIV. The KIV will now reset\nto enable the new certificate and may be "
       "offline temporarily.\n"},
      {KivadmSslcertupload,
       {"sslcertupload", "-f", "c.pem", "-t", "2"},
       {"OEM_ORVO_Certificate Upload FileName=c.pem,Type=2 0"},
       "Certificate successfully uploaded to the KIV.\n"},
      {KivadmSshpkauth,
       {"sshpkauth", "-i", "2", "-k", "1", "-f", "id.pub"},
       {"OEM_ORVO_PKSSH PKSSHKeyFileUpload FileName=id.pub,UserIndex=2,KeyIndex=1 0"},
       "Key file successfully uploaded\n"},
      {KivadmSshpkauth,
       {"sshpkauth", "-i", "3", "-k", "0x2", "-t", "ssh-rsa AAA= a@b,c"},
       {"OEM_ORVO_PKSSH PKSSHKeyTextUpload UserIndex=3,KeyIndex=2,KeyText=ssh-rsa AAA= a@b,c 0"},
       "Key text successfully uploaded\n"},
      {KivadmSshpkauth,
       {"sshpkauth", "-v", "-i", "2", "-k", "all"},
       {"OEM_ORVO_PKSSH PKSSHKeyView UserIndex=2,KeyIndex=4,OptionAll=1 5125"},
       ""},
      {KivadmSshpkauth,
       {"sshpkauth", "-d", "-i", "16", "-k", "all"},
       {"OEM_ORVO_PKSSH PKSSHKeyDelete UserIndex=16,KeyIndex=4,OptionAll=1 0"},
       "All keys successfully deleted\n"},
      {KivadmSshpkauth,
       {"sshpkauth", "-d", "-i", "16", "-k", "3"},
       {"OEM_ORVO_PKSSH PKSSHKeyDelete UserIndex=16,KeyIndex=3,OptionAll=0 0"},
       "Key successfully deleted\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.calls.front());
    g_certs.reset();
    Outcome r = run(c.handler, c.args);
    EXPECT_EQ(r.status, 0u) << r.err;
    std::vector<std::string> calls;
    // Flattens each recorded call into one string, so that a mismatch prints readably and the
    // order of calls is compared too, as with Upload followed by Reset.
    for (auto& m : g_certs.calls)
      calls.push_back(m.path + " " + m.method + " " + m.arguments + " " + std::to_string(m.outputSize));
    EXPECT_EQ(calls, c.calls);
    // An empty out means that stdout is not checked for this row.
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
  }
}

// Broken option rules must be found before any method is called, and all of them give exit code 2.
// The rows sit at the edges: certificate indexes 0 and 17 lie just outside 1 to 16, SSH user index
// 1 just below 2, and key index 5 just above 4. File names with a comma or an equals sign are
// refused, as arguments travel as Name=Value pairs joined by commas. An option glued to its value,
// such as -i2, is refused as well.
TEST_F(CertsTest, ObjectModelOptionRules) {
  struct Case {
    KivadmHandler handler;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {KivadmUsercertview, {"usercertview"}, "The syntax of the command specified is not correct."},
      {KivadmUsercertview,
       {"usercertview", "-i", "17", "-t", "1"},
       "Invalid index value. Only index values 1 - 16 are permitted."},
      {KivadmUsercertview,
       {"usercertview", "-t", "3", "-i", "1"},
       "Invalid certificate type specified with -t option."},
      {KivadmUsercertview, {"usercertview", "-t", "1"}, "Invalid syntax. User index (-i) must be specified."},
      {KivadmUsercertview, {"usercertview", "-i", "1"}, "Invalid syntax. Certificate type (-t) must be specified."},
      {KivadmSslcertview, {"sslcertview", "-t", "0"}, "Invalid certificate type specified with -t option."},
      {KivadmSshpkauth, {"sshpkauth", "-i2", "-k1", "-v"}, "The syntax"},
      {KivadmSshpkauth, {"sshpkauth", "-v", "-d", "-i", "2", "-k", "1"}, "The syntax"},
      {KivadmSshpkauth,
       {"sshpkauth", "-i", "1", "-k", "1", "-t", "key"},
       "Invalid user index value. Only index values 2 - 16 are permitted."},
      {KivadmSshpkauth,
       {"sshpkauth", "-i", "2", "-k", "5", "-t", "key"},
       "Invalid user key index value. Only index values 1 - 4 or \"all \" are permitted."},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "all", "-t", "key"}, "The syntax"},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-t", std::string(1026, 'k')}, "Key is too long"},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-f", "a,b"}, "The syntax"},
      {KivadmKrbkeytabupload, {"krbkeytabupload", "-f", "a=b"}, "The syntax"},
      {KivadmKrbkeytabupload, {"krbkeytabupload", "-f", std::string(300, 'p')}, "The syntax"},
      {KivadmUsercertupload, {"usercertupload", "-f", "c", "-t", "3", "-i", "1"}, "Invalid certificate type"},
      {KivadmUsercertupload, {"usercertupload", "-f", "c", "-t", "1", "-i", "0"}, "Invalid index value."},
      {KivadmSslcertdownload, {"sslcertdownload", "-t", "1"}, "Invalid syntax. Both -f and -t must be specified."},
      {KivadmSslkeyupload, {"sslkeyupload", "-f", "k"}, "Invalid syntax. -f must be specified."},
      {KivadmSslcertupload, {"sslcertupload", "-f", "c,d", "-t", "1"}, "The syntax"},
      {KivadmSslcsrgen, {"sslcsrgen", "-s", "-g"}, "The -s option is not valid with any other options."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    g_certs.reset();
    Outcome r = run(c.handler, c.args);
    EXPECT_EQ(r.status, 2u);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_TRUE(g_certs.calls.empty());
  }
  // 1,025 characters reach the provider
  g_certs.reset();
  // One character fewer than the 1026 refused in the table, so the call goes through.
  run(KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-t", std::string(1025, 'k')});
  EXPECT_EQ(g_certs.calls.size(), 1u);
}

// Two results can fail: status is that of the call itself, rc is what the method returned. Status
// 2 means missing privileges and exits with 9; the other failures here exit with 2. The message
// for rc depends on the command, so 27 has its own text for a type 2 view, and 129 to 133 have
// theirs for a key upload. An rc of 140 has none and must leave stderr empty.
TEST_F(CertsTest, MethodResults) {
  struct Case {
    KivadmHandler handler;
    std::vector<std::string> args;
    uint32_t status, rc, exit;
    std::string err;
  } cases[] = {
      {KivadmSslcertview, {"sslcertview", "-t", "2"}, 0, 27, 2, "No valid directory service certificate exists"},
      {KivadmSslcertview, {"sslcertview", "-t", "2"}, 2, 0, 9, "Insufficient user privileges to perform operation."},
      {KivadmSslcertview, {"sslcertview", "-t", "1"}, 0, 5, 2, "Unable to perform requested operation."},
      {KivadmKrbkeytabupload, {"krbkeytabupload", "-f", "k"}, 4, 0, 2, "Unable to perform requested operation."},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-t", "x"}, 9, 0, 2, "Key is too long"},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-t", "x"}, 0, 129, 2, "The key upload failed"},
      {KivadmSshpkauth,
       {"sshpkauth", "-i", "2", "-k", "1", "-t", "x"},
       0,
       130,
       2,
       "Invalid syntax. Missing key text or key file option."},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-t", "x"}, 0, 131, 2, "Key is too long."},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-t", "x"}, 0, 132, 2, "Key text appears to be corrupt."},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-t", "x"}, 0, 133, 2, "Failed to save key file."},
      {KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-t", "x"}, 0, 140, 2, ""},
      {KivadmSshpkauth, {"sshpkauth", "-v", "-i", "2", "-k", "1"}, 2, 0, 9, "Insufficient user privileges"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.rc));
    g_certs.reset();
    // The lambda refers to the current row, so it is set again in each pass before the handler
    // runs.
    g_certs.method = [&](const MethodCall&, uint32_t* st, uint32_t* rc, std::string*) {
      *st = c.status;
      *rc = c.rc;
    };
    Outcome r = run(c.handler, c.args);
    EXPECT_EQ(r.status, c.exit);
    expectMessage(r.err, c.err);
  }
}

TEST_F(CertsTest, InterfaceWordRules) {
  // The value 9 is 8 with another bit set, so the refusal is not limited to the exact values 8, 16
  // and 32. The message goes to stdout, unlike the option errors.
  for (uint32_t word : {8u, 16u, 32u, 9u}) {
    g_certs.reset();
    Outcome r = run(KivadmSshpkauth, {"sshpkauth", "-i", "2", "-k", "1", "-f", "id.pub"}, CertsContext(word));
    EXPECT_EQ(r.status, 11u);
    EXPECT_EQ(r.out, "The specified option is not supported with the interface being used.\n");
    r = run(KivadmSslcsrgen, {"sslcsrgen", "-f", "x.csr"}, CertsContext(word));
    EXPECT_EQ(r.status, 11u);
    // There is no reset between the two runs, so this covers both handlers.
    EXPECT_TRUE(g_certs.calls.empty());
  }
  // With interface word 2 the FileName argument is a fixed path under /fwupd, whatever was given
  // with -f. Type and index still come from the options, and both certificate uploads use the same
  // name.
  struct Fixed {
    KivadmHandler handler;
    std::vector<std::string> args;
    std::string arguments;
  } fixed[] = {
      {KivadmKrbkeytabupload, {"krbkeytabupload", "-f", "/my/tab"}, "FileName=/fwupd/krbkeytabupload.tmp"},
      {KivadmUsercertupload,
       {"usercertupload", "-f", "c", "-t", "1", "-i", "2"},
       "FileName=/fwupd/sslcertupload.tmp,Type=1,Index=2"},
      {KivadmSslcertupload, {"sslcertupload", "-f", "c", "-t", "2"}, "FileName=/fwupd/sslcertupload.tmp,Type=2"},
  };
  for (auto& f : fixed) {
    g_certs.reset();
    EXPECT_EQ(run(f.handler, f.args, CertsContext(2)).status, 0u);
    EXPECT_EQ(g_certs.calls.at(0).arguments, f.arguments);
  }
}

TEST_F(CertsTest, CsrGeneration) {
  std::string csr = dir_ + "/req.csr";
  // The scripted method reads these by reference, so changing one steers the next run.
  // g_certs.reset() does not touch them; statusPolls has to be set by hand for each scenario.
  int statusPolls = 0, inProgressFor = 2;
  bool failPoll = false;
  // Installs the scripted method, and is called after a reset. The inner lambda refers to the
  // locals of the test, so it stays usable once setup has returned.
  auto setup = [&] {
    g_certs.method = [&](const MethodCall& c, uint32_t* st, uint32_t* rc, std::string* out) {
      (void)st;
      // With inProgressFor at 2, polls 1 and 2 report progress and poll 3 reports success.
      if (c.method == "GetStatusMessage") {
        ++statusPolls;
        // Only the method's return value fails here; the text is still filled in, so the handler
        // has to look at rc and not just at the message.
        if (failPoll) *rc = 5;
        *out = statusPolls <= inProgressFor ? "CSR generation is in progress" : "CSR was generated successfully";
      } else if (c.method == "Download") {
        *out = "-----BEGIN CERTIFICATE REQUEST-----\nMIIB\n";
      }
    };
  };
  g_certs.reset();
  setup();
  Outcome r = run(KivadmSslcsrgen, {"sslcsrgen", "-g", "-f", csr});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(g_certs.sleeps, 3);  // two polls in progress, the third done
  EXPECT_EQ(read(csr), "-----BEGIN CERTIFICATE REQUEST-----\nMIIB\n");
  EXPECT_NE(r.out.find("CSR generated and downloaded from KIV successfully"), std::string::npos);
  // The common name is read before Generate because an empty one must stop the command. Call 2 is
  // the first status poll, which asks for a smaller buffer than -s does below.
  EXPECT_EQ(g_certs.calls.at(0).method, "get CommonName");
  EXPECT_EQ(g_certs.calls.at(1).method, "Generate");
  EXPECT_EQ(g_certs.calls.at(2).outputSize, 512u);

  // no options: generate
  g_certs.reset();
  statusPolls = 0;
  setup();
  // The pass-through handler refuses the bare command as a syntax error; here it means the same as
  // -g.
  r = run(KivadmSslcsrgen, {"sslcsrgen"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_NE(r.out.find("A CSR was generated successfully"), std::string::npos);

  // still in progress after the bound
  g_certs.reset();
  statusPolls = 0;
  // Far beyond the 60 waits the handler allows, so the loop can end only at its bound.
  inProgressFor = 1000;
  setup();
  // A new file name, because the first scenario already created req.csr and the check for a
  // missing file would fail.
  r = run(KivadmSslcsrgen, {"sslcsrgen", "-g", "-f", csr + "2"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(g_certs.sleeps, 60);
  EXPECT_NE(r.err.find("CSR generation did not complete in time."), std::string::npos);
  EXPECT_EQ(access((csr + "2").c_str(), F_OK), -1);

  // a failing poll
  g_certs.reset();
  statusPolls = 0;
  inProgressFor = 2;
  // The first poll already returns 5, which must end the run with an error and without a success
  // line.
  failPoll = true;
  setup();
  r = run(KivadmSslcsrgen, {"sslcsrgen", "-g", "-f", csr + "3"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("Unable to perform requested operation."), std::string::npos);
  EXPECT_EQ(r.out.find("successfully"), std::string::npos);
  // The -s scenario installs the same method again and would fail if this stayed set.
  failPoll = false;

  // empty common name: nothing generated
  g_certs.reset();
  // The one recorded call is the read of the common name, so Generate was not reached.
  g_certs.commonName = "";
  r = run(KivadmSslcsrgen, {"sslcsrgen", "-g"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("The Common Name (CN) field of the CSR Security group must"), std::string::npos);
  EXPECT_EQ(g_certs.calls.size(), 1u);

  // -s shows the status text
  g_certs.reset();
  // Starts the counter past inProgressFor: the next poll is number 11, and 11 > 2 selects the
  // success text.
  statusPolls = 10;
  setup();
  r = run(KivadmSslcsrgen, {"sslcsrgen", "-s"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, "CSR was generated successfully\n");
  // The status query is the very first call, so -s neither reads the common name nor starts a
  // generation.
  EXPECT_EQ(g_certs.calls.at(0).outputSize, 65536u);
}

TEST_F(CertsTest, HelpTexts) {
  // One help text is compared to the letter. The others are checked only for the shared layout, a
  // name and summary joined by " -- " and a Usage heading, so their wording can change without
  // touching this test.
  testing::internal::CaptureStdout();
  KivadmSslcsrgenHelp(CertsContext());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(
      out,
      "sslcsrgen -- generate a certificate CSR from the KIV\n\nUsage:\n\nkivadm sslcsrgen -g\nkivadm sslcsrgen -g -f "
      "<filename>\nkivadm sslcsrgen -s\n\n-f : download generated CSR file to local filesystem\n-g : generate new "
      "certificate signing request (CSR)\n-s : display current status of CSR operation\n");
  for (KivadmHelpFunction f :
       {KivadmUsercertviewHelp, KivadmSslcertviewHelp, KivadmSshpkauthHelp, KivadmKrbkeytabuploadHelp,
        KivadmUsercertuploadHelp, KivadmSslcertdownloadHelp, KivadmSslkeyuploadHelp, KivadmSslcertuploadHelp}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(f(CertsContext()), 0u);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find(" -- "), std::string::npos);
    EXPECT_NE(text.find("\nUsage:\n"), std::string::npos);
  }
}

}  // namespace
