// The flasher's command line, usage texts, inventories and XML documents, run
// as the built program against the simulated controller.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compared byte for byte with the standard output, so padding, rules and the leading blank line
// all count. It differs from kUsageLog in two rows: the heading reads "Option 1", and the input
// row names both spellings, "-i, -input=argument".
const char kUsageScreen[] =
    "\n"
    "---------------------------------------------------------------------------------------\n"
    "    Option 1              |                         Description                        \n"
    "---------------------------------------------------------------------------------------\n"
    "    -f,-force             |        ForceFlash                                          \n"
    "---------------------------------------------------------------------------------------\n"
    "    -h,-help              |        Show command line options with descriptions.        \n"
    "---------------------------------------------------------------------------------------\n"
    "    -i, -input=argument   |        Argument is the name of alternate data file to use. \n"
    "---------------------------------------------------------------------------------------\n"
    "    -l, -logfile=argument |        Log all messages to file specified by argument.     \n"
    "---------------------------------------------------------------------------------------\n"
    "    -q, -quiet            |        Quiet mode. No Prompts. Display error messages ONLY.\n"
    "---------------------------------------------------------------------------------------\n"
    "    -r, -revision         |        Display firmware and data file revisions then exit. \n"
    "---------------------------------------------------------------------------------------\n"
    "    -version              |        Display version of this flash program.              \n"
    "---------------------------------------------------------------------------------------\n"
    "    -nopresconfig         |        This Option doesn't preserve config data in Flash   \n"
    "---------------------------------------------------------------------------------------\n";

// The log's copy of the table: heading "Option" without the 1, and "-i=argument" alone in the
// input row. The two texts have to stay separate, since the same -help run is checked against
// both.
const char kUsageLog[] =
    "\n"
    "---------------------------------------------------------------------------------------\n"
    "    Option                |                         Description                        \n"
    "---------------------------------------------------------------------------------------\n"
    "    -f,-force             |        ForceFlash                                          \n"
    "---------------------------------------------------------------------------------------\n"
    "    -h,-help              |        Show command line options with descriptions.        \n"
    "---------------------------------------------------------------------------------------\n"
    "    -i=argument           |        Argument is the name of alternate data file to use. \n"
    "---------------------------------------------------------------------------------------\n"
    "    -l, -logfile=argument |        Log all messages to file specified by argument.     \n"
    "---------------------------------------------------------------------------------------\n"
    "    -q, -quiet            |        Quiet mode. No Prompts. Display error messages ONLY.\n"
    "---------------------------------------------------------------------------------------\n"
    "    -r, -revision         |        Display firmware and data file revisions then exit. \n"
    "---------------------------------------------------------------------------------------\n"
    "    -version              |        Display version of this flash program.              \n"
    "---------------------------------------------------------------------------------------\n"
    "    -nopresconfig         |        This Option doesn't preserve config data in Flash   \n"
    "---------------------------------------------------------------------------------------\n";

// Unlike the standard usage, the advanced one reads the same on the screen and in the log, so one
// constant serves both checks. Its last row holds two tab characters inside the padding.
const char kAdvancedUsage[] =
    "\n"
    "---------------------------------------------------------------------------------------\n"
    "    Option                |                         Description                        \n"
    "---------------------------------------------------------------------------------------\n"
    "    -advhelp              |        Display advanced options help.                      \n"
    "---------------------------------------------------------------------------------------\n"
    "    -orvodebug            |        Enable extra Orvo debug messages.                   \n"
    "---------------------------------------------------------------------------------------\n"
    "    -prompt               |        Prompt user before flashing each device.            \n"
    "---------------------------------------------------------------------------------------\n"
    "    -sysid=argument       |        Use specified system ID. Argument is a hex number.  \n"
    "---------------------------------------------------------------------------------------\n"
    "    -xml                  |        Produce inventory output in XML format.             \n"
    "---------------------------------------------------------------------------------------\n"
    "    -tloop                |        Loop flashing forever.                              \n"
    "---------------------------------------------------------------------------------------\n"
    "    -upuboot              |        Update Uboot \t\t                                  \n"
    "---------------------------------------------------------------------------------------\n";

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Shared by the inventory and the execution document. The not-found document has no Device element
// and does not use it.
const char kDevice[] = "<Device componentID=\"0\" display=\"Nokiv\">\n";

