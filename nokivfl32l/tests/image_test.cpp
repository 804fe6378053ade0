// Image checks against images made by the generator: header search, the CRC
// rule with its left-out bytes, the version text, and malformed images.
#include "common/testing/temp_dir.h"
#include "nokivfl32l/nokivfl.h"
#include "sim/controller/flash_image.h"
#include "sim/fwimage/fwimage.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <string>
#include <unistd.h>

namespace {

// The 0xEE and 0xEEEE seeds make an output that the call leaves unwritten show up as 238 or 61166
// instead of passing for a plausible zero.
struct Facts {
  int result;
  uint8_t major = 0xEE, minor = 0xEE, build = 0xEE;
  uint32_t model = 0xEEEE, generation = 0xEEEE;
};

// Gives each test its own directory with one image path. check() writes a planned image there and
// reads it back; read() alone looks at whatever path_ names at that moment, so a test can repoint
// it or let another program write the file.
class ImageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    kivtest::TempTemplate tmpl("kivflimgXXXXXX");
    // mkdtemp replaces the X characters in tmpl itself, so dir_ can only be taken from it
    // afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/firmimg.vyt";
  }
  void TearDown() override {
    unlink(path_.c_str());
    // rmdir removes only an empty directory, so a test that puts another file beside the image has
    // to unlink it itself.
    rmdir(dir_.c_str());
  }
  // The flasher's reading of the image; the simulated controller's own
  // reading must agree on whether it is an image and on its version.
  Facts check(const kivsim::ImagePlan& plan) {
    std::vector<uint8_t> img = kivsim::makeImage(plan);
    EXPECT_TRUE(kivsim::writeFile(path_, img));
    Facts f = read();
    kivsim::ImageFacts other = kivsim::readImage(img.data(), img.size());
    EXPECT_EQ(other.ok, f.result == 0) << other.why;
    // Version fields are compared only when both readers accept the image. The model is not
    // compared here; the tests that care check it themselves.
    if (other.ok && f.result == 0) {
      EXPECT_EQ(other.major, f.major);
      EXPECT_EQ(other.minor, f.minor);
      EXPECT_EQ(other.build, f.build);
      EXPECT_EQ(other.generation, f.generation);
    }
    return f;
  }
  Facts read() {
    Facts f;
    f.result = GetImageFirmwareInfo(&f.major, &f.minor, &f.build, path_.c_str(), &f.model, &f.generation);
    return f;
  }
  std::string dir_, path_;
};

}  // namespace

