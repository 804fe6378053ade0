// Inventories, the XML result documents, the usage texts, and where every
// line goes (standard output, the log file, quiet mode).
#include "nokivfl.h"

#include <cstdarg>
#include <cstring>

#ifndef NOKIVFL_COMPONENT_ID
// Builds the texts the user sees and sends them to standard output and to the log file when one is
// open. XML documents are formatted whole into one shared buffer and then written by writeXml,
// which leaves out standard output under -q; other text goes through the printf-like helpers, and
// the debug ones print only with -orvodebug. The inventory runs query the controller, then read
// the image, and print from the global version values. Those globals, and the recorded result for
// an execution document, must be set before a document is built.
#define NOKIVFL_COMPONENT_ID "0"
#endif

namespace {

// Each document overwrites this buffer, so it must be written before the next one is built.
// snprintf cuts a document after 999 characters.
char gXMLBuf[1000];
const char kDisplayName[] = "Nokiv";
const char kPackageVersion[] = "4.01";
const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char kSeparator[] = "---------------------------------------------------------------------------------------\n";
const char kHeaderScreen[] =
    "    Option 1              |                         Description                        \n";
const char kHeaderLog[] = "    Option                |                         Description                        \n";
// A finished line, not a Row: its text holds tabs, which the padding in writeRow would count as
// one character each.
const char kUpUbootRow[] = "    -upuboot              |        Update Uboot \t\t                                  \n";

struct Row {
  const char* option;
  const char* text;
};

const Row kInputRowScreen = {"-i, -input=argument", "Argument is the name of alternate data file to use. "};
const Row kInputRowLog = {"-i=argument", "Argument is the name of alternate data file to use. "};
const Row kStandardRows[] = {
    {"-f,-force", "ForceFlash"},
    {"-h,-help", "Show command line options with descriptions."},
    {nullptr, nullptr},  // the input row: its own form on screen and in the log
    {"-l, -logfile=argument", "Log all messages to file specified by argument."},
    {"-q, -quiet", "Quiet mode. No Prompts. Display error messages ONLY."},
    {"-r, -revision", "Display firmware and data file revisions then exit. "},
    {"-version", "Display version of this flash program."},
    {"-nopresconfig", "This Option doesn't preserve config data in Flash"},
};
const Row kAdvancedRows[] = {
    {"-advhelp", "Display advanced options help."},
    {"-orvodebug", "Enable extra Orvo debug messages."},
    {"-prompt", "Prompt user before flashing each device."},
    {"-sysid=argument", "Use specified system ID. Argument is a hex number.  "},
    {"-xml", "Produce inventory output in XML format."},
    {"-tloop", "Loop flashing forever."},
};

void writeRow(FILE* f, const Row& r) {
  std::fprintf(f, "    %-22s|        %-52s\n", r.option, r.text);
  std::fputs(kSeparator, f);
}

void writeUsage(FILE* f, bool log) {
  std::fputs("\n", f);
  std::fputs(kSeparator, f);
  std::fputs(log ? kHeaderLog : kHeaderScreen, f);
  std::fputs(kSeparator, f);
  // The placeholder's null option must not reach fprintf, so it is replaced here by the input row
  // for this target.
  for (const Row& r : kStandardRows) writeRow(f, r.option ? r : (log ? kInputRowLog : kInputRowScreen));
}

void writeAdvancedUsage(FILE* f) {
  std::fputs("\n", f);
  std::fputs(kSeparator, f);
  std::fputs(kHeaderLog, f);
  std::fputs(kSeparator, f);
  for (const Row& r : kAdvancedRows) writeRow(f, r);
  std::fputs(kUpUbootRow, f);
  std::fputs(kSeparator, f);
}

// Every XML document: standard output unless -q, the log when open.
void writeXml() {
  if (!gQuietModeFlag) {
    // The text is already formatted, so it is written with fputs; a percent sign in it would be
    // taken as a conversion by printf.
    std::fputs(gXMLBuf, stdout);
    std::fflush(stdout);
  }
  if (gLogFilePtr) {
    std::fputs(gXMLBuf, gLogFilePtr);
    std::fflush(gLogFilePtr);
  }
}

void deviceTag(char* p, size_t n) {
  // The component ID can be set by the build; a line longer than the caller's buffer is cut, not
  // written past its end.
  std::snprintf(p, n, "<Device componentID=\"%s\" display=\"%s\">\n", NOKIVFL_COMPONENT_ID, kDisplayName);
}

void executionDocument(const char* result) {
  char device[128];
  deviceTag(device, sizeof device);
  // Result code, message and version are taken from the globals as they stand, so RecordError has
  // to run first. The version text is empty until a controller query has filled it.
  std::snprintf(gXMLBuf, sizeof gXMLBuf,
                "%s<SVMExecution lang=\"en\">\n%s"
                "\t<Application componentType=\"FRMW\" version=\"%s\" display=\"%s\">\n"
                "<Package version=\"%s\"/>\n"
                "\t<SPStatus result=\"%s\">\n"
                "\t<Message id=\"%u\">%s</Message>\n"
                "</SPStatus>\n</Application>\n</Device>\n<RebootRequired>0</RebootRequired>\n</SVMExecution>\n",
                kXmlDeclaration, device, gFlashFirmwareVersionString, kDisplayName, kPackageVersion, result,
                unsigned(gErrorCode), gErrorMessage);
  writeXml();
}

// Get Device ID and the feature request, three tries each; true when the
// feature request answered (the version text is then set).
bool queryController() {
  // Three failed tries do not end the query: the feature request is still sent and alone decides
  // the result. The revision values then keep what they held before, which is 0 at program start.
  for (int i = 0; i < 3; ++i) {
    if (GetDeviceID_KORDI() == 0) break;
  }
  for (int i = 0; i < 3; ++i) {
    if (OrvoOEMCmdGetNOKIVFeature_KORDI() == 0) {
      std::memset(gFlashFirmwareVersionString, 0, sizeof gFlashFirmwareVersionString);
      std::snprintf(gFlashFirmwareVersionString, sizeof gFlashFirmwareVersionString, "%x.%02x",
                    unsigned(gFlashMajorFirmwareRevision), unsigned(gFlashMinorFirmwareRevision));
      return true;
    }
  }
  return false;
}

int readImage() {
  // Reads the file anew on each call and replaces the private copy, unlike ReadFirmwareVersions,
  // which checks a copy that is already loaded.
  return GetImageFirmwareInfo(&gImageMajorFirmwareRevision, &gImageMinorFirmwareRevision, &gImageBuildNum,
                              gInputDataFileName, &gImageModelSupported, &gImageGeneration);
}

}  // namespace

