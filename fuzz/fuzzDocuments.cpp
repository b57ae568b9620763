// Any bytes as a FictionBook book, plain or zipped, and as a web page: each reader must refuse
// them or give exactly the text it measured, ended by a line end and no byte more, in every
// encoding a declaration may name, and never read past the file, crash or hang.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "support/memorySource.h"
#include "textsource/documentSources.h"

namespace {

void readWhole(const tTextSourceResult& result) {
  if (!result.source) return;
  std::vector<unsigned char> text(static_cast<std::size_t>(result.source->size));
  if (!result.source->read(text) || text.empty() || text.back() != '\n') std::abort();
  unsigned char more = 0;
  if (result.source->read(std::span(&more, 1))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tByteSource file = memorySource(std::span(data, size));
  readWhole(fictionBookTextSourceOf(file, std::uint64_t{1} << 24));
  readWhole(htmlTextSourceOf(file, std::uint64_t{1} << 24));
  return 0;
}
