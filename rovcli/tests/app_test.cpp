// Whole runs of rovcli against the simulated controller: the main road, login
// and credentials outcomes, command-line messages, request handling, the
// certificate policy on both connections, interactive mode, signals, the
// give-up of unmapped media, and a lost connection.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/byteorder.h"
#include "rovcli/src/RovcliAPP.h"
#include "rovcli/tests/AppHarness.h"

using rovtest::field;
using rovtest::floppyImage;
using rovtest::Peer;
using rovtest::RunResult;
using rovtest::TempDir;

namespace {

// An image whose sector 0 holds an MBR with one partition at 63.
void partitionedImage(const std::string& path) {
  // 4096 sectors are 2 MiB, more than the partition needs (it ends before sector 63 + 2000 =
  // 2063). A read past the partition's end would therefore still find bytes in the file, and has
  // to be refused by the partition's size.
  std::string img(size_t(4096) * 512, '\0');
  auto* p = reinterpret_cast<uint8_t*>(&img[0]);
  // Sectors from 1 on begin with their own number, so a read that is off by the partition's start
  // shows up as different data. Sector 0 is kept for the partition table.
  for (uint32_t i = 1; i < 4096; ++i) wire::putBe32(p + size_t(i) * 512, i);
  p[0] = 0x33;
  // The first entry of an MBR's partition table is at byte 446.
  uint8_t* e = p + 446;
  // End head 15 (counted from 0) and end sector 63 stand for 16 heads and 63 sectors a track. 2000
  // blocks / (16 * 63) is just under 2, and the map request is later expected to carry 2/16/63.
  e[5] = 15;
  e[6] = 63;
  wire::putLe32(e + 8, 63);
  wire::putLe32(e + 12, 2000);
  rovtest::writeFile(path, img);
}

// Blocks of 2048 bytes, stamped with their number plus 7: block 10 begins with 17. That sets the
// data apart from floppyImage, where sector 10 begins with 10, so a mix-up of the two media is
// noticed. No ISO volume descriptor is written.
void isoImage(const std::string& path, uint32_t blocks = 300) {
  std::string img(size_t(blocks) * 2048, '\0');
  auto* p = reinterpret_cast<uint8_t*>(&img[0]);
  for (uint32_t i = 0; i < blocks; ++i) wire::putBe32(p + size_t(i) * 2048, i + 7);
  rovtest::writeFile(path, img);
}

// The media port is known only once the peer runs, after its scenario file has been written, so
// the body goes out with the {vm_port} mark in it.
const char kCredBody[] =
    "<status>0</status><userName>tmpuser</userName><password>tmp-pass</password><vport>{vm_port}</vport>";

// The body is pasted into a JSON string as it is: quotes or backslashes in it must already be
// escaped.
std::string credentials(const std::string& body = kCredBody) {
  return "\"credentials\": {\"replies\": [{\"body\": \"" + body + "\"}]}";
}

// Login, the disk list, and the map requests of `maps` media.
std::string loginAndMap(const std::string& disks, int maps) {
  // The disks are a JSON list of [type, status] pairs. A disk's position in the list is the id
  // used in the later steps, so in [[4, 0], [2, 0]] the type 2 disk has id 1.
  std::string s =
      "{\"expect\": \"0100\"}, {\"send\": \"login_response\", \"status\": 0}, {\"expect\": \"0200\"},"
      " {\"send\": \"vdisk_info\", \"disks\": " +
      disks + "}";
  // One step per medium that finds a remote disk, which can be fewer than the command line names.
  // Either of the two message types satisfies it.
  for (int i = 0; i < maps; ++i) s += ", {\"expect\": \"0211,0210\"}";
  return s;
}

// The credentials come first, so the object has a member right after its opening brace. Peer
// inserts its defaults there with a trailing comma, which an empty object would turn into broken
// JSON. Empty steps are fine and give an empty list.
std::string scenario(const std::string& steps, const std::string& tunr = "\"capabilities\": 5, \"session_id_len\": 16",
                     const std::string& creds = credentials()) {
  return "{" + creds + ", \"tunr\": {" + tunr + "}, \"steps\": [" + steps + "]}";
}

// Asking for the port waits for the peer's ready line. With a peer that was started only, this is
// where the test blocks, or throws if the peer did not come up.
std::vector<std::string> args(const Peer& peer, std::vector<std::string> more) {
  std::vector<std::string> a = {"-r", "127.0.0.1:" + std::to_string(peer.httpsPort()), "-u", "admin", "-p", "secret"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

std::vector<std::string> readChecks(const Peer& peer) { return peer.lines("read-check"); }

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The names of the files in a folder and every folder below it.
std::set<std::string> filesIn(const TempDir& dir) {
  // Paths relative to the folder, subfolders included, so that snapshots from before and after a
  // run can be compared by name.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    names.insert(std::filesystem::relative(e.path(), dir.path()).string());
  return names;
}

}  // namespace

// Gives each test a folder of its own. As a fixture member it outlives the peers and children made
// in a test body, which keep a reference to it.
class App : public testing::Test {
 protected:
  TempDir dir_;
};

// One session with both media: the floppy image goes to the type 4 disk with id 0, the CD image to
// the type 2 disk with id 1. Reads on both, a write to the floppy and the two releases follow, and
// then the output, the image, the peer's journal and the working folder are checked.
TEST_F(App, MainRoadServesBothMediaAndExitsZero) {
  floppyImage(dir_.file("floppy.img"));
  isoImage(dir_.file("cd.iso"));
  std::string fl = dir_.file("floppy.img"), cd = dir_.file("cd.iso");
  Peer peer(
      scenario(loginAndMap("[[4, 0], [2, 0]]", 2) +
               ", {\"send\": \"read\", \"disk\": 0, \"block\": 0, \"count\": 8, \"max\": 4},"
               " {\"expect_read\": {\"disk\": 0, \"block\": 0, \"count\": 8, \"file\": \"" +
               fl +
               "\"}},"
               " {\"send\": \"read\", \"disk\": 1, \"block\": 10, \"count\": 64, \"max\": 16},"
               " {\"expect_read\": {\"disk\": 1, \"block\": 10, \"count\": 64, \"block_size\": 2048, \"file\": \"" +
               cd +
               "\"}},"
               " {\"send\": \"write\", \"disk\": 0, \"block\": 5, \"count\": 1, \"fill\": 171}, {\"expect\": \"0410\"},"
               " {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"},"
               " {\"send\": \"release\", \"disk\": 1}, {\"expect\": \"0220\"}, {\"wait_close\": 10}"),
      dir_);
  // Taken after the peer has written its scenario file into the same folder, so that this file
  // does not count as added by the run.
  const std::set<std::string> before = filesIn(dir_);
  RunResult r = rovtest::runRovcli(dir_, args(peer, {"-f", "floppy.img", "-c", "cd.iso"}));
  const std::set<std::string> after = filesIn(dir_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(contains(r.out, "Connecting to server....\n")) << r.out;
  EXPECT_TRUE(contains(r.out, " Login success.\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nMapping floppy.img to Remote Device[0] as Read/Write. Success.\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nMapping cd.iso to Remote Device[1] as Read Only. Success.\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nfloppy.img Released.\ncd.iso Released.\nAll Virtual Media Released.\nTerminating.\n"))
      << r.out;
  auto checks = readChecks(peer);
  // An ASSERT, because the lines below index the list.
  ASSERT_EQ(checks.size(), 2u) << peer.journal();
  EXPECT_EQ(field(checks[0], "ok"), "True");
  // 8 blocks with at most 4 in a response make 2 responses.
  EXPECT_EQ(field(checks[0], "responses"), "2");
  EXPECT_EQ(field(checks[1], "ok"), "True");
  // 64 blocks with at most 16 in a response make 4.
  EXPECT_EQ(field(checks[1], "responses"), "4");
  // The write reached the image, which did not grow.
  std::string img = rovtest::readFile(fl);
  EXPECT_EQ(img.size(), 2880u * 512);
  // Block 5 covers the bytes 2560 to 3071. The fill value 171 also replaces the block number that
  // floppyImage had put at its start.
  EXPECT_EQ(img.substr(5 * 512, 512), std::string(512, char(171)));
  // The login carries the temporary user and password; the map requests their media.
  auto recv = peer.lines("recv");
  // The scenario expects the login before anything else, so it is the first message received. The
  // journal gives bodies in hexadecimal, two digits a byte.
  std::string login = field(recv[0], "body");
  // A zero byte, then "tmpuser" in ASCII: 8 bytes, 16 digits.
  EXPECT_EQ(login.substr(0, 16), "00746d7075736572");
  // The password field begins at byte 97 and is looked at for 32 bytes, or 64 digits: "tmp-pass"
  // takes 16 of them and the padding must be 48 zeros, so no stray memory goes out behind a short
  // password.
  EXPECT_EQ(login.substr(97 * 2, 64),
            rovtest::hex(reinterpret_cast<const uint8_t*>("tmp-pass"), 8) + std::string(48, '0'));
  // 00000200 is the block size 512 and 00000b40 the count 2880. The next byte, 00, stands for
  // read/write. 0050, 02 and 12 are 80 cylinders, 2 heads and 18 sectors; the last two are what
  // floppyImage wrote at bytes 26 and 24, and 80 * 2 * 18 = 2880.
  EXPECT_TRUE(contains(peer.journal(), "name=map2 id=0 len=26 body=0000020000000b4000ff00500212")) << peer.journal();
  // 00000800 is the block size 2048 and 0000012c the 300 blocks of isoImage. The 01 after them
  // marks the medium read-only.
  EXPECT_TRUE(contains(peer.journal(), "name=map id=1 len=44 body=000008000000012c01ff0014")) << peer.journal();
  EXPECT_TRUE(contains(peer.journal(), "https-request line=GET_/data/templogin?user=admin&password=********_HTTP/1.0"));
  EXPECT_TRUE(contains(peer.journal(), "password_sha256=" + rovtest::sha256Hex("secret"))) << peer.journal();
  EXPECT_FALSE(contains(peer.journal(), "password=secret")) << peer.journal();
  EXPECT_EQ(peer.lines("vm-tls").size(), 1u);  // both offered: TLS taken
  // No trace file, no TLS error log: the run added only the harness's own
  // output files to its working folder.
  std::vector<std::string> added;
  for (const std::string& f : after)
    if (!before.count(f) && f.rfind("out-", 0) != 0 && f.rfind("err-", 0) != 0) added.push_back(f);
  // The streamed part is evaluated only when the check fails, and then the list has an element for
  // front().
  EXPECT_TRUE(added.empty()) << added.front();
  EXPECT_FALSE(after.count("sslError.log"));
}

// A login refused by the controller: the response's status becomes the exit status, and the text
// for it goes to the error output while "Terminating" goes to the normal one.
TEST_F(App, LoginStatusTable) {
  struct Case {
    int status;
    int exit;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1, 1, " NOTE:"},
      {8, 8, " Virtual Media redirection is already in use by another user.\n"},
      {3, 3, " Login failed : Check your user name, password and user privileges.\n"},
  };
  rovtest::runSideBySide(
      cases,
      [](const Case& c, const TempDir& dir) {
        // The peer waits for the client to hang up, so the client is the side that ends the
        // connection after the refusal.
        return std::make_unique<Peer>(scenario("{\"expect\": \"0100\"}, {\"send\": \"login_response\", \"status\": " +
                                               std::to_string(c.status) + "}, {\"wait_close\": 10}"),
                                      dir, Peer::StartOnly{});
      },
      [](const Case&, const Peer& peer) {
        return args(peer, {"-f", "f.img"});
      },
      [](const Case& c, const Peer&, const RunResult& r) {
        EXPECT_EQ(r.status, c.exit) << c.status << r.out << r.err;
        EXPECT_TRUE(contains(r.err, c.text)) << c.status << r.err;
        EXPECT_TRUE(contains(r.out, "Terminating\n")) << c.status << r.out;
      });
}

// Failures in the credentials reply. The run must end there, which the absence of a "vm-connect"
// line in the journal shows.
TEST_F(App, CredentialsOutcomeTable) {
  struct Case {
    std::string creds;
    int exit;
    const char* text;
  };
  // An exit status keeps 8 bits, so 255 and 254 are what -1 and -2 would look like. A status of
  // 256 cut to 8 bits would be 0 and pass for success, hence the expected 1, while 7 goes through
  // unchanged. The reply with status 1 carries no user or password.
  const std::vector<Case> cases = {
      {"\"credentials\": {\"replies\": [{\"raw\": \"HTTP/1.0 302 Found\\r\\nContent-length: 2\\r\\n\\r\\nno\"}]}", 255,
       " Failed to acquire credentials.\n"},
      {credentials("<status>1</status>"), 254, " Login failed"},
      {credentials("<userName>u</userName><password>p</password><status>256</status>"), 1, " Login failed"},
      {credentials("<userName>u</userName><password>p</password><status>7</status>"), 7, " Login failed"},
  };
  rovtest::runSideBySide(
      cases,
      [](const Case& c, const TempDir& dir) {
        // No steps are given, since none of these runs should get as far as a media session.
        return std::make_unique<Peer>(scenario("", "\"capabilities\": 1", c.creds), dir, Peer::StartOnly{});
      },
      [](const Case&, const Peer& peer) {
        return args(peer, {"-f", "f.img"});
      },
      [](const Case& c, const Peer& peer, const RunResult& r) {
        EXPECT_EQ(r.status, c.exit) << c.creds << r.out << r.err;
        EXPECT_TRUE(contains(r.err, c.text)) << c.creds << r.err;
        EXPECT_EQ(peer.lines("vm-connect").size(), 0u) << c.creds;
      });
}

// Runs that end on their arguments, one after another in the same folder. Usage and version texts
// belong on the normal output with status 0, errors on the error output with status 1.
TEST_F(App, CommandLineMessagesTable) {
  floppyImage(dir_.file("f.img"));
  // Neither file has any ISO or floppy structure inside, just the letter x, so their refusal below
  // does not depend on such contents.
  rovtest::writeFile(dir_.file("a.iso"), std::string(2048, 'x'));
  rovtest::writeFile(dir_.file("disk.img"), std::string(512, 'x'));
  int closed = 1;  // nothing listens on port 1 of 127.0.0.1 for this user
  std::string host = "127.0.0.1:" + std::to_string(closed);
  struct Case {
    std::vector<std::string> args;
    int exit;
    bool onErr;
    std::string text;
  };
  // Most rows name a host that refuses connections, so seeing their own message instead of "Unable
  // to connect" shows that the media and arguments are checked before any connection. The last row
  // has nothing wrong but the host and does get that far. In the row with -5 the missing image is
  // reported, not the unknown option behind it, and in "-p -f f.img" the -f must not be taken for
  // the password.
  const Case cases[] = {
      {{}, 0, false, "Required arguments are missing!\n\nUsage:    -r <Nokiv-IP-address>[:<credentials-port>]\n"},
      {{"foo"}, 0, false, "Invalid command arguments!\n\nUsage:"},
      {{"-x"}, 1, true, "Un-supported options -x provided.\n"},
      {{"-r", host, "-u", "u", "-p", "p", "-f", "nothere.img", "-5"},
       1,
       true,
       "Error: cannot open device/image for parameter -f: nothere.img\n"},
      {{"-v", "-h"}, 0, false, "Nokiv Virtual Media Command Line Interface. Version: 3.0.0.3\nOpenSSL"},
      {{"-r", host, "-u", "u", "-p", "p", "-f", "a.iso"},
       1,
       true,
       "Error: invalid device/image for parameter -f: a.iso: iso images not allowed.\n"},
      {{"-r", host, "-u", "u", "-p", "p", "-c", "disk.img"},
       1,
       true,
       "Error: invalid device type for parameter -c: disk.img: floppy image not allowed.\n"},
      {{"-r", host, "-u", "u", "-p", "p", "-f", "/dev/scd0"},
       1,
       true,
       "Error: invalid device/image for parameter -f: /dev/scd0: cdrom/dvd devices not allowed\n"},
      {{"-r", host, "-u", "u", "-p", "p", "-c", "/dev/sdzz9"},
       1,
       true,
       "Error: cannot open local device/image for parameter -c: /dev/sdzz9\n"},
      {{"-r", host, "-u", "u", "-p", "-f", "f.img"}, 1, true, "Error: Password is required\n"},
      {{"-u", "u", "-p", "p", "-f", "f.img"}, 1, true, "Error: Nokiv server name required, Ex: -r serverName\n"},
      {{"-r", host, "-p", "p", "-f", "f.img"}, 1, true, "Error: Nokiv user name required\n"},
      {{"-r", host, "-u", "u", "-p", "p"}, 1, true, "Error: -f or -c required in command line!\n"},
      {{"-r", host, "-u", "u", "-p", "p", "-f"},
       1,
       true,
       "Error: missing floppy <device-name> or <image-file> in parameter -f\n"},
      {{"-r", host, "-u", "u", "-p", "p", "-f", "f.img"}, 1, true, "Error: Unable to connect\n"},
  };
  // The delivered program: these runs end before its wait loop.
  for (const Case& c : cases) {
    RunResult r = rovtest::runRovcli(dir_, c.args, 10, ROVCLI_DELIVERED_PROGRAM);
    std::string joined;
    // Labels a failure with the command line, as the rows have no names.
    for (auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.status, c.exit) << joined << r.out << r.err;
    const std::string& where = c.onErr ? r.err : r.out;
    EXPECT_TRUE(contains(where, c.text)) << joined << "\n--out--\n" << r.out << "--err--\n" << r.err;
  }
  RunResult help = rovtest::runRovcli(dir_, {"-h"});
  EXPECT_TRUE(contains(help.out, "Options:\n-r \t<Nokiv-IP-address>")) << help.out;
  EXPECT_TRUE(contains(help.out, "-p \tPassword for specified Nokiv user.\n\n-S \t"));
  EXPECT_TRUE(contains(help.out, "-h\tDisplays this help information.\n"));
}

TEST_F(App, MountWarningStillAcceptsTheMedium) {
  rovtest::writeFile(dir_.file("usbstick"), std::string(2880 * 512, '\0'));
  // The table names the path with a 1 appended, as a partition of a stick would be, so the warning
  // has to come from a match on the device's partition and not on the path itself.
  rovtest::writeFile(dir_.file("mtab"), dir_.file("usbstick") + "1 /mnt/usb vfat rw 0 0\n");
  std::string mtab = dir_.file("mtab"), path = dir_.file("usbstick");
  // The mount table can be replaced through AppOptions but not by an argument here, so the
  // application's entry runs directly in the forked child.
  rovtest::Child c(dir_, {}, [&] {
    rov::AppOptions o;
    o.mountTable = mtab;
    std::vector<std::string> a = {"rovcli", "-r", "127.0.0.1:1", "-u", "u", "-p", "p", "-f", path};
    std::vector<const char*> argv;
    for (auto& s : a) argv.push_back(s.c_str());
    // The call has to end the process itself. If it returned, Child would exit with 125 and not
    // with the 1 expected below.
    rov::rovcliMain(int(argv.size()), argv.data(), o);
  });
  RunResult r = c.wait(10);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.out, path + " is mounted and might not be writable.\n")) << r.out;
  EXPECT_TRUE(contains(r.err, "Error: Unable to connect")) << r.err;  // accepted, went on to connect
}

