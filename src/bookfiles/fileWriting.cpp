#include "bookfiles/fileWriting.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <memory>
#include <random>
#include <system_error>
#include <thread>

#include "bookfiles/names.h"
#include "platform/platform.h"

namespace {

// Temporary files are hidden, and their names hold none of the extensions that a directory
// batch converts, should the listing show one before it is gone. A name holds the number of the
// process that made it, then digits drawn at random: files that a killed run left behind never
// stand in the way of a later run, which may tell them from those of a run still going. Where
// the folder's path leaves less room, the name is as short as the room: any file whose own name
// fits there can be written through one.
constexpr std::string_view kTemporaryPrefix = ".trevanto-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kProcessDigits = 8;
constexpr std::size_t kTemporaryDigits = 16;
constexpr std::size_t kTemporaryNameLength =
    kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size();
// A name this short still has 4096 to choose from.
constexpr std::size_t kShortestTemporaryName = 4;

std::string temporaryName(std::string_view folder) {
  static std::mt19937 draw{std::random_device{}()};
  char number[kTemporaryDigits + 1];
  std::snprintf(number, sizeof number, "%08" PRIx32 "%08" PRIx32, platform::processNumber(),
                static_cast<std::uint32_t>(draw()));
  const std::size_t room = platform::longestNameIn(folder);
  if (room >= kTemporaryNameLength) {
    return std::string(folder) + std::string(kTemporaryPrefix) + number +
           std::string(kTemporarySuffix);
  }
  // The random digits, which come last.
  const std::size_t digits = std::min(std::max(room, kShortestTemporaryName) - 1, kTemporaryDigits);
  return std::string(folder) + "." + std::string(number + kTemporaryDigits - digits, digits);
}

// The process that made the temporary file `name`, where it is named as this program names them
// when it has the room.
std::optional<std::uint32_t> makerOfTemporaryFile(std::string_view name) {
  if (name.size() != kTemporaryNameLength || !name.starts_with(kTemporaryPrefix) ||
      !name.ends_with(kTemporarySuffix)) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
  if (digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
  std::uint32_t maker = 0;
  std::from_chars(digits.data(), digits.data() + kProcessDigits, maker, 16);
  return maker;
}

// A file of a run still going is written or named within moments; one untouched for this long
// before the run began, whose run has gone, is one that a killed run left.
constexpr std::int64_t kLeftForNanoseconds = 60'000'000'000;

constexpr unsigned kTemporaryAttempts = 100;

// Pieces are gathered to this size before they go out: a file of many small records then
// reaches the system in few, large writes. A larger buffer would cost more in fresh memory,
// whose every page the system must first map, than it saved in calls.
constexpr std::size_t kWriteChunk = 1 << 17;

// Writes what `produce` gives into `stream`, all of it out of the process's buffers; the
// system's reason for the first failure, or nothing when every byte is written.
std::optional<std::string> writeOut(std::FILE* stream,
                                    const std::function<bool(const tByteSink&)>& produce,
                                    bool& gaveUp, std::uint64_t& bytes) {
  tBytes pending;
  pending.reserve(kWriteChunk);
  std::optional<std::string> failure;
  auto write = [&](std::span<const unsigned char> piece) {
    if (!failure && !writeAll(stream, piece)) failure = platform::lastFailure();
    bytes += piece.size();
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
  if (!failure && std::fflush(stream) != 0) failure = platform::lastFailure();
  return failure;
}

tStepResult cannotWrite(std::string reason) {
  return {tOutcome::cannotWriteHdb, std::move(reason)};
}

// Gives the file written the name `path`: over the file the caller judged, where that is still
// there, else only where the name is free. A file that took the name since is never replaced:
// it is refused as any such file is (one this run made), or as one that arrived.
tStepResult giveName(tTemporaryFile& file, const std::string& path,
                     const std::optional<platform::tFileId>& judged,
                     const tRefusalOfFound& refusalOfFound) {
  if (judged && platform::fileIdOf(path) == judged) {
    if (!file.replace(path)) return cannotWrite(platform::lastFailure());
    return {};
  }
  switch (file.moveToNewName(path)) {
    case platform::tCreateResult::created:
      return {};
    case platform::tCreateResult::failed:
      return cannotWrite(platform::lastFailure());
    case platform::tCreateResult::alreadyExists:
      break;
  }
  if (auto refused = refusalOfFound()) return std::move(*refused);
  return {tOutcome::arrived, {}};
}

// More threads than this gain nothing: the disk takes the flushes one after the other.
constexpr std::size_t kMostFlushingThreads = 8;

// Each file's own flush, several side by side; the system's reason for each that failed.
std::vector<std::optional<std::string>> syncSideBySide(std::span<const std::string> paths) {
  std::vector<std::optional<std::string>> failures(paths.size());
  auto flushEvery = [&](std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < paths.size(); i += step) {
      if (!platform::syncFileToDisk(paths[i])) failures[i] = platform::lastFailure();
    }
  };
  const std::size_t threadCount = std::min(kMostFlushingThreads, paths.size());
  std::vector<std::thread> threads;
  try {
    for (std::size_t t = 1; t < threadCount; ++t) threads.emplace_back(flushEvery, t, threadCount);
  } catch (const std::system_error&) {
    // Without threads, this one flushes what the others would have.
    for (std::thread& thread : threads) thread.join();
    flushEvery(0, 1);
    return failures;
  }
  flushEvery(0, std::max<std::size_t>(threadCount, 1));
  for (std::thread& thread : threads) thread.join();
  return failures;
}

}  // namespace

std::size_t removeTemporaryFilesLeftIn(const std::string& folder, std::int64_t runStart) {
  const platform::tListing listing = platform::openListing(folder);
  if (!listing) return 0;
  std::vector<std::string> left;
  for (auto step = platform::nextListingEntry(*listing);
       step.kind == platform::tListingStep::tKind::entry;
       step = platform::nextListingEntry(*listing)) {
    const auto maker = makerOfTemporaryFile(step.name);
    // This run's own files are among those of a process that runs.
    if (!maker || platform::processIsRunning(*maker)) continue;
    const std::string path = folder + step.name;
    const auto modified = platform::modifiedTimeOf(path);
    if (modified && *modified <= runStart - kLeftForNanoseconds &&
        platform::isOwnedByThisUser(path)) {
      left.push_back(path);
    }
  }
  for (const std::string& path : left) platform::removeTemporaryFile(path);
  return left.size();
}

bool writeAll(std::FILE* stream, std::span<const unsigned char> bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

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

struct tWaitingFile {
  tTemporaryFile file;  // written and closed, not yet flushed
  std::string path;
  std::optional<platform::tFileId> judged;
  tRefusalOfFound refusalOfFound;
};

tCommitGroup::tCommitGroup(tBounds bounds) : bounds_(bounds) {}
tCommitGroup::~tCommitGroup() = default;

bool tCommitGroup::empty() const {
  return waiting_.empty();
}

bool tCommitGroup::full() const {
  return waiting_.size() >= bounds_.files || bytes_ >= bounds_.bytes ||
         (!waiting_.empty() && std::chrono::steady_clock::now() - firstCame_ >= bounds_.wait);
}

void tCommitGroup::syncFoldersOf(std::vector<tStepResult>& results) const {
  // Each folder once; a file named there is on the disk only once its folder is.
  std::vector<std::pair<std::string_view, std::optional<std::string>>> folders;
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    if (results[i].outcome != tOutcome::done) continue;
    const std::string_view folder = folderOf(waiting_[i].path);
    auto synced = std::find_if(folders.begin(), folders.end(),
                               [&](const auto& entry) { return entry.first == folder; });
    if (synced == folders.end()) {
      folders.emplace_back(folder, platform::syncFolderOf(waiting_[i].path)
                                       ? std::nullopt
                                       : std::optional(platform::lastFailure()));
      synced = std::prev(folders.end());
    }
    if (synced->second) results[i] = cannotWrite(*synced->second);
  }
}

std::vector<tStepResult> tCommitGroup::commit() {
  std::vector<std::string> temporaries;
  for (const tWaitingFile& waiting : waiting_) temporaries.push_back(waiting.file.path());
  std::vector<std::optional<std::string>> failures(temporaries.size());
  if (!platform::syncFileSystemsOf(temporaries)) failures = syncSideBySide(temporaries);
  std::vector<tStepResult> results;
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    tWaitingFile& waiting = waiting_[i];
    if (failures[i]) {
      results.push_back(cannotWrite(std::move(*failures[i])));
      continue;
    }
    results.push_back(giveName(waiting.file, waiting.path, waiting.judged, waiting.refusalOfFound));
  }
  syncFoldersOf(results);
  waiting_.clear();
  bytes_ = 0;
  return results;
}

