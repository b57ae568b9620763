// Temporary files on Windows: where they are created, flushed and moved to their names, and the
// console's control handler that removes them when a run is interrupted.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/interruption.h"
#include "platform/pathsWindows.h"
#include "platform/platform.h"

namespace platform {

namespace {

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
  undoConsoleChanges();
  return FALSE;
}

void forgetTemporaryFile(const std::wstring& path) {
  std::erase(temporaryFiles, path);
}

}  // namespace

void installInterruptHandlers() {
  SetConsoleCtrlHandler(removeTemporaryFilesOnInterrupt, TRUE);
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

bool syncFileToDisk(const std::string& path) {
  const std::wstring name = systemPath(path);
  if (name.empty()) return false;
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(handle) != 0;
  const DWORD failure = GetLastError();
  CloseHandle(handle);
  SetLastError(failure);
  return flushed;
}

// Windows has no flush of a whole volume that a program may call without rights of its own.
bool syncFileSystemsOf(std::span<const std::string>) {
  return false;
}

// Every move is written through to the disk, its folder with it.
bool syncFolderOf(const std::string&) {
  return true;
}

namespace {

// Where a move over `target` was refused with no access, the true cause where it is another
// program's holding the target open: a reader showing the book, say.
void tellWhetherInUse(const std::wstring& target) {
  if (GetLastError() != ERROR_ACCESS_DENIED) return;
  const HANDLE probe = CreateFileW(target.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const DWORD error = probe == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
  SetLastError(error == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
}

}  // namespace

bool replaceFile(const std::string& from, const std::string& to) {
  const std::wstring source = systemPath(from);
  const std::wstring target = systemPath(to);
  const std::lock_guard lock(temporaryFilesLock);
  unhide(source);
  if (!MoveFileExW(source.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    tellWhetherInUse(target);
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

}  // namespace platform
