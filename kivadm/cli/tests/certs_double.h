// Doubles for the pass-through and certificate command tests: the
// middleware's command and file channel, the object manager's method calls
// and property reads, the controller kind and the sleeps (this file's
// definitions replace the layers' own in the test binary).
#ifndef KIVADM_CLI_TESTS_CERTS_DOUBLE_H
#define KIVADM_CLI_TESTS_CERTS_DOUBLE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/dispatch.h"

struct SentFile {
  uint32_t type;
  std::string bytes;
};

struct MethodCall {
  std::string path, method, arguments;
  uint32_t outputSize;
};

struct CertsDouble {
  // middleware
  std::vector<std::string> commands;                     // texts sent
  std::deque<std::pair<uint32_t, std::string>> answers;  // status and answer per command (then "OK")
  std::vector<SentFile> sent;                            // files sent
  uint32_t sendStatus = 0;
  std::map<uint32_t, std::string> files;  // files handed out by type
  uint32_t receiveStatus = 0;
  std::vector<uint32_t> receiveCapacity;
  std::vector<std::string> events;  // "cmd", "send", "recv" in order
  // object manager
  std::vector<MethodCall> calls;
  // result per method: CIM status, method status, output text
  std::function<void(const MethodCall&, uint32_t* status, uint32_t* rc, std::string* output)> method;
  std::string commonName = "kiv.example.com";
  uint32_t propertyStatus = 0;
  // platform
  int modular = 0;
  int sleeps = 0;

  void reset();
};

extern CertsDouble g_certs;

// A context bound to the double, with every right and the given interface word.
KivadmExecutionContext* CertsContext(uint32_t interfaceWord = KIVADM_INTERFACE_LOCAL);

#endif
