// The platform on Windows: the Windows API, and the C runtime's own calls where it has them.
// Names arrive as UTF-8 and reach the system as UTF-16, by their full path in the "\\?\" form,
// which no length limit and no setting of the system stands in the way of.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which these need.
#include <commdlg.h>
#include <shellapi.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

std::wstring widened(std::string_view text, UINT codePage = CP_UTF8) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), needed);
  return wide;
}

std::string narrowed(std::wstring_view wide, UINT codePage = CP_UTF8) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed =
      WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), needed, nullptr, nullptr);
  return text;
}

// The full path of `path` as Windows resolves it: the current directory, or a drive's own for
// "D:book.pdb", put before it; "." and ".." taken out; the dots and spaces that end a name
// dropped. Empty when there is none.
std::wstring fullPathOf(const std::wstring& path) {
  if (path.empty()) return {};
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kNetworkPrefix = L"\\\\";

// `path` as the system takes it whatever its length: its full path behind "\\?\" ("\\?\UNC\"
// for a network share). A device ("NUL", "COM1.txt") keeps its "\\.\" form.
std::wstring systemPath(const std::string& path) {
  const std::wstring full = fullPathOf(widened(path));
  if (full.starts_with(kLongPrefix) || full.starts_with(kDevicePrefix)) return full;
  if (full.starts_with(kNetworkPrefix)) {
    return std::wstring(kLongPrefix) + L"UNC\\" + full.substr(kNetworkPrefix.size());
  }
  return full.empty() ? full : std::wstring(kLongPrefix) + full;
}

bool namesADevice(const std::wstring& systemName) {
  return systemName.starts_with(kDevicePrefix);
}

DWORD attributesOf(const std::wstring& systemName) {
  if (systemName.empty() || namesADevice(systemName)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(systemName.c_str());
}

// The console's own output code page, put back as the program ends; 0 when nothing is to be
// put back.
UINT consoleCodePageToRestore = 0;

void restoreConsoleCodePage() {
  if (consoleCodePageToRestore != 0) SetConsoleOutputCP(consoleCodePageToRestore);
}

// The console is the program's own when no other process is attached to it as the program
// starts: Windows made it for a program started from the desktop, and closes it with the
// program.
bool consoleWasOwnAtStart = false;

bool consoleIsOwn() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

// The temporary files an interruption removes. The console's control handler runs on a thread
// of its own, so the list is only touched under its lock. Files are opened so that they can be
// deleted while open: they go when the process ends and their handles close.
std::mutex temporaryFilesLock;
std::vector<std::wstring> temporaryFiles;
bool interrupted = false;

// Ctrl+C, Ctrl+Break and the closing of the console end the program without its exit
// handlers, once this has run.
BOOL WINAPI removeTemporaryFilesOnInterrupt(DWORD) {
  {
    const std::lock_guard lock(temporaryFilesLock);
    interrupted = true;
    for (const std::wstring& path : temporaryFiles) DeleteFileW(path.c_str());
  }
  restoreConsoleCodePage();
  return FALSE;
}

void forgetTemporaryFile(const std::wstring& path) {
  std::erase(temporaryFiles, path);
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

void prepareProcess() {
  consoleWasOwnAtStart = consoleIsOwn();
  // A window of the program's own bears its name rather than the path it was started by.
  if (consoleWasOwnAtStart) SetConsoleTitleW(L"trevanto");
  _setmode(_fileno(stdout), _O_BINARY);
  // The C runtime hands a console unbuffered output a byte at a time, and a console that takes
  // the bytes of one character in separate writes does not join them again: messages go out
  // whole, the front end flushing after each conversion.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  SetConsoleCtrlHandler(removeTemporaryFilesOnInterrupt, TRUE);
  // The names in the messages are UTF-8: the console shows them as such for the run, and then
  // as it did before.
  const UINT codePage = GetConsoleOutputCP();
  if (codePage == 0 || codePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  consoleCodePageToRestore = codePage;
  std::atexit(restoreConsoleCodePage);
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

void keepOwnConsoleOpen() {
  if (!consoleWasOwnAtStart || !consoleHasAWindow() || !isConsole(STD_INPUT_HANDLE) ||
      !isConsole(STD_OUTPUT_HANDLE)) {
    return;
  }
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

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(__builtin_popcountll(process));
  }
  return 1;
}

std::size_t startOfLastName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string_view::npos) return separator + 1;
  // "D:book.pdb": the book in the current folder of drive D.
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive ? 2 : 0;
}

std::string nameAsTheSystemTakesIt(std::string name) {
  const std::size_t lastName = startOfLastName(name);
  const std::size_t kept = name.find_last_not_of(". ");
  // A name of dots alone, such as "..", means a folder and keeps them.
  if (kept == std::string::npos || kept < lastName) return name;
  name.erase(kept + 1);
  return name;
}

std::size_t longestNameIn(std::string_view folder) {
  // Names of up to 255 characters, in paths of up to 32767 with their prefix and terminator.
  constexpr std::size_t kLongestName = 255;
  constexpr std::size_t kLongestPath = 32767;
  const std::size_t used = systemPath(std::string(folder.empty() ? "." : folder) + "\\x").size();
  return used >= kLongestPath ? 0 : std::min(kLongestName, kLongestPath - used);
}

bool isRegularFile(const std::string& path) {
  const DWORD attributes = attributesOf(systemPath(path));
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool nameIsTaken(const std::string& path) {
  const std::wstring name = systemPath(path);
  return namesADevice(name) || attributesOf(name) != INVALID_FILE_ATTRIBUTES;
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle that reads and writes nothing, on any file, even one held open exclusively.
HANDLE handleWithoutAccess(const std::string& path) {
  const std::wstring name = systemPath(path);
  if (name.empty() || namesADevice(name)) return INVALID_HANDLE_VALUE;
  return CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

std::optional<tFileId> idOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return tFileId{information.dwVolumeSerialNumber,
                 (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// A C runtime stream on `handle`, which it then owns; nullptr, with the handle closed, when
// none can be made.
std::FILE* streamOn(HANDLE handle, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) _close(fd);
  return stream;
}

}  // namespace

std::optional<tFileId> fileIdOf(const std::string& path) {
  const HANDLE handle = handleWithoutAccess(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto id = idOf(handle);
  CloseHandle(handle);
  return id;
}

bool mayWrite(const std::string& path) {
  const DWORD attributes = attributesOf(systemPath(path));
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
         (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

std::string lastFailure() {
  const DWORD error = GetLastError();
  // The C runtime's own calls may fail without a word from the system.
  if (error == ERROR_SUCCESS) return std::strerror(errno);
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::string reason = length == 0 ? "error " + std::to_string(error) : narrowed({text, length});
  LocalFree(text);
  // The system's sentence, without its full stop and line end.
  while (!reason.empty() &&
         (reason.back() == '.' || std::isspace(static_cast<unsigned char>(reason.back())))) {
    reason.pop_back();
  }
  return reason;
}

tOpened openRegularFile(const std::string& path) {
  // Folders and devices are never opened; should another file take the name meanwhile, it is
  // refused once open.
  const std::wstring name = systemPath(path);
  const DWORD attributes = attributesOf(name);
  if (attributes == INVALID_FILE_ATTRIBUTES && !namesADevice(name)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return {tOpened::tKind::missing, nullptr, {}};
    }
    return {tOpened::tKind::failed, nullptr, lastFailure()};
  }
  if (!isRegularFile(path)) return {tOpened::tKind::notRegular, nullptr, {}};
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {tOpened::tKind::failed, nullptr, lastFailure()};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return {tOpened::tKind::notRegular, nullptr, {}};
  }
  std::FILE* stream = streamOn(handle, _O_RDONLY, "rb");
  if (stream == nullptr) return {tOpened::tKind::failed, nullptr, lastFailure()};
  return {tOpened::tKind::opened, stream, {}};
}

std::optional<std::uint64_t> regularFileSize(std::FILE* stream) {
  struct _stat64 status {};
  if (_fstat64(_fileno(stream), &status) != 0 || (status.st_mode & _S_IFREG) == 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

bool seekTo(std::FILE* stream, std::uint64_t offset) {
  return _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) == 0;
}

tNewFile createTemporaryFile(const std::string& path) {
  const std::wstring name = systemPath(path);
  HANDLE handle = INVALID_HANDLE_VALUE;
  {
    const std::lock_guard lock(temporaryFilesLock);
    if (!name.empty()) {
      handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return {error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
                  ? tCreateResult::alreadyExists
                  : tCreateResult::failed,
              nullptr};
    }
    temporaryFiles.push_back(name);
    // The run is ending already: the file must not outlive it.
    if (interrupted) DeleteFileW(name.c_str());
  }
  std::FILE* stream = streamOn(handle, _O_WRONLY, "wb");
  if (stream != nullptr) return {tCreateResult::created, stream};
  removeTemporaryFile(path);
  return {};
}

// Who may read a file follows from the rights its folder passes on.
void keepPrivacy(std::FILE*, const std::string&, const std::optional<std::string>&) {}

bool syncToDisk(std::FILE* stream) {
  return std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

namespace {

// A file that takes a name of its own is no longer hidden.
void unhide(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
    SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN});
  }
}

}  // namespace

// Windows has no flush of a whole volume that a program may call without rights of its own.
bool syncFileSystemsOf(std::span<std::FILE* const>) {
  return false;
}

// Every move is written through to the disk, its folder with it.
void syncFolderOf(const std::string&) {}

bool replaceFile(const std::string& from, const std::string& to) {
  const std::wstring source = systemPath(from);
  const std::lock_guard lock(temporaryFilesLock);
  unhide(source);
  if (!MoveFileExW(source.c_str(), systemPath(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return false;
  }
  forgetTemporaryFile(source);
  return true;
}

tCreateResult moveToNewName(const std::string& from, const std::string& to) {
  const std::wstring source = systemPath(from);
  const std::lock_guard lock(temporaryFilesLock);
  unhide(source);
  if (MoveFileExW(source.c_str(), systemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    forgetTemporaryFile(source);
    return tCreateResult::created;
  }
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? tCreateResult::alreadyExists
                                                                     : tCreateResult::failed;
}

void removeTemporaryFile(const std::string& path) {
  const std::wstring name = systemPath(path);
  const std::lock_guard lock(temporaryFilesLock);
  DeleteFileW(name.c_str());
  forgetTemporaryFile(name);
}

struct tHoldHandle {
  HANDLE handle;
};

void tHoldCloser::operator()(tHoldHandle* hold) const {
  CloseHandle(hold->handle);
  delete hold;
}

std::optional<tHeldFile> holdFile(const std::string& path) {
  const HANDLE handle = handleWithoutAccess(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto id = idOf(handle);
  if (!id) {
    CloseHandle(handle);
    return std::nullopt;
  }
  return tHeldFile{*id, std::unique_ptr<tHoldHandle, tHoldCloser>(new tHoldHandle{handle})};
}

struct tListingHandle {
  HANDLE search = INVALID_HANDLE_VALUE;  // none when the folder has no entries at all
  WIN32_FIND_DATAW found{};
  bool pending = false;  // `found` holds an entry not yet handed out
};

void tListingCloser::operator()(tListingHandle* listing) const {
  if (listing->search != INVALID_HANDLE_VALUE) FindClose(listing->search);
  delete listing;
}

namespace {

// Starts a search for `pattern`; empty when the search cannot start for any reason but that
// nothing matches or the folder is not there.
tListing startSearch(const std::string& pattern) {
  tListing listing(new tListingHandle{});
  const std::wstring name = systemPath(pattern);
  if (name.empty()) return nullptr;
  listing->search = FindFirstFileW(name.c_str(), &listing->found);
  listing->pending = listing->search != INVALID_HANDLE_VALUE;
  if (listing->pending) return listing;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
      error == ERROR_INVALID_NAME) {
    return listing;
  }
  return nullptr;
}

}  // namespace

tListing openListing() {
  return startSearch(".\\*");
}

tListingStep nextListingEntry(tListingHandle& listing) {
  if (listing.search == INVALID_HANDLE_VALUE) return {};
  if (!listing.pending && !FindNextFileW(listing.search, &listing.found)) {
    return {GetLastError() == ERROR_NO_MORE_FILES ? tListingStep::tKind::end
                                                  : tListingStep::tKind::unreadable,
            {}};
  }
  listing.pending = false;
  return {tListingStep::tKind::entry, narrowed(listing.found.cFileName)};
}

namespace {

// True when the long name `name` fits `pattern`, "*" standing for any characters and "?" for
// one, letters in either case: the system's search also takes a file whose short name fits
// ("long.pdbx" is LONG~1.PDB), which its user never sees.
bool longNameFits(std::wstring_view pattern, std::wstring_view name) {
  const auto same = [](wchar_t a, wchar_t b) {
    return CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(a))) ==
           CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(b)));
  };
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::wstring_view::npos;
  std::size_t afterStar = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      afterStar = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++afterStar;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace

tMatches filesMatching(const std::string& pattern) {
  // Windows matches the pattern as it matches every pattern, in the folder the pattern names,
  // by the long names alone.
  const std::string folder = pattern.substr(0, startOfLastName(pattern));
  const std::wstring lastName = widened(std::string_view(pattern).substr(folder.size()));
  const tListing search = startSearch(pattern);
  if (!search) return {true, {}};
  tMatches matches;
  for (;;) {
    const tListingStep step = nextListingEntry(*search);
    if (step.kind == tListingStep::tKind::end) break;
    if (step.kind == tListingStep::tKind::unreadable) return {true, {}};
    if (longNameFits(lastName, widened(step.name)) && isRegularFile(folder + step.name)) {
      matches.names.push_back(folder + step.name);
    }
  }
  return matches;
}

namespace {

// The longest path a dialog hands back where long paths are enabled.
constexpr DWORD kPathBuffer = 32768;
constexpr char kFilters[] =
    "Text Document Files (*.txt)\0*.txt\0"
    "Palm Documents (*.pdb)\0*.pdb\0"
    "All Files (*.*)\0*.*\0";

}  // namespace

tChoice chooseFileToOpen() {
  std::vector<char> fileBuffer(kPathBuffer);
  std::vector<char> titleBuffer(kPathBuffer);
  char* file = fileBuffer.data();
  char* title = titleBuffer.data();
  OPENFILENAMEA settings{};
  // The structure as Windows 95 and NT 4 knew it, without the fields added since.
  settings.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  settings.lpstrFilter = kFilters;
  settings.nFilterIndex = 1;
  settings.lpstrFile = file;
  settings.nMaxFile = kPathBuffer;
  settings.lpstrFileTitle = title;
  settings.nMaxFileTitle = kPathBuffer;
  settings.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
  settings.lpstrDefExt = "pdb";
  // A failing dialog (CommDlgExtendedError tells why) may leave anything in the buffer, such as
  // the size a path would need: only a dialog that returns a choice has chosen.
  const bool returned = GetOpenFileNameA(&settings);
  if (CommDlgExtendedError() != 0) return {tChoice::tKind::unavailable, {}};
  if (!returned || file[0] == '\0') return {tChoice::tKind::cancelled, {}};
  // The narrow API speaks the system's code page: UTF-8 where the manifest is honoured.
  const std::string chosen = narrowed(widened(file, CP_ACP));
  // The dialog makes the chosen folder current already; should one not, the text route must
  // still work there.
  SetCurrentDirectoryW(widened(chosen.substr(0, startOfLastName(chosen))).c_str());
  return {tChoice::tKind::chosen, chosen};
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