tWritten writeFileOver(const std::string& path, const std::string& source,
                       const std::optional<platform::tFileId>& judged,
                       const std::function<bool(const tByteSink&)>& produce,
                       const tRefusalOfFound& refusalOfFound, tCommitGroup* group) {
  auto temporary = tTemporaryFile::create(folderOf(path));
  if (!temporary) return {cannotWrite(platform::lastFailure()), std::nullopt};
  platform::keepPrivacy(temporary->stream.get(), source, path);
  bool gaveUp = false;
  std::uint64_t bytes = 0;
  if (auto failure = writeOut(temporary->stream.get(), produce, gaveUp, bytes)) {
    return {cannotWrite(std::move(*failure)), std::nullopt};
  }
  if (gaveUp) return {cannotWrite({}), std::nullopt};
  // Stamped once it is written, while it is certainly the file this run made.
  const auto made = platform::fileStampOf(temporary->file.path());
  if (!made) return {cannotWrite(platform::lastFailure()), std::nullopt};
  if (group != nullptr) {
    // Closed while it waits: a group holds no file open, however many it holds.
    if (!closeWritten(std::move(temporary->stream), false)) {
      return {cannotWrite(platform::lastFailure()), std::nullopt};
    }
    if (group->waiting_.empty()) group->firstCame_ = std::chrono::steady_clock::now();
    group->bytes_ += bytes;
    group->waiting_.push_back({std::move(temporary->file), path, judged, refusalOfFound});
    return {{}, made};
  }
  if (!closeWritten(std::move(temporary->stream), true)) {
    return {cannotWrite(platform::lastFailure()), std::nullopt};
  }
  tStepResult named = giveName(temporary->file, path, judged, refusalOfFound);
  if (named.outcome != tOutcome::done) return {std::move(named), std::nullopt};
  // Named, it is the run's own whatever the disk did with its name.
  if (!platform::syncFolderOf(path)) return {cannotWrite(platform::lastFailure()), made};
  return {{}, made};
}
