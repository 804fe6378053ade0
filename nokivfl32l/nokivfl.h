// nokivfl32l: the controller firmware flasher. Process-wide state and the
// operations of its modules (the program is single-threaded and runs once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- command line and result state (main.cpp) ----

enum : size_t {
  kInputFileNameSize = 512,  // at most 511 characters
  kLogFileNameSize = 32,     // at most 31 characters
  kErrorMessageSize = 100,
  kVersionStringSize = 32,
};

extern char gInputDataFileName[kInputFileNameSize];
extern char gLogFileName[kLogFileNameSize];
extern FILE* gLogFilePtr;
extern uint32_t gLogFileFlag, gQuietModeFlag, gAdvHelpFlag, gXMLOptionFlag, gNoXMLOptionFlag, gOrvoDebugONFlag;
extern uint32_t gForceFlag, gHelpFlag, gInputFlag, gRevisionFlag, gVersionFlag, gNoPresConfigFlag, gPromptFlag,
    gSysIdFlag, gTloopFlag, gUpUbootFlag;

extern uint8_t gErrorCode;
extern char gErrorMessage[kErrorMessageSize];
extern const char* const gXMLErrorMessages[16];

extern uint8_t gFlashMajorFirmwareRevision, gFlashMinorFirmwareRevision, gFlashBuildNum;
extern uint32_t gFlashModelNumber, gFlashGeneration;
extern uint8_t gImageMajorFirmwareRevision, gImageMinorFirmwareRevision, gImageBuildNum;
extern uint32_t gImageModelSupported, gImageGeneration;
extern char gFlashFirmwareVersionString[kVersionStringSize];
extern char gFlashImageVersionString[kVersionStringSize];

// The version step: 0, -1 (no controller), -2 (image file error), -3 (image
// not recognised).
int ReadFirmwareVersions();
// The image minor revision as BCD, applied after every image read.
void ConvertImageMinorToBcd();
// Result code and text; "record and report" also writes the failure
// execution document unless -noxml.
void RecordError(uint8_t code);
void RecordAndReportError(uint8_t code);

// Output helpers: a debug line (with -orvodebug) to standard output and the
// log; a line to standard output and the log; standard output only.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintScreen(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintBoth(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- firmware image (image.cpp) ----

// Reads the image at the path into the private copy and checks that copy.
int GetImageFirmwareInfo(uint8_t* major, uint8_t* minor, uint8_t* build, const char* path, uint32_t* modelMask,
                         uint32_t* generation);
// The private copy: 0 read, -2 not a regular file, not readable or larger
// than any image (the copy is then empty).
int LoadImageFile(const char* path);
// The checks of GetImageFirmwareInfo on the copy already read.
int CheckImageCopy(uint8_t* major, uint8_t* minor, uint8_t* build, uint32_t* modelMask, uint32_t* generation);
// The bytes that were checked, which the upload sends.
const uint8_t* ImageData();
size_t ImageSize();
// The header inside a block of `length` bytes, or null.
const uint8_t* ScanforFMH(const uint8_t* block, size_t length);
const uint8_t* CheckForNormalFMH(const uint8_t* p);
// The header offset the 16-byte pointer gives, or -1.
int64_t CheckForAlternateFMH(const uint8_t* p);
uint8_t ValidateModule100(const uint8_t* p, size_t n);
uint32_t BeginCRC32();
uint32_t DoCRC32(uint32_t reg, uint8_t byte);
uint32_t EndCRC32(uint32_t reg);
uint32_t CalculateChksum(const uint8_t* data, size_t n);

// ---- controller queries through libqzhipm.so.9 (kordi.cpp) ----

// The folder of this program's executable (helper scripts live there).
const char* ProgramFolder();
int AttachVirtualMedia_KORDI();
int OrvoOEMCmdGetNOKIVFeature_KORDI();
int GetDeviceID_KORDI();
int ChangeDrive();
int InstallFiles(const char* const* argv);
// Runs a program without a shell; its exit status, or -1.
int RunProgram(const char* const* argv);
// End of the program: uninstall the driver package when this run installed
// it, and return to the saved working directory.
void KordiCleanup();

// ---- flash sequence (flash.cpp) ----

int FlashFirmwareImage();

// ---- inventory, XML and log (output.cpp) ----

int ExecuteInventory();
int ExecuteInventoryinXML();
void GenerateXMLVytNotFound();
void GenerateXMLVytVersion();
void GenerateGenericXMLOutput();
void GenerateGenericXMLOutput_Failure();
void PrintUsage();
void PrintAdvancedUsage();
