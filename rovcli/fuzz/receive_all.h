// What the fuzz targets of the TOSK receiver do with a stream: messages one
// after the other until it runs out; every failure must be one of the
// receiver's throws.
#pragma once

#include "rovcli/src/ASocket.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/TOSKPacket.h"

inline void receiveAll(rov::AInputStream& in) {
  rov::PacketReceiver receiver;
  for (int i = 0; i < 64; ++i) {
    try {
      auto p = receiver.receive(in);
      if (p) {
        (void)p->getName();
        (void)p->getDiskId();
      }
    } catch (const rov::RovError&) {
      break;
    } catch (int) {
      break;
    }
  }
}
