// The command line, the interactive prompts, the stop menu and the eject
// watcher of dunacli.
#pragma once

#include <string>

// -r value: address (IPv4 or IPv6 literal) and optional port. Returns the
// kClassCommandLine text on failure, empty on success. address holds any address an
// earlier -r set.
std::string ParseAddressOption(const std::string& value, std::string* address, int* port);
// A text that is an IPv4 or IPv6 address literal.
bool IsAddressLiteral(const std::string& text);
bool IsIpv6Literal(const std::string& text);

struct MediumChoice {
  std::string stored;  // the path as given, or the drive letter
  int image = 0;       // served by the image reader
  bool other = false;  // neither an image by name nor a drive letter
};
MediumChoice ClassifyMedium(const std::string& path, bool floppy);

void PrintVersion();
void PrintManPage();
int get_choice();
void PrintInteractionUsage();
void GetIpaddress();
void GetPortNum();
void GetUserName();
void GetPassword();
void GetMedia();
void HandleEjectCommand();

// The whole program.
int DunacliMain(int argc, char** argv);
