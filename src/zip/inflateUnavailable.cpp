// A build for a host without a zlib of its own, such as a cross-built test host: its archives'
// deflated entries cannot be read.
#include "zip/inflate.h"

bool zipInflates() {
  return false;
}

tZipFailure inflateInto(const tByteSource&, std::uint64_t, std::uint64_t,
                        std::span<unsigned char>) {
  return {"is deflated, which this build cannot inflate"};
}
