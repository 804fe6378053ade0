// nokivfl_image_bench IMAGE [ROUNDS]: the flasher's image checks alone (the
// header search, the version text and the CRC-32 over the whole image) over
// an image already read, ROUNDS times (default 10), each on a fresh read (a
// second check of the same read takes the first one's CRC). Prints the check's result
// and the time per MiB of image in ms, the median of the rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "nokivfl32l/nokivfl.h"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: nokivfl_image_bench IMAGE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  std::vector<double> ms;
  int result = 0;
  double mib = 0;
  for (int i = 0; i < rounds; ++i) {
    if (LoadImageFile(argv[1]) != 0) {
      std::fprintf(stderr, "nokivfl_image_bench: %s cannot be read\n", argv[1]);
      return 1;
    }
    mib = double(ImageSize()) / (1024.0 * 1024.0);
    uint8_t major = 0, minor = 0, build = 0;
    uint32_t model = 0, generation = 0;
    const auto start = std::chrono::steady_clock::now();
    result = CheckImageCopy(&major, &minor, &build, &model, &generation);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("result %d\nms per MiB %.3f\n", result, ms[ms.size() / 2] / mib);
  return result == 0 ? 0 : 1;
}