namespace {

// One formatted text to standard output and, when `toLog` and a log is open,
// to the log.
void vprintBoth(bool toLog, const char* format, va_list ap) {
  va_list copy;
  // A va_list can be walked only once, so the copy for the log is made before the first vfprintf
  // uses up ap.
  va_copy(copy, ap);
  std::vfprintf(stdout, format, ap);
  std::fflush(stdout);
  if (toLog && gLogFilePtr) {
    std::vfprintf(gLogFilePtr, format, copy);
    // Flushing after each text keeps the log complete up to the last message if the program is
    // stopped.
    std::fflush(gLogFilePtr);
  }
  // The copy must be ended even when no log was written; ap itself is ended by the caller that
  // started it.
  va_end(copy);
}

// The writer is called once per target instead of formatting once, because the table can differ
// between screen and log.
void usageBoth(void (*write)(FILE*, bool)) {
  write(stdout, false);
  std::fflush(stdout);
  if (gLogFilePtr) {
    write(gLogFilePtr, true);
    std::fflush(gLogFilePtr);
  }
}

}  // namespace

void DebugPrint(const char* format, ...) {
  if (!gOrvoDebugONFlag) return;
  va_list ap;
  va_start(ap, format);
  vprintBoth(true, format, ap);
  va_end(ap);
}

void DebugPrintScreen(const char* format, ...) {
  if (!gOrvoDebugONFlag) return;
  va_list ap;
  va_start(ap, format);
  vprintBoth(false, format, ap);
  va_end(ap);
}

// This path does not look at gQuietModeFlag, so its text appears with -q too.
void PrintBoth(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vprintBoth(true, format, ap);
  va_end(ap);
}

void PrintUsage() { usageBoth(writeUsage); }
void PrintAdvancedUsage() {
  // The advanced table is the same on screen and in the log, so the lambda drops the flag that
  // usageBoth passes.
  usageBoth([](FILE* f, bool) { writeAdvancedUsage(f); });
}

void GenerateXMLVytNotFound() {
  std::snprintf(gXMLBuf, sizeof gXMLBuf,
                "%s<SVMInventory lang=\"en\">\n\t<SPStatus result=\"false\">\n"
                "\t\t<Message>Device Not Found.</Message>\n\t</SPStatus>\n</SVMInventory>\n",
                kXmlDeclaration);
  writeXml();
}

void GenerateXMLVytVersion() {
  char device[128];
  deviceTag(device, sizeof device);
  std::snprintf(gXMLBuf, sizeof gXMLBuf,
                "%s<SVMInventory lang=\"en\">\n%s"
                "\t<Application componentType=\"FRMW\" version=\"%s\" display=\"%s\"/>\n"
                "\t</Device>\n</SVMInventory>\n",
                kXmlDeclaration, device, gFlashFirmwareVersionString, kDisplayName);
  writeXml();
}

void GenerateGenericXMLOutput() { executionDocument("true"); }
void GenerateGenericXMLOutput_Failure() { executionDocument("false"); }

// A controller that does not answer, or an image that fails its checks, just leaves out its own
// lines; the run still returns 0.
int ExecuteInventory() {
  if (queryController()) {
    PrintBoth("Flash Firmware Major Revision = %02x\n", unsigned(gFlashMajorFirmwareRevision));
    PrintBoth("Flash Firmware Minor Revision = %02x\n", unsigned(gFlashMinorFirmwareRevision));
    PrintBoth("Flash Build Number            = %d\n", int(gFlashBuildNum));
  }
  if (readImage() == 0) {
    PrintBoth("Data File Firmware Major Revision = %d\n", int(gImageMajorFirmwareRevision));
    // The image minor revision is not converted to BCD on this path, so decimal output is right:
    // controller 0x85 in hex and image 85 in decimal both print as 85.
    PrintBoth("Data File Firmware Minor Revision = %d\n", int(gImageMinorFirmwareRevision));
  }
  std::fflush(stdout);
  return 0;
}

int ExecuteInventoryinXML() {
  // The query has to come before the document, since it fills the version text that
  // GenerateXMLVytVersion prints.
  bool found = queryController();
  if (readImage() != 0 || found) {
    GenerateXMLVytVersion();
  } else {
    GenerateXMLVytNotFound();
  }
  return 0;
}
