#include "common/fileIo.h"

#include <cinttypes>
#include <cstdlib>
#include <memory>
#include <random>

#include "common/names.h"
#include "platform/platform.h"

namespace {

// Temporary files are hidden, and their names hold none of the extensions that a directory
// batch converts, should the listing show one before it is gone. The names are drawn at random:
// files that a killed run left behind never stand in the way of a later run.
std::string temporaryName(std::string_view folder) {
  static std::mt19937_64 draw{std::random_device{}()};
  char number[17];
  std::snprintf(number, sizeof number, "%016" PRIx64, static_cast<std::uint64_t>(draw()));
  return std::string(folder) + ".trevanto-" + number + ".tmp";
}

constexpr unsigned kTemporaryAttempts = 100;

bool writeAll(std::FILE* stream, std::span<const unsigned char> bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

// Pieces are gathered to this size before they go out: a file of many small records then
// reaches the system in few, large writes. A larger buffer would cost more in fresh memory,
// whose every page the system must first map, than it saved in calls.
constexpr std::size_t kWriteChunk = 1 << 17;

bool writeAndClose(std::FILE* stream, const std::function<bool(const tByteSink&)>& produce) {
  tBytes pending;
  pending.reserve(kWriteChunk);
  bool written = true;
  auto flushPending = [&] {
    written = written && writeAll(stream, pending);
    pending.clear();
  };
  const bool produced = produce([&](std::span<const unsigned char> piece) {
    if (pending.size() + piece.size() > kWriteChunk) flushPending();
    if (piece.size() >= kWriteChunk) {
      written = written && writeAll(stream, piece);
    } else {
      pending.insert(pending.end(), piece.begin(), piece.end());
    }
  });
  written = written && produced;
  flushPending();
  written = written && platform::syncToDisk(stream);
  return std::fclose(stream) == 0 && written;
}

}  // namespace

std::optional<std::string> createTemporaryFile(std::string_view folder, std::FILE*& stream) {
  for (unsigned attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string temporary = temporaryName(folder);
    switch (platform::createNewFile(temporary, stream)) {
      case platform::tCreateResult::alreadyExists:
        continue;
      case platform::tCreateResult::failed:
        return std::nullopt;
      case platform::tCreateResult::created:
        return temporary;
    }
  }
  return std::nullopt;
}

bool writeFileReplacing(const std::string& path,
                        const std::function<bool(const tByteSink&)>& produce) {
  std::FILE* stream = nullptr;
  const auto temporary = createTemporaryFile(folderOf(path), stream);
  if (!temporary) return false;
  if (writeAndClose(stream, produce) && platform::replaceFile(*temporary, path)) return true;
  std::remove(temporary->c_str());
  return false;
}

void endProcess(int status) {
  std::fflush(stdout);
  std::exit(status);
}