// 0xCBF43926 is the published check value of the common CRC-32 for these nine digits; length 9
// leaves out the terminating zero. Empty input gives 0, and a null pointer is allowed with it.
TEST(Crc, StandardCheckValue) {
  const char text[] = "123456789";
  EXPECT_EQ(CalculateChksum(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
  EXPECT_EQ(CalculateChksum(nullptr, 0), 0u);
}

// The block and image CRC gives what the byte steps give, at every length
// up to a few words past 64 bytes and at every start alignment, and over a
// whole upload block and image block.
TEST(Crc, EqualsTheByteStepsAtEveryLengthAndAlignment) {
  // The 16 spare bytes keep the longest run in bounds: 65536 bytes from offset 3 end at 65539.
  std::vector<uint8_t> data(65536 + 16);
  // The i / 7 term stops the pattern from repeating every 256 bytes: byte 0 is 0x5A, while byte
  // 256 is (0 + 36) ^ 0x5A = 0x7E. A run taken from the wrong place therefore gives a different
  // CRC.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i * 131u + i / 7u) ^ 0x5A);
  // Reference result: one DoCRC32 step per byte between Begin and End, with no grouping into
  // words.
  auto steps = [&](size_t from, size_t n) {
    uint32_t reg = BeginCRC32();
    for (size_t i = 0; i < n; ++i) reg = DoCRC32(reg, data[from + i]);
    return EndCRC32(reg);
  };
  for (size_t from = 0; from < 8; ++from) {
    for (size_t n = 0; n <= 80; ++n)
      EXPECT_EQ(CalculateChksum(data.data() + from, n), steps(from, n)) << from << " " << n;
  }
  for (size_t n : {size_t(32768), size_t(65536)}) EXPECT_EQ(CalculateChksum(data.data() + 3, n), steps(3, n)) << n;
}

TEST_F(ImageFile, ValidImagesGiveTheirVersion) {
  struct Case {
    const char* name;
    size_t size;
    size_t headerAt;
  } cases[] = {
      {"one block, header at 0", 65536, 0},
      {"three blocks, header at 0", 3 * 65536, 0},
      {"header through the pointer at 1024", 65536, 1024},
      {"two blocks, header through the pointer near the end", 2 * 65536, 65536 - 16 - 64},
  };
  // The farthest header offset here is 65536 - 16 - 64 = 65456, which leaves 64 bytes for the
  // header and then the 16-byte pointer at the block's end.
  for (const Case& c : cases) {
    kivsim::ImagePlan plan;
    plan.size = c.size;
    plan.headerAt = c.headerAt;
    // With the header at 1024 it ends at 1088, so text at 0x800 (2048) lies clear of it.
    plan.textAt = c.headerAt ? 0x800 : 0x200;
    // The five values all differ, so two outputs stored in each other's place would fail the
    // checks.
    plan.major = 1;
    plan.minor = 30;
    plan.build = 5;
    plan.model = 6;
    plan.generation = 11;
    Facts f = check(plan);
    EXPECT_EQ(f.result, 0) << c.name;
    EXPECT_EQ(f.major, 1) << c.name;
    EXPECT_EQ(f.minor, 30) << c.name;
    EXPECT_EQ(f.build, 5) << c.name;
    EXPECT_EQ(f.model, 6u) << c.name;
    EXPECT_EQ(f.generation, 11u) << c.name;
  }
}

// A missing or unreadable version text does not reject an image: the result stays 0 and the fields
// not found read 0. Build 300 keeps only its low byte, 44, and a model of "x" gives 0 without
// stopping the search for the generation.
TEST_F(ImageFile, VersionTexts) {
  struct Case {
    const char* text;
    uint8_t major, minor, build;
    uint32_t model, generation;
  } cases[] = {
      {"FW_VERSION= 1.30.5 FW_SUP_MODEL= 6 FW_GENERATION= 11", 1, 30, 5, 6, 11},
      {"FW_VERSION=3.4.300\nFW_GENERATION=9\nFW_SUP_MODEL=4", 3, 4, 300 & 0xFF, 4, 0},  // generation first: not found
      {"FW_VERSION=2.1\nFW_GENERATION=9", 2, 1, 0, 0, 0},                               // no model: both 0
      {"no version here FW_SUP_MODEL=2 FW_GENERATION=3", 0, 0, 0, 2, 3},
      {"FW_VERSION=7.8.9 FW_SUP_MODEL=x FW_GENERATION=5", 7, 8, 9, 0, 5},
  };
  for (const Case& c : cases) {
    kivsim::ImagePlan plan;
    plan.text = c.text;
    Facts f = check(plan);
    EXPECT_EQ(f.result, 0) << c.text;
    EXPECT_EQ(f.major, c.major) << c.text;
    EXPECT_EQ(f.minor, c.minor) << c.text;
    EXPECT_EQ(f.build, c.build) << c.text;
    EXPECT_EQ(f.model, c.model) << c.text;
    EXPECT_EQ(f.generation, c.generation) << c.text;
  }
}

// Two failure codes are told apart. -2 means the file's size is no positive multiple of 65536, as
// with 65535 or 196618 bytes; -3 means whole blocks whose content fails a check. check() also
// requires the simulated controller to refuse each of them.
TEST_F(ImageFile, MalformedImages) {
  struct Case {
    const char* name;
    kivsim::ImageFault fault;
    size_t size;
    size_t headerAt;
    int result;
  } cases[] = {
      {"CRC does not match", kivsim::ImageFault::Crc, 2 * 65536, 0, -3},
      {"CRC does not match, alternate header", kivsim::ImageFault::Crc, 65536, 1024, -3},
      {"header sum", kivsim::ImageFault::HeaderSum, 65536, 0, -3},
      {"header end signature", kivsim::ImageFault::HeaderEnd, 65536, 0, -3},
      {"no header", kivsim::ImageFault::NoHeader, 65536, 0, -3},
      {"pointer sum", kivsim::ImageFault::PointerSum, 65536, 1024, -3},
      {"pointer leaves no room for a header", kivsim::ImageFault::PointerOutside, 65536, 1024, -3},
      {"version text beyond the block", kivsim::ImageFault::TextOutside, 65536, 0, -3},
      {"three blocks and ten bytes", kivsim::ImageFault::None, 3 * 65536 + 10, 0, -2},
      {"shorter than a block", kivsim::ImageFault::None, 65535, 0, -2},
      {"empty file", kivsim::ImageFault::None, 0, 0, -2},
  };
  for (const Case& c : cases) {
    kivsim::ImagePlan plan;
    plan.fault = c.fault;
    plan.size = c.size;
    plan.headerAt = c.headerAt;
    plan.textAt = c.headerAt ? 0x800 : 0x200;
    EXPECT_EQ(check(plan).result, c.result) << c.name;
  }
}

TEST_F(ImageFile, MissingFileAndFolder) {
  EXPECT_EQ(read().result, -2);
  // Reading the directory itself must fail like a missing file. TearDown still works, since unlink
  // fails on a directory and rmdir then removes it.
  path_ = dir_;
  EXPECT_EQ(read().result, -2);
}

TEST_F(ImageFile, TextWithoutEndStaysInsideTheBlock) {
  kivsim::ImagePlan plan;
  // These 49 bytes start 200 before the block's end and have no terminator, so the parser has to
  // stop by the block's bounds. The trailing space ends the number 14.
  plan.text = "FW_VERSION=4.5.6 FW_SUP_MODEL=8 FW_GENERATION=14 ";
  plan.textTerminated = false;
  plan.textAt = 65536 - 200;
  Facts f = check(plan);
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.major, 4);
  EXPECT_EQ(f.generation, 14u);
}

// Filled fields do not mean an accepted image: major 9 arrives together with -3, so callers must
// go by the result.
TEST_F(ImageFile, VersionIsStoredEvenWhenTheCrcFails) {
  kivsim::ImagePlan plan;
  plan.fault = kivsim::ImageFault::Crc;
  plan.major = 9;
  Facts f = check(plan);
  EXPECT_EQ(f.result, -3);
  EXPECT_EQ(f.major, 9);
}

// With the header at 2048, the search at the block start finds nothing, while the one given the
// last 16 bytes returns the offset. ScanforFMH covers both and returns a pointer into the block. A
// length of 32 cannot hold a 64-byte header, so it gives null.
TEST(ModuleHeader, SearchRules) {
  kivsim::ImagePlan plan;
  plan.headerAt = 2048;
  plan.textAt = 0x900;
  std::vector<uint8_t> img = kivsim::makeImage(plan);
  const uint8_t* block = img.data();
  EXPECT_EQ(CheckForNormalFMH(block), nullptr);
  EXPECT_EQ(CheckForAlternateFMH(block + 65536 - 16), 2048);
  EXPECT_EQ(ScanforFMH(block, 65536), block + 2048);
  EXPECT_EQ(ValidateModule100(block + 2048, 64), 0);
  EXPECT_EQ(ScanforFMH(block, 32), nullptr);
}

// Runs the generator as a separate program on the fixture's path. The second run replaces the
// first image, and an unknown fault name must end in a nonzero status.
TEST_F(ImageFile, GeneratorProgram) {
  std::string tool = std::string(KIV_SIM_DIR) + "/kivfwimage '" + path_ + "' ";
  ASSERT_EQ(std::system((tool + "version=1.2.3 header=1024 textat=0x800 size=131072").c_str()), 0);
  Facts f = read();
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.major, 1);
  EXPECT_EQ(f.minor, 2);
  EXPECT_EQ(f.build, 3);
  ASSERT_EQ(std::system((tool + "fault=pointer-sum header=1024 textat=0x800").c_str()), 0);
  EXPECT_EQ(read().result, -3);
  EXPECT_NE(std::system((tool + "fault=nonsense 2>/dev/null").c_str()), 0);
}

