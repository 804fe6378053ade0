// Listings of simulated NVMe drives as the ESXi programs print them (the
// stand-ins lspci and esxcli show what a host program or test writes into
// $ESXI_SIM_DIR): the PCI list with drivers (lspci -p), the configuration
// spaces (lspci -d) and the installed driver packages (esxcli software vib
// list).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace esxisim {

struct SimDrive {
  std::string name, mgmt;
  uint8_t bus;
  std::string devId, subDevId, driver;
};

inline std::string Hex2(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02x", v & 0xFF);
  return b;
}

// The 256-byte configuration space of a drive: capabilities at 40h (power
// management), 50h (MSI), 70h (PCI Express).
inline std::vector<uint8_t> ConfigSpace(const SimDrive& d) {
  std::vector<uint8_t> c(256, 0);
  c[0] = 0xb0;
  c[1] = 0x1a;
  c[2] = uint8_t(std::stoul(d.devId, nullptr, 16));
  c[3] = uint8_t(std::stoul(d.devId, nullptr, 16) >> 8);
  c[0x34] = 0x40;
  c[0x40] = 0x01;
  c[0x41] = 0x50;
  c[0x50] = 0x05;
  c[0x51] = 0x70;
  c[0x70] = 0x10;
  c[0x71] = 0x00;
  const uint32_t devCap = 0x10008FC0u + d.bus;
  for (int i = 0; i < 4; ++i) c[0x74 + i] = uint8_t(devCap >> (8 * i));
  c[0x70 + 12] = 0x43;  // link capabilities: speed 3, width 4
  c[0x70 + 18] = 0x82;  // link status: speed 2, width 8
  return c;
}

inline std::string LspciP(const std::vector<SimDrive>& drives) {
  std::string s = "0000:00:00.0 8086:2020 1028:0715 255/   /     A V           vmgfx0\n";
  int irq = 10;
  for (const SimDrive& d : drives)
    s += "0000:" + Hex2(d.bus) + ":00.0 1ab0:" + d.devId + " 1028:" + d.subDevId + " " + std::to_string(irq++) +
         "/   /     A V " + d.driver + "   " + d.name + "\n";
  return s;
}

inline std::string LspciD(const std::vector<SimDrive>& drives) {
  std::string s;
  for (const SimDrive& d : drives) {
    s += "0000:" + Hex2(d.bus) + ":00.0 Non-Volatile memory controller: [" + d.name + "]\n";
    const std::vector<uint8_t> c = ConfigSpace(d);
    for (unsigned l = 0; l < 16; ++l) {
      s += Hex2(l * 16) + ":";
      for (unsigned i = 0; i < 16; ++i) s += " " + Hex2(c[l * 16 + i]);
      s += "\n";
    }
  }
  return s;
}

inline const char* const kVibs =
    "Name        Version                              Vendor  Acceptance Level  Install Date\n"
    "----------  -----------------------------------  ------  ----------------  ------------\n"
    "nvme-pcie   9.9.9-0vmw.0.0.0                     VMW     VMwareCertified   2021-03-01\n"
    "nvme_pcie   1.2.3.11-1vmw.703.0.0.17550473       VMW     VMwareCertified   2021-03-01\n"
    "nvme        1.2.1.14-1vmw.670.0.0.8169922        VMW     VMwareCertified   2019-01-01\n";

}  // namespace esxisim
