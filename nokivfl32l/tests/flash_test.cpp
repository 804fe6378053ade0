// The flash road end to end: the built flasher, the stand-in libipmi.so.1 and
// libqzhipm.so.9, the simulated controller's flash service, the fake modprobe,
// device finder and driver package, and the sleep recorder.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <sstream>

namespace {

// Image 2.20.7 in two blocks for the default controller (2.10 build 15).
kivsim::ImagePlan image() {
  kivsim::ImagePlan plan;
  // 131072 bytes, 20000h. The flasher uploads half an erase block at a time, so with the default
  // 64 KiB erase block this makes four upload blocks of 32 KiB.
  plan.size = 2 * 65536;
  plan.build = 7;
  return plan;
}

// The waits in microseconds, in the order the sleep recorder wrote them. The number is what
// follows the first '=' of a journal line; a line without digits there would make stoull throw and
// fail the test.
std::vector<unsigned long long> sleeps(FlasherEnv& env) {
  std::vector<unsigned long long> v;
  for (const std::string& l : env.lines("sleep us=")) v.push_back(std::stoull(l.substr(l.find('=') + 1)));
  return v;
}

unsigned long long totalSleep(FlasherEnv& env) {
  auto v = sleeps(env);
  // The 0ull matters: accumulate sums in the type of its start value, and a plain 0 would add the
  // microseconds up in an int.
  return std::accumulate(v.begin(), v.end(), 0ull);
}

// Every session that opened was closed.
void expectSessionsClosed(FlasherEnv& env, const std::string& name) {
  // Opens that failed are not counted, so a run that tried several devices still needs exactly one
  // close per session it obtained.
  size_t opened = env.count("ipmi LIBIPMI_Create_IPMI20_Session ret=0 cc=00");
  EXPECT_EQ(env.count("ipmi LIBIPMI_CloseSession ret=0"), opened) << name;
  // The controller's own view backs up the count. The value is empty if no session was ever
  // recorded.
  std::string open = env.get("ipmi.session");
  EXPECT_TRUE(open == "" || open == "0") << name << ": session " << open << " still open";
}

// The first line of a -noxml run. Being a std::string, it can be joined to the literals that
// follow it in the expected texts.
const std::string kBanner = "Nokiv6 Firmware Upgrade Utility\n";

// n environments of their own, each with the image, for cases run side by side.
std::vector<std::unique_ptr<FlasherEnv>> imageEnvs(size_t n) {
  // Pointers keep each environment at its address while the vector grows. Runs side by side need
  // separate environments, because the image, the journal and the controller's state would
  // otherwise mix.
  std::vector<std::unique_ptr<FlasherEnv>> envs;
  for (size_t i = 0; i < n; ++i) {
    envs.push_back(std::make_unique<FlasherEnv>());
    envs.back()->image("firmimg.vyt", image());
  }
  return envs;
}

}  // namespace

