// nokivfl32l: command line, the order of decisions, the version check, the
// flash loop and the mapping of results onto result codes, texts and the exit
// status.
#include "nokivfl.h"

#include <strings.h>

#include <cstring>

// Turns the command line into global flags, picks one action and returns its exit status. The
// default action reads the controller and image versions, refuses an image that does not fit or is
// not newer, and otherwise runs the flash step. Flash results go through RecordError into
// gErrorCode and gErrorMessage and are reported as XML or, with -noxml, as text. Output and query
// code share these globals, so the arguments must be parsed before an action starts, and the
// versions must be read before they are compared.
char gInputDataFileName[kInputFileNameSize] = "firmimg.vyt";
char gLogFileName[kLogFileNameSize];
FILE* gLogFilePtr = nullptr;
uint32_t gLogFileFlag, gQuietModeFlag, gAdvHelpFlag, gXMLOptionFlag, gNoXMLOptionFlag, gOrvoDebugONFlag;
uint32_t gForceFlag, gHelpFlag, gInputFlag, gRevisionFlag, gVersionFlag, gNoPresConfigFlag, gPromptFlag, gSysIdFlag,
    gTloopFlag, gUpUbootFlag;

uint8_t gErrorCode = 0;
char gErrorMessage[kErrorMessageSize] = "Update Successful";

// The index is the result code, so the order of the entries matters: code 14 picks the generation
// or platform mismatch text.
const char* const gXMLErrorMessages[16] = {
    "Update Successful",
    "Target System ID not Supported",
    "Data File does not contain image for the target system",
    "Update completed, but Revision check failed",
    "Update Failure, Error while updating",
    "Data File not recognized",
    "Failed to load Data File",
    "Out of Memory",
    "Data File Version not Supported",
    "No Devices Found",
    "vMedia attach Failed on KCS Interface",
    "Log File Creation Failed",
    "Invalid Command Line Options",
    "Inventory Revision Check Failed",
    "Invalid Image: Generation or Platform Mismatch",
    "The hardware configuration requires a current version of Nokiv6 firmware. Firmware update is aborted !",
};

uint8_t gFlashMajorFirmwareRevision, gFlashMinorFirmwareRevision, gFlashBuildNum;
uint32_t gFlashModelNumber, gFlashGeneration;
uint8_t gImageMajorFirmwareRevision, gImageMinorFirmwareRevision, gImageBuildNum;
uint32_t gImageModelSupported, gImageGeneration;
char gFlashFirmwareVersionString[kVersionStringSize];
char gFlashImageVersionString[kVersionStringSize];

