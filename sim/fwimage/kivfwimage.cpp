// kivfwimage OUT [size=N] [version=M.m.b] [model=N] [generation=N] [header=N]
//            [textat=N] [text=TEXT] [fault=crc|header-sum|header-end|no-header|
//            pointer-sum|pointer-outside|text-outside|unterminated]
// Writes a firmware image file for tests and demonstrations.
#include "fwimage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Turns key=value arguments into an ImagePlan, lets planError refuse it, and only then builds the
// image and writes it to the path in argv[1]. Arguments act left to right on a default plan, so a
// setting that is not named keeps its default. Bad usage, an unknown setting or a refused plan
// ends with status 2, a failed write with 1 and success with 0.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kivfwimage OUT [key=value ...]\n");
    return 2;
  }
  kivsim::ImagePlan plan;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    size_t eq = a.find('=');
    // Without an equals sign find gives npos, so the whole argument becomes the key and the value
    // is empty.
    std::string k = a.substr(0, eq), v = eq == std::string::npos ? "" : a.substr(eq + 1);
    // Base 0 lets the prefix choose the radix: 512, 0x200 and 01000 give the same number. Text
    // that is no number gives 0.
    unsigned long n = std::strtoul(v.c_str(), nullptr, 0);
    if (k == "size")
      plan.size = n;
    else if (k == "version")
      std::sscanf(v.c_str(), "%u.%u.%u", &plan.major, &plan.minor, &plan.build);
    else if (k == "model")
      plan.model = uint32_t(n);
    else if (k == "generation")
      plan.generation = uint32_t(n);
    else if (k == "header")
      plan.headerAt = n;
    else if (k == "textat")
      plan.textAt = uint32_t(n);
    else if (k == "text")
      plan.text = v;
    else if (k == "fault") {
      static const struct {
        const char* name;
        kivsim::ImageFault f;
      } faults[] = {{"crc", kivsim::ImageFault::Crc},
                    {"header-sum", kivsim::ImageFault::HeaderSum},
                    {"header-end", kivsim::ImageFault::HeaderEnd},
                    {"no-header", kivsim::ImageFault::NoHeader},
                    {"pointer-sum", kivsim::ImageFault::PointerSum},
                    {"pointer-outside", kivsim::ImageFault::PointerOutside},
                    {"text-outside", kivsim::ImageFault::TextOutside}};
      bool known = false;
      for (const auto& f : faults) {
        if (v == f.name) {
          plan.fault = f.f;
          known = true;
        }
      }
      // This one sets a flag of its own instead of plan.fault, so it can be combined with a fault
      // from the table by giving fault= twice. Two faults from the table replace each other.
      if (v == "unterminated") {
        plan.textTerminated = false;
        known = true;
      }
      if (!known) {
        std::fprintf(stderr, "kivfwimage: unknown fault %s\n", v.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "kivfwimage: unknown setting %s\n", k.c_str());
      return 2;
    }
  }
  const std::string refused = kivsim::planError(plan);
  if (!refused.empty()) {
    std::fprintf(stderr, "kivfwimage: %s\n", refused.c_str());
    return 2;
  }
  if (!kivsim::writeFile(argv[1], kivsim::makeImage(plan))) {
    std::fprintf(stderr, "kivfwimage: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
