// A small Windows program of the tests' own, run under wine.
//   windowsHelper record <file>   the "open" command registered for ".hdb": appends <file> to
//                                 the record named by TREVANTO_HANDOFF_RECORD
//   windowsHelper list <folder>   prints the folder's entries in the order Windows lists them
//   windowsHelper acp             prints the code page of the narrow API, as the manifest that
//                                 it shares with trevanto.exe sets it
//   windowsHelper locked <file> <command line>
//                                 runs the command, sharing the helper's standard streams,
//                                 while the helper holds <file> open for itself alone, as
//                                 another program may; exits with the command's status
//   windowsHelper interrupt <command line>
//                                 runs the command in a console of its own and, once a hidden
//                                 temporary file of trevanto's shows in the current folder,
//                                 sends that console Ctrl+C; prints "ended", or "never
//                                 interrupted", or "still running" when it does not end
//   windowsHelper askkey          what a program does that waits for a key in a console of its
//                                 own: titles the window "trevanto", asks for a key and waits;
//                                 exits with 0 once a key came, 2 when the console is shared
//                                 or gives no keys
//   windowsHelper ownconsole <command line>
//                                 runs the command in a console of its own, as a double click
//                                 does; once the console's window takes the program's title, or
//                                 the command has ended, watches the console until it shows the
//                                 line that asks for a key, prints what it shows, presses a key,
//                                 and prints "ended <status>" or "still running"
//   windowsHelper dialogtext      prints the name typed into the open-file dialog's name box so
//                                 far, as UTF-8
//   windowsHelper shortcut <link>  prints the program that the shortcut <link> starts
//   windowsHelper short <path>    prints the short (8.3) form of the path, as the shell may hand
//                                 a program a long one
//   windowsHelper nowindow <command line>
//                                 runs the command in a console without a window, as programs
//                                 that start console tools quietly do; prints "ended <status>",
//                                 or "still running" when it has not ended within a minute
#include <windows.h>
// After windows.h, which these need.
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// The long form of `file`, as a short one that the shell handed over names the same file.
std::string longPathOf(const char* file) {
  static wchar_t wide[32768];
  static wchar_t path[32768];
  static char narrow[4 * 32768];
  if (MultiByteToWideChar(CP_UTF8, 0, file, -1, wide, 32768) == 0) return file;
  const DWORD length = GetLongPathNameW(wide, path, 32768);
  if (length == 0 || length >= 32768) return file;
  const int size = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), narrow,
                                       sizeof narrow, nullptr, nullptr);
  return size <= 0 ? file : std::string(narrow, static_cast<std::size_t>(size));
}

// Records the file handed over, by its long path, and beside it how the window was to be shown:
// "1 <show command>" when the start said, "0 0" when it left that to the program.
int record(const char* file) {
  const char* record = std::getenv("TREVANTO_HANDOFF_RECORD");
  if (record == nullptr) return 2;
  STARTUPINFOA start{};
  GetStartupInfoA(&start);
  const bool showSaid = (start.dwFlags & STARTF_USESHOWWINDOW) != 0;
  const std::string shown = std::string(record) + ".show";
  if (std::FILE* out = std::fopen(shown.c_str(), "wb")) {
    std::fprintf(out, "%d %u\n", showSaid ? 1 : 0, showSaid ? start.wShowWindow : 0u);
    std::fclose(out);
  }
  // Written aside and moved into place, so that a reader never sees half a record.
  const std::string part = std::string(record) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "ab");
  if (out == nullptr) return 2;
  std::fprintf(out, "%s\n", longPathOf(file).c_str());
  std::fclose(out);
  return MoveFileExA(part.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 2;
}