namespace {

const char kProgramVersion[] = "4.6";

// Exit statuses of paths that return without calling RecordError; the numbers agree with the
// entries of gXMLErrorMessages.
enum ExitCode {
  kExitNoDevice = 9,
  kExitLogFile = 11,
  kExitCommandLine = 12,
};

// One row of the option table: the spellings (a trailing "=" takes a value),
// the flag, the message of a second use.
struct Option {
  // An option with one spelling leaves the second entry null, and parseArguments skips it.
  const char* names[2];
  uint32_t* flag;
  const char* duplicate;
  char* value;
  size_t valueSize;
  uint32_t* sharedFlag;  // a second flag that also counts as seen (-xml / -noxml)
};

Option kOptions[] = {
    {{"-f", "-force"}, &gForceFlag, "Error: Duplicate Force Update Option", nullptr, 0, nullptr},
    {{"-h", "-help"}, &gHelpFlag, "Error: Duplicate help Option", nullptr, 0, nullptr},
    {{"-i=", "-input="},
     &gInputFlag,
     "Error: Duplicate Input Data File Option",
     gInputDataFileName,
     sizeof gInputDataFileName,
     nullptr},
    {{"-l=", "-logfile="},
     &gLogFileFlag,
     "Error: Duplicate Log File Option",
     gLogFileName,
     sizeof gLogFileName,
     nullptr},
    {{"-q", "-quiet"}, &gQuietModeFlag, "Error: Duplicate quiet Option", nullptr, 0, nullptr},
    {{"-r", "-revision"}, &gRevisionFlag, "Error: Duplicate revision Option", nullptr, 0, nullptr},
    {{"-version", nullptr}, &gVersionFlag, "Error: Duplicate version Option", nullptr, 0, nullptr},
    {{"-nopresconfig", nullptr}, &gNoPresConfigFlag, "Error: Duplicate no preserve config Option", nullptr, 0, nullptr},
    {{"-advhelp", nullptr}, &gAdvHelpFlag, "Error: Duplicate advanced help Option", nullptr, 0, nullptr},
    {{"-orvodebug", nullptr}, &gOrvoDebugONFlag, "Error: Duplicate orvo debug Option", nullptr, 0, nullptr},
    {{"-prompt", nullptr}, &gPromptFlag, "Error: Duplicate Prompt Option", nullptr, 0, nullptr},
    {{"-sysid=", nullptr}, &gSysIdFlag, "Error: Duplicate System ID Option", nullptr, 0, nullptr},
    {{"-xml", nullptr}, &gXMLOptionFlag, "Error: Duplicate XML Option", nullptr, 0, &gNoXMLOptionFlag},
    {{"-noxml", nullptr}, &gNoXMLOptionFlag, "Error: Duplicate XML Option", nullptr, 0, &gXMLOptionFlag},
    {{"-tloop", nullptr}, &gTloopFlag, "Error: Duplicate loop for ever Option", nullptr, 0, nullptr},
    {{"-upuboot", nullptr}, &gUpUbootFlag, "Error: Duplicate update uboot  Option", nullptr, 0, nullptr},
};

// Matches one word against a spelling; `value` gets the rest of the word of
// an "=" spelling.
bool matches(const char* word, const char* name, const char** value) {
  size_t n = std::strlen(name);
  if (name[n - 1] == '=') {
    // The "=" is part of the comparison: "-I=new.vyt" against "-i=" compares 3 characters and
    // leaves "new.vyt" as the value, while "-i" alone does not match.
    if (strncasecmp(word, name, n) != 0) return false;
    *value = word + n;
    return true;
  }
  *value = nullptr;
  return strcasecmp(word, name) == 0;
}

// False on a bad command line (its message printed).
bool parseArguments(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    Option* hit = nullptr;
    const char* value = nullptr;
    for (Option& o : kOptions) {
      for (const char* name : o.names) {
        if (name && matches(argv[a], name, &value)) {
          hit = &o;
          break;
        }
      }
      // The search must stop at the first hit, because a further call of matches would overwrite
      // the value that belongs to it.
      if (hit) break;
    }
    if (!hit) return false;
    // An option may be used once, and through the shared flag -xml and -noxml exclude each other
    // in either order.
    if (*hit->flag || (hit->sharedFlag && *hit->sharedFlag)) {
      std::fprintf(stderr, "%s\n", hit->duplicate);
      return false;
    }
    if (hit->value) {
      // A path that does not fit its field is refused, never cut.
      if (std::strlen(value) >= hit->valueSize) return false;
      // Clearing the field first removes the default name. The value is shorter than the field, so
      // at least one zero byte remains to end the text.
      std::memset(hit->value, 0, hit->valueSize);
      std::memcpy(hit->value, value, std::strlen(value));
    }
    *hit->flag = 1;
  }
  return true;
}

void cleanUp() { KordiCleanup(); }

// What one flash attempt's result records and prints.
struct FlashResult {
  int result;
  uint8_t code;
  const char* text;  // with -noxml after "Firmware Update Failed"
  bool newline;
};
// The code column is an index into gXMLErrorMessages and becomes the exit status; the result
// column holds what FlashFirmwareImage returns.
const FlashResult kFlashResults[] = {
    {-1, 9, "No Devices found", true},
    {-2, 4, "Firmware Update Failed", true},
    {-3, 5, "Data File Not Recognized", true},
    {-4, 3, "Revision Check Failed", true},
    {-5, 10, "Unable to Attach Virtual Media", false},
    {-6, 15, "Firmware Update Failed due to hardware incompatibility", true},
};