TEST(FlashRoad, UpdateWithTextOutput) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  RunResult r = env.run({"-noxml", "-f", "-i=firmimg.vyt"});
  // An assertion, since the transcript, waits and journal below mean nothing after a failed
  // update.
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The whole screen output, with \r where a progress line is overwritten in place. Four upload
  // blocks give the steps of 25 percent. The versions are printed twice, before the flash and
  // after the restart, when the current version must equal the image's.
  const std::string expected = kBanner +
                               "\nChecking Firmware Version\n"
                               "\nNokiv6 Version (current) :\t2.10 BUILD 15"
                               "\nImage  Version           :\t2.20 BUILD 7\n"
                               "\nForce Flash Nokiv6 ...."
                               "\nDetecting USB Device ... \rDetecting USB Device ... OK\n"
                               "Copy File Status : 0 Percent   \rCopy File Status : 25 Percent   \r"
                               "Copy File Status : 50 Percent   \rCopy File Status : 75 Percent   \r"
                               "Copy File Status : 100 Percent\n"
                               "Uploading Firmware Image OK\n\n"
                               "Firmware Update Status : 50% done\r"
                               "Firmware Update Status : 100 Percent\n\nChecking New Firmware Version\n"
                               "\nNokiv6 Version (current) :\t2.20 BUILD 7"
                               "\nImage  Version           :\t2.20 BUILD 7\n"
                               "\nFirmware Updated Successfully\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  // The fixed waits: 20 s, modprobe, 20 s, the device finder; one poll second;
  // 240 one-second steps for the restart.
  std::vector<unsigned long long> s = sleeps(env);
  ASSERT_EQ(s.size(), 2u + 1u + 240u);
  EXPECT_EQ(s[0], 20000000ull);
  EXPECT_EQ(s[1], 20000000ull);
  // 20 + 20 + 1 + 240 seconds.
  EXPECT_EQ(totalSleep(env), 281000000ull);
  std::string j = env.journal();
  // A missing entry gives npos, the largest size_t, which would satisfy the "less than" for the
  // device finder. Hence both are checked for presence before their order.
  size_t modprobe = j.find("modprobe sg\n"), finddev = j.find("finddev -q scsidev cwd=" + env.work() + "\n");
  EXPECT_NE(modprobe, std::string::npos);
  EXPECT_NE(finddev, std::string::npos);
  EXPECT_LT(modprobe, finddev);
  EXPECT_EQ(env.count("ipmi LIBIPMI_HL_AMIUpgradeBlock"), 4u);
  // Offsets are hexadecimal. The blocks start at 0, 8000, 10000 and 18000, and the one that
  // completes a 64 KiB erase block carries last=1; the block at 10000 opens the second erase block
  // and does not.
  EXPECT_EQ(env.count("ipmi LIBIPMI_HL_AMIUpgradeBlock ret=0 cc=00 offset=8000 last=1"), 1u);
  EXPECT_EQ(env.count("ipmi LIBIPMI_HL_AMIUpgradeBlock ret=0 cc=00 offset=10000 last=0"), 1u);
  // The reset command belongs to certain failures; after a successful update the flasher just
  // waits for the controller to return.
  EXPECT_EQ(env.count("ipmi IPMICMD_AMIResetCard"), 0u);
  EXPECT_EQ(env.count("refused"), 0u) << j;
  EXPECT_EQ(env.get("flash.last_check"), "ok");
  // Without -nopresconfig and -upuboot the configuration is kept and the boot loader left alone.
  // OptionsReachTheController checks the opposite pair.
  EXPECT_EQ(env.get("flash.retain_config"), "1");
  EXPECT_EQ(env.get("flash.update_uboot"), "0");
  expectSessionsClosed(env, "update");

  // A later process reports the new version, as text and as XML.
  RunResult rev = env.run({"-r"});
  EXPECT_EQ(rev.out,
            "Flash Firmware Major Revision = 02\nFlash Firmware Minor Revision = 20\n"
            "Flash Build Number            = 7\n"
            "Data File Firmware Major Revision = 2\nData File Firmware Minor Revision = 20\n");
  RunResult xml = env.run({"-xml"});
  EXPECT_NE(xml.out.find("version=\"2.20\" display=\"Nokiv\"/>"), std::string::npos) << xml.out;
  // Not newer any more: without -f nothing is flashed.
  RunResult again = env.run({"-noxml"});
  EXPECT_EQ(again.status, 13);
}