// Five peers and five runs cover bad reads and writes, the device status codes, a partition and a
// read-only CD. The requests are sent in a fixed order, and the checks below find their results by
// position, so a new step in a scenario shifts the indices.
TEST_F(App, RequestHandlingTable) {
  // The five runs go side by side, each in a folder of its own (an image is
  // locked by the run that lends it); their checks follow in order.
  TempDir statusDirs[2], partDir, cdDir;
  floppyImage(dir_.file("f.img"));
  for (TempDir& d : statusDirs) floppyImage(d.file("f.img"));
  partitionedImage(partDir.file("p.img"));
  isoImage(cdDir.file("c.iso"));
  const std::string fl = dir_.file("f.img"), part = partDir.file("p.img");
  // The block is a long long so that 0xFFFFFFF0 keeps its value; an int would make it negative.
  auto read = [](int disk, long long block, int count, int most) {
    return "{\"send\": \"read\", \"disk\": " + std::to_string(disk) + ", \"block\": " + std::to_string(block) +
           ", \"count\": " + std::to_string(count) + ", \"max\": " + std::to_string(most) + "}";
  };
  // The offset tells the peer where the medium's block 0 lies in the file: 0 for a whole image, 63
  // for the partition. Reads that should fail get a check as well, because its journal line
  // records the status.
  auto check = [](int disk, long long block, int count, const std::string& file, int offset = 0) {
    return "{\"expect_read\": {\"disk\": " + std::to_string(disk) + ", \"block\": " + std::to_string(block) +
           ", \"count\": " + std::to_string(count) + ", \"file\": \"" + file +
           "\", \"offset_blocks\": " + std::to_string(offset) + "}}";
  };
  // A floppy image on a generic block slot (id 3 of a list with a skipped type).
  Peer genericPeer(
      scenario(
          loginAndMap("[[3, 0], [2, 0], [7, 0], [1, 0]]", 1) + ", " + read(3, 0, 8, 3) + ", " + check(3, 0, 8, fl) +
          ", " +                                                              // split by the peer's maximum
          read(3, 2878, 2, 16) + ", " + check(3, 2878, 2, fl) + ", " +        // the last blocks
          read(3, 2879, 2, 16) + ", " + check(3, 2879, 2, fl) + ", " +        // past the end: 7
          read(3, 0xFFFFFFF0LL, 32, 16) + ", " + check(3, 0, 1, fl) + ", " +  // wraps: 7
          read(5, 0, 1, 16) + ", " + check(5, 0, 1, fl) + ", " +              // unknown id: 7
          read(0, 0, 1, 16) + ", " + check(0, 0, 1, fl) + ", " +              // not mapped: 7
          read(3, 0, 1, 0) + ", " + check(3, 0, 1, fl) + ", " +               // M = 0: 7
          read(3, 0, 0, 16) + ", " + check(3, 0, 0, fl) + ", " +              // no blocks: 7
          "{\"send\": \"write\", \"disk\": 3, \"block\": 1, \"count\": 2, \"length\": 1000}, {\"expect\": \"0410\"},"
          "{\"send\": \"write\", \"disk\": 3, \"block\": 2880, \"count\": 1}, {\"expect\": \"0410\"},"
          "{\"send\": \"write\", \"disk\": 3, \"block\": 2879, \"count\": 1, \"fill\": 66}, {\"expect\": \"0410\"},"
          "{\"send\": \"device_status\", \"disk\": 3, \"code\": 4}, " +
          read(3, 0, 1, 1) + ", " + check(3, 0, 1, fl) + ", " +
          "{\"send\": \"device_status\", \"disk\": 3, \"code\": 8}, " + read(3, 0, 1, 1) + ", " + check(3, 0, 1, fl) +
          ", {\"close\": true}"),
      dir_, Peer::StartOnly{});
  // After either code the next read must fail with 7. The generic peer covers the other two: code
  // 4 leaves the disk mapped, code 8 unmaps it.
  const int codes[2] = {6, 9};
  // Held by pointer because a Peer ends its process when destroyed, so it must not be copied as
  // the vector grows.
  std::vector<std::unique_ptr<Peer>> statusPeers;
  std::vector<std::unique_ptr<rovtest::Child>> statusRuns;
  for (size_t i = 0; i < 2; ++i) {
    statusPeers.push_back(std::make_unique<Peer>(
        scenario(loginAndMap("[[4, 0]]", 1) +
                 ", {\"send\": \"device_status\", \"disk\": 0, \"code\": " + std::to_string(codes[i]) + "}, " +
                 read(0, 0, 1, 1) + ", " + check(0, 0, 1, statusDirs[i].file("f.img")) + ", {\"close\": true}"),
        statusDirs[i], Peer::StartOnly{}));
  }
  // A floppy-type image whose sector 0 holds an MBR, on a floppy slot: the
  // first partition is lent, its blocks counted from its start.
  Peer partPeer(scenario(loginAndMap("[[4, 0]]", 1) + ", " + read(0, 0, 4, 16) + ", " + check(0, 0, 4, part, 63) +
                         ", " + read(0, 1999, 2, 16) + ", " + check(0, 1999, 2, part, 63) +
                         ", {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, {\"wait_close\": 10}"),
                partDir, Peer::StartOnly{});
  // A CD image is read-only: writes refused, nothing touched.
  Peer cdPeer(
      scenario(
          loginAndMap("[[2, 0]]", 1) +
          ", {\"send\": \"write\", \"disk\": 0, \"block\": 0, \"count\": 1, \"block_size\": 2048}, {\"expect\": \"0410\"},"
          " {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, {\"wait_close\": 10}"),
      cdDir, Peer::StartOnly{});
  // Read before the run starts, to compare with the file after the refused write.
  const std::string before = rovtest::readFile(cdDir.file("c.iso"));
  // The peers on their way, the five runs start.
  rovtest::Child genericRun(dir_, args(genericPeer, {"-f", "f.img"}));
  for (size_t i = 0; i < 2; ++i)
    statusRuns.push_back(std::make_unique<rovtest::Child>(statusDirs[i], args(*statusPeers[i], {"-f", "f.img"})));
  rovtest::Child partRun(partDir, args(partPeer, {"-f", "p.img"}));
  rovtest::Child cdRun(cdDir, args(cdPeer, {"-c", "c.iso"}));
  {
    RunResult r = genericRun.wait();
    auto checks = readChecks(genericPeer);
    // One line for each of the ten reads in the scenario, in the order they were sent.
    ASSERT_EQ(checks.size(), 10u) << genericPeer.journal();
    // Reads 0 and 1 work, 2 to 7 are the refused ones, 8 follows status code 4 and 9 follows code
    // 8. In read 3 the sum 0xFFFFFFF0 + 32 wraps in 32 bits to 16, which looks like a range inside
    // the 2880 blocks, so a plain end check on the sum would let it through.
    const char* statuses[] = {"0", "0", "7", "7", "7", "7", "7", "7", "0", "7"};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(field(checks[i], "status"), statuses[i]) << i << " " << checks[i];
    // 8 blocks with at most 3 in a response go out as 3 + 3 + 2.
    EXPECT_EQ(field(checks[0], "responses"), "3");
    EXPECT_EQ(field(checks[0], "largest"), "3");
    EXPECT_EQ(field(checks[0], "ok"), "True");
    EXPECT_EQ(field(checks[1], "ok"), "True");
    EXPECT_TRUE(contains(genericPeer.journal(), "name=map2 id=3")) << genericPeer.journal();
    // Collects the bodies of the client's status messages in the order they arrived.
    auto statusBodies = [&] {
      std::vector<std::string> b;
      for (auto& l : genericPeer.lines("recv"))
        if (field(l, "type") == "0410") b.push_back(field(l, "body"));
      return b;
    }();
    // The three writes: wrong length 7, past the end 7, the last block 0.
    ASSERT_GE(statusBodies.size(), 11u);
    // The entries 0 to 7 belong to the eight reads sent before the writes, so the writes start at
    // 8. The first one announces 2 blocks but has a length of 1000, not 1024.
    EXPECT_EQ(statusBodies[8], "00000007");
    // Block 2880 is one past the last, which is 2879. Accepting it would make the image grow.
    EXPECT_EQ(statusBodies[9], "00000007");
    EXPECT_EQ(statusBodies[10], "00000000");
    std::string img = rovtest::readFile(fl);
    EXPECT_EQ(img.size(), 2880u * 512);  // never grown
    EXPECT_EQ(img.substr(2879 * 512, 512), std::string(512, char(66)));
    EXPECT_TRUE(contains(r.out, "  Attempting to unmap device due to errors.\n")) << r.out;
    // The controller went away without releasing: a lost connection.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.err, "Error: Socket Closed by peer.\n")) << r.err;
  }
  for (size_t i = 0; i < 2; ++i) {
    // The wait is for its timing: the journal is read once the client is done.
    statusRuns[i]->wait();
    auto checks = readChecks(*statusPeers[i]);
    ASSERT_EQ(checks.size(), 1u) << codes[i];
    EXPECT_EQ(field(checks[0], "status"), "7") << codes[i];
  }
  {
    RunResult r = partRun.wait();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    auto checks = readChecks(partPeer);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(field(checks[0], "ok"), "True") << checks[0];
    // Blocks 1999 and 2000 are asked for, but the partition ends with block 1999. The image goes
    // on up to sector 4095, so the refusal has to come from the partition's own length.
    EXPECT_EQ(field(checks[1], "status"), "7");
    // Map request: 2000 blocks of the partition, geometry 2/16/63.
    EXPECT_TRUE(contains(partPeer.journal(), "name=map2 id=0 len=26 body=00000200000007d000ff0002103f"))
        << partPeer.journal();
    bool offsetSeen = false;
    // The body of a read response begins with its block number. 0000003f is 63, the partition's
    // block 0 counted from the start of the image.
    for (auto& l : partPeer.lines("recv"))
      if (field(l, "type") == "0300" && field(l, "body").substr(0, 8) == "0000003f") offsetSeen = true;
    EXPECT_TRUE(offsetSeen);  // responses carry the block numbers with the offset
  }
  {
    RunResult r = cdRun.wait();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(cdPeer.journal(), "name=client_status id=0 len=16 body=00000007")) << cdPeer.journal();
    EXPECT_EQ(rovtest::readFile(cdDir.file("c.iso")), before);
  }
}

