// Files on Windows: names, what they name, reading, holding a file, listings and patterns.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pathsWindows.h"
#include "platform/platform.h"

namespace platform {

namespace {

// "D:" and what follows.
bool startsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::size_t startOfLastName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string_view::npos) return separator + 1;
  // "D:book.pdb": the book in the current folder of drive D.
  return startsWithDrive(path) ? 2 : 0;
}

bool isFullPath(std::string_view path) {
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return true;
  return startsWithDrive(path) && path.size() >= 3 && isSeparator(path[2]);
}

namespace {

// `name` with its last name long where it is a short (8.3) one, as the shell may hand a program
// for a long path ("A_LO~ENK.TXT"): the stem, the HDB file's name and the book's name are the
// long name's.
std::string withLongLastName(std::string name) {
  const std::size_t lastName = startOfLastName(name);
  if (name.find('~', lastName) == std::string::npos) return name;
  // As given first, which every version of the system takes; then in the long form.
  for (const std::wstring& asked : {widened(name), systemPath(name)}) {
    const DWORD needed = asked.empty() ? 0 : GetLongPathNameW(asked.c_str(), nullptr, 0);
    if (needed == 0) continue;
    std::wstring longPath(needed, L'\0');
    const DWORD length = GetLongPathNameW(asked.c_str(), longPath.data(), needed);
    if (length == 0 || length >= needed) continue;
    longPath.resize(length);
    const std::size_t separator = longPath.find_last_of(L"\\/:");
    return name.substr(0, lastName) +
           narrowed(separator == std::wstring::npos ? longPath : longPath.substr(separator + 1));
  }
  return name;
}

}  // namespace

std::string nameAsTheSystemTakesIt(std::string name) {
  const std::size_t lastName = startOfLastName(name);
  const std::size_t kept = name.find_last_not_of(". ");
  // A name of dots alone, such as "..", means a folder and keeps them.
  if (kept == std::string::npos || kept < lastName) return name;
  name.erase(kept + 1);
  return withLongLastName(std::move(name));
}

std::size_t longestNameIn(std::string_view folder) {
  // Names of up to 255 characters, in paths of up to 32767 with their prefix and terminator.
  constexpr std::size_t kLongestName = 255;
  constexpr std::size_t kLongestPath = 32767;
  const std::size_t used = systemPath(std::string(folder.empty() ? "." : folder) + "\\x").size();
  return used >= kLongestPath ? 0 : std::min(kLongestName, kLongestPath - used);
}

namespace {

// True when `path` names a regular file, whether or not it can be opened.
bool isRegularFile(const std::string& path) {
  const DWORD attributes = attributesOf(systemPath(path));
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace

std::optional<std::string> linkTargetOf(const std::string&) {
  return std::nullopt;
}

bool nameIsTaken(const std::string& path) {
  const std::wstring name = systemPath(path);
  return namesADevice(name) || attributesOf(name) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::string& path) {
  const DWORD attributes = attributesOf(systemPath(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string absolutePathOf(const std::string& path) {
  const std::wstring full = fullPathOf(widened(path));
  return full.empty() ? path : narrowed(full);
}

std::optional<tFileId> fileIdOf(const std::string& path) {
  const HANDLE handle = handleWithoutAccess(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto id = idOf(handle);
  CloseHandle(handle);
  return id;
}

namespace {

std::optional<WIN32_FILE_ATTRIBUTE_DATA> attributeDataOf(const std::string& path) {
  const std::wstring name = systemPath(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (name.empty() || namesADevice(name) ||
      !GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  return data;
}

}  // namespace

std::optional<std::int64_t> modifiedTimeOf(const std::string& path) {
  const auto data = attributeDataOf(path);
  if (!data) return std::nullopt;
  return nanosecondsSince1970(data->ftLastWriteTime);
}

bool isOwnedByThisUser(const std::string& path) {
  return nameIsTaken(path);
}

std::optional<std::uint64_t> fileSizeOf(const std::string& path) {
  const auto data = attributeDataOf(path);
  if (!data) return std::nullopt;
  return std::uint64_t{data->nFileSizeHigh} << 32 | data->nFileSizeLow;
}

std::optional<tFileStamp> fileStampOf(const std::string& path) {
  const auto id = fileIdOf(path);
  const auto modified = modifiedTimeOf(path);
  if (!id || !modified) return std::nullopt;
  return tFileStamp{*id, *modified};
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
  // The system's words ("being used by another process") would name a process the user knows
  // as a program.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
    return "it is in use by another program";
  }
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

tListing openListing(const std::string& folder) {
  return startSearch(folder.empty() ? ".\\*" : folder + "*");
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

}  // namespace platform
