// Temporary files on POSIX systems: where they are created, flushed and moved to their names,
// and the signal handlers that remove them when a run is interrupted.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/interruption.h"
#include "platform/platform.h"
#include "platform/sharedPosix.h"

namespace platform {

namespace {

// The temporary files an interruption removes, and the thread that may touch them: the one
// that prepared the process, and the only one the handler works on. Other threads pass a signal
// on to it, and it holds the signals back while it changes the list, so the handler never sees
// the list half changed.
std::vector<std::string> temporaryFiles;
pthread_t runThread;

void removeTemporaryFilesAndEnd(int signal) {
  if (!pthread_equal(pthread_self(), runThread)) {
    pthread_kill(runThread, signal);
    return;
  }
  for (const std::string& path : temporaryFiles) unlink(path.c_str());
  undoConsoleChanges();
  // The signal now does what it does by default, and ends the process as it would have.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

void forgetTemporaryFile(const std::string& path) {
  std::erase(temporaryFiles, path);
}

}  // namespace

void installInterruptHandlers() {
  runThread = pthread_self();
  for (const int signal : kInterruptions) {
    struct sigaction current {};
    // A signal the program was started to ignore, as by nohup, stays ignored.
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = removeTemporaryFilesAndEnd;
    handler.sa_flags = SA_NODEFER;
    sigemptyset(&handler.sa_mask);
    sigaction(signal, &handler, nullptr);
  }
}

tNewFile createTemporaryFile(const std::string& path) {
  int fd = -1;
  {
    const tSignalsHeld held(kInterruptions);
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      return {errno == EEXIST ? tCreateResult::alreadyExists : tCreateResult::failed, nullptr};
    }
    temporaryFiles.push_back(path);
  }
  std::FILE* stream = fdopen(fd, "wb");
  if (stream != nullptr) return {tCreateResult::created, stream};
  close(fd);
  removeTemporaryFile(path);
  return {};
}

namespace {

#ifdef __linux__
constexpr const char* kAccessAcl = "system.posix_acl_access";
#endif

// True when an access control list says who may read `path` beside its permission bits, which
// then show the list's mask in place of the group's.
bool isSharedByAcl(const std::string& path) {
#ifdef __linux__
  return getxattr(path.c_str(), kAccessAcl, nullptr, 0) > 0;
#else
  (void)path;
  return false;
#endif
}

// Takes from the new file `fd` what access control list its folder's default handed it: its
// permission bits alone say who may read it.
void dropAcl(int fd) {
#ifdef __linux__
  fremovexattr(fd, kAccessAcl);
#else
  (void)fd;
#endif
}

}  // namespace

void keepPrivacy(std::FILE* stream, const std::string& source,
                 const std::optional<std::string>& replaced) {
  const auto from = statusOf(source);
  if (!from) return;
  const int fd = fileno(stream);
  // The superuser converting another user's book makes the HDB file that user's.
  if (geteuid() == 0 && fchown(fd, from->st_uid, from->st_gid) != 0) return;
  struct stat made {};
  if (fstat(fd, &made) != 0) return;
  dropAcl(fd);
  // Reading and writing, as gzip gives them; never executing. A book whose list lends it to
  // others than its bits show is its owner's alone here: bits cannot lend it to the same.
  mode_t bits = from->st_mode & (isSharedByAcl(source) ? 0600 : 0666);
  const bool sameGroup = made.st_gid == from->st_gid;
  if ((bits & S_IRGRP) == 0 || !sameGroup) bits &= ~mode_t{S_IRWXG};
  // Others are everyone outside the file's group: of another group than the book's, the file
  // would let in the book's group, which the book may shut out.
  if ((bits & S_IROTH) == 0 || (!sameGroup && (from->st_mode & S_IRGRP) == 0)) {
    bits &= ~mode_t{S_IRWXO};
  }
  if (replaced) {
    if (const auto old = statusOf(*replaced)) bits &= old->st_mode;
  }
  fchmod(fd, bits);
}

bool syncToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return false;
#ifdef __linux__
  return fdatasync(fileno(stream)) == 0;
#else
  return fsync(fileno(stream)) == 0;
#endif
}