TEST_F(App, LockedImageIsLentReadOnly) {
  floppyImage(dir_.file("f.img"));
  // A separate open gives a lock of its own owner, which conflicts with the one that rovcli asks
  // for on the same file. Opening for reading is enough to take an exclusive flock.
  int fd = open(dir_.file("f.img").c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);  // another holder of the write lock
  Peer peer(scenario(loginAndMap("[[4, 0]]", 1) + ", {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, "
                                                  "{\"wait_close\": 10}"),
            dir_);
  RunResult r = rovtest::runRovcli(dir_, args(peer, {"-f", "f.img"}));
  // Closed after the run, because closing gives up the test's hold on the lock.
  close(fd);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(contains(r.out, "Mapping f.img to Remote Device[0] as Read Only. Success.")) << r.out;
  // The byte after the block count is 01 here, where a read/write floppy sends 00.
  EXPECT_TRUE(contains(peer.journal(), "name=map2 id=0 len=26 body=0000020000000b4001")) << peer.journal();
}

// Puts a self-signed certificate on the credentials connection or on the media connection, with
// and without -S. Without -S the run goes on after one alert; with it the run ends with 1 at the
// connection that has the bad certificate.
TEST_F(App, CertificatePolicyMatrix) {
  const auto& c = rovtest::certs();
  std::string self = "\"cert\": \"" + c.selfCert + "\", \"key\": \"" + c.selfKey + "\"";
  const std::string alert = "Security Alert: Certificate is invalid - self-signed certificate\n";
  const std::string goOn =
      "Continuing execution. Use -S option for rovcli to stop execution on certificate-related errors.\n";
  const std::string done = ", {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, {\"wait_close\": 10}";
  struct Case {
    bool badWeb;
    bool badMedia;
    bool stop;
    int exit;
    int alerts;
    bool connected;
  };
  // With -S a bad web certificate stops the run before the media connection. A bad media
  // certificate is seen only once that connection exists, so "connected" is true there although
  // the run fails. In the last row both certificates are signed by the test CA that Child makes
  // known through SSL_CERT_FILE, so -S has nothing to object to.
  const std::vector<Case> cases = {
      {true, false, false, 0, 1, true}, {true, false, true, 1, 1, false}, {false, true, false, 0, 1, true},
      {false, true, true, 1, 1, true},  {false, false, true, 0, 0, true},
  };
  auto what = [](const Case& k) {
    return std::string(k.badWeb ? "web " : "") + (k.badMedia ? "media " : "") + (k.stop ? "-S" : "");
  };
  rovtest::runSideBySide(
      cases,
      [&](const Case& k, const TempDir& dir) {
        // A certificate given inside "credentials" or "tunr" applies to that connection alone; the
        // other one keeps the good pair that Peer puts in.
        std::string creds = "\"credentials\": {" + (k.badWeb ? self + ", " : std::string()) +
                            "\"replies\": [{\"body\": \"" + kCredBody + "\"}]}";
        std::string tunr = "\"capabilities\": 4" + (k.badMedia ? ", " + self : std::string());
        return std::make_unique<Peer>(scenario(loginAndMap("[[4, 0]]", 1) + done, tunr, creds), dir, Peer::StartOnly{});
      },
      [](const Case& k, const Peer& peer) {
        std::vector<std::string> more = {"-f", "f.img"};
        if (k.stop) more.push_back("-S");
        return args(peer, more);
      },
      [&](const Case& k, const Peer& peer, const RunResult& r) {
        EXPECT_EQ(r.status, k.exit) << what(k) << r.out << r.err;
        size_t alerts = 0;
        // Counts the occurrences, since a check for presence would miss an alert printed twice.
        for (size_t at = r.err.find(alert); at != std::string::npos; at = r.err.find(alert, at + 1)) ++alerts;
        EXPECT_EQ(alerts, size_t(k.alerts)) << what(k) << r.err;
        if (k.alerts && !k.stop) {
          EXPECT_TRUE(contains(r.out, goOn)) << what(k);
        }
        if (k.stop && k.alerts) {
          EXPECT_TRUE(contains(r.err, "Rovcli not continuing execution.\n")) << what(k);
        }
        EXPECT_EQ(!peer.lines("vm-connect").empty(), k.connected) << what(k);
        if (k.stop && k.badMedia) {
          EXPECT_EQ(peer.lines("recv").size(), 0u) << what(k);  // no login on it
        }
      });
}

