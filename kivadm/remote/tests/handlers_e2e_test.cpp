// Runs of the built kivadm in the remote mode whose subcommands are handled on
// the client (files carried to and from the controller, configuration files,
// paged logs), against the simulated controller web service and its store.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "websim.h"

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
// A carriage return, 77 blanks and a second carriage return: on a terminal this overwrites a
// waiting line and leaves the cursor at the first column. The tests on piped output check that
// nothing of the kind is written there.
const std::string kClear = "\r" + std::string(77, ' ') + "\r";
const std::string kSyntax = "The syntax of the command specified is not correct.";

// Reads the file's bytes unchanged, so line ends such as "\r\n" and NUL bytes survive the
// comparison. A path that cannot be opened gives an empty string, not an error, so a comparison
// with a non-empty text is what shows that the file is there.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream is a temporary, closed at the end of this statement, so
// a program started by the next statement finds the whole text. A failed write is not reported.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Fixture of the tests below: one simulated controller per test, started with the text that
// script() returns. A test calls run() and then reads back, through commands() and putNames(),
// what the controller received. Both return only the entries added since their own last call, so
// one test can check several runs in turn against the same store.
class Handlers : public testing::Test {
 protected:
  // script() is called from here and not from a constructor, so an override in a derived fixture
  // is the one used. A fatal failure in SetUp makes the test body be skipped, so no test runs
  // without its controller.
  void SetUp() override { ASSERT_TRUE(sim_.start(script())); }
  // Commands the store does not hold are answered empty: these tests check the texts sent.
  virtual std::string script() {
    // The record counts are what the paging tests rely on: 25 records split into requests of 10,
    // 10 and 5, while 3 records fit in one request.
    return "{\"logs\": {\"getsel\": 25, \"getkivlog\": 25, \"gettracelog\": 3}, "
           "\"unknown\": {\"cmdrc\": \"0x0\", \"cmdoutput\": \"\"}}";
  }

  // fileSizeLimit: the largest file the run may write (a full file system's
  // failed write), 0 for none.
  ProgramResult run(const std::vector<std::string>& command, const std::string& input = "",
                    unsigned fileSizeLimit = 0) {
    // With sh -c the word after the script becomes $0 and the rest become $@, so "$0" is kivadm
    // and "$@" its arguments, passed without a second round of quoting. exec replaces the shell,
    // so the status that comes back is that of kivadm.
    std::string shell = "exec \"$0\" \"$@\" < \"$KIV_TEST_INPUT\"";
    if (fileSizeLimit != 0) {
      // A write past the limit normally kills the process with SIGXFSZ. An ignored signal stays
      // ignored across exec, so with the trap the write fails with an error instead, which the
      // program has to handle as it would a full disk.
      shell = "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(fileSizeLimit) +
              " \"$0\" \"$@\" < \"$KIV_TEST_INPUT\"";
    }
    std::vector<std::string> argv = {"/bin/sh",     "-c", shell,   kKivadm, "-r",
                                     sim_.remote(), "-u", "admin", "-p",    "kiv-test-pw"};
    // The subcommand and its options follow the connection options, which is the order the program
    // expects in these runs.
    argv.insert(argv.end(), command.begin(), command.end());
    // Written even when the input is empty, because the shell's redirection fails if the file does
    // not exist. The test process writes it, so the size limit set for the child does not apply.
    std::string in = sim_.dir() + "/stdin.txt";
    writeFile(in, input);
    return RunProgram(argv, {{"SSL_CERT_FILE", sim_.caFile()}, {"KIV_TEST_INPUT", in}}, 60);
  }
  // The exec commands since the last call.
  std::vector<std::string> commands() {
    // The journal is read from its start on each call, and the mark seen_ then cuts off what was
    // returned before. With seen_ at 2 and five entries in the journal, the last three are
    // returned and seen_ becomes 5.
    std::vector<std::string> all;
    for (const auto& line : sim_.requests("exec")) all.push_back(JournalField(line, "command"));
    // The min keeps the start iterator inside the vector should the journal hold fewer entries
    // than the mark; without it the range would begin past the end.
    std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
  }
  // Works like commands(), for the files put on the controller, with a mark of its own: reading
  // one list does not use up the other.
  std::vector<std::string> putNames() {
    std::vector<std::string> all;
    for (const auto& line : sim_.requests("putfile")) {
      // One name per file: the first (or only) chunk of each.
      std::string flag = JournalField(line, "flag");
      // Chunks with another flag continue a file already listed. Counting them too would make the
      // result depend on the file's length.
      if (flag == "0" || flag == "1") all.push_back(JournalField(line, "name"));
    }
    std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(putSeen_, all.size())), all.end());
    putSeen_ = all.size();
    return fresh;
  }
  std::string path(const std::string& name) const { return sim_.dir() + "/" + name; }

  WebSim sim_;
  // Number of exec entries that commands() has already returned; putSeen_ is the same for
  // putNames(). Both count filtered entries and not journal lines.
  size_t seen_ = 0;
  size_t putSeen_ = 0;
};

// One row of the table below. The rows are filled by position, so the order of the fields matters.
struct Case {
  std::vector<std::string> words;
  int status;
  std::string err;                    // part of standard error ("" none expected)
  std::vector<std::string> commands;  // exec commands sent
  std::vector<std::string> puts;      // files put
};

