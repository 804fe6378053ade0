// Small file helpers of the transfer tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "legacy/libkiv.h"

namespace xfertest {

// Bytes that differ from block to block (a shifted block shows).
inline std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> v(n);
  // The factor 7 alone would repeat in each block, since 2048 times 7 is a multiple of 256. The
  // block term adds 13 per block, so byte 0 is 0 and byte 2048 is 13.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + i / 2048 * 13) & 0xFF);
  return v;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened reads as an empty vector, the same as an empty file.
inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  // The directory iterator gives no fixed order, and the tests compare the list whole.
  std::sort(out.begin(), out.end());
  return out;
}

// Initialisations are counted, so the library is down only once the count is back at zero.
inline void stopLibrary() {
  while (kivlegacy::libkivInitializeCount() > 0) kivlegacy::libkivUninit();
}

}  // namespace xfertest
