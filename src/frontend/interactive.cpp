#include "frontend/interactive.h"

#include "bookfiles/names.h"

namespace {

// A name typed without an extension that names no file takes the dialog's default extension;
// not every dialog appends it itself.
std::string withDefaultExtension(std::string path) {
  if (!contains(baseNameOf(path), ".") && !platform::nameIsTaken(path)) {
    path += ".";
    path += dialogDefaultExtension();
  }
  return path;
}

}  // namespace

int runInteractive(tRun& run) {
  const platform::tChoice choice =
      platform::chooseFileToOpen(dialogFilters(), dialogDefaultExtension());
  switch (choice.kind) {
    case platform::tChoice::tKind::chosen:
      break;
    case platform::tChoice::tKind::cancelled:
      return kStatusFailed;
    case platform::tChoice::tKind::unavailable:
      return reportNoDialog();
  }
  const std::string chosen = withDefaultExtension(choice.path);
  return endSingleRun(run, convertBook(run, chosen, kindChosen(chosen)));
}