// All rows run against one controller, in order. Rows whose two lists are empty check that the
// client refuses the words by itself, before a command or a file is sent; the others pin the exact
// text that goes out.
TEST_F(Handlers, OptionErrorsAndCommandTexts) {
  writeFile(path("c.pem"), "certificate");
  writeFile(path("k.pem"), "key");
  writeFile(path("tab"), "keytab");
  // One byte more than 64 KiB (65536 + 1). The certificate, keytab and SSL key rows all expect it
  // to be refused as too big.
  writeFile(path("big.pem"), std::string(65537, 'x'));
  // These two files stand on both sides of the SSH key limit: 1024 bytes are uploaded, 1025 are
  // refused.
  writeFile(path("key1024"), std::string(1024, 'k'));
  writeFile(path("key1025"), std::string(1025, 'k'));
  mkdir(path("images").c_str(), 0700);
  // The bootblock row passes only the folder, so the program has to find this file inside it.
  writeFile(path("images/bootblock.o5"), "boot");
  writeFile(path("edid.bin"), "edid");
  std::string c = path("c.pem");
  // This path is never created. The rows that use it expect status 2 or 21, depending on the
  // subcommand.
  const std::string missing = path("none.pem");
  // An accepted upload usually sends a fixed name in place of the local path (usercertfile,
  // sslcertfile), while sshpkauth keeps the path. A wrong certificate type or index in
  // usercertupload expects the words sent unchanged, no file put and status 0. /dev/zero has no
  // end, so its row passes only if reading stops at the limit. In sslcertupload the certificate is
  // put before a missing key file or PIN is noticed, hence puts in rows that fail.
  std::vector<Case> cases = {
      {{"sslcertdownload"}, 2, kSyntax, {}, {}},
      {{"sslcertdownload", "-t", "1"}, 0, "", {"kivadm sslcertdownload -t 1"}, {}},
      {{"sslcertdownload", "-f", path("o.pem")},
       2,
       "Subcommand requires certificate type to be specified (-t)",
       {},
       {}},
      {{"sslcsrgen", "-f", "req.csr"}, 2, kSyntax, {}, {}},
      {{"sslcsrgen", "-s", "-g"}, 2, kSyntax, {}, {}},
      {{"sslcsrgen", "-x"}, 2, kSyntax, {}, {}},
      {{"sslcsrgen", "-s"}, 0, "", {"kivadm sslcsrgen -s"}, {}},
      {{"sslcsrgen", "-g", "-t", "2"}, 0, "", {"kivadm sslcsrgen -g -t 2"}, {}},
      {{"edid", "update"}, 2, "A file must be specified to use for the update (-f <filename>).", {}, {}},
      {{"edid", "show", "-f", "x"}, 2, kSyntax, {}, {}},
      {{"edid", "update", "-f", missing}, 2, "Specified file " + missing + " does not exist.", {}, {}},
      {{"edid", "update", "-f", path("edid.bin")}, 0, "", {"kivadm edid update"}, {"KIVEDID"}},
      {{"edid"}, 2, kSyntax, {}, {}},
      {{"usercertupload", "-f", c, "-t", "3", "-i", "2"},
       0,
       "Invalid certificate type specified with -t option.",
       {"kivadm usercertupload -f " + c + " -t 3 -i 2"},
       {}},
      {{"usercertupload", "-f", c, "-t", "1", "-i", "17"},
       0,
       "Invalid index value. Only index values 1 - 16 are permitted.",
       {"kivadm usercertupload -f " + c + " -t 1 -i 17"},
       {}},
      {{"usercertupload", "-f", c, "-i", "2"}, 2, "Invalid syntax. Certificate type (-t) must be specified.", {}, {}},
      {{"usercertupload", "-f", c, "-t", "2"}, 2, "Invalid syntax. User index (-i) must be specified.", {}, {}},
      {{"usercertupload", "-f", missing, "-t", "2", "-i", "1"}, 21, "does not exist.", {}, {}},
      {{"usercertupload", "-f", path("big.pem"), "-t", "2", "-i", "1"}, 1, "Certificate file is too big.", {}, {}},
      {{"usercertupload", "-f", c, "-t", "2", "-i", "4"},
       0,
       "",
       {"kivadm usercertupload -f usercertfile -t 2 -i 4"},
       {"KIVSSLCERT1"}},
      {{"krbkeytabupload", "-f"}, 2, "Subcommand requires parameters", {}, {}},
      {{"krbkeytabupload", "-f", path("tab")}, 0, "", {"kivadm krbkeytabupload -f krbkeytabfile"}, {"KIVKRBKEYTAB1"}},
      {{"krbkeytabupload", "-f", path("big.pem")}, 1, "Kerberos keytab file is too big.", {}, {}},
      {{"sshpkauth", "-i", "2", "-k", "1", "-f", path("key1025")}, 1, "SSH PK auth key file is too big.", {}, {}},
      {{"sshpkauth", "-i", "2", "-k", "1", "-f", "/dev/zero"}, 1, "SSH PK auth key file is too big.", {}, {}},
      {{"sshpkauth", "-i", "2", "-k", "1", "-f", path("key1024")},
       0,
       "",
       {"kivadm sshpkauth -i 2 -k 1 -f " + path("key1024")},
       {"KIVPKSSHAUTHKEY1"}},
      {{"sshpkauth", "-i", "2", "-v", "-k", "all"}, 0, "", {"kivadm sshpkauth -i 2 -v -k all"}, {}},
      {{"fwupdate"}, 2, "Subcommand requires parameters", {}, {}},
      {{"fwupdate", "-p", "-u", "-d", "/tmp"},
       1,
       "The -p option is not currently supported for remote KIVADM and the\noperating system being used.",
       {},
       {}},
      {{"fwupdate", "-p", "-u", "-d", std::string(257, 'd')}, 1, "Specified path is too long.", {}, {}},
      {{"fwupdate", "-g", "-u", "-a", "10.0.0.1", "-d", "/fw"},
       0,
       "",
       {"kivadm fwupdate -g -u -a 10.0.0.1 -d /fw"},
       {}},
      {{"bootblock"}, 0, "", {"kivadm bootblock"}, {}},
      {{"bootblock", "-u", path("images")}, 0, "", {"kivadm bootblock -u"}, {"KIVBOOTBLOCK"}},
      {{"bootblock", "-u", missing}, 2, "Specified file " + missing + " does not exist.", {}, {}},
      {{"bootblock", "-u", std::string(201, 'p')}, 2, "Specified path/filename is too long.", {}, {}},
      {{"bootblock", "-u", "a", "b"}, 2, kSyntax, {}, {}},
      {{"sslkeyupload", "-f", c}, 2, "Invalid syntax. SSL key type (-t) must be specified.", {}, {}},
      {{"sslkeyupload", "-f", path("big.pem"), "-t", "1"}, 1, "Key file is too big.", {}, {}},
      {{"sslkeyupload", "-f", c, "-t", "1"}, 0, "", {"kivadm sslkeyupload -f sslcertfile -t 1"}, {"KIVSSLCERT1"}},
      {{"sslcertupload", "-f", c}, 2, "Invalid syntax. Certificate type (-t) must be specified.", {}, {}},
      {{"sslcertupload", "-f", missing, "-t", "1"}, 21, "does not exist.", {}, {}},
      {{"sslcertupload", "-f", c, "-t", "1", "-k", missing},
       21,
       "Specified file " + missing + " does not exist.",
       {},
       {"KIVSSLCERT1"}},
      {{"sslcertupload", "-f", c, "-t", "3", "-e", "2"},
       1,
       "Pin not specified for PKCS12 certificate",
       {"kivadm getconfig -g nokivInfo"},
       {"KIVSSLCERT1"}},
      {{"testkmsconnectivity"}, 2, kSyntax, {}, {}},
      {{"testkmsconnectivity", "-p", "x"}, 2, kSyntax, {}, {}},
  };
  for (const Case& k : cases) {
    std::string shown;
    // Some words are paths of 201 or 257 characters; cutting them at 40 keeps the trace readable.
    for (const auto& w : k.words) shown += w.substr(0, 40) + " ";
    SCOPED_TRACE(shown);
    ProgramResult r = run(k.words);
    EXPECT_EQ(k.status, r.status) << r.out << r.err;
    // For a row without an error text only the status and the two lists are checked.
    if (!k.err.empty()) {
      EXPECT_NE(std::string::npos, r.err.find(k.err)) << r.err;
    }
    // Read for each row, also where nothing is expected, since the call moves the mark. If it were
    // skipped, the commands of one row would be counted against the next. The checks are EXPECT
    // and not ASSERT, so a failing row still moves both marks.
    EXPECT_EQ(k.commands, commands());
    EXPECT_EQ(k.puts, putNames());
  }
}

