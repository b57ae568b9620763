// A build for a host without a zlib of its own, such as a cross-built test host: its archives'
// deflated entries cannot be read, and CRC-32 is computed by a table of our own.
#include <array>

#include "zip/inflate.h"

namespace {

constexpr std::array<std::uint32_t, 256> crcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

std::uint32_t crc32Of(std::span<const unsigned char> bytes) {
  static constexpr auto kTable = crcTable();
  std::uint32_t crc = 0xFFFFFFFF;
  for (const unsigned char byte : bytes) crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFF;
}

bool zipInflates() {
  return false;
}

tZipFailure inflateInto(const tByteSource&, std::uint64_t, std::uint64_t,
                        std::span<unsigned char>) {
  return {"is deflated, which this build cannot inflate"};
}