TEST_F(App, InteractiveModeUnderATerminal) {
  floppyImage(dir_.file("f.img"));
  {
    // First session: an unknown choice brings the menu back, and choice 2 leaves with status 0
    // without any server.
    rovtest::PtyChild t(dir_, {"-i"});
    ASSERT_TRUE(t.expect("Enter the choice: "));
    t.type("7\n");
    ASSERT_TRUE(t.expect("Invalid choice."));
    // expect() goes on behind the text it found last, so this needs a second prompt and is not
    // satisfied by the first.
    ASSERT_TRUE(t.expect("Enter the choice: "));
    t.type("2\n");
    EXPECT_EQ(t.wait(10), 0);
  }
  Peer peer(scenario(loginAndMap("[[4, 0]]", 1) + ", {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, "
                                                  "{\"wait_close\": 10}"),
            dir_);
  rovtest::PtyChild t(dir_, {"-i"});
  ASSERT_TRUE(t.expect("Enter the choice: "));
  t.type("1\n");
  ASSERT_TRUE(t.expect("IP Address: "));
  t.type("127.0.0.1:" + std::to_string(peer.httpsPort()) + "\n");
  ASSERT_TRUE(t.expect("Username: "));
  t.type("admin\n");
  ASSERT_TRUE(t.expect("Password: "));
  // The prompt may appear before the echo is off. Typing at once could let the terminal echo the
  // password and make the check on seen() fail.
  ASSERT_TRUE(t.waitEchoOff());
  t.type("s3cret-word\n");
  ASSERT_TRUE(t.expect("Enter the media: "));
  // An unknown medium is asked for again and does not end the session.
  t.type("9\n");
  ASSERT_TRUE(t.expect("Invalid choice."));
  ASSERT_TRUE(t.expect("Enter the media: "));
  t.type("1\n");
  ASSERT_TRUE(t.expect("Floppy/USB key path: "));
  t.type("f.img\n");
  EXPECT_EQ(t.wait(30), 0) << t.seen();
  EXPECT_FALSE(contains(t.seen(), "s3cret-word")) << t.seen();  // typed with echo off
  EXPECT_TRUE(contains(t.seen(), "All Virtual Media Released.")) << t.seen();
  // The dash is sent as %2D, its ASCII code, and the peer hashes the password in the form it has
  // in the request.
  EXPECT_TRUE(contains(peer.journal(), "password_sha256=" + rovtest::sha256Hex("s3cret%2Dword")))
      << peer.journal();  // as sent, encoded
}