namespace {

// `path` open for reading alone, as a flush asks no more; -1 where it cannot be.
int openedToFlush(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Closes `fd`, keeping the reason of the failure before.
bool closedAfter(int fd, bool succeeded) {
  const int failure = errno;
  close(fd);
  errno = failure;
  return succeeded;
}

}  // namespace

bool syncFileToDisk(const std::string& path) {
  const int fd = openedToFlush(path);
  if (fd < 0) return false;
#ifdef __linux__
  return closedAfter(fd, fdatasync(fd) == 0);
#else
  return closedAfter(fd, fsync(fd) == 0);
#endif
}

#ifdef __linux__
namespace {

// File systems whose files live on a server of their own, which a flush of the whole file
// system does not reach: FUSE (bindfs, sshfs, ntfs-3g, cloud drives) and network shares (NFS,
// SMB, 9p, Ceph, AFS, Coda). Each of their files is flushed by itself.
constexpr unsigned long kServedFileSystems[] = {
    0x65735546,  // FUSE
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x01021997,  // 9p
    0x00C36400,  // Ceph
    0x5346414F,  // AFS
    0x73757245,  // Coda
};

bool isServed(const std::string& path) {
  struct statfs fileSystem {};
  if (statfs(path.c_str(), &fileSystem) != 0) return true;
  const auto type = static_cast<unsigned long>(fileSystem.f_type);
  return std::find(std::begin(kServedFileSystems), std::end(kServedFileSystems), type) !=
         std::end(kServedFileSystems);
}

}  // namespace
#endif

bool syncFileSystemsOf(std::span<const std::string> paths) {
#ifdef __linux__
  std::vector<dev_t> synced;
  for (const std::string& path : paths) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return false;
    if (std::find(synced.begin(), synced.end(), status.st_dev) != synced.end()) continue;
    if (isServed(path)) return false;
    const int fd = openedToFlush(path);
    if (fd < 0 || !closedAfter(fd, syncfs(fd) == 0)) return false;
    synced.push_back(status.st_dev);
  }
  return true;
#else
  (void)paths;
  return false;
#endif
}

// The folder that holds `path`'s name: a moved name reaches the disk with its folder.
bool syncFolderOf(const std::string& path) {
  const std::size_t start = startOfLastName(path);
  const std::string folder = start == 0 ? "." : path.substr(0, start);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  return closedAfter(fd, fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP ||
                             errno == EOPNOTSUPP || errno == EROFS);
}

namespace {

// Where the file system has neither the flag nor links (some FUSE and network file systems): a
// plain move, once the name is seen free. Between that look and the move another file may take
// the name, and would be replaced: a window of a few microseconds, which nothing else closes.
tCreateResult moveWhereFree(const std::string& from, const std::string& to) {
  if (nameIsTaken(to)) return tCreateResult::alreadyExists;
  return std::rename(from.c_str(), to.c_str()) == 0 ? tCreateResult::created
                                                    : tCreateResult::failed;
}

tCreateResult moveByLink(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return tCreateResult::alreadyExists;
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS) {
      return moveWhereFree(from, to);
    }
    return tCreateResult::failed;
  }
  unlink(from.c_str());
  return tCreateResult::created;
}

tCreateResult moveWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return tCreateResult::created;
  }
  if (errno == EEXIST) return tCreateResult::alreadyExists;
  // File systems without the flag still have links.
  if (errno != EINVAL && errno != ENOSYS) return tCreateResult::failed;
#endif
  return moveByLink(from, to);
}

}  // namespace

bool replaceFile(const std::string& from, const std::string& to) {
  {
    // An interruption now finds the file either still temporary or complete in its place.
    const tSignalsHeld held(kInterruptions);
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    forgetTemporaryFile(from);
  }
  return true;
}

tCreateResult moveToNewName(const std::string& from, const std::string& to) {
  tCreateResult result;
  {
    const tSignalsHeld held(kInterruptions);
    result = moveWithoutReplacing(from, to);
    if (result == tCreateResult::created) forgetTemporaryFile(from);
  }
  return result;
}

void removeTemporaryFile(const std::string& path) {
  const tSignalsHeld held(kInterruptions);
  unlink(path.c_str());
  forgetTemporaryFile(path);
}

}  // namespace platform
