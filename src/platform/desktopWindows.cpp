// The process and its desktop on Windows: the process's start, its console, and the hand-off of
// a book to the shell. The open-file dialog is in dialogWindows.cpp.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/interruption.h"
#include "platform/pathsWindows.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The console's own output code page, put back as the program ends; 0 when nothing is to be
// put back.
UINT consoleCodePageToRestore = 0;

// The console is the program's own when no other process is attached to it as the program
// starts: Windows made it for a program started from the desktop, and closes it with the
// program.
bool consoleWasOwnAtStart = false;

bool consoleIsOwn() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool isConsole(DWORD standardHandle) {
  return GetFileType(GetStdHandle(standardHandle)) == FILE_TYPE_CHAR;
}

// A console of the program's own has a window of some kind wherever a user can see it: the
// classic console's, shown; Windows Terminal's tab, whose console reports a window of its own
// that is never visible (microsoft/terminal 8854); a start with CREATE_NO_WINDOW gives none,
// and nobody could press a key there.
bool consoleHasAWindow() {
  return GetConsoleWindow() != nullptr;
}

}  // namespace

void undoConsoleChanges() {
  if (consoleCodePageToRestore != 0) SetConsoleOutputCP(consoleCodePageToRestore);
}

void prepareProcess() {
  consoleWasOwnAtStart = consoleIsOwn();
  // A window of the program's own bears its name rather than the path it was started by.
  if (consoleWasOwnAtStart) SetConsoleTitleW(L"trevanto");
  _setmode(_fileno(stdout), _O_BINARY);
  // The C runtime hands a console unbuffered output a byte at a time, and a console that takes
  // the bytes of one character in separate writes does not join them again: messages go out
  // whole, the front end flushing after each conversion.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  installInterruptHandlers();
  // The names in the messages are UTF-8: the console shows them as such for the run, and then
  // as it did before.
  const UINT codePage = GetConsoleOutputCP();
  if (codePage == 0 || codePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  consoleCodePageToRestore = codePage;
  std::atexit(undoConsoleChanges);
}

std::vector<std::string> arguments(int, char**) {
  // As Windows passes them, in UTF-16, whatever code page the C runtime would read them in.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 1; wide != nullptr && i < count; ++i) result.push_back(narrowed(wide[i]));
  LocalFree(wide);
  return result;
}

bool startedByTheDesktop() {
  return consoleWasOwnAtStart && consoleHasAWindow() && isConsole(STD_OUTPUT_HANDLE);
}

bool enterFolder(const std::string& folder) {
  return SetCurrentDirectoryW(widened(folder).c_str()) != 0;
}

void waitForEnter(const std::function<void()>&) {}

void keepOwnConsoleOpen() {
  if (!startedByTheDesktop() || !isConsole(STD_INPUT_HANDLE)) return;
  std::fputs("\r\nPress any key to close this window.\r\n", stdout);
  std::fflush(stdout);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD event{};
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &event, 1, &read) || read == 0) return;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return;
  }
}

std::string_view lineEnd() {
  return "\r\n";
}

bool outputIsATerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

std::uint32_t processNumber() {
  return GetCurrentProcessId();
}

bool processIsRunning(std::uint32_t number) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, number);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD exitCode = 0;
  const bool running = !GetExitCodeProcess(process, &exitCode) || exitCode == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

std::int64_t timeNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return nanosecondsSince1970(now);
}

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(__builtin_popcountll(process));
  }
  return 1;
}

namespace {

// The short form of the full path `full` ("C:\\PROGRA~1\\..."), which the shell takes where the
// long one is too long for it; empty where the volume keeps no short names.
std::wstring shortPathOf(const std::wstring& full) {
  const std::wstring name = std::wstring(kLongPrefix) + full;
  const DWORD needed = GetShortPathNameW(name.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::wstring shortName(needed, L'\0');
  const DWORD length = GetShortPathNameW(name.c_str(), shortName.data(), needed);
  if (length == 0 || length >= needed) return {};
  shortName.resize(length);
  return shortName.starts_with(kLongPrefix) ? shortName.substr(kLongPrefix.size()) : shortName;
}

}  // namespace

bool openWithShell(const std::string& path) {
  // By its full path: a relative one may be looked for in the program's own folder first.
  std::wstring full = fullPathOf(widened(path));
  if (full.size() >= MAX_PATH) {
    const std::wstring shortName = shortPathOf(full);
    if (!shortName.empty()) full = shortName;
  }
  // Shown as a window opens normally, in front of the user.
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", full.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return started > 32;
}

}  // namespace platform
