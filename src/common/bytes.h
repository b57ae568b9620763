#pragma once
// Bytes as the formats take and give them. A format reads a database through a source and
// writes a file into a sink, and never learns where either leads: the steps that open and write
// files supply them, and the tests hold them in memory.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

using tBytes = std::vector<unsigned char>;

/// Takes a file's content piece by piece, in file order.
using tByteSink = std::function<void(std::span<const unsigned char>)>;

/// A file to read from: its size, and reads at an offset. A database is read through this
/// rather than held whole, so that a large book passes through a small buffer and a damaged one
/// can ask for nothing that the file does not hold.
struct tByteSource {
  std::uint64_t size = 0;
  /// Fills all of `out` from `offset`; false when the source does not hold those bytes.
  std::function<bool(std::uint64_t offset, std::span<unsigned char> out)> readAt;
};

/// Fills all of `out` with a text's next bytes; false when it cannot.
using tTextReader = std::function<bool(std::span<unsigned char> out)>;
