// The flasher end to end: the built program against the stand-in libraries,
// the simulated controller, the fake host programs and the sleep recorder.
#include "harness.h"

#include <gtest/gtest.h>

TEST(Flasher, UpdatesTheControllerAndLaterRunsSeeTheNewVersion) {
  FlasherEnv env;
  kivsim::ImageSpec spec;
  spec.major = 2;
  spec.minor = 20;
  spec.build = 7;
  spec.size = 2 * 65536;
  env.image("new.vyt", spec);
  RunResult r = env.run({"-noxml", "-f", "-i=new.vyt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err << env.journal();
  EXPECT_NE(r.out.find("\nFirmware Updated Successfully\n"), std::string::npos) << r.out;
  RunResult v = env.run({"-r", "-i=new.vyt"});
  EXPECT_EQ(v.status, 0);
  EXPECT_NE(v.out.find("Flash Firmware Major Revision = 02\nFlash Firmware Minor Revision = 20\n"
                       "Flash Build Number            = 7\n"),
            std::string::npos)
      << v.out;
}
