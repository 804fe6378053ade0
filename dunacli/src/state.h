// Process state of one dunacli run and the error classes every step of the
// command line, the prompts and the web login reports through.
#pragma once

#include <atomic>
#include <cstddef>

class CDRedirect;
class FDRedirect;

extern char m_ipaddr[128];
extern int m_sslPortNum;
extern char g_usr_name[32];
extern char g_passwd[20];
extern int m_CertValidate;
extern char g_certPath[1024];
extern unsigned char m_redirectFloppy, m_redirectCd;
extern char FdImgIso[1024], CdImgIso[1024];
extern int IsFloppyImg, IsCDImg;
extern char m_session_token[18];
extern int m_CDPortNum, m_FDPortNum;
extern CDRedirect* pCdRedir;
extern FDRedirect* pFdRedir;

// Shared between the main thread, the redirection threads and the eject
// watcher: read and written atomically.
extern std::atomic<int> cdromkiller, floppykiller;
extern std::atomic<int> cdromimage, floppyimage;
extern std::atomic<int> m_HandleEjectCmd;
extern std::atomic<int> m_stopfd, m_stopcd;
// An eject of an image medium was served during this run.
extern std::atomic<int> g_ejectServed;

// Set by the web login: the name the server's certificate must carry when
// the media connections verify it (empty when nothing is verified).
extern char g_verifiedHostName[256];

// Exit statuses besides those of the error classes.
enum ExitStatus {
  kExitOk = 0,
  kExitEjected = 1,           // an eject of the last image medium ended the run
  kExitUsage = 2,             // command-line error or bad interactive input
  kExitMediaFailed = 4,       // every medium asked for stopped by itself
  kExitConnect = 111,         // classes 1 and 7
  kExitCertificate = 113,     // class 9
  kExitOverflow = 122,        // class 5
  kExitUnknownClass = 133,
};

// Prints the usage text and exits with status 0.
[[noreturn]] void PrintUsuage();
void PrintUsageText();
// Reports an error class; every class but 6 ends the process.
void PrintErr(int errorClass, const char* text);

// Run at every exit of the process (work folder removal and the like); the
// handler is called once, from the thread that ends the process.
void SetExitCleanup(void (*cleanup)());
[[noreturn]] void ExitProcess(int status);

// Copies text into a fixed buffer, cut to fit and NUL-terminated.
void CopyText(char* dst, size_t size, const char* src);
