// fwupdate: the firmware update of an older controller. The image reaches
// the controller by the library's file transfer (-p) or from a TFTP server
// (-g); the update is one "d_fwupdate" text command, then its progress is
// polled with "d_fwupdate -s" every five seconds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "legacy/shell/spadm.h"
#include "legacy/shell/spadm_handlers.h"
#include "legacy/shell/spadm_options.h"

namespace kivlegacy {

namespace {

// The limit applies to the -f and -d arguments as typed: 235 characters pass, 236 are refused.
constexpr int kNameMax = 235;
// Sixty polls with five seconds before each make about five minutes of waiting, plus the time of
// the exchanges.
constexpr int kPollLimit = 60;
constexpr int kPollWait = 5;
constexpr int kLocalResetWait = 90;
// The 90-second reset wait expressed in polls, 90 / 5 = 18, so that it uses up its share of
// kPollLimit. Change it together with kPollWait and kLocalResetWait.
constexpr int kLocalResetPolls = 18;
constexpr int kClearBlanks = 75;
constexpr const char* kStatusCommand = "d_fwupdate -s";
// The name the image gets on the controller, whatever the local file is called.
constexpr const char* kKivImageName = "firmimg.bin";

const struct {
  long platform;
  const char* image;
} filenameTbl[] = {
    {1, "firmimg.bin"}, {2, "firmimg.rm1"}, {3, "firmimg.bm1"}, {4, "firmimg.cm1"}, {5, "firmimg.dm1"},
};

// Gives null for a platform not in the table, which includes the -1 that readPlatformType stores
// for a text that is not a number.
const char* imageOfPlatform(long platform) {
  for (const auto& row : filenameTbl)
    if (row.platform == platform) return row.image;
  return nullptr;
}

void clearLine() { spadmShowClearLine(kClearBlanks); }

// Reads the platform type object (group 17, object 7): library status,
// firmware status and the value.
int readPlatformType(int* fw, long* platform) {
  char text[80] = {0};
  *fw = 0;
  // `*platform` is set only when both statuses are 0, so callers give it a starting value and test
  // both before using it.
  int st = pLibkiv->spcmpObjectIdGet(static_cast<int>(g_qelType), 17, 7, 0, text, sizeof text, fw);
  if (st == 0 && *fw == 0) {
    long v = 0;
    *platform = spadmReadNumberTrimmed(text, &v) ? v : -1;
  }
  return st;
}

// The progress code of a status reply: the hexadecimal number before the
// first blank. False when that word is not one.
bool progressCode(const char* reply, long* code) {
  // The reply must contain a blank, or the length below is computed from a null pointer; both
  // polling loops test for one first. "4 text" gives 4, "1A text" gives 26, and a reply that
  // starts with a blank gives false.
  const char* blank = std::strchr(reply, ' ');
  std::string word(reply, static_cast<size_t>(blank - reply));
  char* end = nullptr;
  if (word.empty()) return false;
  long v = std::strtol(word.c_str(), &end, 16);
  if (*end != '\0' || v < 0) return false;
  *code = v;
  return true;
}

// The codes the polling loops know how to act on. A well-formed number outside this set is treated
// like an unreadable reply.
bool knownCode(long code) { return code == 0 || code == 2 || code == 3 || code == 4; }

// Shows a status reply that carried no usable progress code: 255.
int malformedProgress(const char* reply) {
  clearLine();
  spadm_cmd_exit_msg(0, reply);
  return SPADM_ERROR;
}

// The end of a poll that never reached a final code.
int pollLimitReached(const SpadmExchange& last) {
  // Reports the last exchange, a library failure before the controller's reply. A last reply with
  // firmware status 0 still returns SPADM_ERROR, since no final code was seen.
  clearLine();
  if (last.library != 0) return spadm_tp_err_msg(last.library);
  spadm_cmd_exit_msg(last.firmware, last.reply);
  return last.firmware != 0 ? last.firmware : SPADM_ERROR;
}

int updatedSuccessfully() {
  clearLine();
  spadm_msg(SPADM_MSG_OUT, "Firmware was updated successfully\n");
  return 0;
}

// A poll that reached the firmware with a status other than 0 ends the
// update: -1 right after code 4 is the controller going away to reset.
bool endsOnFirmwareStatus(const SpadmExchange& x, long lastCode, int* result) {
  // False means the poll goes on, and `*result` is then left as it was. `lastCode` must be the
  // code of an earlier poll: the same -1 without a preceding 4 is reported as a failure.
  if (x.firmware == 0) return false;
  if (x.firmware == -1 && lastCode == 4) {
    *result = updatedSuccessfully();
  } else {
    clearLine();
    *result = spadm_cmd_exit_msg(x.firmware, x.reply);
  }
  return true;
}

// Sends the update command itself; a failure is reported and returned.
int sendUpdateCommand(const std::string& command) {
  // The line is cleared before an error because the caller's "please wait" message still stands on
  // it without a line end.
  SpadmExchange x;
  spadmExchange(command.c_str(), &x);
  if (x.library != 0) {
    clearLine();
    return spadm_tp_err_msg(x.library);
  }
  if (x.firmware != 0) {
    clearLine();
    return spadm_cmd_exit_msg(x.firmware, x.reply);
  }
  return 0;
}

// D. The controller fetches the image from a TFTP server.
int tftpUpdate(const std::string& command, bool update) {
  // Follows two phases through one loop: the transfer, and with `update` the flashing after it.
  // `updating` tells them apart, because the same code means different things in each. Both phases
  // share the single limit of kPollLimit polls.
  spadm_msg(SPADM_MSG_OUT, "Loading file from TFTP server. Please wait...");
  int st = sendUpdateCommand(command);
  if (st != 0) return st;
  bool updating = false;
  long lastCode = -1;
  SpadmExchange x;
  for (int polls = 0;;) {
    spadm_delay(kPollWait);
    spadmExchange(kStatusCommand, &x);
    // A library failure is not final here; it uses up one poll and the status is asked for again.
    if (x.library == 0) {
      int result = 0;
      if (endsOnFirmwareStatus(x, lastCode, &result)) return result;
      // A reply without a blank carries no code and is polled past, whereas localUpdate ends on
      // such a reply.
      if (std::strchr(x.reply, ' ')) {
        long code = 0;
        if (!progressCode(x.reply, &code) || !knownCode(code)) return malformedProgress(x.reply);
        lastCode = code;
        if (!updating) {
          // During the transfer, code 2 means keep waiting. Code 3 ends the run if no update was
          // asked for; with an update, 3 or 4 moves on to the second phase.
          if (code != 2) {
            if (update && (code == 3 || code == 4)) {
              clearLine();
              spadm_msg(SPADM_MSG_OUT, "Updating firmware, please wait...");
              updating = true;
            } else if (!update && code == 3) {
              clearLine();
              spadm_msg(SPADM_MSG_OUT, "File transferred successfully\n");
              return 0;
            } else {
              // What is left is code 0 before any update was seen, or code 4 without -u: the
              // controller's own text is shown and the run ends with 0.
              clearLine();
              spadm_cmd_exit_msg(0, x.reply);
              return 0;
            }
          }
        } else if (code == 0) {
          clearLine();
          spadm_msg(SPADM_MSG_OUT, "Firmware update completed successfully\n");
          return 0;
        } else if (code != 4) {
          // Once updating, 4 is the one code that keeps the loop going; a 2 or 3 shows the reply
          // and ends the run.
          clearLine();
          spadm_cmd_exit_msg(0, x.reply);
          return 0;
        }
      }
    }
    if (++polls >= kPollLimit) return pollLimitReached(x);
  }
}

// E. The update of an image already on the controller.
int localUpdate(const std::string& command) {
  // After -p, this wipes the "transferred successfully" text that putImage leaves without a line
  // end when an update follows.
  clearLine();
  spadm_msg(SPADM_MSG_OUT, "Updating firmware, please wait...");
  int st = sendUpdateCommand(command);
  if (st != 0) return st;
  long lastCode = -1;
  SpadmExchange x;
  for (int polls = 0;;) {
    spadm_delay(kPollWait);
    spadmExchange(kStatusCommand, &x);
    if (x.library != 0) {
      // The controller may be unreachable for a while, so a library failure costs one poll and the
      // loop tries again.
      ++polls;
    } else {
      int result = 0;
      if (endsOnFirmwareStatus(x, lastCode, &result)) return result;
      // A reply without a progress code ends the update as not done.
      if (!std::strchr(x.reply, ' ')) return malformedProgress(x.reply);
      long code = 0;
      if (!progressCode(x.reply, &code) || !knownCode(code)) return malformedProgress(x.reply);
      if (code == 0) return updatedSuccessfully();
      if (code != 4) {
        clearLine();
        spadm_cmd_exit_msg(0, x.reply);
        return 0;
      }
      // A remote session stops at code 4 and tells the user about the reset; a local one waits it
      // out and checks again.
      if (g_bRemote) {
        clearLine();
        spadm_msg(SPADM_MSG_OUT, "\nFirmware was updated successfully.  The KIV will now be reset to\n");
        spadm_msg(SPADM_MSG_OUT, "activate the new firmware.  As a result, the KIV will appear\n");
        spadm_msg(SPADM_MSG_OUT, "offline temporarily and will then be available for use.\n");
        return 0;
      }
      // Sits out the reset before asking again. With lastCode at 4, a firmware status of -1 on a
      // later poll counts as success in endsOnFirmwareStatus.
      spadm_delay(kLocalResetWait);
      lastCode = 4;
      // Repeated code 4 replies move the count 18, 36, 54, 72, so the fourth one passes the limit
      // of 60 and ends the wait.
      polls += kLocalResetPolls;
    }
    if (polls >= kPollLimit) return pollLimitReached(x);
  }
}

// B. Puts the local image on the controller as "firmimg.bin".
int putImage(const std::string& directory, const std::string& fileName, bool haveDirectory, bool update) {
  // With a directory, the file name is chosen from the controller's platform; with a file name,
  // verifyFwupdFilename checks that it is the one this platform needs. Either way the local name
  // matches the platform before any transfer starts.
  std::string path;
  if (haveDirectory) {
    int fw = 0;
    long platform = -1;
    int st = readPlatformType(&fw, &platform);
    if (st != 0 || fw != 0) {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: objectIdGet failure RC = %d\n", g_hdr, fw);
      return SPADM_ERROR;
    }
    const char* image = imageOfPlatform(platform);
    if (!image) {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: can't find this platform image filename\n", g_hdr);
      return SPADM_ERROR;
    }
    path = directory;
    // An empty directory becomes "/", the root, and not the current directory.
    if (path.empty() || path.back() != '/') path += "/";
    path += image;
  } else {
    path = fileName;
    if (verifyFwupdFilename(path.c_str()) != 0) return SPADM_ERROR;
  }
  // Opened just to find out early whether the file can be read; the descriptor is closed at once
  // and spadm_putfile is given the path.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: cannot open FW update image file \"%s\"\n", g_hdr, path.c_str());
    return SPADM_ERROR;
  }
  close(fd);
  spadm_msgf(SPADM_MSG_OUT, "Transferring file \"%s\" to the KIV, please wait...", path.c_str());
  int st = spadm_putfile(path.c_str(), kKivImageName);
  // Cleared before the status is tested, so the line is free whether the transfer worked or not.
  clearLine();
  if (st != 0) return st;
  spadm_msg(SPADM_MSG_OUT, "Firmware image file transferred successfully");
  // Without an update this is the last output and needs its line end; with one, localUpdate clears
  // the line.
  if (!update) spadm_msg(SPADM_MSG_OUT, "\n");
  return 0;
}

// Appends the TFTP path piece: " -d " and the path with every backslash
// doubled, or an empty quoted path.
void addTftpPath(std::string* command, const std::string& directory, bool haveDirectory) {
  *command += " -d ";
  if (!haveDirectory) {
    *command += "\"\"";
    return;
  }
  for (char c : directory) {
    // The extra backslash goes in before the original, so a\b is sent as a\\b; other characters
    // pass unchanged.
    if (c == '\\') *command += '\\';
    *command += c;
  }
}

}  // namespace

