// Any bytes as an EPUB book: its reader must refuse it or give exactly the text it measured, no
// byte more, and never read past the book, crash or hang. The ZIP directory, inflate, the
// container and package documents and the markup of every document all meet the bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "support/memorySource.h"
#include "textsource/epubSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tTextSourceResult result =
      epubTextSourceOf(memorySource(std::span(data, size)), std::uint64_t{1} << 24);
  if (!result.source || result.source->size > (std::uint64_t{1} << 24)) return 0;
  std::vector<unsigned char> text(static_cast<std::size_t>(result.source->size));
  if (!result.source->read(text)) std::abort();
  unsigned char more = 0;
  if (result.source->read(std::span(&more, 1))) std::abort();
  return 0;
}
