#pragma once
// What the Windows files of this layer share: names turned into the system's UTF-16 form, by
// their full path in the "\\?\" form, which no length limit and no setting of the system stands
// in the way of; and handles on files, whatever shares them.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

std::wstring widened(std::string_view text, UINT codePage = CP_UTF8);
std::string narrowed(std::wstring_view wide, UINT codePage = CP_UTF8);

/// The full path of `path` as Windows resolves it: the current directory, or a drive's own for
/// "D:book.pdb", put before it; "." and ".." taken out; the dots and spaces that end a name
/// dropped. Empty when there is none.
std::wstring fullPathOf(const std::wstring& path);

inline constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
inline constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
inline constexpr std::wstring_view kNetworkPrefix = L"\\\\";

/// `path` as the system takes it whatever its length: its full path behind "\\?\" ("\\?\UNC\"
/// for a network share). A device ("NUL", "COM1.txt") keeps its "\\.\" form.
std::wstring systemPath(const std::string& path);

bool namesADevice(const std::wstring& systemName);

/// The attributes of the file `systemName` names; INVALID_FILE_ATTRIBUTES for none or a device.
DWORD attributesOf(const std::wstring& systemName);

inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// A handle that reads and writes nothing, on any file, even one held open exclusively.
HANDLE handleWithoutAccess(const std::string& path);

std::optional<tFileId> idOf(HANDLE handle);

/// `time`, in ticks of 100 ns since 1601, as nanoseconds since 1970.
std::int64_t nanosecondsSince1970(FILETIME time);

/// A C runtime stream on `handle`, which it then owns; nullptr, with the handle closed, when
/// none can be made.
std::FILE* streamOn(HANDLE handle, int flags, const char* mode);

}  // namespace platform