int fwupdStatusPoll() {
  spadm_msgf(SPADM_MSG_ERR, "%s  fwupdStatusPoll is not implimited for this OS\n", g_hdr);
  return SPADM_ERROR;
}

// Returns 0 when the last part of the path is exactly the image name of this controller's
// platform. The path itself is not opened here.
int verifyFwupdFilename(const char* fileName) {
  int fw = 0;
  long platform = -1;
  int st = readPlatformType(&fw, &platform);
  // Fallback for a controller that does not supply the platform object: group 1, object 2 is read
  // instead, and the text "3" there is taken as platform 1. Anything else is refused.
  if (st != 0 || fw != 0) {
    char text[255] = {0};
    fw = 0;
    st = pLibkiv->spcmpObjectIdGet(static_cast<int>(g_qelType), 1, 2, 0, text, sizeof text, &fw);
    if (st != 0 || fw != 0) {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: objectIdGet platform type check. RC = %d\n", g_hdr, fw);
      return SPADM_ERROR;
    }
    if (std::strcmp(text, "3") != 0) {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: idstring platform type check. RC = %d\n", g_hdr, fw);
      return SPADM_ERROR;
    }
    platform = 1;
  }
  const char* slash = std::strrchr(fileName, '/');
  // "/tmp/firmimg.bin" is compared as "firmimg.bin". A path ending in a slash is compared whole
  // and therefore matches no image name.
  const char* base = (slash && slash[1] != '\0') ? slash + 1 : fileName;
  const char* image = imageOfPlatform(platform);
  if (!image) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: can't find this platform image filename\n", g_hdr);
    return SPADM_ERROR;
  }
  if (std::strcmp(base, image) != 0) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: This platform requires \"%s\" filename.\n", g_hdr, image);
    return SPADM_ERROR;
  }
  return 0;
}

