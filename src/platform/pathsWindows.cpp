/*
 * Turns UTF-8 names into the system's UTF-16 form and back, resolves them to full paths, and wraps
 * raw handles in C runtime streams. systemPath builds on widened and fullPathOf. attributesOf and
 * handleWithoutAccess take its result and turn down an empty name or a "\\.\" device the same way,
 * so each caller gets one rule for both.
 */
#include "platform/pathsWindows.h"

#include <fcntl.h>
#include <io.h>

namespace platform {

std::wstring widened(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures; the second fills a string of exactly that length.
  const int needed = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), needed);
  return wide;
}

std::string narrowed(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed =
      WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), needed, nullptr, nullptr);
  return text;
}

std::wstring fullPathOf(const std::wstring& path) {
  if (path.empty()) return {};
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  // Given room for the terminator, the call returns the length without it; a length at or above
  // `needed` means the answer grew between the two calls.
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

std::int64_t nanosecondsSince1970(FILETIME time) {
  // Seconds from 1601 to 1970 times ten million; 116'444'736'010'000'000 ticks gives (10'000'000)
  // * 100 = one second after 1970.
  constexpr std::int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;
  constexpr std::int64_t kNanosecondsPerTick = 100;
  const auto ticks =
      static_cast<std::int64_t>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
  return (ticks - kTicksFrom1601To1970) * kNanosecondsPerTick;
}

std::wstring systemPath(const std::string& path) {
  const std::wstring full = fullPathOf(widened(path));
  // Both prefixes begin with kNetworkPrefix, so they are tested first: "\\server\share\a" becomes
  // "\\?\UNC\server\share\a", and "C:\a" becomes "\\?\C:\a".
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

HANDLE handleWithoutAccess(const std::string& path) {
  const std::wstring name = systemPath(path);
  if (name.empty() || namesADevice(name)) return INVALID_HANDLE_VALUE;
  // Access 0 together with backup semantics lets a folder be opened too.
  return CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

std::optional<tFileId> idOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return tFileId{information.dwVolumeSerialNumber,
                 (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::FILE* streamOn(HANDLE handle, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  // Until _open_osfhandle succeeds the handle is still ours to close; afterwards _close releases
  // it through the descriptor.
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) _close(fd);
  return stream;
}

}  // namespace platform
