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

#include "common/outcome.h"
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

/// What became of writing a file over a name.
struct tWritten {
  /// `done`, `cannotWriteHdb` with the system's reason, or a refusal of a file found there.
  tStepResult result;
  /// The file written, held, once it has its name.
  std::optional<platform::tHeldFile> held;
};

/// Writes what `produce` puts into its sink to a new file beside `path`, and gives it the name
/// `path` only once every byte is written and on the disk, so that `path` is never left partly
/// written, not even by a crash. The file keeps the privacy of `source` (platform::keepPrivacy).
/// Where the caller found no file named `path`, the new file never replaces one that arrived
/// since: such a file is judged by `refusalOfFound`, as one there from the start would have
/// been, and replaced only when it gives no refusal. `produce` returns false to give up, for a
/// reason of its own: the outcome is then `cannotWriteHdb` without one. On any outcome but
/// `done`, nothing is left behind and `path` keeps what it had.
tWritten writeFileOver(const std::string& path, const std::string& source, bool pathWasFound,
                       const std::function<bool(const tByteSink&)>& produce,
                       const std::function<std::optional<tOutcome>()>& refusalOfFound);
