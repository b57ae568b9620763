#pragma once
// Files written whole, through temporary files: a file that has its name is complete.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

using tBytes = std::vector<unsigned char>;

struct tStreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
/// A stream that closes itself.
using tStream = std::unique_ptr<std::FILE, tStreamCloser>;

/// Takes a file's content piece by piece, in file order.
using tByteSink = std::function<void(std::span<const unsigned char>)>;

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

/// Closes a file just written, first waiting until the disk has it when `toDisk`; false when
/// any of it may not have been written.
bool closeWritten(tStream file, bool toDisk);

/// Lets the file open in `stream` be read by no one whom `source`, the file it is made from,
/// and `replaced`, a file it will replace where there is one, both keep out; execute bits are
/// never given.
void keepPrivacy(std::FILE* stream, const std::string& source,
                 const std::optional<std::string>& replaced = std::nullopt);

/// Writes what `produce` puts into its sink to a new file beside `path`, and moves that file
/// over `path` only once every byte is written and on the disk, so that `path` is never left
/// partly written, not even by a crash. The file keeps the privacy of `source` (keepPrivacy).
/// `produce` returns false to give up. Returns the file written, held; on failure or when
/// `produce` gives up, nothing, nothing is left behind and `path` keeps what it had.
std::optional<platform::tHeldFile> writeFileReplacing(
    const std::string& path, const std::string& source,
    const std::function<bool(const tByteSink&)>& produce);
