// Files on POSIX systems: names, what they name, reading, holding a file, listings and patterns.
#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "platform/sharedPosix.h"

namespace platform {

std::size_t startOfLastName(std::string_view path) {
  const std::size_t separator = path.rfind('/');
  return separator == std::string_view::npos ? 0 : separator + 1;
}

bool isFullPath(std::string_view path) {
  return path.starts_with('/');
}

std::string nameAsTheSystemTakesIt(std::string name) {
  return name;
}

std::optional<std::string> linkTargetOf(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.starts_with('/')) return target;
  return path.substr(0, startOfLastName(path)) + target;
}

std::size_t longestNameIn(std::string_view folder) {
  // A path of PATH_MAX bytes, its terminator included; a name, at most NAME_MAX bytes.
  const std::size_t room = PATH_MAX - 1 - std::min<std::size_t>(folder.size(), PATH_MAX - 1);
  return std::min<std::size_t>(room, NAME_MAX);
}

namespace {

// True when `path` names a regular file, whether or not it can be opened.
bool isRegularFile(const std::string& path) {
  const auto status = statusOf(path);
  return status && S_ISREG(status->st_mode);
}

}  // namespace

bool nameIsTaken(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

std::optional<std::string> currentDirectory() {
  std::string folder(256, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

}  // namespace

std::string absolutePathOf(const std::string& path) {
  if (path.starts_with('/')) return path;
  const auto folder = currentDirectory();
  if (!folder) return "./" + path;
  return *folder + (folder->ends_with('/') ? "" : "/") + path;
}

std::optional<tFileId> fileIdOf(const std::string& path) {
  const auto status = statusOf(path);
  if (!status) return std::nullopt;
  return idOf(*status);
}

namespace {

std::int64_t modifiedTimeOf(const struct stat& status) {
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanosecondsPerSecond +
         status.st_mtim.tv_nsec;
}

}  // namespace

std::optional<std::int64_t> modifiedTimeOf(const std::string& path) {
  const auto status = statusOf(path);
  if (!status) return std::nullopt;
  return modifiedTimeOf(*status);
}

bool isOwnedByThisUser(const std::string& path) {
  const auto status = statusOf(path);
  return status && status->st_uid == geteuid();
}

std::optional<std::uint64_t> fileSizeOf(const std::string& path) {
  const auto status = statusOf(path);
  if (!status) return std::nullopt;
  return static_cast<std::uint64_t>(status->st_size);
}

std::optional<tFileStamp> fileStampOf(const std::string& path) {
  const auto status = statusOf(path);
  if (!status) return std::nullopt;
  return tFileStamp{idOf(*status), modifiedTimeOf(*status)};
}

bool mayWrite(const std::string& path) {
  if (!isRegularFile(path)) return true;
  // As this process's own user and groups, not as the user who started it.
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string lastFailure() {
  return std::strerror(errno);
}

namespace {

tOpened openFailure(const std::string& path) {
  // A dangling link's name is taken: it is there, and cannot be opened.
  if ((errno == ENOENT || errno == ENOTDIR) && !nameIsTaken(path)) {
    return {tOpened::tKind::missing, nullptr, {}};
  }
  return {tOpened::tKind::failed, nullptr, lastFailure()};
}

tOpened openedAs(int fd) {
  std::FILE* stream = fdopen(fd, "rb");
  if (stream != nullptr) return {tOpened::tKind::opened, stream, {}};
  tOpened failed{tOpened::tKind::failed, nullptr, lastFailure()};
  close(fd);
  return failed;
}

// Where the system names every open file in /proc, a file is opened for reading through the
// handle that told its kind: no other file can take its name in between. Nothing where that
// cannot be done, for whatever reason: /proc missing, hidden or closed to this user, or the file
// itself unreadable, which the way without /proc tells by its own cause.
std::optional<int> reopenForReading(int pathOnly) {
  const std::string name = "/proc/self/fd/" + std::to_string(pathOnly);
  const int fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return fd;
}

// Without such handles: the name is looked at, opened without waiting, and looked at again.
tOpened openCheckingTwice(const std::string& path) {
  const auto status = statusOf(path);
  if (!status) return openFailure(path);
  if (!S_ISREG(status->st_mode)) return {tOpened::tKind::notRegular, nullptr, {}};
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return openFailure(path);
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return {tOpened::tKind::notRegular, nullptr, {}};
  }
  return openedAs(fd);
}

}  // namespace

tOpened openRegularFile(const std::string& path) {
#ifdef O_PATH
  // A handle that reads nothing tells what the name names: a pipe opened so releases no writer
  // that waits for a reader.
  const int pathOnly = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (pathOnly < 0) return openFailure(path);
  struct stat status {};
  if (fstat(pathOnly, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(pathOnly);
    return {tOpened::tKind::notRegular, nullptr, {}};
  }
  const std::optional<int> fd = reopenForReading(pathOnly);
  close(pathOnly);
  if (!fd) return openCheckingTwice(path);
  return openedAs(*fd);
#else
  return openCheckingTwice(path);
#endif
}

std::optional<std::uint64_t> regularFileSize(std::FILE* stream) {
  struct stat status {};
  if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

bool seekTo(std::FILE* stream, std::uint64_t offset) {
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

struct tListingHandle {
  DIR* directory;
};

void tListingCloser::operator()(tListingHandle* listing) const {
  closedir(listing->directory);
  delete listing;
}

tListing openListing(const std::string& folder) {
  DIR* directory = opendir(folder.empty() ? "./" : folder.c_str());
  if (directory == nullptr) return nullptr;
  return tListing(new tListingHandle{directory});
}

tListingStep nextListingEntry(tListingHandle& listing) {
  // readdir tells its end from a failure only by errno.
  errno = 0;
  const dirent* entry = readdir(listing.directory);
  if (entry != nullptr) return {tListingStep::tKind::entry, entry->d_name};
  return {errno == 0 ? tListingStep::tKind::end : tListingStep::tKind::unreadable, {}};
}

namespace {

// A folder that is not there holds no match; one that cannot be read ends the expansion.
int stopAtUnreadableFolder(const char*, int error) {
  return error != ENOENT && error != ENOTDIR;
}

}  // namespace

tMatches filesMatching(const std::string& pattern) {
  glob_t found{};
  const int result = glob(pattern.c_str(), 0, stopAtUnreadableFolder, &found);
  tMatches matches;
  if (result == GLOB_NOSPACE) {
    globfree(&found);
    throw std::bad_alloc();
  }
  matches.unreadable = result == GLOB_ABORTED;
  for (std::size_t i = 0; result == 0 && i < found.gl_pathc; ++i) {
    if (isRegularFile(found.gl_pathv[i])) matches.names.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return matches;
}

}  // namespace platform