TEST(FlashRoad, UpdateWithXmlOutputAndLog) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  // No -noxml, so the result is a document. The debug lines surround it, which is why it is
  // searched for instead of compared with the whole output.
  RunResult r = env.run({"-l=run.log", "-orvodebug"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SVMExecution lang=\"en\">\n"
      "<Device componentID=\"0\" display=\"Nokiv\">\n"
      "\t<Application componentType=\"FRMW\" version=\"2.20\" display=\"Nokiv\">\n"
      "<Package version=\"4.01\"/>\n\t<SPStatus result=\"true\">\n\t<Message id=\"0\">Update Successful</Message>\n"
      "</SPStatus>\n</Application>\n</Device>\n<RebootRequired>0</RebootRequired>\n</SVMExecution>\n";
  std::string log = env.readFile("run.log");
  EXPECT_NE(r.out.find(doc), std::string::npos);
  EXPECT_NE(log.find(doc), std::string::npos);
  // Debug lines go to both; the restart countdown only to the screen.
  for (const char* line : {"Before Init Flash Command is Issued\n", "Erase Block Size        = 0x00010000\n",
                           "Current Image Name      = nokiv6\n", "Firmware Update Successful\n",
                           "Exit Upload Image command is Successful. That means Uploaded image is good\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // The countdown runs from 239 down to 00, one line for each of the 240 one-second waits, padded
  // to two digits at the end.
  EXPECT_NE(r.out.find("Waiting for Vyt to be up and running. Wait Left in Seconds 239\r"), std::string::npos);
  EXPECT_NE(r.out.find("Wait Left in Seconds 00\r"), std::string::npos);
  EXPECT_EQ(log.find("Wait Left"), std::string::npos);
  EXPECT_EQ(r.out.find("Copy File Status"), std::string::npos) << "no -noxml texts";
}

// Each way the flash road can end, with the exit status and text of its
// result, whether the controller was reset, and the sessions closed.
TEST(FlashRoad, FailureTable) {
  // The last number of a fault is how many calls it hits: attaching has three tries and a block
  // four, so the counts just below and at those limits separate success from failure. An erase
  // block of 1 has a half of 0. For C000h the half is 6000h, 24576 bytes, and 131072 leaves a
  // remainder of 8192, so the image does not fit; for 8000h the half is 16384 and it divides
  // evenly.
  struct Case {
    const char* name;
    std::function<void(FlasherEnv&)> setup;
    int status;
    const char* text;  // the -noxml text after the result
    // One for the failures from Init Flash up to Exit Flash. Zero before that stage, and zero
    // again from Start Firmware Update on, where a reset would hit a controller that may already
    // be writing its flash.
    size_t resets;
  } cases[] = {
      {"attach fails three times", [](FlasherEnv& e) { e.fault("raw 2E 19 - cc C1 3"); }, 10,
       "Firmware Update Failed\nUnable to Attach Virtual Media", 0},
      {"attach fails twice", [](FlasherEnv& e) { e.fault("raw 2E 19 - cc C1 2"); }, 0,
       "\nFirmware Updated Successfully\n", 0},
      {"Init Flash completion code", [](FlasherEnv& e) { e.fault("typed 3C 02 - cc C0 1"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"Init Flash time-out", [](FlasherEnv& e) { e.fault("typed 3C 02 - timeout 0 1"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"block corrupt three times then good", [](FlasherEnv& e) { e.fault("typed 3C 03 - cc 80 3"); }, 0,
       "\nFirmware Updated Successfully\n", 0},
      {"block corrupt four times", [](FlasherEnv& e) { e.fault("typed 3C 03 - cc 80 4"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"erase block 0", [](FlasherEnv& e) { e.set("flash.erase_block", "0"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"erase block 1", [](FlasherEnv& e) { e.set("flash.erase_block", "1"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"erase block above 64 KiB", [](FlasherEnv& e) { e.set("flash.erase_block", "10002"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"image not a multiple of half an erase block", [](FlasherEnv& e) { e.set("flash.erase_block", "C000"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"erase block 32 KiB", [](FlasherEnv& e) { e.set("flash.erase_block", "8000"); }, 0,
       "\nFirmware Updated Successfully\n", 0},
      {"Exit Flash D6h", [](FlasherEnv& e) { e.fault("typed 3C 04 - cc D6 1"); }, 15,
       "Firmware Update Failed\nFirmware Update Failed due to hardware incompatibility\n", 1},
      {"Exit Flash other code", [](FlasherEnv& e) { e.fault("typed 3C 04 - cc 81 1"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"Exit Flash time-out", [](FlasherEnv& e) { e.fault("typed 3C 04 - timeout 0 1"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 1},
      {"Start Firmware Update fails", [](FlasherEnv& e) { e.fault("typed 3C 05 - cc C0 1"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 0},
      {"status fails three times", [](FlasherEnv& e) { e.fault("typed 3C 06 - cc C3 3"); }, 0,
       "\nFirmware Updated Successfully\n", 0},
      {"status time-out, not updated", [](FlasherEnv& e) { e.set("flash.complete_after", "1000"); }, 4,
       "Firmware Update Failed\nFirmware Update Failed\n", 0},
      {"status time-out, updated",
       [](FlasherEnv& e) {
         // The value is hexadecimal, 4096 polls, far more than the 180 the flasher makes, so the
         // completion is not seen.
         e.set("flash.complete_after", "1000");
         // The new firmware is in place all the same. The version read after the waiting time
         // decides, so this time-out ends as a success, unlike the row before it.
         e.set("flash.apply_at_start", "1");
       },
       0, "\nFirmware Updated Successfully\n", 0},
      {"controller back on its old firmware", [](FlasherEnv& e) { e.set("flash.keep_version", "1"); }, 3,
       "Firmware Update Failed\nRevision Check Failed\n", 0},
      {"controller not back", [](FlasherEnv& e) { e.set("flash.gone_after_update", "1"); }, 9,
       "Firmware Update Failed\nNo Devices found\n", 0},
      {"no session on any candidate",
       [](FlasherEnv& e) {
         // The candidates end at sg19, so sg20 lies one past the last, and the finder's sgX does
         // not match it either.
         e.set("usb.device", "sg20");
         e.set("finddev.write", "sgX");
       },
       9, "Firmware Update Failed\nNo Devices found\n", 0},
  };
  // Each case in an environment of its own, the runs side by side.
  const auto envs = imageEnvs(std::size(cases));
  for (size_t i = 0; i < envs.size(); ++i) cases[i].setup(*envs[i]);
  // The results are read by the same index as the environments and the cases, so the three must
  // keep one order.
  const std::vector<RunResult> results = runSideBySide(envs, {"-noxml", "-f"});
  for (size_t i = 0; i < envs.size(); ++i) {
    const Case& c = cases[i];
    FlasherEnv& env = *envs[i];
    const RunResult& r = results[i];
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    std::string tail = c.text;
    // The minimum keeps the subtraction from wrapping when the output is shorter than the expected
    // ending: with 10 characters of output and an ending of 40, 10 - 10 = 0 and the whole output
    // is compared, so the test fails with a message instead of an exception from substr.
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), tail.size())), tail) << c.name << "\n" << r.out;
    EXPECT_EQ(env.count("ipmi IPMICMD_AMIResetCard"), c.resets) << c.name;
    EXPECT_EQ(env.count("refused"), 0u) << c.name << env.journal();
    // Run for the failing cases too: a session opened before the failure has to be closed on the
    // way out.
    expectSessionsClosed(env, c.name);
  }
}

TEST(FlashRoad, BlocksAndRetries) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  // Three corrupt answers use up the retries but leave the fourth try to succeed.
  env.fault("typed 3C 03 - cc 80 3");
  env.set("flash.erase_block", "8000");
  RunResult r = env.run({"-noxml", "-f"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Half of a 32 KiB erase block per upload block: eight blocks, each second
  // one closing a sector; the first went out four times.
  EXPECT_EQ(env.count("ipmi LIBIPMI_HL_AMIUpgradeBlock"), 8u + 3u);
  EXPECT_EQ(env.count("offset=0 last=0"), 4u);
  EXPECT_EQ(env.count("offset=4000 last=1"), 1u);
  // The eighth block starts at 7 times 4000h, which is 1C000h, and closes the last sector.
  EXPECT_EQ(env.count("offset=1C000 last=1"), 1u);
  EXPECT_EQ(env.get("flash.last_check"), "ok");
}

TEST(FlashRoad, StatusTimeOutPollsOneHundredEightyTimes) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  env.set("flash.complete_after", "3E8");  // 1000 polls
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(env.count("ipmi IPMICMD_AMIGetFirmwareUpdateStatus"), 180u);
  // The simulated controller reports its progress as polls made out of polls needed: 180 of 1000
  // is 18 percent. The version check follows even though completion was never reported.
  EXPECT_NE(r.out.find("Firmware Update Status : 18% done\r\nChecking New Firmware Version\n"), std::string::npos)
      << r.out.substr(r.out.size() - 300);
  // The 240 seconds for the restart are spent after a status time-out as well.
  EXPECT_EQ(totalSleep(env), (40ull + 180 + 240) * 1000000ull);
}

TEST(FlashRoad, StatusFailuresWaitHalfASecond) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  env.fault("typed 3C 06 - timeout 0 2");
  // The first poll that is answered reports completion, so no one-second wait between polls is
  // added.
  env.set("flash.complete_after", "1");
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 0);
  std::vector<unsigned long long> s = sleeps(env);
  EXPECT_EQ(std::count(s.begin(), s.end(), 500000ull), 2);
  // The middle second is the two half-second waits together. The sum leaves no room for another
  // wait.
  EXPECT_EQ(totalSleep(env), 40000000ull + 1000000ull + 240000000ull);
}

TEST(FlashRoad, SessionOnRetry) {
  // Retry n opens sg(n-1), so retry 1 is sg0 and retry 20, the last, is sg19. The rows take both
  // ends and the step from one digit to two.
  struct Case {
    int retry;  // 0: the device finder's file works
    std::string device;
  } cases[] = {{1, "sg0"}, {5, "sg4"}, {10, "sg9"}, {11, "sg10"}, {20, "sg19"}};
  // Each case in an environment of its own, the runs side by side.
  const auto envs = imageEnvs(std::size(cases));
  for (size_t i = 0; i < envs.size(); ++i) {
    envs[i]->set("usb.device", cases[i].device);
    envs[i]->set("finddev.write", "sgX");  // the device finder names the wrong device
  }
  const std::vector<RunResult> results = runSideBySide(envs, {"-noxml", "-f", "-orvodebug"});
  for (size_t i = 0; i < envs.size(); ++i) {
    const Case& c = cases[i];
    FlasherEnv& env = *envs[i];
    const RunResult& r = results[i];
    EXPECT_EQ(r.status, 0) << c.device << r.out << r.err;
    std::vector<std::string> opens = env.lines("ipmi LIBIPMI_Create_IPMI20_Session");
    // The first open uses the name the device finder wrote; the retries come on top. It is an
    // assertion because the first and last entries are read next.
    ASSERT_EQ(opens.size(), size_t(c.retry) + 1) << c.device;
    EXPECT_NE(opens[0].find("device=sgX"), std::string::npos);
    EXPECT_NE(opens.back().find("ret=0 cc=00 device=" + c.device), std::string::npos) << opens.back();
    EXPECT_NE(r.out.find("established USB Session successfully\n"), std::string::npos);
    // The flasher writes each candidate into the device file before trying it, so the file ends up
    // holding the one that worked.
    EXPECT_EQ(env.readFile("scsidev"), c.device + "\n");
    struct stat st;
    ASSERT_EQ(stat((env.work() + "/scsidev").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits along with setuid, setgid and
    // sticky. The file must be readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << c.device;
  }
}

TEST(FlashRoad, NoSessionAfterTwentyRetries) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  env.set("usb.device", "sg20");
  env.set("finddev.write", "sgX");
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 9);
  std::vector<std::string> opens = env.lines("ipmi LIBIPMI_Create_IPMI20_Session");
  // One open with the finder's name and twenty retries. Index 20 is therefore the last retry,
  // sg19.
  ASSERT_EQ(opens.size(), 21u);
  EXPECT_NE(opens[20].find("device=sg19"), std::string::npos);
  // Without a session the flash sequence must not begin.
  EXPECT_EQ(env.count("ipmi IPMICMD_AMIInitFlash"), 0u);
}

TEST(FlashRoad, DeviceFileIsNeverFollowedThroughALink) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  // With the finder writing nothing, the link made below is still in place when the flasher has to
  // write the device file for its first retry.
  env.set("finddev.write", "");  // the finder writes nothing
  std::string victim = env.dir() + "/victim";
  {
    FILE* f = std::fopen(victim.c_str(), "w");
    std::fputs("keep\n", f);
    std::fclose(f);
  }
  // The target lies outside the working folder and exists, so a write through the link would
  // succeed and show up in its contents.
  ASSERT_EQ(symlink(victim.c_str(), (env.work() + "/scsidev").c_str()), 0);
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err, "File scsidev could not be opened\n");
  EXPECT_EQ(env.readFile(victim), "keep\n");
  // The one open comes before the device file is rewritten. The refusal to write through the link
  // then ends the retries instead of moving on to the next candidate.
  EXPECT_EQ(env.count("ipmi LIBIPMI_Create_IPMI20_Session"), 1u);
}

TEST(FlashRoad, HelpersComeFromTheProgramFolder) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  // A device finder in the working folder is never run.
  std::string trap = env.work() + "/finddev.sh";
  {
    FILE* f = std::fopen(trap.c_str(), "w");
    std::fputs("#!/bin/sh\necho sg7 > scsidev\ntouch trap-ran\n", f);
    std::fclose(f);
  }
  // It must be executable; otherwise its not running would prove nothing.
  chmod(trap.c_str(), 0755);
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 0);
  // A non-zero result means the marker does not exist.
  EXPECT_NE(access((env.work() + "/trap-ran").c_str(), F_OK), 0);
  EXPECT_EQ(env.count("finddev -q scsidev"), 1u);
}

TEST(FlashRoad, OptionsReachTheController) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  // The second argument is the standard input: the newline is the Enter key that -prompt waits
  // for.
  RunResult r = env.run({"-noxml", "-f", "-nopresconfig", "-upuboot", "-prompt"}, "\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(env.get("flash.retain_config"), "0");
  EXPECT_EQ(env.get("flash.update_uboot"), "1");
  // Both options have to arrive in one and the same command.
  EXPECT_EQ(env.count("retain=0 uboot=1"), 1u);
  // The question comes before the USB device is looked for, so nothing has been done to the
  // controller's flash while the user decides.
  EXPECT_NE(r.out.find("Hit Enter Key to start the Flash Update\n\nDetecting USB Device"), std::string::npos) << r.out;
}

TEST(FlashRoad, ControllerTextsArePrintedWithinTheirFields) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  // Every field full, without an end: 16 bytes of 44h ('D'), 60 and 30 of 55h ('U').
  env.set("flash.image_name", std::string(32, '4'));
  env.set("flash.status_text", std::string(120, '5'));
  env.set("flash.progress_text", std::string(60, '5'));
  RunResult r = env.run({"-noxml", "-f", "-orvodebug"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Current Image Name      = " + std::string(16, 'D') + "\n"), std::string::npos) << r.out;
  // The debug line shows the status text and the progress text with one space between them. A read
  // past the end of the first field would run into the U's of the second and lengthen the row.
  EXPECT_NE(r.out.find("\n" + std::string(60, 'U') + " " + std::string(30, 'U') + "\r"), std::string::npos);
  EXPECT_NE(r.out.find("Firmware Update Status : " + std::string(30, 'U') + "\r"), std::string::npos);
}

// With -tloop the flasher starts over after each update: it is stopped once
// the controller has seen two whole updates, and it was still running then.
TEST(FlashRoad, LoopsUntilStopped) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  // The controller's counter is hexadecimal, and empty until the first update is done, which stoul
  // would reject with an exception.
  auto updates = [&] {
    const std::string n = env.get("flash.updates");
    return n.empty() ? 0ul : std::stoul(n, nullptr, 16);
  };
  const std::string attach = "raw type=11 rssa=20 chan=0 reqlen=2 rsplen=3 netfn=2E cmd=19";
  // The condition is checked while the flasher runs, and the program is stopped once it holds. The
  // killed flag thus shows that the loop had not ended by itself after two updates.
  RunResult r = env.runUntil({"-noxml", "-f", "-tloop"}, [&] { return updates() >= 2; });
  EXPECT_TRUE(r.killed) << r.out << r.err;
  EXPECT_GE(updates(), 2ul);
  EXPECT_GE(env.count("ipmi IPMICMD_AMIInitFlash"), 2u);
  // Each round starts from the beginning, so the virtual media is attached again and not carried
  // over from the previous update.
  EXPECT_GE(env.count(attach), 2u);
}

TEST(FlashRoad, FailureDocumentForAttach) {
  FlasherEnv env;
  env.image("firmimg.vyt", image());
  env.fault("raw 2E 19 - cc C1 3");
  RunResult r = env.run({"-f"});
  EXPECT_EQ(r.status, 10);
  EXPECT_EQ(r.out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SVMExecution lang=\"en\">\n"
            "<Device componentID=\"0\" display=\"Nokiv\">\n"
            "\t<Application componentType=\"FRMW\" version=\"2.10\" display=\"Nokiv\">\n"
            "<Package version=\"4.01\"/>\n\t<SPStatus result=\"false\">\n"
            "\t<Message id=\"10\">vMedia attach Failed on KCS Interface</Message>\n"
            "</SPStatus>\n</Application>\n</Device>\n<RebootRequired>0</RebootRequired>\n</SVMExecution>\n");
}

// ---- the host driver package when libqzhipm.so.9 is not installed ----

TEST(DriverPackage, InstalledOnceAndRemovedAtTheEnd) {
  // The library is absent but its installer is present, so the flasher has to install the package
  // before it can reach the controller.
  EnvOptions o;
  o.hostLibrary = false;
  o.driverPackage = true;
  FlasherEnv env(o);
  env.image("firmimg.vyt", image());
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 0) << r.out << env.journal();
  EXPECT_EQ(env.count("felmarinstall install cwd=" + env.bin() + "/kordi"), 1u);
  EXPECT_EQ(env.count("felmarinstall uninstall cwd=" + env.bin() + "/kordi"), 1u);
  // The installer runs in its own folder. The device file has a relative name, so finding it here
  // shows that the working folder was restored afterwards.
  EXPECT_EQ(env.readFile("scsidev"), "sg2\n") << "the working folder is the caller's again";
  // The uninstall took the library away again, leaving the host as it was found.
  EXPECT_NE(access((env.libDir() + "/libqzhipm.so.9").c_str(), F_OK), 0);
  std::string j = env.journal();
  EXPECT_LT(j.find("felmarinstall install"), j.find("load libqzhipm.so.9"));
  // The search from the end finds the last unload: the package may be removed only once the
  // library is no longer loaded.
  EXPECT_GT(j.find("felmarinstall uninstall"), j.rfind("unload"));
}

TEST(DriverPackage, MissingOrFailingPackage) {
  // First half: neither the library nor a package to install it from, which ends as "no device"
  // without an installer being started.
  EnvOptions o;
  o.hostLibrary = false;
  FlasherEnv env(o);
  env.image("firmimg.vyt", image());
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(env.count("felmarinstall"), 0u);

  // The options object is reused, so the host library is still missing; now the package exists but
  // its installation fails.
  o.driverPackage = true;
  FlasherEnv failing(o);
  failing.image("firmimg.vyt", image());
  failing.set("kordi.install_fails", "1");
  // -r takes precedence over -f: the run prints revisions and flashes nothing. The controller's
  // lines are missing, the data file's are still printed, and the status is 0.
  RunResult f = failing.run({"-noxml", "-f", "-r"});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.out, kBanner + "Data File Firmware Major Revision = 2\nData File Firmware Minor Revision = 20\n")
      << "the controller could not be asked";
  EXPECT_EQ(failing.count("felmarinstall install"), 3u + 3u);
  // Nothing was installed, so there is nothing to remove.
  EXPECT_EQ(failing.count("felmarinstall uninstall"), 0u);
}

TEST(DriverPackage, LibraryWithoutTheCommandEntryPoint) {
  EnvOptions o;
  // The library can be loaded but lacks the function that sends commands, so no request gets as
  // far as the controller.
  o.hostLibraryFolder = "qzhipm-no-alert-command";  // lacks QZHIPMCommand
  o.driverPackage = true;
  FlasherEnv env(o);
  env.image("firmimg.vyt", image());
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(env.count("load libqzhipm.so.9"), 3u) << "loaded for each of the three tries";
  EXPECT_EQ(env.count("raw "), 0u);
  // Whether to install depends on the library failing to load, not on a function being absent from
  // it.
  EXPECT_EQ(env.count("felmarinstall"), 0u) << "the library loaded: no install";
}

// The image is replaced on disk after its checks and before the upload (the
// fake modprobe runs a hook in between): by a rename, and rewritten in place.
// The replacement alone is refused (wrong model); the flashed bytes must be
// the checked ones, so the controller ends on the checked 2.20 build 7.
TEST(ImageCopy, ReplacedImageIsNeverFlashed) {
  // The same size as the checked image, so the size cannot tell the two apart. The version 2.30
  // build 9 can: it would show in the controller's identity if these bytes were flashed.
  kivsim::ImagePlan other = image();
  other.minor = 30;
  other.build = 9;
  other.model = 0;  // supports no model
  {
    // The control run: even with -f the replacement is refused with 14, so a success below cannot
    // come from its having been checked and accepted.
    FlasherEnv env;
    env.image("firmimg.vyt", other);
    RunResult r = env.run({"-noxml", "-f"});
    ASSERT_EQ(r.status, 14) << "the replacement alone must be refused\n" << r.out;
  }
  struct Case {
    const char* name;
    const char* command;  // run in the working folder
  } cases[] = {
      {"renamed over", "mv -f next.vyt firmimg.vyt"},
      {"rewritten in place", "cat next.vyt >firmimg.vyt"},
  };
  for (const Case& c : cases) {
    FlasherEnv env;
    env.image("firmimg.vyt", image());
    // Placed in the same folder, so that mv is a plain rename and brings the file's own inode
    // along.
    env.image("next.vyt", other);
    std::string replacement = env.readFile("next.vyt");
    struct stat before;
    ASSERT_EQ(stat((env.work() + "/firmimg.vyt").c_str(), &before), 0);
    std::string hook = env.dir() + "/swap.sh";
    {
      // The block closes the script, which writes it out in full before the fake modprobe runs it.
      std::ofstream script(hook);
      script << "#!/bin/sh\ncd '" << env.work() << "' && " << c.command << "\n";
    }
    ASSERT_EQ(chmod(hook.c_str(), 0755), 0);
    env.set("modprobe.hook", hook);
    RunResult r = env.run({"-noxml", "-f"});
    // The swap happened, in the way the case names.
    ASSERT_EQ(env.readFile("firmimg.vyt"), replacement) << c.name;
    struct stat after;
    ASSERT_EQ(stat((env.work() + "/firmimg.vyt").c_str(), &after), 0);
    // Writing in place keeps the inode and the rename changes it, so the two cases really exercise
    // different ways of replacing the file: one would defeat a reopened path, the other also a
    // descriptor kept open.
    EXPECT_EQ(after.st_ino == before.st_ino, std::string(c.name) == "rewritten in place") << c.name;
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("\nFirmware Updated Successfully\n"), std::string::npos) << c.name << r.out;
    EXPECT_EQ(env.get("flash.last_check"), "ok") << c.name;
    // Hexadecimal for 131072 bytes.
    EXPECT_EQ(env.get("flash.image_size"), "20000") << c.name;
    // 30 here would mean that the replacement had been flashed.
    EXPECT_EQ(env.get("id.fw_minor"), "20") << c.name;
    EXPECT_EQ(env.get("id.fw_build"), "7") << c.name;
  }
}

// Only a regular file is an image: a folder, a FIFO without a writer and a
// device are refused at once as an image file error.
TEST(ImageCopy, OnlyRegularFilesAreImages) {
  struct Case {
    const char* name;
    // Creates the object in the environment's folder where one is needed and returns its path. An
    // empty string reports that it could not be created.
    std::function<std::string(FlasherEnv&)> make;  // the -i value
  } cases[] = {
      {"folder",
       [](FlasherEnv& e) {
         std::string p = e.work() + "/dir.vyt";
         // Both returns give a std::string, because a lambda without a stated return type needs
         // them to agree.
         if (mkdir(p.c_str(), 0755) != 0) return std::string();
         return p;
       }},
      {"FIFO without a writer",
       [](FlasherEnv& e) {
         // A plain blocking open for reading would wait on this FIFO until a writer appears, which
         // would hang the program.
         std::string p = e.work() + "/fifo.vyt";
         if (mkfifo(p.c_str(), 0600) != 0) return std::string();
         return p;
       }},
      {"device", [](FlasherEnv&) { return std::string("/dev/zero"); }},
      {"missing", [](FlasherEnv& e) { return e.work() + "/none.vyt"; }},
  };
  for (const Case& c : cases) {
    FlasherEnv env;
    std::string path = c.make(env);
    // An empty path would turn the run into a test of an empty -i value, so a failed setup stops
    // here.
    ASSERT_NE(path, "") << c.name;
    // The last argument limits the running time, so a program that blocks on the FIFO or reads the
    // endless device is stopped and reported by the next check instead of holding up the tests.
    RunResult r = env.run({"-noxml", "-f", "-i=" + path}, "", 20);
    EXPECT_FALSE(r.killed) << c.name << " did not end";
    // The same status as for a missing image, which the last row confirms.
    EXPECT_EQ(r.status, 6) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(env.count("LIBIPMI_HL_AMIUpgradeBlock"), 0u) << c.name;
  }
}
