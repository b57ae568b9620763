/*
 * Serves bytes held in memory as a tByteSource with bounds-checked reads.
 */
#include "common/bytes.h"

#include <algorithm>

tByteSource memorySource(std::span<const unsigned char> bytes) {
  return {bytes.size(), [bytes](std::uint64_t offset, std::span<unsigned char> out) {
            // Subtracting avoids overflow: size 10, offset 8, three bytes gives 3 > 2, refused.
            if (offset > bytes.size() || out.size() > bytes.size() - offset) return false;
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(),
                        out.begin());
            return true;
          }};
}
