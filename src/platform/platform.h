#pragma once
// The operating system as the rest of the program meets it: every name of a file, the process,
// its console, the desktop and the system's own words go through this header. The standard
// library's portable parts are used where they are needed: its threads, its random numbers and
// the environment's variables. Each part is implemented in a pair of files, one for POSIX systems
// and one for Windows, and the build links one of each pair:
//
//   the process and the desktop   desktopPosix.cpp, dialogPosix.cpp / desktopWindows.cpp,
//                                 dialogWindows.cpp
//   files: names, what they name, reading, holding, listings, patterns
//                                 filesPosix.cpp / filesWindows.cpp
//   temporary files, and the interruption that removes them
//                                 temporaryFilesPosix.cpp / temporaryFilesWindows.cpp
//
// Nothing here carries an operating system type. Names are UTF-8 on every system; on Windows
// this layer alone turns them into the system's own form, whatever their length
// (pathsWindows.h).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The process (desktop*.cpp).

/// Prepares the process for its run. Standard output passes bytes through untranslated: the
/// messages carry their own "\r\n". A console shows them as UTF-8 for the run, and is left as
/// it was when the run ends, also when the run is interrupted. From now on an interruption
/// (a signal that ends the process, Ctrl+C, a closed console) removes the temporary files of
/// createTemporaryFile before it ends the process as it would have ended it. The process may
/// hold as many files open as the system allows, and its threads take little memory.
void prepareProcess();

/// The command-line arguments after the program's name, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

/// Keeps a console window that the program has to itself, as when it was started by a double
/// click or by dropping a file on it, open until a key is pressed, saying so in one line, so
/// that its messages can be read; such a window is titled "trevanto" from the start, and a tab of
/// Windows Terminal counts as one. A console without a window (a start with CREATE_NO_WINDOW),
/// any other console, redirected output and POSIX systems see nothing of it.
void keepOwnConsoleOpen();

/// True when the desktop started the program, with its messages in a console window of the
/// program's own: a double click, a drop, Send To or Open with on Windows. False for a start from
/// a console, a start without a window, redirected output, and on POSIX systems, whose desktop
/// entry says so itself ("--desktop").
bool startedByTheDesktop();

/// Makes `folder` the current directory; false when it cannot be.
bool enterFolder(const std::string& folder);

/// How the system's text ends a line: "\r\n" on Windows, "\n" elsewhere.
std::string_view lineEnd();

/// True when the standard output is a terminal (a console on Windows), where a line may be
/// written over; false for a pipe or a file.
bool outputIsATerminal();

/// Where the standard input is a terminal, calls `ask`, then waits until a line ends there (Enter
/// is pressed) or the terminal goes; does nothing elsewhere, nor on Windows, whose desktop start
/// keeps its console open by itself (keepOwnConsoleOpen).
void waitForEnter(const std::function<void()>& ask);

/// The processors this process may run on; at least 1.
unsigned usableProcessors();

/// This process's number on its system.
std::uint32_t processNumber();

/// True when a process numbered `number` runs on this system, or may: only a number that no
/// process has is false.
bool processIsRunning(std::uint32_t number);

/// The time now, in nanoseconds since 1970, as modifiedTimeOf counts it.
std::int64_t timeNow();

// Names (files*.cpp).

/// Where the last name of `path` begins: behind its last folder separator, and on Windows
/// behind a drive's "X:" as well; 0 for a name in the current directory.
std::size_t startOfLastName(std::string_view path);

/// True when `path` names its file from the top of a file system: "/..." on POSIX systems, and
/// on Windows "X:\..." or a network share's "\\server\...".
bool isFullPath(std::string_view path);

/// `name` as the file system takes it: Windows drops the dots and spaces at the end of a name,
/// and takes a short (8.3) last name for its long one, which `name` then holds.
std::string nameAsTheSystemTakesIt(std::string name);

/// The longest name that a file in `folder` (empty for the current directory, else ending in a
/// separator or a drive) may have for the system to open it by that path.
std::size_t longestNameIn(std::string_view folder);

// What a name names (files*.cpp). None of these reads the file or waits for anything.

