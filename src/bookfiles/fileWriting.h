#pragma once
// Files written whole, through temporary files: a file that has its name is complete.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bookfiles/fileReading.h"
#include "bookfiles/outcome.h"
#include "common/bytes.h"
#include "platform/platform.h"

struct tOpenTemporaryFile;

/// A hidden file this run created under a name that no file had. It is removed when the object
/// goes and when the run is interrupted, unless it has taken a name of its own before.
class tTemporaryFile {
 public:
  /// Creates one in `folder` (empty for the current directory, else ending in a separator or a
  /// drive), open for binary writing; nothing when no file can be created there.
  static std::optional<tOpenTemporaryFile> create(std::string_view folder);

  tTemporaryFile(tTemporaryFile&& other) noexcept;
  tTemporaryFile& operator=(tTemporaryFile&&) = delete;
  ~tTemporaryFile();

  const std::string& path() const { return path_; }

  /// Moves the file over `target`, replacing any file of that name in one step.
  bool replace(const std::string& target);
  /// Gives the file the name `target` only when no file has that name.
  platform::tCreateResult moveToNewName(const std::string& target);

 private:
  explicit tTemporaryFile(std::string path);

  std::string path_;  // empty once the file has a name of its own, or has gone
};

struct tOpenTemporaryFile {
  tTemporaryFile file;
  tStream stream;
};

/// Removes from `folder` (empty for the current directory, else ending in a separator or a
/// drive) the hidden temporary files that runs of this program left there when they were
/// killed: files of this user, named as this program names them, whose process has gone, last
/// written at least a minute before `runStart` (platform::timeNow). How many it removed.
std::size_t removeTemporaryFilesLeftIn(const std::string& folder, std::int64_t runStart);

/// Writes all of `bytes` to `stream`; false when any of it could not be written.
bool writeAll(std::FILE* stream, std::span<const unsigned char> bytes);

/// Closes a file just written, first waiting until the disk has it when `toDisk`; false when
/// any of it may not have been written.
bool closeWritten(tStream file, bool toDisk);

/// What became of writing a file over a name.
struct tWritten {
  /// `done`, `cannotWriteHdb` with the system's reason, or a refusal of a file found there.
  tStepResult result;
  /// The file written, once it has its name or waits for it.
  std::optional<platform::tFileStamp> made;
};

/// Judges a file found at a name that the caller found free: why it must not be replaced, or
/// nothing when it may.
using tRefusalOfFound = std::function<std::optional<tStepResult>()>;

struct tWaitingFile;

/// Files written under their temporary names that wait to take their own names together: a
/// group is flushed to the disk at once, far faster than file by file, then each file takes its
/// name, then each folder is flushed once. The files wait closed: a group holds no handle. A
/// group is full at its bound of files, of bytes or of time since its first file, whichever
/// comes first, so that the temporary files, unwritten data and the wait for the files' names
/// stay small.
class tCommitGroup {
 public:
  struct tBounds {
    std::size_t files;
    std::uint64_t bytes;
    std::chrono::milliseconds wait;
  };
  static constexpr tBounds kBounds{256, 32 << 20, std::chrono::milliseconds(200)};

  explicit tCommitGroup(tBounds bounds = kBounds);
  ~tCommitGroup();

  bool empty() const;
  bool full() const;
  /// Flushes every file of the group, gives each its name in the order they came, and flushes
  /// their folders; the result of each, in that order: a file whose folder could not be
  /// flushed has its name, but is told as not written. The group is empty again.
  std::vector<tStepResult> commit();

 private:
  friend tWritten writeFileOver(const std::string&, const std::string&,
                                const std::optional<platform::tFileId>&,
                                const std::function<bool(const tByteSink&)>&,
                                const tRefusalOfFound&, tCommitGroup*);

  // Flushes the folder of each file of `results` that took its name, each folder once; where
  // that fails, the file's result is that failure.
  void syncFoldersOf(std::vector<tStepResult>& results) const;

  tBounds bounds_;
  std::vector<tWaitingFile> waiting_;
  std::uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point firstCame_;
};

/// Writes what `produce` puts into its sink to a new file beside `path`, and gives it the name
/// `path` only once every byte is written and on the disk, so that `path` is never left partly
/// written, not even by a crash. The file keeps the privacy of `source` (platform::keepPrivacy).
/// The caller judged the file it found named `path`, `judged`, or found none: the new file
/// replaces that file, where it is still there, and never another one that took the name since:
/// such a file is refused as `refusalOfFound` refuses it (one of a file written before in the
/// same group), else as `arrived`; the new file takes a name that is free only where it still is.
/// `produce` returns false to give up, for a reason of its own: the outcome is then
/// `cannotWriteHdb` without one. On any outcome but `done`, nothing is left behind and `path` keeps
/// what it had. With a `group`, `done` means the file is written and waits in the group, which says
/// what became of it when committed.
tWritten writeFileOver(const std::string& path, const std::string& source,
                       const std::optional<platform::tFileId>& judged,
                       const std::function<bool(const tByteSink&)>& produce,
                       const tRefusalOfFound& refusalOfFound, tCommitGroup* group = nullptr);
