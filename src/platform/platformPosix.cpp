#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Every signal whose default action ends the process and that the run may meet: from the
// terminal, from another program, from a limit (SIGXFSZ) or from a reader that went away.
constexpr std::initializer_list<int> kInterruptions = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGXFSZ,
                                                       SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};

// Holds back `signals` on the calling thread for as long as it lives; a process started
// meanwhile starts with them held back too.
class tSignalsHeld {
 public:
  explicit tSignalsHeld(std::initializer_list<int> signals) {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : signals) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~tSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  tSignalsHeld(const tSignalsHeld&) = delete;
  tSignalsHeld& operator=(const tSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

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
  // The signal now does what it does by default, and ends the process as it would have.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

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

// Every HDB file a run makes is held open until the run ends: as many as the system lets a
// process hold.
void allowEveryOpenFile() {
  struct rlimit files {};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

// Threads of the run compress blocks of text and need little stack: a small one leaves the
// memory to the blocks, even where the system allows the process little.
void keepThreadStacksSmall() {
#if defined(__GLIBC__)
  constexpr std::size_t kThreadStack = 256 * 1024;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) return;
  if (pthread_attr_setstacksize(&attributes, kThreadStack) == 0) {
    pthread_setattr_default_np(&attributes);
  }
  pthread_attr_destroy(&attributes);
#endif
}

void forgetTemporaryFile(const std::string& path) {
  std::erase(temporaryFiles, path);
}

std::optional<struct stat> statusOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

tFileId idOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

void prepareProcess() {
  installInterruptHandlers();
  allowEveryOpenFile();
  keepThreadStacksSmall();
}

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void keepOwnConsoleOpen() {}

std::string_view lineEnd() {
  return "\n";
}

unsigned usableProcessors() {
#ifdef __linux__
  // Those the process is bound to, as by taskset, rather than all the machine has.
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&usable)));
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t startOfLastName(std::string_view path) {
  const std::size_t separator = path.rfind('/');
  return separator == std::string_view::npos ? 0 : separator + 1;
}

std::string nameAsTheSystemTakesIt(std::string name) {
  return name;
}

std::size_t longestNameIn(std::string_view folder) {
  // A path of PATH_MAX bytes, its terminator included; a name, at most NAME_MAX bytes.
  const std::size_t room = PATH_MAX - 1 - std::min<std::size_t>(folder.size(), PATH_MAX - 1);
  return std::min<std::size_t>(room, NAME_MAX);
}

bool isRegularFile(const std::string& path) {
  const auto status = statusOf(path);
  return status && S_ISREG(status->st_mode);
}

bool nameIsTaken(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::optional<tFileId> fileIdOf(const std::string& path) {
  const auto status = statusOf(path);
  if (!status) return std::nullopt;
  return idOf(*status);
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
// handle that told its kind: no other file can take its name in between.
std::optional<int> reopenForReading(int pathOnly) {
  const std::string name = "/proc/self/fd/" + std::to_string(pathOnly);
  const int fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (errno == ENOENT) return std::nullopt;
  return -1;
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
  tOpened failed{tOpened::tKind::failed, nullptr, fd && *fd < 0 ? lastFailure() : ""};
  close(pathOnly);
  if (!fd) return openCheckingTwice(path);
  if (*fd < 0) return failed;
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

void keepPrivacy(std::FILE* stream, const std::string& source,
                 const std::optional<std::string>& replaced) {
  const auto from = statusOf(source);
  if (!from) return;
  const int fd = fileno(stream);
  // The superuser converting another user's book makes the HDB file that user's.
  if (geteuid() == 0 && fchown(fd, from->st_uid, from->st_gid) != 0) return;
  struct stat made {};
  if (fstat(fd, &made) != 0) return;
  // Reading and writing, as gzip gives them; never executing.
  mode_t bits = from->st_mode & 0666;
  if ((bits & S_IRGRP) == 0 || made.st_gid != from->st_gid) bits &= ~mode_t{S_IRWXG};
  if ((bits & S_IROTH) == 0) bits &= ~mode_t{S_IRWXO};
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

bool syncFileSystemsOf(std::span<std::FILE* const> streams) {
#ifdef __linux__
  std::vector<dev_t> synced;
  for (std::FILE* stream : streams) {
    struct stat status {};
    if (std::fflush(stream) != 0 || fstat(fileno(stream), &status) != 0) return false;
    if (std::find(synced.begin(), synced.end(), status.st_dev) != synced.end()) continue;
    if (syncfs(fileno(stream)) != 0) return false;
    synced.push_back(status.st_dev);
  }
  return true;
#else
  (void)streams;
  return false;
#endif
}

// The folder that holds `path`'s name: a moved name reaches the disk with its folder.
void syncFolderOf(const std::string& path) {
  const std::size_t start = startOfLastName(path);
  const std::string folder = start == 0 ? "." : path.substr(0, start);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems cannot sync a folder; the file itself is complete in place all the same.
  fsync(fd);
  close(fd);
}

namespace {

tCreateResult moveByLink(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) != 0) {
    return errno == EEXIST ? tCreateResult::alreadyExists : tCreateResult::failed;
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

struct tHoldHandle {
  int fd;
};

void tHoldCloser::operator()(tHoldHandle* hold) const {
  close(hold->fd);
  delete hold;
}

std::optional<tHeldFile> holdFile(const std::string& path) {
#ifdef O_PATH
  // A handle on the file itself, which asks for no permission to read it.
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
#else
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
  struct stat status {};
  if (fd < 0) {
    // Without a handle to spare, the identity is all there is to keep.
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return tHeldFile{idOf(status), nullptr};
  }
  if (fstat(fd, &status) != 0) {
    close(fd);
    return std::nullopt;
  }
  return tHeldFile{idOf(status), std::unique_ptr<tHoldHandle, tHoldCloser>(new tHoldHandle{fd})};
}

struct tListingHandle {
  DIR* directory;
};

void tListingCloser::operator()(tListingHandle* listing) const {
  closedir(listing->directory);
  delete listing;
}

tListing openListing() {
  DIR* directory = opendir("./");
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

namespace {

#ifdef __APPLE__
constexpr const char* kOpenCommand = "open";
#else
constexpr const char* kOpenCommand = "xdg-open";
#endif

// The opener keeps none of our standard streams: what it prints must not mix with our messages.
void detachStandardStreams(posix_spawn_file_actions_t& actions) {
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
}

std::optional<std::string> currentDirectory() {
  std::string folder(256, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

// An opener takes a name that begins with '-' for an option, and one that begins like an
// address ("Dune: Messiah.hdb") for an address: an absolute path is neither.
std::string absolutePathOf(const std::string& path) {
  if (path.starts_with('/')) return path;
  const auto folder = currentDirectory();
  if (!folder) return "./" + path;
  return *folder + (folder->ends_with('/') ? "" : "/") + path;
}

}  // namespace

bool openWithShell(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  detachStandardStreams(actions);
  // The opener outlives the run, and the terminal's hang-up with it: it inherits SIGHUP held
  // back, from the first moment, even where the system spawns by a plain fork and this program
  // ends before the opener has left the terminal's session.
  const tSignalsHeld hangUpHeld({SIGHUP});
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
#ifdef POSIX_SPAWN_SETSID
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif
  std::string command = kOpenCommand;
  std::string argument = absolutePathOf(path);
  char* arguments[] = {command.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, kOpenCommand, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0;
}

}  // namespace platform
