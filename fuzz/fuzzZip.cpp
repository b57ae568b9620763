// Any bytes as a ZIP archive: it opens or is refused with a cause, and every entry it lists reads
// to exactly its declared size or is refused, without a read past the bytes, a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "support/memorySource.h"
#include "zip/zipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tZipFailure failure;
  const auto archive = tZipArchive::open(memorySource(std::span(data, size)), failure);
  if (!archive) {
    if (failure.cause.empty() || failure.unreadable) std::abort();
    return 0;
  }
  for (const tZipEntry& entry : archive->entries()) {
    const tZipRead read = archive->read(entry, 1 << 20);
    if (read.bytes ? read.bytes->size() != entry.size : read.failure.cause.empty()) std::abort();
  }
  return 0;
}