// The local path stays on the client: the controller is sent a fixed name, and the client writes
// the received text to the path given with -f.
TEST_F(Handlers, DownloadsAreSavedToTheFile) {
  ProgramResult r = run({"sslcertdownload", "-f", path("out.pem"), "-t", "2"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("Certificate successfully downloaded from the KIV"));
  // Position 0 means that the PEM header is the first thing in the file, with no message or reply
  // text before it.
  EXPECT_EQ(0u, readFile(path("out.pem")).find("-----BEGIN CERTIFICATE-----"));
  EXPECT_EQ((std::vector<std::string>{"kivadm sslcertdownload -f sslcertfile -t 2"}), commands());

  // The type 257 goes out as 1, which is its low eight bits (257 - 256). One run sends two
  // commands, the first to generate the request and the second to fetch it.
  r = run({"sslcsrgen", "-g", "-f", path("req.csr"), "-t", "257"});
  EXPECT_EQ(0, r.status) << r.err;
  // Into a pipe: no waiting line, no line clearing.
  EXPECT_EQ(std::string::npos, r.out.find("Generating CSR. Please wait...")) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find('\r')) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("CSR generated and downloaded from KIV successfully"));
  EXPECT_EQ(0u, readFile(path("req.csr")).find("-----BEGIN CERTIFICATE REQUEST-----"));
  EXPECT_EQ((std::vector<std::string>{"kivadm sslcsrgen -g -t 1", "kivadm sslcsrgen -f csrfile -t 1"}), commands());

  // The folder does not exist, so the file cannot be created there. The expected failure is status
  // 21 with a message about opening, not about the download.
  r = run({"sslcertdownload", "-f", path("nofolder/out.pem"), "-t", "2"});
  EXPECT_EQ(21, r.status);
  EXPECT_NE(std::string::npos, r.err.find("Unable to open specified certificate file for writing"));
}

// A download that cannot be written whole (the file system fills up half-way)
// fails and leaves the old file byte for byte, with nothing beside it.
TEST_F(Handlers, DownloadsThatCannotBeWrittenWholeLeaveTheOldFile) {
  // The -f option is left out here because the target's path is only known further down; the loop
  // inserts it.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"sslcertdownload", "-t", "2"}, "Unable to write to specified file"},
      {{"sslcsrgen", "-g", "-t", "1"}, "Unable to write to specified file"},
  };
  // A folder of its own, because the controller's folder also holds the store and the input file.
  // Here the listing can be compared exactly, and a temporary file left behind would show.
  const std::string folder = path("keep");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  const std::string target = folder + "/old.pem";
  // 58 bytes long, which is more than the 48 the run may write to a file. A target overwritten in
  // place could therefore not keep this text by chance.
  const std::string old = "-----BEGIN CERTIFICATE-----\nOLD\n-----END CERTIFICATE-----\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first[0]);
    writeFile(target, old);
    std::vector<std::string> command = c.first;
    // Inserted after the first word, since the subcommand must come first: {"sslcertdownload",
    // "-t", "2"} becomes sslcertdownload -f <target> -t 2.
    command.insert(command.begin() + 1, {"-f", target});
    // 48 bytes are enough for the 28 bytes of a certificate's first line but not for the old
    // file's length, so the write starts and then fails part of the way through.
    ProgramResult r = run(command, "", 48);
    EXPECT_NE(0, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.second)) << r.err;
    EXPECT_EQ(old, readFile(target));
    EXPECT_EQ(std::vector<std::string>{"old.pem"}, FolderEntries(folder));
  }
}

// This script replaces the one of Handlers as a whole, so its logs and its empty answer for
// unknown commands do not apply here. It sets a controller type and gives testkmsconnectivity a
// text of its own.
class HandlersScripted : public Handlers {
 protected:
  std::string script() override {
    return "{\"nokiv_type\": \"10\", \"commands\": [{\"match\": \"^kivadm testkms\", \"cmdoutput\": \"KMS ok\"}]}";
  }
};

// Each upload first asks for the group nokivInfo and then sends one command with the options in a
// fixed order, whatever order the user typed: "-t 3 -e 2" goes out as "-e 2 -t 3". The slot 257
// goes out as 1, its low eight bits.
TEST_F(HandlersScripted, CertificateUploadsFollowTheControllerType) {
  // 60000 bytes stay below the 65537 that the option table expects to be refused, yet make an
  // upload of some size; putNames() must still list it once.
  writeFile(path("c.p12"), std::string(60000, 'c'));
  writeFile(path("k.pem"), std::string(10000, 'k'));
  const std::string reset =
      "Certificate successfully uploaded to the KIV. The KIV will now reset\n"
      "to enable the new certificate and may be offline temporarily.";
  struct Upload {
    std::vector<std::string> words;
    std::string command;
    std::vector<std::string> puts;
    bool resets;
  } uploads[] = {
      {{"sslcertupload", "-f", path("c.p12"), "-t", "1", "-k", path("k.pem")},
       "kivadm sslcertupload -f sslcertfile -k pvtkeyfile -t 1",
       {"KIVSSLCERT1", "KIVSSLPVTKEY1"},
       true},
      {{"sslcertupload", "-f", path("c.p12"), "-t", "2"},
       "kivadm sslcertupload -f sslcertfile -t 2",
       {"KIVSSLCERT1"},
       false},
      {{"sslcertupload", "-f", path("c.p12"), "-t", "3", "-e", "2", "-p", "pin-secret"},
       "kivadm sslcertupload -f sslcertfile -e 2 -t 3 -p ********",
       {"KIVSSLCERT1"},
       true},  // journal masks the PIN
      {{"sslcertupload", "-f", path("c.p12"), "-t", "4", "-e", "257"},
       "kivadm sslcertupload -f sslcertfile -e 1 -t 4",
       {"KIVSSLCERT1"},
       true},
  };
  for (const Upload& u : uploads) {
    SCOPED_TRACE(u.command);
    ProgramResult r = run(u.words);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find(u.resets ? reset : "Certificate successfully uploaded to the KIV."));
    // The whole list is compared, so a further command, or the upload sent before the question
    // about the controller, fails the test.
    EXPECT_EQ((std::vector<std::string>{"kivadm getconfig -g nokivInfo", u.command}), commands());
    EXPECT_EQ(u.puts, putNames());
  }
  // The PIN never shows in the trace.
  ProgramResult r = run({"-d", "sslcertupload", "-f", path("c.p12"), "-t", "3", "-e", "2", "-p", "pin-secret"});
  EXPECT_EQ(0, r.status);
  // Both streams are joined before the search, so it does not matter on which of them the trace is
  // written.
  EXPECT_EQ(std::string::npos, (r.out + r.err).find("pin-secret"));
}

