#pragma once
// What the run prints about each book, and what each outcome of a conversion means for the
// run: the one place where outcomes become messages and exit statuses.

#include <string>
#include <string_view>

#include "common/bookFiles.h"
#include "convert/pdbToHdb.h"
#include "frontend/exitStatus.h"
#include "textdoc/textToPdb.h"

/// What one book's conversion means for the run.
struct tBookOutcome {
  /// The exit status of a run that ends with this book: kStatusDone once it is converted.
  int status = kStatusDone;
  /// False after a failure that no run goes on from: a run over a listing ends with it.
  bool runGoesOn = true;
};

/// `name` as the messages show it: its control characters escaped (\e, \r, \x07, \u009b), so
/// that no name can move the cursor, clear the screen or set the window's title. These are the
/// bytes 0x00 to 0x1F and 0x7F, and the controls U+0080 to U+009F as UTF-8 writes them; every
/// other byte is shown as it is.
std::string shownName(std::string_view name);

/// Where a text's name comes from: one named on the command line is looked for and reported
/// missing; one found in a listing or chosen in the dialog is opened as it is.
enum class tTextOrigin { named, found };

/// Prints what `result` says of the conversion of `files`, and gives its meaning for the run.
tBookOutcome reportConversion(tConversionResult result, const tBookFiles& files);

/// The same for the first stage of a text; `written` prints the line that ends the header.
tBookOutcome reportText(tTextOutcome outcome, const tBookFiles& files, tTextOrigin origin);

/// Reports a book named that is not there, or a pattern that matches none.
tBookOutcome reportMissingBook();

/// Reports a folder whose listing cannot be read, `folder` empty for the current directory.
tBookOutcome reportUnreadableFolder(const std::string& folder);

/// Reports that the system gave no more memory; the exit status.
int reportOutOfMemory();
