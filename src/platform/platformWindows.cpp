// The platform on Windows: the Windows API, and the C runtime's own calls where it has them.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which these need.
#include <commdlg.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"

namespace platform {

struct tListingHandle {
  HANDLE search = INVALID_HANDLE_VALUE;  // none when the folder has no entries at all
  WIN32_FIND_DATAA found{};
  bool pending = false;  // `found` holds an entry not yet handed out
};

void tListingCloser::operator()(tListingHandle* listing) const {
  if (listing->search != INVALID_HANDLE_VALUE) FindClose(listing->search);
  delete listing;
}

namespace {

// The console's own output code page, put back as the program ends; 0 when nothing is to be
// put back.
UINT consoleCodePageToRestore = 0;

// The console is the program's own when no other process is attached to it as the program
// starts: Windows made it for a program started from the desktop, and closes it with the
// program.
bool consoleIsOwn() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool consoleWasOwnAtStart = false;

void restoreConsoleCodePage() {
  if (consoleCodePageToRestore != 0) SetConsoleOutputCP(consoleCodePageToRestore);
}

// The files an interruption removes. The console's control handler runs on a thread of its
// own, so the list is only touched under its lock. Files are opened so that they can be
// deleted while open: they go when the process ends and their handles close.
std::mutex filesToRemoveLock;
std::vector<std::string> filesToRemove;
bool interrupted = false;

// Ctrl+C, Ctrl+Break and the closing of the console end the program without its exit
// handlers, once this has run.
BOOL WINAPI removeFilesOnInterrupt(DWORD) {
  {
    const std::lock_guard lock(filesToRemoveLock);
    interrupted = true;
    for (const std::string& path : filesToRemove) DeleteFileA(path.c_str());
  }
  restoreConsoleCodePage();
  return FALSE;
}

}  // namespace

void prepareConsole() {
  consoleWasOwnAtStart = consoleIsOwn();
  _setmode(_fileno(stdout), _O_BINARY);
  // The C runtime hands a console unbuffered output a byte at a time, and a console that takes
  // the bytes of one character in separate writes does not join them again: messages go out
  // whole, the front end flushing after each conversion.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  SetConsoleCtrlHandler(removeFilesOnInterrupt, TRUE);
  // The names in the messages are UTF-8, as the program's manifest makes every name: the
  // console shows them as such for the run, and then as it did before.
  const UINT codePage = GetConsoleOutputCP();
  if (codePage == 0 || codePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  consoleCodePageToRestore = codePage;
  std::atexit(restoreConsoleCodePage);
}

void removeFileOnInterrupt(const std::string& path) {
  const std::lock_guard lock(filesToRemoveLock);
  filesToRemove.push_back(path);
  // The run is ending already: the file must not outlive it.
  if (interrupted) DeleteFileA(path.c_str());
}

void forgetFileOnInterrupt(const std::string& path) {
  const std::lock_guard lock(filesToRemoveLock);
  std::erase(filesToRemove, path);
}

namespace {

// The full path of `path`, in the narrow API's own code page; `path` itself should that fail.
std::string fullPathOf(const std::string& path) {
  const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::string full(needed, '\0');
  const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

bool isConsole(DWORD standardHandle) {
  return GetFileType(GetStdHandle(standardHandle)) == FILE_TYPE_CHAR;
}

}  // namespace

void keepOwnConsoleOpen() {
  if (!consoleWasOwnAtStart || !isConsole(STD_INPUT_HANDLE) || !isConsole(STD_OUTPUT_HANDLE)) {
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

bool isPathSeparator(char c) {
  return c == '/' || c == '\\';
}

std::string nameAsTheSystemTakesIt(std::string name) {
  const std::size_t lastName = name.find_last_of("/\\") + 1;
  const std::size_t kept = name.find_last_not_of(". ");
  // A name of dots alone, such as "..", means a folder and keeps them.
  if (kept == std::string::npos || kept < lastName) return name;
  name.erase(kept + 1);
  return name;
}

std::size_t longestNameIn(std::string_view folder) {
  // Windows measures the full path, the current directory included, against MAX_PATH, which
  // counts the terminator.
  const std::string full = fullPathOf(folder.empty() ? std::string(".\\") : std::string(folder));
  return full.size() >= MAX_PATH - 1 ? 0 : MAX_PATH - 1 - full.size();
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

std::FILE* openRegularFile(const std::string& path) {
  // Folders do not open without FILE_FLAG_BACKUP_SEMANTICS; devices and pipes are refused.
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return nullptr;
  }
  return streamOn(handle, _O_RDONLY, "rb");
}

bool isRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

std::optional<tFileId> fileIdOf(const std::string& path) {
  // Asking for no access opens any file, even one held open exclusively, and reads nothing.
  const HANDLE handle = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return tFileId{information.dwVolumeSerialNumber,
                 (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// Who may read a file follows from the rights its folder passes on.
std::optional<std::uint32_t> permissionBits(const std::string&) {
  return std::nullopt;
}

void setPermissionBits(std::FILE*, std::uint32_t) {}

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

tCreateResult createNewFile(const std::string& path, std::FILE*& stream, bool hidden) {
  const HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_NEW, hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
               ? tCreateResult::alreadyExists
               : tCreateResult::failed;
  }
  stream = streamOn(handle, _O_WRONLY, "wb");
  if (stream != nullptr) return tCreateResult::created;
  DeleteFileA(path.c_str());
  return tCreateResult::failed;
}

bool syncToDisk(std::FILE* stream) {
  return std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

namespace {

// A file that takes a name of its own is no longer hidden.
void unhide(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
    SetFileAttributesA(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN});
  }
}

}  // namespace

bool replaceFile(const std::string& from, const std::string& to) {
  unhide(from);
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

tCreateResult moveToNewName(const std::string& from, const std::string& to) {
  unhide(from);
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return tCreateResult::created;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? tCreateResult::alreadyExists
                                                                     : tCreateResult::failed;
}

void openWithShell(const std::string& path) {
  // By its full path: a relative one may be looked for in the program's own folder first.
  ShellExecuteA(nullptr, "open", fullPathOf(path).c_str(), nullptr, nullptr, SW_HIDE);
}

namespace {

// The longest path Windows takes where long paths are enabled, as the manifest allows.
constexpr DWORD kPathBuffer = 32768;
constexpr char kFilters[] =
    "Text Document Files (*.txt)\0*.txt\0"
    "Palm Documents (*.pdb)\0*.pdb\0"
    "All Files (*.*)\0*.*\0";

}  // namespace

std::optional<std::string> chooseFileToOpen() {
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
  if (!GetOpenFileNameA(&settings) || CommDlgExtendedError() != 0 || file[0] == '\0') {
    return std::nullopt;
  }
  // The dialog makes the chosen folder current already; should one not, the text route must
  // still work there.
  std::error_code error;
  std::filesystem::current_path(std::filesystem::path(file).parent_path(), error);
  return std::string(file);
}

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(__builtin_popcountll(process));
  }
  return 1;
}

tListing openListing() {
  tListing listing(new tListingHandle{});
  listing->search = FindFirstFileA(".\\*", &listing->found);
  listing->pending = listing->search != INVALID_HANDLE_VALUE;
  if (!listing->pending && GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
  return listing;
}

tListingStep nextListingEntry(tListingHandle& listing) {
  if (listing.search == INVALID_HANDLE_VALUE) return {};
  if (!listing.pending && !FindNextFileA(listing.search, &listing.found)) {
    return {GetLastError() == ERROR_NO_MORE_FILES ? tListingStep::tKind::end
                                                  : tListingStep::tKind::unreadable,
            {}};
  }
  listing.pending = false;
  return {tListingStep::tKind::entry, listing.found.cFileName};
}

}  // namespace platform
