#pragma once
// The bytes of a file the conversion reads: its size, and reads at an offset. A database is
// read through this rather than held whole, so that a large book passes through a small buffer
// and a damaged one can ask for nothing that the file does not hold.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/outcome.h"
#include "platform/platform.h"

struct tByteSource {
  std::uint64_t size = 0;
  /// Fills all of `out` from `offset`; false when the source does not hold those bytes.
  std::function<bool(std::uint64_t offset, std::span<unsigned char> out)> readAt;
};

/// Bytes already in memory; they must outlive the source.
tByteSource memorySource(std::span<const unsigned char> bytes);

/// Why a file could not be opened for reading, as the conversions say it.
tStepResult failureOf(const platform::tOpened& opened);

struct tOpenedSource {
  std::optional<tByteSource> source;
  tStepResult failure;  // when there is no source
};

/// The regular file `path`, opened for reading only (platform::openRegularFile).
tOpenedSource openByteSource(const std::string& path);