TEST_F(ImageFile, GeneratorProgramKeepsTheHeaderInsideTheBlock) {
  // A header offset or size the tool cannot build is refused with its reason
  // and writes nothing; the furthest offset that leaves room is built.
  struct Case {
    std::string settings;
    int status;
    std::string message;
  };
  // The limit 65456 is 65536 - 16 - 64. A header of -1 wraps to 2^64 - 1 and is refused by the
  // same bound; the refused size is 2^40 against a limit of 2^28.
  const Case cases[] = {
      {"header=65500", 2, "kivfwimage: header=65500 leaves no room for a header (at most 65456)\n"},
      {"header=65457", 2, "kivfwimage: header=65457 leaves no room for a header (at most 65456)\n"},
      {"header=-1", 2, "kivfwimage: header=18446744073709551615 leaves no room for a header (at most 65456)\n"},
      {"size=1099511627776", 2, "kivfwimage: size=1099511627776 is larger than 268435456\n"},
      {"header=65456 textat=0x800", 0, ""},
  };
  const std::string errors = dir_ + "/errors.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // Removing the previous output first makes the access() check below speak for this run alone.
    unlink(path_.c_str());
    const std::string command =
        std::string(KIV_SIM_DIR) + "/kivfwimage '" + path_ + "' " + c.settings + " 2>'" + errors + "'";
    const int rc = std::system(command.c_str());
    // A tool ended by a signal has no exit status, so that case is reported before WEXITSTATUS is
    // used.
    ASSERT_TRUE(WIFEXITED(rc)) << "ended by signal " << WTERMSIG(rc);
    EXPECT_EQ(WEXITSTATUS(rc), c.status);
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.message);
    EXPECT_EQ(access(path_.c_str(), F_OK) == 0, c.status == 0);
  }
  // The last one: a whole image with its header right before the pointer.
  EXPECT_EQ(read().result, 0);
  std::ifstream img(path_, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(img)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 65536u);
  EXPECT_EQ(bytes.substr(65456, 8), "$MODULE$");
  EXPECT_EQ(bytes.substr(65528, 8), "$MODULE$");
  // Without this, the rmdir in TearDown would fail and leave the directory behind.
  unlink(errors.c_str());
}

