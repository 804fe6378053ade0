// Parsers of the ESXi program outputs (lspci -p, lspci -d, esxcli software
// vib list) and of the PCI configuration space they reveal.
//
// Names are matched as whole fields: a field is a run of characters other
// than white space and the separators "[](),;:", so vmhba2 never matches a
// line that names vmhba20, and a package nvme never matches nvme-pcie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace esxtext {

constexpr size_t kConfigSpaceSize = 256;
constexpr size_t kDumpLines = 16;
constexpr size_t kMaxDriverName = 255;
constexpr size_t kDriverVersionChars = 31;

// Value of a short text of hexadecimal digits; any other character counts as
// digit 0 but keeps its place.
uint32_t hex2int(const std::string& text);

// The lines of a program output (line ends "\n" or "\r\n").
std::vector<std::string> SplitLines(const std::string& text);

// Position of `name` as a whole field of `line`, or npos.
size_t FindField(const std::string& line, const std::string& name);

// Line selection. Each returns false when no line qualifies.
//   FirstLineWithField: first line that holds the name as a field (program output).
//   FirstLineEndingWithField: first line whose last field is the name, directly
//     followed by the end of the line (the lspci -p fallback file).
//   FirstLineStartingWithField: first line whose first field is the name (the
//     esxcli package list).
bool FirstLineWithField(const std::string& text, const std::string& name, std::string& line);
bool FirstLineEndingWithField(const std::string& text, const std::string& name, std::string& line);
bool FirstLineStartingWithField(const std::string& text, const std::string& name, std::string& line);
// First line of a text (false when the text is empty).
bool FirstLine(const std::string& text, std::string& line);

// PCI address from an lspci -p line: the two characters after the first
// colon (bus), the two after the next colon (device) and the one after the
// following point (function). False when the line is too short for them.
bool ParseBdf(const std::string& line, uint8_t& bus, uint8_t& device, uint8_t& function);

// Device id and subsystem device id texts: the four characters after the third
// and after the fourth colon. False, with both outputs cleared, when the line
// has fewer than four colons or too few characters after them.
bool ParseDeviceIds(const std::string& line, std::string& deviceId, std::string& subsystemDeviceId);

// Driver module name: the word directly before the adapter name field. False
// when there is no such word or it is longer than 255 characters.
bool ParseDriverName(const std::string& line, const std::string& adapter, std::string& driver);

// Driver version: the 31 characters after the first word and its blanks.
// False when the line has no blank or nothing follows the blanks.
bool ParseDriverVersion(const std::string& line, std::string& version);

// Configuration space from lspci -d output: the 16 dump lines after the first
// line that holds the adapter name. Fills `out` in order (at most 256 bytes,
// the rest zero). True when the sixteenth dump line yields at least one byte.
bool ParseConfigDump(const std::string& text, const std::string& adapter, uint8_t* out, size_t outSize);

// Walks at most five capabilities from the capability pointer (34h) and copies
// `length` bytes of the one with `capId`. 0, or 0x20000000 when the length is
// 0, there is no buffer, the capability is not found, or the copy would leave
// the configuration space.
uint32_t CopyCapability(const uint8_t* config, uint8_t capId, uint8_t* out, size_t length);

}  // namespace esxtext