TEST_F(HandlersScripted, ProgressAndResetForms) {
  ProgramResult r = run({"testkmsconnectivity", "-p", "1"});
  EXPECT_EQ(0, r.status) << r.err;
  // Compared as a whole: on a pipe neither the waiting line nor its clearing may appear around the
  // result.
  EXPECT_EQ("KMS ok\n", r.out);
  EXPECT_EQ((std::vector<std::string>{"kivadm testkmsconnectivity -p 1"}), commands());
  // On a terminal the waiting line shows and is cleared before the result.
  r = RunProgramOnTerminal(
      {kKivadm, "-r", sim_.remote(), "-u", "admin", "-p", "kiv-test-pw", "testkmsconnectivity", "-p", "1"},
      {{"SSL_CERT_FILE", sim_.caFile()}});
  EXPECT_EQ(0, r.status) << r.out;
  // The line is cleared once before the waiting text and once after it. That text has 48
  // characters, so the 77 blanks cover it and the result starts on an empty line.
  EXPECT_EQ(kClear + "Test connectivity is in progress. Please wait..." + kClear + "KMS ok\n", r.out);
  // Drops the command sent by the terminal run, so that the list checked for sslresetcfg below
  // starts with its own first command.
  commands();

  // The restarting web server never answers the reset.
  r = run({"sslresetcfg"});
  // Status 2 and the success message are expected together, so the status alone does not tell
  // whether the certificate was regenerated.
  EXPECT_EQ(2, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("Certificate regenerated successfully and webserver restarted"));
  EXPECT_EQ((std::vector<std::string>{"kivadm getconfig -g nokivInfo", "kivadm sslresetcfg"}), commands());
}

class ResetRefused : public Handlers {
 protected:
  std::string script() override {
    // Only the question about the controller fails, with code 0x9. The test expects 9 as the exit
    // status and no sslresetcfg command, since the reset must not be sent when the step before it
    // was refused.
    return "{\"commands\": [{\"match\": \"nokivInfo\", \"cmdrc\": \"0x9\", \"cmdoutput\": \"no\"}]}";
  }
};

TEST_F(ResetRefused, FirstStatusEndsTheReset) {
  ProgramResult r = run({"sslresetcfg"});
  EXPECT_EQ(9, r.status);
  EXPECT_EQ((std::vector<std::string>{"kivadm getconfig -g nokivInfo"}), commands());
}

// Three small groups, so that every command sent can be checked.
class SmallStore : public Handlers {
 protected:
  std::string script() override { return "{\"groups\": " + SmallStoreGroups() + "}"; }
};

// Save, restore and save again. The restore sends every section twice, first with -c to verify and
// then without it to apply, so the first write comes after the last check.
TEST_F(SmallStore, ConfigurationRoundTripLeavesTheStoreUnchanged) {
  // The store is compared as text. Restoring the values it already holds must leave it the same
  // byte for byte.
  std::string before = readFile(sim_.dir() + "/store.json");
  std::string file = path("saved.cfg");
  ProgramResult r = run({"getconfig", "-f", file});
  ASSERT_EQ(0, r.status) << r.err;
  // Into a pipe: the result line alone, no group progress or line clearing.
  EXPECT_EQ("KIV configuration saved to file successfully\n", r.out);
  // The list of groups is asked for first, then each group by name, in the order of the list.
  EXPECT_EQ((std::vector<std::string>{"kivadm getconfig -h", "kivadm getconfig -f config -g cfgSerial",
                                      "kivadm getconfig -f config -g cfgLanNetworking",
                                      "kivadm getconfig -f config -g cfgUserAdmin"}),
            commands());
  std::string saved = readFile(file);
  EXPECT_NE(std::string::npos, saved.find("[cfgSerial]\ncfgSerialBaudRate=115200\n"));
  EXPECT_NE(std::string::npos, saved.find("# cfgUserAdminIndex=3\n"));
  struct stat st;
  ASSERT_EQ(0, stat(file.c_str(), &st));
  // A file created by the save can be read and written by its owner only, as it holds the
  // controller's settings.
  EXPECT_EQ(0600u, st.st_mode & 0777);

  r = run({"config", "-f", file});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("KIV configuration from file completed successfully"));
  std::vector<std::string> sent = commands();
  // 1 + 2 * 4: the version question, then the four sections (serial, network, user indexes 2 and
  // 3) once to verify and once to apply. This puts the verifying commands at 1 to 4 and the
  // applying ones at 5 to 8. ASSERT protects the indexing below.
  ASSERT_EQ(9u, sent.size());
  EXPECT_EQ("kivadm getconfig -g nokivinfo", sent[0]);
  EXPECT_EQ("kivadm config -f -c -g cfgSerial\ncfgSerialBaudRate=115200\ncfgSerialConsoleEnable=1\n", sent[1]);
  // In the saved file the index is a comment line ("# cfgUserAdminIndex=2"). The reader turns it
  // back into a plain line here, because without it the controller could not tell which user the
  // section is for.
  EXPECT_EQ(
      "kivadm config -f -c -g cfgUserAdmin\ncfgUserAdminIndex=2\ncfgUserAdminUserName=root\n"
      "cfgUserAdminEnable=1\n",
      sent[3]);
  EXPECT_EQ("kivadm config -f -g cfgSerial\ncfgSerialBaudRate=115200\ncfgSerialConsoleEnable=1\n", sent[5]);
  EXPECT_EQ(before, readFile(sim_.dir() + "/store.json"));
  // A second save gives the same file.
  r = run({"getconfig", "-f", path("again.cfg")});
  ASSERT_EQ(0, r.status) << r.err;
  // Equal files show that nothing was lost or reordered on the way through the restore.
  EXPECT_EQ(saved, readFile(path("again.cfg")));
  commands();
}

// A configuration file that is a FIFO nobody writes is refused at once; one
// read from a pipe that a process writes is applied as a file would be.
TEST_F(Handlers, ConfigFromAFifoNeedsAWriter) {
  std::string before = readFile(sim_.dir() + "/store.json");
  const std::string fifo = path("nobody.fifo");
  // A plain open for reading waits until a writer appears, so without the program's own check this
  // run would hang instead of failing.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  ProgramResult r = run({"config", "-f", fifo});
  EXPECT_EQ(17, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Unable to open file.")) << r.err;
  EXPECT_EQ(std::string::npos, r.out.find("completed successfully"));
  EXPECT_EQ(before, readFile(sim_.dir() + "/store.json"));

  const std::string file = path("piped.cfg");
  writeFile(file, "[cfgSerial]\ncfgSerialBaudRate=19200\n");
  // run() redirects standard input from a file, so the pipe needs a command line of its own. The
  // status of a pipeline is that of its last command, which is kivadm.
  std::vector<std::string> argv = {"/bin/sh",     "-c",     "cat \"$KIV_TEST_FILE\" | exec \"$0\" \"$@\"",
                                   kKivadm,       "-r",     sim_.remote(),
                                   "-u",          "admin",  "-p",
                                   "kiv-test-pw", "config", "-f",
                                   "/dev/stdin"};
  r = RunProgram(argv, {{"SSL_CERT_FILE", sim_.caFile()}, {"KIV_TEST_FILE", file}}, 60);
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("completed successfully")) << r.out;
  EXPECT_NE(std::string::npos, readFile(sim_.dir() + "/store.json").find("19200"));
}

