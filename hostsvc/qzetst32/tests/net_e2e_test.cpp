// The network and OS shutdown wrappers end to end against the support
// stand-in's network fixture file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "hostsvc/qzetst32/tests/qzetst_fixture.h"

using namespace hostsvc_test;
using qzetst_test::kTool;

namespace {

// Feeds the tool's address, host name and shutdown commands from files in sim and compares exit
// code and standard output with exact texts. SetUp writes the network fixture, the table of cases
// runs against it unchanged, and the later steps switch to shutdown files and finally replace the
// fixture. The order matters, because shutdown.log has to be still empty after the table and then
// collects one line per accepted shutdown.
class NetTests : public qzetst_test::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Three addresses, two IPv4 and one IPv6 in mixed order: the expected counts 3, 1 and 2 and
    // the numbering in the table follow from these lines.
    WriteFile(dir_ / "sim/net.txt",
              "hostname=node7\ndnssuffix=lab.example\naddr=ipv4 192.0.2.10\n"
              "addr=ipv6 2001:db8::10\naddr=ipv4 198.51.100.4\n");
  }
};

TEST_F(NetTests, WrappersAgainstTheFixture) {
  struct Case {
    // The command words as handed to the tool; the last one labels a failed check.
    std::vector<std::string> words;
    int exitCode;
    // The complete standard output, so an added or missing line fails the case. Standard error is
    // not compared.
    std::string out;
  };
  const Case cases[] = {
      {{"command=smgetinetaddrlist"},
       0,
       "Inet Addr count: 3\nInet Addr 1: IPv4: 192.0.2.10\nInet Addr 2: IPv6: 2001:db8::10\n"
       "Inet Addr 3: IPv4: 198.51.100.4\n"},
      {{"command=smgetinetaddrlist", "addrtype=ipv6"}, 0, "Inet Addr count: 1\nInet Addr 1: IPv6: 2001:db8::10\n"},
      {{"command=smgetinetaddrlist", "addrtype=IPv4"}, 2, "Error! invalid addrtype value: 'IPv4'\n"},
      {{"command=smgetinetaddrlist", "count=1"},
       16,
       "Error! SMGetINetAddrStrList failed: status: 16\nCount required: 3\n"},
      {{"command=smgetinetaddrlist", "count=4294967295"}, 272 % 256, ""},
      {{"command=smgetipaddrlist"}, 0, "IP Addr count: 2\nIP Addr 1: 192.0.2.10\nIP Addr 2: 198.51.100.4\n"},
      {{"command=smgetipaddrlist", "count=1"}, 16, "Error! SMGetIPAddrStrList failed: status: 16\nCount required: 2\n"},
      {{"command=smgetipaddrlist", "count=4294967295"}, 272 % 256, ""},
      {{"command=smgetiphostname"}, 0, "Host name: 'node7'\n"},
      {{"command=smgetiphostname", "bufsize=3"}, 16, "Error! SMGetIPHostName failed: status: 16\n"},
      {{"command=smgetdnssuffixname"}, 0, "DNS suffix: 'lab.example'\n"},
      {{"command=smgetdnssuffixname", "bufsize=1"},
       16,
       "Error! SMGetDNSSuffixName failed: status: 16\nBuffer size required: 12\n"},
      {{"command=smucs2getiphostname"}, 0, "Host name:\n6E 00 6F 00 64 00 65 00 37 00 00 00\n"},
      {{"command=smucs2getiphostname", "bufsize=4"}, 16, "Error! SMUCS2GetIPHostName failed: status: 16\n"},
      {{"command=sminetaddrutf8tonet", "addrtype=ipv6", "addr=2001:db8::1"},
       0,
       "IPv6 addr:\n20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01\n"},
      {{"command=sminetaddrutf8tonet", "addrtype=ipv4", "addr=1.2.3.4", "bufsize=2"},
       16,
       "Error! SMInetAddrUTF8ToNetwork failed: status: 16\n"},
      {{"command=sminetaddrutf8tonet", "addrtype=unspec", "addr=1.2.3.4"},
       2,
       "Error! invalid addrtype value: 'unspec'\n"},
      {{"command=sminetaddrutf8tonet", "addr=1.2.3.4"}, 2, "Error! addrtype parameter not specified\n"},
      {{"command=sminetaddrutf8tonet", "addrtype=ipv4"}, 2, "Error! addr parameter not specified\n"},
      {{"command=sminetaddrnettoutf8", "addrtype=ipv6", "addr=01020304"},
       2,
       "Error! addr value should be 32 hex characters\n"},
      {{"command=sminetaddrnettoutf8", "addrtype=ipv4", "addr="}, 2, "Error! addr value not specified\n"},
      {{"command=sminetaddrnettoutf8", "addrtype=ipv4", "addr=0A000001"}, 0, "IPv4 addr: '10.0.0.1'\n"},
      {{"command=smipaddrnettoascii", "addr=0102030"}, 2, "Error! addr value should be 8 hex characters\n"},
      {{"command=smipaddrnettoascii", "addr=01020304"}, 0, "IP addr: '1.2.3.4'\n"},
      {{"command=smipaddrnettoascii", "addr=01020304", "bufsize=4"},
       16,
       "Error! SMIPAddrNetworkToASCII failed: status: 16\nBuffer size required: 8\n"},
      {{"command=smipaddrnettoascii", "addr=zz020304"}, 2, "Error! SMXLTUTF8ToTypeValue failed: status: 2\n"},
      {{"command=smipaddrasciitonet", "addr=10.1.2.3"}, 0, "IP addr:\n0A 01 02 03\n"},
      {{"command=smipaddrasciitonet", "addr=10.1.2"}, 2, "Error! SMIPAddrASCIIToNetwork failed: status: 2\n"},
      {{"command=smipaddrasciitonet"}, 2, "Error! addr parameter not specified\n"},
      {{"command=smosshutdown"}, 2, "Error! restartaftershutdown parameter not specified\n"},
      {{"command=smosshutdown", "restartaftershutdown=maybe"},
       2,
       "Error! restartaftershutdown parameter not specified\n"},
  };
  for (const Case& c : cases) {
    // Each case starts a new process, so nothing carries over from one to the next except files in
    // the folder.
    RunResult r = Run(c.words);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.words.back();
    EXPECT_EQ(r.out, c.out) << c.words.back();
  }
  // The shutdown is only recorded: force first, then restart.
  EXPECT_EQ(ReadFile(dir_ / "sim/shutdown.log"), "");
  // The empty log just checked shows that the two refused smosshutdown cases of the table never
  // got as far as a shutdown request.
  RunResult r = Run({"command=smosshutdown", "restartaftershutdown=true", "forceit=true"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "SMOSShutdown called successfully\n");
  Run({"command=smosshutdown", "restartaftershutdown=false"});
  // The second line is added after the first. Leaving out forceit gives 0, the same as false.
  EXPECT_EQ(ReadFile(dir_ / "sim/shutdown.log"), "1 1\n0 0\n");
  WriteFile(dir_ / "sim/shutdown.ini", "fail=1\n");
  r = Run({"command=smosshutdown", "restartaftershutdown=false"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.out, "Error! SMOSShutdown failed\n");
  // Without a host name nothing is printed by smgetipaddrlist.
  WriteFile(dir_ / "sim/net.txt", "hostname=" + std::string(80, 'h') + "\n");
  // The fixture now has an 80-character host name and no address lines. The status is 16 as in the
  // count=1 case, but here no error text reaches standard output.
  r = Run({"command=smgetipaddrlist"});
  EXPECT_EQ(r.exitCode, 16);
  EXPECT_EQ(r.out, "");
}

}  // namespace