int list(const char* folder) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((std::string(folder) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 2;
  do {
    std::printf("%s\n", found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return 0;
}

int shortForm(const char* path) {
  char shortPath[4 * MAX_PATH];
  const DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
  if (length == 0 || length >= sizeof shortPath) return 2;
  return std::printf("%s\n", shortPath) < 0;
}

// What the console the helper is attached to shows, a line a row, trailing blanks dropped.
std::string screenText() {
  const HANDLE output =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  std::string text;
  if (output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output, &screen)) return text;
  std::string row(static_cast<std::size_t>(screen.dwSize.X), ' ');
  for (SHORT y = 0; y <= screen.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterA(output, row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
    text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
  }
  CloseHandle(output);
  return text;
}

void pressKey() {
  const HANDLE input =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
  key.Event.KeyEvent.uChar.AsciiChar = ' ';
  DWORD written = 0;
  WriteConsoleInputA(input, &key, 1, &written);
  CloseHandle(input);
}

// Starts the command, in a console of its own (`console` CREATE_NEW_CONSOLE) or sharing the
// helper's standard streams (0); false when it cannot be started.
bool start(const char* commandLine, DWORD console, PROCESS_INFORMATION& process) {
  std::string command = commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  return CreateProcessA(nullptr, command.data(), nullptr, nullptr, console == 0, console, nullptr,
                        nullptr, &startup, &process) != 0;
}

DWORD runToEnd(PROCESS_INFORMATION& process) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

int whileLocked(const char* file, const char* commandLine) {
  const HANDLE lock =
      CreateFileA(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (lock == INVALID_HANDLE_VALUE) return 2;
  PROCESS_INFORMATION process{};
  if (!start(commandLine, 0, process)) return 2;
  const DWORD status = runToEnd(process);
  CloseHandle(lock);
  return static_cast<int>(status);
}

bool temporaryFileShows() {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(".trevanto-*", &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

int interrupted(const char* commandLine) {
  PROCESS_INFORMATION process{};
  if (!start(commandLine, CREATE_NEW_CONSOLE, process)) return 2;
  FreeConsole();
  bool sent = false;
  while (!sent && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    if (!temporaryFileShows()) continue;
    if (!AttachConsole(process.dwProcessId)) break;
    // The event goes to every process of the console: the helper lets it pass.
    SetConsoleCtrlHandler(nullptr, TRUE);
    sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
  }
  const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 3);
  runToEnd(process);
  return std::printf("%s\n", !sent ? "never interrupted" : ended ? "ended" : "still running") < 0;
}

int askForKey() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return 2;
  SetConsoleTitleW(L"trevanto");
  std::printf("Press any key to close this window.\n");
  std::fflush(stdout);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    INPUT_RECORD event{};
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &event, 1, &read) || read == 0) return 2;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return 0;
  }
}

// True once a window of the desktop bears the title `title`.
bool windowTitled(const wchar_t* title) {
  struct tSearch {
    const wchar_t* title;
    bool found;
  } search{title, false};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& found = *reinterpret_cast<tSearch*>(data);
        wchar_t text[64] = {};
        GetWindowTextW(window, text, 64);
        found.found = found.found || std::wcscmp(text, found.title) == 0;
        return !found.found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int inOwnConsole(const char* commandLine) {
  PROCESS_INFORMATION process{};
  if (!start(commandLine, CREATE_NEW_CONSOLE, process)) return 2;
  FreeConsole();
  // The program judges at its start whether the console is its own, and then names its window:
  // the helper, once attached to the console, would share it.
  for (int tries = 0; tries < 1200 && !windowTitled(L"trevanto"); ++tries) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
  }
  std::string shown;
  for (int tries = 0; tries < 300; ++tries) {
    const bool ended = WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0;
    if (ended || !AttachConsole(process.dwProcessId)) break;
    shown = screenText();
    const bool asking = shown.find("Press any key") != std::string::npos;
    if (asking) pressKey();
    FreeConsole();
    if (asking) break;
  }
  std::printf("%s", shown.c_str());
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    std::printf("still running\n");
    TerminateProcess(process.hProcess, 3);
    return 0;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("ended %lu\n", static_cast<unsigned long>(status));
  return 0;
}

}  // namespace

int withoutWindow(const char* commandLine) {
  PROCESS_INFORMATION process{};
  if (!start(commandLine, CREATE_NO_WINDOW, process)) return 2;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 3);
    return std::printf("still running\n") < 0;
  }
  return std::printf("ended %lu\n", static_cast<unsigned long>(runToEnd(process))) < 0;
}

// The open-file dialog's name box: a combo box in the dialog of Explorer's style, an edit box
// in the older one.
int shortcutTarget(const char* link) {
  if (FAILED(CoInitialize(nullptr))) return 2;
  wchar_t name[MAX_PATH] = L"";
  MultiByteToWideChar(CP_UTF8, 0, link, -1, name, MAX_PATH);
  IShellLinkA* shortcut = nullptr;
  IPersistFile* file = nullptr;
  char target[MAX_PATH] = "";
  const bool read =
      SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shortcut))) &&
      SUCCEEDED(shortcut->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(name, STGM_READ)) &&
      SUCCEEDED(shortcut->GetPath(target, MAX_PATH, nullptr, 0));
  if (file != nullptr) file->Release();
  if (shortcut != nullptr) shortcut->Release();
  CoUninitialize();
  return read && std::printf("%s\n", target) > 0 ? 0 : 2;
}

int dialogText() {
  const HWND dialog = FindWindowW(nullptr, L"Open");
  if (dialog == nullptr) return 2;
  for (const int box : {0x47c, 0x480}) {
    const HWND control = GetDlgItem(dialog, box);
    if (control == nullptr) continue;
    wchar_t text[4096] = {};
    SendMessageW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    char utf8[4 * 4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return std::printf("%s\n", utf8) < 0;
  }
  return 2;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "record") return record(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "list") return list(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "short") return shortForm(argv[2]);
  if (argc == 2 && std::string(argv[1]) == "acp") return std::printf("%u\n", GetACP()) < 0;
  if (argc == 2 && std::string(argv[1]) == "consolecp") {
    return std::printf("%u\n", GetConsoleOutputCP()) < 0;
  }
  if (argc == 3 && std::string(argv[1]) == "ownconsole") return inOwnConsole(argv[2]);
  if (argc == 2 && std::string(argv[1]) == "askkey") return askForKey();
  if (argc == 4 && std::string(argv[1]) == "locked") return whileLocked(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "interrupt") return interrupted(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "nowindow") return withoutWindow(argv[2]);
  if (argc == 2 && std::string(argv[1]) == "dialogtext") return dialogText();
  if (argc == 3 && std::string(argv[1]) == "shortcut") return shortcutTarget(argv[2]);
  std::fprintf(stderr,
               "usage: windowsHelper record <file> | list <folder> | acp | consolecp | "
               "locked <file> <command line> | interrupt <command line> | "
               "askkey | ownconsole <command line> | nowindow <command line> | dialogtext\n");
  return 2;
}
