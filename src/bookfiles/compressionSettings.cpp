#include "bookfiles/compressionSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "palmdoc/pdbWriter.h"
#include "platform/platform.h"

namespace {

tMatchFinder searchNamed(const char* name) {
  for (const auto& path : availableSearchPaths()) {
    if (name != nullptr && std::strcmp(path.name, name) == 0) return path.find;
  }
  return fastestSearch();
}

// A plain decimal count from 1 to kMostThreads; any other text counts for nothing, and the
// threads are as many as the processors this process may use.
unsigned threadsNamed(const char* count) {
  const std::string_view text = count == nullptr ? "" : count;
  unsigned threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (error == std::errc{} && end == text.data() + text.size() && threads >= 1 &&
      threads <= kMostThreads) {
    return threads;
  }
  return std::min(platform::usableProcessors(), kMostThreads);
}

}  // namespace

std::shared_ptr<const tCompression> compressionFromEnvironment() {
  return std::make_shared<const tCompression>(tCompression{
      searchNamed(std::getenv("TREVANTO_SEARCH")), threadsNamed(std::getenv("TREVANTO_THREADS"))});
}