// The check after an update runs again on the copy already read: it gives
// what the first check gave, and a new load is checked anew.
TEST_F(ImageFile, ChecksOfTheSameCopyAgreeAndANewLoadIsCheckedAnew) {
  // Good and bad loads alternate, so a result kept from the load before would be wrong each time;
  // major 7 or 8 tells the copies apart too.
  const struct {
    kivsim::ImageFault fault;
    int result;
  } loads[] = {{kivsim::ImageFault::None, 0},
               {kivsim::ImageFault::Crc, -3},
               {kivsim::ImageFault::None, 0},
               {kivsim::ImageFault::Crc, -3}};
  for (const auto& load : loads) {
    kivsim::ImagePlan plan;
    plan.fault = load.fault;
    plan.size = 3 * 65536;
    plan.major = load.fault == kivsim::ImageFault::None ? 7 : 8;
    Facts first = check(plan);
    EXPECT_EQ(first.result, load.result);
    for (int again = 0; again < 2; ++again) {
      Facts later;
      // Takes no path: it works on the copy that the read inside check() left in memory, so that
      // read has to come first.
      later.result = CheckImageCopy(&later.major, &later.minor, &later.build, &later.model, &later.generation);
      EXPECT_EQ(later.result, load.result);
      EXPECT_EQ(later.major, plan.major);
      EXPECT_EQ(later.minor, first.minor);
      EXPECT_EQ(later.build, first.build);
      EXPECT_EQ(later.model, first.model);
      EXPECT_EQ(later.generation, first.generation);
    }
  }
}
