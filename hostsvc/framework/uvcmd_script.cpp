// The script runner and its word splitter.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/readopen.h"
#include "hostsvc/framework/uvcmd.h"

namespace {

// One walk over the line: counts words and characters, or, with a block,
// fills it. The rules are those of a command line: blanks separate words
// outside quotes; 2n backslashes before a quote give n backslashes and a quote
// mark, 2n+1 give n backslashes and a literal quote; a doubled quote inside
// quotes gives one quote and ends the quoting.
void Walk(const char* line, int32_t* pWords, size_t* pChars, char** ptrs, char* text) {
  int32_t words = 0;
  size_t chars = 0;
  const char* p = line;
  auto put = [&](char c) {
    if (text) text[chars] = c;
    chars++;
  };
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '\0') break;
    if (ptrs) ptrs[words] = text + chars;
    words++;
    bool inQuotes = false;
    for (;;) {
      char c = *p;
      if (c == '\0') break;
      if (!inQuotes && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t n = 0;
        while (p[n] == '\\') n++;
        if (p[n] == '"') {
          for (size_t i = 0; i < n / 2; i++) put('\\');
          if (n % 2 == 1) {
            put('"');
            p += n + 1;
          } else {
            p += n;  // the quote is handled as a quote mark below
          }
        } else {
          for (size_t i = 0; i < n; i++) put('\\');
          p += n;
        }
        continue;
      }
      if (c == '"') {
        if (!inQuotes) {
          inQuotes = true;
          p++;
        } else if (p[1] == '"') {
          put('"');
          inQuotes = false;
          p += 2;
        } else {
          inQuotes = false;
          p++;
        }
        continue;
      }
      put(c);
      p++;
    }
    put('\0');
  }
  *pWords = words;
  *pChars = chars;
}

// The script's input, read through a buffer of its own so that every wait
// for input is bounded: all waits of one script together may last the run's
// input bound (kivfile::InputDeadline); the time its lines take to run does
// not count.
struct ScriptInput {
  int fd = -1;
  unsigned char buf[4096];
  size_t pos = 0, len = 0;
  bool end = false;
  int error = 0;  // errno of a failed read (ETIMEDOUT: no input came in time)
  int64_t deadline = 0;
};

// The next byte, or EOF at the end or after a failed read (error set).
int NextByte(ScriptInput* in) {
  if (in->pos == in->len) {
    if (in->end || in->error != 0) return EOF;
    ssize_t n = kivfile::ReadWithin(in->fd, in->buf, sizeof in->buf, in->deadline);
    if (n < 0) {
      in->error = errno;
      return EOF;
    }
    if (n == 0) {
      in->end = true;
      return EOF;
    }
    in->pos = 0;
    in->len = static_cast<size_t>(n);
  }
  return in->buf[in->pos++];
}