void handleFlashResult(int r) {
  if (r == 0) {
    DebugPrint("Firmware Update Successful\n");
    RecordError(0);
    if (gNoXMLOptionFlag) {
      std::printf("\nFirmware Updated Successfully\n");
    } else {
      GenerateGenericXMLOutput();
    }
    std::fflush(stdout);
    return;
  }
  // A nonzero result that is not in the table is handled like -2, a general failure with code 4.
  const FlashResult* row = &kFlashResults[1];
  for (const FlashResult& f : kFlashResults) {
    if (f.result == r) row = &f;
  }
  DebugPrint("Firmware Update Failed\n");
  RecordAndReportError(row->code);
  if (gNoXMLOptionFlag) std::printf("Firmware Update Failed\n%s%s", row->text, row->newline ? "\n" : "");
  std::fflush(stdout);
}

int updateRoad() {
  if (gNoXMLOptionFlag) std::printf("\nChecking Firmware Version\n");
  std::fflush(stdout);
  int r = ReadFirmwareVersions();
  // The conversion has to wait until ReadFirmwareVersions has printed the image minor revision in
  // decimal, and has to come before the comparison below, which needs BCD on both sides.
  ConvertImageMinorToBcd();
  if (r == -1) {
    if (!gNoXMLOptionFlag) GenerateXMLVytNotFound();
    // gErrorCode is still 0 on this path, so the exit status comes from the constant.
    return kExitNoDevice;
  }
  // An image that cannot be read or is not recognised says so in text mode,
  // in the words of the flash step and of the result table.
  auto refuseImage = [](int code, const char* text) {
    RecordAndReportError(code);
    if (gNoXMLOptionFlag) std::printf("Firmware Update Failed\n%s\n", text);
    std::fflush(stdout);
    return code;
  };
  if (r == -2) return refuseImage(6, gXMLErrorMessages[6]);
  if (r == -3) return refuseImage(5, kFlashResults[2].text);
  // The image lists its models as a bit mask: model 5 needs bit 5, so a mask of 0x23 takes models
  // 0, 1 and 5. The modulo keeps the shift below 32, since a larger shift of a 32-bit value is
  // undefined. This test comes before the one for -force, so forcing does not skip it.
  if (gFlashGeneration != gImageGeneration || !(gImageModelSupported & (1u << (gFlashModelNumber % 32)))) {
    RecordAndReportError(14);
    return 14;
  }
  // Major decides first, then minor, then build: an image 1.0x90 build 1 is newer than a
  // controller at 1.0x85 build 3. An equal version is not newer, so flashing it again needs
  // -force.
  bool newer = gImageMajorFirmwareRevision > gFlashMajorFirmwareRevision ||
               (gImageMajorFirmwareRevision == gFlashMajorFirmwareRevision &&
                (gImageMinorFirmwareRevision > gFlashMinorFirmwareRevision ||
                 (gImageMinorFirmwareRevision == gFlashMinorFirmwareRevision && gImageBuildNum > gFlashBuildNum)));
  if (!gForceFlag && !newer) {
    RecordAndReportError(13);
    return 13;
  }
  if (gNoXMLOptionFlag && gForceFlag) {
    std::printf("\nForce Flash Nokiv6 ....");
    std::fflush(stdout);
  }
  // The flag is tested after the attempt, whatever its result: without -tloop there is one attempt
  // and its code is returned, with it the next attempt follows even after a failure.
  do {
    handleFlashResult(FlashFirmwareImage());
  } while (gTloopFlag);
  return gErrorCode;
}

}  // namespace

void RecordError(uint8_t code) {
  gErrorCode = code;
  std::memset(gErrorMessage, 0, sizeof gErrorMessage);
  // The mask keeps the index inside the 16 texts while gErrorCode keeps the full value: code 18
  // would be stored as 18 with the text of entry 2.
  std::snprintf(gErrorMessage, sizeof gErrorMessage, "%s", gXMLErrorMessages[code & 15]);
}

void RecordAndReportError(uint8_t code) {
  // Recording comes first because the failure document prints gErrorCode and gErrorMessage.
  RecordError(code);
  if (!gNoXMLOptionFlag) GenerateGenericXMLOutput_Failure();
}

