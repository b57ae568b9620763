// The process and its desktop on POSIX systems: the process's start, and the hand-off of a book
// to the desktop's opener. The open-file dialog is in dialogPosix.cpp.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/interruption.h"
#include "platform/platform.h"
#include "platform/sharedPosix.h"

extern char** environ;

namespace platform {

namespace {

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

// The desktop entry says so on the command line.
bool startedByTheDesktop() {
  return false;
}

bool enterFolder(const std::string& folder) {
  return chdir(folder.c_str()) == 0;
}

std::string_view lineEnd() {
  return "\n";
}

bool outputIsATerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

void waitForEnter(const std::function<void()>& ask) {
  if (isatty(STDIN_FILENO) != 1) return;
  ask();
  for (char c = 0; c != '\n';) {
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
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

std::uint32_t processNumber() {
  return static_cast<std::uint32_t>(getpid());
}

bool processIsRunning(std::uint32_t number) {
  const auto id = static_cast<pid_t>(number);
  // A number beyond pid_t's, or 0, which would name this process's group.
  if (id <= 0 || static_cast<std::uint32_t>(id) != number) return false;
  return kill(id, 0) == 0 || errno == EPERM;
}

std::int64_t timeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

// A terminal is left as the run found it: nothing to put back.
void undoConsoleChanges() {}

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
  // An opener takes a name that begins with '-' for an option, and one that begins like an
  // address ("Dune: Messiah.hdb") for an address: an absolute path is neither.
  std::string argument = absolutePathOf(path);
  char* arguments[] = {command.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, kOpenCommand, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0;
}

}  // namespace platform