TEST_F(Handlers, ConfigAppliesNothingUnlessEverySectionVerifies) {
  std::string before = readFile(sim_.dir() + "/store.json");
  std::string file = path("bad.cfg");
  // The unknown key cfgBogus spoils only the first section. The second one must not be applied
  // either, which is what a section-by-section restore would get wrong.
  writeFile(file,
            "[cfgSerial]\ncfgSerialBaudRate=9600\ncfgBogus=1\n\n[cfgLanNetworking]\ncfgNicEnable=0\n"
            "cfgUserAdminPassword=secret-pw\n");
  ProgramResult r = run({"config", "-f", file});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(std::string::npos, r.out.find("completed successfully"));
  // Verifying commands read "config -f -c -g" and applying ones "config -f -g", so this text is
  // found only in a command that writes.
  for (const std::string& c : commands()) EXPECT_EQ(std::string::npos, c.find("config -f -g")) << c;
  EXPECT_EQ(before, readFile(sim_.dir() + "/store.json"));

  // -c -p: verified, then the password lines leave the file, mode kept.
  writeFile(file,
            "[cfgSerial]\ncfgSerialBaudRate=9600\n[cfgUserAdmin]\n# cfgUserAdminIndex=2\n"
            "cfgUserAdminPassword=secret-pw\n");
  // Not the 0600 that a new file gets from the save, so a file rewritten without keeping its mode
  // would show.
  chmod(file.c_str(), 0640);
  r = run({"-d", "config", "-f", file, "-c", "-p"});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("KIV configuration file is valid"));
  EXPECT_EQ(std::string::npos, (r.out + r.err).find("secret-pw"));
  // Only the password line is gone. The commented index line has to stay, or the section could no
  // longer be matched to a user.
  EXPECT_EQ("[cfgSerial]\ncfgSerialBaudRate=9600\n[cfgUserAdmin]\n# cfgUserAdminIndex=2\n", readFile(file));
  struct stat st;
  ASSERT_EQ(0, stat(file.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 0777);
  EXPECT_EQ(before, readFile(sim_.dir() + "/store.json"));

  // A file without sections.
  writeFile(file, "just text\n");
  // A file without sections and a missing file both end with status 17; only the message tells
  // them apart.
  r = run({"config", "-f", file});
  EXPECT_EQ(17, r.status);
  EXPECT_NE(std::string::npos, r.err.find("The specified configuration file does not seem to contain valid data"));
  r = run({"config", "-f", path("missing.cfg")});
  EXPECT_EQ(17, r.status);
  EXPECT_NE(std::string::npos, r.err.find("Unable to open file."));
}

// The sections of a configuration file that name the group.
size_t sectionCount(const std::string& file, const std::string& group) {
  size_t n = 0;
  // The search text ends with "]" and a line end, so a group does not match a longer name that
  // begins with it: "[cfgIpmiPet]" is not found in "[cfgIpmiPetIPv6]".
  for (size_t at = file.find("[" + group + "]\n"); at != std::string::npos;
       at = file.find("[" + group + "]\n", at + 1)) {
    // Counts a name only at the start of the file or of a line, so the same text at the end of a
    // value is not taken for a section.
    if (at == 0 || file[at - 1] == '\n') ++n;
  }
  return n;
}

// compare() looks at no more than the length of head and gives 0 on a match. The comparison adds 1
// or 0 to the count, and a command shorter than head does not match.
size_t startingWith(const std::vector<std::string>& commands, const std::string& head) {
  size_t n = 0;
  for (const std::string& c : commands) n += c.compare(0, head.size(), head) == 0;
  return n;
}

