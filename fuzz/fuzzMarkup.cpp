// Any bytes as an (X)HTML document: its text must start with no line end and end with neither a
// line end nor a space, and come without a crash, a hang or memory that grows with depth.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "markup/markupText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = markupText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!text.empty() && (text.front() == '\n' || text.back() == '\n' || text.back() == ' ')) {
    std::abort();
  }
  return 0;
}