TEST_F(App, PasswordPromptWithEchoOff) {
  floppyImage(dir_.file("f.img"));
  Peer peer(scenario(loginAndMap("[[4, 0]]", 1) + ", {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, "
                                                  "{\"wait_close\": 10}"),
            dir_);
  // Without -p the password is asked for at the terminal and the rest comes from the command line.
  // A -p with no value is a different case and gives an error.
  rovtest::PtyChild t(dir_, {"-r", "127.0.0.1:" + std::to_string(peer.httpsPort()), "-u", "admin", "-f", "f.img"});
  ASSERT_TRUE(t.expect("Password: "));
  ASSERT_TRUE(t.waitEchoOff());
  t.type("hidden-pw\n");
  EXPECT_EQ(t.wait(30), 0) << t.seen();
  EXPECT_FALSE(contains(t.seen(), "hidden-pw"));
}

// A SIGINT in the middle of a session must lead to an orderly end with status 0, also when a
// second one comes right behind it.
TEST_F(App, SigintStopsInOrderAndExitsZero) {
  floppyImage(dir_.file("f.img"));
  for (int signals : {1, 2}) {
    // The peer sleeps longer than the 10 seconds allowed for the run, so a timely end comes from
    // the signal and not from the peer.
    Peer peer(scenario(loginAndMap("[[4, 0]]", 1) + ", {\"sleep\": 20}"), dir_);
    rovtest::Child c(dir_, args(peer, {"-f", "f.img"}));
    // Both waits are needed before the signal: the peer has received the map request, and the
    // client has printed its mapping line. An earlier signal would hit the start-up and not the
    // session.
    ASSERT_TRUE(peer.waitFor("got=0211", 10));
    ASSERT_TRUE(c.waitOut("Mapping f.img to Remote Device[0] as Read/Write.")) << c.out();
    for (int i = 0; i < signals; ++i) kill(c.pid(), SIGINT);
    RunResult r = c.wait(10);
    EXPECT_EQ(r.status, 0) << signals << r.out << r.err;
    // Two signals can arrive at different points of the shutdown, so the output is checked for the
    // single one.
    if (signals == 1) {
      EXPECT_TRUE(contains(r.out, "\nTerminating\n")) << r.out;
      EXPECT_TRUE(peer.waitFor("client-closed", 5));
    }
  }
}

