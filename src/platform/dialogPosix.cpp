// The open-file dialog on POSIX systems: zenity or kdialog where a display answers, else a
// prompt on the terminal itself, so that standard output keeps only the program's messages.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace platform {
namespace {

using tKind = tChoice::tKind;

tChoice chosenOrCancelled(std::string path) {
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  if (path.empty()) return {tKind::cancelled, {}};
  return {tKind::chosen, path};
}

// True when a server listens on the local socket `path`; a name that begins with '@' is in the
// abstract namespace (Linux).
bool answersAt(std::string path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::copy(path.begin(), path.end(), address.sun_path);
  if (path.front() == '@') address.sun_path[0] = '\0';
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return answered;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// An X display on this machine (":0", "unix:1.0") answers on its socket; one on another host is
// taken to answer, and its dialog program tells otherwise.
bool xDisplayAnswers(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  const std::string socketPath = "/tmp/.X11-unix/X" + number;
  return answersAt(socketPath) || answersAt("@" + socketPath);
}

bool waylandDisplayAnswers(const std::string& display) {
  if (display.empty()) return false;
  if (display.front() == '/') return answersAt(display);
  const std::string runtime = environmentValue("XDG_RUNTIME_DIR");
  return !runtime.empty() && answersAt(runtime + "/" + display);
}

bool displayAnswers() {
  return waylandDisplayAnswers(environmentValue("WAYLAND_DISPLAY")) ||
         (!environmentValue("DISPLAY").empty() && xDisplayAnswers(environmentValue("DISPLAY")));
}

// What a dialog program printed, on its standard output and its errors.
struct tPrinted {
  std::string output;
  std::string errors;
};

// How much of a dialog program's errors is kept, at their end: enough for the lines that say
// why it gave up, which come last.
constexpr std::size_t kKeptErrors = 1 << 16;

// Reads both of a program's outputs to their ends, side by side: a program that fills one
// while the other is read would otherwise wait for ever.
tPrinted readBoth(int output, int errors) {
  tPrinted printed;
  pollfd ends[] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
  std::string* texts[] = {&printed.output, &printed.errors};
  for (int stillOpen = 2; stillOpen > 0;) {
    if (poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ends[i].fd = -1;
        --stillOpen;
      } else {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
        if (i == 1 && texts[i]->size() > 2 * kKeptErrors) {
          texts[i]->erase(0, texts[i]->size() - kKeptErrors);
        }
      }
    }
  }
  return printed;
}

// True when a dialog program's errors say it could not reach the display: refused by it, as a
// display that asks for a key the program was not given (XAUTHORITY unset under sudo or su).
bool couldNotReachDisplay(const std::string& errors) {
  return errors.find("display") != std::string::npos || errors.find("Display") != std::string::npos;
}

// Runs a dialog program and takes the path it prints. It ends with 0 once a file is chosen and
// with 1 when cancelled, or when it could not reach the display, which its errors then say;
// anything else means it could not be shown.
tChoice askProgram(std::vector<std::string> arguments) {
  int outputEnds[2];
  int errorEnds[2];
  if (pipe(outputEnds) != 0) return {};
  if (pipe(errorEnds) != 0) {
    close(outputEnds[0]);
    close(outputEnds[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outputEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errorEnds[1], 2);
  for (const int end : {outputEnds[0], outputEnds[1], errorEnds[0], errorEnds[1]}) {
    posix_spawn_file_actions_addclose(&actions, end);
  }
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outputEnds[1]);
  close(errorEnds[1]);
  const tPrinted printed = spawned == 0 ? readBoth(outputEnds[0], errorEnds[0]) : tPrinted{};
  close(outputEnds[0]);
  close(errorEnds[0]);
  if (spawned != 0) return {};
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return {};
  if (WEXITSTATUS(status) == 1) {
    if (printed.output.empty() && couldNotReachDisplay(printed.errors)) return {};
    return {tKind::cancelled, {}};
  }
  return chosenOrCancelled(printed.output);
}

// Every file, whatever its name: the last filter of each dialog.
constexpr tFileFilter kAllFiles{"All Files (*.*)", "*"};

tChoice askZenity(std::span<const tFileFilter> filters) {
  std::vector<std::string> arguments{"zenity", "--file-selection", "--title=trevanto"};
  for (const tFileFilter& filter : filters) {
    arguments.push_back("--file-filter=" + std::string(filter.label) + " | " +
                        std::string(filter.pattern));
  }
  return askProgram(std::move(arguments));
}

tChoice askKdialog(std::span<const tFileFilter> filters) {
  std::string list;
  for (const tFileFilter& filter : filters) {
    if (!list.empty()) list += "\n";
    list += std::string(filter.pattern) + "|" + std::string(filter.label);
  }
  return askProgram({"kdialog", "--title", "trevanto", "--getopenfilename", ".", list});
}

tChoice askTerminal() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return {};
  const std::string prompt = "trevanto: file to convert (empty to cancel): ";
  if (write(tty, prompt.data(), prompt.size()) < 0) {
    close(tty);
    return {};
  }
  std::string line;
  for (char c; read(tty, &c, 1) == 1 && c != '\n';) line += c;
  close(tty);
  return chosenOrCancelled(line);
}

tChoice askUser(std::span<const tFileFilter> kinds) {
  if (displayAnswers()) {
    std::vector<tFileFilter> filters(kinds.begin(), kinds.end());
    filters.push_back(kAllFiles);
    for (auto ask : {askZenity, askKdialog}) {
      const tChoice answer = ask(filters);
      if (answer.kind != tKind::unavailable) return answer;
    }
  }
  return askTerminal();
}

}  // namespace

// Neither dialog program appends an extension, nor does the prompt: the caller does.
tChoice chooseFileToOpen(std::span<const tFileFilter> filters, std::string_view) {
  const tChoice answer = askUser(filters);
  if (answer.kind != tKind::chosen) return answer;
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(answer.path, error);
  if (error) return {};
  // As the Windows dialog does, the chosen file's folder becomes the current directory. When
  // that folder does not exist, the conversion finds no file there.
  enterFolder(path.parent_path().string());
  return {tKind::chosen, path.string()};
}

}  // namespace platform
