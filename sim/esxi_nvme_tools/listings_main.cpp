// esxi_nvme_listings DIR COUNT: writes the listings of COUNT simulated drives
// (adapters vmhba100 on, management names nvme_mgmt_100 on, buses 10h on,
// with the configuration spaces and capability lists of listings.h) into DIR
// as lspci-p.txt, lspci-d.txt and esxcli-vib.txt, for runs outside the tests.
#include "sim/esxi_nvme_tools/listings.h"

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  int count = argc == 3 ? std::atoi(argv[2]) : 0;
  if (count < 1 || count > 200) {
    std::fprintf(stderr, "usage: esxi_nvme_listings DIR COUNT (1 to 200)\n");
    return 2;
  }
  std::vector<esxisim::SimDrive> drives;
  for (int i = 0; i < count; ++i)
    drives.push_back({"vmhba" + std::to_string(100 + i), "nvme_mgmt_" + std::to_string(100 + i), uint8_t(0x10 + i),
                      "a808", "1fa5", "nvme_pcie"});
  const std::string dir = argv[1];
  const std::pair<const char*, std::string> files[] = {{"/lspci-p.txt", esxisim::LspciP(drives)},
                                                       {"/lspci-d.txt", esxisim::LspciD(drives)},
                                                       {"/esxcli-vib.txt", esxisim::kVibs}};
  for (const auto& f : files) {
    std::ofstream out(dir + f.first, std::ios::binary);
    out << f.second;
    if (!out) {
      std::fprintf(stderr, "esxi_nvme_listings: cannot write %s%s\n", dir.c_str(), f.first);
      return 1;
    }
  }
  return 0;
}