namespace {

// The options of fwupdate the refusals name, a bit each.
constexpr unsigned kFwGet = 1u << 0;        // -g
constexpr unsigned kFwPut = 1u << 1;        // -p
constexpr unsigned kFwFile = 1u << 2;       // -f
constexpr unsigned kFwDirectory = 1u << 3;  // -d
constexpr unsigned kFwAddress = 1u << 4;    // -a

// The options fwupdate refuses together, in the order they are checked.
const SpadmRefusal kFwupdateRefusals[] = {
    {kFwGet | kFwPut, "only one of the three is allowed, -g | -M | -p"},
    {kFwFile | kFwDirectory, "only one of the two is allowed, -f | -d"},
    {kFwAddress | kFwPut, "cannot specify \"-a <IP>\" along with the -p option."},
    {kFwGet | kFwFile, "please replace the \"-f <filename>\" with the \"-d /path/from/tftp/root/\" option."},
};

}  // namespace

// Collects the options into one text command while reading them, then checks the combination and
// the length, and only then transfers or updates. The options -s, -S and -t act as soon as they
// are met, so options after them are not read.
int spadm_cmd_fwupdate(int argc, char* argv[]) {
  if (argc < 2) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: invalid command line, no options/arguments entered.\n", g_hdr);
    return SPADM_ERROR;
  }
  // Raises a short timeout to 20 and leaves a longer one alone. The variable is global and is not
  // put back here.
  if (g_tp_tout < 20) g_tp_tout = 20;
  std::string command = "d_fwupdate ";
  std::string identity = spadmClientIdentity(nullptr);
  std::string fileName = "firmimg.bin", directory;
  bool u = false, g = false, p = false, a = false, f = false, d = false;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "usSgpcMDwa:f:i:t:d:")) != -1;) {
    switch (c) {
      case 'u':
        u = true;
        command += " -u ";
        break;
      case 's':
        // Asks for the progress once and returns, dropping whatever earlier options had collected:
        // "fwupdate -u -s" starts no update.
        return spadmSendAndReport(kStatusCommand);
      case 'S':
        return fwupdStatusPoll();
      case 'g':
        g = true;
        command += " -g ";
        break;
      case 'p':
        if (g_bRemote && !spadmIsXmlGeneration()) {
          spadm_msg(SPADM_MSG_ERR,
                    "ERROR: The -p option is not supported remotely with the target \nKIV configuration\n");
          return SPADM_ERROR;
        }
        // Nothing is added to the command, because the transfer is done by putImage and not by the
        // firmware command.
        p = true;
        break;
      case 'c':
        command += " -c ";
        break;
      case 'M':
        spadm_msgf(SPADM_MSG_ERR, "%s ERROR: -M option not supported for this OS.\n", g_hdr);
        return SPADM_ERROR;
      case 'D':
        command += " -D ";
        break;
      case 'w':
        command += " -w ";
        break;
      case 'a':
        a = true;
        command += " -a ";
        command += optarg;
        break;
      case 'f':
        if (std::strlen(optarg) > kNameMax) {
          spadm_msgf(SPADM_MSG_ERR, "%s ERROR: filename too long\n", g_hdr);
          return SPADM_ERROR;
        }
        f = true;
        fileName = optarg;
        break;
      case 'i':
        identity = spadmClientIdentity(optarg);
        break;
      case 't': {
        char* end = nullptr;
        // The value is checked to be hexadecimal and then not used; build_test_file takes no
        // argument.
        std::strtoul(optarg, &end, 16);
        if (!*optarg || *end != '\0') {
          spadm_msgf(SPADM_MSG_ERR, "%s ERROR: -t opt argument.\n", g_hdr);
          return SPADM_ERROR;
        }
        return build_test_file();
      }
      case 'd':
        if (std::strlen(optarg) > kNameMax) {
          spadm_msgf(SPADM_MSG_ERR, "%s ERROR: dirname too long\n", g_hdr);
          return SPADM_ERROR;
        }
        d = true;
        // Kept aside because its meaning depends on the other options: a local directory with -p,
        // a path on the TFTP server with -g.
        directory = optarg;
        break;
      default:
        return SPADM_ERROR;
    }
  }
  const unsigned given =
      (g ? kFwGet : 0u) | (p ? kFwPut : 0u) | (f ? kFwFile : 0u) | (d ? kFwDirectory : 0u) | (a ? kFwAddress : 0u);
  // Runs after all options are read, so their order on the command line does not matter.
  if (const SpadmRefusal* refused = spadmFirstRefusal(kFwupdateRefusals, given)) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: %s\n", g_hdr, refused->message);
    return SPADM_ERROR;
  }
  // Added after the loop so that -i may stand before or after -u. Without -u the identity is not
  // sent.
  if (u) command += " -i " + identity;
  if (g) addTftpPath(&command, directory, d);
  // The firmware takes at most 255 characters: a longer text is refused
  // whole before anything moves, never cut.
  if (command.size() > static_cast<size_t>(SPADM_CMDLINE_BUDGET)) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: the update command would be longer than %d characters\n", g_hdr,
               SPADM_CMDLINE_BUDGET);
    return SPADM_ERROR;
  }
  if (p) {
    // Comes after the refusals and the length check, so a command that cannot be sent does not
    // first cost a file transfer.
    int st = putImage(directory, fileName, d, u);
    if (st != 0) return st;
  }
  if (g) return tftpUpdate(command, u);
  // "d_fwupdate " itself has no '-', so finding one shows that something was added. With -p alone
  // there is nothing to send and the finished transfer is the result; with -c, for example, the
  // command is sent once without polling.
  if (!u) return command.find('-') != std::string::npos ? spadmSendAndReport(command.c_str()) : 0;
  return localUpdate(command);
}

}  // namespace kivlegacy