// What -xml must print when a version can be reported. The version goes in as given, so an empty
// string yields version="", which is the expected answer when neither controller nor image is
// there. The closing Device tag is indented by a tab here but not in executionDocument; the
// comparison is exact, so the difference must stay.
std::string versionDocument(const std::string& version) {
  return std::string(kDeclaration) + "<SVMInventory lang=\"en\">\n" + kDevice +
         "\t<Application componentType=\"FRMW\" version=\"" + version + "\" display=\"Nokiv\"/>\n" +
         "\t</Device>\n</SVMInventory>\n";
}

// Expected from an -xml inventory and also from an update run when the controller does not answer
// the feature request. Building it at namespace scope is sound because kDeclaration is a constant
// array, ready before this string is constructed.
const std::string kNotFoundDocument = std::string(kDeclaration) +
                                      "<SVMInventory lang=\"en\">\n\t<SPStatus result=\"false\">\n"
                                      "\t\t<Message>Device Not Found.</Message>\n\t</SPStatus>\n</SVMInventory>\n";

// What an update run without -noxml must print. For example ("2.10", false, 6, "Failed to load
// Data File") gives version="2.10", result="false" and Message id="6". The version is the
// controller's at the end of the run: the old one after a refusal, the new one after an update.
std::string executionDocument(const std::string& version, bool ok, int code, const std::string& text) {
  return std::string(kDeclaration) + "<SVMExecution lang=\"en\">\n" + kDevice +
         "\t<Application componentType=\"FRMW\" version=\"" + version + "\" display=\"Nokiv\">\n" +
         "<Package version=\"4.01\"/>\n" + "\t<SPStatus result=\"" + (ok ? "true" : "false") + "\">\n" +
         "\t<Message id=\"" + std::to_string(code) + "\">" + text + "</Message>\n" +
         "</SPStatus>\n</Application>\n</Device>\n<RebootRequired>0</RebootRequired>\n</SVMExecution>\n";
}

// Newer than the simulated controller's default 2.10 build 15, so it is flashed without -f. The
// minor number decides before the build does: 20 beats 10 although build 1 is below build 15.
kivsim::ImagePlan newerImage() {
  kivsim::ImagePlan plan;  // 2.20.1 for model 3 (mask bit 3) and generation 14
  return plan;
}

}  // namespace

// ---- usage, version, command line ----

TEST(Usage, StandardUsageOnScreenAndInTheLog) {
  FlasherEnv env;
  RunResult r = env.run({"-h"});
  EXPECT_EQ(r.status, 0);
  // Without -noxml the usage stands alone; no banner comes before it.
  EXPECT_EQ(r.out, kUsageScreen);
  EXPECT_EQ(r.err, "");
  // -noxml puts the utility's banner in front of the usage on the screen. The log must still equal
  // the bare table, so the banner may not reach it.
  RunResult l = env.run({"-help", "-l=help.log", "-noxml"});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.out, std::string("Nokiv6 Firmware Upgrade Utility\n") + kUsageScreen);
  EXPECT_EQ(env.readFile("help.log"), kUsageLog);
}

