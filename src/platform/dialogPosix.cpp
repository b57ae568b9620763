// The open-file dialog on POSIX systems: zenity or kdialog where a display answers, else a
// prompt on the terminal itself, so that standard output keeps only the program's messages.
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// Runs a dialog program and takes the path it prints; its other output goes nowhere. It ends
// with 0 once a file is chosen and with 1 when cancelled; anything else means it could not be
// shown.
tChoice askProgram(std::vector<std::string> arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return {};
  }
  std::string path = readAll(pipeEnds[0]);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return {};
  if (WEXITSTATUS(status) == 1) return {tKind::cancelled, {}};
  return chosenOrCancelled(path);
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
