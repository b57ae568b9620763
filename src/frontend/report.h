#pragma once
// What the run prints about each book, and what each outcome means for the run: its message,
// its exit status and whether a run over several books goes on, decided in one table.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bookfiles/bookFiles.h"
#include "bookfiles/outcome.h"
#include "frontend/exitStatus.h"

/// What one book's conversion means for the run.
struct tBookOutcome {
  /// The exit status of a run that ends with this book: kStatusDone once it is converted.
  int status = kStatusDone;
  /// False after a failure that every further book would meet too: a run over several books
  /// ends with it.
  bool runGoesOn = true;
  /// The book was passed over, its HDB file up to date: counted apart.
  bool passedOver = false;
};

/// Writes the message `text` to standard output, each of its "\r\n" line ends as the system
/// ends a line; every message of the run leaves the program through here. The one line the
/// program's own Windows console shows as it waits for a key is the platform's.
void writeMessage(std::string_view text);

/// `name` as the messages show it: its control characters escaped (\e, \r, \x07, \u009b), so
/// that no name can move the cursor, clear the screen or set the window's title. These are the
/// bytes 0x00 to 0x1F and 0x7F, the controls U+0080 to U+009F as UTF-8 writes them, and every
/// byte that is not part of valid UTF-8 (\x9b); every other byte is shown as it is.
std::string shownName(std::string_view name);

/// A message and what it means for the run.
struct tReport {
  std::string message;
  tBookOutcome meaning;
  /// The book, as the messages show it, that the run names again at its end where it was not
  /// converted.
  std::string book = {};
};

/// What `result` says of a step of the conversion of `files`; `done` is the HDB file's
/// "created" line.
tReport reportOf(const tStepResult& result, const tBookFiles& files);

/// A pattern that matches no book.
tReport noMatchReport(const std::string& pattern);

/// A folder whose listing cannot be read, `folder` empty for the current directory.
tReport unreadableFolderReport(const std::string& folder);

/// The messages of a run, and its count of books. A message is printed at once, unless an
/// earlier book waits for its HDB file to take its name: then it waits too, so that the
/// messages come in the order of the books, and each "created" line once it is true.
class tBookLog {
 public:
  /// A quiet log tells only what failed, and the closing lines: no "created" line, no note.
  explicit tBookLog(bool quiet = false) : quiet_(quiet) {}

  /// A book whose outcome is known: its message, after `before`, is told and the book counted;
  /// its meaning for the run.
  tBookOutcome tell(const tReport& report, std::string_view before = {});
  /// A book whose HDB file waits in a group for its name: its message waits, after `before`.
  void wait(const tBookFiles& files, std::string before);
  /// What became of the waiting books, in the order they came: each is told.
  void settle(const std::vector<tStepResult>& results);
  /// What the reader of `book` passed over in it, told in a line that counts for nothing.
  void note(const std::string& book, const std::string& detail);
  /// The `count` temporary files that earlier runs left in `folder` (empty for the current
  /// directory) and this run removed, told in a line that counts for nothing.
  void noteLeftoversRemoved(std::size_t count, const std::string& folder);
  /// A failure of the run that is no book's, such as a listing that cannot be read: told, and
  /// the run's status raised.
  void raise(const tReport& failure);
  /// Prints how many books were converted and how many not, then the name of each that was not,
  /// or that there were no books, where nothing raised a failure of the run; the run's exit
  /// status, the highest of any book's.
  int summarize();

 private:
  struct tWaitingBook {
    tBookFiles files;
    std::string before;
    std::size_t place;  // in held_
  };

  // A quiet log shows only the reports of books not converted.
  bool shows(const tReport& report) const;
  void say(std::string text);
  void count(const tReport& report);

  bool quiet_;
  std::vector<std::string> held_;
  std::vector<std::string> notConvertedBooks_;
  std::vector<tWaitingBook> waiting_;
  std::size_t converted_ = 0;
  std::size_t notConverted_ = 0;
  std::size_t passedOver_ = 0;
  bool raised_ = false;
  int status_ = kStatusDone;
};

/// The progress of a text that takes long, on a terminal: nothing for its first second (or
/// TREVANTO_PROGRESS_AFTER milliseconds, for tests), then its name and the share of it read, on
/// one line written over five times a second; the line is cleared when it goes.
class tProgressLine {
 public:
  explicit tProgressLine(std::string book);
  ~tProgressLine();
  tProgressLine(const tProgressLine&) = delete;
  tProgressLine& operator=(const tProgressLine&) = delete;

  void show(std::uint64_t done, std::uint64_t total);

 private:
  std::string book_;
  std::chrono::steady_clock::time_point next_;
  std::size_t shownWidth_ = 0;
};

/// Reports that no program could be started to open the HDB file `output`.
void reportNotHandedOff(const std::string& output);

/// Says that `owner`, which looks like a file's name, is taken as the owner: a mistyped book
/// becomes the owner otherwise unseen.
void reportOwnerTaken(const std::string& owner);

/// Reports that no dialog could be shown to choose a file in, nor a terminal asked; the exit
/// status.
int reportNoDialog();

/// Reports that the system gave no more memory; the exit status.
int reportOutOfMemory();

/// Where the run's terminal can answer, asks for Enter and waits for it.
void askForEnter();

/// Tells that the encoding "--encoding" names is not known, and the ones that are. The status.
int reportUnknownEncoding(const std::string& name);

/// Tells that the output folder "-o" names is none. The status.
int reportNotAFolder(const std::string& folder);