TEST(Usage, AdvancedUsageOnScreenAndInTheLog) {
  FlasherEnv env;
  RunResult r = env.run({"-advhelp", "-logfile=adv.log"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kAdvancedUsage);
  EXPECT_EQ(env.readFile("adv.log"), kAdvancedUsage);
  // The comparison above relies on the constant. This one spells the row out again, so the two
  // tabs stay pinned even if the constant is edited.
  EXPECT_NE(r.out.find("    -upuboot              |        Update Uboot \t\t                                  \n"),
            std::string::npos);
}

TEST(Usage, VersionAndHelpFirst) {
  FlasherEnv env;
  RunResult v = env.run({"-version", "-l=v.log"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "\nVersion of Flasher Program is 4.6\n");
  EXPECT_EQ(env.readFile("v.log"), "\nVersion of Flasher Program is 4.6\n");
  // Help wins although it comes second: the output is the usage alone, without the version line.
  RunResult both = env.run({"-version", "-h"});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, kUsageScreen);
  // The journal covers all the runs of this environment, so the zero holds for both -version runs.
  EXPECT_EQ(env.count("raw "), 0u) << "usage and version ask the controller nothing";
}

TEST(CommandLine, RefusedCommandLines) {
  FlasherEnv env;
  // One character more than the 511 that CaseInsensitiveSpellingsAndLongestPaths shows to be
  // accepted. The 32-character log name in the table is likewise one over its limit of 31.
  std::string longImage(512, 'a');
  // A repeated option is refused across its spellings and cases, and -xml and -noxml count as one
  // option in either order. Rows with an empty message are words that are unknown, too long, or
  // carry a value where none is taken. In "-f -bogus -f" the unknown word ends the parsing, so the
  // second -f is not reported as a duplicate. The double space in "update uboot  Option" is part
  // of the expected text.
  struct Case {
    std::vector<std::string> args;
    const char* message;  // the line before the invalid-option line, or ""
  } cases[] = {
      {{"-f", "-FORCE"}, "Error: Duplicate Force Update Option\n"},
      {{"-h", "-help"}, "Error: Duplicate help Option\n"},
      {{"-i=a", "-input=b"}, "Error: Duplicate Input Data File Option\n"},
      {{"-I=a", "-i=b"}, "Error: Duplicate Input Data File Option\n"},
      {{"-l=a", "-logfile=b"}, "Error: Duplicate Log File Option\n"},
      {{"-q", "-quiet"}, "Error: Duplicate quiet Option\n"},
      {{"-r", "-revision"}, "Error: Duplicate revision Option\n"},
      {{"-version", "-VERSION"}, "Error: Duplicate version Option\n"},
      {{"-nopresconfig", "-nopresconfig"}, "Error: Duplicate no preserve config Option\n"},
      {{"-advhelp", "-advhelp"}, "Error: Duplicate advanced help Option\n"},
      {{"-orvodebug", "-orvodebug"}, "Error: Duplicate orvo debug Option\n"},
      {{"-prompt", "-prompt"}, "Error: Duplicate Prompt Option\n"},
      {{"-sysid=1", "-sysid=2"}, "Error: Duplicate System ID Option\n"},
      {{"-xml", "-xml"}, "Error: Duplicate XML Option\n"},
      {{"-xml", "-noxml"}, "Error: Duplicate XML Option\n"},
      {{"-noxml", "-xml"}, "Error: Duplicate XML Option\n"},
      {{"-tloop", "-tloop"}, "Error: Duplicate loop for ever Option\n"},
      {{"-upuboot", "-upuboot"}, "Error: Duplicate update uboot  Option\n"},
      {{"-x"}, ""},
      {{"firmimg.vyt"}, ""},
      {{"-force=1"}, ""},
      {{"-i=" + longImage}, ""},
      {{"-l=" + std::string(32, 'l')}, ""},
      {{"-f", "-bogus", "-f"}, ""},
  };
  // One environment can serve all the rows because a refused command line leaves neither a
  // controller request nor a log behind, which the checks after the loop confirm.
  for (const Case& c : cases) {
    RunResult r = env.run(c.args);
    // Rows with a single word have no args[1], so the size is tested before it is read.
    std::string name = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(r.status, 12) << name;
    // The reason and the closing line go to the error output while the usage goes to the standard
    // output. An empty message leaves just the closing line.
    EXPECT_EQ(r.err, std::string(c.message) + "Error: Invalid Command Line Options\n") << name;
    EXPECT_EQ(r.out, kUsageScreen) << name;
  }
  EXPECT_EQ(env.count("raw "), 0u);
  EXPECT_EQ(env.readFile(std::string(32, 'l')), "") << "no log is opened for a bad command line";
}

TEST(CommandLine, CaseInsensitiveSpellingsAndLongestPaths) {
  FlasherEnv env;
  env.image("image.bin", newerImage());
  // The option names are matched without regard to case. No firmimg.vyt exists here, so the data
  // file line in the output can come from image.bin alone and shows that the value was taken from
  // -INPUT=.
  RunResult r = env.run({"-NOXML", "-INPUT=image.bin", "-R"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Data File Firmware Major Revision = 2\n"), std::string::npos) << r.out;
  // 511 characters of image path and 31 of log path are taken whole.
  std::string image = std::string(511 - 4, 'p') + ".vyt";
  // Together with the 507 + 4 = 511 characters of the image path, this is the longest pair
  // accepted. No image of that name is created: -r still ends with 0 and reports the controller.
  std::string log(31, 'L');
  RunResult l = env.run({"-i=" + image, "-l=" + log, "-r"});
  EXPECT_EQ(l.status, 0) << l.err;
  // Found under the full 31-character name; a shortened one would make this read come back without
  // the line.
  EXPECT_NE(env.readFile(log).find("Flash Firmware Major Revision = 02\n"), std::string::npos);
}

TEST(CommandLine, ImagePathTakenLiterally) {
  // The words kivadm passes, without a shell: quotes are part of the name.
  FlasherEnv env;
  // The file name itself begins and ends with a quote character, and the run below has to find it
  // by exactly that name. The same run shows that a hexadecimal -sysid value does not stop an
  // update.
  env.image("\"my image.vyt\"", newerImage());
  RunResult quoted = env.run({"-noxml", "-f", "-i=\"my image.vyt\"", "-sysid=1F"});
  EXPECT_EQ(quoted.status, 0) << quoted.out;
  env.image("plain.vyt", newerImage());
  // The file on disk has no quotes in its name, so a program that stripped them would find it and
  // flash. Status 6 is the answer for an image that cannot be loaded.
  RunResult plain = env.run({"-noxml", "-f", "-i=\"plain.vyt\""});
  EXPECT_EQ(plain.status, 6) << "no quote stripping";
}

TEST(CommandLine, LogFileThatCannotBeCreated) {
  FlasherEnv env;
  // The folder does not exist. The log is opened before anything is printed, so not even the
  // -noxml banner appears on the standard output.
  RunResult r = env.run({"-l=nofolder/x.log", "-noxml"});
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(r.err, "Error: Unable to create a log file \"nofolder/x.log\"\n");
  EXPECT_EQ(r.out, "");
}

// ---- inventories ----

TEST(Inventory, TextInventory) {
  FlasherEnv env;
  kivsim::ImagePlan plan;
  plan.major = 3;
  plan.minor = 45;
  env.image("firmimg.vyt", plan);
  RunResult r = env.run({"-r", "-l=r.log"});
  // The controller's major and minor numbers are printed with at least two digits ("02"), while
  // its build and both data file numbers are not padded ("3").
  const char expected[] =
      "Flash Firmware Major Revision = 02\nFlash Firmware Minor Revision = 10\nFlash Build Number            = 15\n"
      "Data File Firmware Major Revision = 3\nData File Firmware Minor Revision = 45\n";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(env.readFile("r.log"), expected);

  // The controller answers Get Device ID but not the feature request; no image.
  env.set("feat.down", "1");
  // With the feature request failing and the image gone, neither half of the inventory has
  // anything to print. That is still a success with status 0.
  std::remove((env.work() + "/firmimg.vyt").c_str());
  RunResult none = env.run({"-r"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  // The journal is not cleared between the runs: one request from the first, answered at once, and
  // three tries from the second make four.
  EXPECT_EQ(env.count("netfn=30 cmd=BD"), 1u + 3u) << "three feature requests in the second run";
}

TEST(Inventory, XmlInventoryDocuments) {
  FlasherEnv env;
  env.image("firmimg.vyt", newerImage());
  RunResult found = env.run({"-xml"});
  EXPECT_EQ(found.status, 0);
  // The version is the controller's 2.10 and not the image's 2.20.
  EXPECT_EQ(found.out, versionDocument("2.10"));

  env.set("feat.down", "1");
  // The image is still present here. That matters, because the same silent controller without an
  // image gives a different document below.
  RunResult absent = env.run({"-xml"});
  EXPECT_EQ(absent.status, 0);
  EXPECT_EQ(absent.out, kNotFoundDocument);

  std::remove((env.work() + "/firmimg.vyt").c_str());
  // With neither controller nor image the answer is an inventory with an empty version instead of
  // "Device Not Found."
  RunResult nothing = env.run({"-xml"});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, versionDocument(""));

  RunResult quiet = env.run({"-xml", "-q"});
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  // The settings above still hold, so the log gets the empty-version document. -q silences the
  // screen without holding the document back from the log.
  RunResult quietLog = env.run({"-xml", "-q", "-l=x.log"});
  EXPECT_EQ(quietLog.out, "");
  EXPECT_EQ(env.readFile("x.log"), versionDocument(""));
}

// ---- the version step and its decisions ----

TEST(VersionStep, DecisionsAndExitCodes) {
  // An empty controller list leaves the simulated controller at its default, 2.10 build 15 with
  // model 3 and generation 14. The status is the exit status and the code is the Message id of the
  // document.
  struct Case {
    const char* name;
    kivsim::ImagePlan plan;
    std::vector<std::pair<std::string, std::string>> controller;
    bool force;
    int status;
    int code;
    const char* text;
  };
  // The major number stays at the plan's default 2, so this is 2.10 build 15, exactly what the
  // controller runs.
  kivsim::ImagePlan same;
  same.minor = 10;
  same.build = 15;
  kivsim::ImagePlan otherGeneration;
  otherGeneration.generation = 13;
  // 0x7 sets bits 0 to 2, and the default model 3 needs bit 3.
  kivsim::ImagePlan otherModel;
  otherModel.model = 0x7;
  // Bit 1 alone. The row that uses it sets feat.model to 21, which is hexadecimal for 33, and 33
  // modulo 32 is 1, so the image is accepted.
  kivsim::ImagePlan bit1;
  bit1.model = 0x2;
  kivsim::ImagePlan nine;  // 1.9 compares as 1.09h: older than 1.0Ah
  nine.major = 1;
  nine.minor = 9;
  kivsim::ImagePlan ten = nine;  // 1.10 compares as 1.10h: newer than 1.0Ah
  ten.minor = 10;
  kivsim::ImagePlan broken;
  broken.fault = kivsim::ImageFault::Crc;
  // These settings are hexadecimal: the controller runs 1.0A build 0. An image minor of 9 becomes
  // 09h and is older; 10 becomes 10h, which is 16 against 10, and is newer.
  const std::vector<std::pair<std::string, std::string>> v10a = {
      {"id.fw_major", "1"}, {"id.fw_minor", "A"}, {"id.fw_build", "0"}};
  // The mismatch and "not recognised" rows run with -f, which shows that forcing skips the version
  // comparison but not the checks of the image itself.
  Case cases[] = {
      {"same version", same, {}, false, 13, 13, "Inventory Revision Check Failed"},
      {"other generation", otherGeneration, {}, true, 14, 14, "Invalid Image: Generation or Platform Mismatch"},
      {"other model", otherModel, {}, true, 14, 14, "Invalid Image: Generation or Platform Mismatch"},
      {"model 33 tests bit 1", bit1, {{"feat.model", "21"}}, false, 0, 0, "Update Successful"},
      {"minor 9 is 09h", nine, v10a, false, 13, 13, "Inventory Revision Check Failed"},
      {"minor 10 is 10h", ten, v10a, false, 0, 0, "Update Successful"},
      {"not recognised", broken, {}, true, 5, 5, "Data File not recognized"},
  };
  for (const Case& c : cases) {
    // A new environment per row keeps one row's controller settings, image and journal out of the
    // next.
    FlasherEnv env;
    for (const auto& kv : c.controller) env.set(kv.first, kv.second);
    env.image("firmimg.vyt", c.plan);
    std::vector<std::string> args;
    if (c.force) args.push_back("-f");
    RunResult r = env.run(args);
    EXPECT_EQ(r.status, c.status) << c.name << r.err;
    // The version expected in a refusal: the default 2.10, or "1.0a" in lower-case hexadecimal for
    // the rows that set the controller to v10a. For a successful row the string is a placeholder
    // that no check reads.
    std::string version = c.controller.empty() ? "2.10" : (c.code == 0 ? "" : "1.0a");
    if (c.code != 0) {
      EXPECT_EQ(r.out, executionDocument(version, false, c.code, c.text)) << c.name;
      // No journal line of the session library means the refusal came before any session was
      // opened.
      EXPECT_EQ(env.count("ipmi "), 0u) << c.name << ": nothing flashed";
    } else {
      EXPECT_NE(r.out.find(std::string("<SPStatus result=\"true\">\n\t<Message id=\"0\">Update Successful")),
                std::string::npos)
          << c.name << r.out;
    }
  }
}

TEST(VersionStep, NoImageNoControllerAndTheDefaultName) {
  FlasherEnv env;
  // No arguments at all: the image is looked for as firmimg.vyt and the result comes as XML. The
  // document carries 2.10, so the controller was asked although the image is missing.
  RunResult missing = env.run({});
  EXPECT_EQ(missing.status, 6);
  EXPECT_EQ(missing.out, executionDocument("2.10", false, 6, "Failed to load Data File"));

  env.image("firmimg.vyt", newerImage());
  env.set("feat.down", "1");
  // The controller's silence ends the run with the inventory's not-found document, not with an
  // execution document.
  RunResult xml = env.run({});
  EXPECT_EQ(xml.status, 9);
  EXPECT_EQ(xml.out, kNotFoundDocument);
  RunResult text = env.run({"-noxml"});
  EXPECT_EQ(text.status, 9);
  // In text mode the output stops after the checking line; the exit status alone tells the cause.
  EXPECT_EQ(text.out, "Nokiv6 Firmware Upgrade Utility\n\nChecking Firmware Version\n");

  env.set("feat.down", "0");
  env.fault("raw 06 01 - cc C1 3");
  // The runs above sent the same requests, so the journal is emptied to make the counts below
  // cover this run.
  env.clearJournal();
  RunResult noId = env.run({"-noxml"});
  EXPECT_EQ(noId.status, 9);
  // The fault covers three answers. A fourth try would have succeeded, so status 9 also shows that
  // the program gives up after three.
  EXPECT_EQ(env.count("netfn=06 cmd=01"), 3u);
  EXPECT_EQ(env.count("netfn=30 cmd=BD"), 0u) << "no feature request after three failed Get Device ID";
}

// In text mode an image the version step cannot use ends with its reason, in
// the words of the flash step's failure and of the result table.
TEST(VersionStep, TextModeSaysWhyTheImageIsRefused) {
  // With write unset no file is laid out, and the fault then has no effect.
  struct Case {
    const char* name;
    bool write;
    kivsim::ImageFault fault;
    int status;
    const char* image;
    const char* reason;
  };
  // A missing image is shown as version 0.0 build 0, whereas one with a bad CRC still has its own
  // version printed before it is refused. The text-mode reason is spelled "Not Recognized", unlike
  // the "not recognized" of the XML document.
  const Case cases[] = {
      {"missing", false, kivsim::ImageFault::None, 6, "0.0 BUILD 0", "Failed to load Data File"},
      {"bad CRC", true, kivsim::ImageFault::Crc, 5, "2.20 BUILD 1", "Data File Not Recognized"},
  };
  for (const Case& c : cases) {
    FlasherEnv env;
    if (c.write) {
      kivsim::ImagePlan plan = newerImage();
      plan.fault = c.fault;
      env.image("firmimg.vyt", plan);
    }
    RunResult r = env.run({"-noxml", "-i=firmimg.vyt"});
    EXPECT_EQ(r.status, c.status) << c.name;
    // The whole transcript is compared, so a line printed between the versions and the reason
    // would fail the test.
    EXPECT_EQ(r.out, std::string("Nokiv6 Firmware Upgrade Utility\n\nChecking Firmware Version\n"
                                 "\nNokiv6 Version (current) :\t2.10 BUILD 15"
                                 "\nImage  Version           :\t") +
                         c.image + "\nFirmware Update Failed\n" + c.reason + "\n")
        << c.name;
    EXPECT_EQ(env.count("ipmi "), 0u) << c.name << ": nothing flashed";
  }
}

TEST(VersionStep, EqualVersionForcedFlashes) {
  FlasherEnv env;
  // The same 2.10 build 15 is refused with status 13 without -f in DecisionsAndExitCodes.
  kivsim::ImagePlan same;
  same.minor = 10;
  same.build = 15;
  env.image("firmimg.vyt", same);
  RunResult r = env.run({"-noxml", "-f"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nForce Flash Nokiv6 ...."), std::string::npos);
}

TEST(VersionStep, QuietUpdateWritesTheDocumentOnlyToTheLog) {
  FlasherEnv env;
  env.image("firmimg.vyt", newerImage());
  RunResult r = env.run({"-q", "-l=q.log"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // The document names 2.20, so the version is read from the controller again after the flash.
  EXPECT_EQ(env.readFile("q.log"), executionDocument("2.20", true, 0, "Update Successful"));
}
