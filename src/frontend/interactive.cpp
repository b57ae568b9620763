#include "frontend/interactive.h"

#include <algorithm>
#include <cctype>

#include "bookfiles/names.h"

namespace {

// A name typed without an extension that names no file means a database, as "pdb" is the
// dialog's default extension; not every dialog appends it itself.
std::string withDefaultExtension(std::string path) {
  if (!contains(baseNameOf(path), ".") && !platform::nameIsTaken(path)) path += ".pdb";
  return path;
}

// A chosen file whose extension is ".pdb" in other letters (*Book.Pdb*, as the dialog's filter
// for Palm documents offers it where case is ignored) is a database too: on the text route its
// intermediate would take the file's own name.
bool endsInDatabaseExtension(std::string_view path) {
  constexpr std::string_view kExtension = ".pdb";
  if (path.size() < kExtension.size()) return false;
  const std::string_view end = path.substr(path.size() - kExtension.size());
  return std::equal(end.begin(), end.end(), kExtension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

int runInteractive(tRun& run) {
  const platform::tChoice choice = platform::chooseFileToOpen();
  switch (choice.kind) {
    case platform::tChoice::tKind::chosen:
      break;
    case platform::tChoice::tKind::cancelled:
      return kStatusFailed;
    case platform::tChoice::tKind::unavailable:
      return reportNoDialog();
  }
  const std::string chosen = withDefaultExtension(choice.path);
  const tRoute route =
      namesDatabase(chosen) || endsInDatabaseExtension(chosen) ? tRoute::database : tRoute::text;
  return endSingleRun(run, convertBook(run, chosen, route));
}