/// Where `path` is a symbolic link: the path it leads to, taken from the link's folder where it
/// is relative; nothing for any other file, and on Windows.
std::optional<std::string> linkTargetOf(const std::string& path);

/// True when `path` names anything at all: a file of any kind, a folder, a dangling link.
bool nameIsTaken(const std::string& path);

/// True when `path` names a folder, or a link to one.
bool isFolder(const std::string& path);

/// `path` from the top of its file system, as the current directory makes it; as it is where
/// that directory cannot be known.
std::string absolutePathOf(const std::string& path);

/// What tells one file from another, whatever names lead to it.
struct tFileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const tFileId&) const = default;
};

/// The identity of the file that `path` names; nothing when there is none.
std::optional<tFileId> fileIdOf(const std::string& path);

/// What tells a file this run made from any other over the run: its identity, and when it was
/// last written, which a file that took the identity of one removed meanwhile does not share.
struct tFileStamp {
  tFileId id;
  std::int64_t modified = 0;
  bool operator==(const tFileStamp&) const = default;
};

/// The stamp of the file that `path` names; nothing when there is none.
std::optional<tFileStamp> fileStampOf(const std::string& path);

/// When the file that `path` names was last written, in nanoseconds since 1970 (to the system's
/// own precision); nothing when there is no such file.
std::optional<std::int64_t> modifiedTimeOf(const std::string& path);

/// True when the file `path` names belongs to this process's user; on Windows, where the
/// folder's rights decide who may remove a file, for every file there is.
bool isOwnedByThisUser(const std::string& path);

/// The size of the file that `path` names; nothing when there is none.
std::optional<std::uint64_t> fileSizeOf(const std::string& path);

/// False when `path` names a regular file that this process may not write: its permissions
/// keep this user out (POSIX), or it is read-only (Windows). True for every other name.
bool mayWrite(const std::string& path);

/// The system's own words for why the last call into it on this thread failed ("Permission
/// denied"); ask right after the call that failed.
std::string lastFailure();

// Reading (files*.cpp).

/// What became of opening a file for reading.
struct tOpened {
  enum class tKind { opened, missing, notRegular, failed };
  tKind kind = tKind::failed;
  std::FILE* stream = nullptr;  // open for binary reading only, when opened
  std::string reason;           // the system's words, when failed
};

/// Opens the regular file `path` for binary reading only. A folder, a pipe, a device or any
/// other kind of file is `notRegular`, known from what was opened before anything could be
/// read, so that opening a pipe never releases a program that waits to write into it; opening
/// never waits.
tOpened openRegularFile(const std::string& path);

/// The size of the regular file open in `stream`; nothing for any other kind.
std::optional<std::uint64_t> regularFileSize(std::FILE* stream);

/// Moves `stream` to `offset`, which may lie beyond what a `long` holds.
bool seekTo(std::FILE* stream, std::uint64_t offset);

// Temporary files (temporaryFiles*.cpp). A file is written under a temporary name and then
// moved to its own name.

enum class tCreateResult { created, alreadyExists, failed };

struct tNewFile {
  tCreateResult result = tCreateResult::failed;
  std::FILE* stream = nullptr;  // open for binary writing once created
};

/// Creates `path`, hidden, for binary writing, only when no file of that name exists, in one
/// step, so that a file this run did not create is never emptied; `failed` leaves its reason
/// to lastFailure. Only its owner may read it so
/// far. An interruption removes it until it is moved to a name of its own or removed; no
/// interruption falls between its creation and that arrangement. Call from the run's own
/// thread.
tNewFile createTemporaryFile(const std::string& path);

/// Lets the file open in `stream`, made from `source`, be read by no more people than
/// `source`, nor than `replaced`, the file it will replace where there is one. Where the system
/// has permission bits: those of a class of users that may not read `source` are not given, a
/// group's only when the file's group is `source`'s, others' only where `source`'s group may read
/// it too or is the file's, execute bits never; a `source` that an access control list shares is
/// the owner's alone, and the list a folder's default gives the file is taken away; a run by the
/// superuser gives the file `source`'s owner and group. Elsewhere the folder decides who may
/// read it.
void keepPrivacy(std::FILE* stream, const std::string& source,
                 const std::optional<std::string>& replaced = std::nullopt);