TEST_F(App, SkipsRemoteDisksTheControllerReportsAttached) {
  // A remote disk whose status byte is 1 is already attached: the medium goes
  // to the next free disk of its kind.
  floppyImage(dir_.file("f.img"));
  isoImage(dir_.file("c.iso"));
  struct Case {
    const char* disks;
    const char* medium;
    const char* file;
    int free;            // the disk it goes to
    const char* mapped;  // the map request and the line it gives
    const char* line;
  } cases[] = {
      {"[[4, 1], [4, 0]]", "-f", "f.img", 1, "name=map2 id=1",
       "Mapping f.img to Remote Device[1] as Read/Write. Success."},
      {"[[2, 1], [4, 0], [2, 0]]", "-c", "c.iso", 2, "name=map id=2",
       "Mapping c.iso to Remote Device[2] as Read Only. Success."},
  };
  for (const Case& c : cases) {
    // Adds the disk list to the failures of this pass, which would otherwise look the same for
    // both rows.
    SCOPED_TRACE(c.disks);
    Peer peer(scenario(loginAndMap(c.disks, 1) + ", {\"send\": \"release\", \"disk\": " + std::to_string(c.free) +
                       "}, {\"expect\": \"0220\"}, {\"wait_close\": 10}"),
              dir_);
    RunResult r = rovtest::runRovcli(dir_, args(peer, {c.medium, c.file}));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, c.line)) << r.out;
    EXPECT_TRUE(contains(peer.journal(), c.mapped)) << peer.journal();
    EXPECT_TRUE(contains(r.out, "All Virtual Media Released.")) << r.out;
  }
}

