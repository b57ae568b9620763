#include "palmdoc/hostByteOrder.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads the probe's bytes as a host number: the reading tells which order the host keeps.
template <typename tValue>
bool knownOrder(tValue lowByteFirst, tValue highByteFirst) {
  static constexpr unsigned char kProbe[] = {0x01, 0x02, 0x03, 0x04};
  tValue reading;
  std::memcpy(&reading, kProbe, sizeof reading);
  return reading == lowByteFirst || reading == highByteFirst;
}

}  // namespace

bool hostByteOrderIsKnown() {
  return knownOrder<std::uint16_t>(0x0201, 0x0102) &&
         knownOrder<std::uint32_t>(0x04030201, 0x01020304);
}