/// Writes out what `stream` holds and waits until the disk has it, so that a crash cannot
/// leave the file empty or partly written. Any thread may call it.
bool syncToDisk(std::FILE* stream);

/// Waits until the disk has the file `path`, written and closed before; false, with the
/// system's reason, where it cannot. Any thread may call it.
bool syncFileToDisk(const std::string& path);

/// Waits until the disk has all of the files `paths`, written and closed before, by one flush
/// of each file system that holds them, which also waits for what other programs wrote there:
/// far faster than a flush of each file. False where the system has no such flush (all but
/// Linux), where a file system's files live on a server of its own (FUSE, network shares), which
/// such a flush does not reach, or where it failed; then only the files' own flushes tell.
/// Holds one file open at a time.
bool syncFileSystemsOf(std::span<const std::string> paths);

/// Moves the temporary file `from` over `to`, replacing a file of that name in one step.
bool replaceFile(const std::string& from, const std::string& to);

/// Gives the temporary file `from` the name `to` only when no file has that name, in one step
/// where the file system has a way (a move that replaces nothing, or a link); on one that has
/// neither, by a plain move once the name is seen free. `alreadyExists` leaves both as they were.
tCreateResult moveToNewName(const std::string& from, const std::string& to);

/// Waits until the disk holds the names that files in the folder of `path` were given; false,
/// with the system's reason, where the disk failed to. A folder that the system or its file
/// system cannot flush, or this user cannot open, counts as flushed: its files are complete in
/// place all the same.
bool syncFolderOf(const std::string& path);

/// Removes the temporary file `path`.
void removeTemporaryFile(const std::string& path);

// Listings and patterns (files*.cpp).

struct tListingHandle;
struct tListingCloser {
  void operator()(tListingHandle* listing) const;
};
/// An open listing of the current directory, in the system's own order, "." and ".." included
/// where the system lists them.
using tListing = std::unique_ptr<tListingHandle, tListingCloser>;

/// Opens the listing of `folder` (empty for the current directory, else ending in a separator or
/// a drive); empty when it cannot be read.
tListing openListing(const std::string& folder = {});

/// One step through a listing: an entry's name, the end, or a listing that could not be read
/// any further.
struct tListingStep {
  enum class tKind { entry, end, unreadable };
  tKind kind = tKind::end;
  std::string name;
};

tListingStep nextListingEntry(tListingHandle& listing);

/// The regular files that `pattern` matches, named as the pattern names their folder, in the
/// order and by the rules of the system's shell; `unreadable` when a folder the pattern looks
/// in cannot be read.
struct tMatches {
  bool unreadable = false;
  std::vector<std::string> names;
};
tMatches filesMatching(const std::string& pattern);

// The desktop (desktop*.cpp, dialog*.cpp).

/// What the open-file dialog gave: the chosen file's full path, a cancel, or nothing at all
/// because no dialog could be shown.
struct tChoice {
  enum class tKind { chosen, cancelled, unavailable };
  tKind kind = tKind::unavailable;
  std::string path;
};

/// One kind of file the open-file dialog offers: its label ("Palm Documents (*.pdb)") and the
/// patterns of its files, separated by spaces ("*.fb2 *.fb2.zip").
struct tFileFilter {
  std::string_view label;
  std::string_view pattern;
};

/// The modal open-file dialog, offering the kinds of `filters` in their order, the first chosen,
/// then all files, with `defaultExtension` (no dot) for a name typed without one where the
/// dialog appends it. Once a file is chosen, its folder is the current directory. A dialog that
/// cannot be shown is no cancel: the next way of asking is tried.
tChoice chooseFileToOpen(std::span<const tFileFilter> filters, std::string_view defaultExtension);

/// Hands `path` to the desktop's "open" action without waiting, for the program that takes it to
/// show it; false when that cannot even start: no opener, no program for the file's type, a
/// path the desktop refuses. What the program makes of the file does not concern the caller. The
/// desktop is given the file's absolute path, which no opener takes for an option or an
/// address; on Windows a path too long for the shell goes by its short form where the volume
/// keeps one.
bool openWithShell(const std::string& path);

}  // namespace platform