// The peer takes the map request and then stays silent, so the client must give up by itself after
// four periods. The sleep function is replaced to shorten the wait and to record it.
TEST_F(App, GivesUpAfterFourUnmappedPeriods) {
  floppyImage(dir_.file("f.img"));
  isoImage(dir_.file("c.iso"));
  // There is one type 2 disk and none for a floppy, so of the two media on the command line the CD
  // alone gets mapped, and one map request is expected.
  Peer peer(scenario(loginAndMap("[[2, 0]]", 1) + ", {\"sleep\": 20}"), dir_);
  std::string host = "127.0.0.1:" + std::to_string(peer.httpsPort());
  const std::string sleeps = dir_.file("sleeps");
  auto t0 = std::chrono::steady_clock::now();
  rovtest::Child c(dir_, {}, [&] {
    rov::AppOptions o;
    o.sleep = [&sleeps](unsigned ms) {
      // Written to a file because the forked child's memory is not visible to the test. The stream
      // is a temporary that closes at the end of the statement, so the line is on disk even if the
      // process ends during the sleep.
      std::ofstream(sleeps, std::ios::app) << ms << "\n";
      // 1000 ms become 20 ms, so twenty such sleeps take about 0.4 seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(ms / 50));
    };
    std::vector<std::string> a = {"rovcli", "-r", host, "-u", "admin", "-p", "secret", "-f", "f.img", "-c", "c.iso"};
    std::vector<const char*> argv;
    for (auto& s : a) argv.push_back(s.c_str());
    rov::rovcliMain(int(argv.size()), argv.data(), o);
  });
  RunResult r = c.wait(20);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(contains(r.out, "Mapping c.iso to Remote Device[0] as Read Only. Success.")) << r.out;
  EXPECT_TRUE(contains(r.out,
                       "\nEither Virtual Media is detached or\nVirtual Media redirection for the selected virtual "
                       "disk drive is already in use.\n"))
      << r.out;
  EXPECT_LT(took, 10.0);  // 4 x 5 s on a clock fifty times faster
  // The delivered library waits the four periods in whole seconds (a test
  // build of the program looks for the session's end more often).
  std::string whole;
  // Four periods of 5 seconds, slept one second at a time, make 20 entries.
  for (int i = 0; i < 20; ++i) whole += "1000\n";
  EXPECT_EQ(rovtest::readFile(sleeps), whole);
  // The wait loop prints one dot per period: four, then it gives up. Its dots
  // fall between the other messages (and inside the two parts of the mapping
  // line); what is left when the messages are taken out is the loop's own.
  std::string loop = r.out;
  for (const std::string& message :
       {std::string("Connecting to server....\n"), "  Connecting to " + host.substr(0, host.find(':')) + "\n",
        std::string(" Login success.\n"), std::string("\nMapping c.iso to Remote Device[0] as Read Only."),
        std::string(" Success.\n"),
        std::string("\nEither Virtual Media is detached or\nVirtual Media redirection for the selected virtual "
                    "disk drive is already in use.\n")}) {
    size_t at = loop.find(message);
    ASSERT_NE(at, std::string::npos) << message << "\n" << r.out;
    // One occurrence of each message is taken out. This matters for the count below: "Connecting
    // to server...." and the address bring dots of their own, which would be added to the four of
    // the loop.
    loop.erase(at, message.size());
  }
  // Anything left besides dots and line ends is output that the list above does not know, and it
  // fails here before the dots are counted.
  EXPECT_EQ(loop.find_first_not_of(".\n"), std::string::npos) << "[" << loop << "]\n" << r.out;
  EXPECT_EQ(std::count(loop.begin(), loop.end(), '.'), 4) << r.out;
}
