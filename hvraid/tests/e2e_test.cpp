// End to end: the test host dlopens the built library, binds its names and
// drives it against the simulated adapters, as an outside host does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/sem.h>
#include <unistd.h>
#include <sstream>
#include <string>

#include "common/testing/temp_dir.h"
#include "hvraid.h"

namespace {

// Tests the built library from outside by running a host program that loads it in a process of its
// own. run() passes the host a mode word with its arguments and collects the printed text and exit
// status; lineWith() then picks single lines, which are compared as exact text. The expected
// strings therefore depend on the host's print format as much as on the library. Tests that need a
// file tree create a temporary root, hand it to the host and remove it afterwards, while the lock
// test runs two hosts at the same time.
const std::string kHost = KIV_TEST_DIR "/hvraid_testhost";
const std::string kLib = KIV_LIB_DIR "/libhvraid.so";

struct Outcome {
  std::string out;
  // Stays -1 when the host could not be started, which no test accepts as success.
  int status = -1;
};

Outcome run(const std::string& args) {
  Outcome r;
  // The command goes through the shell, so arguments must need no quoting. Standard error is
  // merged in so that a loader error shows up in the failure message.
  FILE* p = ::popen((kHost + " " + kLib + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t k;
  while ((k = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, k);
  // pclose gives the wait status, which is 0 only for a normal exit with code 0; a crash of the
  // host is therefore a failure too.
  r.status = ::pclose(p);
  return r;
}

// Returns the first line that begins with start, or an empty string. Where one label is the
// beginning of another, the caller has to make the prefix specific enough.
std::string lineWith(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(start, 0) == 0) return line;
  return std::string();
}

TEST(EndToEnd, EveryExportedNameResolves) {
  Outcome r = run(std::string("bind ") + HVRAID_EXPORTS_FILE);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("missing 0"), std::string::npos) << r.out;
}

TEST(EndToEnd, VersionCountAndNormalisedRecords) {
  Outcome r = run("info");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(lineWith(r.out, "version"), "version 5.0.13.1079");
  EXPECT_EQ(lineWith(r.out, "count"), "count 2");
  EXPECT_EQ(lineWith(r.out, "getinfo"), "getinfo 0 2");
  // adapter 0: the 48xx node, 300 disks clamped to 128 in byte 90
  EXPECT_EQ(lineWith(r.out, "adapter 0"), "adapter 0 tag 1 pd90 128 pd104 300 transfer 4 features 00000000 b113 0");
  // adapter 1: the Console node after the foreign disk and the link; bit 22 implies bit 12 and byte 113 = 10
  EXPECT_EQ(lineWith(r.out, "adapter 1"), "adapter 1 tag 2 pd90 32 pd104 32 transfer 0 features 00401000 b113 10");
  std::string rec = lineWith(r.out, "record 0 ");
  EXPECT_EQ(rec.size(), std::string("record 0 ").size() + 608);
  EXPECT_EQ(lineWith(r.out, "link-opens"), "link-opens 0");
  EXPECT_EQ(lineWith(r.out, "foreign-opens"), "foreign-opens 1");
  // The trailing space keeps this from matching the open-fds-after line.
  EXPECT_EQ(lineWith(r.out, "open-fds "), "open-fds 2");
  EXPECT_EQ(lineWith(r.out, "open-fds-after"), "open-fds-after 0");
}

TEST(EndToEnd, BothPackageKindsThroughTheirConstructors) {
  Outcome r = run("packages");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(lineWith(r.out, "paged"),
            "paged check 0 status 0 count 16 total 3984 returned 16 sent 3984 cdb15 1 entry0 5a");
  EXPECT_EQ(lineWith(r.out, "fixed"), "fixed check 0 status 0 cdb2 ff returned 4 next ffff sent 992 entry0 6b");
  EXPECT_EQ(lineWith(r.out, "protocol-errors"), "protocol-errors 0");
}

TEST(EndToEnd, TwoProcessesShareTheNamedLock) {
  // The process id keeps test runs going on at the same time from sharing a lock.
  std::string name = "hvt" + std::to_string(::getpid()) + "_e2e";
  FILE* a = ::popen((kHost + " " + kLib + " lock " + name + " 400").c_str(), "r");
  ASSERT_NE(a, nullptr);
  char line[128] = {0};
  // Reading this line blocks until the first host reports that it holds the lock, so the second
  // one starts while the lock is taken.
  ASSERT_NE(std::fgets(line, sizeof line, a), nullptr);
  ASSERT_EQ(std::string(line).rfind("locked", 0), 0u) << line;
  // This returns when the second host has ended, which requires it to have got the lock. The
  // release line of the first host waits in the pipe until it is read below.
  Outcome b = run("lock " + name + " 0");
  ASSERT_NE(std::fgets(line, sizeof line, a), nullptr);
  ::pclose(a);
  long long released = std::atoll(line + std::strlen("released "));
  long long locked = std::atoll(lineWith(b.out, "locked").c_str() + std::strlen("locked "));
  // Mutual exclusion shows as order: the second host may not report the lock earlier than the
  // first reports its release.
  EXPECT_GE(locked, released) << b.out;
  std::string path = "/tmp/" + name;
  // A System V semaphore outlives its processes, so it is removed by hand. ftok needs the file to
  // exist, hence the file is deleted last.
  key_t k = ::ftok(path.c_str(), 'a');
  int id = k == -1 ? -1 : ::semget(k, 1, 0);
  if (id >= 0) ::semctl(id, 0, IPC_RMID);
  ::unlink(path.c_str());
}

TEST(EndToEnd, AdapterServicesWithBootDiskAndFilter) {
  kivtest::TempTemplate tmpl("hvt_e2e_XXXXXX");
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  std::string root = tmpl.str();
  // The device map lists another disk first and carries the boot UUID on naa.boot alone, so taking
  // the first line would pick the wrong boot disk.
  std::string setup = "mkdir -p " + root + "/sbin " + root + "/etc/havrest/cli && cd " + root +
                      " && printf '#!/bin/sh\\necho 5f3a-boot-uuid\\n' > sbin/esxcfg-info"
                      " && printf '#!/bin/sh\\necho \"naa.other:1 x other\"\\necho \"naa.boot:2 x 5f3a-boot-uuid\"\\n'"
                      " > sbin/esxcfg-scsidevs && chmod 755 sbin/* && printf '[Filter-]\\nType=1\\nVendor=e7d3\\n'"
                      " > etc/havrest/cli/hvcli.ini";
  ASSERT_EQ(std::system(setup.c_str()), 0);
  Outcome r = run("services " + root);
  // The tree is removed before the assertions, since a failing ASSERT leaves the test at once.
  std::system(("rm -rf " + root).c_str());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(lineWith(r.out, "bbu"), "bbu 0 4242");
  EXPECT_EQ(lineWith(r.out, "config"), "config 0 2");
  EXPECT_EQ(lineWith(r.out, "register"), "register 0 ffffffef");
  EXPECT_EQ(lineWith(r.out, "sensor"), "sensor 0");
  EXPECT_EQ(lineWith(r.out, "blocks"), "blocks 0 1 2048");
  EXPECT_EQ(lineWith(r.out, "pd "), "pd 0 5");
  // disk 4 is not in the adapter's RAID list (added with 0x01); disk 1 (port not
  // encrypting, configuration bit 0) and disk 3 (encrypting port, bits clear) get the mark
  EXPECT_EQ(lineWith(r.out, "raid"), "raid 0 1:08 3:08 5:00 6:00 4:01");
  EXPECT_EQ(lineWith(r.out, "boot"), "boot 159 0");
  EXPECT_EQ(lineWith(r.out, "timestamps"), "timestamps 1 0");
  EXPECT_EQ(lineWith(r.out, "ssd"), "ssd 0 1 2");
  EXPECT_EQ(lineWith(r.out, "filter"), "filter 1 1 0");
  EXPECT_EQ(lineWith(r.out, "protocol-errors"), "protocol-errors 0");
}

TEST(EndToEnd, EventsFlashAndLifecycle) {
  kivtest::TempTemplate tmpl("hvt_e2e_XXXXXX");
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  std::string root = tmpl.str();
  Outcome r = run("events-flash " + root);
  (void)!std::system(("rm -rf " + root).c_str());
  ASSERT_EQ(r.status, 0) << r.out;
  // ten queued, two filtered: three as rows, the other five as messages (count - 1 = 9 allowed)
  EXPECT_EQ(lineWith(r.out, "events"), "events 3 5 Physical disk 4 is plugged in");
  EXPECT_EQ(lineWith(r.out, "trailer"), "trailer 0 2 00ab");
  // As with open-fds, the space separates this label from selffail.
  EXPECT_EQ(lineWith(r.out, "self "), "self 0 1");
  EXPECT_EQ(lineWith(r.out, "spc4"), "spc4 0 1");
  EXPECT_EQ(lineWith(r.out, "selffail"), "selffail 1");
  EXPECT_EQ(lineWith(r.out, "hotplug"), "hotplug 2 0 3");
  EXPECT_EQ(lineWith(r.out, "reinit"), "reinit 3");
}

}  // namespace
