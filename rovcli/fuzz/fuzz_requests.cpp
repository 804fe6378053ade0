// The lent drive's answers to the controller over arbitrary TOSK messages:
// the disk list, login results, block reads and writes, status reports and
// releases, served from a floppy image and an ISO image of the fuzzer's own.
// After each disk list the images are opened and mapped to the first matching
// disks, so the reads and writes reach the images. Every failure must be one of the
// session's throws.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "rovcli/src/Devices.h"
#include "rovcli/src/MemoryStream.h"
#include "rovcli/src/RequestProcessor.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/TOSKPacket.h"
#include "rovcli/src/TOSKSession.h"
#include "common/testing/fuzzkit.h"

namespace {

std::string g_floppy, g_iso;

void writeImage(const std::string& path, size_t size, char fill) {
  std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

// As the program maps a device: the medium is opened for serving, then mapped.
void mapAll(rov::DeviceManager& dm) {
  for (size_t i = 0; i < dm.getLocalDeviceCount(); ++i) {
    rov::LocalDevice* local = dm.getLocalDeviceAt(i);
    if (local->getMappedRemote()) continue;
    for (rov::RemoteDevice* remote : dm.getMatchingRemoteDevices(local->getType())) {
      if (remote->getLocalDevice()) continue;
      local->openDevice(1);
      dm.map(local, remote);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_floppy = fuzzkit::privateFolder() + "/floppy.img";
  g_iso = fuzzkit::privateFolder() + "/disc.iso";
  writeImage(g_iso, 2048 * 3, 'c');
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeImage(g_floppy, 512 * 128, 'f');  // writes of the last run are undone
  // The devices outlive the session, which closes them when it ends.
  std::unique_ptr<rov::LocalDevice> floppy, iso;
  rov::TOSKSession session;
  rov::DeviceManager& dm = session.getDeviceManager();
  floppy.reset(new rov::LocalDevice(&dm, 0, rov::TYPE_FLOPPY_IMAGE, g_floppy));
  iso.reset(new rov::LocalDevice(&dm, 1, rov::TYPE_ISO_IMAGE, g_iso));
  try {
    dm.addLocalDevice(floppy.get());
    dm.addLocalDevice(iso.get());
  } catch (const rov::RovError&) {
    return 0;
  }
  rov::MemoryInputStream in(data, size);
  rov::PacketReceiver receiver;
  for (int i = 0; i < 32; ++i) {
    try {
      auto p = receiver.receive(in);
      if (!p) break;
      session.getProcessor().process(*p);
      mapAll(dm);
    } catch (const rov::RovError&) {
      break;
    } catch (int) {
      break;
    }
  }
  for (rov::LocalDevice* d : {floppy.get(), iso.get()})
    if (d->getMappedRemote()) dm.unmap(d);
  return 0;
}