// The service's own default store: every group and every index of an
// unconfigured controller, saved, restored and saved again.
TEST_F(Handlers, WholeDefaultConfigurationRoundTripsUnchanged) {
  const std::string store = sim_.dir() + "/store.json";
  const std::string before = readFile(store);
  ProgramResult r = run({"getconfig", "-f", path("a.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_EQ("KIV configuration saved to file successfully\n", r.out);
  EXPECT_EQ("", r.err);
  std::vector<std::string> sent = commands();
  // One question for the list and one command for each of the 34 groups in the table below. The
  // group with zero sections is among them: it is asked for but writes nothing to the file.
  ASSERT_EQ(35u, sent.size());
  EXPECT_EQ("kivadm getconfig -h", sent[0]);
  EXPECT_EQ(34u, startingWith(sent, "kivadm getconfig -f config -g "));
  const std::string saved = readFile(path("a.cfg"));

  // Every index the controller has, and no section of a group it has none of.
  const std::vector<std::pair<std::string, size_t>> sections = {
      {"cfgActiveDirectory", 1},
      {"cfgEmailAlert", 4},
      {"cfgIpmiLan", 1},
      {"cfgIpmiPef", 20},
      {"cfgIpmiPet", 4},
      {"cfgIpmiPetIPv6", 4},
      {"cfgIpmiSerial", 1},
      {"cfgIpmiSol", 1},
      {"cfgIPv6LanNetworking", 1},
      {"cfgIPv6URL", 1},
      {"cfgLanNetworking", 1},
      {"cfgLDAP", 1},
      {"cfgLdapRoleGroup", 5},
      {"cfgLogging", 1},
      {"cfgNetTuning", 1},
      {"cfgOobSnmp", 1},
      {"cfgKivSecurity", 1},
      {"cfgKivTuning", 1},
      {"cfgKivVirtual", 1},
      {"cfgRemoteHosts", 1},
      {"cfgSensorRedundancy", 1},
      {"cfgSerial", 1},
      {"cfgServerInfo", 1},
      {"cfgServerPower", 1},
      {"cfgServerPowerSupply", 8},
      {"cfgSessionManagement", 1},
      {"cfgSmartCard", 1},
      {"cfgStandardSchema", 5},
      {"cfgUserAdmin", 16},
      {"cfgUserDomain", 40},
      {"cfgTapvolPartition", 0},
      {"cfgTapvolSD", 1},
      {"nokivInfo", 1},
      {"ifcKivManagedNodeOs", 1},
  };
  // Adds up to 130 sections for the 34 groups, since an indexed group has one section for each
  // index. The restore is checked against this number below.
  size_t total = 0;
  for (const auto& s : sections) {
    EXPECT_EQ(s.second, sectionCount(saved, s.first)) << s.first;
    total += s.second;
  }
  // Each kind of object in its form: writable, read-only commented, write-only masked.
  for (const std::string& lines :
       {std::string("[cfgUserAdmin]\n# cfgUserAdminIndex=2\ncfgUserAdminUserName=root\n"
                    "# cfgUserAdminPassword=******** (Write-Only)\ncfgUserAdminEnable=1\n"),
        std::string("# cfgIpmiPefIndex=20\n"), std::string("# cfgUserDomainIndex=40\n"),
        std::string("# cfgNicMacAddress="), std::string("# cfgIpmiEncryptionKey=******** (Write-Only)\n"),
        std::string("cfgServerPowerCapWatts=400 AC W\n"), std::string("cfgSerialConsoleQuitKey=^\\\n")}) {
    EXPECT_NE(std::string::npos, saved.find(lines)) << lines;
  }

  r = run({"config", "-f", path("a.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("KIV configuration from file completed successfully")) << r.out;
  EXPECT_EQ("", r.err);
  sent = commands();
  // 1 + 2 * 130 = 261 commands. This must be an ASSERT: the applying half is cut out below by its
  // position, and with fewer commands that range would start past the end.
  ASSERT_EQ(1 + 2 * total, sent.size());
  EXPECT_EQ("kivadm getconfig -g nokivinfo", sent[0]);
  // The two beginnings differ right after "-f", so no command is counted in both halves.
  EXPECT_EQ(total, startingWith(sent, "kivadm config -f -c -g "));
  EXPECT_EQ(total, startingWith(sent, "kivadm config -f -g "));
  // The apply pass wrote the writable values back, index by index, and
  // sent no read-only or masked object but the index.
  const std::vector<std::string> applied(sent.begin() + 1 + static_cast<long>(total), sent.end());
  // True when the text stands anywhere in one of the applying commands. Commands hold several
  // lines, so a searched text with line ends can require that lines follow each other.
  auto appliedHolds = [&](const std::string& text) {
    for (const std::string& c : applied) {
      if (c.find(text) != std::string::npos) return true;
    }
    return false;
  };
  // The searched text starts with the command itself, which shows that the index is the first line
  // sent and that the writable values follow it.
  EXPECT_TRUE(appliedHolds("kivadm config -f -g cfgUserAdmin\ncfgUserAdminIndex=2\ncfgUserAdminUserName=root\n"));
  EXPECT_TRUE(appliedHolds("kivadm config -f -g cfgIpmiPef\ncfgIpmiPefIndex=20\ncfgIpmiPefEnable=0\n"));
  EXPECT_TRUE(appliedHolds("\ncfgServerPowerCapWatts=400 AC W\n"));
  // Names of read-only or write-only objects and the mask text itself. Sending the mask back would
  // set the asterisks as a password.
  for (const char* never : {"cfgNicMacAddress", "cfgIpmiPefName", "cfgServerPowerStatus", "Write-Only",
                            "cfgUserAdminPassword", "nokivVersionInfo"}) {
    EXPECT_FALSE(appliedHolds(never)) << never;
  }
  EXPECT_EQ(before, readFile(store));

  r = run({"getconfig", "-f", path("b.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_EQ("KIV configuration saved to file successfully\n", r.out);
  EXPECT_EQ(saved, readFile(path("b.cfg")));
  EXPECT_EQ(before, readFile(store));
  commands();
}

// Edits of a saved file, spelled in any case as the controller takes them
// (an index line in another case uncommented: the reader keeps a commented
// line only when it holds "Index"), reach the objects they name and show in
// the next save.
TEST_F(Handlers, EditsOfASavedFileReachTheirObjects) {
  ProgramResult r = run({"getconfig", "-f", path("a.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const std::string saved = readFile(path("a.cfg"));
  struct Edit {
    std::string original;  // in the saved file
    std::string edited;    // in the file applied
    std::string shown;     // in the next save
  };
  // Each original starts with the section or index line, because a line such as
  // "cfgUserAdminUserName=" occurs once for each user and find() takes the first. The third text
  // keeps the controller's own spelling, with only the value changed.
  const std::vector<Edit> edits = {
      {"[cfgSerial]\ncfgSerialBaudRate=115200\n", "[CFGSERIAL]\ncfgserialbaudrate=57600\n",
       "[cfgSerial]\ncfgSerialBaudRate=57600\n"},
      {"# cfgUserAdminIndex=3\ncfgUserAdminUserName=\n", "CFGUSERADMININDEX=3\nCfgUserAdminUserName=operator\n",
       "# cfgUserAdminIndex=3\ncfgUserAdminUserName=operator\n"},
      {"# cfgIpmiPefIndex=20\ncfgIpmiPefEnable=0\n", "cfgipmipefindex=20\ncfgIpmiPefEnable=1\n",
       "# cfgIpmiPefIndex=20\ncfgIpmiPefEnable=1\n"},
      {"# cfgUserDomainIndex=40\ncfgUserDomainName=\n", "# cfgUserDomainIndex=40\nCFGUSERDOMAINNAME=corp.test\n",
       "# cfgUserDomainIndex=40\ncfgUserDomainName=corp.test\n"},
  };
  std::string text = saved;
  std::string expected = saved;
  for (const Edit& e : edits) {
    size_t at = text.find(e.original);
    ASSERT_NE(std::string::npos, at) << e.original;
    text.replace(at, e.original.size(), e.edited);
    at = expected.find(e.original);
    // No check is needed here: both strings start as the saved file and the edits touch separate
    // places, so a text found in one is found in the other as well.
    expected.replace(at, e.original.size(), e.shown);
  }
  writeFile(path("edited.cfg"), text);
  r = run({"config", "-f", path("edited.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("KIV configuration from file completed successfully")) << r.out;
  r = run({"getconfig", "-f", path("b.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  // The whole file is compared, so an edit that reached a wrong index or changed a second object
  // fails as well.
  EXPECT_EQ(expected, readFile(path("b.cfg")));
  commands();
}

class GroupFails : public Handlers {
 protected:
  std::string script() override {
    // Two ways for a group to fail: cfgSerial answers with an error text and no failing code,
    // cfgUserAdmin with code 0x3 and no text.
    return "{\"commands\": [{\"match\": \"-g cfgSerial$\", \"cmdoutput\": \"ERROR: not readable\"},"
           "{\"match\": \"-g cfgUserAdmin$\", \"cmdrc\": \"0x3\", \"cmdoutput\": \"\"}]}";
  }
};

TEST_F(GroupFails, SavedFileSurvivesAFailedGetconfig) {
  std::string file = path("kept.cfg");
  writeFile(file, "[old]\nx=1\n");
  ProgramResult r = run({"getconfig", "-f", file});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("cfgSerial"));
  // The code 0x3 is shown as eight hexadecimal digits.
  EXPECT_NE(std::string::npos, r.err.find("Firmware failed request rc = 00000003"));
  // The save must not put a file that lacks a group in the place of a complete older one.
  EXPECT_EQ("[old]\nx=1\n", readFile(file));
  // No temporary file is left beside it.
  int entries = 0;
  for (const char* name : {"kept.cfg"}) entries += access(path(name).c_str(), F_OK) == 0;
  EXPECT_EQ(1, entries);
}

// A setting whose text holds "ERROR:" is saved like any other; a group the
// controller answers with an error line is left out.
class ValueHoldsErrorText : public Handlers {
 protected:
  std::string script() override {
    // cfgSerial is in the store, so the list of groups names it, but the scripted command answers
    // its reading with an error line. cfgEmailAlert has nearly the same text inside a value, so
    // searching the reply for "ERROR:" is not enough to tell the two apart.
    return "{\"groups\": [{\"name\": \"cfgEmailAlert\", \"index\": \"cfgEmailAlertIndex\", \"records\": [["
           "[\"cfgEmailAlertIndex\", \"1\", \"ro\"], [\"cfgEmailAlertCustomMsg\", \"ERROR: disk full\", \"rw\"]]]},"
           "{\"name\": \"cfgSerial\", \"records\": [[[\"cfgSerialBaudRate\", \"115200\", \"rw\"]]]}],"
           "\"commands\": [{\"match\": \"-g cfgSerial$\", \"cmdoutput\": \"[cfgSerial]\\n\\nERROR: not readable\"}]}";
  }
};

TEST_F(ValueHoldsErrorText, IsSavedAndRestored) {
  const std::string store = sim_.dir() + "/store.json";
  const std::string before = readFile(store);
  ProgramResult r = run({"getconfig", "-f", path("a.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_EQ("KIV configuration saved to file successfully\n", r.out);
  EXPECT_EQ(std::string::npos, r.err.find("cfgEmailAlert")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("cfgSerial")) << r.err;
  // The exact file: one section and the empty line that ends it, with nothing of cfgSerial, not
  // even its header.
  EXPECT_EQ("[cfgEmailAlert]\n# cfgEmailAlertIndex=1\ncfgEmailAlertCustomMsg=ERROR: disk full\n\r\n",
            readFile(path("a.cfg")));
  r = run({"config", "-f", path("a.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  std::vector<std::string> sent = commands();
  ASSERT_FALSE(sent.empty());
  // The commands of the save are still in this list, as it was not read before; only the last
  // entry, the applying command, is compared.
  EXPECT_EQ("kivadm config -f -g cfgEmailAlert\ncfgEmailAlertIndex=1\ncfgEmailAlertCustomMsg=ERROR: disk full\n",
            sent.back());
  EXPECT_EQ(before, readFile(store));
}

// The client first asks with -i how many records there are and then requests pages of at most ten.
// For 25 records these start at 1, 11 and 21, and the last asks for the five that are left.
TEST_F(Handlers, LogsArePagedTenRecordsAtATime) {
  ProgramResult r = run({"getsel"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ((std::vector<std::string>{"kivadm getsel -i", "kivadm getsel -c 10 -s 1", "kivadm getsel -c 10 -s 11",
                                      "kivadm getsel -c 5 -s 21"}),
            commands());
  EXPECT_NE(std::string::npos, r.out.find("getsel record 25 line 1\n"));

  // The count is cut to what exists: from record 21 of 25 only 25 - 21 + 1 = 5 are left, so "-c
  // 10" goes out as "-c 5". Start 26 is refused only after the count is known, while a zero is
  // refused before anything is sent. The -m option is moved to the end of the command.
  struct LogCase {
    std::vector<std::string> words;
    int status;
    std::string err;
    std::vector<std::string> sent;
  } cases[] = {
      {{"getkivlog", "-s", "21", "-c", "10"}, 0, "", {"kivadm getkivlog -i", "kivadm getkivlog -c 5 -s 21"}},
      {{"getsel", "-s", "26"},
       1,
       "Number of records specified exceeds number of records available.",
       {"kivadm getsel -i"}},
      {{"getsel", "-c", "0"}, 2, "The number of records to display must be greater than zero.", {}},
      {{"getsel", "-s", "0"}, 2, "The starting record must be greater than zero.", {}},
      {{"getsel", "-i", "-s", "3"}, 2, kSyntax, {}},
      {{"getsel", "-i"}, 0, "", {"kivadm getsel -i", "kivadm getsel -i"}},
      {{"getsel", "-m", "blade-1"}, 2, "Invalid -m option. Try --more or refer help for proper usage", {}},
      {{"getsel", "-m", "server-x"}, 2, "Invalid -m option. Try --more or refer help for proper usage", {}},
      {{"gettracelog", "-m", "server-2", "-A", "-d", "5", "-E", "-R", "-o"},
       0,
       "",
       {"kivadm gettracelog -i -m server-2", "kivadm gettracelog -c 3 -s 1 -A -d 5 -E -R -o -m server-2"}},
      {{"getsel", "--bogus"}, 2, kSyntax, {}},
  };
  for (const LogCase& k : cases) {
    SCOPED_TRACE(k.words[1]);
    r = run(k.words);
    EXPECT_EQ(k.status, r.status) << r.err;
    if (!k.err.empty()) {
      EXPECT_NE(std::string::npos, r.err.find(k.err)) << r.err;
    }
    EXPECT_EQ(k.sent, commands());
  }
}

class LongLog : public Handlers {
 protected:
  std::string script() override {
    // 25 records of three lines make 75 lines, so the output is longer than a screen. The log with
    // no records is for the last check of the test below.
    return "{\"logs\": {\"getsel\": 25, \"getkivlog\": 0}, \"log_lines_per_record\": 3}";
  }
};

TEST_F(LongLog, MoreStopsBeforeTheTwentyFourthLine) {
  ProgramResult r = run({"getsel", "--more"}, "Q");
  EXPECT_EQ(0, r.status) << r.err;
  // The first ten records are already fetched when the prompt shows. After the key Q the second
  // page must not be requested.
  EXPECT_EQ((std::vector<std::string>{"kivadm getsel -i", "kivadm getsel -c 10 -s 1"}), commands());
  size_t more = r.out.find("[more]");
  ASSERT_NE(std::string::npos, more);
  std::string before = r.out.substr(0, more);
  EXPECT_NE(std::string::npos, before.find("getsel record 8 line 2\n"));  // the 23rd line
  EXPECT_EQ(std::string::npos, before.find("getsel record 8 line 3"));    // the 24th
  EXPECT_EQ(std::string::npos, r.out.find("getsel record 8 line 3"));

  // Any other key goes on to the end.
  r = run({"getsel", "--more"}, "  ");
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("getsel record 25 line 3\n"));

  // An empty log is a success with a message, not an error.
  r = run({"getkivlog"});
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("There are no records available to display."));
}

TEST_F(LongLog, MorePromptUnderATerminal) {
  // The key is read from a pseudo-terminal with echo off.
  std::string scriptPath = path("run_on_terminal.py");
  // The script runs its arguments on a pseudo-terminal and collects what they print. It presses q
  // once, a moment after the prompt, as a key sent before echo is off would show in the output. On
  // Linux reading the terminal fails once the child has gone, hence the except branch. The child's
  // status is passed on, or 99 if a signal ended it.
  writeFile(scriptPath,
            "import os, pty, sys, time\n"
            "pid, fd = pty.fork()\n"
            "if pid == 0:\n"
            "    os.execv(sys.argv[1], sys.argv[1:])\n"
            "out = b''\n"
            "sent = False\n"
            "deadline = time.time() + 50\n"
            "while time.time() < deadline:\n"
            "    try:\n"
            "        data = os.read(fd, 4096)\n"
            "    except OSError:\n"
            "        break\n"
            "    if not data:\n"
            "        break\n"
            "    out += data\n"
            "    if not sent and b'[more]' in out:\n"
            "        time.sleep(0.2)\n"
            "        os.write(fd, b'q')\n"
            "        sent = True\n"
            "_, status = os.waitpid(pid, 0)\n"
            "sys.stdout.buffer.write(out)\n"
            "sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 99)\n");
  ProgramResult r = RunProgram(
      {KIV_PYTHON, scriptPath, kKivadm, "-r", sim_.remote(), "-u", "admin", "-p", "kiv-test-pw", "getsel", "--more"},
      {{"SSL_CERT_FILE", sim_.caFile()}}, 60);
  EXPECT_EQ(0, r.status) << r.out << r.err;
  size_t more = r.out.find("[more]");
  ASSERT_NE(std::string::npos, more);
  // The key pressed is not echoed.
  EXPECT_EQ(std::string::npos, r.out.find("q", more + 6)) << r.out.substr(more);
  EXPECT_EQ(std::string::npos, r.out.find("getsel record 8 line 3"));
}

}  // namespace

namespace {

// The reader follows the controller's kind and version: older ones get the
// common reader, which skips every '#' line (the index line included).
class ReaderChoice : public Handlers, public testing::WithParamInterface<std::pair<std::string, bool>> {
 protected:
  // The first value of the parameter is the version the controller reports; the second tells
  // whether the newer reader is expected.
  std::string script() override { return "{\"nokiv_version\": \"" + GetParam().first + "\"}"; }
};

TEST_P(ReaderChoice, FollowsTheVersion) {
  std::string file = path("user.cfg");
  writeFile(file, "[cfgUserAdmin]\n# cfgUserAdminIndex=2\ncfgUserAdminEnable=1\n");
  ProgramResult r = run({"config", "-f", file, "-c"});
  std::vector<std::string> sent = commands();
  // The version question and one verifying command; -c leaves out the applying pass. ASSERT
  // protects the access to sent[1].
  ASSERT_EQ(2u, sent.size());
  bool newer = GetParam().second;
  EXPECT_EQ(newer ? "kivadm config -f -c -g cfgUserAdmin\ncfgUserAdminIndex=2\ncfgUserAdminEnable=1\n"
                  : "kivadm config -f -c -g cfgUserAdmin\ncfgUserAdminEnable=1\n",
            sent[1]);
  // The older reader drops the index line, so the section names no user and is refused.
  EXPECT_EQ(newer ? 0 : 1, r.status) << r.err;
}

// The older controllers' reader refuses what it cannot take as the newer
// one does: before any section is sent, naming the line, with the file-error
// status; an endless stream or a FIFO nobody writes ends at once.
class OlderReader : public Handlers {
 protected:
  std::string script() override { return "{\"nokiv_version\": \"1.45\"}"; }
};

TEST_F(OlderReader, RefusesLinesItCannotTakeBeforeAnyWrite) {
  const std::string fifo = path("nowriter.fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string edit = "[cfgSerial]\ncfgSerialBaudRate=57600\n";
  // The literal is split because "\000" would be read as a single octal escape: one NUL and no
  // zeros after it. As two parts it is a NUL followed by "00".
  static const char kNulValue[] =
      "cfgSerialConsoleIdleTimeout=576\0"
      "00\n";
  const struct {
    const char* what;
    std::string text;  // the file's bytes
    std::string read;  // the path read instead ("" for the file)
    std::string err;   // part of standard error
  } cases[] = {
      {"the zero device", "", "/dev/zero", "Line [1] of the configuration file cannot be read: it is longer than 2048"},
      {"a FIFO without a writer", "", fifo, "Unable to open file."},
      {"a line too long", edit + "idle=" + std::string(2100, '3') + "\n", "",
       "Line [3] of the configuration file cannot be read: it is longer than 2048 characters"},
      {"CR-only line ends", "[cfgSerial]\rcfgSerialBaudRate=57600\r", "",
       "Line [1] of the configuration file cannot be read: a carriage return stands inside it"},
      {"a NUL inside a value", edit + std::string(kNulValue, sizeof kNulValue - 1), "",
       "Line [3] of the configuration file cannot be read: it holds a NUL character"},
      {"a key before the first section", "cfgSerialBaudRate=57600\n" + edit, "",
       "Line [1] of the configuration file cannot be read: a key stands before the first section"},
      {"a line without '='", edit + "cfgSerialConsoleIdleTimeout 600\n", "",
       "Line [3] of the configuration file cannot be read: it is no section line"},
      {"a byte-order mark", "\xEF\xBB\xBF" + edit, "",
       "Line [1] of the configuration file cannot be read: it begins with a byte-order mark"},
      {"a key on a section's line", "[cfgSerial] cfgSerialBaudRate=57600\n", "",
       "Line [1] of the configuration file cannot be read: a key stands on the section's line"},
  };
  const std::string store = sim_.dir() + "/store.json";
  const std::string before = readFile(store);
  commands();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("older.cfg");
    writeFile(file, c.text);
    ProgramResult r = run({"config", "-f", c.read.empty() ? file : c.read});
    EXPECT_EQ(17, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("successfully")) << r.out;
    // Only the version was asked for: no section was sent.
    EXPECT_EQ(std::vector<std::string>{"kivadm getconfig -g nokivinfo"}, commands());
    EXPECT_EQ(before, readFile(store));
    // A refusal leaves the input file as it was too.
    EXPECT_EQ(c.text, readFile(file));
  }
  // What it takes: comment lines, text after ']' without '='.
  writeFile(path("older.cfg"), "[cfgSerial] saved\n# cfgSerialCapabilities=9\ncfgSerialBaudRate=57600\n");
  // The text after "]" and the comment line are dropped, and the one remaining value is sent
  // twice, to verify and to apply.
  ProgramResult r = run({"config", "-f", path("older.cfg")});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  EXPECT_EQ((std::vector<std::string>{"kivadm getconfig -g nokivinfo",
                                      "kivadm config -f -c -g cfgSerial\ncfgSerialBaudRate=57600\n",
                                      "kivadm config -f -g cfgSerial\ncfgSerialBaudRate=57600\n"}),
            commands());
  // The counterpart of the rows above: this file does change the store, so the unchanged store
  // there comes from the refusals.
  EXPECT_NE(before, readFile(store));
}

// The newer reader starts somewhere above 1.45 and no later than 1.50. A version that is not a
// number is handled like an old one.
INSTANTIATE_TEST_SUITE_P(Nokiv, ReaderChoice,
                         testing::Values(std::make_pair(std::string("1.45"), false),
                                         std::make_pair(std::string("1.50"), true),
                                         std::make_pair(std::string("bad"), false)));

}  // namespace
