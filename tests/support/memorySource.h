#pragma once
// Bytes in memory as a format reads a file: a read past their end fails, as a file's would.

#include <algorithm>
#include <span>

#include "common/bytes.h"

/// The source of `bytes`, which must outlive it.
inline tByteSource memorySource(std::span<const unsigned char> bytes) {
  return {bytes.size(), [bytes](std::uint64_t offset, std::span<unsigned char> out) {
            if (offset > bytes.size() || out.size() > bytes.size() - offset) return false;
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(),
                        out.begin());
            return true;
          }};
}
