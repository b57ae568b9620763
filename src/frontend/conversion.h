#pragma once
// One book's conversion, by the route its name takes: a database straight into its HDB file, a
// text through its intermediate database. The run's mode decides what follows.

#include <optional>
#include <string>
#include <vector>

#include "bookfiles/compressionSettings.h"
#include "bookfiles/fileWriting.h"
#include "bookfiles/pdbToHdb.h"
#include "frontend/commandLine.h"
#include "frontend/report.h"

struct tRun {
  tPlan plan;
  std::shared_ptr<const tCompression> compression;  // how the blocks of a text are compressed
  tFilesMade filesMade;
  /// The books converted before the listing is walked, which it passes over.
  std::vector<platform::tFileId> booksBeforeListing;
  tBookLog log;
  /// In a run over several books, the HDB files that wait to be flushed together.
  std::optional<tCommitGroup> group;
  /// When the run began, and the folders it has written in: each rid of what killed runs left
  /// there, once.
  std::int64_t started = platform::timeNow();
  std::vector<std::string> foldersTidied = {};
};

struct tConverted {
  tBookOutcome outcome;
  std::string output;  // the HDB file the book becomes
};

/// Converts the book `name` of `kind` by its kind's route, and tells what becomes of it: in a run
/// with a group, a book whose HDB file waits there is told once the group is committed, which a
/// book large enough to take long commits before it starts.
tConverted convertBook(tRun& run, const std::string& name, const tBookKind& kind);

/// Commits the run's group once it is full, `always` or not.
void commitGroup(tRun& run, bool always);

/// `names` in the byte order of their UTF-8, the order in which a listing's or a pattern's books
/// are converted, whatever order the system gave them in.
std::vector<std::string> inNameOrder(std::vector<std::string> names);

/// True when `name` names a file that this run made, or a book it converted before the
/// listing: a listing may show them.
bool metBeforeInThisRun(const tRun& run, const std::string& name);

/// Ends a run of one book: its HDB file, once converted, is handed to the desktop. The exit
/// status.
int endSingleRun(tRun& run, const tConverted& converted);
