#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

struct tListingHandle {
  DIR* directory;
};

void tListingCloser::operator()(tListingHandle* listing) const {
  closedir(listing->directory);
  delete listing;
}

namespace {

// The files an interruption removes, and the thread that may touch them: the one that
// registers them, and the only one the handler works on. Other threads pass a signal on to
// it, and it blocks the signals while it changes the list, so the handler never sees the list
// half changed.
constexpr std::initializer_list<int> kInterruptions = {SIGINT, SIGTERM, SIGHUP};
std::vector<std::string> filesToRemove;
pthread_t registeringThread;

void removeFilesAndEnd(int signal) {
  if (!pthread_equal(pthread_self(), registeringThread)) {
    pthread_kill(registeringThread, signal);
    return;
  }
  for (const std::string& path : filesToRemove) unlink(path.c_str());
  // The signal now does what it does by default, and ends the process as it would have.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

void installInterruptHandlers() {
  registeringThread = pthread_self();
  for (const int signal : kInterruptions) {
    struct sigaction current {};
    // A signal the program was started to ignore, as by nohup, stays ignored.
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = removeFilesAndEnd;
    handler.sa_flags = SA_NODEFER;
    sigemptyset(&handler.sa_mask);
    sigaction(signal, &handler, nullptr);
  }
}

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

}  // namespace

void prepareConsole() {
  installInterruptHandlers();
}

void removeFileOnInterrupt(const std::string& path) {
  const tSignalsHeld held(kInterruptions);
  filesToRemove.push_back(path);
}

void forgetFileOnInterrupt(const std::string& path) {
  const tSignalsHeld held(kInterruptions);
  std::erase(filesToRemove, path);
}

void keepOwnConsoleOpen() {}

bool isPathSeparator(char c) {
  return c == '/';
}

std::string nameAsTheSystemTakesIt(std::string name) {
  return name;
}

std::size_t longestNameIn(std::string_view folder) {
  // A path of PATH_MAX bytes, its terminator included; a name, at most NAME_MAX bytes.
  const std::size_t room = PATH_MAX - 1 - std::min<std::size_t>(folder.size(), PATH_MAX - 1);
  return std::min<std::size_t>(room, NAME_MAX);
}

std::FILE* openRegularFile(const std::string& path) {
  // Without O_NONBLOCK, opening a pipe waits for a writer; a regular file ignores the flag.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::uint64_t> regularFileSize(std::FILE* stream) {
  struct stat status {};
  if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<tFileId> fileIdOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return tFileId{static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::uint32_t> permissionBits(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(status.st_mode & 0777);
}

void setPermissionBits(std::FILE* stream, std::uint32_t bits) {
  fchmod(fileno(stream), static_cast<mode_t>(bits));
}

bool seekTo(std::FILE* stream, std::uint64_t offset) {
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

tCreateResult createNewFile(const std::string& path, std::FILE*& stream, bool) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? tCreateResult::alreadyExists : tCreateResult::failed;
  stream = fdopen(fd, "wb");
  if (stream != nullptr) return tCreateResult::created;
  close(fd);
  unlink(path.c_str());
  return tCreateResult::failed;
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

// The folder that holds `path`'s name: a moved name reaches the disk with its folder.
void syncFolderOf(const std::string& path) {
  const auto separator = path.rfind('/');
  const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems cannot sync a folder; the file itself is complete in place all the same.
  fsync(fd);
  close(fd);
}

tCreateResult moveByLink(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) != 0) {
    return errno == EEXIST ? tCreateResult::alreadyExists : tCreateResult::failed;
  }
  unlink(from.c_str());
  return tCreateResult::created;
}

}  // namespace

bool replaceFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  syncFolderOf(to);
  return true;
}

tCreateResult moveToNewName(const std::string& from, const std::string& to) {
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

}  // namespace

void openWithShell(const std::string& path) {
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
  // A name that begins with '-' would be taken for an option.
  std::string argument = path.starts_with('-') ? "./" + path : path;
  char* arguments[] = {command.data(), argument.data(), nullptr};
  pid_t child = 0;
  posix_spawnp(&child, kOpenCommand, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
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

}  // namespace platform
