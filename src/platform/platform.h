#pragma once
// Every call into the operating system that the standard library does not cover goes through
// this header; platformPosix.cpp and platformWindows.cpp each implement all of it, and the
// build links exactly one of them. Nothing here carries an operating system type.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Prepares the process for its run. Standard output passes bytes through untranslated: the
/// messages carry their own "\r\n". A console shows them as UTF-8 for the run, and is left as
/// it was when the run ends, also when the run is interrupted. From now on an interruption
/// removes the files given to removeFileOnInterrupt before it ends the process.
void prepareConsole();

/// Keeps a console window that the program has to itself, as when it was started by a double
/// click or by dropping a file on it, open until a key is pressed, saying so in one line, so
/// that its messages can be read. Any other console, redirected output and POSIX systems see
/// nothing of it.
void keepOwnConsoleOpen();

/// True for the characters that end a folder name: '/' everywhere, '\' too on Windows.
bool isPathSeparator(char c);

/// `name` as the file system takes it: Windows drops the dots and spaces at the end of a name.
std::string nameAsTheSystemTakesIt(std::string name);

/// The longest name that a file in `folder` (empty for the current directory, else ending in a
/// separator) may have for the system to open it by that path.
std::size_t longestNameIn(std::string_view folder);

/// The regular file `path` opened for binary reading only; nullptr when it is missing, cannot
/// be read, or is a folder, a pipe, a device or any other kind of file. Opening never waits, not
/// even on a pipe that nobody writes to.
std::FILE* openRegularFile(const std::string& path);

/// True when `path` names a regular file, whether or not it can be opened; it is not opened.
bool isRegularFile(const std::string& path);

/// The size of the regular file open in `stream`; nothing for a folder or any other kind.
std::optional<std::uint64_t> regularFileSize(std::FILE* stream);

/// What tells one file from another, whatever names lead to it.
struct tFileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const tFileId&) const = default;
};

/// The identity of the file that `path` names; nothing when there is none. Never waits.
std::optional<tFileId> fileIdOf(const std::string& path);

/// The permission bits that `path` gives its owner, its group and others (POSIX mode bits);
/// nothing where the system has no such bits or the file is missing.
std::optional<std::uint32_t> permissionBits(const std::string& path);

/// Gives the file open in `stream` the permission bits `bits`; nothing happens where the
/// system has no such bits.
void setPermissionBits(std::FILE* stream, std::uint32_t bits);

/// Moves `stream` to `offset`, which may lie beyond what a `long` holds.
bool seekTo(std::FILE* stream, std::uint64_t offset);

enum class tCreateResult { created, alreadyExists, failed };

/// Creates `path` for binary writing only when no file of that name exists, in one step, so
/// that a file this run did not create is never emptied. Only its owner may read it so far.
/// With `hidden`, it is hidden where a name's leading dot does not hide it.
tCreateResult createNewFile(const std::string& path, std::FILE*& stream, bool hidden = false);

/// Writes out what `stream` holds and waits until the disk has it, so that a crash cannot
/// leave the file empty or partly written.
bool syncToDisk(std::FILE* stream);

/// Moves `from` over `to`, replacing a file of that name in one step, and waits until the disk
/// holds the move.
bool replaceFile(const std::string& from, const std::string& to);

/// Gives `from` the name `to` only when no file has that name, in one step; `alreadyExists`
/// leaves both as they were.
tCreateResult moveToNewName(const std::string& from, const std::string& to);

/// Hands `path` to the desktop's "open" action without waiting; what the desktop makes of it
/// does not concern the caller. The desktop takes it as a file's name, whatever its first
/// character, and a relative name from the current directory.
void openWithShell(const std::string& path);

/// The processors this process may run on; at least 1.
unsigned usableProcessors();

/// The modal open-file dialog, offering text files first, then Palm documents, then all files,
/// with "pdb" as the default extension. Returns the chosen file's full path, with the chosen
/// file's folder made the current directory, or nothing when the user cancelled or no dialog
/// could be shown.
std::optional<std::string> chooseFileToOpen();

struct tListingHandle;
struct tListingCloser {
  void operator()(tListingHandle* listing) const;
};
/// An open listing of the current directory, in the system's own order, "." and ".." included
/// where the system lists them.
using tListing = std::unique_ptr<tListingHandle, tListingCloser>;

/// Opens the listing of the current directory; empty when it cannot be read.
tListing openListing();

/// One step through a listing: an entry's name, the end, or a listing that could not be read
/// any further.
struct tListingStep {
  enum class tKind { entry, end, unreadable };
  tKind kind = tKind::end;
  std::string name;
};

tListingStep nextListingEntry(tListingHandle& listing);

/// Removes `path` should the run be interrupted (Ctrl+C, a signal that ends the process, a
/// closed console) before forgetFileOnInterrupt; the process then ends as the interruption
/// ends it. The name is copied here, since an interruption may come at any time.
void removeFileOnInterrupt(const std::string& path);

/// Takes back removeFileOnInterrupt: the file is kept, or the caller removes it itself.
void forgetFileOnInterrupt(const std::string& path);

}  // namespace platform
