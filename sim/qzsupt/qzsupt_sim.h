// Internals of the support-library stand-in.
#ifndef SIM_QZSUPT_SIM_H
#define SIM_QZSUPT_SIM_H

#include <string>

namespace qzsim {

// The simulated install folder: $QZSIM_ROOT, else /opt/orvo/hostsvc.
std::string Root();

} // namespace qzsim

#endif
