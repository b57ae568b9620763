// The open-file dialog on Windows: the common dialog.
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pathsWindows.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The longest path a dialog hands back where long paths are enabled.
constexpr DWORD kPathBuffer = 32768;
// The dialog's list: each label and pattern ended by a NUL, all files last, the list ended by one
// more NUL. Windows separates a filter's patterns by semicolons.
std::string filterList(std::span<const tFileFilter> filters) {
  std::string list;
  for (const tFileFilter& filter : filters) {
    std::string patterns(filter.pattern);
    std::replace(patterns.begin(), patterns.end(), ' ', ';');
    list.append(filter.label).append(1, '\0').append(patterns).append(1, '\0');
  }
  constexpr char kAllFiles[] = "All Files (*.*)\0*.*\0";
  list.append(kAllFiles, sizeof kAllFiles);
  return list;
}

}  // namespace

tChoice chooseFileToOpen(std::span<const tFileFilter> filters, std::string_view defaultExtension) {
  const std::string filterText = filterList(filters);
  const std::string extension(defaultExtension);
  std::vector<char> fileBuffer(kPathBuffer);
  std::vector<char> titleBuffer(kPathBuffer);
  char* file = fileBuffer.data();
  char* title = titleBuffer.data();
  OPENFILENAMEA settings{};
  // The structure as Windows 95 and NT 4 knew it, without the fields added since.
  settings.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  settings.lpstrFilter = filterText.c_str();
  settings.nFilterIndex = 1;
  settings.lpstrFile = file;
  settings.nMaxFile = kPathBuffer;
  settings.lpstrFileTitle = title;
  settings.nMaxFileTitle = kPathBuffer;
  settings.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
  settings.lpstrDefExt = extension.c_str();
  // A failing dialog (CommDlgExtendedError tells why) may leave anything in the buffer, such as
  // the size a path would need: only a dialog that returns a choice has chosen.
  const bool returned = GetOpenFileNameA(&settings);
  if (CommDlgExtendedError() != 0) return {tChoice::tKind::unavailable, {}};
  if (!returned || file[0] == '\0') return {tChoice::tKind::cancelled, {}};
  // The narrow API speaks the system's code page: UTF-8 where the manifest is honoured.
  const std::string chosen = narrowed(widened(file, CP_ACP));
  // The dialog makes the chosen folder current already; should one not, the text route must
  // still work there.
  enterFolder(chosen.substr(0, startOfLastName(chosen)));
  return {tChoice::tKind::chosen, chosen};
}

}  // namespace platform