void ConvertImageMinorToBcd() {
  // Apply this once for each image read: 12 becomes 0x12, which is 18, and a second pass would
  // turn that into 0x18.
  gImageMinorFirmwareRevision = uint8_t((gImageMinorFirmwareRevision / 10) * 16 + gImageMinorFirmwareRevision % 10);
}

int ReadFirmwareVersions() {
  bool ok = false;
  // Up to three tries, ending at the first answer. When none succeeds, the function returns before
  // the image file is touched.
  for (int i = 0; i < 3 && !ok; ++i) ok = GetDeviceID_KORDI() == 0;
  if (!ok) return -1;
  ok = false;
  for (int i = 0; i < 3 && !ok; ++i) ok = OrvoOEMCmdGetNOKIVFeature_KORDI() == 0;
  if (!ok) return -1;
  std::memset(gFlashFirmwareVersionString, 0, sizeof gFlashFirmwareVersionString);
  // The minor revision is a BCD byte, so hex output shows its decimal digits: 1 and 0x05 give
  // "1.05".
  std::snprintf(gFlashFirmwareVersionString, sizeof gFlashFirmwareVersionString, "%x.%02x",
                unsigned(gFlashMajorFirmwareRevision), unsigned(gFlashMinorFirmwareRevision));
  // The image is read once; the read after an update checks the same bytes.
  int r = ImageSize() == 0
              ? GetImageFirmwareInfo(&gImageMajorFirmwareRevision, &gImageMinorFirmwareRevision, &gImageBuildNum,
                                     gInputDataFileName, &gImageModelSupported, &gImageGeneration)
              : CheckImageCopy(&gImageMajorFirmwareRevision, &gImageMinorFirmwareRevision, &gImageBuildNum,
                               &gImageModelSupported, &gImageGeneration);
  std::memset(gFlashImageVersionString, 0, sizeof gFlashImageVersionString);
  std::snprintf(gFlashImageVersionString, sizeof gFlashImageVersionString, "%d.%d", int(gImageMajorFirmwareRevision),
                int(gImageMinorFirmwareRevision));
  // Both versions are printed even when r reports a bad image; the caller acts on r afterwards.
  if (gNoXMLOptionFlag) {
    std::printf("\nNokiv6 Version (current) :\t%s BUILD %d", gFlashFirmwareVersionString, int(gFlashBuildNum));
    std::printf("\nImage  Version           :\t%s BUILD %d\n", gFlashImageVersionString, int(gImageBuildNum));
    std::fflush(stdout);
  }
  return r;
}

int main(int argc, char** argv) {
  gLogFilePtr = nullptr;
  gErrorCode = 0;
  RecordError(0);
  if (!parseArguments(argc, argv)) {
    std::fprintf(stderr, "Error: Invalid Command Line Options\n");
    PrintUsage();
    return kExitCommandLine;
  }
  if (gLogFileFlag) {
    // The user's own path, used as given.
    gLogFilePtr = std::fopen(gLogFileName, "w");
    if (!gLogFilePtr) {
      std::fprintf(stderr, "Error: Unable to create a log file \"%s\"\n", gLogFileName);
      return kExitLogFile;
    }
  }
  if (gNoXMLOptionFlag) std::printf("Nokiv6 Firmware Upgrade Utility\n");
  // Only the update branch changes this, so help, version and inventory runs end with status 0.
  int status = 0;
  // One action runs, and the order of the tests is the priority: -help wins over -version, and
  // -xml over -revision. Updating is what remains when none of these flags is set.
  if (gHelpFlag) {
    PrintUsage();
  } else if (gAdvHelpFlag) {
    PrintAdvancedUsage();
  } else if (gVersionFlag) {
    PrintBoth("\nVersion of Flasher Program is %s\n", kProgramVersion);
  } else if (gXMLOptionFlag) {
    ExecuteInventoryinXML();
    // The branches that query the controller end with cleanUp, because a query may have installed
    // the driver package.
    cleanUp();
  } else if (gRevisionFlag) {
    ExecuteInventory();
    cleanUp();
  } else {
    status = updateRoad();
    cleanUp();
  }
  std::fflush(stdout);
  if (gLogFilePtr) std::fclose(gLogFilePtr);
  return status;
}
