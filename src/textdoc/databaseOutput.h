#pragma once
// The database being written, with its position at hand; every failed write, seek or close
// throws tWriteFailed, so that the writer need not test each one.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/fileIo.h"

struct tWriteFailed {};

class tDatabaseOutput {
 public:
  /// Takes over `stream`, which it gives a large buffer.
  explicit tDatabaseOutput(std::FILE* stream);

  std::uint64_t position() const { return position_; }

  void put(const void* bytes, std::size_t size);
  /// Big-endian numbers, through the byte order chosen at run time.
  void putBig16(std::uint32_t value);
  void putBig32(std::uint32_t value);
  void seek(std::uint64_t offset);
  void close();

 private:
  tStream stream_;
  std::uint64_t position_ = 0;
};

/// Both files of the text route go through buffers of this size, so that blocks reach the
/// system in few calls.
inline constexpr std::size_t kStreamBuffer = 1 << 16;
