#pragma once
// What the POSIX files of this layer share: the signals that interrupt a run, and what the
// system says of a name.

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform {

// Every signal whose default action ends the process and that the run may meet: from the
// terminal, from another program, from a limit (SIGXFSZ) or from a reader that went away.
inline constexpr std::initializer_list<int> kInterruptions = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};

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

inline std::optional<struct stat> statusOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

inline tFileId idOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace platform
