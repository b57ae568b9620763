// Any bytes as an (X)HTML document and as a FictionBook: its text must start with no line end and
// end with neither a line end nor a space, its title be trimmed, and both come without a crash,
// a hang or memory that grows with depth.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "markup/markupText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  for (const tVocabulary vocabulary : {tVocabulary::html, tVocabulary::fictionBook}) {
    const tMarkupDocument read = readMarkup(document, vocabulary);
    const std::string& text = read.text;
    if (!text.empty() && (text.front() == '\n' || text.back() == '\n' || text.back() == ' ')) {
      std::abort();
    }
    // A title is never empty, nor starts or ends with a space.
    if (read.title &&
        (read.title->empty() || read.title->front() == ' ' || read.title->back() == ' ')) {
      std::abort();
    }
  }
  return 0;
}