// Reads one line as fgets would (at most size - 1 bytes, the line end kept)
// into buf, NUL-terminated; *nul tells whether the bytes read held a NUL.
// False when nothing was read.
bool ReadScriptLine(ScriptInput* in, char* buf, size_t size, size_t* len, bool* nul) {
  *len = 0;
  *nul = false;
  int c = 0;
  while (*len + 1 < size && (c = NextByte(in)) != EOF) {
    if (c == '\0') *nul = true;
    buf[(*len)++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[*len] = '\0';
  return *len > 0;
}

// The reason a read of the script failed, for the message.
std::string ReadFailure(int err) {
  if (err == ETIMEDOUT) return "no input came within " + std::to_string(kivfile::InputDeadlineSeconds()) + " seconds";
  return strerror(err);
}

}  // namespace

int32_t CmdScriptParseLine(const char* progName, const char* line, int32_t* pCount, char*** ppWords) {
  if (line == nullptr || pCount == nullptr || ppWords == nullptr) return UVCMD_STATUS_INVALID_PARAMETER;
  *pCount = 0;
  *ppWords = nullptr;
  const char* prog = progName ? progName : "";
  int32_t words = 0;
  size_t chars = 0;
  Walk(line, &words, &chars, nullptr, nullptr);
  size_t progLen = strlen(prog) + 1;
  size_t ptrBytes = static_cast<size_t>(words + 2) * sizeof(char*);
  size_t total = ptrBytes + progLen + chars;
  if (total > 0x7FFFFFFF) return UVCMD_STATUS_NO_MEMORY;
  char* block = static_cast<char*>(SMAllocMem(static_cast<uint32_t>(total)));
  if (block == nullptr) return UVCMD_STATUS_NO_MEMORY;
  memset(block, 0, total);
  char** ptrs = reinterpret_cast<char**>(block);
  char* text = block + ptrBytes;
  memcpy(text, prog, progLen);
  ptrs[0] = text;
  int32_t words2 = 0;
  size_t chars2 = 0;
  Walk(line, &words2, &chars2, ptrs + 1, text + progLen);
  ptrs[words + 1] = nullptr;
  *pCount = words + 1;
  *ppWords = ptrs;
  return 0;
}

int32_t UVCmdRunScript(int32_t argc, char** argv, int32_t scriptIndex, UVCmdControl* pCtl) {
  const char* path = argv[scriptIndex + 1];
  // Without waiting on a FIFO that no process writes.
  ScriptInput in;
  int first = -1;
  in.fd = kivfile::OpenForReading(path, &first);
  if (in.fd < 0) {
    UVCmdErrf(pCtl, "Error! unable to open script %s: %s\n", path, kivfile::OpenForReadingError(errno));
    return UVCMD_STATUS_FAILED;
  }
  in.deadline = kivfile::InputDeadline();
  if (first >= 0) {
    in.buf[0] = static_cast<unsigned char>(first);
    in.len = 1;
  }
  // A directory opens for reading but never yields a line.
  struct stat info;
  if (fstat(in.fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    UVCmdErrf(pCtl, "Error! script %s is a directory\n", path);
    close(in.fd);
    return UVCMD_STATUS_FAILED;
  }
  int32_t maxErrors = 0;
  if (scriptIndex + 3 < argc && strcasecmp(argv[scriptIndex + 2], "-maxerrors") == 0)
    maxErrors = atoi(argv[scriptIndex + 3]);
  // One byte more than a line may have, so that a longer line is recognised.
  char* buf = static_cast<char*>(SMAllocMem(257));
  if (buf == nullptr) {
    close(in.fd);
    return UVCMD_STATUS_NO_MEMORY;
  }
  int32_t status = UVCMD_STATUS_FAILED;
  int32_t failed = 0;
  int32_t lastFailure = 0;  // the status of the last line that failed
  int32_t lineNo = 0;
  while (!in.end) {
    size_t len = 0;
    bool nul = false;
    bool got = ReadScriptLine(&in, buf, 257, &len, &nul);
    if (in.error != 0) {
      // A read error would repeat for ever; a line it cut short is not run.
      UVCmdErrf(pCtl, "Error! reading script %s failed after line %d: %s\n", path, lineNo,
                ReadFailure(in.error).c_str());
      status = UVCMD_STATUS_FAILED;
      break;
    }
    if (!got) break;
    lineNo++;
    if (nul) {
      // No text file holds one: the script is not a script (the zero device
      // would give such lines for ever).
      UVCmdErrf(pCtl, "Error! script line %d holds a NUL character\n", lineNo);
      status = UVCMD_STATUS_INVALID_PARAMETER;
      lastFailure = status;
      break;
    }
    if (len > 0 && buf[len - 1] == '\n') {
      buf[--len] = '\0';
      if (len > 0 && buf[len - 1] == '\r') buf[--len] = '\0';
    } else if (len > 255) {
      // Longer than a line may be: skip the rest of it and count it failed.
      int c;
      while ((c = NextByte(&in)) != EOF && c != '\n') {
      }
      UVCmdErrf(pCtl, "Error! script line %d is longer than %d characters, skipped\n", lineNo, 255);
      status = UVCMD_STATUS_INVALID_PARAMETER;
      lastFailure = status;
      failed++;
      if (maxErrors != 0 && failed >= maxErrors) break;
      continue;
    } else if (len > 0 && buf[len - 1] == '\r') {
      buf[--len] = '\0';
    }
    char* p = buf;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '\0' || *p == ';' || *p == '#') continue;
    int32_t count = 0;
    char** words = nullptr;
    int32_t st = CmdScriptParseLine(argv[0], p, &count, &words);
    if (st != 0) {
      UVCmdPrintHelp(pCtl, argc, argv);
      status = st;
      break;
    }
    // The time the line runs is not time spent waiting for input: the input
    // deadline moves on by it.
    const int64_t before = kivfile::InputDeadline();
    status = UVCmdRunCommandLine(count, words, pCtl);
    in.deadline += kivfile::InputDeadline() - before;
    if (status != 0) {
      lastFailure = status;
      failed++;
    }
    SMFreeMem(words);
    if (maxErrors != 0 && failed >= maxErrors) break;
  }
  close(in.fd);
  SMFreeMem(buf);
  // A line that worked after one that failed does not make the run a success.
  if (status == 0 && lastFailure != 0) status = lastFailure;
  return status;
}
