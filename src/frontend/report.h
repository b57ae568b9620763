#pragma once
// What the run prints about each book, and what each outcome means for the run: its message,
// its exit status and whether a run over several books goes on, decided in one table.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/bookFiles.h"
#include "common/outcome.h"
#include "frontend/exitStatus.h"

/// What one book's conversion means for the run.
struct tBookOutcome {
  /// The exit status of a run that ends with this book: kStatusDone once it is converted.
  int status = kStatusDone;
  /// False after a failure that every further book would meet too: a run over several books
  /// ends with it.
  bool runGoesOn = true;
};

/// `name` as the messages show it: its control characters escaped (\e, \r, \x07, \u009b), so
/// that no name can move the cursor, clear the screen or set the window's title. These are the
/// bytes 0x00 to 0x1F and 0x7F, the controls U+0080 to U+009F as UTF-8 writes them, and every
/// byte that is not part of valid UTF-8 (\x9b); every other byte is shown as it is.
std::string shownName(std::string_view name);

/// Prints what `result` says of a step of the conversion of `files`, and gives its meaning for
/// the run; `done` is the HDB file's "created" line.
tBookOutcome report(const tStepResult& result, const tBookFiles& files);

/// Prints the line end that follows a text's intermediate, once it is written.
void reportTextWritten();

/// Reports a pattern that matches no book.
tBookOutcome reportNoMatch(const std::string& pattern);

/// Reports a folder whose listing cannot be read, `folder` empty for the current directory.
tBookOutcome reportUnreadableFolder(const std::string& folder);

/// The books of a run over several books or a listing, counted as they are converted or not.
class tTally {
 public:
  void count(const tBookOutcome& outcome);
  /// A failure of the run that is no book's, such as a listing that cannot be read.
  void raise(const tBookOutcome& failure) { status_ = std::max(status_, failure.status); }
  /// The highest status of any book counted.
  int status() const { return status_; }
  /// Prints how many books were converted and how many not; the run's exit status.
  int report() const;

 private:
  std::size_t converted_ = 0;
  std::size_t notConverted_ = 0;
  int status_ = kStatusDone;
};

/// Reports that no dialog could be shown to choose a file in, nor a terminal asked; the exit
/// status.
int reportNoDialog();

/// Reports that the system gave no more memory; the exit status.
int reportOutOfMemory();
