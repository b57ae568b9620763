#include "common/fileIo.h"

#include <algorithm>
#include <cinttypes>
#include <memory>
#include <random>

#include "common/names.h"
#include "platform/platform.h"

namespace {

// Temporary files are hidden, and their names hold none of the extensions that a directory
// batch converts, should the listing show one before it is gone. The names are drawn at random:
// files that a killed run left behind never stand in the way of a later run. Where the folder's
// path leaves less room, the name is as short as the room: any file whose own name fits there
// can be written through one.
constexpr std::string_view kTemporaryPrefix = ".trevanto-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;
constexpr std::size_t kTemporaryNameLength =
    kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size();
// A name this short still has 4096 to choose from.
constexpr std::size_t kShortestTemporaryName = 4;

std::string temporaryName(std::string_view folder) {
  static std::mt19937_64 draw{std::random_device{}()};
  char number[kTemporaryDigits + 1];
  std::snprintf(number, sizeof number, "%016" PRIx64, static_cast<std::uint64_t>(draw()));
  const std::size_t room = platform::longestNameIn(folder);
  if (room >= kTemporaryNameLength) {
    return std::string(folder) + std::string(kTemporaryPrefix) + number +
           std::string(kTemporarySuffix);
  }
  const std::size_t digits = std::min(std::max(room, kShortestTemporaryName) - 1, kTemporaryDigits);
  return std::string(folder) + "." + std::string(number, digits);
}

constexpr unsigned kTemporaryAttempts = 100;

bool writeAll(std::FILE* stream, std::span<const unsigned char> bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

// Pieces are gathered to this size before they go out: a file of many small records then
// reaches the system in few, large writes. A larger buffer would cost more in fresh memory,
// whose every page the system must first map, than it saved in calls.
constexpr std::size_t kWriteChunk = 1 << 17;

// The system's reason for the first failure, or nothing when every byte is on the disk.
std::optional<std::string> writeAndClose(tStream file,
                                         const std::function<bool(const tByteSink&)>& produce,
                                         bool& gaveUp) {
  std::FILE* stream = file.get();
  tBytes pending;
  pending.reserve(kWriteChunk);
  std::optional<std::string> failure;
  auto write = [&](std::span<const unsigned char> bytes) {
    if (!failure && !writeAll(stream, bytes)) failure = platform::lastFailure();
  };
  auto flushPending = [&] {
    write(pending);
    pending.clear();
  };
  gaveUp = !produce([&](std::span<const unsigned char> piece) {
    if (pending.size() + piece.size() > kWriteChunk) flushPending();
    if (piece.size() >= kWriteChunk) {
      write(piece);
    } else {
      pending.insert(pending.end(), piece.begin(), piece.end());
    }
  });
  flushPending();
  if (!closeWritten(std::move(file), true) && !failure) failure = platform::lastFailure();
  return failure;
}

tWritten cannotWrite(std::string reason) {
  return {{tOutcome::cannotWriteHdb, std::move(reason)}, std::nullopt};
}

}  // namespace

tTemporaryFile::tTemporaryFile(std::string path) : path_(std::move(path)) {}

tTemporaryFile::tTemporaryFile(tTemporaryFile&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

tTemporaryFile::~tTemporaryFile() {
  if (!path_.empty()) platform::removeTemporaryFile(path_);
}

std::optional<tOpenTemporaryFile> tTemporaryFile::create(std::string_view folder) {
  for (unsigned attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string temporary = temporaryName(folder);
    const platform::tNewFile created = platform::createTemporaryFile(temporary);
    switch (created.result) {
      case platform::tCreateResult::alreadyExists:
        continue;
      case platform::tCreateResult::failed:
        return std::nullopt;
      case platform::tCreateResult::created:
        return tOpenTemporaryFile{tTemporaryFile(std::move(temporary)), tStream(created.stream)};
    }
  }
  return std::nullopt;
}

bool tTemporaryFile::replace(const std::string& target) {
  if (!platform::replaceFile(path_, target)) return false;
  path_.clear();
  return true;
}

platform::tCreateResult tTemporaryFile::moveToNewName(const std::string& target) {
  const platform::tCreateResult result = platform::moveToNewName(path_, target);
  if (result == platform::tCreateResult::created) path_.clear();
  return result;
}

bool closeWritten(tStream file, bool toDisk) {
  const bool onDisk = !toDisk || platform::syncToDisk(file.get());
  return std::fclose(file.release()) == 0 && onDisk;
}

tWritten writeFileOver(const std::string& path, const std::string& source, bool pathWasFound,
                       const std::function<bool(const tByteSink&)>& produce,
                       const std::function<std::optional<tOutcome>()>& refusalOfFound) {
  auto temporary = tTemporaryFile::create(folderOf(path));
  if (!temporary) return cannotWrite(platform::lastFailure());
  // Held from the start, while it is certainly the file this run made.
  auto held = platform::holdFile(temporary->file.path());
  if (!held) return cannotWrite(platform::lastFailure());
  platform::keepPrivacy(temporary->stream.get(), source, path);
  bool gaveUp = false;
  if (auto failure = writeAndClose(std::move(temporary->stream), produce, gaveUp)) {
    return cannotWrite(std::move(*failure));
  }
  if (gaveUp) return cannotWrite({});
  if (!pathWasFound) {
    switch (temporary->file.moveToNewName(path)) {
      case platform::tCreateResult::created:
        return {{}, std::move(held)};
      case platform::tCreateResult::failed:
        return cannotWrite(platform::lastFailure());
      case platform::tCreateResult::alreadyExists:
        if (const auto refused = refusalOfFound()) return {{*refused, {}}, std::nullopt};
        break;
    }
  }
  if (!temporary->file.replace(path)) return cannotWrite(platform::lastFailure());
  return {{}, std::move(held)};
}
